// The hit tests of document-window input: rectangle handles, the
// perspective grid and the clone points.
#include <gtest/gtest.h>

#include <string>

#include "mosaic/clone_points.h"
#include "platform/okt_events.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/document_input.h"
#include "shell/document_input_internal.h"
#include "shell/front_document.h"
#include "shell/input_services.h"

namespace {

// Sets up a document with a known view, places a click in it and checks the part code, point index
// or stored coordinates that come back. The rectangle tests hand the document to the function
// directly. The grid and clone point tests instead work on g_front_document and a shared record,
// which their fixtures fill before a test and clear after it. A test may therefore change that
// record freely, but the expected numbers hold only for the points set in SetUp.
constexpr int32_t kHitsOne = 0x10000;
constexpr int32_t kHitsIdentity[4] = {kHitsOne, 0, 0, kHitsOne};

// A document whose window point (h, v) shows image point (h, v) / zoom.
void set_view(DocumentRecord& document, int32_t zoom)
{
    // The zoom is given twice, here and to the transform below, and the two must agree whichever
    // of them a hit test reads.
    document.zoom = zoom;
    document.window_rect = {0, 0, 400, 400};
    // Both points are zero and the matrix is the identity, so the zoom alone separates window from
    // image coordinates.
    view_transform_set(&document.transforms, FixedPoint{}, FixedPoint{}, zoom, kHitsIdentity);
}

OktEventRecord click_at(int16_t h, int16_t v)
{
    OktEventRecord event;
    event.what = kOktMouseDown;
    // OktPoint takes the vertical coordinate first, while this helper and the case tables give h
    // first. Both are int16_t, so a swap would compile silently and move the click.
    event.where = OktPoint{v, h};
    return event;
}

// ---- rect_handle_hit --------------------------------------------------------------

struct HandleCase {
    const char* name;
    int32_t zoom;
    int16_t h, v; // window point
    // 0 is a miss, 1 to 8 run clockwise from the top left corner, and 9 is the inside.
    int16_t part;
};

class RectHandles : public testing::TestWithParam<HandleCase> {};

// The rectangle left 10, top 10, right 110, bottom 110, with a tolerance of
// 4 window pixels: 4 image pixels at zoom 1, 2 at zoom 2.
TEST_P(RectHandles, PartCodes)
{
    const HandleCase& c = GetParam();
    DocumentRecord document{};
    set_view(document, c.zoom);
    const OktRect rect{10, 10, 110, 110};
    EXPECT_EQ(rect_handle_hit(&document, OktPoint{c.v, c.h}, rect, 4), c.part);
}

// The left and right cases pin both ends of their bands. At zoom 1 the left band covers h 6 to 13,
// from 10 - 4 up to but not including 10 + 4, and the right band covers 106 to 113. At zoom 2 the
// tolerance is 2 image pixels: window 22 is image 11 and still in the left band, 24 is image 12
// and inside, 16 is image 8 and just hits, 15 is 7.5 and misses.
const HandleCase kHandleCases[] = {
    {"top_left", kHitsOne, 10, 10, 1},
    {"top", kHitsOne, 60, 10, 2},
    {"top_right", kHitsOne, 109, 10, 3},
    {"right", kHitsOne, 106, 60, 4},
    {"bottom_right", kHitsOne, 109, 109, 5},
    {"bottom", kHitsOne, 60, 106, 6},
    {"bottom_left", kHitsOne, 10, 109, 7},
    {"left", kHitsOne, 13, 60, 8},
    {"inside_past_left_band", kHitsOne, 14, 60, 9},
    {"inside_before_right_band", kHitsOne, 105, 60, 9},
    {"grown_left_edge", kHitsOne, 6, 60, 8},
    {"outside_left", kHitsOne, 5, 60, 0},
    {"grown_right_edge", kHitsOne, 113, 60, 4},
    {"outside_right", kHitsOne, 114, 60, 0},
    {"outside_top", kHitsOne, 60, 5, 0},
    {"zoom2_left_band", 2 * kHitsOne, 22, 120, 8},
    {"zoom2_inside", 2 * kHitsOne, 24, 120, 9},
    {"zoom2_grown_left_edge", 2 * kHitsOne, 16, 120, 8},
    {"zoom2_outside_left", 2 * kHitsOne, 15, 120, 0},
    {"zoom2_bottom_right", 2 * kHitsOne, 216, 216, 5},
    {"zoom2_top", 2 * kHitsOne, 120, 23, 2},
};

INSTANTIATE_TEST_SUITE_P(ByPoint, RectHandles, testing::ValuesIn(kHandleCases),
                         [](const testing::TestParamInfo<HandleCase>& p) {
                             return std::string(p.param.name);
                         });

// The click lies exactly on the top left corner, which gives 1 for a rectangle with an area.
// Growing an empty rectangle by the tolerance must not make it hittable.
TEST(RectHandles, RectangleWithoutWidthOrHeightHitsNothing)
{
    DocumentRecord document{};
    set_view(document, kHitsOne);
    EXPECT_EQ(rect_handle_hit(&document, OktPoint{10, 10}, OktRect{10, 10, 110, 10}, 4), 0);
    EXPECT_EQ(rect_handle_hit(&document, OktPoint{10, 10}, OktRect{10, 10, 10, 110}, 4), 0);
}

// ---- the perspective grid ------------------------------------------------------------

class PerspectiveGridTest : public testing::Test {
  protected:
    void SetUp() override
    {
        set_view(document_, kHitsOne);
        g_front_document = &document_;
        PerspectiveGridPoints& grid = perspective_grid_points();
        grid = PerspectiveGridPoints{};
        // Both this flag and overlay_shown must be set for a hit; either one at zero turns every
        // click tried here into part 6.
        grid.enabled = 1;
        grid.overlay_shown = 1;
        grid.second_point_used = 1;
        // At zoom 1 the stored points are also window positions, so the tests can click near them
        // without converting.
        grid.first_point = OktPoint{50, 50};    // v, h
        grid.second_point = OktPoint{100, 200}; // v, h
    }
    void TearDown() override
    {
        // The pointer refers to a member of this fixture, which is destroyed after the test, so it
        // must not outlive it.
        g_front_document = nullptr;
        perspective_grid_points() = PerspectiveGridPoints{};
    }
    static int16_t hit(int16_t h, int16_t v)
    {
        const OktEventRecord event = click_at(h, v);
        return perspective_grid_hit(&event);
    }
    DocumentRecord document_{};
};

// Points win over lines: (195, 105) is also only 5 pixels from both lines of the second point, yet
// gives 1. The clicks for parts 3 to 5 stay far from the other coordinate so that just one line is
// in reach. Part 6 means nothing was hit.
TEST_F(PerspectiveGridTest, PartsInOrder)
{
    EXPECT_EQ(hit(195, 105), 1); // the second point
    EXPECT_EQ(hit(45, 55), 2);   // the first point
    EXPECT_EQ(hit(400, 95), 3);  // the second point's vertical coordinate
    EXPECT_EQ(hit(205, 300), 4); // its horizontal coordinate
    EXPECT_EQ(hit(400, 58), 5);  // the first point's vertical coordinate
    EXPECT_EQ(hit(400, 300), 6);
    EXPECT_EQ(hit(211, 300), 6); // 11 pixels away
}

TEST_F(PerspectiveGridTest, SecondPointOutOfUseIsNeitherPointNorHorizontalLine)
{
    perspective_grid_points().second_point_used = 0;
    // This is the exact position of the second point, and it falls through to its vertical
    // coordinate, which stays active. Only parts 1 and 4 depend on second_point_used.
    EXPECT_EQ(hit(200, 100), 3);
    EXPECT_EQ(hit(205, 300), 6);
}

TEST_F(PerspectiveGridTest, OffOrHiddenGridIsNeverHit)
{
    perspective_grid_points().overlay_shown = 0;
    // The same click gives 2 while the grid is on and shown, so the 6 comes from the flag.
    EXPECT_EQ(hit(45, 55), 6);
    perspective_grid_points().overlay_shown = 1;
    perspective_grid_points().enabled = 0;
    EXPECT_EQ(hit(45, 55), 6);
}

TEST_F(PerspectiveGridTest, EachPartStoresItsCoordinates)
{
    struct Case {
        int16_t part;
        OktPoint first, second;
    };
    // That is v 300, h 250. Parts 3 and 5 take only the 300, part 4 only the 250, parts 1 and 2
    // take both and part 6 stores nothing.
    const OktPoint moved{300, 250};
    const Case cases[] = {
        {1, {50, 50}, {300, 250}}, {2, {300, 250}, {100, 200}}, {3, {50, 50}, {300, 200}},
        {4, {50, 50}, {100, 250}}, {5, {300, 50}, {100, 200}},  {6, {50, 50}, {100, 200}},
    };
    for (const Case& c : cases) {
        // The store writes into the shared record, so each case has to start from the original
        // points again; otherwise one case's move would show up in the next.
        SetUp();
        perspective_grid_store(c.part, moved);
        EXPECT_EQ(perspective_grid_points().first_point, c.first) << c.part;
        EXPECT_EQ(perspective_grid_points().second_point, c.second) << c.part;
    }
}

// ---- clone points -------------------------------------------------------------------

class ClonePointsTest : public testing::Test {
  protected:
    void SetUp() override
    {
        set_view(document_, kHitsOne);
        g_front_document = &document_;
        ClonePoints& points = clone_points();
        points = ClonePoints{};
        points.source_count = 3;
        points.source[0] = ClonePoint{20, 20, 20.0, 20.0};
        // ClonePoint lists the horizontal coordinate first, unlike OktPoint. This point is 10
        // pixels right of the first one, which makes h 25 a tie.
        points.source[1] = ClonePoint{30, 20, 30.0, 20.0};
        points.source[2] = ClonePoint{100, 100, 100.0, 100.0};
        points.destination_count = 1;
        points.destination[0] = ClonePoint{200, 200, 200.0, 200.0};
    }
    void TearDown() override
    {
        g_front_document = nullptr;
        clone_points() = ClonePoints{};
    }
    DocumentRecord document_{};
};

TEST_F(ClonePointsTest, NearestWithinTenPixelsLaterWinsTies)
{
    struct Case {
        int16_t h, v, source, destination;
    };
    const Case cases[] = {
        {21, 20, 0, -1},  // nearest the first
        {25, 20, 1, -1},  // equally near the first two: the later
        {36, 28, 1, -1},  // exactly 10 away (6, 8)
        {41, 20, -1, -1}, // 11 away
        {205, 206, -1, 0},
    };
    // Each click goes to both functions, so a row also shows that source and destination points
    // are searched apart.
    for (const Case& c : cases) {
        const OktEventRecord event = click_at(c.h, c.v);
        EXPECT_EQ(hit_clone_source_point(&event), c.source) << c.h << "," << c.v;
        EXPECT_EQ(hit_clone_destination_point(&event), c.destination) << c.h << "," << c.v;
    }
}

TEST_F(ClonePointsTest, DistanceIsInWindowPixels)
{
    set_view(document_, 2 * kHitsOne); // image (20, 20) shows at window (40, 40)
    // 9 window pixels from the first source point, and 11 from the second, which shows at (60,
    // 40).
    const OktEventRecord near = click_at(49, 40);
    // 11 window pixels are just 5.5 image pixels, so a distance measured in the image would
    // wrongly count this as a hit.
    const OktEventRecord far = click_at(40, 51);
    EXPECT_EQ(hit_clone_source_point(&near), 0);
    EXPECT_EQ(hit_clone_source_point(&far), -1);
}

TEST_F(ClonePointsTest, NoFrontDocumentHitsNothing)
{
    // The points stay in place and the click is right on the first one, so only the absent
    // document can cause the -1.
    g_front_document = nullptr;
    const OktEventRecord event = click_at(20, 20);
    EXPECT_EQ(hit_clone_source_point(&event), -1);
}

} // namespace
