// The layers list control: where a row's boxes lie, which picture a small
// row shows, the moves of the list and their undo step.
#include "layers/layers_list.h"

#include <gtest/gtest.h>

#include "layers/layers_list_internal.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "tests/layers/front_document_fixture.h"

namespace {

// Checks the layers list in three stages. The row geometry functions are compared with worked
// rectangles, with no document needed. The picture for a row is then read from floaters of each
// kind as their state changes. Last, moves and hiding run on a front document: they change its
// floater tree, and a move through the command also goes onto the undo list, which undo and redo
// then walk. Those last tests need the undo pool, so their fixture opens it first and empties both
// step lists before the document goes.
TEST(LayerRowGeometry, TheBoxesOfARowFollowTheThumbnailSizeAndTheDepth)
{
    struct Case {
        int16_t size, depth;
        // Sides run top, left, bottom, right. For size 32 at depth 2, h is 38, so left is 10 + 22
        // + 40 = 72 and right is 72 + 32 = 104. Depth 0 gives the same box as depth 1, never a
        // negative indent.
        OktRect thumbnail;
    };
    // A row of 200 pixels from (100, 10): h = s + 6; the thumbnail 3 below
    // the top, indented 22 and (depth - 1) x (h + 2) more.
    const Case cases[] = {
        {14, 0, {103, 32, 117, 46}}, {14, 1, {103, 32, 117, 46}}, {14, 2, {103, 54, 117, 68}},
        {14, 3, {103, 76, 117, 90}}, {32, 1, {103, 32, 135, 64}}, {32, 2, {103, 72, 135, 104}},
    };
    for (const Case& c : cases) {
        const int16_t h = layer_row_height(c.size);
        EXPECT_EQ(h, c.size + 6);
        const OktRect row{100, 10, int16_t(100 + h), 210};
        const LayerRowBoxes boxes = layer_row_boxes(row, c.size, c.depth);
        EXPECT_EQ(boxes.eye, (OktRect{100, 10, int16_t(100 + h), 29})) << c.size << " " << c.depth;
        // The lock is a 14 pixel square held 2 pixels off the row's bottom right corner, so it
        // moves down as the row grows: for h = 20 it spans 104 to 118.
        EXPECT_EQ(boxes.lock, (OktRect{int16_t(100 + h - 16), 194, int16_t(100 + h - 2), 208}));
        EXPECT_EQ(boxes.thumbnail, c.thumbnail) << c.size << " " << c.depth;
        OktRect mask = c.thumbnail;
        // The mask thumbnail is the same box shifted right by one row height.
        mask.left = int16_t(mask.left + h);
        mask.right = int16_t(mask.right + h);
        EXPECT_EQ(boxes.mask_thumbnail, mask);
    }
}

// The top is the list's top plus (row - first shown row) x height: row 5 with 3 first gives 50 + 2
// x 20 = 90. The first shown row gives up its top pixel but keeps its bottom, so it is 19 high,
// not 20.
TEST(LayerRowGeometry, RowsStackByTheirHeightAndTheFirstStartsOnePixelLower)
{
    const OktRect list{50, 4, 250, 180};
    EXPECT_EQ(layer_row_rect(list, 3, 3, 20), (OktRect{51, 4, 70, 180}));
    EXPECT_EQ(layer_row_rect(list, 5, 3, 20), (OktRect{90, 4, 110, 180}));
    EXPECT_EQ(layer_row_rect(list, 0, 0, 38), (OktRect{51, 4, 88, 180}));
}

class LayerRowPictures : public FloaterTreeTest {};

TEST_F(LayerRowPictures, EachKindOfFloaterHasItsPicture)
{
    struct Case {
        int16_t type;
        int16_t picture;
    };
    const Case cases[] = {
        {kFloaterImage, kPictImageFloater},         {kFloaterWaterColor, kPictWaterColorFloater},
        {kFloaterLiquidInk, kPictLiquidInkFloater}, {kFloaterPlugin, kPictPluginFloater},
        {kFloaterText, kPictTextFloater},           {kFloaterShape, kPictShapeFloater},
    };
    for (const Case& c : cases) {
        FloaterRecord* f = add(document_, c.type);
        EXPECT_EQ(layer_row_picture(f, document_), c.picture) << c.type;
    }
    FloaterRecord* group = add_group(document_, false);
    EXPECT_EQ(layer_row_picture(group, document_), kPictClosedGroup);
    // The picture follows the record's current state, so the same group changes picture once
    // expanded.
    group->expanded = 1;
    EXPECT_EQ(layer_row_picture(group, document_), kPictOpenGroup);

    FloaterRecord* image = add(document_, kFloaterImage);
    FloaterRecord* inner = add(image, kFloaterImage);
    // Nesting is judged by the container passed in: here an image floater instead of the document.
    EXPECT_EQ(layer_row_picture(inner, image), kPictNestedImageFloater);
    image->composite_method = 1;
    EXPECT_EQ(layer_row_picture(image, document_), kPictMethodOneFloater);
    // The composite method is still 1 here, so this also fixes the precedence: a transform
    // outranks the method, which outranks the plain image picture.
    image->transform_kind = kTransformSource;
    EXPECT_EQ(layer_row_picture(image, document_), kPictTransformedFloater);
}

class LayerListMoves : public FrontDocumentTest {
  protected:
    void SetUp() override
    {
        FrontDocumentTest::SetUp();
        ASSERT_TRUE(undo_pool_init());
    }
    void TearDown() override
    {
        // Freeing has to unlink the record, because the loop takes the head again until the list
        // is empty.
        while (!list_is_empty(&document_->undo_list))
            undo_record_free(document_->undo_list.next);
        while (!list_is_empty(&document_->redo_list))
            redo_record_free(document_->redo_list.next);
        FrontDocumentTest::TearDown();
    }
    // Walks the circular list until it returns to its head. Only top-level floaters appear, so a
    // group's members show up only after leaving it.
    std::string order()
    {
        std::string names;
        for (CircularList* node = document_->floaters.next; node != &document_->floaters; node = node->next) {
            const auto* f = static_cast<FloaterRecord*>(node);
            // Names are counted strings: byte 0 holds the length and the text starts at byte 1.
            names.append(reinterpret_cast<const char*>(f->name + 1), f->name[0]);
        }
        return names;
    }
};

TEST_F(LayerListMoves, AMoveIsOneUndoStepThatPutsTheFloaterBack)
{
    FloaterRecord* a = add(document_, kFloaterImage, "A");
    add(document_, kFloaterImage, "B");
    add(document_, kFloaterImage, "C");
    // The head's previous node is the last floater, C, so A lands after it.
    floater_move_command(a, document_->floaters.previous); // A to the front
    EXPECT_EQ(order(), "BCA");
    ASSERT_FALSE(list_is_empty(&document_->undo_list));
    const UndoRecord* step = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(step->kind, UNDO_LAYER_ORDER);
    EXPECT_EQ(step->label, kTokenFloaterMove);
    EXPECT_TRUE(undo_perform(0));
    EXPECT_EQ(order(), "ABC");
    EXPECT_TRUE(redo_perform());
    EXPECT_EQ(order(), "BCA");
}

TEST_F(LayerListMoves, AFloaterNeverMovesIntoItself)
{
    FloaterRecord* group = add_group(document_);
    set_name(group, "G");
    FloaterRecord* inner = add(group, kFloaterImage, "I");
    add(document_, kFloaterImage, "B");
    // The target lies in the group's own list, so accepting it would detach the group from the
    // document.
    EXPECT_FALSE(move_floater_after(document_, group, inner));
    EXPECT_FALSE(move_floater_after(document_, group, group));
    floater_move_command(group, inner);
    EXPECT_EQ(order(), "GB");
    // A refused move must leave no undo step behind.
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    // The list head as target means first place. The group is already there, yet the call still
    // reports success.
    EXPECT_TRUE(move_floater_after(document_, group, &document_->floaters));
    EXPECT_EQ(order(), "GB");
    EXPECT_TRUE(move_floater_after(document_, inner, document_->floaters.previous));
    EXPECT_EQ(order(), "GBI");
    EXPECT_TRUE(list_is_empty(&group->floaters));
}

TEST_F(LayerListMoves, HidingAGroupHidesEveryMemberAndShowingShowsThem)
{
    FloaterRecord* group = add_group(document_);
    FloaterRecord* a = add(group, kFloaterImage, "A");
    FloaterRecord* inner = add_group(group);
    FloaterRecord* b = add(inner, kFloaterImage, "B");
    // B sits two groups deep, so the flag has to travel down the whole subtree.
    set_row_hidden(document_, group, true);
    EXPECT_TRUE((group->flags & kFloaterHidden) && (a->flags & kFloaterHidden) &&
                (inner->flags & kFloaterHidden) && (b->flags & kFloaterHidden));
    set_row_hidden(document_, group, false);
    // The flags are joined with OR, so a single floater left hidden fails the check.
    EXPECT_EQ((group->flags | a->flags | inner->flags | b->flags) & kFloaterHidden, 0u);
    set_row_hidden(document_, a, true);
    // Hiding travels downwards only: a hidden member leaves its group shown.
    EXPECT_EQ(group->flags & kFloaterHidden, 0u);
    EXPECT_NE(a->flags & kFloaterHidden, 0u);
}

} // namespace
