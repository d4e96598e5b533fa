// materials/weave_services.cpp: no weave is ever ready (weave_services.h).
#include "materials/weave_services.h"

bool begin_weave_rows(const OktRect&)
{
    return false;
}

void get_weave_row(int16_t, int16_t, int16_t, uint32_t*) {}

void end_weave_rows() {}

bool weave_rows_available()
{
    return false;
}
