// shell/view_kernels_rows.cpp: the row walks (unfinished: the modes follow).
#include "shell/view_kernels.h"

float impasto_gain(int16_t amount, float depth_factor)
{
    return float(amount) * depth_factor * 0.01f;
}

void draw_view_rows(const ViewRows&) {}
void draw_mask_rows(const ViewRows&) {}
