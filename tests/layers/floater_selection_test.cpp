// Visits of the tree and of its selected floaters, the current floater, and
// clearing the selection of a tree.
#include <gtest/gtest.h>

#include "raster/picture_changed.h"
#include "tests/layers/floater_tree_fixture.h"

namespace {

// Builds small floater trees, runs the visiting functions over them and compares the floaters seen
// with the expected order; later tests check deselection and the current floater. collect is the
// callback handed to each visit, and its context must point to a vector of floater pointers, since
// the cast checks nothing. The visits of selected floaters take their tree from g_front_document,
// so a test sets that global before calling them.
void collect(FloaterRecord* floater, void* context)
{
    static_cast<std::vector<FloaterRecord*>*>(context)->push_back(floater);
}

using FloaterVisitTest = FloaterTreeTest;

TEST_F(FloaterVisitTest, EveryFloaterWithAndWithoutGroups)
{
    FloaterRecord* a = add(document_, kFloaterImage);
    FloaterRecord* g = add_group(document_, false);
    FloaterRecord* b = add(g, kFloaterShape);
    FloaterRecord* k = add(g, kFloaterImage);
    FloaterRecord* c = add(k, kFloaterText);
    Order seen;
    for_each_floater_in(document_, collect, &seen);
    // A container comes before what it holds, and a collapsed group is entered all the same. This
    // visit leaves out only the group itself, while the one below reports G ahead of its members.
    EXPECT_EQ(seen, (Order{a, b, k, c}));
    seen.clear();
    for_each_floater(document_, collect, &seen);
    EXPECT_EQ(seen, (Order{a, g, b, k, c}));
}

TEST_F(FloaterVisitTest, TheVisitedFloaterMayBeUnlinkedAndFreed)
{
    for (int i = 0; i < 3; ++i)
        add(document_, kFloaterImage);
    // The callback frees the floater it is given, so the visit must have found the next one before
    // calling it. Unlinking comes first, or the list would still point at freed memory. The empty
    // list at the end shows that all three were reached.
    for_each_floater(
        document_,
        [](FloaterRecord* floater, void*) {
            list_unlink(floater);
            free_tree(floater);
        },
        nullptr);
    EXPECT_TRUE(list_is_empty(&document_->floaters));
}

struct SelectedCase {
    const char* name;
    int16_t container_type;
    bool expanded;
    bool container_selected;
    bool child_selected;
    bool container_visited;
    bool child_visited;
    // Counts the container and its child only; the extra sibling in the test adds one more.
    int32_t count;
};

class SelectedVisitTest : public FloaterTreeTest, public ::testing::WithParamInterface<SelectedCase> {};

TEST_P(SelectedVisitTest, SelectedItemsAsTheLayersListShowsThem)
{
    const SelectedCase& param = GetParam();
    FloaterRecord* container = add(document_, param.container_type);
    container->expanded = param.expanded;
    container->selected = param.container_selected;
    FloaterRecord* child = add(container, kFloaterImage);
    child->selected = param.child_selected;
    // This sibling is selected in every case and stands after the container, so it shows that the
    // visit goes on past a container it skips or enters.
    FloaterRecord* other = add(document_, kFloaterImage);
    other->selected = 1;
    g_front_document = document_;
    Order expected;
    if (param.container_visited)
        expected.push_back(container);
    if (param.child_visited)
        expected.push_back(child);
    expected.push_back(other);
    Order seen;
    for_each_selected_floater(collect, &seen);
    EXPECT_EQ(seen, expected);
    seen.clear();
    apply_to_selected_floaters(collect, &seen);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(count_selected_floaters(document_), param.count + 1);
}

// A collapsed group hides its members, so a selected child is neither visited nor counted. An
// expanded selected group is counted but not visited, so with the sibling the count is 2 while one
// floater is seen. An image container is entered even though it is not expanded: when it is
// selected its child is visited too, with its own flag at 0, yet only the container is counted.
INSTANTIATE_TEST_SUITE_P(
    Containers, SelectedVisitTest,
    ::testing::Values(
        SelectedCase{"CollapsedUnselectedGroup", kFloaterGroup, false, false, true, false, false, 0},
        SelectedCase{"CollapsedSelectedGroup", kFloaterGroup, false, true, false, true, false, 1},
        SelectedCase{"ExpandedSelectedGroup", kFloaterGroup, true, true, false, false, false, 1},
        SelectedCase{"ExpandedGroupSelectedChild", kFloaterGroup, true, false, true, false, true, 1},
        SelectedCase{"SelectedImageContainer", kFloaterImage, false, true, false, true, true, 1},
        SelectedCase{"UnselectedImageContainer", kFloaterImage, false, false, true, false, true, 1}),
    [](const ::testing::TestParamInfo<SelectedCase>& case_info) {
        return std::string(case_info.param.name);
    });

TEST_F(FloaterVisitTest, NoFrontDocumentVisitsNothing)
{
    // The floater is selected, so an empty result can only come from the missing front document.
    add(document_, kFloaterImage)->selected = 1;
    g_front_document = nullptr;
    Order seen;
    for_each_selected_floater(collect, &seen);
    EXPECT_TRUE(seen.empty());
}

TEST_F(FloaterVisitTest, DeselectAllClearsEveryLevel)
{
    // The group is collapsed and C sits inside the image K, so clearing the flags must reach
    // members that the layers list does not show.
    FloaterRecord* g = add_group(document_, false);
    FloaterRecord* k = add(g, kFloaterImage);
    FloaterRecord* c = add(k, kFloaterImage);
    for (FloaterRecord* floater : {g, k, c})
        floater->selected = 1;
    document_->selected = 1;
    deselect_all_floaters(document_);
    for (FloaterRecord* floater : {g, k, c})
        EXPECT_EQ(floater->selected, 0);
    EXPECT_EQ(document_->selected, 1); // the container itself is not a floater under it
}

TEST_F(FloaterVisitTest, SetCurrentFloaterSetsTheFlagsAndTheFrontMirror)
{
    FloaterRecord* a = add(document_, kFloaterImage);
    FloaterRecord* b = add(document_, kFloaterImage);
    b->selected = 1;
    g_front_document = document_;
    document_->selected = 1;
    // Making a floater current selects it and takes the selection off the canvas, whose flag is
    // the document's own.
    set_current_floater(document_, a);
    EXPECT_EQ(document_->current_floater, a);
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(b->selected, 1); // others keep theirs
    EXPECT_EQ(document_->selected, 0);
    EXPECT_EQ(document_->changed, kPictureChanged);
    EXPECT_EQ(g_front_current_floater, a);

    // The mark left by the first call is cleared, so the check below sees the one made by the
    // second.
    document_->changed = 0;
    document_->floating_source_cleared = 1;
    document_->floating_selection = 1;
    // Null makes the canvas current: the document's selected flag comes back and both floating
    // marks, set to 1 above, must drop to 0.
    set_current_floater(document_, nullptr);
    EXPECT_EQ(document_->current_floater, nullptr);
    EXPECT_EQ(document_->selected, 1);
    EXPECT_EQ(a->selected, 1); // floaters' flags are untouched
    EXPECT_EQ(document_->floating_source_cleared, 0);
    EXPECT_EQ(document_->floating_selection, 0);
    EXPECT_EQ(document_->changed, kPictureChanged);
    EXPECT_EQ(g_front_current_floater, nullptr);
}

TEST_F(FloaterVisitTest, ABackDocumentDoesNotTouchTheFrontMirror)
{
    FloaterRecord* a = add(document_, kFloaterImage);
    // The marker belongs to no document; finding it still in the mirror proves that the call wrote
    // nothing there.
    FloaterRecord* marker = make(kFloaterImage);
    g_front_document = nullptr;
    g_front_current_floater = marker;
    set_current_floater(document_, a);
    EXPECT_EQ(document_->current_floater, a);
    EXPECT_EQ(g_front_current_floater, marker);
    // The global is cleared before the marker is freed, so no later test finds a dangling pointer
    // in it. The marker is in no tree, so the test must free it itself.
    g_front_current_floater = nullptr;
    free_tree(marker);
}

} // namespace
