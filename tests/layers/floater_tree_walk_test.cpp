// The two walks of the floater tree: their orders, the depth they write,
// the effective selected flag, the depth limit and the saved walk.
#include <gtest/gtest.h>

#include "tests/layers/floater_tree_fixture.h"

namespace {

using FloaterWalkTest = FloaterTreeTest;

TEST_F(FloaterWalkTest, AnEmptyDocumentEndsAtOnce)
{
    EXPECT_EQ(walk_forward(0), Order{});
    EXPECT_EQ(walk_forward(1), Order{});
    EXPECT_EQ(walk_backward(1), Order{});
    // The walk is begun by hand here because prev_image is a separate way of stepping back; on an
    // empty list its first call must already give null.
    floater_walk_begin_back(&document_->floaters, 1);
    EXPECT_EQ(floater_walk_prev_image(), nullptr);
}

TEST_F(FloaterWalkTest, TopLevelFloatersComeInStackingOrderEachWay)
{
    FloaterRecord* a = add(document_, kFloaterImage);
    FloaterRecord* b = add(document_, kFloaterShape);
    FloaterRecord* c = add(document_, kFloaterText);
    b->flags = kFloaterHidden; // walks return hidden floaters: compositing skips them itself
    // The list is kept back to front, so the forward walk follows the order of adding and the
    // backward walk gives the frontmost floater first.
    EXPECT_EQ(walk_forward(0), (Order{a, b, c}));
    for (FloaterRecord* floater : {a, b, c})
        EXPECT_EQ(floater->depth, 1);
    EXPECT_EQ(walk_backward(0), (Order{c, b, a}));
}

// A, group G { B, group H { C }, empty group E }, image container K { D }, F.
class FloaterWalkTreeTest : public FloaterTreeTest {
  protected:
    // The base SetUp must run first, since it provides document_. Each add goes in front of its
    // earlier siblings, so the order of these calls fixes the orders expected below.
    void SetUp() override
    {
        FloaterTreeTest::SetUp();
        a = add(document_, kFloaterImage);
        g = add_group(document_);
        b = add(g, kFloaterShape);
        h = add_group(g);
        c = add(h, kFloaterImage);
        e = add_group(g);
        k = add(document_, kFloaterImage);
        d = add(k, kFloaterWaterColor);
        f = add(document_, kFloaterImage);
    }
    FloaterRecord *a, *g, *b, *h, *c, *e, *k, *d, *f;
};

TEST_F(FloaterWalkTreeTest, ForwardGivesContainersBeforeTheirChildren)
{
    EXPECT_EQ(walk_forward(0), (Order{a, b, c, k, d, f}));
    // The argument decides only whether groups themselves are returned. With 0 the walk still goes
    // down into g and h, so b and c come either way, while the empty e leaves no trace.
    EXPECT_EQ(walk_forward(1), (Order{a, g, b, h, c, e, k, d, f}));
    // Every floater gets its nesting level, 1 at top level.
    const std::pair<FloaterRecord*, int16_t> depths[] = {{a, 1}, {g, 1}, {b, 2}, {h, 2}, {c, 3},
                                                         {e, 2}, {k, 1}, {d, 2}, {f, 1}};
    for (const auto& [floater, depth] : depths)
        EXPECT_EQ(floater->depth, depth);
}

TEST_F(FloaterWalkTreeTest, BackwardGivesImageContainersAfterTheirChildrenAndGroupsBefore)
{
    EXPECT_EQ(walk_backward(0), (Order{f, d, k, c, b, a}));
    // Going backward, k is met before d but held until d has been given, because a container's own
    // image lies behind its children. A group is given on the way down, so g precedes e, h, c and
    // b.
    EXPECT_EQ(walk_backward(1), (Order{f, d, k, g, e, h, c, b, a}));
}

TEST_F(FloaterWalkTreeTest, BackwardWritesContainerDepthsButLeavesLeaves)
{
    // No floater here nests 99 deep, so a depth still at 99 afterwards shows that the walk did not
    // write it.
    for (FloaterRecord* floater : {a, g, b, h, c, e, k, d, f})
        floater->depth = 99;
    walk_backward(1);
    EXPECT_EQ(k->depth, 1); // returned on leaving its children
    EXPECT_EQ(g->depth, 1); // returned on descent
    EXPECT_EQ(h->depth, 2);
    // After a backward walk the depth of a leaf is whatever an earlier walk left there, so code
    // that needs it has to walk forward first.
    for (FloaterRecord* leaf : {a, b, c, d, f})
        EXPECT_EQ(leaf->depth, 99);
}

TEST_F(FloaterWalkTreeTest, PrevImageSkipsEveryOtherType)
{
    // Groups are asked for, yet prev_image still drops them, along with the shape b and the water
    // colour d. The image container k does come, as its type is image.
    floater_walk_begin_back(&document_->floaters, 1);
    Order images;
    while (FloaterRecord* floater = floater_walk_prev_image())
        images.push_back(floater);
    EXPECT_EQ(images, (Order{f, k, c, a}));
}

TEST_F(FloaterWalkTreeTest, TopAncestorAndListItemFollowTheBackwardWalk)
{
    h->expanded = 0; // a collapsed group inside an expanded one
    floater_walk_begin_back(&document_->floaters, 0);
    struct Seen {
        FloaterRecord* floater;
        FloaterRecord* top;
        FloaterRecord* item;
    };
    std::vector<Seen> seen;
    while (FloaterRecord* floater = floater_walk_prev())
        seen.push_back({floater, floater_walk_top_ancestor(floater), floater_walk_list_item(floater)});
    // The list item is the collapsed group that stands for a floater, or else the floater itself:
    // c gives h, but b gives b because g is expanded. The top ancestor ignores collapsing, so c
    // gives g. An image container counts as an ancestor but not as a list item for its child, so d
    // gives k and then d.
    const std::vector<Seen> expected = {{f, f, f}, {d, k, d}, {k, k, k}, {c, g, h}, {b, g, b}, {a, a, a}};
    // The loop indexes both vectors by seen's size, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].floater, expected[i].floater) << i;
        EXPECT_EQ(seen[i].top, expected[i].top) << i;
        EXPECT_EQ(seen[i].item, expected[i].item) << i;
    }
}

TEST_F(FloaterWalkTreeTest, ASavedWalkGoesOnWhereItStoppedAfterAnotherWalk)
{
    // Inside the collapsed group h, c must keep h's selected flag after the
    // nested walk: the collapsed state comes back with the walk.
    h->expanded = 0;
    h->selected = 1;
    floater_walk_begin(&document_->floaters, 1);
    EXPECT_EQ(floater_walk_next(), a);
    EXPECT_EQ(floater_walk_next(), g);
    EXPECT_EQ(floater_walk_next(), b);
    EXPECT_EQ(floater_walk_next(), h);
    // The flag is already set when the collapsed group itself is returned, before any of its
    // children.
    EXPECT_EQ(g_floater_walk.in_collapsed_group, 1);
    {
        // The walk state is one global, so a second walk overwrites it. This object keeps the
        // outer walk and puts it back at the end of the block.
        NestedFloaterWalk nested;
        EXPECT_EQ(walk_backward(1), (Order{f, d, k, g, e, h, c, b, a}));
        // The finished nested walk leaves 0 behind, so the 1 read after the block can only come
        // from the restore.
        EXPECT_EQ(g_floater_walk.in_collapsed_group, 0);
    }
    EXPECT_EQ(g_floater_walk.in_collapsed_group, 1);
    EXPECT_EQ(floater_walk_next(), c);
    EXPECT_EQ(g_floater_walk.effective_selected, 1);
    Order rest;
    while (FloaterRecord* floater = floater_walk_next())
        rest.push_back(floater);
    EXPECT_EQ(rest, (Order{e, k, d, f}));
}

TEST_F(FloaterWalkTreeTest, SaveAndRestoreCopyTheWholeWalk)
{
    floater_walk_begin(&document_->floaters, 1);
    floater_walk_next();
    floater_walk_next();
    floater_walk_next(); // b, inside g
    SavedFloaterWalk saved;
    floater_walk_save(&saved);
    // The saved depth counts levels from 0, while a floater's depth field counts from 1: inside g
    // the walk is at level 1, where b has depth 2.
    EXPECT_EQ(saved.depth, 1);
    EXPECT_EQ(saved.heads[0], &document_->floaters);
    EXPECT_EQ(saved.heads[1], &g->floaters);
    // The cursor points at the floater to be returned next, not at the one just given. It is a
    // plain pointer, so h must still exist when the walk is restored.
    EXPECT_EQ(saved.cursors[1], static_cast<CircularList*>(h));
    EXPECT_EQ(saved.include_groups, 1);
    // Another list and the other groups setting replace the global state, so both checks after the
    // restore depend on the saved copy.
    floater_walk_begin(&k->floaters, 0);
    floater_walk_restore(&saved);
    EXPECT_EQ(g_floater_walk.include_groups, 1);
    EXPECT_EQ(floater_walk_next(), h);
}

struct EffectiveCase {
    const char* name;
    bool group_selected;
    bool group_expanded;
    bool child_selected;
    uint8_t effective;          // for the child
    uint8_t in_collapsed_group; // when the child comes
};

class EffectiveSelectedTest : public FloaterTreeTest, public ::testing::WithParamInterface<EffectiveCase> {};

// A collapsed group replaces its child's selected flag with its own, whether that is 0 or 1; an
// expanded group leaves the child's flag alone. Each case is tried in both directions.
TEST_P(EffectiveSelectedTest, TheOutermostCollapsedGroupDecides)
{
    const EffectiveCase& param = GetParam();
    FloaterRecord* group = add_group(document_, param.group_expanded);
    group->selected = param.group_selected;
    FloaterRecord* child = add(group, kFloaterImage);
    child->selected = param.child_selected;
    FloaterRecord* after = add(document_, kFloaterImage);
    after->selected = 1;
    for (auto start : {floater_walk_begin, floater_walk_begin_back}) {
        start(&document_->floaters, 0);
        // The begin and step functions must match in direction, so the step is chosen from the
        // begin function in use.
        auto next = start == floater_walk_begin ? floater_walk_next : floater_walk_prev;
        FloaterRecord* floater;
        // The backward walk meets `after` before the child, so the number of steps differs by
        // direction. The null check ends the test if the child never comes.
        while ((floater = next()) != child)
            ASSERT_NE(floater, nullptr);
        EXPECT_EQ(g_floater_walk.effective_selected, param.effective);
        EXPECT_EQ(g_floater_walk.in_collapsed_group, param.in_collapsed_group);
    }
    // Leaving the group ends its influence.
    floater_walk_begin(&document_->floaters, 0);
    // Going forward, `after` follows the whole group. Its own flag of 1 must show even where the
    // collapsed group has just forced 0 on the child.
    while (floater_walk_next() != after) {
    }
    EXPECT_EQ(g_floater_walk.effective_selected, 1);
    EXPECT_EQ(g_floater_walk.in_collapsed_group, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, EffectiveSelectedTest,
    ::testing::Values(EffectiveCase{"CollapsedUnselectedHidesASelectedChild", false, false, true, 0, 1},
                      EffectiveCase{"CollapsedSelectedSelectsAnUnselectedChild", true, false, false, 1, 1},
                      EffectiveCase{"ExpandedSelectedLeavesTheChildItsOwn", true, true, false, 0, 0},
                      EffectiveCase{"ExpandedUnselectedLeavesTheChildItsOwn", false, true, true, 1, 0}),
    [](const ::testing::TestParamInfo<EffectiveCase>& case_info) {
        // GoogleTest puts this text into the test's name, so case names must be unique and hold
        // only letters, digits and underscores.
        return std::string(case_info.param.name);
    });

TEST_F(FloaterWalkTest, AnImageContainerKeepsItsOwnSelectedFlagForItsChildren)
{
    FloaterRecord* container = add(document_, kFloaterImage);
    container->selected = 1;
    FloaterRecord* child = add(container, kFloaterImage);
    floater_walk_begin(&document_->floaters, 0);
    EXPECT_EQ(floater_walk_next(), container);
    EXPECT_EQ(floater_walk_next(), child);
    // The test never sets the child's own flag; the 1 is expected from the selected container,
    // unlike an expanded group, which passes nothing down.
    EXPECT_EQ(g_floater_walk.effective_selected, 1);
}

// Fifteen nested groups; level 15 (the sixteenth) holds `deepest`, then
// `extra` (a group or an image container with a child); a top-level floater
// follows.
class FloaterWalkDepthTest : public FloaterTreeTest {
  protected:
    void build(int16_t extra_type)
    {
        FloaterRecord* parent = document_;
        // The groups get depths 1 to 15, so `deepest` and `extra` lie at depth 16 and hidden_child
        // would need a seventeenth level.
        for (int level = 0; level < 15; ++level) {
            parent = add_group(parent);
            groups.push_back(parent);
        }
        deepest = add(parent, kFloaterImage);
        extra = add(parent, extra_type);
        hidden_child = add(extra, kFloaterImage);
        // This floater shows whether a walk ended at the limit or only passed over what lay too
        // deep.
        later = add(document_, kFloaterImage);
    }
    Order groups;
    FloaterRecord *deepest, *extra, *hidden_child, *later;
};

TEST_F(FloaterWalkDepthTest, AGroupAtTheSixteenthLevelEndsTheWalk)
{
    build(kFloaterGroup);
    // Going down into `extra` would pass the limit, and the whole walk stops there: `later` is
    // missing although it lies at top level.
    EXPECT_EQ(walk_forward(0), Order{deepest});
    EXPECT_EQ(deepest->depth, 16);
    Order with_groups = groups;
    with_groups.push_back(deepest);
    EXPECT_EQ(walk_forward(1), with_groups);
    // Front to back the walk meets the deep group before anything else.
    EXPECT_EQ(walk_backward(0), Order{later});
}

TEST_F(FloaterWalkDepthTest, AnImageContainerAtTheSixteenthLevelComesWithoutItsChildren)
{
    build(kFloaterImage);
    // Here only the descent is dropped. `extra` is returned as if it had no children, and the walk
    // goes on to `later`.
    EXPECT_EQ(walk_forward(0), (Order{deepest, extra, later}));
    EXPECT_EQ(extra->depth, 16);
    EXPECT_EQ(walk_backward(0), (Order{later, extra, deepest}));
}

} // namespace
