// New empty layers: their size, place, name and selection, the recorded
// token, and deleting the current layer item.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "tests/layers/floater_drops_fixture.h"

namespace {

using namespace floater_drops_test;

// Floater names are length-prefixed: name[0] is the count and the characters start at name[1]. For
// "Layer 1" the count is 7; the string is built from it and does not rely on a terminator.
std::string name_of(const FloaterRecord* floater)
{
    return std::string(reinterpret_cast<const char*>(floater->name) + 1, floater->name[0]);
}

// Gives each test a front document 50 high and 70 wide. The height comes first here, as in
// OktRect, whose order is top, left, bottom, right.
class FloaterCreation : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(50, 70, 0x00FFFFFF);
    }
};

// Two layers in a row show the numbering, and that the newer one goes last in the list, which is
// the front, and takes the selection from the first.
TEST_F(FloaterCreation, NewLayerIsCanvasSizedFrontmostCurrentAndNumbered)
{
    FloaterRecord* first = new_floater_command(false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->bounds.top, 0);
    EXPECT_EQ(first->bounds.left, 0);
    EXPECT_EQ(first->bounds.bottom, 50);
    EXPECT_EQ(first->bounds.right, 70);
    EXPECT_EQ(first->opacity, 0xFFFF);
    EXPECT_EQ(first->mask_in_use, 1);
    EXPECT_EQ(name_of(first), "Layer 1");
    EXPECT_EQ(document_->current_floater, first);
    EXPECT_EQ(first->selected, 1);
    // Transparent black everywhere, and the canvas under it as it was.
    EXPECT_EQ(pixel(first, int16_t(35 - first->h), int16_t(25 - first->v)), kClear);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenCreateFloater});

    FloaterRecord* second = new_floater_command(false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(name_of(second), "Layer 2");
    EXPECT_EQ(children(document_), (std::vector<FloaterRecord*>{first, second}));
    EXPECT_EQ(first->selected, 0);
    EXPECT_EQ(second->bounds.right, 70);
}

// With a rectangular selection the new layer takes the selection's bounds instead of the canvas's.
TEST_F(FloaterCreation, TheRectangularSelectionSizesTheLayer)
{
    document_->has_selection = 1;
    document_->rect_selection = 1;
    document_->selection_rect = OktRect{5, 10, 25, 40};
    FloaterRecord* floater = new_floater_command(false);
    ASSERT_NE(floater, nullptr);
    EXPECT_EQ(floater->bounds.top, 5);
    EXPECT_EQ(floater->bounds.left, 10);
    EXPECT_EQ(floater->bounds.bottom, 25);
    EXPECT_EQ(floater->bounds.right, 40);
}

// The current floater sits inside a container, but the new layer does not join it there. It goes
// into the document's list right after the container, so it is in front of the container and still
// behind the floater that was already ahead.
TEST_F(FloaterCreation, GoesInFrontOfTheImageContainerOfTheCurrentFloater)
{
    FloaterRecord* container = add_flat_layer(&document_->floaters, 0, 0, 10, 10, kOpaque);
    FloaterRecord* inner = add_flat_layer(&container->floaters, 2, 2, 4, 4, kOpaque);
    FloaterRecord* front = add_flat_layer(&document_->floaters, 0, 0, 10, 10, kOpaque);
    set_current_floater(document_, inner);
    FloaterRecord* floater = create_floater_for_rect(document_, 0, 0, 70, 50, false);
    ASSERT_NE(floater, nullptr);
    EXPECT_EQ(children(document_), (std::vector<FloaterRecord*>{container, floater, front}));
    EXPECT_EQ(children(container), std::vector<FloaterRecord*>{inner});
    EXPECT_EQ(document_->current_floater, floater);
}

TEST_F(FloaterCreation, AWaterColourLayerHasItsDryWetPlane)
{
    FloaterRecord* floater = create_floater_for_rect(document_, 0, 0, 70, 50, true);
    ASSERT_NE(floater, nullptr);
    EXPECT_EQ(floater->type, kFloaterWaterColor);
    EXPECT_EQ(floater->composite_method, 1);
    EXPECT_EQ(name_of(floater), "Watercolor Layer 1");
    // Starts at 0 so that the all-ones value can only have come from the plane.
    uint32_t wet = 0;
    ASSERT_TRUE(tile_grid_get_row(&floater->second_plane, 3, 3, 1, &wet));
    EXPECT_EQ(wet, 0xFFFFFFFFu);
}

// Memory for the layer but not for its wet plane: the half-made layer is
// freed, and no undo step was opened for it.
TEST_F(FloaterCreation, AFailedWetPlaneFreesTheLayerBeforeAnyUndoStep)
{
    const int64_t before = OktLiveBytes();
    // A trial layer of the same size measures what the layer alone costs. Releasing it must bring
    // the live bytes back to the starting count, or the budget below would be off.
    FloaterRecord* probe = layer_new_for_rect(document_, OktRect{0, 0, 50, 70}, kClear);
    ASSERT_NE(probe, nullptr);
    const int64_t layer_bytes = OktLiveBytes() - before;
    picture_release(probe);
    ASSERT_EQ(OktLiveBytes(), before);

    // Leaves room for the layer and one byte more, so the layer's own allocation succeeds and the
    // wet plane's is the one that fails.
    OktSetMemoryBudget(before + layer_bytes + 1);
    FloaterRecord* floater = create_floater_for_rect(document_, 0, 0, 70, 50, true);
    OktSetMemoryBudget(0);
    EXPECT_EQ(floater, nullptr);
    EXPECT_EQ(OktLiveBytes(), before);
    EXPECT_TRUE(children(document_).empty());
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded_tokens().empty());
}

// One side of zero length is enough for a refusal, even though the other is 10, and the refusal
// leaves no undo step.
TEST_F(FloaterCreation, NoLayerForAnEmptyRectangle)
{
    EXPECT_EQ(create_floater_for_rect(document_, 0, 0, 0, 10, false), nullptr);
    EXPECT_TRUE(children(document_).empty());
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
}

// The lock holds for both values of the argument, and a refused delete records nothing. Clearing
// the flag and deleting the same floater shows that the lock alone was the reason.
TEST_F(FloaterCreation, ALockedCurrentFloaterIsNeverDeleted)
{
    FloaterRecord* floater = add_flat_layer(&document_->floaters, 0, 0, 10, 10, kOpaque);
    set_current_floater(document_, floater);
    floater->flags |= kFloaterLocked;
    EXPECT_FALSE(delete_current_layer_item(true));
    EXPECT_FALSE(delete_current_layer_item(false));
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{floater});
    EXPECT_TRUE(recorded_tokens().empty());

    floater->flags &= ~kFloaterLocked;
    EXPECT_TRUE(delete_current_layer_item(false));
    EXPECT_TRUE(children(document_).empty());
}

// The layers list menu's Remove Layer deletes the row's layer, the current
// one, and nothing when it is handed another.
TEST_F(FloaterCreation, TheListMenuRemovesTheCurrentLayerOnly)
{
    FloaterRecord* kept = add_flat_layer(&document_->floaters, 0, 0, 10, 10, kOpaque);
    FloaterRecord* current = add_flat_layer(&document_->floaters, 20, 20, 30, 30, kOpaque);
    set_current_floater(document_, current);
    // The row handed in is not the current layer, so both layers must still be there afterwards.
    layer_list_delete_item(document_, kept);
    EXPECT_EQ(children(document_).size(), 2u);
    layer_list_delete_item(document_, current);
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{kept});
    EXPECT_FALSE(recorded_tokens().empty()) << "the delete is recorded";
}

// Each toggle records a token of its own, whether it switches on or off. This fixture's
// recorded_tokens gives ids only, so the two look alike as 6 and 6.
TEST_F(FloaterCreation, DropWithMaskIsRecordedAndToggles)
{
    toggle_drop_with_mask();
    EXPECT_EQ(drop_with_mask, 1);
    toggle_drop_with_mask();
    EXPECT_EQ(drop_with_mask, 0);
    EXPECT_EQ(recorded_tokens(), (std::vector<int16_t>{6, 6}));
}

} // namespace
