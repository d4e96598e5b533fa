/*
 * Reports a 0 x 0 paper and leaves grain destinations untouched.
 */
#include "raster/materials_services.h"

const CurrentPaper& current_paper()
{
    static const CurrentPaper none;
    return none;
}

void get_paper_grain_row(int16_t, int16_t, int16_t, uint8_t*) {}
