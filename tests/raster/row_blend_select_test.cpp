// Choosing the row function: select_row_blender for every method number and
// every combination of the four variant bytes, opacity 0, the mask view, the
// numbers without a family, and select_shape_row_blender. The expected names
// follow the documented naming rule, built here from the method's prefix.
#include "raster/row_blenders.h"

#include <algorithm>
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "raster/picture.h"
#include "tests/raster/row_blend_fixture.h"

// Named apart so that unity builds keep each test file's names to itself.
namespace row_blend_select_test {
namespace {

using row_blend_test::RowBlendTest;
using Family = std::array<RowBlender, 9>;

// The nine row functions of a family in the order of the variant table:
// transparency, coverage, ignored source, each without, inside and outside
// the destination.
#define FAMILY(p)                                                                                            \
    Family                                                                                                   \
    {                                                                                                        \
        &p##_masked, &p##_masked_by_dst, &p##_masked_by_dst_inv, &p##_inv_masked, &p##_inv_masked_by_dst,    \
            &p##_inv_masked_by_dst_inv, &p##_unmasked, &p##_unmasked_by_dst, &p##_unmasked_by_dst_inv        \
    }
// The normal method's plain names carry no "masked" part: slot 0 is the bare prefix and slot 1 is
// the prefix with _by_dst, so FAMILY's pasting cannot form them. The slots must stay in the same
// order as FAMILY's, because one variant index is used on both.
#define NORMAL_FAMILY(p)                                                                                     \
    Family                                                                                                   \
    {                                                                                                        \
        &p, &p##_by_dst, &p##_by_dst_inv, &p##_inv_masked, &p##_inv_masked_by_dst,                           \
            &p##_inv_masked_by_dst_inv, &p##_unmasked, &p##_unmasked_by_dst, &p##_unmasked_by_dst_inv        \
    }

// Stands at two places in the table below, methods 0 and 8, and holds for them at opacities under
// 0xFFFF.
const Family kNormal = NORMAL_FAMILY(blend_row_normal);
// Kept out of kByMethod because the method number alone does not lead here: the tests swap it in
// for methods 0 and 8 when the opacity is exactly 0xFFFF.
const Family kNormalOpaque = NORMAL_FAMILY(blend_row_normal_opaque);
// Shared by methods 4 and 11, which must select the very same functions.
const Family kMultiply = FAMILY(blend_row_m4_11);

// The family of each method number 0 .. 25 below full opacity; empty for the
// unassigned numbers.
const std::array<Family, 26> kByMethod = {
    kNormal,
    FAMILY(blend_row_m1),
    FAMILY(blend_row_m2),
    FAMILY(blend_row_m3),
    kMultiply,
    FAMILY(blend_row_m5),
    FAMILY(blend_row_m6),
    Family{},
    kNormal,
    FAMILY(blend_row_m9),
    Family{},
    kMultiply,
    FAMILY(blend_row_m12),
    FAMILY(blend_row_m13),
    FAMILY(blend_row_m14),
    FAMILY(blend_row_m15),
    Family{},
    FAMILY(blend_row_m17),
    FAMILY(blend_row_m18),
    FAMILY(blend_row_m19),
    Family{},
    FAMILY(blend_row_m21),
    FAMILY(blend_row_m22),
    FAMILY(blend_row_m23),
    FAMILY(blend_row_m24),
    FAMILY(blend_row_m25),
};
#undef FAMILY
#undef NORMAL_FAMILY

// The four variant bytes and the variant they choose (index into a Family).
struct VariantBytes {
    // Read as switches in pairs: the second byte of a pair counts only while the first is nonzero.
    uint8_t mask_in_use, mask_inverted, draw_limit_on, draw_limit_outside;
    // Three times the source rule (0 masked, 1 inv_masked, 2 unmasked) plus the destination rule
    // (0 without, 1 inside, 2 outside). Bytes {1, 1, 1, 1} give 3 x 1 + 2 = 5,
    // inv_masked_by_dst_inv.
    int variant;
};
// Tests below pick rows by position: row 0 is unmasked, row 8 is plain masked and row 15 has all
// four bytes set. New rows belong at the end, or those indices must change too.
const VariantBytes kVariantBytes[] = {
    {0, 0, 0, 0, 6}, {0, 1, 0, 0, 6},   {0, 0, 0, 1, 6}, {0, 1, 0, 1, 6}, // unmasked: the inverted and
    {0, 0, 1, 0, 7}, {0, 1, 1, 0, 7},                                     // outside bytes are not read
    {0, 0, 1, 1, 8}, {0, 1, 1, 1, 8},                                     // without their switch
    {1, 0, 0, 0, 0}, {1, 0, 0, 1, 0},   {1, 0, 1, 0, 1}, {1, 0, 1, 1, 2}, // masked
    {1, 1, 0, 0, 3}, {1, 1, 0, 1, 3},   {1, 1, 1, 0, 4}, {1, 1, 1, 1, 5}, // inv_masked
    {2, 7, 9, 0, 4}, {1, 0, 200, 3, 2},                                   // any nonzero byte sets
};

FloaterRecord picture_with(int16_t method, uint16_t opacity, const VariantBytes& bytes)
{
    // The empty braces zero the remaining fields. That matters for show_mask, which would
    // otherwise choose the mask view ahead of the method.
    FloaterRecord picture{};
    picture.composite_method = method;
    picture.opacity = opacity;
    picture.mask_in_use = bytes.mask_in_use;
    picture.mask_inverted = bytes.mask_inverted;
    picture.draw_limit_on = bytes.draw_limit_on;
    picture.draw_limit_outside = bytes.draw_limit_outside;
    return picture;
}

TEST_F(RowBlendTest, EveryMethodAndVariantSelectsItsRowFunction)
{
    for (int16_t method = 0; method < 26; ++method) {
        // An empty Family holds null pointers, so its first slot tells whether the number is
        // assigned.
        if (kByMethod[size_t(method)][0] == nullptr)
            continue;
        // 1 is the smallest opacity that still blends, and 0xFFFE sits just under full, so the
        // pair 0xFFFE and 0xFFFF pins the switch to the opaque forms to exactly one value.
        for (const uint16_t opacity : {uint16_t(1), uint16_t(0x8000), uint16_t(0xFFFE), uint16_t(0xFFFF)}) {
            const bool opaque_normal = (method == 0 || method == 8) && opacity == 0xFFFF;
            const Family& family = opaque_normal ? kNormalOpaque : kByMethod[size_t(method)];
            for (const VariantBytes& bytes : kVariantBytes) {
                // Reset before each selection. Neighbouring rows often expect the same function,
                // so a selection that left the pointer alone could otherwise pass on the previous
                // row's result.
                g_row_blender = &blend_row_none;
                const FloaterRecord picture = picture_with(method, opacity, bytes);
                select_row_blender(&picture);
                EXPECT_EQ(g_row_blender, family[size_t(bytes.variant)])
                    << "method " << method << " opacity " << opacity << " variant " << bytes.variant;
                EXPECT_EQ(g_row_blender_opacity, opacity);
            }
        }
    }
}

// A row function said to be pointwise blends a row into the same pixels
// whatever was blended before it and however the row is cut; the normal
// method's vector formula is one, its dithered scalar formula and the mixing
// methods are not.
TEST_F(RowBlendTest, APointwiseRowFunctionMakesEachPixelFromItsTwoPixelsAlone)
{
    row_blend_test::pin_random_noise(7);
    std::array<uint32_t, 64> source{}, dest{};
    uint32_t seed = 1;
    // A fixed multiplicative sequence, so every run sees the same pixels and a failure can be
    // repeated.
    for (size_t i = 0; i < source.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        source[i] = seed;
        dest[i] = seed * 2654435761u;
    }
    // Pixel 3 gets top byte 255 and pixel 5 gets 0, so the fully transparent and fully opaque
    // source cases are in the row whatever the sequence yields.
    source[3] |= 0xFF000000;
    source[5] &= 0x00FFFFFF;
    for (const uint8_t mmx : {uint8_t(0), uint8_t(1)}) {
        g_mmx_available = mmx;
        for (int16_t method = 0; method < 26; ++method) {
            if (kByMethod[size_t(method)][0] == nullptr)
                continue;
            const bool normal = method == 0 || method == 8;
            for (const uint16_t opacity : {uint16_t(0), uint16_t(0x8000), uint16_t(0xFFFF)}) {
                for (const VariantBytes& bytes : kVariantBytes) {
                    const FloaterRecord picture = picture_with(method, opacity, bytes);
                    select_row_blender(&picture);
                    const bool pointwise = row_blender_is_pointwise();
                    // Opacity 0 selects blend_row_none, which is pointwise on both paths.
                    // Otherwise only methods 0 and 8 qualify, and only with the vector path on.
                    // The answer depends on g_mmx_available as well as on the selected function,
                    // so both are set before asking.
                    EXPECT_EQ(pointwise, opacity == 0 || (normal && mmx != 0))
                        << "method " << method << " opacity " << opacity << " formula " << int(mmx);
                    if (!pointwise)
                        continue;
                    std::array<uint32_t, 64> whole = dest, pieces = dest, other = source;
                    g_row_blender(whole.data(), source.data(), int16_t(whole.size()));
                    // Blends an unrelated row, with source and destination swapped, between the
                    // two runs being compared. Its result is not looked at; it is there to move
                    // any state that one call might leave for the next.
                    g_row_blender(other.data(), dest.data(), int16_t(other.size()));
                    // Cuts the 64 pixels into twelve pieces of 5 and a last one of 4, so pieces
                    // start at odd and even offsets and the min keeps the last one inside the row.
                    for (size_t at = 0; at < pieces.size(); at += 5)
                        g_row_blender(pieces.data() + at, source.data() + at,
                                      int16_t(std::min<size_t>(5, pieces.size() - at)));
                    EXPECT_EQ(whole, pieces) << "method " << method << " opacity " << opacity;
                }
            }
        }
    }
    // Set directly, without a selection. The loop above ended with g_mmx_available at 1, so the
    // mask view must be refused even with the vector path on.
    g_row_blender = &blend_row_show_mask;
    EXPECT_FALSE(row_blender_is_pointwise());
}

TEST_F(RowBlendTest, UnassignedNumbersKeepThePreviousRowFunctionWithTheNewOpacity)
{
    // The four gaps in the table, the first number past each end of it, and the extremes of
    // int16_t, which a range check or table index must survive.
    for (const int16_t method : {int16_t(7), int16_t(10), int16_t(16), int16_t(20), int16_t(-1), int16_t(26),
                                 int16_t(-32768), int16_t(32767)}) {
        g_row_blender = &blend_row_m12_masked;
        g_row_blender_opacity = 0x1234;
        const FloaterRecord picture = picture_with(method, 0x8000, kVariantBytes[8]);
        select_row_blender(&picture);
        EXPECT_EQ(g_row_blender, &blend_row_m12_masked) << method;
        EXPECT_EQ(g_row_blender_opacity, 0x8000) << method;
    }
}

TEST_F(RowBlendTest, ScreenThenAnUnassignedNumberBlendsAsScreenAtTheNewOpacity)
{
    // Screen of white over black mixes toward white: at 0x8000 the pinned
    // noise rounds 127.5 up.
    g_mmx_available = 0;
    // Selected at full opacity, where white would replace black entirely. If the second selection
    // failed to store its own opacity, the result would be 0x5AFFFFFF.
    const FloaterRecord screen = picture_with(12, 0xFFFF, kVariantBytes[0]);
    select_row_blender(&screen);
    const FloaterRecord unassigned = picture_with(16, 0x8000, kVariantBytes[0]);
    select_row_blender(&unassigned);
    ASSERT_EQ(g_row_blender, &blend_row_m12_unmasked);
    uint32_t dest = 0x5A000000;
    const uint32_t source = 0x00FFFFFF;
    g_row_blender(&dest, &source, 1);
    EXPECT_EQ(dest, 0x5A808080u);
}

TEST_F(RowBlendTest, OpacityZeroSelectsNoneBeforeAnythingElse)
{
    VariantBytes bytes = kVariantBytes[8];
    // 16 and -5 have no family and would keep the screen function at any other opacity, and
    // show_mask would choose the mask view. Getting blend_row_none for all of them shows that
    // opacity 0 is tested first.
    for (const int16_t method : {int16_t(0), int16_t(12), int16_t(16), int16_t(-5)}) {
        for (const uint8_t show_mask : {uint8_t(0), uint8_t(1)}) {
            g_row_blender = &blend_row_m12_masked;
            FloaterRecord picture = picture_with(method, 0, bytes);
            picture.show_mask = show_mask;
            select_row_blender(&picture);
            EXPECT_EQ(g_row_blender, &blend_row_none) << method;
            EXPECT_EQ(g_row_blender_opacity, 0);
        }
    }
}

TEST_F(RowBlendTest, ShowMaskSelectsTheMaskViewWhateverTheMethod)
{
    for (const int16_t method : {int16_t(0), int16_t(12), int16_t(16), int16_t(99)}) {
        // Row 15 has every variant byte set, and 16 and 99 have no family; neither may affect the
        // choice of the mask view.
        FloaterRecord picture = picture_with(method, 0xFFFF, kVariantBytes[15]);
        picture.show_mask = 1;
        select_row_blender(&picture);
        EXPECT_EQ(g_row_blender, &blend_row_show_mask_opaque) << method;
        picture.opacity = 0xFFFE;
        select_row_blender(&picture);
        EXPECT_EQ(g_row_blender, &blend_row_show_mask) << method;
        EXPECT_EQ(g_row_blender_opacity, 0xFFFE);
    }
}

// ---- Shapes

uint32_t shape_flags(uint32_t fill_method, uint32_t stroke_method)
{
    // The fill method takes bits 20 to 25 and the stroke method bits 26 to 31, so both must be
    // below 64. Fill 11 with stroke 0 gives 0x00BABCDE.
    return 0x000ABCDE | fill_method << 20 | stroke_method << 26; // low bits are other flags
}

TEST_F(RowBlendTest, ShapesSelectTheMaskedFunctionOfTheirFillOrStrokeMethod)
{
    // Covers every value a six-bit method field can hold.
    for (uint32_t method = 0; method < 64; ++method) {
        for (const uint8_t stroke : {uint8_t(0), uint8_t(1)}) {
            // The limit is 25, not the table's 26: method 25 has a family for pictures but shapes
            // do not select it. The comparison comes first so that larger numbers never index the
            // table.
            const bool has_family = method < 25 && kByMethod[method][0] != nullptr;
            // Always an assigned method different from the one under test, so reading the wrong
            // field selects a visibly wrong function.
            const uint32_t other = method == 12 ? 13 : 12; // the method of the other part
            const uint32_t flags = stroke ? shape_flags(other, method) : shape_flags(method, other);
            for (const uint16_t opacity : {uint16_t(0x8000), uint16_t(0xFFFF)}) {
                // A by_dst function, which shapes do not select, so finding it afterwards means
                // the pointer was left alone.
                g_row_blender = &blend_row_m3_unmasked_by_dst; // stays for numbers without a family
                // The part not being drawn gets an opacity of its own, 0x1111 or 0x2222, so taking
                // the wrong argument shows in the stored opacity.
                const uint16_t fill_opacity = stroke ? 0x1111 : opacity;
                const uint16_t stroke_opacity = stroke ? opacity : 0x2222;
                select_shape_row_blender(flags, fill_opacity, stroke_opacity, stroke);
                const bool opaque_normal = (method == 0 || method == 8) && opacity == 0xFFFF;
                const RowBlender expected = !has_family     ? &blend_row_m3_unmasked_by_dst
                                            : opaque_normal ? &blend_row_normal_opaque
                                                            : kByMethod[method][0];
                EXPECT_EQ(g_row_blender, expected) << "method " << method << " stroke " << int(stroke);
                EXPECT_EQ(g_row_blender_opacity, opacity);
            }
        }
    }
}

TEST_F(RowBlendTest, ShapeFillMethodsFromTheDocumentedCases)
{
    g_row_blender = &blend_row_m13_masked;
    select_shape_row_blender(shape_flags(25, 0), 0xFFFF, 0xFFFF, 0);
    EXPECT_EQ(g_row_blender, &blend_row_m13_masked);

    select_shape_row_blender(shape_flags(11, 0), 0xFFFF, 0x8000, 0);
    EXPECT_EQ(g_row_blender, &blend_row_m4_11_masked);
    EXPECT_EQ(g_row_blender_opacity, 0xFFFF);

    // With stroke set, the stroke's opacity of 0 decides and selects blend_row_none, although the
    // fill opacity is full.
    select_shape_row_blender(shape_flags(11, 0), 0xFFFF, 0, 1);
    EXPECT_EQ(g_row_blender, &blend_row_none);
}

TEST(RowBlenderStart, IsNeverEmpty)
{
    // Before any selection the row function does nothing.
    EXPECT_NE(g_row_blender, nullptr);
}

} // namespace
} // namespace row_blend_select_test
