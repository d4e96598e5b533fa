// Collapsing groups and rendering floaters into image layers: the layer that
// takes a group's place (its pixels, name, attributes and currency), the
// pieces counted for progress, transparency and layer masks merged row by
// row with the sources left as they were, the collapse predicates, the
// rendered copies (the borrowed layer mask given back before the copy is
// freed), and token 136.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "layers/floater_tree.h"
#include "layers/group_collapse.h"
#include "layers/mask_records.h"
#include "palettes/thumbnail.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_resources.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shapes/vector/shape_record.h"
#include "tests/layers/group_collapse_fixture.h"
#include "tests/platform/window_test_support.h"
#include "tests/script/recorder_fixture.h"

namespace {

using group_collapse_test::GroupCollapseTest;
using layer_stack_test::kClear;

constexpr int16_t kCollapseHeight = 8;
constexpr int16_t kCollapseWidth = 10;

// Opaque colours that differ at every pixel.
uint32_t collapse_word(int32_t x, int32_t y)
{
    return uint32_t(0x20 + 11 * x) << 16 | uint32_t(0x30 + 7 * y) << 8 | uint32_t(0x40 + x + y);
}

std::string floater_name_of(const FloaterRecord* floater)
{
    return std::string(reinterpret_cast<const char*>(floater->name + 1), floater->name[0]);
}

// The first image floater name the program gives: its pattern with 1.
std::string first_layer_name()
{
    uint8_t pattern[256];
    OktGetIndString(pattern, 1, kStringImageFloaterName);
    std::string text(reinterpret_cast<const char*>(pattern + 1), pattern[0]);
    const size_t mark = text.find("%d");
    return mark == std::string::npos ? text : text.substr(0, mark) + "1" + text.substr(mark + 2);
}

// The picture pixel (x, y) of a layer's colour plane.
uint32_t layer_pixel_at(FloaterRecord* layer, int32_t x, int32_t y)
{
    uint32_t word = 0;
    EXPECT_TRUE(tile_grid_get_row_clipped(&layer->color_plane, int16_t(y - layer->v), int16_t(x - layer->h),
                                          1, &word));
    return word;
}

class CollapseTest : public GroupCollapseTest {
  protected:
    void SetUp() override
    {
        GroupCollapseTest::SetUp();
        make_front_document(kCollapseHeight, kCollapseWidth, 0x00FFFFFF);
        group_ = add_group(&document_->floaters);
        ASSERT_NE(group_, nullptr);
    }
    // The collapse command on the group as the current floater: the floater
    // that took the group's place at the back of the document, or null.
    FloaterRecord* group_collapse_in_step()
    {
        document_->current_floater = group_;
        collapse_floater_group();
        CircularList* back = document_->floaters.next;
        if (back == &document_->floaters || back == group_)
            return nullptr;
        return static_cast<FloaterRecord*>(back);
    }
    FloaterRecord* group_ = nullptr;
};

TEST_F(CollapseTest, AGroupOfOneOpaqueImageFloaterGivesTheSameImageUnderTheDefaultName)
{
    FloaterRecord* child = add_layer(&group_->floaters, 2, 1, 4, 5, collapse_word);
    ASSERT_NE(child, nullptr);
    group_->bounds = child->bounds;
    group_->selected = 1;
    group_->expanded = 1;
    document_->current_floater = group_;

    collapse_floater_group();

    ASSERT_EQ(document_->floaters.next, document_->floaters.previous);
    auto* collapsed = static_cast<FloaterRecord*>(document_->floaters.next);
    ASSERT_NE(collapsed, group_);
    EXPECT_EQ(collapsed->type, kFloaterImage);
    EXPECT_EQ(collapsed->bounds, (OktRect{1, 2, 5, 7}));
    for (int32_t y = 1; y < 5; ++y)
        for (int32_t x = 2; x < 7; ++x)
            ASSERT_EQ(layer_pixel_at(collapsed, x, y), collapse_word(x - 2, y - 1)) << x << "," << y;
    EXPECT_EQ(floater_name_of(collapsed), first_layer_name());
    EXPECT_EQ(collapsed->opacity, 0xFFFF);
    EXPECT_EQ(collapsed->mask_in_use, 1);
    EXPECT_EQ(collapsed->mask_inverted, 0);
    EXPECT_EQ(collapsed->selected, 1);
    EXPECT_EQ(collapsed->expanded, 1);
    EXPECT_EQ(document_->current_floater, collapsed);
    EXPECT_EQ(recorded(), (std::vector<RecordedHeader>{{kTokenCollapse, 0}}));
    EXPECT_TRUE(alert_log().empty());
}

// Undo puts the group back, open as it was, where the new layer stands;
// Redo collapses it again.
TEST_F(CollapseTest, UndoBringsTheGroupBackAndRedoCollapsesAgain)
{
    ASSERT_NE(add_layer(&group_->floaters, 2, 1, 4, 5, collapse_word), nullptr);
    group_->selected = 1;
    group_->expanded = 1;
    FloaterRecord* collapsed = group_collapse_in_step();
    ASSERT_NE(collapsed, nullptr);
    ASSERT_TRUE(undo_perform(0));
    ASSERT_EQ(document_->floaters.next, document_->floaters.previous);
    EXPECT_EQ(document_->floaters.next, group_);
    EXPECT_EQ(group_->expanded, 1);
    ASSERT_TRUE(redo_perform());
    ASSERT_EQ(document_->floaters.next, document_->floaters.previous);
    EXPECT_NE(document_->floaters.next, group_);
    EXPECT_EQ(static_cast<FloaterRecord*>(document_->floaters.next)->type, kFloaterImage);
}

// A layer at half opacity over nothing: transparency 255 - 128; where no
// layer lies the new layer stays clear.
TEST_F(CollapseTest, TransparencyIsKeptAndCombined)
{
    FloaterRecord* half = add_flat_layer(&group_->floaters, 1, 1, 2, 3, 0x00123456);
    FloaterRecord* other = add_flat_layer(&group_->floaters, 6, 5, 2, 2, 0x00ABCDEF);
    ASSERT_NE(half, nullptr);
    ASSERT_NE(other, nullptr);
    half->opacity = 0x8000;
    FloaterRecord* collapsed = group_collapse_in_step();
    ASSERT_NE(collapsed, nullptr);
    EXPECT_EQ(collapsed->bounds, (OktRect{1, 1, 7, 8}));
    EXPECT_EQ(layer_pixel_at(collapsed, 1, 1), 0x7F123456u);
    EXPECT_EQ(layer_pixel_at(collapsed, 6, 5), 0x00ABCDEFu);
    EXPECT_EQ(layer_pixel_at(collapsed, 5, 2), kClear);
}

// The mask (128 everywhere) scales an opaque pixel to transparency
// 255 - ((255 x 128) >> 8) = 128 as it is merged; the layer itself keeps
// its own pixels, so the group that Undo brings back looks as before.
TEST_F(CollapseTest, LayerMasksAreMergedWithoutChangingTheSource)
{
    FloaterRecord* child = add_flat_layer(&group_->floaters, 0, 0, 3, 3, 0x00102030);
    ASSERT_NE(child, nullptr);
    LayerMaskRecord mask;
    ASSERT_TRUE(
        tile_grid_init(&mask.mask_pixels, nullptr, 240, 240, 0x80808080, kElementPacked, 1, 0.0, 0.0));
    mask.layer_mask_rect = OktRect{0, 0, 240, 960};
    mask.layer_mask_enabled = 1;
    child->layer_mask = &mask;
    FloaterRecord* collapsed = group_collapse_in_step();
    ASSERT_NE(collapsed, nullptr);
    // c = 127, w = (0xFFFF x 127 + 0x8000) >> 16 = 127: over clear, transparency 128.
    EXPECT_EQ(layer_pixel_at(collapsed, 1, 1), 0x80102030u);
    EXPECT_EQ(layer_pixel_at(child, 1, 1), 0x00102030u);
    child->layer_mask = nullptr;
    tile_grid_free(&mask.mask_pixels);
}

// With undo off no step opens: the notes would go into the step before, so
// none are made, and the group goes once its layer stands in its place.
TEST_F(CollapseTest, WithoutAStepOfItsOwnTheCollapseLeavesTheOlderStepAlone)
{
    ASSERT_NE(undo_begin_objects(1), nullptr);
    undo_close_step();
    UndoRecord* older = undo_newest_record();
    ASSERT_NE(older, nullptr);
    document_->undo_off = 1;
    add_flat_layer(&group_->floaters, 1, 1, 2, 2, 0x00102030);
    FloaterRecord* collapsed = group_collapse_in_step();
    ASSERT_NE(collapsed, nullptr);
    EXPECT_EQ(collapsed->next, &document_->floaters);
    EXPECT_EQ(collapsed->previous, &document_->floaters);
    EXPECT_EQ(undo_newest_record(), older);
    EXPECT_TRUE(list_is_empty(&older->object_entries));
    EXPECT_EQ(layer_pixel_at(collapsed, 1, 1), 0x00102030u);
}

// An image floater holding floaters of its own is merged with them.
TEST_F(CollapseTest, AnImageContainersChildrenAreMergedToo)
{
    FloaterRecord* container = add_flat_layer(&group_->floaters, 0, 0, 4, 4, 0x00101010);
    add_flat_layer(&container->floaters, 2, 2, 1, 1, 0x00EEEEEE);
    FloaterRecord* collapsed = group_collapse_in_step();
    ASSERT_NE(collapsed, nullptr);
    EXPECT_EQ(layer_pixel_at(collapsed, 1, 1), 0x00101010u);
    EXPECT_EQ(layer_pixel_at(collapsed, 2, 2), 0x00EEEEEEu);
}

TEST_F(CollapseTest, OnlyGroupsCollapse)
{
    FloaterRecord* layer = add_flat_layer(&document_->floaters, 0, 0, 2, 2, 0x00102030);
    EXPECT_EQ(collapse_group(layer), nullptr);
    EXPECT_EQ(collapse_group(nullptr), nullptr);
    EXPECT_EQ(render_group_to_picture(layer), nullptr);
}

// Rendering a group into a picture leaves the tree and the undo list alone.
TEST_F(CollapseTest, RenderingAGroupToAPictureLeavesTheTreeAlone)
{
    add_flat_layer(&group_->floaters, 2, 2, 2, 2, 0x00445566);
    FloaterRecord* picture = render_group_to_picture(group_);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(layer_pixel_at(picture, 3, 3), 0x00445566u);
    EXPECT_EQ(document_->floaters.next, group_);
    EXPECT_EQ(undo_newest_record(), nullptr);
    picture_release(picture);
}

// The pieces: image-like floaters 1, shapes with more than one point 1 for
// the fill and 1 for a stroke of some width, groups their children's. The
// group takes its content's bounds and their top-left as origin.
TEST_F(CollapseTest, PreparingCountsThePiecesAndFitsTheGroup)
{
    add_flat_layer(&group_->floaters, 1, 2, 2, 2, 0x00445566);
    FloaterRecord* inner = add_group(&group_->floaters);
    add_flat_layer(&inner->floaters, 6, 4, 1, 1, 0x00445566);
    add_flat_layer(&inner->floaters, 7, 5, 1, 2, 0x00445566);
    inner->bounds = OktRect{4, 6, 6, 9};
    struct ShapeCase {
        uint32_t flags;
        int32_t stroke_width;
        int16_t points;
    };
    for (const ShapeCase& c :
         {ShapeCase{kFloaterFillOn, 0, 3}, ShapeCase{kFloaterFillOn | kFloaterStrokeOn, 1, 4},
          ShapeCase{kFloaterStrokeOn, 0, 4}, ShapeCase{kFloaterFillOn, 0, 1}}) {
        auto* shape = add_record<ShapeRecord>(&group_->floaters, kFloaterShape, OktRect{3, 3, 4, 4});
        shape->flags = c.flags;
        shape->stroke_width = c.stroke_width;
        shape->point_count = c.points;
    }
    EXPECT_EQ(group_prepare_collapse(group_), 1 + 2 + 1 + 2);
    EXPECT_EQ(group_->bounds, (OktRect{2, 1, 6, 9}));
    EXPECT_EQ(group_->h, 1);
    EXPECT_EQ(group_->v, 2);
}

TEST_F(CollapseTest, WhatAGroupHoldsDecidesTheWarningAndTheEnableRule)
{
    struct Case {
        int16_t type;
        int16_t method;
        uint8_t transform;
        bool non_image, collapsible;
    };
    const Case cases[] = {
        {kFloaterImage, 0, kTransformNone, false, true},
        {kFloaterImage, 3, kTransformNone, false, false},
        {kFloaterImage, 0, kTransformSource, true, true},
        {kFloaterWaterColor, 0, kTransformNone, true, false},
        {kFloaterShape, 0, kTransformNone, true, true},
    };
    document_->current_floater = group_;
    for (const Case& c : cases) {
        FloaterRecord* child = add_flat_layer(&group_->floaters, 0, 0, 1, 1, 0);
        child->type = c.type;
        child->composite_method = c.method;
        child->transform_kind = c.transform;
        EXPECT_EQ(group_has_non_image_content(group_), c.non_image) << c.type << " " << c.method;
        EXPECT_EQ(current_group_collapsible(), c.collapsible) << c.type << " " << c.method;
        child->type = kFloaterImage;
        child->transform_kind = kTransformNone;
        list_unlink(child);
        picture_release(child);
    }
    EXPECT_FALSE(group_has_non_image_content(nullptr));
    document_->current_floater = add_flat_layer(&document_->floaters, 0, 0, 1, 1, 0);
    EXPECT_FALSE(current_group_collapsible());
}

// With the box checked once, no warning is asked again in this run.
TEST_F(CollapseTest, TheWarningIsNotAskedOnceTheBoxWasChecked)
{
    g_collapse_dont_ask = 1;
    EXPECT_TRUE(group_collapse_allowed(group_));
    g_collapse_dont_ask = 0;
    EXPECT_TRUE(group_collapse_allowed(nullptr));
}

// ---- The warning (dialog 205)

class CollapseWarningTest : public CollapseTest {
  protected:
    void SetUp() override
    {
        CollapseTest::SetUp();
        add_flat_layer(&group_->floaters, 1, 1, 2, 2, 0x00102030);
        add_record<ShapeRecord>(&group_->floaters, kFloaterShape, OktRect{0, 0, 2, 2});
        g_collapse_dont_ask = 0;
    }
    void TearDown() override
    {
        g_collapse_dont_ask = 0;
        CollapseTest::TearDown();
    }
};

// A group holding a shape asks first; Cancel leaves the group as it was
// and records nothing.
TEST_F(CollapseWarningTest, CancelLeavesTheGroupAndRecordsNothing)
{
    const window_test::Script script({[] { window_test::press_key(kOktKeyEscape, 0x1B); }});
    EXPECT_EQ(group_collapse_in_step(), nullptr);
    EXPECT_EQ(document_->floaters.next, group_);
    EXPECT_EQ(undo_newest_record(), nullptr);
    EXPECT_TRUE(recorded().empty());
}

// The box checked, then Collapse: the group collapses, and the next group
// holding a shape collapses without the question.
TEST_F(CollapseWarningTest, TheCheckedBoxStopsTheQuestionForTheRun)
{
    {
        const window_test::Script script({[] { window_test::click_dialog_item(kCollapseWarningDontAsk); },
                                          [] { window_test::press_key(kOktKeyReturn, '\r'); }});
        ASSERT_NE(group_collapse_in_step(), nullptr);
        EXPECT_EQ(window_test::Script::played(), 2u);
    }
    EXPECT_EQ(g_collapse_dont_ask, 1);
    group_ = add_group(&document_->floaters);
    add_record<ShapeRecord>(&group_->floaters, kFloaterShape, OktRect{0, 0, 2, 2});
    const window_test::Script none({});
    document_->current_floater = group_;
    collapse_floater_group();
    EXPECT_EQ(window_test::Script::played(), 0u);
    EXPECT_EQ(recorded(), (std::vector<RecordedHeader>{{kTokenCollapse, 0}, {kTokenCollapse, 0}}));
}

// ---- Rendered copies

class RenderedCopyTest : public CollapseTest {
  protected:
    void SetUp() override
    {
        CollapseTest::SetUp();
        floater_ = add_layer(&document_->floaters, 1, 1, 3, 4, collapse_word);
        ASSERT_NE(floater_, nullptr);
        floater_->type = kFloaterPlugin;
        floater_->show_mask = 1;
        ASSERT_TRUE(
            tile_grid_init(&mask_.mask_pixels, nullptr, 240, 240, 0xFFFFFFFF, kElementPacked, 1, 0.0, 0.0));
        mask_.layer_mask_rect = OktRect{0, 0, 240, 960};
        mask_.layer_mask_enabled = 1;
        floater_->layer_mask = &mask_;
        cache_ = new_thumbnail_cache();
        ASSERT_NE(cache_, nullptr);
    }
    void TearDown() override
    {
        discard_floater_rendering(floater_);
        floater_->layer_mask = nullptr;
        floater_->type = kFloaterImage;
        tile_grid_free(&mask_.mask_pixels);
        dispose_thumbnail_cache(cache_);
        CollapseTest::TearDown();
    }
    FloaterRecord* floater_ = nullptr;
    LayerMaskRecord mask_;
    ThumbnailCache* cache_ = nullptr;
};

TEST_F(RenderedCopyTest, ACopyHoldsTheFloatersLookThroughItsMask)
{
    FloaterRecord* copy = refresh_floater_rendering(floater_);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(floater_rendered_copy(floater_), copy);
    EXPECT_FALSE(floater_rendering_stale(floater_));
    EXPECT_EQ(copy->layer_mask, &mask_);
    EXPECT_EQ(floater_->show_mask, 1);
    EXPECT_EQ(floater_name_of(copy), floater_name_of(floater_));
    for (int32_t x = 1; x < 5; ++x)
        EXPECT_EQ(layer_pixel_at(copy, x, 2), collapse_word(x - 1, 1)) << x;
}

// Freeing the copy with the mask still lent would free the floater's mask
// (and forget its thumbnails) with it.
TEST_F(RenderedCopyTest, DiscardingGivesTheMaskBackFirst)
{
    ASSERT_NE(refresh_floater_rendering(floater_), nullptr);
    cache_->objects[&mask_];
    discard_floater_rendering(floater_);
    EXPECT_EQ(floater_rendered_copy(floater_), nullptr);
    EXPECT_TRUE(floater_rendering_stale(floater_));
    EXPECT_EQ(cache_->objects.count(&mask_), 1u);
    EXPECT_EQ(floater_->layer_mask, &mask_);
    // Refreshing discards the old copy the same way.
    ASSERT_NE(refresh_floater_rendering(floater_), nullptr);
    ASSERT_NE(refresh_floater_rendering(floater_), nullptr);
    EXPECT_EQ(cache_->objects.count(&mask_), 1u);
}

TEST_F(RenderedCopyTest, AnImageFloaterNeedsNoCopy)
{
    floater_->type = kFloaterImage;
    EXPECT_EQ(refresh_floater_rendering(floater_), floater_);
    EXPECT_EQ(floater_rendered_copy(floater_), nullptr);
}

// ---- Token 136

class CollapseScripts : public recorder_test::RecorderTest {};
class CollapseScriptText : public CollapseScripts,
                           public testing::WithParamInterface<recorder_test::TextCase> {};

TEST_P(CollapseScriptText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lines, CollapseScriptText,
                         testing::Values(recorder_test::TextCase{"Collapse", "collapse", "0088 0000 00000008",
                                                                 "collapse\n"}),
                         recorder_test::text_case_name);

TEST_F(CollapseScripts, TextAfterCollapseIsRefused)
{
    script_parse_clear();
    EXPECT_TRUE(parse_line("collapse now").empty());
}

} // namespace
