// The thumbnail list base drawn into a window of the headless screen: the
// frame, the rows the subclass draws, white below them with one grey line
// under the last row (none for an empty list); the thumbnail well with an
// odd spare pixel to the right and bottom; the bevelled frames; double clicks.
#include <gtest/gtest.h>

#include <vector>

#include "palettes/palette_colors.h"
#include "palettes/thumb_list.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "raster/picture.h"
#include "shell/dialog_pixmaps.h"
#include "shell/front_document.h"
#include "tests/palettes/area_window_fixture.h"
#include "toolkit/system_services.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kLineGrey = 0x808080;
constexpr uint32_t kRowColor = 0x00FF00;

// Rows of 20 pixels painted green; which rows were drawn is recorded.
class TestList : public CThumbListLumarti {
  public:
    bool Click(OktWindowRecord*, const OktRect&, OktPoint, uint32_t, uint16_t) override { return false; }
    bool ItemNameAt(const OktRect&, OktPoint, CountedString&) override { return false; }
    int16_t RowHeight() override { return 20; }
    int16_t FirstVisibleRow() override { return first; }
    int16_t RowCount() override { return count; }
    bool RowNeedsDrawing(int16_t row) override { return row == stale_row; }
    void DrawRow(int16_t row, const OktRect& list, OktPort*) override
    {
        drawn.push_back(row);
        const OktRect r{int16_t(list.top + (row - first) * 20 + 1), int16_t(list.left + 1),
                        int16_t(list.top + (row - first + 1) * 20), list.right};
        SetRowBackColor(false, r);
        set_fore_color_rgb(kRowColor);
        OktPaintRect(&r);
    }
    void SetVisibleHeight(int16_t height) override { visible_height = height; }

    int16_t first = 0, count = 0, stale_row = -1, visible_height = 0;
    std::vector<int16_t> drawn;
};

class ThumbListTest : public AreaWindowTest {
  protected:
    void SetUp() override
    {
        AreaWindowTest::SetUp();
        g_front_document = &document_;
    }
    void TearDown() override
    {
        g_front_document = nullptr;
        AreaWindowTest::TearDown();
    }
    // The list at local (10, 10), 100 wide and 95 high: five positions of
    // 20, the last one cut by the window's own clip no more than by the list.
    void draw(TestList& list)
    {
        OktSetPort(window_);
        list.Draw(window_, kList);
    }
    static constexpr OktRect kList{10, 10, 105, 110};

    DocumentRecord document_;
};

TEST_F(ThumbListTest, RowsThenWhiteWithAGreyLineUnderTheLast)
{
    TestList list;
    list.count = 2;
    draw(list);
    EXPECT_EQ(list.visible_height, 95);
    EXPECT_EQ(list.drawn, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(local_pixel(60, 10), kBlack); // the frame
    EXPECT_EQ(local_pixel(10, 30), kBlack);
    EXPECT_EQ(local_pixel(60, 25), kRowColor);
    EXPECT_EQ(local_pixel(60, 45), kRowColor);
    // Row position 2 starts at 50: the grey line, from the frame's column to the right edge.
    for (int h : {10, 11, 60, 108, 109})
        EXPECT_EQ(local_pixel(h, 50), kLineGrey) << h;
    for (int v : {51, 60, 89, 104})
        EXPECT_EQ(local_pixel(60, v), kWhite) << v;
    // The list grows to whole rows: its frame's bottom is at 109.
    EXPECT_EQ(local_pixel(60, 109), kBlack);
}

TEST_F(ThumbListTest, AnEmptyListIsWhiteWithoutALine)
{
    TestList list;
    draw(list);
    EXPECT_TRUE(list.drawn.empty());
    for (int v = 11; v < 109; ++v)
        for (int h = 11; h < 109; ++h)
            ASSERT_EQ(local_pixel(h, v), kWhite) << h << "," << v;
}

TEST_F(ThumbListTest, RowsAreDrawnOnlyWithAFrontDocumentAndStaleOnlyWhenAsked)
{
    TestList list;
    list.count = 3;
    list.stale_row = 1;
    OktSetPort(window_);
    list.DrawStaleRows(window_, kList);
    EXPECT_EQ(list.drawn, (std::vector<int16_t>{1}));
    EXPECT_EQ(list.drawing_stale_only, 0);
    list.drawn.clear();
    g_front_document = nullptr;
    draw(list);
    EXPECT_TRUE(list.drawn.empty());
    // Scrolled to row 1 of 3: rows 1 and 2 on top, the line at position 2.
    g_front_document = &document_;
    list.first = 1;
    draw(list);
    EXPECT_EQ(list.drawn, (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(local_pixel(60, 50), kLineGrey);
}

// A 29 x 8 map in a 32 well at (40, 40): 3 spare columns, 1 left and 2 right;
// 24 spare rows, 12 above and 12 below.
TEST_F(ThumbListTest, AThumbnailIsCentredWithTheOddPixelRightAndBelow)
{
    std::vector<uint32_t> pixels(29 * 8, 0x00FF0000);
    OktPixMap* map = new_empty_pixmap32();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(pixmap32_attach(map, 8, 29, pixels.data()));
    OktSetPort(window_);
    CThumbListLumarti::DrawThumbnail(map, 32, OktPoint{40, 40}, window_);
    OktDisposePixMap(map);
    EXPECT_EQ(local_pixel(39, 50), 0x404040u);
    EXPECT_EQ(local_pixel(72, 50), 0x404040u);
    EXPECT_EQ(local_pixel(40, 55), 0x787878u);
    EXPECT_EQ(local_pixel(41, 55), 0xFF0000u);
    EXPECT_EQ(local_pixel(69, 55), 0xFF0000u);
    EXPECT_EQ(local_pixel(70, 55), 0x787878u);
    EXPECT_EQ(local_pixel(71, 55), 0x787878u);
    EXPECT_EQ(local_pixel(50, 51), 0x787878u);
    EXPECT_EQ(local_pixel(50, 52), 0xFF0000u);
    EXPECT_EQ(local_pixel(50, 59), 0xFF0000u);
    EXPECT_EQ(local_pixel(50, 60), 0x787878u);
}

// Filled frames on {100, 100, 120, 130}: raised has a light bevel with a
// dark line along the bottom and up the right; sunken two dark rings.
TEST_F(ThumbListTest, FramesAreBevelled)
{
    struct Probe {
        int h, v;
        uint32_t color;
    };
    const OktRect rect{100, 100, 120, 130};
    OktSetPort(window_);
    CThumbListLumarti::DrawFrame(rect, false, false, true);
    for (const Probe& p : {Probe{100, 110, 0x808080}, Probe{129, 110, 0x808080}, Probe{110, 100, 0xC0C0C0},
                           Probe{101, 110, 0xC0C0C0}, Probe{110, 119, 0x404040}, Probe{128, 110, 0x404040},
                           Probe{110, 110, kWhite}})
        EXPECT_EQ(local_pixel(p.h, p.v), p.color) << "raised " << p.h << "," << p.v;
    CThumbListLumarti::DrawFrame(rect, true, true, true);
    for (const Probe& p : {Probe{100, 110, 0x808080}, Probe{110, 100, 0x808080}, Probe{110, 101, 0x020202},
                           Probe{101, 110, 0x020202}, Probe{110, 110, kPaletteSelectionColor}})
        EXPECT_EQ(local_pixel(p.h, p.v), p.color) << "sunken " << p.h << "," << p.v;
}

TEST(ThumbListClicks, DoubleClicksNeedTheSameRowTimeAndPlace)
{
    TestList list;
    struct Click {
        OktPoint point;
        int16_t row;
        bool doubled;
    };
    // The first click never doubles; 2 pixels away doubles, 3 does not; another row does not.
    const Click clicks[] = {
        {{50, 50}, 1, false}, {{50, 50}, 1, true},  {{52, 48}, 1, true},
        {{55, 48}, 1, false}, {{55, 48}, 2, false}, {{55, 48}, 2, true},
    };
    // Each press is stamped a tick after the last, whenever it is taken.
    constexpr uint32_t kFirst = 1000;
    uint32_t when = kFirst;
    for (const Click& c : clicks)
        EXPECT_EQ(list.IsDoubleClick(c.point, c.row, when++), c.doubled)
            << c.point.v << "," << c.point.h << " row " << c.row;
    EXPECT_EQ(list.last_click_row, 2);
    // Once the double-click time has passed between the stamps, the same
    // click is a single one; a wrapped tick count changes nothing.
    EXPECT_FALSE(list.IsDoubleClick(OktPoint{55, 48}, 2, when + OktGetDblTime()));
    list.last_click_time = UINT32_MAX - 1;
    EXPECT_TRUE(list.IsDoubleClick(OktPoint{55, 48}, 2, 3));
}

} // namespace
