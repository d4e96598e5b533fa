// The layer-tree kinds of undo steps on a real document: each step is made
// as its command would leave it, then undone, redone and undone again, the
// tree compared as text after each exchange. Layers a record holds when it
// is released are freed with it (the sanitizer build checks that).
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "layers/floater_tree.h"
#include "platform/okt_memory.h"
#include "raster/undo/undo_kinds.h"
#include "tests/raster/undo/undo_fixture.h"

namespace {

constexpr int16_t kLabel = 33;

class UndoLayerTreeTest : public UndoTest {
  protected:
    static FloaterRecord* named(FloaterRecord* record, const char* name)
    {
        record->name[0] = uint8_t(std::char_traits<char>::length(name));
        std::copy(name, name + record->name[0], record->name + 1);
        return record;
    }
    static FloaterRecord* layer(const char* name)
    {
        FloaterRecord* record = layer_new_image(1, 1, 0xFF000000u);
        EXPECT_NE(record, nullptr);
        return named(record, name);
    }
    // A group is a head-only record.
    static FloaterRecord* group(const char* name)
    {
        auto* record = new (OktNewPtrClear(int32_t(sizeof(FloaterRecord)))) FloaterRecord{};
        record->type = kFloaterGroup;
        record->expanded = 1;
        for (CircularList* list :
             {&record->floaters, &record->paths, &record->annotations, &record->user_masks})
            list_init(list);
        return named(record, name);
    }
    // Links `child` in front of the other children of `parent`.
    static FloaterRecord* link(FloaterRecord* parent, FloaterRecord* child)
    {
        list_insert_after(parent->floaters.previous, child);
        return child;
    }
    static void add_order_entry(UndoRecord* record, FloaterRecord* layer, FloaterRecord* other)
    {
        auto* entry = new (OktNewPtrClear(int32_t(sizeof(UndoOrderEntry)))) UndoOrderEntry{};
        entry->layer = layer;
        entry->predecessor = other;
        list_insert_after(record->order_entries.previous, &entry->link);
    }

    // The tree back to front as text: names, a container's children in
    // brackets after it, and with `marks` a '*' after each selected floater.
    // (The exchanges set selected flags as they make layers current but never
    // clear another's, so round trips compare the tree without them.)
    static std::string tree_of(FloaterRecord* container, bool marks)
    {
        std::string text;
        for (CircularList* node = container->floaters.next; node != &container->floaters; node = node->next) {
            auto* floater = static_cast<FloaterRecord*>(node);
            if (!text.empty())
                text += ' ';
            text.append(reinterpret_cast<const char*>(floater->name + 1), floater->name[0]);
            if (marks && floater->selected)
                text += '*';
            if (floater->type == kFloaterGroup || !list_is_empty(&floater->floaters))
                text += '(' + tree_of(floater, marks) + ')';
        }
        return text;
    }
    std::string tree() const { return tree_of(document_, false); }
    std::string marked_tree() const { return tree_of(document_, true); }
    std::string current() const
    {
        const FloaterRecord* floater = document_->current_floater;
        return floater ? std::string(reinterpret_cast<const char*>(floater->name + 1), floater->name[0])
                       : "canvas";
    }

    UndoRecord* open(int16_t kind)
    {
        EXPECT_TRUE(undo_begin(document_, kind, kLabel));
        UndoRecord* record = undo_newest_record();
        EXPECT_NE(record, nullptr);
        return record;
    }

    struct State {
        std::string tree;
        std::string current;
    };
    State state() const { return {tree(), current()}; }
    void expect_state(const State& expected, const char* when) const
    {
        EXPECT_EQ(tree(), expected.tree) << when;
        EXPECT_EQ(current(), expected.current) << when;
    }

    // Undo, redo, undo: the tree alternates between `before` and the state
    // after the command, the record between its kind and `flipped`.
    void expect_round_trips(UndoRecord* record, const State& before, int16_t flipped)
    {
        const State after = state();
        const int16_t kind = record->kind;
        ASSERT_TRUE(undo_perform(0));
        expect_state(before, "undone");
        EXPECT_EQ(record->kind, flipped);
        ASSERT_TRUE(redo_perform());
        expect_state(after, "redone");
        EXPECT_EQ(record->kind, kind);
        ASSERT_TRUE(undo_perform(0));
        expect_state(before, "undone again");
    }
};

TEST_F(UndoLayerTreeTest, AddedLayerLeavesAndComesBack)
{
    link(document_, layer("A"));
    FloaterRecord* b = link(document_, layer("B"));
    set_current_floater(document_, b);
    const State before = state();
    UndoRecord* record = open(UNDO_LAYER_ADDED);
    FloaterRecord* added = link(document_, layer("L"));
    record->neighbour = added;
    set_current_floater(document_, added);
    expect_round_trips(record, before, UNDO_LAYER_REMOVED);
    EXPECT_EQ(record->layer, added); // held by the step now
}

TEST_F(UndoLayerTreeTest, TheMaskingControlsOfALayerComeBackWithIt)
{
    link(document_, layer("A"));
    UndoRecord* record = open(UNDO_LAYER_ADDED);
    record->neighbour = link(document_, layer("L"));
    set_current_floater(document_, record->neighbour);
    document_->current_masking_transparency = 1; // what the controls show for L
    document_->current_masking_inverted = 0;
    ASSERT_TRUE(undo_perform(0));
    document_->current_masking_transparency = 0; // the canvas's
    document_->current_masking_inverted = 1;
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(document_->current_masking_transparency, 1);
    EXPECT_EQ(document_->current_masking_inverted, 0);
}

TEST_F(UndoLayerTreeTest, AnAddedLayerInsideAGroupGivesTheGroupBackItsBounds)
{
    FloaterRecord* g = link(document_, group("G"));
    FloaterRecord* inner = link(g, layer("C"));
    inner->bounds = OktRect{0, 0, 10, 10};
    compute_group_bounds(g);
    UndoRecord* record = open(UNDO_LAYER_ADDED);
    FloaterRecord* added = link(g, layer("L"));
    added->bounds = OktRect{5, 5, 50, 60};
    record->neighbour = added;
    compute_group_bounds(g);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(tree(), "G(C)");
    EXPECT_EQ(current(), "C"); // the layer behind the one taken out
    EXPECT_EQ(g->bounds, (OktRect{0, 0, 10, 10}));
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(tree(), "G(C L)");
    EXPECT_EQ(g->bounds, (OktRect{0, 0, 50, 60}));
}

TEST_F(UndoLayerTreeTest, RemovedLayerComesBackInItsPlace)
{
    FloaterRecord* a = link(document_, layer("A"));
    FloaterRecord* b = link(document_, layer("B"));
    link(document_, layer("C"));
    set_current_floater(document_, b);
    const State before = state();
    UndoRecord* record = open(UNDO_LAYER_REMOVED);
    list_unlink(b);
    record->layer = b;
    record->neighbour = a;
    set_current_floater(document_, a); // the layer behind takes its place
    expect_round_trips(record, before, UNDO_LAYER_ADDED);
}

TEST_F(UndoLayerTreeTest, OrderStepMovesTheLayerBack)
{
    FloaterRecord* a = link(document_, layer("A"));
    link(document_, layer("B"));
    FloaterRecord* c = link(document_, layer("C"));
    const State before = state();
    UndoRecord* record = open(UNDO_LAYER_ORDER);
    // "A to the front": the step keeps A and where it came from.
    list_unlink(a);
    list_insert_after(c, a);
    record->layer = a;
    record->neighbour = static_cast<FloaterRecord*>(static_cast<CircularList*>(&document_->floaters));
    expect_round_trips(record, before, UNDO_LAYER_ORDER);
}

TEST_F(UndoLayerTreeTest, ReplacedLayerSwapsWithItsReplacement)
{
    link(document_, layer("A"));
    FloaterRecord* old_layer = link(document_, layer("B"));
    link(document_, layer("C"));
    set_current_floater(document_, old_layer);
    const State before = state();
    UndoRecord* record = open(UNDO_LAYER_REPLACED);
    FloaterRecord* replacement = layer("R");
    list_insert_after(old_layer, replacement);
    list_unlink(old_layer);
    record->layer = old_layer;
    record->neighbour = replacement;
    set_current_floater(document_, replacement);
    expect_round_trips(record, before, UNDO_LAYER_REPLACED);
}

TEST_F(UndoLayerTreeTest, FloatedPixelsAndTheirLayerGoBackTogether)
{
    const OktRect area{0, 0, 240, 240};
    paint(&document_->color_plane, area, 1);
    const std::vector<uint32_t> canvas_before = read_plane(&document_->color_plane, kHeight, kWidth);
    const State before = state();
    UndoRecord* record = open(UNDO_PIXELS_LAYER_ADDED);
    ASSERT_TRUE(undo_save_canvas_area(document_, &area, 0));
    paint(&document_->color_plane, area, 2); // the floated area cleared
    const std::vector<uint32_t> canvas_after = read_plane(&document_->color_plane, kHeight, kWidth);
    FloaterRecord* floated = link(document_, layer("F"));
    record->neighbour = floated;
    set_current_floater(document_, floated);
    undo_close_step();

    const State after = state();
    ASSERT_TRUE(undo_perform(0));
    expect_state(before, "undone");
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), canvas_before);
    EXPECT_EQ(record->kind, UNDO_PIXELS_LAYER_REMOVED);
    ASSERT_TRUE(redo_perform());
    expect_state(after, "redone");
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), canvas_after);
    EXPECT_EQ(record->kind, UNDO_PIXELS_LAYER_ADDED);
}

TEST_F(UndoLayerTreeTest, LayerRemovedWithItsPixelsComesBackWithThem)
{
    FloaterRecord* a = link(document_, layer("A"));
    FloaterRecord* b = link(document_, layer("B"));
    set_current_floater(document_, b);
    const State before = state();
    UndoRecord* record = open(UNDO_PIXELS_LAYER_REMOVED);
    list_unlink(b);
    record->layer = b;
    record->neighbour = a;
    set_current_floater(document_, a); // the layer behind takes its place
    expect_round_trips(record, before, UNDO_PIXELS_LAYER_ADDED);
}

TEST_F(UndoLayerTreeTest, DroppedLayersComeBackDeselectedAndTheKeptOneCurrent)
{
    FloaterRecord* a = link(document_, layer("A"));
    FloaterRecord* b = link(document_, layer("B"));
    link(document_, layer("C"));
    b->mask_in_use = 1;
    b->mask_inverted = 1;
    set_current_floater(document_, b);
    const State before = {"A B C", "B"};
    // The drop: the entries in tree order; A and B leave the tree for the
    // step, the last entry first, each keeping its predecessor.
    UndoRecord* record = open(UNDO_PIXELS_LAYERS_DROPPED);
    add_order_entry(record, a, nullptr);
    add_order_entry(record, b, nullptr);
    for (CircularList* node = record->order_entries.previous; node != &record->order_entries;
         node = node->previous) {
        auto* entry = reinterpret_cast<UndoOrderEntry*>(node);
        entry->predecessor = static_cast<FloaterRecord*>(entry->layer->previous);
        list_unlink(entry->layer);
        list_insert_after(record->kept_layers.previous, entry->layer);
    }
    record->neighbour = b;
    set_current_floater(document_, nullptr);
    document_->current_masking_transparency = 0;
    document_->current_masking_inverted = 0;
    EXPECT_EQ(tree(), "C");

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(marked_tree(), "A B* C"); // B selected again only as the current floater
    EXPECT_EQ(current(), "B");
    EXPECT_EQ(document_->current_masking_transparency, 1);
    EXPECT_EQ(document_->current_masking_inverted, 1);
    EXPECT_EQ(record->kind, UNDO_PIXELS_LAYERS_BACK);
    ASSERT_TRUE(redo_perform());
    expect_state({"C", "canvas"}, "redone");
    EXPECT_EQ(list_count(&record->kept_layers), 2);
    EXPECT_EQ(record->kind, UNDO_PIXELS_LAYERS_DROPPED);
    ASSERT_TRUE(undo_perform(0));
    expect_state(before, "undone again");
}

TEST_F(UndoLayerTreeTest, SwappedLayersChangePlacesBothWays)
{
    link(document_, layer("A"));
    FloaterRecord* b = link(document_, layer("B"));
    link(document_, layer("C"));
    set_current_floater(document_, b);
    const State before = state();
    UndoRecord* record = open(UNDO_LAYERS_SWAPPED);
    // The step puts X in B's place when exchanged: do it once to make the "after" state.
    FloaterRecord* x = layer("X");
    list_insert_after(record->kept_layers.previous, x);
    add_order_entry(record, x, b);
    record->target = x;
    undo_close_step();
    ASSERT_EQ(undo_swap_record(record), kUndoSwapDone);
    expect_state({"A X C", "X"}, "swapped");
    // The record now holds the way back; the engine takes it from here.
    expect_round_trips(record, before, UNDO_LAYERS_SWAPPED);
}

TEST_F(UndoLayerTreeTest, GroupStepTakesTheGroupAwayAndPutsItBack)
{
    FloaterRecord* a = link(document_, layer("A"));
    FloaterRecord* b = link(document_, layer("B"));
    link(document_, layer("C"));
    a->bounds = OktRect{0, 0, 10, 10};
    b->bounds = OktRect{20, 20, 30, 30};
    const State before = {"A B C", "canvas"};
    a->selected = b->selected = 1;
    // The group command: G takes A and B, in G's place after nothing.
    UndoRecord* record = open(UNDO_GROUPED);
    FloaterRecord* g = group("G");
    add_order_entry(record, a, static_cast<FloaterRecord*>(a->previous));
    add_order_entry(record, b, a);
    list_unlink(a);
    list_unlink(b);
    list_insert_after(&document_->floaters, g);
    link(g, a);
    link(g, b);
    a->selected = b->selected = 0;
    // What the entries hold is where each member goes on the exchange.
    auto* first = reinterpret_cast<UndoOrderEntry*>(record->order_entries.next);
    auto* second = reinterpret_cast<UndoOrderEntry*>(record->order_entries.previous);
    first->predecessor = static_cast<FloaterRecord*>(static_cast<CircularList*>(&document_->floaters));
    second->predecessor = a;
    record->layer = g;
    compute_group_bounds(g);
    EXPECT_EQ(tree(), "G(A B) C");
    const State after = state();

    ASSERT_TRUE(undo_perform(0));
    expect_state(before, "undone");
    EXPECT_EQ(marked_tree(), "A* B* C"); // the members come back selected
    EXPECT_EQ(record->kind, UNDO_UNGROUPED);
    ASSERT_TRUE(redo_perform());
    expect_state(after, "redone");
    EXPECT_EQ(g->bounds, (OktRect{0, 0, 30, 30}));
    EXPECT_EQ(record->kind, UNDO_GROUPED);
    ASSERT_TRUE(undo_perform(0));
    expect_state(before, "undone again");
    // The record, now of the ungroup kind, owns G and frees it.
}

TEST_F(UndoLayerTreeTest, UngroupStepPutsTheMembersBackIntoTheGroup)
{
    FloaterRecord* g = link(document_, group("G"));
    FloaterRecord* a = link(g, layer("A"));
    FloaterRecord* b = link(g, layer("B"));
    link(document_, layer("C"));
    const State before = state();
    // The ungroup command: the members take G's place, selected; G leaves.
    UndoRecord* record = open(UNDO_UNGROUPED);
    record->layer = g;
    record->neighbour = static_cast<FloaterRecord*>(static_cast<CircularList*>(&document_->floaters));
    FloaterRecord* group_head = static_cast<FloaterRecord*>(static_cast<CircularList*>(&g->floaters));
    add_order_entry(record, a, group_head);
    add_order_entry(record, b, group_head); // B goes back first, so A is not in G yet
    list_unlink(g);
    list_unlink(a);
    list_unlink(b);
    list_insert_after(&document_->floaters, b);
    list_insert_after(&document_->floaters, a);
    a->selected = b->selected = 1;
    EXPECT_EQ(marked_tree(), "A* B* C");
    expect_round_trips(record, before, UNDO_GROUPED);
}

TEST_F(UndoLayerTreeTest, GroupOutAndInExchangeTheGroupAndItsMember)
{
    FloaterRecord* a = link(document_, layer("A"));
    FloaterRecord* g = link(document_, group("G"));
    FloaterRecord* m = link(g, layer("M"));
    link(document_, layer("C"));
    a->selected = 1; // it becomes current on the way
    set_current_floater(document_, m);
    const State before = state();
    UndoRecord* record = open(UNDO_GROUP_OUT);
    add_order_entry(record, g, m);
    record->target = a;
    undo_close_step();
    ASSERT_EQ(undo_swap_record(record), kUndoSwapDone);
    expect_state({"A M C", "A"}, "group out");
    EXPECT_EQ(record->kind, UNDO_GROUP_IN);
    expect_round_trips(record, before, UNDO_GROUP_OUT);
}

TEST_F(UndoLayerTreeTest, StepsThatHoldNoLayerChangeNothing)
{
    link(document_, layer("A"));
    const State before = state();
    for (const int16_t kind : {UNDO_LAYER_ADDED, UNDO_LAYER_REMOVED, UNDO_LAYER_ORDER, UNDO_LAYER_REPLACED,
                               UNDO_UNGROUPED, UNDO_GROUPED}) {
        UndoRecord record{};
        record.kind = kind;
        record.document = document_;
        record.target = document_;
        EXPECT_EQ(undo_swap_record(&record), kUndoSwapDone) << kind;
        expect_state(before, "no layer");
    }
}

} // namespace
