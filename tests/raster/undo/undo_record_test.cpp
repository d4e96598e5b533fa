// The pool of undo records: handing out, levels, recycling the oldest step of
// any document, giving steps up for memory, and releasing what a record holds.
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "layers/floater_lifecycle.h"
#include "platform/okt_time.h"
#include "shell/front_document.h"
#include "shell/settings_resources.h"
#include "tests/raster/undo/undo_fixture.h"

namespace {

constexpr OktRect kArea{0, 0, 240, 240};

class UndoPoolTest : public UndoTest {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        // Only steps stamped no later than now (for memory: before now) are
        // given up; the tests stamp their steps 1 to 7.
        while (OktTickCount() <= 8)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Opens a pixel step on the document with the given stamp.
    UndoRecord* open_step(DocumentRecord* document, uint32_t stamp)
    {
        EXPECT_TRUE(undo_begin_canvas_area(document, &kArea, 7));
        UndoRecord* record = undo_record_of(document->undo_list.next);
        record->stamp = stamp;
        return record;
    }
    static bool on_list(const CircularList* head, const UndoRecord* record)
    {
        for (const CircularList* node = head->next; node != head; node = node->next)
            if (node == &record->link)
                return true;
        return false;
    }
};

TEST_F(UndoPoolTest, HandsOutZeroedRecordsFromTheActivePool)
{
    EXPECT_EQ(undo_levels(), 5);
    EXPECT_EQ(undo_pool_free_count(), 5);
    UndoRecord* record = undo_record_alloc();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->in_pool, 1);
    EXPECT_EQ(record->kind, 0);
    EXPECT_EQ(record->document, nullptr);
    EXPECT_EQ(record->colour_snapshot.valid, 0);
    EXPECT_EQ(undo_pool_free_count(), 4);
    record->kind = 3;
    record->label = 31;
    undo_record_release(record);
    EXPECT_EQ(undo_pool_free_count(), 5);
    EXPECT_EQ(undo_record_alloc()->kind, 0); // zeroed again when handed out
}

TEST_F(UndoPoolTest, FullPoolGivesUpTheOldestStepOfAnyDocument)
{
    DocumentRecord* other = picture_new_default(300, 300, nullptr, 0, 0);
    ASSERT_NE(other, nullptr);
    UndoRecord* a = open_step(document_, 5);
    UndoRecord* oldest = open_step(other, 1);
    open_step(document_, 3);
    g_front_document = other;
    undo_perform(0); // the oldest now sits in other's redo list
    g_front_document = document_;
    EXPECT_TRUE(on_list(&other->redo_list, oldest));
    open_step(document_, 4);
    open_step(document_, 6);
    EXPECT_EQ(undo_pool_free_count(), 0);

    open_step(document_, 7);
    EXPECT_TRUE(list_is_empty(&other->redo_list));
    EXPECT_EQ(list_count(&document_->undo_list), 5);
    EXPECT_TRUE(on_list(&document_->undo_list, a));

    picture_release(other);
}

// Script playback and repeated commands open many steps within one tick: the
// pool must still give up the oldest of them, so that each undo gives back the
// picture as it was before its step.
TEST_F(UndoPoolTest, StepsOpenedWithinOneTickAreGivenUpOldestFirst)
{
    constexpr int kEdits = 12; // seven more than the levels
    const uint32_t tick = OktTickCount();
    std::vector<std::vector<uint32_t>> states{read_plane(&document_->color_plane, kHeight, kWidth)};
    for (int edit = 0; edit < kEdits; ++edit) {
        const int16_t top = int16_t(edit / 3 % 3 * 240), left = int16_t(edit % 3 * 240);
        const OktRect tile{top, left, std::min<int16_t>(int16_t(top + 240), kHeight),
                           std::min<int16_t>(int16_t(left + 240), kWidth)};
        ASSERT_TRUE(undo_begin_canvas_area(document_, &tile, 7));
        undo_record_of(document_->undo_list.next)->stamp = tick;
        paint(&document_->color_plane, tile, uint32_t(edit + 1));
        states.push_back(read_plane(&document_->color_plane, kHeight, kWidth));
    }
    ASSERT_EQ(list_count(&document_->undo_list), kUndoDefaultLevels);
    for (int undone = 1; undone <= kUndoDefaultLevels; ++undone) {
        undo_perform(0);
        ASSERT_TRUE(read_plane(&document_->color_plane, kHeight, kWidth) == states[kEdits - undone])
            << "after undo " << undone;
    }
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
}

// Giving up a step for memory follows the same order, whichever pool record
// a step happens to use.
TEST_F(UndoPoolTest, DiscardOldestWithinOneTickGivesUpTheFirstOpened)
{
    UndoRecord* dropped = open_step(document_, 1);
    UndoRecord* oldest = open_step(document_, 1);
    undo_record_free(&dropped->link);
    UndoRecord* newer = open_step(document_, 1); // takes the record given back
    UndoRecord* newest = open_step(document_, 1);
    ASSERT_EQ(newer, dropped);
    EXPECT_TRUE(undo_discard_oldest());
    EXPECT_FALSE(on_list(&document_->undo_list, oldest));
    EXPECT_TRUE(on_list(&document_->undo_list, newer));
    EXPECT_TRUE(undo_discard_oldest());
    EXPECT_FALSE(on_list(&document_->undo_list, newer));
    EXPECT_TRUE(on_list(&document_->undo_list, newest));
}

TEST_F(UndoPoolTest, LoweringLevelsGivesUpTheOldestStepsAndRaisingAddsEmptyRecords)
{
    const uint32_t stamps[] = {5, 1, 4, 2, 3};
    UndoRecord* records[5];
    for (int i = 0; i < 5; ++i)
        records[i] = open_step(document_, stamps[i]);
    undo_set_levels(2);
    EXPECT_EQ(undo_levels(), 2);
    EXPECT_EQ(list_count(&document_->undo_list), 2);
    EXPECT_TRUE(on_list(&document_->undo_list, records[0])); // stamps 5 and 4 stay
    EXPECT_TRUE(on_list(&document_->undo_list, records[2]));
    EXPECT_EQ(undo_pool_free_count(), 0);

    undo_set_levels(4);
    EXPECT_EQ(undo_levels(), 4);
    EXPECT_EQ(undo_pool_free_count(), 2);
    EXPECT_EQ(list_count(&document_->undo_list), 2);
}

TEST_F(UndoPoolTest, LevelsOutsideOneToThirtyTwoChangeNothing)
{
    for (int16_t levels : {int16_t(0), int16_t(-1), int16_t(33)}) {
        undo_set_levels(levels);
        EXPECT_EQ(undo_levels(), 5) << levels;
    }
    undo_set_levels(32);
    EXPECT_EQ(undo_levels(), 32);
    EXPECT_EQ(undo_pool_free_count(), 32);
}

TEST_F(UndoPoolTest, StoredLevelsAreLimited)
{
    const uint8_t many = 100, none = 0;
    load_undo_levels(&many);
    EXPECT_EQ(undo_levels(), 32);
    load_undo_levels(&none); // refused: the pool keeps its records
    EXPECT_EQ(undo_levels(), 32);
    load_undo_levels(nullptr);
    EXPECT_EQ(undo_levels(), 5);
    int16_t count = 9;
    set_undo_levels(&count);
    int16_t stored = 0;
    get_undo_levels(&stored);
    EXPECT_EQ(stored, 9);
    EXPECT_EQ(undo_levels(), 9);
}

TEST_F(UndoPoolTest, DiscardOldestSparesRecordsBeingBuilt)
{
    UndoRecord* building = open_step(document_, 1);
    UndoRecord* older = open_step(document_, 2);
    UndoRecord* newest = open_step(document_, 3);
    building->building = 1;
    EXPECT_TRUE(undo_discard_oldest());
    EXPECT_FALSE(on_list(&document_->undo_list, older));
    EXPECT_TRUE(on_list(&document_->undo_list, building));
    EXPECT_TRUE(on_list(&document_->undo_list, newest));
    building->building = 0;
    EXPECT_TRUE(undo_discard_oldest());
    EXPECT_TRUE(undo_discard_oldest());
    EXPECT_FALSE(undo_discard_oldest());
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
}

TEST_F(UndoPoolTest, ReleaseFreesHeldLayersByKind)
{
    // Kind 4 holds the removed layer; kind 3 only names the added one.
    FloaterRecord* held = layer_new_image(10, 10, 0);
    FloaterRecord* named = layer_new_image(10, 10, 0);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(named, nullptr);
    ASSERT_TRUE(undo_begin(document_, 4, 33));
    undo_record_of(document_->undo_list.next)->layer = held;
    ASSERT_TRUE(undo_begin(document_, 3, 31));
    UndoRecord* added = undo_record_of(document_->undo_list.next);
    added->layer = named;
    undo_record_free(document_->undo_list.next);
    EXPECT_EQ(named->color_plane.valid, 1); // still alive
    free_floater(named);
    // The kind-4 record frees its layer when the document's history goes.
}

TEST_F(UndoPoolTest, ObjectEntriesAreAppendedToTheNewestRecord)
{
    FloaterRecord* layer = layer_new_image(300, 300, 0);
    ASSERT_NE(layer, nullptr);
    CircularList list;
    list_init(&list);
    list_insert_after(&list, layer);
    UndoRecord* record = undo_begin_objects(264);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, 30);
    EXPECT_TRUE(undo_note_object_order(layer, 3, -4));
    EXPECT_TRUE(undo_note_object_deleted(layer, nullptr));
    EXPECT_TRUE(list_is_empty(&list));
    ASSERT_EQ(list_count(&record->object_entries), 2);
    const auto* moved = reinterpret_cast<UndoMovedEntry*>(record->object_entries.next);
    EXPECT_EQ(moved->type, UNDO_ENTRY_MOVED);
    EXPECT_EQ(moved->dh, 3);
    EXPECT_EQ(moved->dv, -4);
    const auto* removed = reinterpret_cast<UndoLinkEntry*>(record->object_entries.next->next);
    EXPECT_EQ(removed->type, UNDO_ENTRY_REMOVED);
    EXPECT_EQ(removed->position, &list);

    // Pixels of a rectangle outside the layer add nothing and succeed.
    UndoPixelsRequest request{layer, OktRect{400, 400, 500, 500}, 1, 0, 1, 0, 0};
    EXPECT_TRUE(undo_note_layer_pixels(request));
    EXPECT_EQ(list_count(&record->object_entries), 2);
    request.rect = OktRect{0, 0, 100, 100};
    EXPECT_TRUE(undo_note_layer_pixels(request));
    ASSERT_EQ(list_count(&record->object_entries), 3);
    const auto* pixels = reinterpret_cast<UndoPixelsEntry*>(record->object_entries.previous);
    EXPECT_TRUE(pixels->colour.cells[0].flags & CELL_IN_UNDO);
    EXPECT_FALSE(pixels->colour.cells[1].flags & CELL_IN_UNDO);
    // Releasing the record frees the removed layer with its entries.
}

} // namespace
