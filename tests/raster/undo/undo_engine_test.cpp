// Undo and redo of pixel steps on the canvas and on a layer, with and without
// the swap file (copy on write), refused exchanges, and the openers' failure
// paths.
#include <vector>

#include <gtest/gtest.h>

#include "layers/floater_lifecycle.h"
#include "platform/okt_memory.h"
#include "raster/swap_file.h"
#include "raster/undo/undo_kinds.h"
#include "script/script_registry.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "tests/raster/undo/undo_fixture.h"

namespace {

constexpr OktRect kStroke{100, 150, 420, 530}; // crosses six of the nine tiles
constexpr OktRect kCanvas{0, 0, 600, 700};

// Runs with the swap file open (snapshots share stored copies) or closed (copies).
class UndoEngineTest : public UndoTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        if (GetParam()) {
            ASSERT_TRUE(open_swap_file(0));
        }
        ASSERT_EQ(swap_file_is_open(), GetParam());
    }
    void TearDown() override
    {
        g_front_document = nullptr;
        token_recorder().detach();
        picture_release(document_);
        document_ = nullptr;
        if (GetParam())
            close_swap_file();
        undo_set_levels(kUndoDefaultLevels);
        undo_pool_close();
        TileStoreTest::TearDown();
    }
};

TEST_P(UndoEngineTest, CanvasStrokeUndoesAndRedoesBitForBit)
{
    paint(&document_->color_plane, kCanvas, 1);
    const std::vector<uint32_t> before = read_plane(&document_->color_plane, kHeight, kWidth);

    ASSERT_TRUE(undo_begin_canvas_area(document_, &kStroke, 7));
    paint(&document_->color_plane, kStroke, 2);
    undo_close_step();
    const std::vector<uint32_t> after = read_plane(&document_->color_plane, kHeight, kWidth);
    ASSERT_NE(before, after);

    UndoRecord* record = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(record->kind, 1);
    EXPECT_EQ(record->copy_on_write, 0);
    // After closing, exactly the tiles of the stroke are held: rows 0..1, columns 0..2.
    for (int16_t row = 0; row < 3; ++row)
        for (int16_t column = 0; column < 3; ++column)
            EXPECT_EQ((record->colour_snapshot.cells[row * 3 + column].flags & CELL_IN_UNDO) != 0, row < 2)
                << row << "," << column;

    EXPECT_TRUE(undo_perform(0));
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_EQ(list_count(&document_->redo_list), 1);
    EXPECT_EQ(document_->changed, 1);
    EXPECT_EQ(recorded_tokens(), (std::vector<int16_t>{kUndoToken}));

    EXPECT_TRUE(redo_perform());
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), after);
    EXPECT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_TRUE(list_is_empty(&document_->redo_list));
    EXPECT_EQ(recorded_tokens(), (std::vector<int16_t>{kUndoToken, kRedoToken}));

    undo_perform(0);
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), before);
}

TEST_P(UndoEngineTest, TilesSavedBeforeEachWriteUndo)
{
    // The row writers' protocol: a whole-canvas step with nothing saved, each
    // tile saved just before its first write.
    paint(&document_->color_plane, kCanvas, 3);
    const std::vector<uint32_t> before = read_plane(&document_->color_plane, kHeight, kWidth);
    ASSERT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr));
    UndoRecord* record = undo_record_of(document_->undo_list.next);
    for (int16_t row = 0; row < 2; ++row)
        for (int16_t column = 0; column < 3; ++column)
            undo_save_tile_before_write(&document_->color_plane, column, row, 1, nullptr);
    EXPECT_EQ(undo_failure_count(), 0);
    paint(&document_->color_plane, kStroke, 4);
    // Saving a tile again in the same step keeps the content before the step.
    undo_save_tile_before_write(&document_->color_plane, 1, 1, 1, nullptr);
    EXPECT_TRUE(record->colour_snapshot.cells[1 * 3 + 1].flags & CELL_IN_UNDO);
    EXPECT_FALSE(record->colour_snapshot.cells[2 * 3 + 1].flags & CELL_IN_UNDO);
    undo_close_step();
    undo_perform(0);
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), before);
}

TEST_P(UndoEngineTest, LayerStrokeUndoesAndRedoes)
{
    FloaterRecord* layer = layer_new_image(500, 480, 0x00FFFFFFu);
    ASSERT_NE(layer, nullptr);
    layer->h = 40;
    layer->v = 30;
    document_->current_floater = layer;
    const OktRect whole{0, 0, 500, 480};
    paint(&layer->color_plane, whole, 5);
    const std::vector<uint32_t> before = read_plane(&layer->color_plane, 500, 480);

    const OktRect stroke{10, 200, 300, 470};
    ASSERT_TRUE(undo_begin_layer_area(document_, &stroke, 7));
    UndoRecord* record = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(record->is_layer, 1);
    EXPECT_EQ(record->target, layer);
    EXPECT_EQ(record->saved_height, 500);
    EXPECT_EQ(record->saved_width, 480);
    EXPECT_EQ(record->saved_origin_h, 40);
    EXPECT_EQ(record->saved_origin_v, 30);
    paint(&layer->color_plane, stroke, 6);
    undo_close_step();
    const std::vector<uint32_t> after = read_plane(&layer->color_plane, 500, 480);

    undo_perform(0);
    EXPECT_EQ(read_plane(&layer->color_plane, 500, 480), before);
    redo_perform();
    EXPECT_EQ(read_plane(&layer->color_plane, 500, 480), after);

    document_->current_floater = nullptr;
    g_front_document = nullptr;
    picture_release(document_); // frees the step before the layer it names
    document_ = nullptr;
    free_floater(layer);
}

TEST_P(UndoEngineTest, UnwrittenStepHoldsNothingAfterClosing)
{
    paint(&document_->color_plane, kCanvas, 8);
    ASSERT_TRUE(undo_begin_canvas_area(document_, nullptr, 7));
    undo_close_step();
    const UndoRecord* record = undo_record_of(document_->undo_list.next);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(record->colour_snapshot.cells[i].flags & CELL_IN_UNDO, GetParam() ? 0u : CELL_IN_UNDO) << i;
    EXPECT_EQ(document_->color_plane.snapshot, nullptr);
}

TEST_P(UndoEngineTest, SavingAnAreaAgainKeepsTheContentBeforeTheStep)
{
    paint(&document_->color_plane, kCanvas, 12);
    const std::vector<uint32_t> before = read_plane(&document_->color_plane, kHeight, kWidth);
    ASSERT_TRUE(undo_begin_canvas_area(document_, &kStroke, 7));
    paint(&document_->color_plane, kStroke, 13);
    ASSERT_TRUE(undo_save_canvas_area(document_, &kStroke, 0));
    paint(&document_->color_plane, kStroke, 14);
    undo_perform(0);
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), before);
}

TEST_P(UndoEngineTest, GivingUpAnOpenStepLeavesTheLiveGridWhole)
{
    paint(&document_->color_plane, kCanvas, 15);
    ASSERT_TRUE(undo_begin_canvas_area(document_, nullptr, 7));
    paint(&document_->color_plane, OktRect{0, 0, 10, 10}, 16);
    const std::vector<uint32_t> current = read_plane(&document_->color_plane, kHeight, kWidth);
    undo_record_free(document_->undo_list.next);
    EXPECT_EQ(document_->color_plane.snapshot, nullptr);
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), current);
}

INSTANTIATE_TEST_SUITE_P(SwapFile, UndoEngineTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& swap_open) {
                             return swap_open.param ? "Open" : "Closed";
                         });

// Everything undo and redo change besides the picture.
struct History {
    int32_t undo_steps, redo_steps;
    const CircularList *newest_undo, *newest_redo;
    uint8_t changed;
    EditMenuState menu;
    std::vector<int16_t> tokens;
    std::vector<uint32_t> pixels;
};

History history_of(DocumentRecord* document)
{
    return {list_count(&document->undo_list),
            list_count(&document->redo_list),
            document->undo_list.next,
            document->redo_list.next,
            document->changed,
            edit_menu_state(),
            recorded_tokens(),
            read_plane(&document->color_plane, document->height, document->width)};
}

void expect_same_item(const EditMenuItem& got, const EditMenuItem& want, const char* item)
{
    EXPECT_EQ(got.enabled, want.enabled) << item;
    EXPECT_EQ(got.prefix, want.prefix) << item;
    EXPECT_EQ(got.label, want.label) << item;
    EXPECT_EQ(got.named, want.named) << item;
}

void expect_same_history(const History& got, const History& want)
{
    EXPECT_EQ(got.undo_steps, want.undo_steps);
    EXPECT_EQ(got.redo_steps, want.redo_steps);
    EXPECT_EQ(got.newest_undo, want.newest_undo);
    EXPECT_EQ(got.newest_redo, want.newest_redo);
    EXPECT_EQ(got.changed, want.changed);
    expect_same_item(got.menu.undo, want.menu.undo, "Undo item");
    expect_same_item(got.menu.redo, want.menu.redo, "Redo item");
    EXPECT_EQ(got.menu.command_100_enabled, want.menu.command_100_enabled);
    EXPECT_EQ(got.tokens, want.tokens);
    EXPECT_TRUE(got.pixels == want.pixels) << "the picture changed";
}

// The state a refused exchange is checked against: not changed since saved,
// the menus up to date, nothing recorded.
History settled_history(DocumentRecord* document)
{
    document->changed = 0;
    update_edit_menu();
    clear_recorded_tokens();
    return history_of(document);
}

// A step of a kind whose objects do not exist yet (mosaic tiles) is refused,
// and nothing may look undone, with or without the discard flag.
TEST_F(UndoTest, RefusedUndoLeavesTheHistoryAsItWas)
{
    paint(&document_->color_plane, kCanvas, 17);
    ASSERT_TRUE(undo_begin_canvas_area(document_, &kStroke, 7));
    paint(&document_->color_plane, kStroke, 18);
    ASSERT_TRUE(undo_begin_canvas_area(document_, &kStroke, 7));
    paint(&document_->color_plane, kStroke, 19);
    undo_close_step();
    undo_record_of(document_->undo_list.next)->kind = UNDO_TILES_LAID;
    const History before = settled_history(document_);
    ASSERT_EQ(before.undo_steps, 2);

    for (const uint8_t discard : {uint8_t(0), uint8_t(1)}) {
        EXPECT_FALSE(undo_perform(discard)) << int(discard);
        expect_same_history(history_of(document_), before);
    }
}

TEST_F(UndoTest, RefusedRedoLeavesTheHistoryAsItWas)
{
    paint(&document_->color_plane, kCanvas, 20);
    for (uint32_t seed = 21; seed <= 22; ++seed) {
        ASSERT_TRUE(undo_begin_canvas_area(document_, &kStroke, 7));
        paint(&document_->color_plane, kStroke, seed);
    }
    ASSERT_TRUE(undo_perform(0));
    ASSERT_TRUE(undo_perform(0));
    // The newest undone step now stands for mosaic tiles, so redoing it is refused.
    undo_record_of(document_->redo_list.next)->kind = UNDO_TILES_LAID;
    const History before = settled_history(document_);
    ASSERT_EQ(before.redo_steps, 2);

    EXPECT_FALSE(redo_perform());
    expect_same_history(history_of(document_), before);
}

// An exchange that fails (a tile of the kept layer copy cannot be read) is
// treated as a refused one.
TEST_F(UndoTest, FailedUndoLeavesTheHistoryAsItWas)
{
    const OktRect whole{0, 0, 480, 240};
    FloaterRecord* layer = layer_new_image(480, 240, 0);
    ASSERT_NE(layer, nullptr);
    paint(&layer->color_plane, whole, 24);
    ASSERT_TRUE(undo_begin_layer_copy(document_, layer, 331));
    paint(&layer->color_plane, whole, 25);
    undo_close_step();
    UndoRecord* record = undo_record_of(document_->undo_list.next);
    make_unreadable(&record->layer_copy, 0, 1);
    const std::vector<uint32_t> pixels = read_plane(&layer->color_plane, 480, 240);
    const History before = settled_history(document_);

    EXPECT_FALSE(undo_perform(0));
    expect_same_history(history_of(document_), before);
    EXPECT_TRUE(read_plane(&layer->color_plane, 480, 240) == pixels);
    undo_record_free(&record->link);
    free_floater(layer);
}

// Applying a layer mask: the step keeps the mask the command takes away
// from the layer, and undo and redo move it between the layer and the step
// along with the pixels.
TEST_F(UndoTest, LayerCopyKeepsTheLayerMaskForUndoAndRedo)
{
    int mask_stand_in = 0; // the mask record itself is never looked into here
    FloaterRecord* layer = layer_new_image(240, 240, 0);
    ASSERT_NE(layer, nullptr);
    layer->layer_mask = &mask_stand_in;

    ASSERT_TRUE(undo_begin_layer_copy(document_, layer, 331));
    UndoRecord* record = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(record->saved_layer_mask, &mask_stand_in);
    layer->layer_mask = nullptr; // what the apply command does next
    undo_close_step();

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(layer->layer_mask, &mask_stand_in);
    EXPECT_EQ(record->saved_layer_mask, nullptr);
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(layer->layer_mask, nullptr);
    EXPECT_EQ(record->saved_layer_mask, &mask_stand_in);

    record->saved_layer_mask = nullptr; // not a real record: nothing to free
    undo_record_free(&record->link);
    free_floater(layer);
}

// Every kept plane must be saved: a colour tile that cannot be saved fails the
// opening, although the second plane saved after it succeeds.
TEST_F(UndoTest, APlaneThatCannotBeSavedFailsTheOpener)
{
    ASSERT_TRUE(
        tile_grid_init_like(&document_->second_plane, document_, kWidth, kHeight, &document_->color_plane));
    paint(&document_->second_plane, kCanvas, 23);
    ASSERT_TRUE(undo_begin_canvas_area(document_, &kStroke, 7));
    ASSERT_EQ(undo_record_of(document_->undo_list.next)->keeps_plane2, 1);
    undo_close_step();
    const UndoRecord* earlier = undo_record_of(document_->undo_list.next);

    make_unreadable(&document_->color_plane, 1, 1);
    EXPECT_FALSE(undo_begin_canvas_area(document_, &kStroke, 7));
    EXPECT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_record_of(document_->undo_list.next), earlier);
    EXPECT_EQ(undo_pool_free_count(), kUndoDefaultLevels - 1);
}

// `count` canvas steps, each painting the stroke anew, the last two undone.
void steps_with_two_undone(DocumentRecord* document, int count)
{
    for (int seed = 1; seed <= count; ++seed) {
        ASSERT_TRUE(undo_begin_canvas_area(document, &kStroke, 7));
        paint(&document->color_plane, kStroke, uint32_t(seed));
    }
    undo_perform(0);
    undo_perform(0);
}

// The redo steps go once a new step is kept; a step dropped before that (a
// cancelled command discarding it) gives them back, in their order.
TEST_F(UndoTest, RedoListGoesOnlyOnceANewStepIsKept)
{
    ASSERT_NO_FATAL_FAILURE(steps_with_two_undone(document_, 3));
    EXPECT_EQ(list_count(&document_->undo_list), 1);
    ASSERT_EQ(list_count(&document_->redo_list), 2);
    CircularList* const nearest = document_->redo_list.next;
    CircularList* const farthest = document_->redo_list.previous;
    const std::vector<uint32_t> before = read_plane(&document_->color_plane, kHeight, kWidth);

    ASSERT_TRUE(undo_begin_canvas_area(document_, &kStroke, 7));
    EXPECT_TRUE(list_is_empty(&document_->redo_list)) << "nothing to redo while the step is open";
    paint(&document_->color_plane, kStroke, 9);
    undo_perform(1);
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), before);
    EXPECT_EQ(list_count(&document_->undo_list), 1);
    ASSERT_EQ(list_count(&document_->redo_list), 2);
    EXPECT_EQ(document_->redo_list.next, nearest);
    EXPECT_EQ(document_->redo_list.previous, farthest);
    // A step freed before it was kept (its rows could not be had) does the same.
    ASSERT_TRUE(undo_begin_canvas_area(document_, &kStroke, 7));
    undo_record_free(document_->undo_list.next);
    EXPECT_EQ(list_count(&document_->redo_list), 2);
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(list_count(&document_->undo_list), 2);

    // Discarding a kept step leaves the redo list as it was.
    undo_perform(1);
    EXPECT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(list_count(&document_->redo_list), 1);

    ASSERT_TRUE(undo_begin_canvas_area(document_, &kStroke, 7));
    undo_close_step();
    EXPECT_TRUE(list_is_empty(&document_->redo_list));
    EXPECT_EQ(list_count(&document_->undo_list), 2);
    EXPECT_EQ(undo_pool_free_count(), kUndoDefaultLevels - 2);
}

// With every record taken, the farthest redo step makes room for a new one:
// kept, it costs no step to undo; dropped, the nearer redo steps come back.
TEST_F(UndoTest, AFullPoolGivesUpTheFarthestRedoStepForANewOne)
{
    ASSERT_NO_FATAL_FAILURE(steps_with_two_undone(document_, kUndoDefaultLevels));
    ASSERT_EQ(undo_pool_free_count(), 0);
    CircularList* const nearest = document_->redo_list.next;

    ASSERT_TRUE(undo_begin_canvas_area(document_, &kStroke, 7));
    undo_perform(1);
    EXPECT_EQ(list_count(&document_->undo_list), kUndoDefaultLevels - 2);
    ASSERT_EQ(list_count(&document_->redo_list), 1);
    EXPECT_EQ(document_->redo_list.next, nearest);

    ASSERT_TRUE(undo_begin_canvas_area(document_, &kStroke, 7));
    undo_close_step();
    EXPECT_EQ(list_count(&document_->undo_list), kUndoDefaultLevels - 1);
    EXPECT_TRUE(list_is_empty(&document_->redo_list));
}

// Short of memory, the steps to redo that an open step set aside go before
// any step to undo, the farthest first.
TEST_F(UndoTest, MemoryShortGivesUpTheSetAsideRedoStepsFirst)
{
    ASSERT_NO_FATAL_FAILURE(steps_with_two_undone(document_, 3));
    CircularList* const nearest = document_->redo_list.next;
    ASSERT_TRUE(undo_begin_canvas_area(document_, &kStroke, 7));
    EXPECT_TRUE(undo_discard_oldest());
    EXPECT_EQ(list_count(&document_->undo_list), 2);
    undo_perform(1);
    ASSERT_EQ(list_count(&document_->redo_list), 1);
    EXPECT_EQ(document_->redo_list.next, nearest);
}

TEST_F(UndoTest, UndoOffOpensNothing)
{
    document_->undo_off = 1;
    EXPECT_FALSE(undo_begin_canvas_area(document_, &kStroke, 7));
    EXPECT_FALSE(undo_begin(document_, 2, 7));
    EXPECT_EQ(undo_begin_objects(264), nullptr);
    EXPECT_FALSE(undo_note_group(nullptr));
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_EQ(undo_pool_free_count(), kUndoDefaultLevels);
}

TEST_F(UndoTest, LayerAreaNeedsARasterLayer)
{
    EXPECT_FALSE(undo_begin_layer_area(document_, nullptr, 7)); // no current layer
    FloaterRecord* layer = layer_new_image(100, 100, 0);
    ASSERT_NE(layer, nullptr);
    document_->current_floater = layer;
    layer->type = kFloaterText;
    EXPECT_FALSE(undo_begin_layer_area(document_, nullptr, 7));
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    layer->type = kFloaterWaterColor;
    EXPECT_TRUE(undo_begin_layer_area(document_, nullptr, 7));
    undo_perform(1);
    layer->type = kFloaterImage;
    document_->current_floater = nullptr;
    free_floater(layer);
}

TEST_F(UndoTest, FailedSnapshotAllocationLeavesNoHalfStep)
{
    paint(&document_->color_plane, kCanvas, 9);
    ASSERT_TRUE(undo_begin_canvas_area(document_, &kStroke, 7));
    const UndoRecord* first = undo_record_of(document_->undo_list.next);
    const int32_t free_before = undo_pool_free_count();

    OktSetMemoryBudget(OktLiveBytes());
    EXPECT_FALSE(undo_begin_canvas_area(document_, &kStroke, 7));
    OktSetMemoryBudget(0);

    EXPECT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_record_of(document_->undo_list.next), first);
    EXPECT_EQ(undo_pool_free_count(), free_before);
    EXPECT_EQ(document_->color_plane.snapshot, nullptr);
}

TEST_F(UndoTest, WriteWithoutAStepRaisesTheFailureCounter)
{
    undo_save_tile_before_write(&document_->color_plane, 0, 0, 1, nullptr);
    undo_save_tile_before_write(&document_->color_plane, 1, 0, 1, nullptr);
    EXPECT_EQ(undo_failure_count(), 2);
    // Without the save flag the tile is only made writable.
    undo_save_tile_before_write(&document_->color_plane, 2, 0, 0, nullptr);
    EXPECT_EQ(undo_failure_count(), 2);
    ASSERT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr));
    EXPECT_EQ(undo_failure_count(), 0);
}

TEST_F(UndoTest, LayerCopyKeepsEveryRow)
{
    FloaterRecord* layer = layer_new_image(250, 260, 0);
    ASSERT_NE(layer, nullptr);
    paint(&layer->color_plane, OktRect{0, 0, 250, 260}, 11);
    ASSERT_TRUE(undo_begin_layer_copy(document_, layer, 330));
    UndoRecord* record = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(record->kind, 40);
    EXPECT_EQ(record->layer, layer);
    ASSERT_EQ(record->layer_copy.columns, 2);
    ASSERT_EQ(record->layer_copy.rows, 2);
    EXPECT_EQ(read_plane(&record->layer_copy, 480, 480), read_plane(&layer->color_plane, 480, 480));
    undo_record_free(&record->link);
    EXPECT_EQ(record->layer_copy.valid, 0);
    free_floater(layer);
}

TEST_F(UndoTest, EditMenuNamesTheNewestSteps)
{
    ASSERT_TRUE(undo_begin(document_, 23, 31)); // a resolution step: its exchange is built
    UndoRecord* record = undo_record_of(document_->undo_list.next);
    record->has_alternate = 1;
    update_edit_menu();
    EXPECT_EQ(edit_menu_state().undo.enabled, 1);
    EXPECT_EQ(edit_menu_state().undo.prefix, 68);
    EXPECT_EQ(edit_menu_state().undo.label, 11);
    EXPECT_EQ(edit_menu_state().redo.enabled, 0);
    EXPECT_EQ(edit_menu_state().redo.prefix, 392); // "Can't Redo"

    undo_perform(0); // updates the menu itself
    EXPECT_EQ(edit_menu_state().undo.enabled, 0);
    EXPECT_EQ(edit_menu_state().redo.prefix, 69);
    EXPECT_EQ(edit_menu_state().redo.label, 7);

    barrier_redo = record;
    update_edit_menu();
    EXPECT_EQ(edit_menu_state().redo.enabled, 0);
}

TEST_F(UndoTest, ScriptCommandsAnswerHandled)
{
    ASSERT_TRUE(undo_begin_canvas_area(document_, &kStroke, 7));
    const ScriptOp operations[] = {kScriptOpRegister, kScriptOpParseText, kScriptOpPrintText,
                                   kScriptOpDescribe};
    for (ScriptOp operation : operations) {
        EXPECT_EQ(script_undo(operation, nullptr, nullptr, ScriptContext{}, 0), 1) << operation;
        EXPECT_EQ(script_redo(operation, nullptr, nullptr, ScriptContext{}, 0), 1) << operation;
    }
    EXPECT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(script_undo(kScriptOpExecute, nullptr, nullptr, ScriptContext{}, 0), 1);
    EXPECT_EQ(list_count(&document_->redo_list), 1);
    EXPECT_EQ(script_redo(kScriptOpExecute, nullptr, nullptr, ScriptContext{}, 0), 1);
    EXPECT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_TRUE(list_is_empty(&document_->redo_list));
}

} // namespace
