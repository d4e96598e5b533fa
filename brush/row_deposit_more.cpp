// brush/row_deposit_more.cpp: the portable row routines of the methods that
// paint colour pixels (threshold, band-pass, eraser, colourize and density),
// the reference for the eraser family's AVX2 kernel.
//
// One loop serves them all: a routine is a small struct (its weight by mask
// mode, its paint and its channel update), and the choices that hold for a
// whole row (mask mode, where the mask byte comes from, whether the layer
// gains opacity) are template arguments picked once per call.
#include "brush/row_deposit_more.h"

#include <algorithm>
#include <type_traits>

#include "brush/layer_gain_step.h"
#include "brush/row_deposit_laws_internal.h"
#include "brush/row_deposit_more_internal.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "raster/vector_switch.h"

namespace {

using deposit_laws::Forms;
using deposit_laws::move_channel;
using layer_step::gain_opacity;
using layer_step::over_white;
using row_deposit_more::back_at;
using row_deposit_more::EraseTarget;

// f(channel byte, channel index) on blue, green and red, packed again.
template <class F> inline uint32_t channels(uint32_t colour, F f)
{
    return f(colour & 0xFF, 0) | f((colour >> 8) & 0xFF, 1) << 8 | f((colour >> 16) & 0xFF, 2) << 16;
}

// The per-call values every routine may read.
struct Context {
    Forms f;
    uint32_t paper;
    const uint32_t* table; // method colour table, or null
    int32_t limit;         // the largest back-table index read
    int32_t paint_density[3];
    uint8_t clone_flags;
};

// How a routine treats a layer that gains opacity where paint lands.
enum class LayerStep : uint8_t {
    None,      // the top byte stays
    Blend,     // the blend runs over white and the new transparency is divided out
    Opaque,    // the paint is written with top byte 0
    OverWhite, // the update runs over white and the result is written with top byte 0
};

// ---- Weights ------------------------------------------------------------------

// The grain band-pass ramp w (0 when the pixel stays): e is how far the
// coverage, scaled, rises above the grain.
inline uint32_t grain_bandpass_ramp(const Forms& f, uint32_t c, uint32_t g, uint32_t m, bool masked)
{
    const uint32_t scaled = masked ? (f.grain257 * m * c) >> 16 : (c * f.grain16) >> 16;
    const int16_t e = int16_t(scaled - (g >> 3));
    if (e <= 0)
        return 0;
    return std::min<uint32_t>(8 * uint32_t(e), 255);
}

// The threshold test of methods 7 and 21.
inline bool threshold_paints(const Forms& f, uint32_t c, uint32_t g, uint32_t m, bool masked)
{
    const uint32_t reach = masked ? (m * f.grain257 * c) >> 13 : (c * f.grain16) >> 13;
    return int16_t(reach) >= int16_t(g);
}

// The eraser family's weight.
inline uint32_t erase_weight(const Forms& f, uint32_t c, uint32_t m, bool masked)
{
    return masked ? (f.opacity516 * m * c + 512) >> 10 : (c * f.opacity16447 + 64) >> 7;
}

// Each channel of x moved toward the paint p by the 15-bit weight w.
inline uint32_t move_toward(uint32_t x, uint32_t p, uint32_t w)
{
    return channels(x, [p, w](uint32_t ch, int i) { return move_channel(ch, (p >> (8 * i)) & 0xFF, w); });
}

// back[F[x] + ((F[p] v) >> 16)] on each channel, p the paint colour.
inline uint32_t add_paint_density(const Context& k, uint32_t colour, uint32_t v)
{
    return channels(colour, [&k, v](uint32_t x, int i) {
        return back_at(k.f.back, k.f.forward[x] + ((int64_t(k.paint_density[i]) * v) >> 16), k.limit);
    });
}

// ---- The routines ---------------------------------------------------------------
//
// Each gives: kGrain (reads the grain row), kStep (its layer step),
// kMaskOwnTop (the mask byte is always the destination's), kSkipUnmasked (in
// modes 2 and 3 a pixel whose turned mask value is 0 stays); weight(): false
// when the pixel stays, else its weight; b(): the layer step's 8-bit weight;
// paint(): the pixel's new colour bytes from its working colour.

struct RoutineBase {
    static constexpr bool kGrain = false;
    static constexpr bool kMaskOwnTop = false;
    static constexpr bool kSkipUnmasked = false;
    static constexpr bool kSource = false;
    static uint32_t b(uint32_t w) { return w >> 7; }
};

struct GrainThreshold : RoutineBase { // 7
    static constexpr bool kGrain = true;
    static constexpr bool kSkipUnmasked = true;
    static constexpr LayerStep kStep = LayerStep::Opaque;
    static bool weight(const Context& k, uint32_t c, uint32_t g, uint32_t m, bool masked, uint32_t& w)
    {
        w = 0x7FFF;
        return threshold_paints(k.f, c, g, m, masked);
    }
    static uint32_t paint(const Context& k, uint32_t, uint32_t, uint32_t, uint32_t)
    {
        return k.f.colour & 0x00FFFFFF;
    }
};

struct GrainBandpassOpacity : RoutineBase { // 8
    static constexpr bool kGrain = true;
    static constexpr LayerStep kStep = LayerStep::Blend;
    static bool weight(const Context& k, uint32_t c, uint32_t g, uint32_t m, bool masked, uint32_t& w)
    {
        const uint32_t ramp = grain_bandpass_ramp(k.f, c, g, m, masked);
        w = ((ramp * k.f.opacity257) >> 1) & 0xFFFF;
        return ramp != 0;
    }
    static uint32_t paint(const Context& k, uint32_t x, uint32_t w, uint32_t, uint32_t)
    {
        return move_toward(x, k.f.colour, w);
    }
};

struct GrainBandpassClone : GrainBandpassOpacity { // 8 cloning, 14
    static constexpr bool kSource = true;
};

struct BandpassSubtractiveBase : RoutineBase {
    static constexpr LayerStep kStep = LayerStep::Blend;
    static uint32_t b(uint32_t v) { return v >> 8; }
    static uint32_t paint(const Context& k, uint32_t x, uint32_t v, uint32_t, uint32_t)
    {
        return add_paint_density(k, x, v);
    }
};

struct GrainBandpassSubtractive : BandpassSubtractiveBase { // 9
    static constexpr bool kGrain = true;
    static bool weight(const Context& k, uint32_t c, uint32_t g, uint32_t m, bool masked, uint32_t& v)
    {
        const uint32_t ramp = grain_bandpass_ramp(k.f, c, g, m, masked);
        v = (ramp * k.f.opacity257) & 0xFFFF;
        return ramp != 0;
    }
};

struct BandpassSubtractive : BandpassSubtractiveBase { // 10
    static constexpr bool kSkipUnmasked = true;
    static bool weight(const Context& k, uint32_t c, uint32_t, uint32_t m, bool masked, uint32_t& v)
    {
        const uint32_t h = masked ? (k.f.grain257 * m * c) >> 16 : (k.f.grain16 * c) >> 16;
        v = (std::min<uint32_t>(8 * h, 255) * k.f.opacity257) & 0xFFFF;
        return h != 0;
    }
};

// The eraser family (15, 16, 34): one weight, three sources of paint.
template <EraseTarget T> struct EraseFamily : RoutineBase {
    static constexpr EraseTarget kTarget = T;
    static constexpr bool kGrain = T == EraseTarget::TableGrain;
    static constexpr bool kMaskOwnTop = T == EraseTarget::TableTop;
    static constexpr LayerStep kStep = T == EraseTarget::TableGrain ? LayerStep::Blend : LayerStep::None;
    static bool weight(const Context& k, uint32_t c, uint32_t, uint32_t m, bool masked, uint32_t& w)
    {
        w = erase_weight(k.f, c, m, masked);
        return true;
    }
    static uint32_t paint(const Context& k, uint32_t x, uint32_t w, uint32_t g, uint32_t pixel)
    {
        const uint32_t p = T == EraseTarget::Paper      ? k.paper
                           : T == EraseTarget::TableTop ? k.table[pixel >> 24]
                                                        : k.table[g];
        return move_toward(x, p, w);
    }
};
using Eraser = EraseFamily<EraseTarget::Paper>;
using MaskColorize = EraseFamily<EraseTarget::TableTop>;
using GrainColorize = EraseFamily<EraseTarget::TableGrain>;

struct RemoveDensity : RoutineBase { // 19
    static constexpr bool kSkipUnmasked = true;
    static constexpr LayerStep kStep = LayerStep::None;
    static bool weight(const Context& k, uint32_t c, uint32_t, uint32_t m, bool masked, uint32_t& f)
    {
        // 65535 x 255 x 257 = 4,294,836,225: unsigned.
        const uint32_t v = masked ? (k.f.opacity16 * m * c) >> 16 : (k.f.opacity16 * c * 257) >> 16;
        f = 0xFFFF - v;
        return true;
    }
    static uint32_t paint(const Context& k, uint32_t x, uint32_t f, uint32_t, uint32_t)
    {
        return channels(x, [&k, f](uint32_t c, int) {
            return back_at(k.f.back, (int64_t(f) * k.f.forward[c]) >> 16, k.limit);
        });
    }
};

struct IncreaseDensity : RoutineBase { // 20
    static constexpr LayerStep kStep = LayerStep::None;
    static bool weight(const Context& k, uint32_t c, uint32_t, uint32_t m, bool masked, uint32_t& f)
    {
        f = (masked ? (k.f.opacity16 * m * c) >> 17 : (k.f.opacity16 * c * 257) >> 17) | 0x8000;
        return true;
    }
    static uint32_t paint(const Context& k, uint32_t x, uint32_t f, uint32_t, uint32_t)
    {
        return channels(x, [&k, f](uint32_t c, int) {
            return back_at(k.f.back, (int64_t(f) * k.f.forward[c]) >> 15, k.limit);
        });
    }
};

struct GrainThresholdSubtractive : RoutineBase { // 21
    static constexpr bool kGrain = true;
    static constexpr bool kSkipUnmasked = true;
    static constexpr LayerStep kStep = LayerStep::OverWhite;
    static bool weight(const Context& k, uint32_t c, uint32_t g, uint32_t m, bool masked, uint32_t& v)
    {
        v = k.f.opacity16;
        return threshold_paints(k.f, c, g, m, masked);
    }
    static uint32_t paint(const Context& k, uint32_t x, uint32_t v, uint32_t, uint32_t)
    {
        return add_paint_density(k, x, v);
    }
};

// ---- The loop ---------------------------------------------------------------------

struct Rows {
    uint32_t* dst;
    const uint8_t* coverage;
    const uint8_t* grain;
    const uint32_t* source;
    const uint32_t* mask;
    int32_t count;
};

template <class R, bool Masked, bool MaskRow, bool Gain>
void paint_row(const Context& k, const Rows& s, uint32_t invert, int32_t from)
{
    for (int32_t i = from; i < s.count; ++i) {
        const uint32_t c = s.coverage[i];
        if (c == 0)
            continue;
        uint32_t pixel = s.dst[i];
        uint32_t m = 0;
        if constexpr (Masked) {
            m = (((MaskRow && !R::kMaskOwnTop) ? s.mask[i] : pixel) >> 24) ^ invert;
            if (R::kSkipUnmasked && m == 0)
                continue;
        }
        const uint32_t g = R::kGrain ? s.grain[i] : 0;
        uint32_t w;
        if (!R::weight(k, c, g, m, Masked, w))
            continue;
        if constexpr (R::kSource) {
            const uint32_t p = s.source[i];
            const bool copy = (k.clone_flags & kCloneCopySourceSelection) != 0;
            if ((k.clone_flags & kCloneObeySourceSelection) != 0)
                w = ((255 - (p >> 24)) * w) / 255;
            const auto blend = [w, p](uint32_t x) { return move_toward(x, p, w); };
            if (Gain && !copy) {
                if (!gain_opacity(pixel, R::b(w), blend))
                    continue;
            } else {
                const uint32_t top = copy ? std::min(pixel >> 24, p >> 24) : pixel >> 24;
                pixel = blend(pixel & 0x00FFFFFF) | top << 24;
            }
        } else if constexpr (Gain && R::kStep == LayerStep::Blend) {
            if (!gain_opacity(pixel, R::b(w), [&](uint32_t x) { return R::paint(k, x, w, g, pixel); }))
                continue;
        } else if constexpr (Gain && R::kStep == LayerStep::Opaque) {
            pixel = R::paint(k, pixel & 0x00FFFFFF, w, g, pixel);
        } else if constexpr (Gain && R::kStep == LayerStep::OverWhite) {
            pixel = R::paint(k, over_white(pixel), w, g, pixel);
        } else {
            pixel = R::paint(k, pixel & 0x00FFFFFF, w, g, pixel) | (pixel & 0xFF000000);
        }
        s.dst[i] = pixel;
    }
}

// f(std::true_type) or f(std::false_type), by b.
template <class F> inline void pick_row_case(bool b, F&& f)
{
    if (b)
        f(std::true_type{});
    else
        f(std::false_type{});
}

Context context_of(const DabPaintRecord& paint)
{
    Context k{deposit_laws::forms_of(paint), paint.paper_color, paint.method_color_table, 0, {},
              current_variant.clone_flags};
    if (k.f.forward != nullptr) {
        k.limit = row_deposit_more::back_limit(k.f.forward);
        for (int i = 0; i < 3; ++i)
            k.paint_density[i] = k.f.forward[(k.f.colour >> (8 * i)) & 0xFF];
    }
    return k;
}

// The eraser family's kernel, where the row keeps its top bytes.
template <class R>
int32_t erase_blocks(const Context& k, const Rows& s, bool masked, bool mask_row, uint32_t invert)
{
    if constexpr (std::is_same_v<R, Eraser> || std::is_same_v<R, MaskColorize> ||
                  std::is_same_v<R, GrainColorize>) {
        if (s.count < 8 || !kernels_use_avx2())
            return 0;
        const row_deposit_more::EraseJob job{
            s.dst,          s.coverage, s.grain, mask_row && !R::kMaskOwnTop ? s.mask : s.dst,
            k.table,        s.count,    k.paper, k.f.opacity16447,
            k.f.opacity516, invert,     masked,  R::kTarget};
        return row_deposit_more::erase_family_avx2(job);
    } else {
        (void)k, (void)s, (void)masked, (void)mask_row, (void)invert;
        return 0;
    }
}

// The common frame: mode and count checks, the target case, then the
// kernel (where there is one and the top bytes stay) and the portable loop.
template <class R> int32_t run_pixel_routine(DepositRow* row, DabPaintRecord* paint)
{
    const uint32_t mode = row->mode & kDepositRowMaskModeBits;
    if (mode < 1 || mode > 3 || row->count <= 0)
        return 0;
    const Context k = context_of(*paint);
    if constexpr (std::is_same_v<R, MaskColorize> || std::is_same_v<R, GrainColorize>) {
        if (k.table == nullptr)
            return 0; // no method colour table yet
    }
    const Rows s{static_cast<uint32_t*>(row->destination),
                 row->coverage,
                 row->grain,
                 row->source,
                 row->mask_row,
                 row->count};
    const bool masked = mode != 1;
    const bool canvas = row_deposit_more::target_is_canvas();
    const bool mask_row = masked && !canvas;
    const uint32_t invert = mode == 3 ? 255 : 0;
    const bool gain = R::kStep != LayerStep::None && !canvas && paint->layer_transparency != 0;
    const int32_t done = gain ? 0 : erase_blocks<R>(k, s, masked, mask_row, invert);
    pick_row_case(masked, [&](auto m) {
        pick_row_case(mask_row, [&](auto mr) {
            pick_row_case(gain,
                          [&](auto gn) { paint_row<R, m.value, mr.value, gn.value>(k, s, invert, done); });
        });
    });
    return row->count;
}

} // namespace

int32_t deposit_row_grain_threshold(DepositRow* row, DabPaintRecord* paint)
{
    return run_pixel_routine<GrainThreshold>(row, paint);
}
int32_t deposit_row_grain_bandpass_opacity(DepositRow* row, DabPaintRecord* paint)
{
    return run_pixel_routine<GrainBandpassOpacity>(row, paint);
}
int32_t deposit_row_grain_bandpass_clone(DepositRow* row, DabPaintRecord* paint)
{
    return run_pixel_routine<GrainBandpassClone>(row, paint);
}
int32_t deposit_row_grain_bandpass_subtractive(DepositRow* row, DabPaintRecord* paint)
{
    return run_pixel_routine<GrainBandpassSubtractive>(row, paint);
}
int32_t deposit_row_bandpass_subtractive(DepositRow* row, DabPaintRecord* paint)
{
    return run_pixel_routine<BandpassSubtractive>(row, paint);
}
int32_t deposit_row_eraser(DepositRow* row, DabPaintRecord* paint)
{
    return run_pixel_routine<Eraser>(row, paint);
}
int32_t deposit_row_mask_colorize(DepositRow* row, DabPaintRecord* paint)
{
    return run_pixel_routine<MaskColorize>(row, paint);
}
int32_t deposit_row_grain_colorize(DepositRow* row, DabPaintRecord* paint)
{
    return run_pixel_routine<GrainColorize>(row, paint);
}
int32_t deposit_row_remove_density(DepositRow* row, DabPaintRecord* paint)
{
    return run_pixel_routine<RemoveDensity>(row, paint);
}
int32_t deposit_row_increase_density(DepositRow* row, DabPaintRecord* paint)
{
    return run_pixel_routine<IncreaseDensity>(row, paint);
}
int32_t deposit_row_grain_threshold_subtractive(DepositRow* row, DabPaintRecord* paint)
{
    return run_pixel_routine<GrainThresholdSubtractive>(row, paint);
}
int32_t deposit_row_none(DepositRow*, DabPaintRecord*)
{
    return 0;
}
