// Tracing hand-drawn masks into the marquee outline, and the front
// document's retrace.
#include <random>
#include <string>
#include <vector>

#include "layers/selection_marquee.h"
#include "platform/okt_resources.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "tests/layers/selection_marquee_fixture.h"
#include "tests/support/silent_alerts.h"

namespace marquee_test {
namespace {

constexpr uint8_t kSelected = 0;
constexpr OktRect kWholeCanvas{0, 0, 300, 500};

struct TraceCase {
    const char* name;
    std::vector<MaskArea> mask;
    OktRect rect;
    std::vector<HalfSegment> outline; // in tracing order
    OktRect bounds;
};

// Worked by hand from the corner cells: each cell's pieces run along the
// pixel edges in halves, and a horizontal piece joins the previous
// segment when that one is horizontal and ends where it starts.
const TraceCase kTraceCases[] = {
    {"SinglePixelIsSixSegmentsWithTheHorizontalsJoined",
     {{{5, 10, 6, 11}, kSelected}},
     kWholeCanvas,
     {{20, 10, 20, 11},
      {20, 10, 22, 10},
      {22, 10, 22, 11},
      {20, 11, 20, 12},
      {20, 12, 22, 12},
      {22, 11, 22, 12}},
     {5, 10, 6, 11}},
    {"MaskByte127IsSelected",
     {{{5, 10, 6, 11}, 127}},
     kWholeCanvas,
     {{20, 10, 20, 11},
      {20, 10, 22, 10},
      {22, 10, 22, 11},
      {20, 11, 20, 12},
      {20, 12, 22, 12},
      {22, 11, 22, 12}},
     {5, 10, 6, 11}},
    // Not selected, so no outline, but it is not 255 either, so it bounds.
    {"MaskByte128IsNotSelectedButBounds", {{{5, 10, 6, 11}, 128}}, kWholeCanvas, {}, {5, 10, 6, 11}},
    {"NothingSelectedGivesEmptyBounds", {}, kWholeCanvas, {}, {0, 0, 0, 0}},
    // A selection running past every edge of the rectangle is closed along them.
    {"SelectionTouchingTheRectangleIsClosedAlongItsEdges",
     {{{0, 0, 10, 10}, kSelected}},
     {2, 3, 4, 5},
     {{6, 4, 6, 5},
      {6, 4, 10, 4},
      {10, 4, 10, 5},
      {6, 5, 6, 7},
      {10, 5, 10, 7},
      {6, 7, 6, 8},
      {6, 8, 10, 8},
      {10, 7, 10, 8}},
     {2, 3, 4, 5}},
    // Pixels (10, 5) and (11, 6): a vertical and a horizontal cross at (11, 6).
    {"DiagonalPixelsCrossAtTheirCorner",
     {{{5, 10, 6, 11}, kSelected}, {{6, 11, 7, 12}, kSelected}},
     kWholeCanvas,
     {{20, 10, 20, 11},
      {20, 10, 22, 10},
      {22, 10, 22, 11},
      {20, 11, 20, 12},
      {20, 12, 21, 12},
      {22, 11, 22, 13},
      {21, 12, 24, 12},
      {24, 12, 24, 13},
      {22, 13, 22, 14},
      {22, 14, 24, 14},
      {24, 13, 24, 14}},
     {5, 10, 7, 12}},
    // Column x = 2 over rows 2 to 4, and (3, 4).
    {"LShape",
     {{{2, 2, 5, 3}, kSelected}, {{4, 3, 5, 4}, kSelected}},
     kWholeCanvas,
     {{4, 4, 4, 5},
      {4, 4, 6, 4},
      {6, 4, 6, 5},
      {4, 5, 4, 7},
      {6, 5, 6, 7},
      {4, 7, 4, 9},
      {6, 7, 6, 8},
      {6, 8, 8, 8},
      {8, 8, 8, 9},
      {4, 9, 4, 10},
      {4, 10, 8, 10},
      {8, 9, 8, 10}},
     {2, 2, 5, 4}},
};

class MarqueeTrace : public MarqueeTest, public testing::WithParamInterface<TraceCase> {};

TEST_P(MarqueeTrace, TracesTheMaskExactly)
{
    const TraceCase& c = GetParam();
    for (const MaskArea& paint : c.mask)
        paint_mask(paint);
    const OktRect bounds = build_marquee_outline(document_, &document_->color_plane, c.rect, outline());
    EXPECT_EQ(half_segments(outline()), c.outline);
    EXPECT_EQ(bounds, c.bounds);
}

INSTANTIATE_TEST_SUITE_P(Masks, MarqueeTrace, testing::ValuesIn(kTraceCases),
                         [](const testing::TestParamInfo<TraceCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

// The outline cell by cell over every pixel of `rect` (within the canvas),
// each cell's pieces appended as they come: what the tracing must give,
// however it gets there.
std::vector<HalfSegment> cell_by_cell(DocumentRecord* document, const OktRect& rect)
{
    const int32_t width = rect.right - rect.left;
    std::vector<uint8_t> above(static_cast<size_t>(width) + 2, 0), below(above);
    std::vector<uint32_t> pixels(static_cast<size_t>(width));
    CircularList list;
    list_init(&list);
    for (int16_t y = rect.top; y <= rect.bottom; ++y) {
        std::swap(above, below);
        std::fill(below.begin(), below.end(), 0);
        if (y < rect.bottom) {
            EXPECT_TRUE(
                tile_grid_get_row(&document->color_plane, y, rect.left, int16_t(width), pixels.data()));
            for (int32_t i = 0; i < width; ++i)
                below[size_t(i) + 1] = (pixels[size_t(i)] >> 24) < 0x80 ? 1 : 0;
        }
        for (int32_t i = 0; i <= width; ++i) {
            const auto code = int16_t(above[size_t(i)] << 3 | above[size_t(i) + 1] << 2 |
                                      below[size_t(i)] << 1 | below[size_t(i) + 1]);
            EXPECT_TRUE(emit_marquee_cell(document, &list, code, int16_t(rect.left + i), y));
        }
    }
    std::vector<HalfSegment> result;
    for (const CircularList* node = list.next; node != &list; node = node->next) {
        const auto* segment = static_cast<const MarqueeSegment*>(node);
        result.push_back(
            {segment->x0 / 0x8000, segment->y0 / 0x8000, segment->x1 / 0x8000, segment->y1 / 0x8000});
    }
    clear_outline_list(document, &list);
    return result;
}

// Masks over several tiles, some left plain (one value, selected or not,
// held by the cell alone) and some painted pixel by pixel, traced over the
// whole canvas and over rectangles that cut tiles: the same outline as the
// cell-by-cell walk, and the bounds of every pixel that is not 255.
TEST_F(MarqueeTest, PlainAndPaintedTilesTraceAsEveryCellWould)
{
    const OktRect rects[] = {kWholeCanvas, {7, 3, 290, 497}, {230, 235, 250, 245}, {0, 239, 300, 242}};
    std::mt19937 random(71);
    for (const uint8_t plain : {uint8_t(255), uint8_t(0), uint8_t(128)}) {
        TileGrid* plane = &document_->color_plane;
        plane->fill = uint32_t(plain) << 24 | 0x102030u;
        tile_grid_fill(plane);
        for (int n = 0; n < 12; ++n) {
            const auto x = int16_t(random() % 480), y = int16_t(random() % 280);
            const auto w = int16_t(1 + random() % 40), h = int16_t(1 + random() % 40);
            paint_mask({{y, x, int16_t(std::min(300, y + h)), int16_t(std::min(500, x + w))},
                        uint8_t(random() % 2 == 0 ? 0 : 200)});
        }
        for (const OktRect& rect : rects) {
            clear_outline_list(document_, outline());
            const OktRect bounds = build_marquee_outline(document_, plane, rect, outline());
            EXPECT_EQ(half_segments(outline()), cell_by_cell(document_, rect))
                << "plain " << int(plain) << ", rect " << rect.left << "," << rect.top;
            // Bounds of the pixels that are not 255, found pixel by pixel.
            OktRect want{};
            bool any = false;
            for (int16_t y = rect.top; y < rect.bottom; ++y)
                for (int16_t x = rect.left; x < rect.right; ++x)
                    if ((canvas_at(x, y) >> 24) != 0xFF) {
                        want = any ? OktRect{want.top, std::min(want.left, x), int16_t(y + 1),
                                             std::max(want.right, int16_t(x + 1))}
                                   : OktRect{y, x, int16_t(y + 1), int16_t(x + 1)};
                        any = true;
                    }
            EXPECT_EQ(bounds, want) << "plain " << int(plain);
        }
    }
}

TEST_F(MarqueeTest, FullySelectedCanvasGivesItsBorderAndBounds)
{
    paint_mask({kWholeCanvas, kSelected});
    document_->selection_from_paths = 1;
    update_selection_marquee(nullptr);
    EXPECT_EQ(document_->marquee_bounds, kWholeCanvas);
    EXPECT_EQ(document_->marquee_traced, 1);
    EXPECT_EQ(document_->selection_from_paths, 0);

    // Two whole horizontal edges; the sides in pieces whose lengths add up
    // to the height, all on the border.
    std::vector<HalfSegment> horizontal;
    int32_t left_length = 0, right_length = 0;
    for (const HalfSegment& s : half_segments(outline())) {
        if (s.y0 == s.y1) {
            horizontal.push_back(s);
        } else {
            ASSERT_EQ(s.x0, s.x1) << s;
            ASSERT_TRUE(s.x0 == 0 || s.x0 == 1000) << s;
            ASSERT_LT(s.y0, s.y1) << s;
            (s.x0 == 0 ? left_length : right_length) += s.y1 - s.y0;
        }
    }
    EXPECT_EQ(horizontal, (std::vector<HalfSegment>{{0, 0, 1000, 0}, {0, 600, 1000, 600}}));
    EXPECT_EQ(left_length, 600);
    EXPECT_EQ(right_length, 600);
}

TEST_F(MarqueeTest, RetraceWithARectangleKeepsTheUnionAsBounds)
{
    paint_mask({{5, 10, 6, 11}, kSelected});
    paint_mask({{40, 60, 41, 61}, kSelected});
    document_->marquee_bounds = OktRect{4, 8, 7, 12};
    const OktRect more{38, 58, 42, 62};
    update_selection_marquee(&more);
    EXPECT_EQ(document_->marquee_bounds, (OktRect{4, 8, 42, 62}));
    EXPECT_EQ(document_->marquee_traced, 1);
    // Both pixels lie in the union: six segments each.
    EXPECT_EQ(half_segments(outline()).size(), 12u);

    // With no bounds yet the rectangle itself is taken, even beyond the canvas.
    document_->marquee_bounds = OktRect{};
    const OktRect past_the_edge{290, 480, 320, 520};
    update_selection_marquee(&past_the_edge);
    EXPECT_EQ(document_->marquee_bounds, past_the_edge);
    EXPECT_TRUE(list_is_empty(outline()));
}

TEST_F(MarqueeTest, RetraceOfAnEmptyMaskLeavesNoTracedSelection)
{
    document_->marquee_traced = 1;
    document_->marquee_bounds = OktRect{1, 1, 2, 2};
    update_selection_marquee(nullptr);
    EXPECT_EQ(document_->marquee_bounds, OktRect{});
    EXPECT_EQ(document_->marquee_traced, 0);
    EXPECT_TRUE(list_is_empty(outline()));
}

TEST_F(MarqueeTest, ClearMarqueeForgetsTheOutlineAndUnselectsItsArea)
{
    paint_mask({{5, 10, 7, 12}, kSelected});
    update_selection_marquee(nullptr);
    document_->rect_selection = 1;
    clear_marquee();
    EXPECT_EQ(document_->marquee_bounds, OktRect{});
    EXPECT_EQ(document_->marquee_traced, 0);
    EXPECT_EQ(document_->rect_selection, 0);
    EXPECT_EQ(document_->selection_from_paths, 0);
    // No path remains to render, so the area is left unselected, colours kept.
    EXPECT_EQ(canvas_at(10, 5), 0xFF102030u);
    EXPECT_EQ(canvas_at(11, 6), 0xFF102030u);
}

TEST_F(MarqueeTest, TheTextsItShowsExist)
{
    for (int16_t index : {kMarqueeOutOfMemoryMessage, kMarqueeProgressTitle}) {
        uint8_t text[256] = {};
        OktGetIndString(text, 1, index);
        EXPECT_GT(text[0], 0) << "string 1/" << index;
    }
}

} // namespace
} // namespace marquee_test
