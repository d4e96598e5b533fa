/*
 * Checks the blending in three stages. Single pixels go through alpha_blit_pixel against results
 * worked by hand; small pictures then go through AlphaBlit into an offscreen port, whose pixels
 * are compared one by one with the ground or the expected blend; last, 'PIKT' resources built by
 * the tests are drawn centred through app_res_file. The tests with a port also read the alert log,
 * since a size mismatch is reported there while a missing picture or an empty intersection leaves
 * it empty.
 */
#include "shell/alpha_blit.h"

#include <gtest/gtest.h>

#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/main_event_loop.h"
#include "tests/platform/dialog_test_support.h"
#include "tests/platform/window_test_support.h"
#include "tests/shell/offscreen_port_fixture.h"

namespace alpha_blit_test {
namespace {

// Not black, so that one half transparent blue pixel both lowers channels (red and green, 0x20 to
// 0x10) and raises one (blue, 0x20 to 0x8F).
constexpr uint32_t kGround = 0x00202020;

struct PixelCase {
    uint32_t picture, port;
    bool dimmed;
    uint32_t expected;
};

// Worked by hand from w = (0xFFFF - 257 t) >> 1, halved when dimmed, and
// c + (((p - c) w + 0x4000) >> 15) per channel.
TEST(AlphaBlitPixel, BlendsByTheTransparencyByte)
{
    const PixelCase cases[] = {
        {0xFF00FF00, 0x00123456, false, 0x00123456}, // transparent: unchanged
        {0xFF00FF00, 0x00123456, true, 0x00123456},
        {0x0080FF01, 0x0010207F, false, 0x0080FF01}, // opaque: w = 32767 gives p exactly
        {0x0000FF00, 0xAB000000, false, 0xAB00FF00}, // the port's top byte stays
        {0x80FF0000, 0x00000000, false, 0x007F0000}, // t = 128: w = 16319, 255 -> 127
        {0x80DF0000, 0x00000000, false, 0x006F0000}, // 223 x 16319 + 0x4000 >> 15 = 111
        {0x800000FF, 0x00202020, false, 0x0010108F}, // -32 -> -16; 0x20 + 111
        {0x00FF0000, 0x00000000, true, 0x007F0000},  // dimmed: w = 16383, 255 -> 127
        {0x00000000, 0x00FF0000, true, 0x00800000},  // -255 x 16383 + 0x4000 >> 15 = -127
        {0xFEFF0000, 0x00000000, false, 0x00010000}, // t = 254: w = 128 -> 1
        {0xFEFF0000, 0x00000000, true, 0x00000000},  // dimmed w = 64 -> 0
    };
    for (const PixelCase& c : cases)
        EXPECT_EQ(alpha_blit_pixel(c.picture, c.port, c.dimmed), c.expected)
            << std::hex << c.picture << " over " << c.port << (c.dimmed ? " dimmed" : "");
}

// A 4 x 4 picture: rows 0 and 3 opaque with a colour per column, row 1
// transparent, row 2 half transparent blue.
PixelMapHandle test_picture()
{
    // The pixels follow the header without gaps, so row y starts at index 4 * y. The caller
    // disposes of the handle.
    const PixelMapHandle map = pixmap_new(4, 4);
    auto* px = reinterpret_cast<uint32_t*>(*map + sizeof(PixelMapHeader));
    for (int x = 0; x < 4; ++x) {
        // Row 0 varies in red and row 3 in green, with different blue bytes, so a swapped row or a
        // shifted column shows. Column 3 of row 0 is 0x00C00011.
        px[x] = uint32_t(0x40 * x) << 16 | 0x11;
        px[4 + x] = 0xFF00FF00;
        px[8 + x] = 0x800000FF;
        px[12 + x] = uint32_t(0x40 * x) << 8 | 0x22;
    }
    return map;
}

// Takes picture coordinates, not port coordinates. The opaque rows come back unchanged because a
// transparency of 0 yields the picture's colour exactly, whatever the ground.
uint32_t expected_over_ground(int picture_x, int picture_y)
{
    switch (picture_y) {
    case 0:
        return uint32_t(0x40 * picture_x) << 16 | 0x11;
    case 1:
        return kGround;
    case 2:
        return 0x0010108F;
    default:
        return uint32_t(0x40 * picture_x) << 8 | 0x22;
    }
}

class AlphaBlitPort : public window_test::WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The log outlives a single test, and the tests below count its entries.
        clear_alert_log();
    }
};

TEST_F(AlphaBlitPort, BlendsOnlyWhereTheDestinationMeetsTheClip)
{
    offscreen_test::OffscreenPort p(10, 10, kGround);
    const PixelMapHandle picture = test_picture();
    const OktRect destination{2, 3, 6, 7};
    const OktRect clip{0, 5, 10, 10}; // cuts picture columns 0 and 1 away
    AlphaBlit(p.port(), picture, &destination, &clip, false);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The destination covers rows 2 to 5 and columns 3 to 6, and the clip starts at column
            // 5, which leaves columns 5 and 6. Port pixel (5, 2) must therefore show picture pixel
            // (2, 0): clipping skips columns and does not shift the picture.
            const bool drawn = y >= 2 && y < 6 && x >= 5 && x < 7;
            EXPECT_EQ(p.at(x, y) & 0xFFFFFF, drawn ? expected_over_ground(x - 3, y - 2) : kGround)
                << x << ", " << y;
        }
    EXPECT_TRUE(alert_log().empty());
    OktDisposeHandle(picture);
}

TEST_F(AlphaBlitPort, DimmedHalvesTheWeight)
{
    offscreen_test::OffscreenPort p(4, 4, 0);
    const PixelMapHandle picture = pixmap_new(1, 1);
    *reinterpret_cast<uint32_t*>(*picture + sizeof(PixelMapHeader)) = 0x00FFFFFF;
    const OktRect destination{1, 1, 2, 2};
    AlphaBlit(p.port(), picture, &destination, &destination, true);
    // 255 x 16383 + 0x4000 >> 15 = 127 in each channel.
    EXPECT_EQ(p.at(1, 1) & 0xFFFFFF, 0x7F7F7Fu);
    EXPECT_EQ(p.at(0, 0), 0u);
    OktDisposeHandle(picture);
}

TEST_F(AlphaBlitPort, NothingWithoutAPictureOrAnIntersection)
{
    offscreen_test::OffscreenPort p(10, 10, kGround);
    const PixelMapHandle picture = test_picture();
    const OktRect destination{2, 3, 6, 7};
    const OktRect apart{6, 7, 10, 10}; // touches the destination's corner only
    AlphaBlit(p.port(), nullptr, &destination, &destination, false);
    AlphaBlit(p.port(), picture, &destination, &apart, false);
    // Whole pixels are compared here, top byte included, so a stray write anywhere in the 10 x 10
    // port fails the test.
    EXPECT_EQ(p.pixels(), std::vector<uint32_t>(100, kGround));
    EXPECT_TRUE(alert_log().empty());
    OktDisposeHandle(picture);
}

TEST_F(AlphaBlitPort, ASizeMismatchSaysSoAndDrawsNothing)
{
    offscreen_test::OffscreenPort p(10, 10, kGround);
    const PixelMapHandle picture = test_picture();
    // Five columns wide for a picture of four; the height of four rows matches, so the width alone
    // causes the refusal.
    const OktRect wider{2, 3, 6, 8};
    {
        const window_test::Script dismiss({});
        AlphaBlit(p.port(), picture, &wider, &wider, false);
    }
    EXPECT_EQ(p.pixels(), std::vector<uint32_t>(100, kGround));
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].text, "AlphaBlit: size mismatch");
    OktDisposeHandle(picture);
}

// A 'PIKT' as stored: the frame big-endian, then blue, green, red and
// transparency bytes.
dialog_test::Bytes pikt(int16_t height, int16_t width, uint32_t pixel)
{
    dialog_test::Bytes b;
    dialog_test::put_rect(b, OktRect{0, 0, height, width});
    // Shifting by 0 first stores the lowest byte first: 0x00C08040 becomes 40, 80, C0, 00.
    for (int i = 0; i < height * width; ++i)
        for (int shift : {0, 8, 16, 24})
            b.push_back(uint8_t(pixel >> shift));
    return b;
}

TEST_F(AlphaBlitPort, PiktsAreCentredFromTheApplicationsFile)
{
    const dialog_test::ResourceFile file({dialog_test::resource("PIKT", 7, pikt(2, 3, 0x00C08040))});
    const int16_t saved_app_file = app_res_file;
    app_res_file = OktCurResFile();
    // Opened after app_res_file is set, so the current file and the application's file differ
    // during the drawing. The drawing has to leave this one current again.
    const dialog_test::ResourceFile other({});
    const int16_t current = OktCurResFile();
    offscreen_test::OffscreenPort p(10, 12, kGround);
    OktPort* port = p.port();
    const OktRect rect{1, 2, 8, 10}; // 7 high, 8 wide: offsets (7 - 2) / 2 = 2 and (8 - 3) / 2 = 2
    const OktRect clip{0, 0, 10, 12};
    draw_pikt_centered(7, &rect, &clip, &port);
    draw_pikt_centered(8, &rect, &clip, &port); // missing: nothing
    EXPECT_EQ(OktCurResFile(), current);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // The 2 x 3 picture starts at row 1 + 2 = 3 and column 2 + 2 = 4.
            const bool drawn = y >= 3 && y < 5 && x >= 4 && x < 7;
            EXPECT_EQ(p.at(x, y) & 0xFFFFFF, drawn ? 0xC08040u : kGround) << x << ", " << y;
        }
    // Reached even when a comparison fails, because the checks above are EXPECTs and do not leave
    // the test early.
    app_res_file = saved_app_file;
}

TEST_F(AlphaBlitPort, APiktLargerThanItsRectangleStartsAtTheRectangle)
{
    const dialog_test::ResourceFile file({dialog_test::resource("PIKT", 9, pikt(3, 3, 0x00010203))});
    const int16_t saved_app_file = app_res_file;
    app_res_file = OktCurResFile();
    offscreen_test::OffscreenPort p(6, 6, kGround);
    OktPort* port = p.port();
    // An unlimited offset would be (1 - 3) / 2 = -1 and start the picture at (0, 0) instead of (1,
    // 1).
    const OktRect rect{1, 1, 2, 2}; // smaller than the frame: offsets stay 0
    const OktRect clip{0, 0, 6, 6};
    draw_pikt_centered(9, &rect, &clip, &port);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // All three rows and columns appear, beyond the 1 x 1 rectangle: the rectangle sets
            // the position, and the clip alone cuts the picture.
            const bool drawn = y >= 1 && y < 4 && x >= 1 && x < 4;
            EXPECT_EQ(p.at(x, y) & 0xFFFFFF, drawn ? 0x010203u : kGround) << x << ", " << y;
        }
    app_res_file = saved_app_file;
}

} // namespace
} // namespace alpha_blit_test
