// The Scale command: the frame and its drags, the resized copy of an image
// floater and its place, the sizes it refuses, and the script command
// scale_selection.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layers/floater_tree.h"
#include "layers/scale_floater.h"
#include "layers/shape_floater.h"
#include "raster/undo/undo_kinds.h"
#include "shapes/shapes_services.h"
#include "shell/alerts.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/layers/played_document_fixture.h"

namespace {

using namespace floater_drops_test;

// ---- the frame

TEST(ScaleFrame, IsMadeFromTheRectangleWithItsMidpoints)
{
    ScaleFrame f;
    init_scale_frame(OktRect{10, 20, 110, 220}, &f);
    EXPECT_EQ(f.corner[0].x, 20.0);
    EXPECT_EQ(f.corner[0].y, 10.0);
    EXPECT_EQ(f.corner[1].x, 219.0);
    EXPECT_EQ(f.corner[2].y, 109.0);
    EXPECT_EQ(f.corner[3].x, 20.0);
    EXPECT_EQ(f.middle[0].x, 119.5); // top
    EXPECT_EQ(f.middle[1].y, 59.5);  // right
    EXPECT_EQ(f.middle[2].x, 119.5); // bottom
    EXPECT_EQ(f.middle[3].x, 20.0);  // left
    EXPECT_DOUBLE_EQ(scale_frame_ratio(f), 199.0 / 99.0);
    // A typed 200 % doubles the frame about its mean point.
    rescale_scale_frame(&f, 100.0, 200.0, 100.0, 50.0);
    EXPECT_DOUBLE_EQ(f.corner[1].x - f.corner[0].x, 398.0);
    EXPECT_DOUBLE_EQ(f.corner[3].y - f.corner[0].y, 49.5);
    EXPECT_DOUBLE_EQ(f.middle[0].x, 119.5);
    EXPECT_DOUBLE_EQ(f.middle[1].y, 59.5);
}

// A frame without height has no ratio to divide by.
TEST(ScaleFrame, AFlatFrameHasRatioOne)
{
    ScaleFrame f;
    init_scale_frame(OktRect{5, 0, 6, 40}, &f);
    EXPECT_EQ(scale_frame_ratio(f), 1.0);
}

struct DragCase {
    const char* name;
    int16_t handle;
    bool constrain, symmetric;
    double dx, dy;         // the pointer's movement from the handle
    int32_t width, height; // a 200 x 100 floater scaled by the result
};

class ScaleFrameDrags : public testing::TestWithParam<DragCase> {};

// A 200 x 100 frame; the result's percentages applied to a 200 x 100 floater.
TEST_P(ScaleFrameDrags, GiveThePercentagesOfTheNewFrame)
{
    const DragCase& c = GetParam();
    ScaleFrame f;
    init_scale_frame(OktRect{0, 0, 100, 200}, &f);
    const ScaleFramePoint* const points[8] = {&f.corner[0], &f.corner[1], &f.corner[2], &f.corner[3],
                                              &f.middle[0], &f.middle[2], &f.middle[1], &f.middle[3]};
    const ScaleFramePoint start = *points[c.handle];
    ScaleFrameDrag drag;
    scale_frame_drag_begin(&drag, f, c.handle, start, ScalePercent{}, scale_frame_ratio(f), c.constrain,
                           c.symmetric);
    // In two steps, as the pointer moves.
    scale_frame_drag_move(&drag, &f, ScaleFramePoint{start.x + c.dx / 2, start.y + c.dy / 2});
    scale_frame_drag_move(&drag, &f, ScaleFramePoint{start.x + c.dx, start.y + c.dy});
    ScalePercent p;
    scale_frame_drag_end(drag, f, &p);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(scale_new_side(200, double(p.h) / 100.0, &w));
    ASSERT_TRUE(scale_new_side(100, double(p.v) / 100.0, &h));
    EXPECT_EQ(w, c.width) << p.h;
    EXPECT_EQ(h, c.height) << p.v;
    // The midpoints follow the corners.
    EXPECT_DOUBLE_EQ(f.middle[1].x, (f.corner[1].x + f.corner[2].x) / 2);
    EXPECT_DOUBLE_EQ(f.middle[0].y, (f.corner[0].y + f.corner[1].y) / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Handles, ScaleFrameDrags,
    testing::Values(
        // Both options: the right edge 10 to the right widens by 20 and heightens by 10.
        DragCase{"RightEdgeConstrainedSymmetric", kScaleHandleM1, true, true, 10, 0, 220, 110},
        // The bottom edge 10 down heightens by 20 and widens by 40.
        DragCase{"BottomEdgeConstrainedSymmetric", kScaleHandleM2, true, true, 0, 10, 240, 120},
        // Neither: only the dragged edge moves.
        DragCase{"RightEdgeFree", kScaleHandleM1, false, false, 10, 0, 210, 100},
        DragCase{"TopEdgeSymmetric", kScaleHandleM0, false, true, 3, -10, 200, 120},
        // Constrained without symmetry, the sides follow by half.
        DragCase{"LeftEdgeConstrained", kScaleHandleM3, true, false, -20, 0, 220, 110},
        DragCase{"CornerFree", kScaleHandleP2, false, false, 20, -10, 220, 90},
        DragCase{"CornerSymmetric", kScaleHandleP0, false, true, -10, -10, 220, 120},
        // Along the diagonal: the wider side decides, the height follows.
        DragCase{"CornerConstrained", kScaleHandleP2, true, false, 199, 7, 400, 200},
        DragCase{"UpperRightCornerConstrained", kScaleHandleP1, true, false, 199, 40, 400, 200},
        // Past the opposite side the percentage falls below 0.1: it becomes 5.
        DragCase{"CornerThroughTheFrame", kScaleHandleP2, false, false, -300, -150, 10, 5},
        // Above 1000 it becomes 1000.
        DragCase{"FarRight", kScaleHandleM1, false, false, 5000, 0, 2000, 100}),
    [](const testing::TestParamInfo<DragCase>& param_info) { return std::string(param_info.param.name); });

// A frame one pixel wide has no width to compare with: that axis keeps its
// percentage; the other is measured.
TEST(ScaleFrame, AnAxisWithoutExtentKeepsItsPercentage)
{
    ScaleFrame f;
    init_scale_frame(OktRect{0, 0, 11, 1}, &f);
    ScaleFrameDrag drag;
    scale_frame_drag_begin(&drag, f, kScaleHandleP2, f.corner[2], ScalePercent{150.0f, 100.0f},
                           scale_frame_ratio(f), false, false);
    scale_frame_drag_move(&drag, &f, ScaleFramePoint{f.corner[2].x + 30, f.corner[2].y + 10});
    ScalePercent p{150.0f, 100.0f};
    scale_frame_drag_end(drag, f, &p);
    EXPECT_EQ(p.h, 150.0f);
    EXPECT_FLOAT_EQ(p.v, 200.0f);
}

TEST(ScaleNewSide, RoundsAndRefusesSizesOutsideTheRange)
{
    struct Case {
        int32_t side;
        double factor;
        bool ok;
        int32_t out;
    };
    for (const Case& c : {Case{100, 0.5, true, 50}, Case{50, 2.0, true, 100}, Case{3, 0.5, true, 2},
                          Case{1, 0.4, false, 0}, Case{10000, 2.0, false, 0}, Case{8191, 2.0, true, 16382},
                          Case{100, NAN, false, 0}, Case{100, -1.0, false, 0}}) {
        int32_t out = -7;
        EXPECT_EQ(scale_new_side(c.side, c.factor, &out), c.ok) << c.side << " x " << c.factor;
        EXPECT_EQ(out, c.ok ? c.out : -7);
    }
}

// ---- scaling floaters

class ScaleFloaters : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(300, 300, 0x00FFFFFF);
        clear_alert_log();
    }
    void TearDown() override
    {
        g_scale_percent = ScalePercent{};
        FloaterDropsTest::TearDown();
    }
    FloaterRecord* selected_layer(int16_t h, int16_t v, int16_t height, int16_t width, uint32_t colour)
    {
        FloaterRecord* layer = add_flat_layer(&document_->floaters, h, v, height, width, colour);
        layer->selected = 1;
        set_current_floater(document_, layer);
        return layer;
    }
    UndoRecord* newest() const { return undo_record_of(document_->undo_list.next); }
};

// 100 x 50 at 50 % across and 200 % down: 50 x 100 about the same centre,
// opaque inside, one undo step that undoes and redoes.
TEST_F(ScaleFloaters, AnImageFloaterIsReplacedByItsResizedCopy)
{
    FloaterRecord* layer = selected_layer(100, 120, 50, 100, 0x00336699);
    layer->opacity = 0x8000;
    layer->composite_method = 3;
    layer->name[0] = 1;
    layer->name[1] = 'A';
    layer->mask_in_use = 0;
    g_scale_percent = ScalePercent{50.0f, 200.0f};
    apply_scale_to_selected();
    const std::vector<FloaterRecord*> after = children(document_);
    ASSERT_EQ(after.size(), 1u);
    FloaterRecord* copy = after[0];
    ASSERT_NE(copy, layer);
    EXPECT_EQ(document_->current_floater, copy);
    EXPECT_EQ(copy->bounds, (OktRect{95, 125, 195, 175}));
    EXPECT_EQ(pixel(copy, int16_t(150 - copy->h), int16_t(145 - copy->v)), 0x00336699u);
    EXPECT_EQ(pixel(copy, int16_t(125 - copy->h), int16_t(95 - copy->v)), 0x00336699u);
    EXPECT_EQ(pixel(copy, int16_t(124 - copy->h), int16_t(145 - copy->v)), kClear);
    EXPECT_EQ(copy->opacity, 0x8000);
    EXPECT_EQ(copy->composite_method, 3);
    EXPECT_EQ(copy->name[1], 'A');
    // The transparent margin must not cover what lies below.
    EXPECT_EQ(copy->mask_in_use, 1);
    EXPECT_EQ(newest()->kind, UNDO_OBJECTS);
    EXPECT_EQ(newest()->label, kScaleUndoLabel);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{layer});
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{copy});
}

// Two floaters of a group scale about the group's centre: each moves away
// from it by the factor.
TEST_F(ScaleFloaters, AGroupScalesEachChildAboutTheGroupCentre)
{
    FloaterRecord* group = add_record<FloaterRecord>(&document_->floaters, kFloaterGroup, OktRect{});
    add_flat_layer(&group->floaters, 100, 100, 10, 10, 0x00112233);
    add_flat_layer(&group->floaters, 180, 100, 10, 10, 0x00445566);
    compute_group_bounds(group);
    group->selected = 1;
    set_current_floater(document_, group);
    g_scale_percent = ScalePercent{200.0f, 200.0f};
    apply_scale_to_selected();
    const std::vector<FloaterRecord*> kids = children(group);
    ASSERT_EQ(kids.size(), 2u);
    // Centre (145, 105); the children's centres 105 and 185 go to 65 and 225.
    EXPECT_EQ(kids[0]->bounds, (OktRect{95, 55, 115, 75}));
    EXPECT_EQ(kids[1]->bounds, (OktRect{95, 215, 115, 235}));
    EXPECT_EQ(group->bounds, (OktRect{95, 55, 115, 235}));
}

// Two selected shapes scale point by point about the mean of their centres,
// worked from their 16.16 bounds, in one step labelled Scale. (No outline
// point can move yet: the points' walk stands in.)
TEST_F(ScaleFloaters, ShapesScaleAboutTheMeanOfTheirCentres)
{
    const OktRect a{2, 3, 10, 20}, b{5, -4, 30, 8};
    std::vector<ShapeRecord*> shapes;
    for (const OktRect& r : {a, b}) {
        ShapeRecord* shape = new_shape_floater(document_, r, kShapeKindRectangle, 4, -1);
        ASSERT_NE(shape, nullptr);
        compute_shape_bounds(shape);
        list_insert_after(document_->floaters.previous, shape);
        shapes.push_back(shape);
    }
    set_current_floater(document_, shapes.back());
    for (ShapeRecord* shape : shapes)
        shape->selected = 1;
    g_scale_percent = ScalePercent{200.0f, 200.0f};
    apply_scale_to_selected();
    // Centres (11.5, 6) and (2, 17.5).
    EXPECT_EQ(g_scale_centre.x, int32_t(6.75 * 65536));
    EXPECT_EQ(g_scale_centre.y, int32_t(11.75 * 65536));
    EXPECT_EQ(g_scale_centre.fx, 2 * 65536);
    EXPECT_EQ(newest()->kind, UNDO_OBJECTS);
    EXPECT_EQ(newest()->label, kScaleUndoLabel);
}

// A size past the limits: alert 249, the floater stays.
TEST_F(ScaleFloaters, ASizeOutsideTheLimitsIsRefusedWithTheFloaterKept)
{
    for (float percent : {0.1f, 1000.0f}) {
        FloaterRecord* layer = selected_layer(0, 0, percent < 1 ? 4 : 20, 20, 0x00102030);
        clear_alert_log();
        g_scale_percent = ScalePercent{percent, percent};
        if (percent > 1) {
            // 20 x 1000 % fits; a floater of 1700 does not.
            layer->bounds = OktRect{0, 0, 20, 1700};
        }
        apply_scale_to_selected();
        EXPECT_EQ(document_->current_floater, layer) << percent;
        ASSERT_FALSE(alert_log().empty()) << percent;
        EXPECT_EQ(alert_log().back().index, kAlertScaleNoLayer);
        list_unlink(layer);
        release_floater(layer);
    }
}

// The frame's percentages are the script's as well: a pending transform
// stops the command before the dialog (the commit is declined).
TEST_F(ScaleFloaters, APendingTransformIsNotScaledWithoutItsCommit)
{
    FloaterRecord* layer = selected_layer(10, 10, 10, 10, 0x00102030);
    layer->transform_kind = kTransformSource;
    layer->has_margin = 1;
    scale_selection_command();
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{layer});
    EXPECT_TRUE(recorded_tokens().empty());
    layer->transform_kind = kTransformNone;
}

// ---- scale_selection

using recorder_test::hex;

class ScaleSelectionToken : public recorder_test::PlayedDocumentTest {
  protected:
    void TearDown() override
    {
        g_scale_percent = ScalePercent{};
        PlayedDocumentTest::TearDown();
    }
};

TEST_F(ScaleSelectionToken, ParsesHeldToTheRangeAndPrintsBack)
{
    // 2000 is held to 1000 and 0.01 to 0.0999 (printed as 0.10).
    const recorder_test::Bytes held = hex("004E 0000 00000010 447A 0000 3DCC 985F");
    EXPECT_EQ(parse_line("scale_selection xfactor 2000 yfactor 0.01"), held);
    EXPECT_EQ(print_tokens(held), "scale_selection xfactor 1000.00 yfactor    0.10\n");
    expect_text_round_trip(recorder_test::TextCase{"Scale", "scale_selection xfactor 50 yfactor 200",
                                                   "004E 0000 00000010 4248 0000 4348 0000",
                                                   "scale_selection xfactor   50.00 yfactor  200.00\n"});
    for (const char* bad : {"scale_selection xfactor 50", "scale_selection yfactor 50 xfactor 50",
                            "scale_selection xfactor 50 yfactor 50 more"})
        EXPECT_TRUE(parse_line(bad).empty()) << bad;
}

// A stored token of another length is refused; a stored percentage beyond
// the text's range is held to it, one that is no number or that 16.16
// cannot hold is refused.
TEST_F(ScaleSelectionToken, StoredValuesAreCheckedWhenPlayed)
{
    EXPECT_EQ(print_tokens(hex("004E 0000 0000000C 447A 0000")), "");
    EXPECT_EQ(print_tokens(hex("004E 0000 00000014 447A 0000 4248 0000 0000 0000")), "");
    g_scale_percent = ScalePercent{};
    EXPECT_EQ(run(kScriptOpExecute, hex("004E 0000 00000010 7FC0 0000 4248 0000")), 0); // NaN
    EXPECT_EQ(run(kScriptOpExecute, hex("004E 0000 00000010 4248 0000 4F00 0000")), 0); // 2^31
    EXPECT_EQ(g_scale_percent.h, 100.0f);
    EXPECT_EQ(run(kScriptOpExecute, hex("004E 0000 00000010 44FA 0000 0000 0000")), 1); // 2000, 0
    EXPECT_EQ(g_scale_percent.h, 1000.0f);
    EXPECT_EQ(g_scale_percent.v, kScaleParseMinimum);
}

} // namespace
