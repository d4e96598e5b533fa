// shell/modal_level.cpp: the current palette layout number.
#include "shell/modal_level.h"

namespace {

int16_t g_modal_level = 0;

} // namespace

void set_modal_level(int16_t value)
{
    g_modal_level = value;
}

int16_t get_modal_level()
{
    return g_modal_level;
}
