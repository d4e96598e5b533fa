// raster/row_composite.cpp: the row compositors' entry points and the table
// of portable kernels.
#include "raster/row_composite.h"

#include "raster/row_composite_internal.h"
#include "raster/vector_switch.h"

#include <array>

namespace row_composite {
namespace {

// The source and coverage kinds of each family, in Family order.
template <Family> struct FamilyKinds;
// The primary template is only declared, so a family without a specialisation here stops the build
// as soon as methods_of or full_kernel is instantiated for it. Source is itself a template because
// the kind of source is paired with the method or rule that consumes it.
template <> struct FamilyKinds<kRowCov32> {
    template <class M> using Source = RowSource<M>;
    using Coverage = Cov32;
};
template <> struct FamilyKinds<kRowCov8> {
    template <class M> using Source = RowSource<M>;
    using Coverage = Cov8;
};
template <> struct FamilyKinds<kRowTrans> {
    template <class M> using Source = RowSource<M>;
    using Coverage = SourceTrans;
};
template <> struct FamilyKinds<kColorMaskRow> {
    template <class M> using Source = ColourSource<M>;
    using Coverage = SourceTrans; // the mask row rides in SpanArgs::src
};
template <> struct FamilyKinds<kColorCov32> {
    template <class M> using Source = ColourSource<M>;
    using Coverage = Cov32;
};
template <> struct FamilyKinds<kColorCov8> {
    template <class M> using Source = ColourSource<M>;
    using Coverage = Cov8;
};
// Differs from kColorCov8 only in how the byte row is read: here 255 leaves the pixel uncovered
// and 0 covers it fully.
template <> struct FamilyKinds<kColorTrans8> {
    template <class M> using Source = ColourSource<M>;
    using Coverage = Trans8;
};
template <> struct FamilyKinds<kColor> {
    template <class M> using Source = ColourSource<M>;
    using Coverage = Uniform;
};

// Each pair of family and method becomes one plain function with the SpanKernel signature, so the
// choice is made once per row through a pointer, and the pixel loop in composite_span is compiled
// for that exact pair.
template <Family F, class Method> void kernel(const SpanArgs& a)
{
    using Kinds = FamilyKinds<F>;
    composite_span<Method>(a.dst, typename Kinds::template Source<Method>(a), typename Kinds::Coverage(a),
                           a.opacity, a.count);
}

// Takes a full-opacity rule in place of a method and wraps the family's coverage in AtFullOpacity.
// run comes here only for method 0 at exactly 0x10000, so a.opacity always holds that value.
template <Family F, class Rule> void full_kernel(const SpanArgs& a)
{
    using Kinds = FamilyKinds<F>;
    composite_span<Rule>(a.dst, typename Kinds::template Source<Rule>(a),
                         AtFullOpacity<typename Kinds::Coverage>{typename Kinds::Coverage(a)}, a.opacity,
                         a.count);
}

// Method 0 of composite_color_row at full opacity: a fill.
void fill_kernel(const SpanArgs& a)
{
    // Stores the whole word, so the destination's top byte is replaced by the colour's as well.
    // The opacity is not read, which is right only because run picks this kernel at full opacity.
    for (int32_t i = 0; i < a.count; ++i)
        a.dst[i] = a.color;
}

// One line per method, in CompositeMethod order; a missing line does not
// compile (the list's own size must be the row's).
template <Family F> constexpr MethodRow methods_of()
{
    using namespace blend_rule;
    // The position is the method number that run indexes with: multiply stands seventh, at index
    // 6, which is kMultiply. The size check catches a missing line but not two swapped ones, which
    // would silently exchange two methods.
    return std::to_array<SpanKernel>({
        &kernel<F, Normal>,
        &kernel<F, HlsColor>,
        &kernel<F, Invert>,
        &kernel<F, LumaLighten>,
        &kernel<F, HlsVariant>,
        &kernel<F, Dissolve>,
        &kernel<F, PerChannel<multiply>>,
        &kernel<F, PerChannel<screen>>,
        &kernel<F, PerChannel<overlay>>,
        &kernel<F, PerChannel<soft_light>>,
        &kernel<F, PerChannel<hard_light>>,
        &kernel<F, PerChannel<darken>>,
        &kernel<F, PerChannel<lighten>>,
        &kernel<F, Difference>,
        &kernel<F, Hsv<kHsvHue>>,
        &kernel<F, Hsv<kHsvSaturation, true>>,
        &kernel<F, Hsv<kHsvColor>>,
        &kernel<F, Hsv<kHsvValue>>,
    });
}

// Both arrays are indexed by Family, so their entries must keep the enum's order. Colour through
// 32-bit coverage is the one family with a second full-opacity kernel, kept apart for the colour
// word 0.
constexpr KernelTable kPortable = {
    .method = {methods_of<kRowCov32>(), methods_of<kRowCov8>(), methods_of<kRowTrans>(),
               methods_of<kColorMaskRow>(), methods_of<kColorCov32>(), methods_of<kColorCov8>(),
               methods_of<kColorTrans8>(), methods_of<kColor>()},
    .full_normal = {&full_kernel<kRowCov32, FullWord>, &full_kernel<kRowCov8, FullWord>,
                    &full_kernel<kRowTrans, FullWord>, &full_kernel<kColorMaskRow, FullWord>,
                    &full_kernel<kColorCov32, FullTruncated>, &full_kernel<kColorCov8, FullColour>,
                    &full_kernel<kColorTrans8, FullWord>, &fill_kernel},
    .full_normal_black = &full_kernel<kColorCov32, FullTruncatedBlack>,
};

const KernelTable& kernels()
{
    // Asked again for each row and not stored here, so a change of the switch counts from the next
    // row on.
    return kernels_use_avx2() ? avx2_kernels() : portable_kernels();
}

void run(Family family, int16_t method, const SpanArgs& args)
{
    // These tests come before any table lookup because method is used as an array index below. A
    // row turned away here runs no kernel, so dissolve draws no random numbers for it.
    if (args.opacity == 0 || args.count <= 0 || method < 0 || method >= engine_composite::kMethodCount)
        return;
    const KernelTable& table = kernels();
    // Only exactly 0x10000 takes the full-opacity rules; 0xFFFF still goes through the general
    // Normal kernel. The black case tests the whole word: 0x00000000 takes it, while 0xFF000000,
    // black with a nonzero top byte, goes to full_normal.
    if (method != engine_composite::kNormal || args.opacity != engine_composite::kFullOpacity)
        table.method[family][method](args);
    else if (family == kColorCov32 && args.color == 0)
        table.full_normal_black(args);
    else
        table.full_normal[family](args);
}

} // namespace

const KernelTable& portable_kernels()
{
    return kPortable;
}

} // namespace row_composite

void composite_row_cov32(int16_t method, int32_t opacity, uint32_t* dst, const uint32_t* src,
                         const int32_t* coverage, int16_t count)
{
    row_composite::run(row_composite::kRowCov32, method,
                       {.dst = dst, .src = src, .coverage = coverage, .opacity = opacity, .count = count});
}

void composite_row_cov8(int16_t method, int32_t opacity, uint32_t* dst, const uint32_t* src,
                        const uint8_t* coverage, int16_t count)
{
    // The coverage field also carries 32-bit rows for other families, so the family named here
    // decides how the kernel reads it and must match the pointer's type.
    row_composite::run(row_composite::kRowCov8, method,
                       {.dst = dst, .src = src, .coverage = coverage, .opacity = opacity, .count = count});
}

void composite_row_trans(int16_t method, int32_t opacity, uint32_t* dst, const uint32_t* src, int16_t count)
{
    row_composite::run(row_composite::kRowTrans, method,
                       {.dst = dst, .src = src, .opacity = opacity, .count = count});
}

void composite_color_row_maskrow(int16_t method, int32_t opacity, uint32_t* dst, const uint32_t* mask_row,
                                 int16_t count, uint32_t color)
{
    // The mask row goes in as src because this family's coverage is taken from the source pixels'
    // top bytes; the colour painted comes from color alone.
    row_composite::run(row_composite::kColorMaskRow, method,
                       {.dst = dst, .src = mask_row, .color = color, .opacity = opacity, .count = count});
}

void composite_color_row_cov32(int16_t method, int32_t opacity, uint32_t* dst, uint32_t color,
                               const int32_t* coverage, int16_t count)
{
    row_composite::run(
        row_composite::kColorCov32, method,
        {.dst = dst, .coverage = coverage, .color = color, .opacity = opacity, .count = count});
}

void composite_color_row_cov8(int16_t method, int32_t opacity, uint32_t* dst, uint32_t color,
                              const uint8_t* coverage, int16_t count)
{
    row_composite::run(
        row_composite::kColorCov8, method,
        {.dst = dst, .coverage = coverage, .color = color, .opacity = opacity, .count = count});
}

void composite_color_row_trans8(int16_t method, int32_t opacity, uint32_t* dst, uint32_t color,
                                const uint8_t* transparency, int16_t count)
{
    row_composite::run(
        row_composite::kColorTrans8, method,
        {.dst = dst, .coverage = transparency, .color = color, .opacity = opacity, .count = count});
}

void composite_color_row(int16_t method, int32_t opacity, uint32_t* dst, uint32_t color, int16_t count)
{
    row_composite::run(row_composite::kColor, method,
                       {.dst = dst, .color = color, .opacity = opacity, .count = count});
}

namespace {

// Coverage that is 0 wherever the pattern byte under the pixel is 0.
struct DashedCov32 : row_composite::Cov32 {
    // Borrowed, not copied: it must stay readable for length bytes while the row is composited.
    const uint8_t* pattern;
    int32_t length;
    int32_t start; // 0 .. length - 1

    // Brings any start into range in two steps, since % keeps the sign of a negative start. With
    // length 8, a start of -3 gives -3, then 5, then 5; a start of 11 gives 3, then 11, then 3.
    // The length must be above 0.
    DashedCov32(const int32_t* coverage, const uint8_t* pattern_bytes, int32_t pattern_length,
                int32_t pattern_start)
        : Cov32(coverage), pattern(pattern_bytes), length(pattern_length),
          start((pattern_start % pattern_length + pattern_length) % pattern_length)
    {
    }
    // The index wraps at the pattern's end: with length 8 and start 5, pixel 3 reads byte 0. The
    // sum cannot overflow, as length and count both come from 16-bit values.
    bool drawn(int32_t i) const { return pattern[(start + i) % length] != 0; }
    int32_t weight(int32_t i, int32_t opacity) const { return drawn(i) ? Cov32::weight(i, opacity) : 0; }
    // Must leave the same gaps as weight, or the dashes would change when the opacity reaches
    // full.
    int32_t full(int32_t i) const { return drawn(i) ? Cov32::full(i) : 0; }
};

} // namespace

// The pattern is read for every pixel, fully covered ones included, whatever
// the colour: a dashed line in black keeps its gaps.
void composite_color_row_dashed(int32_t opacity, uint32_t* dst, uint32_t color, const int32_t* coverage,
                                int16_t count, const uint8_t* pattern, int16_t pattern_length,
                                int16_t pattern_start)
{
    using namespace row_composite;
    // The pattern length has to be tested before dashes is built, because its constructor divides
    // by it.
    if (opacity == 0 || count <= 0 || pattern_length <= 0)
        return;
    const DashedCov32 dashes(coverage, pattern, pattern_length, pattern_start);
    // Repeats the choice run makes for kColorCov32 with method 0, but calls composite_span
    // directly, so neither the kernel tables nor the AVX2 switch plays a part. A change to the
    // full-opacity rules of that family in kPortable has to be made here too, or dashed and solid
    // lines would differ.
    if (opacity != engine_composite::kFullOpacity)
        composite_span<Normal>(dst, ColourSource<Normal>(color), dashes, opacity, count);
    else if (color == 0)
        composite_span<FullTruncatedBlack>(dst, ColourSource<FullTruncatedBlack>(color),
                                           AtFullOpacity<DashedCov32>{dashes}, opacity, count);
    else
        composite_span<FullTruncated>(dst, ColourSource<FullTruncated>(color),
                                      AtFullOpacity<DashedCov32>{dashes}, opacity, count);
}
