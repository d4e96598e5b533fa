// brush/row_deposit.cpp: the portable row deposit routines, the reference
// for their AVX2 kernels.
//
// One loop serves all nine routines: a routine is a small traits struct (its
// weight law, where its colour comes from, how it updates a pixel), and the
// choices that do not change along a row (mask mode, target case, clone
// flags) are template arguments picked once per call.
#include "brush/row_deposit.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "brush/row_deposit_internal.h"
#include "brush/row_deposit_laws_internal.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/vector_switch.h"

namespace {

using namespace deposit_laws;
using row_deposit::Span;
using row_deposit::VectorJob;

// ---- Pixel updates: the colour bytes of a pixel moved by a weight. ----------

// f(destination byte, colour byte, channel index) on blue, green and red.
template <class F> inline uint32_t each_channel(uint32_t d, uint32_t p, F f)
{
    return f(d & 0xFF, p & 0xFF, 0) | f((d >> 8) & 0xFF, (p >> 8) & 0xFF, 1) << 8 |
           f((d >> 16) & 0xFF, (p >> 16) & 0xFF, 2) << 16;
}

struct MoveUpdate {
    static uint32_t coverage8(uint32_t w) { return w >> 7; }
    uint32_t apply(uint32_t d, uint32_t p, uint32_t w) const
    {
        return each_channel(d, p, [w](uint32_t c, uint32_t q, int) { return move_channel(c, q, w); });
    }
};

// One noise value per pixel painted, shared by its three channels.
struct DitheredMoveUpdate {
    static uint32_t coverage8(uint32_t w) { return w >> 7; }
    uint32_t apply(uint32_t d, uint32_t p, uint32_t w) const
    {
        const int32_t n = g_dither_table.next();
        return each_channel(
            d, p, [w, n](uint32_t c, uint32_t q, int) { return move_channel_dithered(c, q, w, n); });
    }
};

// The paint colour's three densities, looked up once per call.
struct DensityUpdate {
    const Forms* forms;
    int32_t density[3];

    explicit DensityUpdate(const Forms& f)
        : forms(&f), density{f.forward[f.colour & 0xFF], f.forward[(f.colour >> 8) & 0xFF],
                             f.forward[(f.colour >> 16) & 0xFF]}
    {
    }
    static uint32_t coverage8(uint32_t s) { return s >> 8; }
    uint32_t apply(uint32_t d, uint32_t, uint32_t s) const
    {
        return each_channel(
            d, 0, [this, s](uint32_t c, uint32_t, int i) { return add_density(*forms, c, density[i], s); });
    }
};

// A pixel of a layer gaining transparency: painted in its over-white form by
// the 8-bit coverage k of the weight, its transparency reduced by k, and the
// new transparency divided out again. A k of 0 leaves it alone.
template <class Update>
inline void paint_gaining(uint32_t& pixel, uint32_t p, uint32_t w, const Update& update)
{
    const uint32_t k = Update::coverage8(w);
    if (k == 0)
        return;
    uint32_t colour = pixel & 0x00FFFFFF;
    uint32_t t = 0;
    if (const uint32_t top = pixel >> 24; top != 0) {
        const uint32_t a = 255 - top;
        colour = each_channel(pixel, 0, [a](uint32_t c, uint32_t, int) {
            return 255 - (((255 - c) * a * 257 + 0x8000) >> 16);
        });
        t = (k == 255 || a == 0) ? 255 - k : 255 - k - (((255 - k) * a * 257 + 0x8000) >> 16);
    }
    colour = update.apply(colour, p, w);
    if (t != 0 && t != 255) {
        const uint32_t least = std::min({colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF});
        t = std::min(t, least);
        const uint32_t f = 0x7F8000 / (255 - t);
        colour = each_channel(colour, 0,
                              [f, t](uint32_t c, uint32_t, int) { return (f * (c - t) + 0x4000) >> 15; });
    }
    pixel = colour | t << 24;
}

// ---- The routines as traits. -------------------------------------------------

enum class Colour : uint8_t { Paint, Source };

template <class L, Colour C, class U, bool Grain> struct Routine {
    using Law = L;
    using Update = U;
    static constexpr Colour colour = C;
    static constexpr bool reads_grain = Grain;
    // "CloneObeySourceSelection": skip a selected source pixel (true) or
    // scale the weight by the source's unselected part (false).
    static constexpr bool obey_skips = false;
    // "CloneCopySourceSelection" keeps the transparency path off in every
    // mode (true) or in mode 1 only (false).
    static constexpr bool copy_keeps_always = true;
};

struct FlatOverwriteSource : Routine<FlatSourceLaw, Colour::Source, MoveUpdate, false> {
    static constexpr bool obey_skips = true;
    static constexpr bool copy_keeps_always = false;
};
using FlatOverwrite = Routine<FlatLaw, Colour::Paint, MoveUpdate, false>;
using OpacitySource = Routine<OpacityLaw, Colour::Source, MoveUpdate, false>;
using Opacity = Routine<OpacityLaw, Colour::Paint, DitheredMoveUpdate, false>;
using Subtractive = Routine<SubtractiveLaw, Colour::Paint, DensityUpdate, false>;
using GrainFlatOpacity = Routine<GrainFlatLaw, Colour::Paint, MoveUpdate, true>;
using GrainOpacitySource = Routine<GrainOpacityLaw, Colour::Source, MoveUpdate, true>;
using GrainOpacity = Routine<GrainOpacityLaw, Colour::Paint, MoveUpdate, true>;
using GrainPenSubtractive = Routine<GrainSubtractiveLaw, Colour::Paint, DensityUpdate, true>;

template <class R> typename R::Update make_update(const Forms& f)
{
    if constexpr (std::is_same_v<typename R::Update, DensityUpdate>)
        return DensityUpdate(f);
    else
        return typename R::Update{};
}

// The row. Masked: modes 2 and 3; MaskRow: the mask byte comes from the mask
// row (a layer), else from the destination (the canvas); Gain: the layer
// gains transparency; Obey and Copy: the clone flags.
template <class R, bool Masked, bool MaskRow, bool Gain, bool Obey, bool Copy>
void deposit_row(const Span& s, const Forms& f, uint32_t invert)
{
    const typename R::Update update = make_update<R>(f);
    for (int32_t i = 0; i < s.count; ++i) {
        const uint32_t c = s.coverage[i];
        if (c == 0)
            continue;
        uint32_t pixel = s.dst[i];
        const uint32_t p = R::colour == Colour::Source ? s.source[i] : f.colour;
        if constexpr (Obey && R::obey_skips) {
            if ((p >> 24) >= 128)
                continue;
        }
        const uint32_t g = R::reads_grain ? s.grain[i] : 0;
        uint32_t w;
        if constexpr (Masked)
            w = R::Law::masked(f, c, g, ((MaskRow ? s.mask[i] : pixel) >> 24) ^ invert);
        else
            w = R::Law::plain(f, c, g);
        if constexpr (Obey && !R::obey_skips)
            w = w * (255 - (p >> 24)) / 255;
        if constexpr (Gain) {
            paint_gaining(pixel, p, w, update);
        } else {
            const uint32_t top = Copy ? std::min(pixel >> 24, p >> 24) : pixel >> 24;
            pixel = update.apply(pixel, p, w) | top << 24;
        }
        s.dst[i] = pixel;
    }
}

// f(std::true_type) or f(std::false_type), by b.
template <class F> inline void pick(bool b, F&& f)
{
    if (b)
        f(std::true_type{});
    else
        f(std::false_type{});
}

// The canvas: the stroke's target is its document's own picture.
bool paints_canvas()
{
    return stroke_target_layer == static_cast<FloaterRecord*>(stroke_document);
}

using Kernel = int32_t (*)(const VectorJob&);

// The part of a row from its first to its last covered pixel, widened to
// eight pixels where the row has them (a kernel's block): the pixels outside
// it have no coverage and are left as they are. A round dab's box is wider
// than most of its rows, by a third at the corners.
struct Inked {
    int32_t first, count;
};

Inked inked_part(const uint8_t* coverage, int32_t count)
{
    static_assert(std::endian::native == std::endian::little); // byte i of a word is coverage[i]
    int32_t first = 0, end = count;
    for (uint64_t word; first + 8 <= end; first += 8) {
        std::memcpy(&word, coverage + first, sizeof word);
        if (word != 0) {
            first += std::countr_zero(word) / 8;
            break;
        }
    }
    while (first < end && coverage[first] == 0)
        ++first;
    for (uint64_t word; end - 8 >= first; end -= 8) {
        std::memcpy(&word, coverage + end - 8, sizeof word);
        if (word != 0) {
            end -= std::countl_zero(word) / 8;
            break;
        }
    }
    while (end > first && coverage[end - 1] == 0)
        --end;
    if (end == first)
        return {0, 0};
    if (end - first < 8 && count >= 8) {
        first = std::min(first, count - 8);
        end = std::max(end, first + 8);
    }
    return {first, end - first};
}

template <class T> T* offset_or_null(T* p, int32_t n)
{
    return p != nullptr ? p + n : nullptr;
}

// The common frame: mode and count checks, the target case, then the kernel
// (when there is one and the row keeps its top bytes) or the portable loop.
template <class R> int32_t run(DepositRow* row, DabPaintRecord* paint, uint8_t clone_flags, Kernel kernel)
{
    const uint32_t mode = row->mode & 0xF;
    if (mode < 1 || mode > 3 || row->count <= 0)
        return 0;
    const bool masked = mode != 1;
    const bool canvas = paints_canvas();
    // Built once, in place: the kernel and the portable loop read the same job.
    // Only the rows the routine reads: a row context's unused fields may still
    // sit in the caller's store queue, and reading them would wait for it.
    const bool mask_from_row = masked && !canvas;
    // A row of a block or less gains nothing from being cut.
    const Inked inked = row->count > 8 ? inked_part(row->coverage, row->count) : Inked{0, row->count};
    if (inked.count == 0)
        return row->count;
    const int32_t at = inked.first;
    const VectorJob job{Span{inked.count, static_cast<uint32_t*>(row->destination) + at,
                             mask_from_row ? offset_or_null(row->mask_row, at) : nullptr, row->coverage + at,
                             R::colour == Colour::Source ? offset_or_null(row->source, at) : nullptr,
                             R::reads_grain ? offset_or_null(row->grain, at) : nullptr},
                        forms_of(*paint), masked, mask_from_row, mode == 3 ? 255u : 0u};
    const Span& s = job.span;
    const Forms& f = job.forms;
    const bool obey = R::colour == Colour::Source && (clone_flags & kCloneObeySourceSelection) != 0;
    const bool copy = R::colour == Colour::Source && (clone_flags & kCloneCopySourceSelection) != 0;
    const bool gain =
        !canvas && paint->layer_transparency != 0 && !(copy && (R::copy_keeps_always || !masked));

    // A kernel lays a row of eight pixels or more; a shorter one (a dab's row
    // cut by a tile edge, a tiny dab) takes the portable loop.
    if (kernel != nullptr && !gain && !obey && !copy && kernels_use_avx2() && kernel(job) == s.count)
        return row->count;
    pick(masked, [&](auto m) {
        pick(job.mask_from_row, [&](auto mr) {
            pick(gain, [&](auto gn) {
                if constexpr (R::colour == Colour::Source) {
                    pick(obey, [&](auto o) {
                        pick(copy, [&](auto cp) {
                            deposit_row<R, m.value, mr.value, gn.value, o.value, cp.value>(s, f, job.invert);
                        });
                    });
                } else {
                    deposit_row<R, m.value, mr.value, gn.value, false, false>(s, f, job.invert);
                }
            });
        });
    });
    return row->count;
}

// The source-row routines read the current variant's clone flags.
uint8_t clone_flags()
{
    return current_variant.clone_flags;
}

} // namespace

int32_t deposit_flat_overwrite_source(DepositRow* row, DabPaintRecord* paint)
{
    return run<FlatOverwriteSource>(row, paint, clone_flags(), nullptr);
}

int32_t deposit_flat_overwrite(DepositRow* row, DabPaintRecord* paint)
{
    return run<FlatOverwrite>(row, paint, 0, nullptr);
}

int32_t deposit_opacity_source(DepositRow* row, DabPaintRecord* paint)
{
    return run<OpacitySource>(row, paint, clone_flags(), &row_deposit::opacity_source_avx2);
}

int32_t deposit_opacity(DepositRow* row, DabPaintRecord* paint)
{
    return run<Opacity>(row, paint, 0, &row_deposit::opacity_avx2);
}

int32_t deposit_subtractive(DepositRow* row, DabPaintRecord* paint)
{
    return run<Subtractive>(row, paint, 0, nullptr);
}

int32_t deposit_grain_flat_opacity(DepositRow* row, DabPaintRecord* paint)
{
    return run<GrainFlatOpacity>(row, paint, 0, nullptr);
}

int32_t deposit_grain_opacity_source(DepositRow* row, DabPaintRecord* paint)
{
    return run<GrainOpacitySource>(row, paint, clone_flags(), &row_deposit::grain_opacity_source_avx2);
}

int32_t deposit_grain_opacity(DepositRow* row, DabPaintRecord* paint)
{
    return run<GrainOpacity>(row, paint, 0, &row_deposit::grain_opacity_avx2);
}

int32_t deposit_grain_pen_subtractive(DepositRow* row, DabPaintRecord* paint)
{
    return run<GrainPenSubtractive>(row, paint, 0, nullptr);
}
