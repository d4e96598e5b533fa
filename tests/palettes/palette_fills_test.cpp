/*
 * Checks the palette drawing helpers by their pixels: each drawing test paints into a small map or
 * offscreen port whose colour is known beforehand, then compares what was touched and what was
 * left alone. Rectangles are half-open and written top, left, bottom, right, and points are
 * vertical first. The last test draws nothing and follows the drag hook's two global offsets
 * through one drag, so the order of its calls matters.
 */
#include <gtest/gtest.h>

#include "palettes/palette_drawing.h"
#include "platform/okt_memory.h"
#include "platform/okt_windows.h"
#include "tests/platform/window_test_support.h"
#include "tests/shell/offscreen_port_fixture.h"

namespace palette_fills_test {
namespace {

constexpr uint32_t kPaper = 0x00FFFFFF;
constexpr uint32_t kInk = 0x00000000;

class PaletteFills : public window_test::WindowTest {};

struct Line {
    int across, from, to; // inclusive
};

struct TriangleCase {
    int16_t direction;
    // When true, across is a column and from and to are rows; when false, across is a row and from
    // and to are columns.
    bool vertical_lines;
    std::vector<Line> lines;
};

TEST_F(PaletteFills, TheScoreCardTriangleIsLinesShorterByOneAtEachEnd)
{
    // The rectangle (top 0, left 20, bottom 10, right 30).
    const OktRect rect{0, 20, 10, 30};
    // Directions 0 and 5 have no lines, so for them the port must stay entirely paper.
    const TriangleCase cases[] = {
        {kScoreCardLeft, true, {{29, 0, 10}, {28, 1, 9}, {27, 2, 8}, {26, 3, 7}, {25, 4, 6}, {24, 5, 5}}},
        {kScoreCardRight, true, {{20, 0, 10}, {21, 1, 9}, {22, 2, 8}, {23, 3, 7}, {24, 4, 6}, {25, 5, 5}}},
        {kScoreCardUp, false, {{9, 20, 30}, {8, 21, 29}, {7, 22, 28}, {6, 23, 27}, {5, 24, 26}, {4, 25, 25}}},
        {kScoreCardDown,
         false,
         {{0, 20, 30}, {1, 21, 29}, {2, 22, 28}, {3, 23, 27}, {4, 24, 26}, {5, 25, 25}}},
        {0, true, {}},
        {5, true, {}},
    };
    for (const TriangleCase& c : cases) {
        offscreen_test::OffscreenPort p(16, 40, kPaper);
        draw_score_card_entry(rect, c.direction);
        std::vector<uint32_t> expected(16 * 40, kPaper);
        // The port is 16 rows of 40 pixels, so the line {29, 0, 10} sets indexes 29, 69, up to
        // 429.
        for (const Line& l : c.lines)
            for (int i = l.from; i <= l.to; ++i)
                expected[c.vertical_lines ? i * 40 + l.across : l.across * 40 + i] = kInk;
        std::vector<uint32_t> got = p.pixels();
        // Drops the top byte so that only the colour is compared.
        for (uint32_t& px : got)
            px &= 0xFFFFFF;
        EXPECT_EQ(got, expected) << "direction " << c.direction;
    }
}

TEST_F(PaletteFills, TabLabelsFillTheRectanglesPartInsideTheMap)
{
    const PixelMapHandle map = pixmap_new(10, 10);
    const OktRect map_rect{100, 200, 110, 210};
    const OktRect all{0, 0, 10, 10};
    pixmap_fill_rect(map, &all, 0x00111111);
    // The label overlaps the map in (105,200)-(110,203); less the map's origin (100,200) that is
    // rows 5 to 9 and columns 0 to 2.
    draw_tab_label(map, map_rect, OktRect{105, 195, 120, 203}, 0x00ABCDEF);
    draw_tab_label(map, map_rect, OktRect{90, 190, 100, 220}, 0x00FF0000); // only touches the top edge
    // Pixels start right after the header, and indexing by y * 10 + x counts on rows without
    // padding.
    const auto* px = reinterpret_cast<const uint32_t*>(*map + sizeof(PixelMapHeader));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(px[y * 10 + x], y >= 5 && x < 3 ? 0x00ABCDEFu : 0x00111111u) << x << ", " << y;
    OktDisposeHandle(map);
}

TEST_F(PaletteFills, TheWindowOutlineIsFramedAroundTheTitleBarAndGoesAwayWhenDrawnAgain)
{
    offscreen_test::OffscreenPort other(2, 2, kPaper);
    offscreen_test::OffscreenPort p(60, 80, kPaper);
    // The outline is an XOR, so a second identical call must bring back exactly these pixels.
    const std::vector<uint32_t> before = p.pixels();
    // Content (top 20, left 10, bottom 40, right 50): the frame is
    // (7, 9, 42, 52), its last row 41 and column 51.
    xor_window_outline(p.port(), other.port(), OktRect{20, 10, 40, 50});
    OktPort* current = nullptr;
    OktGetPort(&current);
    EXPECT_EQ(current, other.port());
    const auto on_frame = [](int x, int y) {
        return (y == 7 || y == 41) && x >= 9 && x <= 51 ? true : (x == 9 || x == 51) && y >= 7 && y <= 41;
    };
    int inverted = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const uint32_t px = p.at(x, y) & 0xFFFFFF;
            if (!on_frame(x, y)) {
                // ASSERT ends the test at the first stray pixel instead of reporting thousands.
                ASSERT_EQ(px, kPaper) << x << ", " << y;
                continue;
            }
            ASSERT_TRUE(px == kPaper || px == 0) << x << ", " << y;
            inverted += px == 0;
        }
    // Half of the frame's 43 + 43 + 33 + 33 pixels: the 50% grey.
    EXPECT_EQ(inverted, 76);
    xor_window_outline(p.port(), nullptr, OktRect{20, 10, 40, 50});
    EXPECT_EQ(p.pixels(), before);
    OktGetPort(&current);
    EXPECT_EQ(current, p.port()); // no port to restore: the drawing port stays
}

TEST_F(PaletteFills, TheDragHookKeepsTheGrabbedPointUntilTheDragEnds)
{
    install_palette_drag_hook();
    EXPECT_EQ(g_palette_drag_offset_h, -1);
    EXPECT_EQ(g_palette_drag_offset_v, -1);
    OktRect proposed{100, 200, 150, 300};
    palette_drag_hook(&proposed, OktPoint{110, 230}, false);
    EXPECT_EQ(g_palette_drag_offset_h, 30);
    EXPECT_EQ(g_palette_drag_offset_v, 10);
    // Later calls keep the first offset; with no snapping the proposed
    // rectangle stays as the framework gave it.
    proposed = OktRect{140, 260, 190, 360};
    // This point lies 35 across and 15 down in the new rectangle, so an offset taken afresh would
    // show.
    palette_drag_hook(&proposed, OktPoint{155, 295}, false);
    EXPECT_EQ(proposed, (OktRect{140, 260, 190, 360}));
    EXPECT_EQ(g_palette_drag_offset_h, 30);
    EXPECT_EQ(g_palette_drag_offset_v, 10);
    // A null rectangle in mid-drag must not reset the offset.
    palette_drag_hook(nullptr, OktPoint{0, 0}, false);
    EXPECT_EQ(g_palette_drag_offset_h, 30);
    // The final call puts both offsets back to -1, the value for no grabbed point, so the next
    // drag can take its own.
    palette_drag_hook(&proposed, OktPoint{155, 295}, true);
    EXPECT_EQ(g_palette_drag_offset_h, -1);
    EXPECT_EQ(g_palette_drag_offset_v, -1);
    OktSetDragWindowHook(nullptr);
}

} // namespace
} // namespace palette_fills_test
