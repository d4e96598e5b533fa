// The layers list's row model: row order and depth, the queries through the
// rows, nested walks, the scroll rule, the selection summaries, the lock
// rule and the bulk selection operations.
#include "layers/layer_rows.h"

#include <string>

#include <gtest/gtest.h>

#include "palettes/thumb_list.h"
#include "raster/undo/undo_record.h"
#include "tests/layers/front_document_fixture.h"

namespace {

// Checks how the layers list turns a document's tree of floaters into rows, and what the queries
// and bulk operations make of those rows. Most tests build a small tree in the front document,
// adding from back to front, and then compare row numbers, counts or selection flags. Rows are
// numbered from the front, a collapsed group hides its members, and the number after the last
// floater stands for the canvas, which is the document record itself. Many calls take no document
// and work on g_front_document, so it has to be set before they run.
class LayerRowsTest : public FrontDocumentTest {
  protected:
    void TearDown() override
    {
        // The height is a global that outlives a test; left set, it would give the next test
        // visible rows it never asked for.
        g_layer_list_height = 0;
        FrontDocumentTest::TearDown();
    }
    // The names of the rows in order.
    std::string rows()
    {
        std::string names;
        for (int16_t row = 0; row < count_layer_rows(document_); ++row) {
            // Names are counted strings: the length is in name[0] and the text starts at name + 1,
            // with no closing zero to rely on.
            const FloaterRecord* f = floater_at_row(row);
            names.append(reinterpret_cast<const char*>(f->name + 1), f->name[0]);
        }
        return names;
    }
    // Each floater added goes in front of its earlier siblings, so the last one named gets the
    // lowest row among them.
    FloaterRecord* named(FloaterRecord* parent, int16_t type, const char* name, bool selected = false)
    {
        FloaterRecord* f = add(parent, type, name);
        f->selected = selected ? 1 : 0;
        return f;
    }
};

// Back to front A, G (expanded: B, H (expanded: C)), D: rows front first.
TEST_F(LayerRowsTest, RowsRunFrontToBackThroughExpandedGroupsWithTheirDepths)
{
    FloaterRecord* a = named(document_, kFloaterImage, "A");
    FloaterRecord* g = add_group(document_);
    set_name(g, "G");
    FloaterRecord* b = named(g, kFloaterImage, "B");
    FloaterRecord* h = add_group(g);
    set_name(h, "H");
    FloaterRecord* c = named(h, kFloaterImage, "C");
    FloaterRecord* d = named(document_, kFloaterImage, "D");

    // D was added last and comes first; then G, followed by its members from the front: H with its
    // own member C, then B; A is at the back.
    EXPECT_EQ(rows(), "DGHCBA");
    EXPECT_EQ(count_layer_rows(document_), 6);
    EXPECT_EQ(floater_at_row(6), document_); // the canvas row
    EXPECT_EQ(floater_at_row(40), document_);
    EXPECT_EQ(row_of_floater(c), 3);
    EXPECT_EQ(c->depth, 3);
    EXPECT_EQ(b->depth, 2);
    EXPECT_EQ(d->depth, 1);
    EXPECT_EQ(container_of_floater(c), h);
    // The outermost group is the answer: C sits in H, but H sits in G.
    EXPECT_EQ(find_top_level_group_of(c), g);
    EXPECT_EQ(find_top_level_group_of(d), nullptr);

    h->expanded = 0; // collapsing removes the members' rows
    EXPECT_EQ(rows(), "DGHBA");
    // C has no row now, and the answer for a floater without one is the row count, here 5, the
    // same number as the canvas row.
    EXPECT_EQ(row_of_floater(c), 5);
    // C is still linked into H; these lookups go through the shown rows and so no longer reach it.
    EXPECT_EQ(container_of_floater(c), nullptr);
    EXPECT_EQ(find_top_level_group_of(c), nullptr);
    EXPECT_EQ(row_of_floater(a), 4);
}

TEST_F(LayerRowsTest, ADocumentWithoutFloatersHasOnlyTheCanvasRow)
{
    EXPECT_EQ(count_layer_rows(document_), 0);
    EXPECT_EQ(floater_at_row(0), document_);
    EXPECT_EQ(count_layer_rows(nullptr), 0);
    // floater_at_row takes no document, so without a front document it has not even a canvas to
    // return.
    g_front_document = nullptr;
    EXPECT_EQ(floater_at_row(0), nullptr);
}

TEST_F(LayerRowsTest, AnImageFloaterWithChildrenIsDescendedEvenByTheExpandedWalk)
{
    FloaterRecord* image = named(document_, kFloaterImage, "I");
    named(image, kFloaterImage, "J");
    FloaterRecord* group = add_group(document_, false);
    set_name(group, "G");
    named(group, kFloaterImage, "K");
    EXPECT_EQ(rows(), "GIJ");
    LayerRowWalk all;
    // This walk ignores collapsed groups and counts I, J, G and K. It may run without a visitor
    // when just the count is wanted.
    walk_layer_rows_all(all, document_, nullptr, nullptr, 1);
    EXPECT_EQ(all.count, 4);
}

// Each visit runs another walk (as a row redraw looks its floater up): the
// outer walk still reaches every row, with its own counter and stop.
TEST_F(LayerRowsTest, ANestedWalkLeavesTheOuterWalksCounterAndStop)
{
    FloaterRecord* g = add_group(document_);
    named(g, kFloaterImage, "B");
    FloaterRecord* c = named(g, kFloaterImage, "C");
    named(document_, kFloaterImage, "D");
    // The visitor is a plain function without captures, so what it needs travels through the
    // context pointer.
    struct Seen {
        std::string rows;
        FloaterRecord* stop_at;
    } seen{"", c};
    LayerRowWalk walk;
    walk_layer_rows_expanded(
        walk, document_,
        [](FloaterRecord*, FloaterRecord* f, int16_t row, int16_t, void* context) -> int16_t {
            auto* s = static_cast<Seen*>(context);
            // The inner walks stop at other rows than the outer one.
            s->rows += std::to_string(row) + ":" + std::to_string(row_of_floater(f)) + ",";
            (void)find_top_level_group_of(f);
            // Returning 0 ends the walk at this row; any other row lets it go on.
            return f == s->stop_at ? 0 : 1;
        },
        &seen, 1);
    // In each pair the outer walk's row stands before the one the inner walk finds. They agree,
    // and the walk ends at C in row 2 without visiting B.
    EXPECT_EQ(seen.rows, "0:0,1:1,2:2,");
    EXPECT_EQ(walk.stopped, 1);
    // The stopping row is not counted, so count equals its row number: D and G come before C.
    EXPECT_EQ(walk.count, 2);
    EXPECT_EQ(walk.stop_container, g);
    // After a stop inside a group this field too holds the group, not the floater C that ended the
    // walk.
    EXPECT_EQ(walk.stop_item, g);
}

TEST_F(LayerRowsTest, WetLayersAreFoundAmongShownRowsOnly)
{
    // The rows are V, the collapsed group and L; W is in the document but has no row to be found
    // in.
    FloaterRecord* ink = named(document_, kFloaterLiquidInk, "L");
    FloaterRecord* group = add_group(document_, false);
    named(group, kFloaterWaterColor, "W");
    FloaterRecord* water = named(document_, kFloaterWaterColor, "V");
    EXPECT_EQ(find_first_wet_layer(document_, kFloaterWaterColor), water);
    EXPECT_EQ(find_first_wet_layer(document_, kFloaterLiquidInk), ink);
    EXPECT_EQ(find_first_wet_layer(document_, kFloaterImage), nullptr);
    EXPECT_EQ(find_first_wet_layer(nullptr, kFloaterWaterColor), nullptr);
}

TEST(LayerListScroll, TheFirstVisibleRowBringsTheRowIntoTheMiddle)
{
    struct Case {
        // In order: the row wanted, the first row shown now, how many rows fit, how many there
        // are, and the first row to show.
        int16_t row, first, visible, total, expected;
    };
    // Row 12 goes to 12 - 10 / 2 = 7. Row 27 would give 22, but the last full page starts at 30 -
    // 10 = 20. Row 3 would give -2 and is held at 0. Rows 15 and 22 are already among 15 to 24, so
    // nothing moves; row 25 is just outside and gives 20.
    const Case cases[] = {
        {27, 0, 10, 30, 20},  {12, 0, 10, 30, 7},   {3, 20, 10, 30, 0},  {22, 15, 10, 30, 15},
        {15, 15, 10, 30, 15}, {25, 15, 10, 30, 20}, {11, 15, 20, 12, 0}, // more room than rows: never below 0
        {2, 5, 20, 12, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer_list_first_row_for(c.row, c.first, c.visible, c.total), c.expected)
            << c.row << " " << c.first;
}

TEST_F(LayerRowsTest, ScrollingToTheCurrentFloaterChangesTheFirstRowOnce)
{
    // 29 floaters take rows 0 to 28 and the canvas takes row 29, so the list has 30 rows in all.
    FloaterRecord* floaters[29] = {};
    for (FloaterRecord*& f : floaters)
        f = named(document_, kFloaterImage, "F");
    // Row 27 is the second floater from the back.
    document_->current_floater = floaters[1];
    // A row is the thumbnail size plus 6 high, so this height holds exactly ten rows whatever the
    // setting.
    g_layer_list_height = int16_t(10 * (get_thumb_list_settings().LayerThumbSize() + 6));
    EXPECT_EQ(layer_list_visible_rows(), 10);
    EXPECT_TRUE(scroll_layers_list_to_current());
    // Row 27 would go to 22, but the last page starts at 30 - 10 = 20. The canvas row counts in
    // that total; without it the answer would be 19.
    EXPECT_EQ(document_->layers_list_first_row, 20);
    // Row 27 is now among rows 20 to 29, so the second call has nothing to change and says so.
    EXPECT_FALSE(scroll_layers_list_to_current());
    document_->current_floater = nullptr; // the canvas row, 29
    // Row 29 is the last one on the page and needs no scrolling.
    EXPECT_FALSE(scroll_layers_list_to_current());
    g_layer_list_height = 0;
    // The front floater, row 0, is off the page and would cause a scroll if any rows were visible.
    document_->current_floater = floaters[28];
    EXPECT_FALSE(scroll_layers_list_to_current()); // no rows shown at all
}

TEST_F(LayerRowsTest, NothingSelectedGivesNoSelectedFloatersAndACountOfZero)
{
    named(document_, kFloaterImage, "A");
    OktRect bounds{1, 2, 3, 4};
    // The starting values are odd on purpose: count must be overwritten with 0, while bounds and
    // first must come back as they went in.
    int16_t count = 7;
    FloaterRecord* first = document_;
    EXPECT_FALSE(get_selected_floaters(&bounds, &count, &first));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bounds, (OktRect{1, 2, 3, 4}));
    EXPECT_EQ(first, document_);
}

TEST_F(LayerRowsTest, SelectedShownRowsAreCountedFrontFirst)
{
    FloaterRecord* back = named(document_, kFloaterImage, "A", true);
    FloaterRecord* group = add_group(document_, false);
    named(group, kFloaterImage, "B", true); // not a row
    FloaterRecord* front = named(document_, kFloaterImage, "C", true);
    OktRect bounds{};
    int16_t count = 0;
    FloaterRecord* first = nullptr;
    EXPECT_TRUE(get_selected_floaters(&bounds, &count, &first));
    // C and A count; B is selected as well, but its collapsed group gives it no row.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(first, front);
    (void)back;
}

TEST_F(LayerRowsTest, ALockedFloaterAnywhereFailsTheRule)
{
    // With nothing in the document there is nothing locked, so the rule holds.
    EXPECT_TRUE(check_selected_floaters_rule());
    named(document_, kFloaterImage, "A", true);
    FloaterRecord* group = add_group(document_, false);
    FloaterRecord* locked = named(group, kFloaterImage, "B");
    EXPECT_TRUE(check_selected_floaters_rule());
    locked->flags |= kFloaterLocked; // inside a collapsed, unselected group
    // The locked floater is neither selected nor shown, so the rule has to look through the whole
    // tree and not just the selected rows.
    EXPECT_FALSE(check_selected_floaters_rule());
    g_front_document = nullptr;
    EXPECT_TRUE(check_selected_floaters_rule());
}

TEST_F(LayerRowsTest, TheSummaryCountsEachKindOfSelectedFloater)
{
    struct Case {
        const char* name;
        std::vector<int16_t> types;
        // Water colour and liquid ink floaters count as images. Plug-ins and text have no expected
        // count here.
        int32_t images, shapes;
        // The all_ flags start true and fall when a floater of another kind turns up; the any_
        // flags start false and rise when one of their kind does. Text does neither, so a
        // selection of text alone leaves all three all_ flags true.
        bool all_shapes, all_images, all_plugins, any_image, any_shape, any_plugin;
    };
    const Case cases[] = {
        {"images",
         {kFloaterImage, kFloaterWaterColor, kFloaterLiquidInk},
         3,
         0,
         false,
         true,
         false,
         true,
         false,
         false},
        {"shapes", {kFloaterShape, kFloaterShape}, 0, 2, true, false, false, false, true, false},
        {"plug-in", {kFloaterPlugin}, 0, 0, false, false, true, false, false, true},
        {"image and plug-in", {kFloaterImage, kFloaterPlugin}, 1, 0, false, false, false, true, false, true},
        // A text floater adds only to the bounds and the lock test.
        {"text", {kFloaterText}, 0, 0, true, true, true, false, false, false},
        {"shape and text", {kFloaterShape, kFloaterText}, 0, 1, true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        for (int16_t type : c.types)
            named(document_, type, "X", true);
        // An unselected shape in each case shows that the counts and flags take in selected
        // floaters alone.
        named(document_, kFloaterShape, "unselected");
        FloaterSelectionSummary s;
        EXPECT_TRUE(summarize_selected_floaters(&s)) << c.name;
        EXPECT_EQ(s.images, c.images) << c.name;
        EXPECT_EQ(s.shapes, c.shapes) << c.name;
        EXPECT_EQ(s.groups, 0) << c.name;
        EXPECT_EQ(s.all_shapes, c.all_shapes) << c.name;
        EXPECT_EQ(s.all_images, c.all_images) << c.name;
        EXPECT_EQ(s.all_plugins, c.all_plugins) << c.name;
        EXPECT_EQ(s.any_image, c.any_image) << c.name;
        EXPECT_EQ(s.any_shape, c.any_shape) << c.name;
        EXPECT_EQ(s.any_plugin, c.any_plugin) << c.name;
        EXPECT_TRUE(s.none_locked) << c.name;
        // Empties the document so that the next case counts its own floaters. Each one is unlinked
        // before it is freed, or the list would still point to freed memory.
        while (!list_is_empty(&document_->floaters)) {
            CircularList* child = document_->floaters.next;
            list_unlink(child);
            free_tree(static_cast<FloaterRecord*>(child));
        }
    }
}

TEST_F(LayerRowsTest, TheSummaryOfNothingSelectedKeepsItsStartingValues)
{
    named(document_, kFloaterImage, "A");
    FloaterSelectionSummary s;
    // False means that nothing was selected; the flags alone could mislead, since all_shapes,
    // all_images and all_plugins are true at once.
    EXPECT_FALSE(summarize_selected_floaters(&s));
    EXPECT_TRUE(s.all_shapes && s.all_images && s.all_plugins && s.none_locked);
    EXPECT_FALSE(s.any_shape || s.any_image || s.any_plugin || s.any_expanded);
}

TEST_F(LayerRowsTest, ASelectedLockedFloaterOrExpandedGroupShowsInTheSummary)
{
    FloaterRecord* image = named(document_, kFloaterImage, "A", true);
    image->flags |= kFloaterLocked;
    FloaterRecord* group = add_group(document_, true);
    // The group itself is selected; any_expanded reports on a selected group that is open.
    group->selected = 1;
    FloaterRecord* compound = named(document_, kFloaterShape, "S", true);
    // Having a child makes S a compound shape. The child is not selected and still makes the
    // difference.
    named(compound, kFloaterShape, "child");
    FloaterSelectionSummary s;
    ASSERT_TRUE(summarize_selected_floaters(&s));
    EXPECT_FALSE(s.none_locked);
    EXPECT_TRUE(s.any_expanded);
    EXPECT_EQ(s.groups, 1);
    EXPECT_EQ(s.compound_shapes, 1);
}

TEST_F(LayerRowsTest, TheDragTargetIsTheFloaterForOneImageElseTheLowestSelected)
{
    FloaterRecord* back = named(document_, kFloaterImage, "A", true);
    FloaterRecord* other = named(document_, kFloaterImage, "B");
    // With one image selected the floater passed in comes back, even though B itself is not
    // selected.
    EXPECT_EQ(drag_target_floater(document_, other), other);
    FloaterRecord* shape = named(document_, kFloaterShape, "S", true);
    // Two are selected now, so the argument no longer decides and the rearmost, A, is the target.
    EXPECT_EQ(drag_target_floater(document_, shape), back);
    back->selected = 0;
    // A single selected shape does not follow the one-image rule, so the answer is the shape and
    // not B.
    EXPECT_EQ(drag_target_floater(document_, other), shape);
    shape->selected = 0;
    EXPECT_EQ(drag_target_floater(document_, other), nullptr);
}

TEST_F(LayerRowsTest, SelectAllSelectsACollapsedGroupButNotItsMembers)
{
    FloaterRecord* first = add_group(document_, true);
    FloaterRecord* member = named(first, kFloaterImage, "M");
    FloaterRecord* second = add_group(document_, false);
    FloaterRecord* hidden = named(second, kFloaterImage, "N");
    FloaterRecord* top = named(document_, kFloaterImage, "T");
    select_all_rows();
    EXPECT_TRUE(first->selected && member->selected && second->selected && top->selected);
    // N has no row while its group is closed, so selecting all rows passes it by.
    EXPECT_FALSE(hidden->selected);
    // The front row becomes the current floater.
    EXPECT_EQ(document_->current_floater, top);
}

TEST_F(LayerRowsTest, SelectAllWithoutFloatersMakesTheCanvasCurrent)
{
    document_->current_floater = nullptr;
    select_all_rows();
    EXPECT_EQ(document_->current_floater, nullptr);
    // A null current_floater stands for the canvas, and the document record carries the selected
    // flag for it.
    EXPECT_EQ(document_->selected, 1);
}

TEST_F(LayerRowsTest, DeselectingADocumentClearsEveryFloaterAndCountsThem)
{
    // A second document that is not the front one, so the call must reach it without leaving it in
    // front.
    DocumentRecord* other = make<DocumentRecord>(kFloaterImage);
    other->is_document = 1;
    FloaterRecord* a = named(other, kFloaterImage, "A", true);
    FloaterRecord* group = add_group(other, false);
    FloaterRecord* b = named(group, kFloaterImage, "B", true);
    // All three floaters count, the group that was not selected and the hidden B included: the
    // result is the number visited, not the number changed.
    EXPECT_EQ(deselect_all_floaters_of(other), 3);
    EXPECT_FALSE(a->selected || b->selected);
    EXPECT_EQ(g_front_document, document_); // put back
    EXPECT_EQ(deselect_all_floaters_of(nullptr), 0);
    // The test made this document itself and nothing links to it, so it has to be freed here.
    free_tree(other);
}

// A, B, C back to front with A and C selected move into the group in their
// order; each keeps an order entry whose predecessor is where it stood.
TEST_F(LayerRowsTest, MovingTheSelectedRowsIntoAGroupKeepsTheirOrderAndTheirPlaces)
{
    FloaterRecord* a = named(document_, kFloaterImage, "A", true);
    FloaterRecord* b = named(document_, kFloaterImage, "B");
    FloaterRecord* c = named(document_, kFloaterImage, "C", true);
    // Made without a parent: the group is not in the document's list, so the move does not meet
    // its own target.
    FloaterRecord* group = make(kFloaterGroup);
    UndoRecord record{};
    // The list must point to itself before entries are added; zeroed links are not an empty
    // circular list.
    list_init(&record.order_entries);
    // Placed at the head of the undo list, where the move finds the record that takes its order
    // entries.
    list_insert_after(&document_->undo_list, &record.link);
    OktRect bounds{};
    EXPECT_EQ(move_selected_floaters_into_group(group, &bounds), &document_->floaters); // what followed C
    // Back to front the group holds A, then C, the order they had in the document, and B stays
    // behind alone.
    EXPECT_EQ(group->floaters.next, a);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(document_->floaters.next, b);
    EXPECT_EQ(b->next, &document_->floaters);
    EXPECT_FALSE(a->selected || c->selected);
    // The cast holds because link is the entry's first member, so a pointer to the link is also a
    // pointer to the entry.
    auto* first = reinterpret_cast<UndoOrderEntry*>(record.order_entries.next);
    auto* second = reinterpret_cast<UndoOrderEntry*>(first->link.next);
    EXPECT_EQ(first->layer, a);
    // A stood first, so its predecessor is the list head cast to a floater. It marks a place and
    // must not be read as a layer.
    EXPECT_EQ(first->predecessor,
              static_cast<FloaterRecord*>(static_cast<CircularList*>(&document_->floaters)));
    EXPECT_EQ(second->layer, c);
    // C stood after B, which did not move, so putting C behind B restores its place.
    EXPECT_EQ(second->predecessor, b);
    EXPECT_EQ(second->link.next, &record.order_entries);
    for (CircularList* node = record.order_entries.next; node != &record.order_entries;) {
        // The next link is read first, because the node's memory is gone after the dispose.
        CircularList* next = node->next;
        OktDisposePtr(reinterpret_cast<char*>(node));
        node = next;
    }
    // The record lives on the stack, so it has to leave the document's undo list before this
    // function returns.
    list_unlink(&record.link);
    // Group and members are no longer in the document, so the test frees them, children first and
    // each one unlinked beforehand.
    while (!list_is_empty(&group->floaters)) {
        CircularList* child = group->floaters.next;
        list_unlink(child);
        free_tree(static_cast<FloaterRecord*>(child));
    }
    free_tree(group);
}

} // namespace
