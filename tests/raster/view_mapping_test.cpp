// The view transforms and conversions of raster/view_mapping.h. Expected values
// are worked by hand from the documented rules.
#include "raster/view_mapping.h"

#include <gtest/gtest.h>

#include "raster/picture.h"

namespace {

// Checks fixed-point view mapping against hand-worked numbers, where kUnit is 1.0 with sixteen
// fraction bits. view_document fills a record through view_transform_set, and the ViewMapping
// tests send points and rects through its forward and inverse matrices. The ViewZoom tests fill in
// doc.zoom alone, and ViewCentred maps about the middles of picture and view instead. Axis order
// differs by type: FixedPoint and IntRect put x first, while OktPoint and OktRect put the vertical
// value first.
constexpr int32_t kUnit = 0x10000;
constexpr int32_t kIdentity[4] = {kUnit, 0, 0, kUnit};
constexpr int32_t kQuarterTurn[4] = {0, -kUnit, kUnit, 0}; // m0..m3 of a 90-degree rotation

FixedPoint fx(int32_t x, int32_t y)
{
    return {x * kUnit, y * kUnit};
}

// A document record used only for its view fields.
DocumentRecord view_document(int32_t zoom, const int32_t rotation[4], FixedPoint picture_origin,
                             FixedPoint window_origin)
{
    // Value-initialised, so fields a test does not set, such as visible_rect and view_width, start
    // at zero.
    DocumentRecord doc{};
    doc.height = 1000;
    doc.width = 1000;
    // Zoom goes in twice, here and into the matrices below. The zoom functions read this field, so
    // the two must agree.
    doc.zoom = zoom;
    doc.window_rect = {100, 100, 300, 300};
    // Maps picture_origin onto window_origin: with both at 200 and zoom 2, picture x 0 lands at 2
    // * (0 - 200) + 200 = -200.
    view_transform_set(&doc.transforms, picture_origin, window_origin, zoom, rotation);
    return doc;
}

// view_round(v) is (v + 15) >> 16. For 21 * kUnit - 15 the sum is exactly 21 * kUnit and gives 21;
// one unit lower falls just short and gives 20. The shift floors, so -0.5 becomes -1.
TEST(ViewRound, AddsFifteenThenShiftsArithmetically)
{
    struct Case {
        int32_t fixed, want;
    };
    const Case cases[] = {
        {21 * kUnit, 21},      {21 * kUnit - 15, 21}, // within 15/65536 below: up
        {21 * kUnit - 16, 20},                        // further below: down
        {1375600, 20},                                // 20.99: not to nearest
        {1376242, 21},                                // 20.9998: not floor
        {-0x8000, -1},                                // -0.5: toward minus infinity, not toward zero
        {-kUnit - 15, -1},                            // within 15 below -1: up to -1
    };
    for (const Case& c : cases)
        EXPECT_EQ(view_round(c.fixed), c.want) << c.fixed;
}

TEST(ViewMapping, IdentityViewMapsPointsAndRoundsBack)
{
    // Equal origins cancel at zoom 1, which leaves rounding as the one thing that can change a
    // value.
    const DocumentRecord doc = view_document(kUnit, kIdentity, fx(200, 200), fx(200, 200));
    EXPECT_EQ(picture_to_window_point(doc, OktPoint{10, 20}), (OktPoint{10, 20}));
    // x 1375600 lies 656 units below 21, too far for the 15 added, so h is 20; 1376242 on the next
    // line lies 14 below and reaches 21. The axes swap: x becomes the second member of the point.
    EXPECT_EQ(picture_window_fixed_to_point(doc, FixedPoint{1375600, 5 * kUnit}), (OktPoint{5, 20}));
    EXPECT_EQ(picture_window_fixed_to_point(doc, FixedPoint{1376242, 5 * kUnit}), (OktPoint{5, 21}));
}

TEST(ViewMapping, ZoomTwoRectGainsOneForTheFarEdges)
{
    const DocumentRecord doc = view_document(2 * kUnit, kIdentity, fx(200, 200), fx(200, 200));
    // x' = 2 (x - 200) + 200: left 0 -> -200, right 10 -> -180, then + 1.
    const OktRect r = picture_rect_to_window_rect(doc, OktRect{0, 0, 5, 10});
    EXPECT_EQ(r, (OktRect{-200, -200, -189, -179}));
    // Ten picture columns at zoom 2 span 20 window columns, plus the one added to the far edge.
    EXPECT_EQ(r.right - r.left, 21);
    FixedPoint corners[4];
    // Corners carry no extra one: right stays -180 where the rect gave -179. They come row by row,
    // not around the outline, so joining them in index order would cross the rect.
    picture_rect_corners_to_window(doc, OktRect{0, 0, 5, 10}, corners);
    EXPECT_EQ(corners[0], fx(-200, -200)); // left, top
    EXPECT_EQ(corners[1], fx(-180, -200)); // right, top
    EXPECT_EQ(corners[2], fx(-200, -190)); // left, bottom
    EXPECT_EQ(corners[3], fx(-180, -190)); // right, bottom
}

TEST(ViewMapping, QuarterTurnMapsAndReturns)
{
    const DocumentRecord doc = view_document(kUnit, kQuarterTurn, fx(50, 60), fx(200, 200));
    // Forward matrix (m0, m2, m1, m3): x' = -(y - 60) + 200, y' = (x - 50) + 200.
    EXPECT_EQ(doc.transforms.picture_to_window,
              (FixedTransform{0, kUnit, -kUnit, 0, 200 * kUnit, 200 * kUnit, 50 * kUnit, 60 * kUnit}));
    const FixedPoint window = picture_to_window_fixed(doc, fx(10, 20));
    // x' = -(20 - 60) + 200 = 240 and y' = (10 - 50) + 200 = 160.
    EXPECT_EQ(window, fx(240, 160));
    EXPECT_EQ(picture_window_to_picture_fixed(doc, window), fx(10, 20));
    double x = 0, y = 0;
    view_picture_to_window_double(doc.transforms, 10 * kUnit + 0x8000, 20 * kUnit, &x, &y);
    EXPECT_EQ(x, 240.0 * kUnit);
    EXPECT_EQ(y, 160.5 * kUnit); // not truncated
    // Matrix entries of 0, 1 and -1 lose nothing, so the round trip must be exact, also for points
    // outside the 1000 by 1000 picture such as -30.
    for (int16_t v : {-30, 0, 7, 400})
        for (int16_t h : {-5, 0, 13, 999}) {
            const OktPoint p{v, h};
            EXPECT_EQ(picture_window_to_picture_point(doc, picture_to_window_point(doc, p)), p);
        }
}

TEST(ViewMapping, ZoomThreeRoundTripReliesOnTheFifteenUnits)
{
    // 1/3 truncates to 21845, so a window point comes back p/65536 short of its picture point.
    const DocumentRecord doc = view_document(3 * kUnit, kIdentity, fx(100, 100), fx(300, 300));
    // 65536 / 3 is 21845.33 and the fraction is dropped; three times 21845 is 65535, one unit less
    // than kUnit.
    EXPECT_EQ(doc.transforms.window_to_picture.a, 21845);
    for (int16_t p : {0, 1, 10, 15, 85, 99}) {
        const OktPoint picture{p, p};
        EXPECT_EQ(picture_window_to_picture_point(doc, picture_to_window_point(doc, picture)), picture) << p;
    }
}

TEST(ViewMapping, EntriesPassThroughSinglePrecision)
{
    ViewTransforms view;
    // 0x1000001 needs 25 significant bits and a float holds 24, so the lowest bit is lost; the tie
    // goes to the even neighbour 0x1000000.
    view_transform_set(&view, {}, {}, 0x1000001, kIdentity);
    EXPECT_EQ(view.picture_to_window.a, 0x1000000); // 2^24 + 1 is not a float
    EXPECT_EQ(view.picture_to_window.d, 0x1000000);
}

TEST(ViewZoom, ReductionAndInverse)
{
    struct Case {
        int32_t zoom, reduction, inverse;
    };
    // At half size the reduction is 2, but at zoom 2 it stays at 1 while the inverse drops to
    // 0x8000 (0.5).
    const Case cases[] = {{kUnit, kUnit, kUnit}, {2 * kUnit, kUnit, 0x8000}, {0x8000, 2 * kUnit, 2 * kUnit}};
    for (const Case& c : cases) {
        DocumentRecord doc{};
        doc.zoom = c.zoom;
        EXPECT_EQ(picture_reduction_factor(doc), c.reduction) << c.zoom;
        EXPECT_EQ(picture_inverse_zoom(doc), c.inverse) << c.zoom;
    }
}

TEST(ViewZoom, PointsRoundHalfUp)
{
    DocumentRecord doc{};
    doc.zoom = 0x18000; // 1.5
    int16_t a = 3, b = -3;
    // Both coordinates are changed in place. Half a pixel rounds up here, unlike in view_round,
    // which would turn 4.5 into 4.
    picture_zoom_point(doc, &a, &b);
    EXPECT_EQ(a, 5);  // 4.5 up
    EXPECT_EQ(b, -4); // -4.5 up
    doc.zoom = 2 * kUnit;
    a = 3, b = -3;
    picture_unzoom_point(doc, &a, &b);
    EXPECT_EQ(a, 2);  // 1.5 up
    EXPECT_EQ(b, -1); // -1.5 up
    int32_t x = 3 * kUnit, y = -kUnit;
    // The fixed-point form keeps the fraction: 3 / 2 stays 1.5 (0x18000) and -1 / 2 stays -0.5.
    picture_unzoom_fixed_point(doc, &x, &y);
    EXPECT_EQ(x, 0x18000);
    EXPECT_EQ(y, -0x8000);
}

TEST(ViewRects, ClipNeverExceedsTheWindow)
{
    const DocumentRecord doc = view_document(kUnit, kIdentity, fx(0, 0), fx(0, 0));
    // A null rect stands for the whole picture. The clip cuts its 0..1001 bounds down to
    // window_rect, while the bounds on the next line may reach past the window.
    EXPECT_EQ(picture_rect_to_window_clip(doc, nullptr), doc.window_rect);
    EXPECT_EQ(picture_rect_to_window_bounds(doc, nullptr), (OktRect{0, 0, 1001, 1001}));
    const OktRect inside{150, 120, 160, 130};
    EXPECT_EQ(picture_rect_to_window_clip(doc, &inside), (OktRect{150, 120, 161, 131}));
}

TEST(ViewRects, VisibleRectInPicture)
{
    DocumentRecord doc = view_document(2 * kUnit, kIdentity, fx(50, 50), fx(200, 200));
    // The result is not cut to the picture, so its left edge stays at -50. The far edges go
    // outward: 100.5 becomes 101, which covers a partly shown pixel.
    doc.visible_rect = {100, 0, 301, 401};
    // x = (x' - 200) / 2 + 50: 0 -> -50, 401 -> 150.5; y: 100 -> 0, 301 -> 100.5.
    EXPECT_EQ(picture_visible_rect(doc), (OktRect{0, -50, 101, 151}));
}

TEST(ViewCentred, MapsAboutTheCentresInTwentyFourEight)
{
    DocumentRecord doc = view_document(2 * kUnit, kIdentity, fx(0, 0), fx(0, 0));
    doc.width = 101;       // centre 50
    doc.height = 51;       // centre 25
    doc.view_width = 401;  // centre 200
    doc.view_height = 201; // centre 100
    // x 60.25: 10.25 from the centre, 20.5 at zoom 2, 220.5 -> 221 by the + 0x80.
    const FixedPoint p{60 * kUnit + 0x4000, 25 * kUnit};
    EXPECT_EQ(picture_rotated_to_window_fixed(doc, p), (FixedPoint{220 * 256 + 128, 100 * 256}));
    EXPECT_EQ(picture_rotated_to_window_point(doc, p), (FixedPoint{221, 100}));
    // The whole-pixel point has lost the half: 221 comes back as (221 - 200) / 2 + 50 = 60.5, not
    // 60.25. The 24.8 value below it returns p exactly.
    EXPECT_EQ(window_rotated_to_picture_fixed(doc, FixedPoint{221, 100}),
              (FixedPoint{60 * kUnit + 0x8000, 25 * kUnit}));
    EXPECT_EQ(window_fixed_rotated_to_picture(doc, FixedPoint{220 * 256 + 128, 100 * 256}), p);
    // Picture (0,0)-(10,4): window x 100..120, y 50..58.
    const OktRect r{0, 0, 4, 10};
    // The far edges gain no extra one here: right is (10 - 50) * 2 + 200 = 120.
    EXPECT_EQ(picture_rect_to_window_fixed_bounds(doc, &r), (IntRect{100, 50, 120, 58}));
}

TEST(FourPoints, BoundsAndSort)
{
    const FixedPoint points[4] = {
        {10 * kUnit, 3 * kUnit}, {2 * kUnit + 65530, kUnit}, {5 * kUnit, kUnit}, {7 * kUnit, -kUnit}};
    // left: 2.9999 + 15 units reaches 3; right: 10 + 1.
    EXPECT_EQ(bounds_of_four_points(points), (OktRect{-1, 3, 4, 11}));
    // The fixed bounds are the plain minimum and maximum, with neither rounding nor the extra one.
    EXPECT_EQ(fixed_bounds_of_four_points(points),
              (IntRect{2 * kUnit + 65530, -kUnit, 10 * kUnit, 3 * kUnit}));
    FixedPoint sorted[4];
    // Ascending y comes first and x settles ties: y values -1, 1, 1, 3 pick points 3, 1, 2, 0.
    sort_four_points(points, sorted);
    EXPECT_EQ(sorted[0], points[3]);
    EXPECT_EQ(sorted[1], points[1]); // same y as points[2], smaller x
    EXPECT_EQ(sorted[2], points[2]);
    EXPECT_EQ(sorted[3], points[0]);
}

} // namespace
