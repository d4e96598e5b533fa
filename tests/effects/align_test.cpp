// Align: the union of the selected layers, the moves of each choice, the
// content bounds of image layers, what stays, and the one undo step.
#include "effects/align.h"

#include <gtest/gtest.h>

#include "tests/layers/floater_drops_fixture.h"

namespace align_test {
namespace {

using floater_drops_test::FloaterDropsTest;
using floater_drops_test::kClear;
using floater_drops_test::kOpaque;

class AlignTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(100, 120, kOpaque);
    }
    FloaterRecord* layer(int16_t h, int16_t v, int16_t height, int16_t width)
    {
        FloaterRecord* l = add_flat_layer(&document_->floaters, h, v, height, width, kOpaque);
        l->selected = 1;
        return l;
    }
};

TEST_F(AlignTest, EachChoiceMeetsTheUnionsEdgesOrCentre)
{
    const struct {
        int16_t h_just, v_just;
        int16_t a_h, a_v, b_h, b_v; // where A (20 x 30) and B (10 x 20) end up
    } cases[] = {
        {0, 0, 10, 10, 10, 10}, // union left 10, top 10
        {2, 2, 40, 30, 50, 40}, // union right 70, bottom 50
        {1, 1, 25, 20, 30, 25}, // union 10..70 x 10..50
        {3, 3, 10, 10, 50, 40}, // nothing moves
        {0, 3, 10, 10, 10, 40},
    };
    for (const auto& c : cases) {
        FloaterRecord* a = layer(10, 10, 20, 30);
        FloaterRecord* b = layer(50, 40, 10, 20);
        align_selected_layers(c.h_just, c.v_just);
        EXPECT_EQ(a->h, c.a_h) << c.h_just << " " << c.v_just;
        EXPECT_EQ(a->v, c.a_v) << c.h_just << " " << c.v_just;
        EXPECT_EQ(b->h, c.b_h) << c.h_just << " " << c.v_just;
        EXPECT_EQ(b->v, c.b_v) << c.h_just << " " << c.v_just;
        EXPECT_EQ(a->bounds.left, a->h);
        list_unlink(a);
        list_unlink(b);
        picture_release(a);
        picture_release(b);
    }
}

TEST_F(AlignTest, BothUnchangedStillOpensTheStep)
{
    layer(10, 10, 20, 30);
    align_selected_layers(3, 3);
    EXPECT_EQ(list_count(&document_->undo_list), 1);
}

TEST_F(AlignTest, CentringALayerOnePixelNarrowerMovesItNot)
{
    FloaterRecord* wide = layer(10, 10, 5, 21);
    FloaterRecord* narrow = layer(10, 30, 5, 20);
    align_selected_layers(1, 3);
    EXPECT_EQ(narrow->h, 10) << "(1 + 0) / 2 truncates to 0";
    EXPECT_EQ(wide->h, 10);
}

TEST_F(AlignTest, ImageLayersAreMeasuredByTheirVisiblePixels)
{
    FloaterRecord* a = layer(10, 10, 20, 30);
    // A 30 x 30 layer at (60, 40) that shows only its pixels 10 to 19 each way.
    FloaterRecord* ring = add_layer(&document_->floaters, 60, 40, 30, 30, [](int32_t x, int32_t y) {
        return x >= 10 && x < 20 && y >= 10 && y < 20 ? kOpaque : kClear;
    });
    ring->selected = 1;
    OktRect content{};
    ASSERT_TRUE(layer_content_bounds(ring, &content));
    EXPECT_EQ(content, (OktRect{50, 70, 60, 80}));
    align_selected_layers(0, 3);
    EXPECT_EQ(ring->h, 60 - 60) << "its visible left meets the union's, 10";
    EXPECT_EQ(a->h, 10);
    // A wholly clear layer has no content bounds.
    FloaterRecord* clear =
        add_layer(&document_->floaters, 0, 0, 8, 8, [](int32_t, int32_t) { return kClear; });
    EXPECT_FALSE(layer_content_bounds(clear, &content));
}

TEST_F(AlignTest, TextLayersStayAndDoNotWidenTheUnion)
{
    FloaterRecord* a = layer(30, 10, 20, 30);
    FloaterRecord* b = layer(50, 40, 10, 20);
    auto* text = add_record<FloaterRecord>(&document_->floaters, kFloaterText, OktRect{0, 0, 10, 10});
    text->selected = 1;
    align_selected_layers(0, 0);
    EXPECT_EQ(text->h, 0);
    EXPECT_EQ(text->bounds, (OktRect{0, 0, 10, 10}));
    EXPECT_EQ(b->h, 30);
    EXPECT_EQ(b->v, 10);
    EXPECT_EQ(a->h, 30);
}

} // namespace
} // namespace align_test
