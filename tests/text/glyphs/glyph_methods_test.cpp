/*
 * Checks the row compositors that blend a source row or a solid fill into 32-bit pixels, together
 * with the lerps, the packed HSV conversion and the method table. The top byte of a pixel is
 * transparency, so 0 is opaque. Coverage and opacity combine into a weight in which 0x10000 is
 * full: at full weight the new pixel is copied whole, below it the colours are blended and the old
 * top byte stays. Many expected values are themselves built with lerp_pixel16 or lerp_pixel_float,
 * so the lerp tests, which use literal results, carry the others.
 */
#include "text/glyphs/glyph_methods.h"

#include <gtest/gtest.h>

#include "raster/pixel_colour.h"
#include "text/glyphs/fill_source.h"
#include "toolkit/random.h"

namespace glyph_methods_test {
namespace {

TEST(GlyphMethods, LayerMethodsTranslateToRowMethods)
{
    // The index is the layer method and the value the row method. Layer methods 1, 4, 11 and 25
    // share row method 6, and several fall back to 0.
    const int16_t expected[26] = {0, 6, 1,  2, 6,  3,  4,  0, 0,  5,  0,  6,  7,
                                  8, 9, 10, 0, 11, 12, 13, 0, 14, 15, 16, 17, 6};
    for (int16_t m = 0; m < 26; ++m)
        EXPECT_EQ(row_method_for_layer_method(m), expected[m]) << m;
    // 0x8019 is 25 with the sign bit set. Dropping that bit would give row method 6, so the 0
    // shows that the whole signed value is range-checked.
    for (int16_t m : {int16_t(26), int16_t(-1), int16_t(0x8000), int16_t(0x8019), int16_t(1000)})
        EXPECT_EQ(row_method_for_layer_method(m), 0) << m;
}

TEST(GlyphMethods, Lerps)
{
    const uint32_t a = 0x11203040, b = 0xEE6080C0;
    EXPECT_EQ(lerp_pixel16(a, b, 0x10000), b);
    EXPECT_EQ(lerp_pixel16(a, b, 0x20000), b);
    // Just below full weight the colour has already reached b, yet the top byte is still a's. For
    // red, 0x20 + ((0x40 x 0x7FFF + 0x4000) >> 15) = 0x60. Only a weight of 0x10000 or more brings
    // b's top byte.
    EXPECT_EQ(lerp_pixel16(a, b, 0xFFFF) >> 24, 0x11u);
    EXPECT_EQ(lerp_pixel16(a, b, 0xFFFF) & 0xFFFFFF, 0x6080C0u);
    EXPECT_EQ(lerp_pixel16(a, b, 0), a);
    EXPECT_EQ(lerp_pixel16(a, b, -5), a);
    // Half way: each channel a + ((b - a) x 0x4000 + 0x4000) >> 15.
    EXPECT_EQ(lerp_pixel16(a, b, 0x8000), 0x11405880u);
    EXPECT_EQ(lerp_pixel16_float(a, b, 0.5f), 0x11405880u);
    EXPECT_EQ(lerp_pixel16_float(a, b, 1.0f), b);
    EXPECT_EQ(lerp_pixel_float(a, b, 0.25f), 0x11304460u);
    EXPECT_EQ(lerp_pixel_float(a, b, 1.0f), b);
    EXPECT_EQ(lerp_pixel_float(a, b, -1.0f), a);
}

TEST(GlyphMethods, PackedHsvWheel)
{
    // The top byte is the hue, counted from blue at 0, with red and green a third of 256 further
    // each: 85.33 and 170.67 become 85 and 171.
    EXPECT_EQ(rgb_to_hsv_packed(0x00FF0000) >> 24, 85u);
    EXPECT_EQ(rgb_to_hsv_packed(0x0000FF00) >> 24, 171u);
    EXPECT_EQ(rgb_to_hsv_packed(0x000000FF) >> 24, 0u);
    EXPECT_EQ(rgb_to_hsv_packed(0x7F808080) & 0x00FF0000, 0u); // grey: no saturation
}

TEST(GlyphMethods, NormalAtFullOpacityCopiesTheSourceWhereCoverageIsFull)
{
    uint32_t d[3] = {0x80102030, 0x80102030, 0x80102030};
    const uint32_t s[3] = {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF};
    const uint8_t c[3] = {255, 0, 128};
    composite_row_layer_method_cov8(0, 0x10000, d, s, c, 3);
    // The top byte changes as well, so the pixel was copied. A blend at the weight of 65534 would
    // have left 0x80 there.
    EXPECT_EQ(d[0], 0x00FFFFFFu);
    EXPECT_EQ(d[1], 0x80102030u);
    // The factor 257 spreads 0 to 255 over 0 to 65535, so coverage 128 weighs 32896.
    EXPECT_EQ(d[2], lerp_pixel16(0x80102030, 0x00FFFFFF, 257 * 128));

    float fc[3] = {1.0f, 0.0f, 0.5f};
    uint32_t e[3] = {0x80102030, 0x80102030, 0x80102030};
    composite_row_layer_method_float(0, 1.0f, e, s, fc, 3);
    EXPECT_EQ(e[0], 0x00FFFFFFu);
    EXPECT_EQ(e[1], 0x80102030u);
    EXPECT_EQ(e[2], lerp_pixel_float(0x80102030, 0x00FFFFFF, 0.5f));

    // The source's own transparency as coverage: t = 0 is full.
    uint32_t g[2] = {0x80102030, 0x80102030};
    const uint32_t own[2] = {0x00ABCDEF, 0xFFABCDEF};
    composite_row_layer_method_own_alpha(0, 0x10000, g, own, 2);
    EXPECT_EQ(g[0], 0x00ABCDEFu);
    EXPECT_EQ(g[1], 0x80102030u);
}

// The weight of full 8-bit coverage at full opacity: (0x2000 x 32767) >> 12.
constexpr int32_t kFullCov8 = 65534;

// One pixel of d composited with s at full coverage and opacity by the method.
uint32_t one(int16_t method, uint32_t d, uint32_t s, uint8_t coverage = 255, int32_t opacity = 0x10000)
{
    // At the defaults 0x10000 >> 3 is 0x2000 and (255 x 257) >> 1 is 32767, which gives the weight
    // 65534. That is just short of a copy, so methods that blend keep d's top byte.
    composite_row_layer_method_cov8(method, opacity, &d, &s, &coverage, 1);
    return d;
}

TEST(GlyphMethods, ChannelArithmeticByMethod)
{
    const uint32_t d = 0x40C86432, s = 0x00509614; // d: 200, 100, 50; s: 80, 150, 20
    struct Case {
        int16_t method;
        uint32_t expected;
    };
    // Method 3 expects 255 - d: 200, 100, 50 become 55, 155, 205. For red, method 11 gives 80 x
    // 200 >> 8 = 62 (0x3E) and method 12 gives 255 - (175 x 55 >> 8) = 218 (0xDA). Methods 17 and
    // 18 take the smaller and the larger of each channel pair.
    for (const Case& c : {
             Case{3, lerp_pixel16(d, 0x40379BCD, kFullCov8)},
             Case{11, lerp_pixel16(d, 0x403E3A03, kFullCov8)}, // (s x d) >> 8
             Case{12, lerp_pixel16(d, 0x40DAC043, kFullCov8)}, // screen
             Case{13, lerp_pixel16(d, 0x40B37507, kFullCov8)}, // overlay: by d
             Case{15, lerp_pixel16(d, 0x407D7F07, kFullCov8)}, // hard light: by s
             Case{17, lerp_pixel16(d, 0x40506414, kFullCov8)},
             Case{18, lerp_pixel16(d, 0x40C89632, kFullCov8)},
             Case{5, d}, // s is not brighter by luminance
             Case{7, d},
             Case{26, d},
         }) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(one(c.method, d, s), c.expected);
    }
    // Lighten by luminance takes a brighter source.
    EXPECT_EQ(one(5, 0x40101010, 0x00F0F0F0), lerp_pixel16(0x40101010, 0x00F0F0F0, kFullCov8));
}

TEST(GlyphMethods, SoftLightMovesTowardTheRoom)
{
    // c_s 255 over c_d 0: h = 255 x 127 = 32385, b = h + floor(-h x 0x7F7F7F7F / 2^32) = 16256, X = 63.
    // c_s 0 over c_d 255: h = 128 x 255 = 32640, b = floor(h x 0x7F7F7F7F / 2^32) - h = -16256, X = 255 - 64
    // + 1.
    EXPECT_EQ(one(14, 0x00000000, 0x00FFFFFF) & 0xFFFFFF, lerp_pixel16(0, 0x003F3F3F, kFullCov8) & 0xFFFFFF);
    EXPECT_EQ(one(14, 0x00FFFFFF, 0x00000000), lerp_pixel16(0x00FFFFFF, 0x00BFBFBF, kFullCov8));
    // c_s 128 leaves the channel.
    EXPECT_EQ(one(14, 0x00123456, 0x00808080), 0x00123456u);
}

// The weight scales the source and not the result: each channel becomes its distance from the
// scaled source m. With m = 255, 0x40 becomes 0xBF, and the top byte stays 0x7F.
TEST(GlyphMethods, DifferenceNeverBlends)
{
    EXPECT_EQ(one(19, 0x7F405060, 0x00FFFFFF, 0), 0x7F405060u); // weight 0 subtracts 0
    // Full coverage: m = (65534 x 255 + 0x8000) >> 16 = 255.
    EXPECT_EQ(one(19, 0x7F405060, 0x00FFFFFF), 0x7FBFAF9Fu);
}

TEST(GlyphMethods, HsvMethodsTakeBytesFromTheSource)
{
    const uint32_t d = 0x20C86432;
    // Saturation from a grey source leaves the pixel.
    EXPECT_EQ(one(22, d, 0x00808080), d);
    // Hue lies in bits 24 to 31, saturation in 16 to 23 and value in 8 to 15. The masks below show
    // what each method takes from the source: 21 the hue, 24 the value, 23 hue and saturation
    // together. The mix is turned back into RGB and only then blended.
    const uint32_t hd = rgb_to_hsv_packed(d), hs = rgb_to_hsv_packed(0x0000FF00);
    EXPECT_EQ(one(21, d, 0x0000FF00),
              lerp_pixel16(d, hsv_packed_to_rgb((hd & 0x00FFFFFF) | (hs & 0xFF000000)), kFullCov8));
    EXPECT_EQ(one(24, d, 0x0000FF00),
              lerp_pixel16(d, hsv_packed_to_rgb((hd & 0xFFFF00FF) | (hs & 0x0000FF00)), kFullCov8));
    EXPECT_EQ(one(23, d, 0x0000FF00),
              lerp_pixel16(d, hsv_packed_to_rgb((hd & 0x0000FFFF) | (hs & 0xFFFF0000)), kFullCov8));
}

TEST(GlyphMethods, DissolveCopiesWholeByTheRandomDraw)
{
    // The generator's state is global, so both variables are restored at the end for the tests
    // that run later.
    const int32_t saved_state = g_randomState;
    const uint8_t saved_seeded = g_randomSeeded;
    g_randomSeeded = 1;
    g_randomState = 12345;
    uint32_t expected[8];
    // A draw lies between 0 and 65535, so a weight of 32767 copies about half of the pixels, top
    // byte included, and leaves the others as they were.
    for (uint32_t& e : expected)
        e = 32767 >= ((random_next() >> 12) & 0xFFFF) ? 0x00FFFFFFu : 0x80000000u;
    // Rewound so that the compositor meets the same draws. The comparison holds only while it
    // takes one draw per pixel, from left to right.
    g_randomState = 12345;
    uint32_t d[8];
    uint32_t s[8];
    uint8_t c[8];
    for (int i = 0; i < 8; ++i)
        d[i] = 0x80000000, s[i] = 0x00FFFFFF, c[i] = 255;
    composite_row_layer_method_cov8(9, 0x8000, d, s, c, 8); // weight (0x1000 x 32767) >> 12 = 32767
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(d[i], expected[i]) << i;
    g_randomState = saved_state;
    g_randomSeeded = saved_seeded;
}

TEST(GlyphMethods, NothingForZeroOpacityOrCount)
{
    uint32_t d = 0x11223344;
    const uint32_t s = 0x00FFFFFF;
    const uint8_t c = 255;
    const float fc = 1.0f;
    composite_row_layer_method_cov8(11, 0, &d, &s, &c, 1);
    composite_row_layer_method_cov8(11, 0x10000, &d, &s, &c, 0);
    composite_row_layer_method_float(0, 0.0f, &d, &s, &fc, 1);
    // A negative count must do nothing, just like 0.
    composite_row_layer_method_own_alpha(0, 0x10000, &d, &s, -3);
    EXPECT_EQ(d, 0x11223344u);
}

TEST(GlyphMethods, FillRowsLayTheFillInOpaque)
{
    FillSource fill(0x80, 10, 20, 30);
    FillCursor cursor(fill);
    uint32_t d[3] = {0x40FFFFFF, 0x40FFFFFF, 0x40FFFFFF};
    // The bytes say how much is left uncovered: 0 is full coverage, 255 none, and 128 leaves
    // 127/255.
    const uint8_t inverse[3] = {0, 255, 128};
    composite_fill_row_cov8_float(1.0f, d, inverse, cursor, 3);
    EXPECT_EQ(d[0], 0x000A141Eu);
    EXPECT_EQ(d[1], 0x40FFFFFFu);
    EXPECT_EQ(d[2], lerp_pixel_float(0x40FFFFFF, 0x000A141E, 127.0f / 255.0f));

    uint32_t e[3] = {0x40FFFFFF, 0x40FFFFFF, 0x40FFFFFF};
    // Coverage here is direct and in 16.16, and a negative value counts as none.
    const int32_t coverage[3] = {0x10000, -7, 0x8000};
    composite_fill_row_cov32_float(1.0f, e, coverage, cursor, 3);
    EXPECT_EQ(e[0], 0x000A141Eu);
    EXPECT_EQ(e[1], 0x40FFFFFFu);
    EXPECT_EQ(e[2], lerp_pixel_float(0x40FFFFFF, 0x000A141E, 0.5f));

    uint32_t g[3] = {0x40FFFFFF, 0x40FFFFFF, 0x40FFFFFF};
    composite_fill_row_cov8(0x10000, g, inverse, cursor, 3);
    // The fixed-point weight stops at 65534, so this pixel is blended and keeps its 0x40, whereas
    // the float form above reached 1.0 and copied.
    EXPECT_EQ(g[0], lerp_pixel16(0x40FFFFFF, 0x000A141E, kFullCov8));
    EXPECT_EQ(g[1], 0x40FFFFFFu);
    // Twice the opacity reaches full weight: the fill colour, opaque.
    composite_fill_row_cov8(0x20000, g + 1, inverse, cursor, 1);
    // The weight was (0x4000 x 32767) >> 12 = 131068, well past 0x10000. The call starts again at
    // inverse[0], so this pixel had full coverage.
    EXPECT_EQ(g[1], 0x000A141Eu);
}

TEST(GlyphMethods, SolidFillRowsMatchThePixelRule)
{
    FillSource fill(0x80, 200, 30, 100);
    FillCursor cursor(fill);
    for (int32_t opacity : {0x10000, 0x8000, 0x123, 0x20000}) {
        // 37 pixels are four groups of eight and five over, so a kernel that works in groups must
        // get its remainder right too.
        uint32_t d[37], expected[37];
        uint8_t inverse[37];
        for (int i = 0; i < 37; ++i) {
            d[i] = uint32_t(i * 0x01070B0D) ^ 0x5A000000u;
            inverse[i] = uint8_t(i * 29);
            // For opacity 0x123 and full coverage this is (36 x 32767) >> 12 = 287, a very faint
            // blend. Only 0x20000 can reach the copy branch below.
            const int32_t w = int32_t((int64_t(opacity >> 3) * (((255 - inverse[i]) * 257) >> 1)) >> 12);
            expected[i] = w <= 0 ? d[i] : w >= 0x10000 ? 0x00C81E64u : lerp_pixel16(d[i], 0x00C81E64u, w);
        }
        composite_fill_row_cov8(opacity, d, inverse, cursor, 37);
        for (int i = 0; i < 37; ++i)
            EXPECT_EQ(d[i], expected[i]) << opacity << " at " << i;
    }
}

} // namespace
} // namespace glyph_methods_test
