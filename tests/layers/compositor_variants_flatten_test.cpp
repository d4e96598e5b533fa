// The flattening helpers of the print path: which floaters cannot print as
// vectors, which shapes are marked to print as pixels (hidden ones left
// unmarked and counted, overlaps through enclosing groups), and which shapes
// are rendered into cached layers (a point count of 1 never; alert 11 once
// per call when rendering fails).
#include <gtest/gtest.h>

#include <string>

#include "layers/compositor_variants.h"
#include "layers/row_compositor.h"
#include "raster/text_services.h"
#include "shapes/vector/shape_record.h"
#include "tests/layers/group_collapse_fixture.h"

namespace {

using group_collapse_test::GroupCollapseTest;

class FlattenTest : public GroupCollapseTest {
  protected:
    void SetUp() override
    {
        GroupCollapseTest::SetUp();
        make_front_document(20, 20, 0x00FFFFFF);
    }
    // A visible opaque shape with its fill on and three points.
    ShapeRecord* add_shape(CircularList* parent, OktRect bounds)
    {
        auto* shape = add_record<ShapeRecord>(parent, kFloaterShape, bounds);
        shape->flags = kFloaterFillOn;
        shape->fill_opacity = shape->stroke_opacity = 0xFFFF;
        shape->point_count = 3;
        return shape;
    }
    static bool is_marked(const FloaterRecord* floater) { return (floater->flags & kFloaterMarked) != 0; }
};

TEST_F(FlattenTest, WhatCannotPrintAsAVector)
{
    FloaterRecord* image = add_flat_layer(&document_->floaters, 0, 0, 2, 2, 0);
    struct ImageCase {
        const char* name;
        void (*change)(FloaterRecord*);
        bool needs;
    };
    const ImageCase images[] = {
        {"plain", [](FloaterRecord* f) { f->mask_in_use = 0; }, false},
        {"item masking", [](FloaterRecord* f) { f->mask_in_use = 1; }, true},
        {"background masking", [](FloaterRecord* f) { f->background_masking_on = 1; }, true},
        {"opacity", [](FloaterRecord* f) { f->opacity = 0xFFFE; }, true},
        {"method", [](FloaterRecord* f) { f->composite_method = 1; }, true},
        {"shows its mask", [](FloaterRecord* f) { f->show_mask = 1; }, true},
        {"hidden", [](FloaterRecord* f) { f->flags |= kFloaterHidden; }, true},
    };
    for (const ImageCase& c : images) {
        make_blend_normally(image);
        image->mask_in_use = 0;
        image->background_masking_on = 0;
        image->show_mask = 0;
        image->flags = 0;
        c.change(image);
        EXPECT_EQ(floater_needs_flattening(image), c.needs) << c.name;
    }
    ShapeRecord* shape = add_shape(&document_->floaters, OktRect{0, 0, 2, 2});
    EXPECT_FALSE(floater_needs_flattening(shape));
    shape->flags |= 8u << 20; // fill method 8 prints as the plain one
    EXPECT_FALSE(floater_needs_flattening(shape));
    shape->flags = kFloaterFillOn | (3u << 20);
    EXPECT_TRUE(floater_needs_flattening(shape));
    shape->flags = kFloaterFillOn;
    shape->fill_opacity = 0x8000;
    EXPECT_TRUE(floater_needs_flattening(shape));
    shape->flags = 0; // a fill that is off does not count its opacity
    EXPECT_FALSE(floater_needs_flattening(shape));
    FloaterRecord* group = add_group(&document_->floaters);
    group->opacity = 0x1234;
    EXPECT_FALSE(floater_needs_flattening(group));
}

// Front to back: the image floater (no selection path of its own) is marked;
// the shape it lies over is marked for the overlap; the shape beside it and
// the hidden one are left unmarked and counted; so is the half-opaque one's
// neighbour, while the half-opaque shape itself is marked.
TEST_F(FlattenTest, MarkingDecidesEachVectorByItselfAndWhatLiesOverIt)
{
    ShapeRecord* under = add_shape(&document_->floaters, OktRect{0, 0, 4, 4});
    ShapeRecord* beside = add_shape(&document_->floaters, OktRect{10, 10, 12, 12});
    ShapeRecord* hidden = add_shape(&document_->floaters, OktRect{0, 0, 4, 4});
    hidden->flags |= kFloaterHidden;
    ShapeRecord* faint = add_shape(&document_->floaters, OktRect{15, 15, 16, 16});
    faint->fill_opacity = 0x8000;
    FloaterRecord* image = add_flat_layer(&document_->floaters, 2, 2, 2, 2, 0);
    beside->flags |= kFloaterMarked; // cleared first
    EXPECT_EQ(mark_floaters_for_flattening(document_, false), 2);
    EXPECT_TRUE(is_marked(under));
    EXPECT_FALSE(is_marked(beside));
    EXPECT_FALSE(is_marked(hidden));
    EXPECT_TRUE(is_marked(faint));
    EXPECT_TRUE(is_marked(image));
}

// A marked shape in front marks a shape it meets; every floater of an
// enclosing group counts as over a shape in it, the ones behind it too.
TEST_F(FlattenTest, OverlapsAreFoundThroughEnclosingGroups)
{
    FloaterRecord* group = add_group(&document_->floaters);
    add_flat_layer(&group->floaters, 0, 0, 3, 3, 0);
    ShapeRecord* in_group = add_shape(&group->floaters, OktRect{1, 1, 2, 2});
    ShapeRecord* lower = add_shape(&document_->floaters, OktRect{8, 8, 10, 10});
    ShapeRecord* upper = add_shape(&document_->floaters, OktRect{9, 9, 11, 11});
    upper->stroke_opacity = 0x1000;
    upper->flags |= kFloaterStrokeOn;
    mark_floaters_for_flattening(document_, false);
    EXPECT_TRUE(is_marked(upper));
    EXPECT_TRUE(is_marked(lower));
    EXPECT_TRUE(is_marked(in_group));
}

TEST_F(FlattenTest, DroppingTheCachesFreesTheShapesLayers)
{
    ShapeRecord* shape = add_shape(&document_->floaters, OktRect{0, 0, 2, 2});
    shape->cached_fill_layer = layer_new_image(2, 2, 0);
    ASSERT_NE(shape->cached_fill_layer, nullptr);
    EXPECT_EQ(mark_floaters_for_flattening_all(document_), 1);
    EXPECT_EQ(shape->cached_fill_layer, nullptr);
}

// Only drawn shapes with other than one point are rendered; when rendering
// fails (as it does until shapes can be rendered), alert 11 is shown once
// for the whole call and the shapes keep no layers.
TEST_F(FlattenTest, RasterisingSkipsSinglePointsAndAlertsOncePerCall)
{
    ShapeRecord* single = add_shape(&document_->floaters, OktRect{0, 0, 2, 2});
    single->point_count = 1;
    EXPECT_EQ(rasterize_all_shape_floaters(document_, true), 0);
    EXPECT_TRUE(alert_log().empty());
    ShapeRecord* hidden = add_shape(&document_->floaters, OktRect{0, 0, 2, 2});
    hidden->flags |= kFloaterHidden;
    EXPECT_EQ(rasterize_all_shape_floaters(document_, false), 0);
    EXPECT_TRUE(alert_log().empty());
    EXPECT_EQ(rasterize_marked_shape_floaters(document_), 0);
    EXPECT_TRUE(alert_log().empty());
    add_shape(&document_->floaters, OktRect{0, 0, 2, 2});
    add_shape(&document_->floaters, OktRect{0, 0, 2, 2});
    EXPECT_EQ(rasterize_all_shape_floaters(document_, true), 0);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log().back().index, 11);
    EXPECT_EQ(single->cached_fill_layer, nullptr);
    EXPECT_FALSE(is_marked(single));
}

} // namespace
