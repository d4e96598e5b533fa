// Shape overlays and hit tests: the strict 5-pixel anchor tolerance through
// the zoom, the topmost anchor against the lowest segment, anchors before
// handles, hidden handles, the parameter at the foot of a chord, the mark
// sizes, clipping of far segments and the dirty area of an empty shape.
#include "shapes/vector/shape_outline_display.h"

#include <gtest/gtest.h>

#include <vector>

#include "layers/shape_floater.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace shape_outline_display_test {

constexpr int32_t kOne = kFixedOne;
// A 2 by 2 identity matrix in 16.16, so the view transform scales by the zoom and nothing else.
constexpr int32_t kIdentity[4] = {kOne, 0, 0, kOne};

// Turns whole picture units into 16.16. Values must stay within the signed 16-bit range, or the
// product overflows.
FixedPoint px(int32_t x, int32_t y)
{
    return {x * kOne, y * kOne};
}

// The fixture is a document with an empty layer list, installed as the front document. Tests add
// polygons to it, change the zoom and call the hit tests; shapes remembers the added records so
// that TearDown can release them.
struct OutlineDisplay : ::testing::Test {
    DocumentRecord document;
    std::vector<ShapeRecord*> shapes;

    void SetUp() override
    {
        ASSERT_TRUE(init_bezier_buffer());
        list_init(&document.floaters);
        set_zoom(kOne);
        // point_near() and shape_dirty_area_of_edit() take no document, yet their results follow
        // the zoom, so the front document has to be the one set_zoom() changes.
        g_front_document = &document;
    }
    void TearDown() override
    {
        g_front_document = nullptr;
        for (ShapeRecord* shape : shapes) {
            // The record is still linked into the document's layer list and must leave it before
            // it is freed.
            list_unlink(shape);
            free_shape_floater(shape);
        }
    }
    // The zoom is kept twice, as a plain field and inside the view transform. Both are set here so
    // that they cannot disagree.
    void set_zoom(int32_t zoom)
    {
        document.zoom = zoom;
        view_transform_set(&document.transforms, FixedPoint{}, FixedPoint{}, zoom, kIdentity);
    }
    // A closed polygon of straight segments added on top of the layer list.
    ShapeRecord* add_polygon(const std::vector<FixedPoint>& anchors)
    {
        ShapeRecord* shape = alloc_shape_record();
        const auto n = int16_t(anchors.size());
        EXPECT_EQ(alloc_shape_points(shape, n), 0);
        ShapePoint* points = shape_points(shape);
        for (int16_t i = 0; i < n; ++i) {
            points[i].flags = kShapePointCubic | kShapePointCornerBit;
            // A segment is straight when its controls lie on its ends: the first control on this
            // anchor, the second on the next. The modulo joins the last point to the first, so
            // with three points, point 2 aims at anchor 0.
            points[i].anchor = points[i].first_control = anchors[size_t(i)];
            points[i].second_control = anchors[size_t((i + 1) % n)];
        }
        // The array has one slot beyond n for a copy of the first point, which closes the outline.
        // point_count does not include it.
        points[n] = points[0];
        shape->point_count = n;
        shape->flags = kFloaterFillOn;
        // The bounds are derived from the points, so this must come after they are filled in.
        compute_shape_bounds(shape);
        list_insert_after(document.floaters.previous, shape);
        shapes.push_back(shape);
        return shape;
    }
};

// The tolerance is measured in window pixels, so in picture units it is 5 divided by the zoom. At
// zoom 2 an offset of 2.5 units is exactly 5 pixels and misses, while 1/65536 less hits. At zoom
// 1/2 an offset of 9 units is 4.5 pixels and hits.
TEST_F(OutlineDisplay, AnchorToleranceIsStrictFiveWindowPixels)
{
    add_polygon({px(100, 100), px(200, 100), px(200, 200)});
    struct Case {
        int32_t zoom;
        int32_t dx; // 16.16 picture units from the anchor on x
        bool hit;
    } cases[] = {
        {kOne, 5 * kOne, false},         {kOne, 5 * kOne - 1, true},         {kOne, -5 * kOne, false},
        {2 * kOne, 5 * kOne / 2, false}, {2 * kOne, 5 * kOne / 2 - 1, true}, {kOne / 2, 9 * kOne, true},
    };
    for (const Case& c : cases) {
        set_zoom(c.zoom);
        EXPECT_EQ(hit_test_shape_points(&document, {100 * kOne + c.dx, 100 * kOne}), c.hit)
            << c.zoom << " " << c.dx;
        EXPECT_EQ(point_near({100 * kOne + c.dx, 100 * kOne}, px(100, 100)), c.hit);
    }
}

TEST_F(OutlineDisplay, TopmostAnchorAndLowestSegmentWin)
{
    // Both polygons have anchors at (10, 10) and (110, 10), so a probe there fits either, and the
    // stacking order decides. The later one is on top.
    ShapeRecord* lower = add_polygon({px(10, 10), px(110, 10), px(110, 110)});
    ShapeRecord* upper = add_polygon({px(10, 10), px(110, 10), px(60, 60)});
    ASSERT_TRUE(hit_test_shape_points(&document, px(11, 11)));
    EXPECT_EQ(shape_point_hit.shape, upper);
    EXPECT_EQ(shape_point_hit.index, 0);
    EXPECT_EQ(shape_point_hit.kind, kHitAnchor);

    // Both shapes share the chord (10, 10)-(110, 10): the bottom layer answers,
    // with t at the foot of the perpendicular, a quarter along.
    ShapeRecord* shape = nullptr;
    int32_t segment = -1, t = -1;
    ASSERT_TRUE(
        find_segment_at_point(&document, {35 * kOne, 10 * kOne + kOne / 2}, 2 * kOne, &shape, &segment, &t));
    EXPECT_EQ(shape, lower);
    EXPECT_EQ(segment, 0);
    // The foot lies at x = 35 on a chord from 10 to 110, so t is 25/100, or 16384 in 16.16. Two
    // units of rounding are allowed.
    EXPECT_NEAR(t, kOne / 4, 2);
    // 1.5 off the chord is no hit; the anchor tolerance applies at vertices
    // (within 1.0 of the bounds).
    EXPECT_FALSE(find_segment_at_point(&document, {35 * kOne, 10 * kOne + 3 * kOne / 2}, 2 * kOne, &shape,
                                       &segment, &t));
    // The foot of the perpendicular would be at x = 111, past the chord's end at 110, so this hit
    // comes from the vertex (110, 10).
    ASSERT_TRUE(
        find_segment_at_point(&document, {111 * kOne, 9 * kOne + kOne / 2}, 2 * kOne, &shape, &segment, &t));
    EXPECT_EQ(shape, lower);

    // A shape with this flag is passed over, and the search goes on to the anchor beneath it.
    upper->flags |= kShapeNoHits;
    ASSERT_TRUE(hit_test_shape_points(&document, px(11, 11)));
    EXPECT_EQ(shape_point_hit.shape, lower);
}

TEST_F(OutlineDisplay, AnchorBeatsHandleAndHiddenHandlesNeverHit)
{
    ShapeRecord* shape = add_polygon({px(100, 100), px(200, 100), px(200, 200)});
    ShapePoint* points = shape_points(shape);
    points[0].first_control = px(103, 100);  // nearer the probe than anchor 0
    points[1].second_control = px(140, 160); // handle arriving at point 2
    const FixedPoint probe = {103 * kOne + kOne / 2, 100 * kOne};

    ASSERT_TRUE(hit_test_shape_points(&document, probe));
    EXPECT_EQ(shape_point_hit.kind, kHitAnchor);

    EXPECT_FALSE(hit_test_shape_points(&document, px(140, 160))) << "no 0x800000: the handle is hidden";
    points[1].flags |= kShapePointHandlesShown;
    ASSERT_TRUE(hit_test_shape_points(&document, px(140, 160)));
    // The index is 1 although the handle belongs to the curve's arrival at point 2, because a
    // segment's two controls are both stored with the point it starts from.
    EXPECT_EQ(shape_point_hit.index, 1);
    EXPECT_EQ(shape_point_hit.kind, kHitSecondHandle);

    // The handle is moved well away from the anchors and from the other handle, so nothing else
    // can answer the probe.
    points[1].first_control = px(150, 130);
    ASSERT_TRUE(hit_test_shape_points(&document, px(150, 130)));
    EXPECT_EQ(shape_point_hit.kind, kHitFirstHandle);
    points[1].flags &= ~kShapePointKindMask; // no segment leaves the point
    EXPECT_FALSE(hit_test_shape_points(&document, px(150, 130)));
}

// Around the centre (50, 100), vertical first, normal marks reach 2 to either side and are 4 wide.
// A large handle runs from -2 to +3, which is 5 wide, and large anchors from -3 to +4, which is 7
// wide.
TEST(ShapeMarks, SizesNormalAndLarge)
{
    struct Case {
        int16_t kind;
        bool large;
        OktRect rect;
    } cases[] = {
        {kMarkHandle, false, {48, 98, 52, 102}},         {kMarkAnchor, false, {48, 98, 52, 102}},
        {kMarkSelectedAnchor, false, {48, 98, 52, 102}}, {kMarkHandle, true, {48, 98, 53, 103}},
        {kMarkAnchor, true, {47, 97, 54, 104}},          {kMarkSelectedAnchor, true, {47, 97, 54, 104}},
    };
    for (const Case& c : cases) {
        const OktRect r = handle_mark_rect({50, 100}, c.kind, c.large);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.bottom, c.rect.bottom);
        EXPECT_EQ(r.right, c.rect.right);
    }
}

// Collects the lines the clipper emits. add() is static so that it can serve as a plain callback,
// and it finds its object through the context pointer.
struct Lines {
    std::vector<std::pair<FixedPoint, FixedPoint>> drawn;
    static void add(FixedPoint a, FixedPoint b, void* context)
    {
        static_cast<Lines*>(context)->drawn.push_back({a, b});
    }
};

TEST(ClippedPolyline, FarChordsStayInsideTheView)
{
    // The view ends half a unit past 639 and 479. The first chord spans 40000 units, and that
    // difference in 16.16 is 2621440000, more than a signed 32-bit value holds, so the clipping
    // has to calculate in a wider type.
    const IntRect clip{0, 0, 639 * kOne + 0x8000, 479 * kOne + 0x8000};
    // A chord through the view from far outside, two that pass outside it,
    // one entering it from the left and one inside.
    const FlattenedPoint points[] = {
        {-20000 * kOne, 240 * kOne, 0}, {20000 * kOne, 240 * kOne, 0}, {-30000 * kOne, -30000 * kOne, 0},
        {-5 * kOne, 10 * kOne, 0},      {10 * kOne, 10 * kOne, 0},     {20 * kOne, 20 * kOne, 0},
    };
    Lines lines;
    clip_polyline(points, 6, clip, Lines::add, &lines);
    // Six points make five chords. The second and third lie wholly outside and produce no line.
    ASSERT_EQ(lines.drawn.size(), 3u);
    EXPECT_EQ(lines.drawn[0].first.x, 0);
    EXPECT_EQ(lines.drawn[0].second.x, clip.right);
    EXPECT_EQ(lines.drawn[0].first.y, 240 * kOne);
    for (const auto& [a, b] : lines.drawn)
        for (const FixedPoint& p : {a, b}) {
            // Points cut exactly on the right or bottom edge are accepted separately from the
            // containment test.
            EXPECT_TRUE(clip.ContainsPoint(p) || p.x == clip.right || p.y == clip.bottom)
                << p.x << "," << p.y;
        }
    // The chord from x = -5 to 10 is cut at the left edge. It is horizontal, so y stays 10.
    EXPECT_EQ(lines.drawn[1].first.x, 0);
    EXPECT_EQ(lines.drawn[1].first.y, 10 * kOne);
    EXPECT_EQ(lines.drawn[2].first.x, 10 * kOne);
    EXPECT_EQ(lines.drawn[2].second.y, 20 * kOne);
}

TEST_F(OutlineDisplay, DirtyAreaAndDeselect)
{
    ShapeRecord* empty = alloc_shape_record();
    OktRect untouched{1, 2, 3, 4};
    // True means there is nothing to redraw, and the rectangle is then left as it was. A shape
    // with points returns false and fills it in.
    EXPECT_TRUE(shape_dirty_area_of_edit(empty, &untouched));
    EXPECT_EQ(untouched.top, 1);
    EXPECT_EQ(untouched.right, 4);
    free_shape_floater(empty);

    ShapeRecord* shape = add_polygon({px(10, 20), px(30, 20), px(30, 40)});
    set_zoom(2 * kOne);
    OktRect area{};
    ASSERT_FALSE(shape_dirty_area_of_edit(shape, &area));
    // At zoom 2 the bounds from (10, 20) to (30, 40) become (20, 40) to (60, 80) in the window.
    // The area must reach at least 4 pixels further on every side to cover the marks.
    EXPECT_LE(area.left, 20 - 4);
    EXPECT_LE(area.top, 40 - 4);
    EXPECT_GE(area.right, 60 + 4);
    EXPECT_GE(area.bottom, 80 + 4);

    ShapePoint* points = shape_points(shape);
    // The loop runs to index 3 to include the closing copy of point 0, whose flags must be cleared
    // as well.
    for (int i = 0; i <= 3; ++i)
        points[i].flags |= kShapePointSelected | kShapePointHandlesShown;
    deselect_all_shape_points(&document);
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(points[i].flags & (kShapePointSelected | kShapePointHandlesShown), 0u) << i;
}

} // namespace shape_outline_display_test
