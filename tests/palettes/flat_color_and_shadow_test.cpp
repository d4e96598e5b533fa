// The flat colour rectangle (lit by its link key, split at a position) and
// the shaped shadow: their stored forms and their exact pixels.
#include "palettes/rect_flat_color_object.h"

#include <gtest/gtest.h>

#include "palettes/shaped_shadow_object.h"
#include "tests/palettes/area_window_fixture.h"
#include "tests/palettes/pixmap_probe.h"
#include "tests/palettes/stored_object.h"

namespace flat_color_test {

// Rows 10 to 29 and columns 20 to 59.
constexpr OktRect kBounds{10, 20, 30, 60};
constexpr uint32_t kAnchored = kObjAnchorLeftStays | kObjAnchorTopStays;
constexpr uint32_t kColor = 0x123456;
constexpr uint32_t kLit = 0xC0A080;

// The payload is two 4-byte colours, a 2-byte split and two 64-byte strings, 138 bytes in all. The
// plain colour comes before the lit one.
stored::Bytes flat_bytes(int split)
{
    stored::Bytes b = stored::header(31, kRectFlatColorObject, kAnchored, kBounds);
    return b.u32(kColor).u32(kLit).s16(split).counted("one", 64).counted("two", 64);
}

using FlatColor = AreaWindowTest;

TEST_F(FlatColor, WritesItsPayloadBackAsStored)
{
    const stored::Bytes bytes = flat_bytes(37);
    const auto flat = stored::read<rect_flat_color_object>(bytes, &palette_);
    EXPECT_EQ(flat->PayloadSize(), 138u);
    EXPECT_EQ(stored::written(*flat), bytes.data);
}

TEST_F(FlatColor, LitItPaintsTwoColoursMeetingExactlyAtTheSplit)
{
    // The split is a column in the same coordinates as the bounds. At 37, columns 20 to 36 are lit
    // and 37 to 59 plain. A split of -1 lights the full width, one on the left edge lights
    // nothing, and 200 is cut back to the right edge at 60.
    const struct {
        bool lit;
        int16_t split;
        int16_t first_plain; // the first column in the plain colour
    } cases[] = {{false, 37, 20}, {true, 37, 37}, {true, -1, 60}, {true, 20, 20}, {true, 200, 60}};
    for (const auto& c : cases) {
        const auto flat = stored::read<rect_flat_color_object>(flat_bytes(c.split), &palette_);
        if (c.lit)
            flat->flags |= kObjHighlighted;
        draw_window_pass(*flat, OktRect{0, 0, 200, 300});
        // Testing each column on the first and last row catches a seam that is off by one; the
        // ASSERT stops at the first wrong pixel instead of reporting dozens.
        for (int h = kBounds.left; h < kBounds.right; ++h) {
            const uint32_t want = h < c.first_plain ? kLit : kColor;
            ASSERT_EQ(local_pixel(h, kBounds.top), want) << "split " << c.split << " at " << h;
            ASSERT_EQ(local_pixel(h, kBounds.bottom - 1), want) << "split " << c.split << " at " << h;
        }
        EXPECT_EQ(local_pixel(kBounds.right, kBounds.top), window_test::kWhite);
        EXPECT_EQ(local_pixel(kBounds.left, kBounds.bottom), window_test::kWhite);
    }
}

TEST_F(FlatColor, PaintsOnlyWhatTheClipTakes)
{
    const auto flat = stored::read<rect_flat_color_object>(flat_bytes(-1), &palette_);
    // The clip ends at row 20 and column 30, so only rows 10 to 19 and columns 20 to 29 can be
    // painted.
    draw_window_pass(*flat, OktRect{0, 0, 20, 30});
    EXPECT_EQ(local_pixel(29, 19), kColor);
    EXPECT_EQ(local_pixel(30, 19), window_test::kWhite);
    EXPECT_EQ(local_pixel(29, 20), window_test::kWhite);
    EXPECT_FALSE(flat->Draw(nullptr, OktRect{100, 100, 120, 120}, kPassWindow)) << "off the clip";
}

TEST_F(FlatColor, TheShadowDarkensThroughItsMaskInTheBackgroundPassOnly)
{
    // The bounds are one row high and three columns wide: row 2, columns 3 to 5. The only payload
    // word is the weight, where -1 is stored as 0xFFFF.
    const stored::Bytes bytes =
        stored::header(32, kShapedShadowObject, kAnchored, OktRect{2, 3, 3, 6}).s16(-1);
    const auto shadow = stored::read<shaped_shadow_object>(bytes, &palette_);
    EXPECT_EQ(shadow->PayloadSize(), 2u);
    EXPECT_EQ(stored::written(*shadow), bytes.data);
    probe::Map offscreen(probe::filled(10, 10, 0x00FFFFFF));
    const OktRect clip{0, 0, 10, 10};
    EXPECT_FALSE(shadow->Draw(offscreen.handle, clip, kPassBackground)) << "no mask";

    // The mask has the size of the bounds, one row of three pixels, so each byte governs one
    // column.
    shadow->mask = pixmap8_new(1, 3);
    // The mask's bytes start straight after the pixel map header.
    uint8_t* mask = reinterpret_cast<uint8_t*>(*shadow->mask + sizeof(PixelMapHeader));
    mask[0] = 0;
    mask[1] = 128;
    mask[2] = 255;
    // The mask is in place now, so only the pass can make these two calls return false, and the
    // white pixel shows they drew nothing.
    EXPECT_FALSE(shadow->Draw(offscreen.handle, clip, kPassOffscreen));
    EXPECT_FALSE(shadow->Draw(offscreen.handle, clip, kPassWindow));
    EXPECT_EQ(probe::at(offscreen.handle, 3, 2), 0xFFFFFFu);
    EXPECT_TRUE(shadow->Draw(offscreen.handle, clip, kPassBackground));
    // Full weight 0xFFFF: m = 0 leaves g = 32767 - (0xFFFF x 32767) / 65536 = 1,
    // so white becomes (255 + 0x4000) >> 15 = 0; m = 128 leaves
    // g = 32767 - (0xFFFF x 16319) / 65536 = 16449: (255 x 16449 + 0x4000) >> 15 = 128.
    EXPECT_EQ(probe::at(offscreen.handle, 3, 2), 0x000000u);
    EXPECT_EQ(probe::at(offscreen.handle, 4, 2), 0x808080u);
    // A mask byte of 255 leaves g = 32767, and (255 x 32767 + 0x4000) >> 15 is 255 again, so white
    // stays white.
    EXPECT_EQ(probe::at(offscreen.handle, 5, 2), 0xFFFFFFu);
    EXPECT_EQ(probe::at(offscreen.handle, 2, 2), 0xFFFFFFu) << "outside the bounds";
}

} // namespace flat_color_test
