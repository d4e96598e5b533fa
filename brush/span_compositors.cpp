// brush/span_compositors.cpp: the twelve span compositors.
//
// One loop serves all twelve: a compositor is a small struct that turns (v, c,
// g, m) into the new v by its law, built once per call with its per-call
// constants; the mask mode and the byte stride (1, 4 or another) are template
// arguments picked once per row. The weight laws they share with the row
// deposit routines live once, in row_deposit_laws_internal.h.
#include "brush/span_compositors.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "brush/row_deposit_laws_internal.h"
#include "brush/span_compositors_internal.h"
#include "brush/stroke_state.h"
#include "raster/vector_switch.h"

namespace {

using namespace deposit_laws;
using span_compositors::MoveJob;

template <class Law, bool Masked>
inline uint32_t weight_of(const Forms& f, uint32_t c, uint32_t g, uint32_t m)
{
    if constexpr (Masked)
        return Law::masked(f, c, g, m);
    else
        return Law::plain(f, c, g);
}

// A linear move of v toward `target` by the law's 15-bit weight.
template <class Law> struct MoveToward {
    static constexpr bool reads_grain = std::is_same_v<Law, GrainOpacityLaw>;
    // Its AVX2 kernel for one-byte planes.
    static constexpr bool has_kernel = true;
    static int32_t kernel(const MoveJob& job)
    {
        if constexpr (std::is_same_v<Law, OpacityLaw>)
            return span_compositors::move_opacity_avx2(job);
        else if constexpr (std::is_same_v<Law, FlatLaw>)
            return span_compositors::move_flat_avx2(job);
        else
            return span_compositors::move_grain_opacity_avx2(job);
    }
    const Forms& f;
    uint32_t target;
    template <bool Masked> uint32_t operator()(uint32_t v, uint32_t c, uint32_t g, uint32_t m) const
    {
        return move_channel(v, target, weight_of<Law, Masked>(f, c, g, m));
    }
};

// A density build-up of v by the law's 16-bit strength.
template <class Law> struct BuildUp {
    static constexpr bool has_kernel = false;
    static constexpr bool reads_grain = std::is_same_v<Law, GrainSubtractiveLaw>;
    const Forms& f;
    int32_t density; // F[b]
    template <bool Masked> uint32_t operator()(uint32_t v, uint32_t c, uint32_t g, uint32_t m) const
    {
        return add_density(f, v, density, weight_of<Law, Masked>(f, c, g, m));
    }
};

// The larger of v and the strength: never lowers a value.
struct Linoleum {
    static constexpr bool has_kernel = false;
    static constexpr bool reads_grain = false;
    const Forms& f;
    template <bool Masked> uint32_t operator()(uint32_t v, uint32_t c, uint32_t, uint32_t m) const
    {
        const uint32_t strength = Masked ? (f.opacity257 * c * m) >> 16 : (f.opacity * c) >> 16;
        return std::max(v, strength);
    }
};

// The coverage scaled by the grain amount (and the mask), 0..255.
template <bool Masked> inline int32_t scaled_coverage(const Forms& f, uint32_t c, uint32_t m)
{
    return int32_t(Masked ? (f.grain257 * m * c) >> 16 : (f.grain16 * c) >> 16);
}
// The band-pass ramp: 8 steps per level above the grain (g / 8), full at 255;
// 0 where the scaled coverage does not rise above it.
template <bool Masked, bool Grain>
inline uint32_t bandpass_ramp(const Forms& f, uint32_t c, uint32_t g, uint32_t m)
{
    const int32_t x = scaled_coverage<Masked>(f, c, m) - int32_t(Grain ? g / 8 : 0);
    return x > 0 ? uint32_t(std::min(8 * x, 255)) : 0;
}

template <bool Grain> struct BandpassMove {
    static constexpr bool has_kernel = false;
    static constexpr bool reads_grain = Grain;
    const Forms& f;
    template <bool Masked> uint32_t operator()(uint32_t v, uint32_t c, uint32_t g, uint32_t m) const
    {
        const uint32_t t = bandpass_ramp<Masked, Grain>(f, c, g, m);
        return t == 0 ? v : move_channel(v, f.colour & 0xFF, (f.opacity257 * t) >> 1);
    }
};

template <bool Grain> struct BandpassBuildUp {
    static constexpr bool has_kernel = false;
    static constexpr bool reads_grain = Grain;
    const Forms& f;
    int32_t density; // F[b]
    template <bool Masked> uint32_t operator()(uint32_t v, uint32_t c, uint32_t g, uint32_t m) const
    {
        const uint32_t t = bandpass_ramp<Masked, Grain>(f, c, g, m);
        return t == 0 ? v : add_density(f, v, density, f.opacity257 * t);
    }
};

// Where the scaled coverage in eighths reaches the grain; never where the
// mask value is 0 (in modes 2 and 3), even on a grain byte of 0.
template <bool Masked> inline bool reaches_threshold(const Forms& f, uint32_t c, uint32_t g, uint32_t m)
{
    if (Masked && m == 0)
        return false;
    const uint32_t tau = Masked ? (f.grain257 * m * c) >> 13 : (f.grain16 * c) >> 13;
    return tau >= g;
}

struct ThresholdOverwrite {
    static constexpr bool has_kernel = false;
    static constexpr bool reads_grain = true;
    const Forms& f;
    template <bool Masked> uint32_t operator()(uint32_t v, uint32_t c, uint32_t g, uint32_t m) const
    {
        return reaches_threshold<Masked>(f, c, g, m) ? f.colour & 0xFF : v;
    }
};

// Adds the fixed density (F[b] x opacity16) >> 16 where the threshold holds.
struct ThresholdBuildUp {
    static constexpr bool has_kernel = false;
    static constexpr bool reads_grain = true;
    const Forms& f;
    int32_t added;
    template <bool Masked> uint32_t operator()(uint32_t v, uint32_t c, uint32_t g, uint32_t m) const
    {
        return reaches_threshold<Masked>(f, c, g, m) ? f.back[f.forward[v] + added] : v;
    }
};

// The row from pixel `from` on, `Stride` bytes between pixels (0: the
// record's own stride).
template <class C, bool Masked, int32_t Stride>
void compose_row(const C& comp, uint8_t* dst, int32_t stride, const DepositRow& row, uint32_t invert,
                 int32_t from)
{
    if constexpr (Stride != 0)
        stride = Stride;
    const uint8_t* coverage = row.coverage;
    const uint8_t* grain = row.grain;
    const uint32_t* mask = row.mask_row;
    for (int32_t i = from; i < row.count; ++i) {
        const uint32_t c = coverage[i];
        if (c == 0)
            continue;
        uint8_t& v = dst[std::ptrdiff_t(i) * stride];
        const uint32_t g = C::reads_grain ? grain[i] : 0;
        const uint32_t m = Masked ? (mask[i] >> 24) ^ invert : 0;
        v = uint8_t(comp.template operator()<Masked>(v, c, g, m));
    }
}

template <class C> int32_t run(DepositRow* row, DabPaintRecord* paint, const C& comp)
{
    const uint32_t mode = row->mode & 0xF;
    if (mode < 1 || mode > 3 || row->count <= 0)
        return 0;
    uint8_t* dst = static_cast<uint8_t*>(row->destination);
    const int32_t stride = paint->bytes_per_pixel;
    const uint32_t invert = mode == 3 ? 255 : 0;
    int32_t done = 0;
    if constexpr (C::has_kernel) {
        if (stride == 1 && kernels_use_avx2())
            done = C::kernel(MoveJob{dst, row->coverage, row->grain, row->mask_row, row->count, comp.f,
                                     comp.target, mode != 1, invert});
    }
    const auto with_mode = [&]<int32_t Stride>() {
        if (mode == 1)
            compose_row<C, false, Stride>(comp, dst, stride, *row, invert, done);
        else
            compose_row<C, true, Stride>(comp, dst, stride, *row, invert, done);
    };
    if (stride == 1)
        with_mode.template operator()<1>();
    else if (stride == 4)
        with_mode.template operator()<4>();
    else
        with_mode.template operator()<0>();
    return row->count;
}

int32_t paint_density(const Forms& f)
{
    return f.forward[f.colour & 0xFF];
}

} // namespace

int32_t compose_opacity(DepositRow* row, DabPaintRecord* paint)
{
    const Forms f = forms_of(*paint);
    return run(row, paint, MoveToward<OpacityLaw>{f, f.colour & 0xFF});
}

int32_t compose_flat(DepositRow* row, DabPaintRecord* paint)
{
    const Forms f = forms_of(*paint);
    return run(row, paint, MoveToward<FlatLaw>{f, f.colour & 0xFF});
}

int32_t compose_eraser(DepositRow* row, DabPaintRecord* paint)
{
    const Forms f = forms_of(*paint);
    return run(row, paint, MoveToward<OpacityLaw>{f, 255});
}

int32_t compose_linoleum(DepositRow* row, DabPaintRecord* paint)
{
    const Forms f = forms_of(*paint);
    return run(row, paint, Linoleum{f});
}

int32_t compose_subtractive(DepositRow* row, DabPaintRecord* paint)
{
    const Forms f = forms_of(*paint);
    return run(row, paint, BuildUp<SubtractiveLaw>{f, paint_density(f)});
}

int32_t compose_grain_opacity(DepositRow* row, DabPaintRecord* paint)
{
    const Forms f = forms_of(*paint);
    return run(row, paint, MoveToward<GrainOpacityLaw>{f, f.colour & 0xFF});
}

int32_t compose_grain_pen_subtractive(DepositRow* row, DabPaintRecord* paint)
{
    const Forms f = forms_of(*paint);
    return run(row, paint, BuildUp<GrainSubtractiveLaw>{f, paint_density(f)});
}

int32_t compose_grain_bandpass_opacity(DepositRow* row, DabPaintRecord* paint)
{
    const Forms f = forms_of(*paint);
    return run(row, paint, BandpassMove<true>{f});
}

int32_t compose_grain_bandpass_subtractive(DepositRow* row, DabPaintRecord* paint)
{
    const Forms f = forms_of(*paint);
    return run(row, paint, BandpassBuildUp<true>{f, paint_density(f)});
}

int32_t compose_bandpass_subtractive(DepositRow* row, DabPaintRecord* paint)
{
    const Forms f = forms_of(*paint);
    return run(row, paint, BandpassBuildUp<false>{f, paint_density(f)});
}

int32_t compose_grain_threshold_overwrite(DepositRow* row, DabPaintRecord* paint)
{
    const Forms f = forms_of(*paint);
    return run(row, paint, ThresholdOverwrite{f});
}

int32_t compose_grain_threshold_subtractive(DepositRow* row, DabPaintRecord* paint)
{
    const Forms f = forms_of(*paint);
    return run(row, paint, ThresholdBuildUp{f, int32_t((uint32_t(paint_density(f)) * f.opacity16) >> 16)});
}
