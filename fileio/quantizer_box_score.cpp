// fileio/quantizer_box_score.cpp: narrowing a box to its occupied cells and
// scoring it, with the split axis weighted by a perceptual length.
#include <algorithm>
#include <cmath>

#include "fileio/color_quantizer_internal.h"

namespace {

// 16.16 factors of the perceptual primaries.
constexpr int64_t kToX[3] = {31195, 19595, 11469};
constexpr int64_t kToY[3] = {17170, 42992, 5374};
constexpr int64_t kToZ[3] = {1311, 10551, 59572};
constexpr int64_t kSixTenths = 39322;         // 0.6 in 16.16
constexpr int64_t kChromaMinDenominator = 50; // below it the chroma is taken as 0

int64_t mul16(int64_t factor, int64_t value)
{
    return (factor * value) >> 16;
}

int64_t dot16(const int64_t (&factors)[3], const int64_t (&rgb)[3])
{
    return mul16(factors[0], rgb[0]) + mul16(factors[1], rgb[1]) + mul16(factors[2], rgb[2]);
}

struct Perceptual {
    int64_t u, v, l; // 16.16
};

// The perceptual coordinates ((L + 0.6) u, (L + 0.6) v, L) of a colour
// whose channels are 16.16 fractions of full scale.
Perceptual perceptual_of(const int64_t (&rgb)[3])
{
    const int64_t x = dot16(kToX, rgb);
    const int64_t y = dot16(kToY, rgb);
    const int64_t z = dot16(kToZ, rgb);
    const int64_t d = x + 15 * y + 3 * z;
    int64_t u = 0, v = 0;
    if (d >= kChromaMinDenominator) {
        u = (4 * x * 65536) / d;
        v = (6 * y * 65536) / d;
    }
    const int64_t l = 2 * int64_t(std::cbrt(double(y) / 65536.0) * 65536.0);
    const int64_t scale = l + kSixTenths;
    return {mul16(scale, u), mul16(scale, v), l};
}

// The 16.16 fraction of full scale that cell index i stands for:
// (i x (256 / levels) + 128 / levels) / 255.
int64_t index_fraction(const QuantizerHistogram& h, int32_t i)
{
    const int64_t step = 256 / h.levels();
    const int64_t half = 128 / h.levels();
    return ((i * step + half) * 65536) / 255;
}

// Population of the box's end slab at `index` across `axis`.
uint64_t end_slab(const QuantizerHistogram& h, const ColorBox& box, int axis, int32_t index)
{
    ColorBox slab = box;
    slab.low[axis] = slab.high[axis] = uint8_t(index);
    return box_population(h, slab);
}

} // namespace

void quantizer_shrink_box(const QuantizerHistogram& h, ColorBox& box, int axis)
{
    int32_t low = box.low[axis], high = box.high[axis];
    while (low <= high && end_slab(h, box, axis, low) == 0)
        ++low;
    if (low > high)
        return; // an empty box keeps its ranges
    while (end_slab(h, box, axis, high) == 0)
        --high;
    box.low[axis] = uint8_t(low);
    box.high[axis] = uint8_t(high);
}

int64_t quantizer_axis_length(const QuantizerHistogram& h, const ColorBox& box, int axis)
{
    int64_t near[3], far[3];
    for (int c = 0; c < 3; ++c)
        near[c] = far[c] = index_fraction(h, (box.low[c] + box.high[c]) / 2);
    near[axis] = index_fraction(h, box.low[axis]);
    far[axis] = index_fraction(h, box.high[axis]);
    const Perceptual a = perceptual_of(near);
    const Perceptual b = perceptual_of(far);
    const double du = double(a.u - b.u), dv = double(a.v - b.v), dl = double(a.l - b.l);
    return int64_t(std::sqrt(du * du + dv * dv + dl * dl)) / 128;
}

void quantizer_box_score(const QuantizerHistogram& h, ColorBox& box)
{
    uint64_t p[3] = {0, 0, 0};
    box.axis = kAxisNone;
    double best = -1.0;
    for (int axis = 0; axis < 3; ++axis) {
        const int32_t width = box.high[axis] - box.low[axis] + 1;
        if (width < 2)
            continue;
        const uint64_t near = end_slab(h, box, axis, box.low[axis]);
        const uint64_t far = width == 2 ? box.population - near : end_slab(h, box, axis, box.high[axis]);
        p[axis] = box.population - std::max(near, far);
        // (length / 65536) x P, the length being the 16.16 distance / 128
        const double weighted = double(quantizer_axis_length(h, box, axis)) / 65536.0 * double(p[axis]);
        if (weighted > best) {
            best = weighted;
            box.axis = int8_t(axis);
        }
    }
    // A box without pixels (an empty histogram's root) has nothing to divide.
    if (box.axis == kAxisNone || box.population == 0) {
        box.axis = kAxisNone;
        box.splittable = 0;
        box.score = 0;
        return;
    }
    const double volume = std::sqrt(double(p[0]) * double(p[1]) * double(p[2]));
    box.score = std::min(uint64_t(volume), h.total) + p[0] + p[1] + p[2] + p[box.axis];
}
