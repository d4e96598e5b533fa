// The fill source rows: the colour, the clone source read at target or at
// document positions, and the weave with and without a current one; every row is filled
// in full whatever the source reads.
#include "layers/fill_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "layers/fill_engine.h"
#include "materials/gradation.h"
#include "materials/weave_record.h"
#include "mosaic/clone_rows.h"
#include "mosaic/clone_source.h"
#include "shell/alerts.h"
#include "tests/mosaic/clone_mapping_fixture.h"
#include "tests/raster/layer_stack_fixture.h"

namespace {

constexpr uint32_t kStale = 0xDEADBEEF;
constexpr uint32_t kColour = 0x00123456;

class FillSource : public layer_stack_test::LayerStackTest {
  protected:
    void SetUp() override
    {
        LayerStackTest::SetUp();
        reset_clone_state();
        saved_ = fill_state.fill_color;
        fill_state.fill_color = kColour;
        fill_source = kFillSourceColor;
    }
    void TearDown() override
    {
        g_clone_source = nullptr;
        reset_clone_state();
        fill_state.fill_color = saved_;
        fill_source = kFillSourceColor;
        LayerStackTest::TearDown();
    }
    uint32_t saved_ = 0;
};

TEST_F(FillSource, SetAndGet)
{
    for (int16_t source : {kFillSourceGradation, kFillSourceWeave, kFillSourceClone, kFillSourceColor}) {
        set_fill_source(source);
        EXPECT_EQ(get_fill_source(), source);
        EXPECT_EQ(fill_source, source);
    }
}

TEST_F(FillSource, ColourRowIsTheFillColour)
{
    std::vector<uint32_t> row(9, kStale);
    ASSERT_TRUE(begin_fill_source(kFillSourceColor, OktRect{0, 0, 1, 9}, FillSourcePlace{}));
    render_fill_source_row(kFillSourceColor, 3, 2, 8, row.data(), FillSourcePlace{});
    end_fill_source(kFillSourceColor);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(row[i], kColour) << i;
    EXPECT_EQ(row[8], kStale) << "nothing past the count";
}

TEST_F(FillSource, CloneRowsAtTargetOrDocumentPositions)
{
    make_document(40, 60, clone_test_pixel);
    struct Placed {
        const char* name;
        FillSourcePlace place;
        int16_t read_x, read_y; // where the source is read for target (5, 7)
    };
    const Placed cases[] = {
        {"target", FillSourcePlace{11, 3, 0}, 5, 7},
        {"document", FillSourcePlace{11, 3, fill_source_bit(kFillSourceClone)}, 16, 10},
        {"other_source_bits", FillSourcePlace{11, 3, fill_source_bit(kFillSourceWeave)}, 5, 7},
    };
    for (const Placed& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> row(12, kStale), want(12, kStale);
        // Without a clone source nothing is read: the row keeps the colour.
        g_clone_source = nullptr;
        render_fill_source_row(kFillSourceClone, 5, 7, 12, row.data(), c.place);
        EXPECT_EQ(row, std::vector<uint32_t>(12, kColour));
        g_clone_source = document_;
        render_fill_source_row(kFillSourceClone, 5, 7, 12, row.data(), c.place);
        read_clone_source_row(c.read_y, c.read_x, 12, want.data());
        EXPECT_EQ(row, want);
        EXPECT_EQ(row[0], clone_test_pixel(c.read_x, c.read_y));
    }
}

TEST_F(FillSource, WeaveCannotStart)
{
    EXPECT_FALSE(begin_fill_source(kFillSourceWeave, OktRect{0, 0, 4, 4}, FillSourcePlace{}));
    EXPECT_FALSE(begin_fill_source(kFillSourceWeave, OktRect{0, 0, 4, 4},
                                   FillSourcePlace{2, 2, fill_source_bit(kFillSourceWeave)}));
    // A row asked for all the same is the colour, never stale memory.
    std::vector<uint32_t> row(4, kStale);
    render_fill_source_row(kFillSourceWeave, 0, 0, 4, row.data(), FillSourcePlace{});
    EXPECT_EQ(row, std::vector<uint32_t>(4, kColour));
    for (int16_t source : {kFillSourceColor, kFillSourceGradation, kFillSourceClone})
        EXPECT_TRUE(begin_fill_source(source, OktRect{0, 0, 4, 4}, FillSourcePlace{}));
}

// With a current weave the rows are its cloth from the rectangle's corner:
// the default twill's first row raises warp threads 0, 1 and 3 (black) over
// the white weft, three pixels a thread.
TEST_F(FillSource, WeaveRowsStartAtTheFilledRectangle)
{
    set_current_weave(new_weave());
    const OktRect area{10, 20, 13, 32};
    ASSERT_TRUE(begin_fill_source(kFillSourceWeave, area, FillSourcePlace{}));
    std::vector<uint32_t> row(12, kStale);
    render_fill_source_row(kFillSourceWeave, 20, 10, 12, row.data(), FillSourcePlace{});
    const uint32_t k = 0x000000, w = 0xFFFFFF;
    EXPECT_EQ(row, (std::vector<uint32_t>{k, k, k, k, k, k, w, w, w, k, k, k}));
    end_fill_source(kFillSourceWeave);
    EXPECT_EQ(current_weave()->drawdown, nullptr) << "the rows' drawdown goes with the fill";
    set_current_weave(nullptr);
}

// A weave fill that cannot start says whether a weave was missing or memory.
TEST_F(FillSource, AFailedWeaveSaysWhy)
{
    const auto last = [] { return alert_log().empty() ? int16_t(0) : alert_log().back().index; };
    clear_alert_log();
    alert_fill_source_failed(kFillSourceWeave);
    EXPECT_EQ(last(), 720) << "no current weave";
    set_current_weave(new_weave());
    alert_fill_source_failed(kFillSourceWeave);
    EXPECT_EQ(last(), kFillMemoryMessage);
    set_current_weave(nullptr);
    clear_alert_log();
    alert_fill_source_failed(kFillSourceGradation);
    EXPECT_EQ(last(), kFillMemoryMessage);
}

TEST_F(FillSource, GradationRowIsRenderedOverTheColour)
{
    std::vector<uint32_t> row(6, kStale);
    render_fill_source_row(kFillSourceGradation, 0, 0, 6, row.data(), FillSourcePlace{});
    std::vector<uint32_t> direct(6, kColour);
    render_gradation_row(0, 0, 6, direct.data());
    EXPECT_EQ(row, direct) << "what the gradation renders over the colour";
}

} // namespace
