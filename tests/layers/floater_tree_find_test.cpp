// Parents, top-level floaters and the bounds of groups.
#include <gtest/gtest.h>

#include "tests/layers/floater_tree_fixture.h"

namespace {

// A, group G { B, group H { C } }, image container K { D }.
class FloaterFindTest : public FloaterTreeTest {
  protected:
    // The base SetUp must run first because it creates document_. Each add appends to its parent's
    // list, so a walk meets a, g, k in that order. The stranger is linked nowhere, so freeing the
    // document does not reach it and TearDown frees it separately.
    void SetUp() override
    {
        FloaterTreeTest::SetUp();
        a = add(document_, kFloaterImage);
        g = add_group(document_, false);
        b = add(g, kFloaterImage);
        h = add_group(g);
        c = add(h, kFloaterShape);
        k = add(document_, kFloaterImage);
        d = add(k, kFloaterImage);
        stranger = make(kFloaterImage);
    }
    void TearDown() override
    {
        free_tree(stranger);
        FloaterTreeTest::TearDown();
    }
    FloaterRecord *a, *g, *b, *h, *c, *k, *d, *stranger;
};

TEST_F(FloaterFindTest, ParentsAndTopLevelFloaters)
{
    FloaterRecord* const doc = document_;
    const struct {
        FloaterRecord* floater;
        FloaterRecord* parent;
        FloaterRecord* top;
    } cases[] = {{a, doc, a}, {g, doc, g}, {b, g, g}, {h, g, g}, {c, h, g}, {k, doc, k}, {d, k, k}};
    for (const auto& row : cases) {
        EXPECT_EQ(find_floater_parent(document_, row.floater), row.parent);
        EXPECT_EQ(find_top_level_floater(document_, row.floater), row.top);
    }
    EXPECT_EQ(find_floater_parent(document_, stranger), nullptr);
    EXPECT_EQ(find_top_level_floater(document_, stranger), nullptr);
    // Below a group, the group is the container given.
    EXPECT_EQ(find_floater_parent(g, c), h);
    EXPECT_EQ(find_floater_parent(g, h), g);
}

TEST_F(FloaterFindTest, QueriesLeaveTheCallersWalkWhereItWas)
{
    // The walk position lives in the global g_floater_walk, so a query that walked the tree
    // without restoring it would make the next call return something other than b.
    floater_walk_begin(&document_->floaters, 1);
    EXPECT_EQ(floater_walk_next(), a);
    EXPECT_EQ(floater_walk_next(), g);
    EXPECT_EQ(find_floater_parent(document_, d), k);
    EXPECT_EQ(find_top_level_floater(document_, c), g);
    EXPECT_EQ(floater_walk_next(), b);
    EXPECT_EQ(g_floater_walk.in_collapsed_group, 1); // g is collapsed
    EXPECT_EQ(floater_walk_next(), h);
}

TEST_F(FloaterFindTest, GroupBoundsAreTheUnionOfTheChildrenAndMoveTheGroupOrigin)
{
    // Fields run top, left, bottom, right. The union takes the smaller top and left and the larger
    // bottom and right: (-5, 20, 30, 90). The old bounds of g do not count, or left would be 0.
    b->bounds = OktRect{10, 20, 30, 40};
    c->bounds = OktRect{-5, 35, 12, 90};
    d->bounds = OktRect{1, 2, 3, 4};
    g->bounds = OktRect{0, 0, 1, 1};
    compute_group_bounds(g);
    EXPECT_EQ(h->bounds, (OktRect{-5, 35, 12, 90})); // recomputed on the way
    EXPECT_EQ(g->bounds, (OktRect{-5, 20, 30, 90}));
    EXPECT_EQ(g->h, 20);
    EXPECT_EQ(g->v, -5);
    // An image container takes the union but keeps its origin.
    k->bounds = OktRect{100, 100, 200, 200};
    // An origin unlike the new left 2 and top 1 shows that it is not moved.
    k->h = 7;
    k->v = 8;
    compute_group_bounds(k);
    EXPECT_EQ(k->bounds, (OktRect{1, 2, 3, 4}));
    EXPECT_EQ(k->h, 7);
    EXPECT_EQ(k->v, 8);
}

TEST_F(FloaterFindTest, GroupBoundsLeaveDocumentsEmptyGroupsAndLeavesAlone)
{
    const OktRect kept{1, 2, 3, 4};
    FloaterRecord* empty = add_group(document_);
    // The document has children and still keeps its bounds, so the exemption does not depend on
    // being empty. The cast gives the list one element type.
    for (FloaterRecord* record : {static_cast<FloaterRecord*>(document_), empty, a}) {
        record->bounds = kept;
        compute_group_bounds(record);
        EXPECT_EQ(record->bounds, kept);
    }
}

TEST_F(FloaterFindTest, FloaterBoundsRecomputeGroupsFirst)
{
    b->bounds = OktRect{10, 20, 30, 40};
    c->bounds = OktRect{0, 0, 5, 5};
    OktRect out{};
    // No compute_group_bounds call comes first: g and h still hold zeroed bounds, so 30 and 40 can
    // only come from b.
    get_floater_bounds(g, &out);
    EXPECT_EQ(out, (OktRect{0, 0, 30, 40}));
    get_floater_bounds(c, &out); // a shape's own bounds (no outline to recompute from)
    EXPECT_EQ(out, (OktRect{0, 0, 5, 5}));
}

} // namespace
