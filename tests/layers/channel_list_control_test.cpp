// The Channels palette's list control: where a row's eye box, thumbnail and
// name lie, what clicks on rows and eyes do (a row past 32 only updates the
// menus, a double click on a mask opens its attributes, on the composite
// nothing), and the scroll position kept in range.
#include "layers/channel_list_control.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "palettes/thumb_list.h"
#include "palettes/thumbnail.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_input.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "tests/layers/channel_list_fixture.h"

namespace channel_list_test {
namespace {

using window_test::press_key;
using window_test::Script;

TEST(ChannelRowBoxes, EyeThumbnailAndNameByTheThumbnailSize)
{
    const OktRect row{10, 5, 30, 200};
    // With the last argument false the name starts at 5 + 26 = 31, inside the thumbnail box's
    // columns 26 to 40, so the box is still worked out when the name leaves no room for it.
    const ChannelRowBoxes small = channel_row_boxes(row, 14, false);
    EXPECT_EQ(small.eye, (OktRect{10, 6, 30, 23})); // columns L + 1 to L + 17
    EXPECT_EQ(small.thumbnail, (OktRect{14, 26, 28, 40}));
    EXPECT_EQ(small.name_left, 5 + 26);
    // With true the name clears the thumbnail: it starts at 61, three columns past the box's right
    // edge at 58. The row is 38 high, as channel_row_height(32) gives, with 4 lines above the
    // thumbnail and 2 below it.
    const ChannelRowBoxes large = channel_row_boxes(OktRect{10, 5, 48, 200}, 32, true);
    EXPECT_EQ(large.thumbnail, (OktRect{14, 26, 46, 58}));
    EXPECT_EQ(large.name_left, 5 + 18 + 32 + 6);
    EXPECT_EQ(channel_row_height(32), 38);
}

TEST(ChannelListPage, TheSmallerOfVisibleLessOneAndHalfTheRowsAtLeastTwo)
{
    // The second number is the rows and the third the visible ones: 40 rows with 5 visible give
    // min(4, 20) = 4, and 6 rows with 10 visible give min(9, 3) = 3. In the last two cases the
    // smaller value is 0 or -1, so the floor of 2 applies.
    EXPECT_EQ(channel_list_page({0, 40, 5}), 4);
    EXPECT_EQ(channel_list_page({0, 6, 10}), 3);
    EXPECT_EQ(channel_list_page({0, 40, 1}), 2);
    EXPECT_EQ(channel_list_page({0, 1, 0}), 2);
}

class ChannelListControl : public ChannelListTest {
  protected:
    void SetUp() override
    {
        ChannelListTest::SetUp();
        const OktRect bounds{40, 40, 440, 240};
        static const uint8_t kTitle[] = {8, 'C', 'h', 'a', 'n', 'n', 'e', 'l', 's'};
        window_ = OktNewCWindow(nullptr, &bounds, kTitle, true, kOktPlainBoxProc, nullptr, false, 0);
        ASSERT_NE(window_, nullptr);
        h_ = list_.RowHeight();
    }
    void TearDown() override
    {
        OktDisposeWindow(window_);
        // This global outlives the fixture, so a height left by one test is cleared before the
        // next.
        channel_list_height = 0;
        ChannelListTest::TearDown();
    }
    // Row 0 is the composite, so after the rebuild mask "Mk" stands at row k and n masks make n +
    // 1 rows.
    void add_masks(int n)
    {
        for (int i = 0; i < n; ++i)
            add_document_mask("M" + std::to_string(i + 1));
        rebuild_channel_list();
    }
    // A click on `row` (counted from the first shown row) at `h` pixels from the left.
    bool click_row(int16_t row, int16_t h, uint32_t ticks = 0, uint16_t modifiers = 0)
    {
        // The scroll is subtracted, so `row` is an index into the whole list: with a scroll of 30,
        // row 35 is hit at 5 * h_ + h_ / 2 below the top, the middle of the sixth band shown.
        const OktPoint point{int16_t(rect_.top + (row - document_->channel_list_scroll) * h_ + h_ / 2),
                             int16_t(rect_.left + h)};
        return list_.Click(window_, rect_, point, ticks, modifiers);
    }

    CMaskThumbList list_;
    OktWindowRecord* window_ = nullptr;
    const OktRect rect_{0, 0, 380, 180};
    int16_t h_ = 0;
};

TEST_F(ChannelListControl, ARowClickSelectsAndAnEyeClickShowsAndRecords)
{
    add_masks(2);
    forget_recorded();
    // 60 pixels is well past the eye box, which ends at column 17, so this selects the row. The
    // recorded token is 12 bytes long, the 8-byte header included.
    EXPECT_TRUE(click_row(2, 60));
    EXPECT_EQ(get_current_channel(document_), row(2));
    EXPECT_EQ(recorded(), recorder_test::hex("011A 0000 0000000C 0002 0002"));
    forget_recorded();
    // The late tick count keeps this from pairing with the click before it. The current channel
    // must stay row 2, since an eye click changes what is shown and not what is selected.
    EXPECT_TRUE(click_row(1, 8, 1000)); // the eye box
    EXPECT_EQ(get_current_channel(document_), row(2));
    EXPECT_TRUE(channel_is_visible(row(1)));
    // An 8-byte header, 16 bytes of fixed fields, then the name as a length byte and two
    // characters, padded from 3 bytes to 4.
    ASSERT_EQ(recorded().size(), 8u + 16u + 4u); // mask_attributes of "M1"
    EXPECT_EQ(recorded()[1], 0x22);
    // Outside the rows' rectangle: not the list's.
    EXPECT_FALSE(list_.Click(window_, rect_, OktPoint{rect_.bottom, 10}, 0, 0));
}

TEST_F(ChannelListControl, ARowPastThirtyTwoOnlyUpdatesTheMenus)
{
    add_masks(39);
    ASSERT_EQ(list_.RowCount(), 40);
    // Without the scroll, row 35 would lie below the 180-pixel rectangle and the click would miss
    // the list instead of reaching the row limit.
    document_->channel_list_scroll = 30;
    forget_recorded();
    ChannelNode* before = get_current_channel(document_);
    EXPECT_TRUE(click_row(35, 60));
    EXPECT_TRUE(click_row(35, 8, 1000));
    EXPECT_EQ(get_current_channel(document_), before);
    EXPECT_FALSE(channel_is_visible(row(35)));
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(click_row(32, 60, 2000)); // row 32 is still a channel's
    EXPECT_EQ(get_current_channel(document_), row(32));
}

TEST_F(ChannelListControl, ADoubleClickOnAMaskOpensItsAttributesAndOnTheCompositeNothing)
{
    add_masks(1);
    bool opened = false;
    {
        // Should a dialog open after all, the script notes it and sends Escape, so the mistake
        // shows up in `opened` and the dialog is not left waiting.
        Script script({[&] {
            opened = OktFrontWindow() != window_;
            press_key(kOktKeyEscape, kOktCharEscape);
        }});
        EXPECT_TRUE(click_row(0, 60, 100));
        // One tick after the first click on the same row, which makes the pair a double click.
        EXPECT_TRUE(click_row(0, 60, 101));
    }
    EXPECT_FALSE(opened);
    std::string shown;
    {
        Script script({[&] {
            auto* dialog = static_cast<OktDialogRecord*>(OktFrontWindow());
            OktHandle name = nullptr;
            OktGetDialogItem(dialog, 4, nullptr, &name, nullptr);
            uint8_t text[256];
            OktGetDialogItemText(name, text);
            // The text is copied out while the dialog is up, because its items can't be read once
            // Return has closed it.
            shown = text_of(text);
            set_counted(text, "Renamed");
            OktSetDialogItemText(name, text);
            press_key(kOktKeyReturn, kOktCharReturn);
        }});
        EXPECT_TRUE(click_row(1, 60, 200));
        EXPECT_TRUE(click_row(1, 60, 201));
    }
    EXPECT_EQ(shown, "M1");
    EXPECT_EQ(text_of(row(1)->name), "Renamed");
    EXPECT_EQ(get_current_channel(document_), row(1));
}

TEST_F(ChannelListControl, TheScrollStaysWithinTheRowsAndShrinkingScrollsUp)
{
    add_masks(9);
    document_->channel_list_scroll = 8;
    list_.SetVisibleHeight(int16_t(3 * h_));
    // Ten rows with three visible allow a scroll of at most 10 - 3 = 7, so the 8 set above is
    // pulled back.
    EXPECT_EQ(document_->channel_list_scroll, 7); // the last three rows fill the list
    list_.SetVisibleHeight(int16_t(30 * h_));
    EXPECT_EQ(document_->channel_list_scroll, 0); // never above row 0
    EXPECT_FALSE(channel_list_scroll_step(-1));
    // Stepping has a looser limit than SetVisibleHeight: all ten rows fit in the thirty visible,
    // yet a step of 4 is taken, and a step of 100 stops at 10, the number of rows.
    EXPECT_TRUE(channel_list_scroll_step(4));
    EXPECT_EQ(document_->channel_list_scroll, 4);
    EXPECT_TRUE(channel_list_scroll_step(100));
    EXPECT_EQ(document_->channel_list_scroll, 10);
    const ChannelListScrollMetrics metrics = channel_list_scroll_metrics();
    EXPECT_EQ(metrics.rows, 10);
    EXPECT_EQ(metrics.visible, 30);
    // The minimum starts at -1 because 0 is the expected answer; a value never written would
    // otherwise pass.
    int16_t minimum = -1, total = 0, value = 0, visible = 0;
    channel_list_scroll_values(nullptr, &minimum, &total, &value, &visible);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(total, 10);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(visible, 30);
}

// After a fill the Layers card builds the canvas layer's thumbnail again
// before this list looks: the composite row must still be drawn afresh.
TEST_F(ChannelListControl, TheCompositeRowFollowsTheCompositeThumbnailNotTheCanvasLayers)
{
    ThumbnailCache* cache = document_->thumbnail_cache;
    ASSERT_NE(cache, nullptr);
    // Both thumbnails are asked for at the list's own size, so that row 0 starts out with nothing
    // to redraw.
    const int16_t size = get_thumb_list_settings().MaskThumbSize();
    ASSERT_NE(cache->GetDocumentThumbnail(document_, size), nullptr);
    ASSERT_NE(cache->GetLayerThumbnail(document_, size), nullptr);
    EXPECT_FALSE(list_.RowNeedsDrawing(0));
    cache->InvalidateComposite();
    EXPECT_TRUE(list_.RowNeedsDrawing(0)) << "the canvas layer's thumbnail is still held";
    // Fetching the composite thumbnail again is enough to settle the row, without the list being
    // drawn in between.
    ASSERT_NE(cache->GetDocumentThumbnail(document_, size), nullptr);
    EXPECT_FALSE(list_.RowNeedsDrawing(0));
}

TEST_F(ChannelListControl, NamesUnderThePointer)
{
    add_masks(1);
    CountedString name{};
    ASSERT_TRUE(list_.ItemNameAt(rect_, OktPoint{int16_t(h_ / 2), 60}, name));
    EXPECT_EQ(text_of(name), "RGB");
    ASSERT_TRUE(list_.ItemNameAt(rect_, OktPoint{int16_t(h_ + h_ / 2), 60}, name));
    EXPECT_EQ(text_of(name), "M1");
    // Two rows end at 2 * h_, so a point one pixel further down is over no row.
    EXPECT_FALSE(list_.ItemNameAt(rect_, OktPoint{int16_t(2 * h_ + 1), 60}, name));
}

} // namespace
} // namespace channel_list_test
