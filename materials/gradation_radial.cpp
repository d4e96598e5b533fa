// materials/gradation_radial.cpp: the portable radial row, and the choice of
// the build that runs.
#include "materials/gradation_radial.h"

#include "materials/angle_tables.h"
#include "raster/vector_switch.h"

void radial_gradation_row_portable(const uint32_t* ramp, int32_t dx0, int16_t dy, int32_t count,
                                   double per_unit, uint32_t* pixels)
{
    const uint32_t* factors = vector_length_factors();
    for (int32_t i = 0; i < count; ++i) {
        const int16_t dx = int16_t(dx0 + i);
        pixels[i] = ramp[radial_ramp_index(vector_length_by_factors(factors, dx, dy), per_unit)];
    }
}

namespace {

void radial_run(const uint32_t* ramp, int32_t dx0, int16_t dy, int32_t count, double per_unit,
                uint32_t* pixels)
{
    if (count <= 0)
        return;
    if (kernels_use_avx2())
        radial_gradation_row_avx2(ramp, dx0, dy, count, per_unit, pixels);
    else
        radial_gradation_row_portable(ramp, dx0, dy, count, per_unit, pixels);
}

} // namespace

void radial_gradation_row(const uint32_t* ramp, int32_t dx0, int16_t dy, int32_t count, double per_unit,
                          uint32_t* pixels)
{
    const int32_t last = dx0 + count - 1;
    // The pixels at -dx and dx lie at one distance: where the row runs on
    // both sides of the centre (and its offsets need no 16-bit wrap), the
    // shorter side is the longer one mirrored.
    if (dx0 >= 0 || last <= 0 || dx0 < -32767 || last > 32767) {
        radial_run(ramp, dx0, dy, count, per_unit, pixels);
        return;
    }
    const int32_t centre = -dx0; // the index of dx = 0
    if (last >= centre) {
        // Right side computed, left side mirrored from it.
        radial_run(ramp, 0, dy, count - centre, per_unit, pixels + centre);
        for (int32_t i = 0; i < centre; ++i)
            pixels[i] = pixels[2 * centre - i];
    } else {
        // Left side computed, right side mirrored from it.
        radial_run(ramp, dx0, dy, centre + 1, per_unit, pixels);
        for (int32_t i = centre + 1; i < count; ++i)
            pixels[i] = pixels[2 * centre - i];
    }
}
