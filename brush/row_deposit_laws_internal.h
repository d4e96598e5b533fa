// brush/row_deposit_laws_internal.h: the per-pixel arithmetic that the row
// deposit routines (row_deposit*.cpp) and the span compositors
// (span_compositors*.cpp) share: the paint record's forms copied once per
// call, the weight laws by mask mode, and the channel updates.
//
// Weights: W is 15-bit (0..32767) for a linear move, S 16-bit (0..65535) for
// a density build-up. Every product that can pass 2^31 is formed unsigned;
// each law's largest product is noted beside it. m is the mask value already
// turned by the mode (mode 3 takes 255 - mask byte), c the coverage byte, g the
// grain byte. Included only by the brush's deposit sources.
#pragma once
#include <algorithm>
#include <cstdint>

#include "brush/stroke_state.h"

namespace deposit_laws {

// What a routine reads of the paint record, taken once per call.
struct Forms {
    uint32_t opacity16447, opacity516, opacity258, opacity16, opacity257;
    uint32_t opacity;      // 16.16, 0..0x10000
    uint32_t grain_amount; // 16.16, 0..0x10000
    uint32_t grain16, grain257;
    uint32_t colour;        // the paint colour (blue, green, red bytes)
    const int16_t* forward; // density table 1: 256 values, validated at load
    const uint8_t* back;    // density table 2: covers every sum formed here
};

// The 16.16 amounts are taken at 0..1.0, the range the brush state keeps
// them in, so that no law's product can pass the bounds noted beside it.
inline uint32_t unit_amount(int32_t amount)
{
    return uint32_t(std::clamp(amount, 0, 0x10000));
}

inline Forms forms_of(const DabPaintRecord& p)
{
    return {p.opacity16447, p.opacity516,           p.opacity258,         p.opacity16,
            p.opacity257,   unit_amount(p.opacity), unit_amount(p.grain), p.grain16,
            p.grain257,     p.primary_color,        p.density_forward,    p.density_back};
}

// 255 - (((255 - g) x amount) >> 16): 255 at no grain, g at full grain.
inline uint32_t grain_factor(uint32_t g, uint32_t amount)
{
    return 255 - (((255 - g) * amount) >> 16);
}

// c + ((W (p - c) + 0x4000) >> 15), shifted arithmetically: between c and p.
inline uint32_t move_channel(uint32_t c, uint32_t p, uint32_t w)
{
    return uint32_t(int32_t(c) + ((int32_t(w) * (int32_t(p) - int32_t(c)) + 0x4000) >> 15));
}
// The same with the noise value n (5461..27306) in place of the half.
inline uint32_t move_channel_dithered(uint32_t c, uint32_t p, uint32_t w, int32_t n)
{
    return uint32_t(int32_t(c) + ((n + int32_t(w) * (int32_t(p) - int32_t(c))) >> 15));
}
// back[F[c] + ((d S) >> 16)] with d = F[paint byte] >= 0 (checked at load), so
// the index runs from F[c] to F[c] + d, inside the back table.
inline uint32_t add_density(const Forms& f, uint32_t c, int32_t d, uint32_t s)
{
    return f.back[f.forward[c] + int32_t((uint32_t(d) * s) >> 16)];
}

// ---- Weight laws. Each gives mode 1 (`plain`) and modes 2 and 3 (`masked`).

// The opacity law (cover by coverage): at most 16447 x 255 and 516 x 255 x 255.
struct OpacityLaw {
    static uint32_t plain(const Forms& f, uint32_t c, uint32_t) { return (f.opacity16447 * c + 64) >> 7; }
    static uint32_t masked(const Forms& f, uint32_t c, uint32_t, uint32_t m)
    {
        return (f.opacity516 * m * c + 512) >> 10;
    }
};
// Flat cover: coverage only tells inside from outside.
struct FlatLaw {
    static uint32_t plain(const Forms& f, uint32_t, uint32_t) { return f.opacity16 >> 1; }
    static uint32_t masked(const Forms& f, uint32_t, uint32_t, uint32_t m) { return (f.opacity257 * m) >> 1; }
};
// Flat cover from a source row: its masked weight keeps the finer form.
struct FlatSourceLaw {
    static uint32_t plain(const Forms& f, uint32_t, uint32_t) { return f.opacity16 >> 1; }
    static uint32_t masked(const Forms& f, uint32_t, uint32_t, uint32_t m)
    {
        return (f.opacity16447 * m + 64) >> 7;
    }
};
// Flat cover weighted by the raw grain byte.
struct GrainFlatLaw {
    static uint32_t plain(const Forms& f, uint32_t, uint32_t g) { return (f.opacity16447 * g + 64) >> 7; }
    static uint32_t masked(const Forms& f, uint32_t, uint32_t g, uint32_t m)
    {
        return (f.opacity516 * m * g + 512) >> 10;
    }
};
// Cover through the grain factor: at most 255^3 x 257 = 4,261,413,375 (unsigned).
struct GrainOpacityLaw {
    static uint32_t plain(const Forms& f, uint32_t c, uint32_t g)
    {
        return (c * grain_factor(g, f.grain_amount) * f.opacity516 + 512) >> 10;
    }
    static uint32_t masked(const Forms& f, uint32_t c, uint32_t g, uint32_t m)
    {
        return (grain_factor(g, f.grain_amount) * m * c * f.opacity257) >> 17;
    }
};
// Density by coverage: at most 65535 x 255 x 257 = 4,294,836,225 (unsigned).
struct SubtractiveLaw {
    static uint32_t plain(const Forms& f, uint32_t c, uint32_t) { return (f.opacity16 * c * 257) >> 16; }
    static uint32_t masked(const Forms& f, uint32_t c, uint32_t, uint32_t m)
    {
        return ((f.opacity258 * m * c) >> 8) & 0xFFFF;
    }
};
// Density through the grain factor.
struct GrainSubtractiveLaw {
    static uint32_t plain(const Forms& f, uint32_t c, uint32_t g)
    {
        return ((c * grain_factor(g, f.grain_amount) * f.opacity258) >> 8) & 0xFFFF;
    }
    static uint32_t masked(const Forms& f, uint32_t c, uint32_t g, uint32_t m)
    {
        return (grain_factor(g, f.grain_amount) * m * c * f.opacity257) >> 16;
    }
};

} // namespace deposit_laws
