/*
 * Holds one rectangle as two corner points, stored together and returned as given, with no
 * ordering of the corners.
 */
#include "script/state_services.h"

namespace {

OktPoint g_info_top_left{};
OktPoint g_info_bottom_right{};

} // namespace

void set_info_rect(OktPoint top_left, OktPoint bottom_right)
{
    g_info_top_left = top_left;
    g_info_bottom_right = bottom_right;
}

OktPoint info_rect_top_left()
{
    return g_info_top_left;
}

OktPoint info_rect_bottom_right()
{
    return g_info_bottom_right;
}
