// The marquee's node pools: 1,000 nodes a pool, a pool freed when its last
// node comes back, the lists emptied when no node can be had, and outline
// moves.
#include <vector>

#include "layers/selection_marquee.h"
#include "platform/okt_memory.h"
#include "shell/alerts.h"
#include "tests/layers/selection_marquee_fixture.h"
#include "tests/support/silent_alerts.h"

namespace marquee_test {
namespace {

class MarqueeNodePools : public MarqueeTest {
  protected:
    // Isolated pixels on every other column of every other row: six
    // segments each.
    void paint_dots(int16_t rows, int16_t columns)
    {
        for (int16_t y = 0; y < rows; ++y)
            for (int16_t x = 0; x < columns; ++x)
                put_canvas(int16_t(2 * x + 1), int16_t(2 * y + 1), 0x00102030u);
    }
    OktRect trace()
    {
        return build_marquee_outline(document_, &document_->color_plane, OktRect{0, 0, 300, 500}, outline());
    }
};

TEST_F(MarqueeNodePools, NodesComeFromPoolsOfAThousandFreedWhenTheirLastNodeReturns)
{
    paint_dots(10, 20); // 200 pixels, 1,200 segments
    trace();
    EXPECT_EQ(list_count(outline()), 1200);
    EXPECT_EQ(pool_count(), 2);
    EXPECT_EQ(free_count(), 800);
    for (CircularList* pool = document_->marquee_pools->marquee_pool_list.next;
         pool != &document_->marquee_pools->marquee_pool_list; pool = pool->next) {
        const auto* p = static_cast<const MarqueePool*>(pool);
        for (const MarqueeSegment& node : p->nodes)
            ASSERT_EQ(node.pool, p);
    }

    clear_outline_list(document_, outline());
    EXPECT_TRUE(list_is_empty(outline()));
    EXPECT_EQ(pool_count(), 0);
    EXPECT_EQ(free_count(), 0);
}

TEST_F(MarqueeNodePools, APoolInUseStaysWhileAnotherListHoldsItsNodes)
{
    paint_dots(1, 1);
    trace();
    CircularList other;
    list_init(&other);
    ASSERT_TRUE(append_segment(document_, &other, 0, 0, 0x10000, 0x20000));
    clear_outline_list(document_, outline());
    EXPECT_EQ(pool_count(), 1);
    EXPECT_EQ(free_count(), 999);
    clear_outline_list(document_, &other);
    EXPECT_EQ(pool_count(), 0);
}

TEST_F(MarqueeNodePools, ANeverInitialisedListIsJustMadeEmpty)
{
    CircularList never{nullptr, nullptr};
    clear_outline_list(document_, &never);
    EXPECT_EQ(never.next, &never);
    EXPECT_EQ(never.previous, &never);
}

TEST_F(MarqueeNodePools, NoNodeLeftFreesThePoolsAndEmptiesTheLists)
{
    paint_dots(1, 1);
    trace(); // the first pool: 6 in use, 994 free
    ASSERT_EQ(pool_count(), 1);
    CircularList other;
    list_init(&other);
    ASSERT_TRUE(append_segment(document_, &other, 0, 0, 0x10000, 0x20000));

    // A second pool is needed and cannot be had: the budget leaves less than
    // a pool free, and the cache, at its floor of eight slots holding the
    // canvas's six tiles, has nothing to give back.
    paint_dots(10, 20);
    shrink_to(8);
    OktSetMemoryBudget(OktLiveBytes() + int64_t(sizeof(MarqueePool)) / 2);
    const OktRect bounds = trace();
    OktSetMemoryBudget(0);

    ASSERT_NE(document_->marquee_pools, nullptr);
    EXPECT_EQ(outline()->next, outline());
    EXPECT_EQ(outline()->previous, outline());
    EXPECT_EQ(other.next, &other) << "a list holding nodes of a freed pool";
    EXPECT_EQ(other.previous, &other);
    EXPECT_EQ(pool_count(), 0);
    EXPECT_EQ(free_count(), 0);
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().list, 1);
    EXPECT_EQ(alert_log().back().index, kMarqueeOutOfMemoryMessage);
    // 993 nodes hold eight rows of 20 pixels (six nodes each) and 11 pixels
    // of the ninth, pixel row 17: the bounds found up to there.
    EXPECT_EQ(bounds, (OktRect{1, 1, 18, 40}));

    // The lists work again once memory is back.
    paint_dots(1, 1);
    EXPECT_FALSE(trace() == OktRect{});
    EXPECT_EQ(pool_count(), 2);
}

TEST_F(MarqueeNodePools, FreeingTheDocumentsPoolsDropsTheLists)
{
    paint_dots(1, 1);
    trace();
    free_marquee_pools(document_);
    EXPECT_EQ(document_->marquee_pools, nullptr);
    free_marquee_pools(document_); // nothing left: accepted
    ASSERT_TRUE(init_marquee_lists(document_));
    EXPECT_TRUE(list_is_empty(outline()));
    EXPECT_EQ(pool_count(), 0);
}

TEST_F(MarqueeNodePools, OffsetMovesEverySegmentAndMarksTheBitmapStale)
{
    paint_dots(1, 1); // pixel (1, 1)
    trace();
    marquee_bitmap_current = 1;
    offset_marquee_outline(document_, 3, -2);
    EXPECT_EQ(half_segments(outline()), (std::vector<HalfSegment>{{8, -2, 8, -1},
                                                                  {8, -2, 10, -2},
                                                                  {10, -2, 10, -1},
                                                                  {8, -1, 8, 0},
                                                                  {8, 0, 10, 0},
                                                                  {10, -1, 10, 0}}));
    EXPECT_EQ(marquee_bitmap_current, 0);
}

} // namespace
} // namespace marquee_test
