// raster/color_ramp.cpp: ramp interpolation: the RGB and HSL mixes, the
// shapes, knot segments and the cached table.
#include "raster/color_ramp.h"

#include <algorithm>

#include "raster/engine_block.h"
#include "toolkit/rounding.h"

namespace {

// Maps a position from 0 to 1 to a colour, either directly through Evaluate or through a cached
// table in Lookup. Evaluate first applies the shape, then finds the two colours or knots around
// the position and mixes them in RGB or HSL. The table holds finished results of Evaluate, shape
// included. Lookup builds it only when there is none, so a change to the colours, knots or shape
// needs another BuildTable to show.
constexpr int32_t kRampTableLast = kColorRampTableSize - 1;

int32_t ramp_channel(uint32_t color, int shift)
{
    return int32_t((color >> shift) & 0xFF);
}

uint32_t pack_ramp_channels(int32_t red, int32_t green, int32_t blue)
{
    // Limited before packing, since a channel outside 0..255 would spill into its neighbour's
    // bits.
    return uint32_t(std::clamp(red, 0, 255)) << 16 | uint32_t(std::clamp(green, 0, 255)) << 8 |
           uint32_t(std::clamp(blue, 0, 255));
}

int16_t unit_to_byte(float value)
{
    return round_to_short(value * 255.0f);
}

// The position after the ramp's shape.
float shaped_position(int32_t shape, float p)
{
    // At p = 0.6, c is 1.2, so up-and-down gives 0.8 and twice-over gives 0.2. Twice-over jumps
    // back to 0 exactly at p = 0.5 and still reaches 1 at p = 1.
    const float c = 2.0f * p;
    const float upDown = c < 1.0f ? c : 2.0f - c;
    const float twice = c < 1.0f ? c : c - 1.0f;
    switch (shape) {
    case kRampShapeUpDown:
        return upDown;
    case kRampShapeTwice:
        return twice;
    case kRampShapeReversed:
        return 1.0f - p;
    case kRampShapeDownUp:
        return 1.0f - upDown;
    case kRampShapeReversedTwice:
        return 1.0f - twice;
    default:
        return p;
    }
}

} // namespace

void ColorRamp::Init()
{
    kind = kRampEvenColors;
    knots = nullptr;
    shape = kRampShapeStraight;
    table = nullptr;
    colors = static_cast<uint32_t*>(engine_alloc(2 * sizeof(uint32_t)));
    // A failed allocation leaves a count of 0, for which Evaluate returns black instead of reading
    // through a null pointer.
    count = colors ? 2 : 0;
    if (colors) {
        colors[0] = 0;
        colors[1] = 0x00FFFFFF;
    }
}

void ColorRamp::Free()
{
    for (void* block : {static_cast<void*>(knots), static_cast<void*>(colors), static_cast<void*>(table)}) {
        if (block) {
            engine_free(block);
        }
    }
    // Cleared so that a second Free does nothing and Evaluate sees that the blocks are gone.
    knots = nullptr;
    colors = nullptr;
    table = nullptr;
}

uint32_t ColorRamp::MixRgb(uint32_t a, uint32_t b, float t)
{
    // The exact ends hand back the input whole, top byte included, without any rounding.
    if (t == 0.0f) {
        return a;
    }
    if (t == 1.0f) {
        return b;
    }
    int32_t mixed[3];
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        const int32_t from = ramp_channel(a, shift);
        // From 200 to 100 at t = 0.25 the move is -25, giving 175.
        mixed[c] = from + round_to_short(t * float(ramp_channel(b, shift) - from));
    }
    return pack_ramp_channels(mixed[0], mixed[1], mixed[2]);
}

void ColorRamp::RgbToHsl(uint32_t color, float* hue, float* saturation, float* lightness)
{
    const float red = float(ramp_channel(color, 16)) / 255.0f;
    const float green = float(ramp_channel(color, 8)) / 255.0f;
    const float blue = float(ramp_channel(color, 0)) / 255.0f;
    const float largest = std::max({red, green, blue});
    const float smallest = std::min({red, green, blue});
    const float sum = largest + smallest;
    const float delta = largest - smallest;
    *lightness = sum / 2.0f;
    *hue = 0.0f;
    *saturation = 0.0f;
    // A grey has no hue, so hue and saturation stay 0. Leaving here also avoids dividing by a zero
    // delta, or by a zero sum for black.
    if (delta == 0.0f) {
        return;
    }
    *saturation = std::min(*lightness > 0.5f ? delta / (2.0f - sum) : delta / sum, 1.0f);
    // Blue at 0, red at a third, green at two thirds; ties go to red, then green.
    float sixths;
    if (red == largest) {
        sixths = 2.0f * delta + green - blue;
    } else if (green == largest) {
        sixths = 4.0f * delta + blue - red;
    } else {
        // With blue largest and green above red the hue is negative: 0, 0.5, 1 gives -0.5 / 6,
        // about -0.083. MixHsl folds such values back into the circle.
        sixths = red - green;
    }
    *hue = sixths / (6.0f * delta);
}

uint32_t ColorRamp::HslToRgb(float hue, float saturation, float lightness)
{
    const float high =
        lightness <= 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
    const float low = 2.0f * lightness - high;
    const float span = high - low;
    // Grows by one span per sixth of the circle, so each branch takes off the whole spans already
    // passed. At hue 0.25 it is 1.5 spans and blue is low + 0.5 span, halfway down. The hue must
    // already lie in 0..1.
    const float ramp = 6.0f * span * hue;
    float red, green, blue;
    if (hue < 1.0f / 6.0f) {
        red = low + ramp, green = low, blue = high;
    } else if (hue < 1.0f / 3.0f) {
        red = high, green = low, blue = low + 2.0f * span - ramp;
    } else if (hue < 0.5f) {
        red = high, green = low + ramp - 2.0f * span, blue = low;
    } else if (hue < 2.0f / 3.0f) {
        red = low + 4.0f * span - ramp, green = high, blue = low;
    } else if (hue < 5.0f / 6.0f) {
        red = low, green = high, blue = low + ramp - 4.0f * span;
    } else {
        red = low, green = low + 6.0f * span - ramp, blue = high;
    }
    return pack_ramp_channels(unit_to_byte(red), unit_to_byte(green), unit_to_byte(blue));
}

uint32_t ColorRamp::MixHsl(uint32_t a, uint32_t b, float t, bool falling)
{
    float ha, sa, la, hb, sb, lb;
    RgbToHsl(a, &ha, &sa, &la);
    RgbToHsl(b, &hb, &sb, &lb);
    // One turn is added or removed so the hue travels the requested way. From green (2/3) to blue
    // (0), rising aims at 1 and is at 5/6 halfway, while falling passes through red at 1/3.
    if (!falling && hb < ha) {
        hb += 1.0f;
    }
    if (falling && hb > ha) {
        hb -= 1.0f;
    }
    float hue = ha + t * (hb - ha);
    // Taking off the floor brings the hue back into one turn: -0.25 becomes 0.75.
    hue -= float(floor_to_short(hue));
    return HslToRgb(hue, sa + t * (sb - sa), la + t * (lb - la));
}

uint32_t ColorRamp::Evaluate(float position) const
{
    const float p = shaped_position(shape, position);
    if (kind == kRampKnots) {
        if (!knots || count <= 0) {
            return 0;
        }
        int32_t i = 0;
        // Finds the last knot at or before p, which relies on the knots being in ascending order.
        // Of several knots at one position the last one wins, making a hard edge, and the next
        // knot then lies strictly beyond p, so the division below has no zero divisor.
        while (i + 1 < count && knots[i + 1].position <= p) {
            ++i;
        }
        const RampKnot& knot = knots[i];
        if (p <= knot.position || i == count - 1) {
            return knot.color;
        }
        const RampKnot& next = knots[i + 1];
        float h = (p - knot.position) / (next.position - knot.position);
        if (knot.smooth == 1) {
            const float m = knot.slope;
            const float l = next.slope;
            // A cubic from 0 to 1 that starts with this knot's slope and ends with the next one's.
            // With both slopes 0, h = 0.25 becomes 0.15625; with both 1 it stays a straight line.
            h = (m + l - 2.0f) * h * h * h + (3.0f - 2.0f * m - l) * h * h + m * h;
        }
        if (h >= 1.0f) {
            return next.color;
        }
        switch (knot.blend) {
        case kRampBlendHslRising:
            return MixHsl(knot.color, next.color, h, false);
        case kRampBlendHslFalling:
            return MixHsl(knot.color, next.color, h, true);
        default:
            return MixRgb(knot.color, next.color, h);
        }
    }
    if (!colors || count <= 0) {
        return 0;
    }
    const float g = p * float(count - 1);
    const int32_t i = floor_to_short(g);
    // With 5 colours, p = 0.3 gives g = 1.2, a mix of colours 1 and 2 at 0.2. Position 1 falls on
    // the last colour, which has no neighbour to mix with.
    if (i < count - 1) {
        return MixRgb(colors[i], colors[i + 1], g - float(i));
    }
    return colors[i];
}

bool ColorRamp::BuildTable()
{
    // An existing block is refilled in place, so calling this again refreshes the table without a
    // new allocation.
    if (!table) {
        table = static_cast<uint32_t*>(engine_alloc(kColorRampTableSize * sizeof(uint32_t)));
        if (!table) {
            return false;
        }
    }
    for (int32_t i = 0; i < kColorRampTableSize; ++i) {
        table[i] = Evaluate(float(i) / float(kRampTableLast));
    }
    return true;
}

uint32_t ColorRamp::Lookup(float position)
{
    if (!table && !BuildTable()) {
        return 0;
    }
    if (position <= 0.0f) {
        return table[0];
    }
    if (position >= 1.0f) {
        return table[kRampTableLast];
    }
    // The ends were handled above, so i is at most 8191 and entry i + 1 exists. Position 0.3 gives
    // 2457.6: entries 2457 and 2458 mixed at 0.6.
    const float c = float(kRampTableLast) * position;
    const int32_t i = floor_to_short(c);
    return MixRgb(table[i], table[i + 1], c - float(i));
}
