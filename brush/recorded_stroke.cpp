// brush/recorded_stroke.cpp: PLACEHOLDER: being built.
#include "brush/recorded_stroke.h"

void center_recorded_stroke() {}
void shift_recorded_stroke_to_first_point(bool) {}
void offset_stroke_points(bool) {}
OktRect recorded_stroke_bounds()
{
    return {};
}
bool replay_stroke(int32_t, int32_t, bool, bool, int32_t, int32_t)
{
    return false; // PLACEHOLDER
}
