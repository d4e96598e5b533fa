// The forward floater walk that the layer-stack samplers composite through:
// stacking order, groups visited in their place, image containers, and the
// depth limit.
#include <gtest/gtest.h>

#include <vector>

#include "layers/floater_tree.h"
#include "raster/layer_services.h"
#include "tests/raster/layer_stack_fixture.h"

namespace {

using layer_stack_test::LayerStackTest;

class FloaterWalkTest : public LayerStackTest {
  protected:
    void SetUp() override
    {
        LayerStackTest::SetUp();
        make_document(4, 4, [](int32_t, int32_t) { return 0u; });
    }
    FloaterRecord* layer(CircularList* parent) { return add_flat_layer(parent, 0, 0, 1, 1, 0); }
    FloaterRecord* group(CircularList* parent)
    {
        return add_record<FloaterRecord>(parent, kFloaterGroup, OktRect{});
    }
    std::vector<FloaterRecord*> walk(uint8_t include_groups)
    {
        std::vector<FloaterRecord*> order;
        floater_walk_begin(&document_->floaters, include_groups);
        while (FloaterRecord* floater = floater_walk_next())
            order.push_back(floater);
        EXPECT_EQ(floater_walk_next(), nullptr); // and it stays at its end
        return order;
    }
    using Order = std::vector<FloaterRecord*>;
};

TEST_F(FloaterWalkTest, AnEmptyDocumentEndsAtOnce)
{
    EXPECT_EQ(walk(0), Order{});
    EXPECT_EQ(walk(1), Order{});
}

TEST_F(FloaterWalkTest, GroupsGiveTheirChildrenInTheirPlace)
{
    FloaterRecord* a = layer(&document_->floaters);
    FloaterRecord* g = group(&document_->floaters);
    FloaterRecord* b = layer(&g->floaters);
    FloaterRecord* inner = group(&g->floaters);
    FloaterRecord* c = layer(&inner->floaters);
    FloaterRecord* empty = group(&g->floaters);
    FloaterRecord* d = layer(&document_->floaters);
    EXPECT_EQ(walk(0), (Order{a, b, c, d}));
    EXPECT_EQ(walk(1), (Order{a, g, b, inner, c, empty, d}));
}

TEST_F(FloaterWalkTest, AnImageRecordWithChildrenComesBeforeThemEvenWithoutGroups)
{
    FloaterRecord* container = layer(&document_->floaters);
    FloaterRecord* child = layer(&container->floaters);
    EXPECT_EQ(walk(0), (Order{container, child}));
}

TEST_F(FloaterWalkTest, AGroupAtTheSixteenthLevelEndsTheWalk)
{
    // Fifteen nested groups hold a layer; the sixteenth group ends the walk
    // before its child and before the later top-level layer.
    CircularList* parent = &document_->floaters;
    for (int level = 0; level < 15; ++level)
        parent = &group(parent)->floaters;
    FloaterRecord* deepest_layer = layer(parent);
    layer(&group(parent)->floaters);
    layer(&document_->floaters);
    EXPECT_EQ(walk(0), Order{deepest_layer});
}

} // namespace
