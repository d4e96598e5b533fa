// The pop-up menu field: its stored form, its value and text, and what a
// broadcast redraws.
#include "palettes/popup_object.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "shell/label_drawing.h"
#include "tests/palettes/area_window_fixture.h"
#include "tests/palettes/stored_object.h"
#include "tests/platform/hands_support.h"

namespace popup_test {

// Rectangles are written top, left, bottom, right, so the box is 100 wide and 20 high, and the
// label beside it ends at h 56, 4 short of the box's left edge. The expected numbers in the tests
// below are worked from these two.
constexpr OktRect kBox{20, 60, 40, 160};
constexpr OktRect kLabel{20, 10, 40, 56};

// Authored with the anchors and hot tracking a loaded field has anyway.
constexpr uint32_t kFlags = kObjClickable | kObjHotTracking | kObjAnchorLeftStays | kObjAnchorTopStays;

// A field with an authored dialog item, label item, enabled and control
// flags byte that the loader replaces.
stored::Bytes popup_bytes(int item, int label_item, int enabled, int control_flags, int disabled = 0,
                          uint32_t flags = kFlags)
{
    // The order of the calls is the stored order of the payload. It comes to 220 bytes: 28 for the
    // words, rectangles and single bytes, then three text slots of 64 bytes each.
    stored::Bytes b = stored::header(7, kPopupObject, flags, kBox, "Method");
    b.s16(item).s16(label_item).rect(kBox).rect(kLabel).s16(0).u8(enabled).u8(control_flags);
    b.s16(3).u8(0).u8(disabled);
    b.counted("kept text", 64).counted("Set Method", 64).counted("No Such State", 64);
    return b;
}

std::string text_of(popup_object& popup)
{
    // The text comes back with its length in the first byte and its characters after it, so 256
    // bytes hold the longest one, 255 characters. The zeroed buffer reads as an empty text should
    // nothing be written to it.
    uint8_t text[256] = {};
    popup.GetText(text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

using PopupObject = AreaWindowTest;

// The four replaced fields are authored with values the loader must not keep, so comparing against
// a second popup_bytes proves both the replacement and that the rest of the payload, texts
// included, comes back unchanged.
TEST_F(PopupObject, WritesItsPayloadBackWithTheLoadersItemNumbersEnabledAndFlags)
{
    const auto popup = stored::read<popup_object>(popup_bytes(4, 5, 0, 1), &palette_);
    EXPECT_EQ(popup->PayloadSize(), 220u);
    // As authored, except dialog item -1, label item -1, enabled 1, control flags 0.
    EXPECT_EQ(stored::written(*popup), popup_bytes(-1, -1, 1, 0).data);
    EXPECT_EQ(popup->binding.item, -1);
    EXPECT_EQ(popup->binding.label_item, -1);
    EXPECT_EQ(popup->binding.item_rect, kBox);
    EXPECT_EQ(popup->binding.label_rect, kLabel);
    // Hot tracking is the field's own, authored or not.
    EXPECT_EQ(stored::read<popup_object>(popup_bytes(-1, -1, 1, 0, 0, kObjClickable))->flags, kFlags);
}

TEST_F(PopupObject, ValueIsTheItemLessOneAndTextThatOfTheCurrentItemOrEmpty)
{
    const auto popup = stored::read<popup_object>(popup_bytes(-1, -1, 1, 0), &palette_);
    EXPECT_EQ(popup->current_item, 1) << "made at item 1";
    EXPECT_TRUE(popup->HasIndexValue());
    EXPECT_TRUE(popup->HasTextValue());
    EXPECT_EQ(text_of(*popup), "") << "no menu: an empty text";

    OktMenuHandle menu = menu_test::make_menu(950, "Method", "Flat;Round;Square");
    popup->binding.menu = menu;
    // Items count from 1 and index values from 0. The value is worked from the item alone: 0, 4
    // and -2 lie outside the three-item menu and still give -1, 3 and -3, while their text is
    // empty.
    const struct {
        int16_t item;
        int16_t value;
        const char* text;
    } cases[] = {{1, 0, "Flat"}, {3, 2, "Square"}, {0, -1, ""}, {4, 3, ""}, {-2, -3, ""}};
    for (const auto& c : cases) {
        popup->current_item = c.item;
        EXPECT_EQ(popup->GetIndexValue(), c.value) << c.item;
        EXPECT_EQ(text_of(*popup), c.text) << "item " << c.item;
    }
    // The field is destroyed at the end of the test, after the menu is disposed of, so the handle
    // comes out of the binding first. The other tests that make a menu end in the same order.
    popup->binding.menu = nullptr;
    OktDisposeMenu(menu);
}

TEST_F(PopupObject, SetToItsCurrentValueItIsInvalidatedNotDrawn)
{
    const auto popup = stored::read<popup_object>(popup_bytes(-1, -1, 1, 0), &palette_);
    OktMenuHandle menu = menu_test::make_menu(951, "Method", "Flat;Round;Square");
    popup->binding.menu = menu;

    // A new value drawn at once leaves nothing for the update and moves the mark.
    popup->SetIndexValue(2, true);
    // SetIndexValue takes the zero-based value, so 2 makes item 3 current.
    EXPECT_EQ(popup->current_item, 3);
    EXPECT_EQ(pending_update(), OktRect{});
    EXPECT_EQ(OktGetItemMark(menu, 3), kOktCheckMark);
    EXPECT_EQ(OktGetItemMark(menu, 1), kOktNoMark);

    // The same value again, asked to draw at once: only invalidated.
    popup->SetIndexValue(2, true);
    EXPECT_EQ(popup->current_item, 3);
    EXPECT_EQ(pending_update(), popup->draw_rect);

    popup->binding.menu = nullptr;
    OktDisposeMenu(menu);
}

TEST_F(PopupObject, ANewOwnerGivesTheBindingItsWindow)
{
    // Read without a palette, which leaves the binding's dialog null; SetOwner then has to fill in
    // both the owner and the palette's window.
    const auto popup = stored::read<popup_object>(popup_bytes(-1, -1, 1, 0));
    EXPECT_EQ(popup->binding.dialog, nullptr);
    popup->SetOwner(&palette_);
    EXPECT_EQ(popup->owner, &palette_);
    EXPECT_EQ(static_cast<OktWindowRecord*>(popup->binding.dialog), window_);
}

// The false second argument leaves the drawing to the update, so a real change shows up as a
// pending rectangle and a call that changes nothing leaves none.
TEST_F(PopupObject, EnablingRedrawsOnlyAChange)
{
    const auto popup = stored::read<popup_object>(popup_bytes(-1, -1, 1, 0), &palette_);
    popup->SetEnabled(true, false);
    EXPECT_EQ(pending_update(), OktRect{}) << "already enabled";
    popup->SetEnabled(false, false);
    EXPECT_EQ(popup->disabled, 1);
    EXPECT_EQ(pending_update(), popup->draw_rect);
}

TEST_F(PopupObject, ADisabledFieldOrMenuCaptureTakesNoClick)
{
    const auto popup = stored::read<popup_object>(popup_bytes(-1, -1, 1, 0, 1), &palette_);
    EXPECT_FALSE(popup->TrackClick(OktEventRecord{}));
    // Cleared so that the disabled byte cannot account for the second refusal.
    popup->disabled = 0;
    menu_capture_mode = true;
    EXPECT_FALSE(popup->TrackClick(OktEventRecord{}));
    // The mode is a global that outlives this test, so it has to be put back. The checks above are
    // EXPECTs, which carry on after a failure and let this line run.
    menu_capture_mode = false;
}

TEST_F(PopupObject, WithoutAMenuItDrawsAnEmptyField)
{
    const auto popup = stored::read<popup_object>(popup_bytes(-1, -1, 1, 0), &palette_);
    EXPECT_FALSE(popup->Draw(nullptr, popup->draw_rect, kPassOffscreen)) << "the window pass only";
    // The text's room: the box less 2 at the left, 1 at the top and bottom,
    // and the arrow button (box height - 2 wide) with 2 more at the right.
    const OktRect text_room{kBox.top + 3, kBox.left + 3, kBox.bottom - 3,
                            int16_t(kBox.right - (kBox.bottom - kBox.top))};
    draw_window_pass(*popup, popup->draw_rect);
    // The edit field's white inside, no text in it; the arrow button beside it.
    for (int v = text_room.top; v < text_room.bottom; ++v)
        for (int h = text_room.left; h < text_room.right; ++h)
            ASSERT_EQ(local_pixel(h, v), window_test::kWhite) << h << "," << v;
    // 160 - 20 + 2 = 142, so the pixel probed is (145, 24), to the right of the text's room, which
    // ends before h 140.
    const int arrow_left = kBox.right - (kBox.bottom - kBox.top) + 2;
    EXPECT_NE(local_pixel(arrow_left + 3, kBox.top + 4), window_test::kWhite);

    // With a menu the current item's text stands in the same room.
    OktMenuHandle menu = menu_test::make_menu(953, "Method", "Wide Round;Flat");
    popup->binding.menu = menu;
    draw_window_pass(*popup, popup->draw_rect);
    // The same room, h 63 to 139 and v 23 to 36, was all white without a menu, so a dark pixel in
    // it now comes from the item's text.
    EXPECT_TRUE(has_dark_pixel(text_room));
    popup->binding.menu = nullptr;
    OktDisposeMenu(menu);
}

TEST_F(PopupObject, ResizingAndMovingCarryTheBoxAndTheLabel)
{
    const auto popup = stored::read<popup_object>(popup_bytes(-1, -1, 1, 0), &palette_);
    // The old anchors are masked out before the new pair goes in; otherwise the left anchor of
    // kFlags would stay set beside the right one.
    popup->flags = (popup->flags & ~0xF00u) | kObjAnchorRightFollows | kObjAnchorTopStays; // moves right
    // The 30 carries the box from h 60 to 90 and the label from 10 to 40, widths unchanged. The 8
    // changes nothing, as the top stays and the height is kept.
    popup->Resize(30, 8);
    EXPECT_EQ(popup->bounds, (OktRect{20, 90, 40, 190}));
    EXPECT_EQ(popup->binding.item_rect, (OktRect{20, 90, 40, 190}));
    EXPECT_EQ(popup->binding.label_rect, (OktRect{20, 40, 40, 86}));
    // Horizontal comes first: -30 undoes the shift above and 5 lowers both rectangles.
    popup->MoveRectsBy(-30, 5);
    EXPECT_EQ(popup->binding.item_rect, (OktRect{25, 60, 45, 160}));
    EXPECT_EQ(popup->binding.label_rect, (OktRect{25, 10, 45, 56}));
}

TEST_F(PopupObject, FitsToTwentyHighAndBoxFollowsBounds)
{
    const auto popup = stored::read<popup_object>(popup_bytes(-1, -1, 1, 0), &palette_);
    // The box is 20 high already, so this checks that the height holds and that the three
    // rectangles still agree. With this stored form the draw rectangle does not take in the label.
    popup->FitToContent();
    EXPECT_EQ(popup->bounds.bottom, popup->bounds.top + 20);
    EXPECT_EQ(popup->draw_rect, popup->bounds);
    EXPECT_EQ(popup->binding.item_rect, popup->bounds);
}

TEST_F(PopupObject, ALabelIsMeasuredToTheLeftOfItsRectanglesRightEdge)
{
    stored::Bytes b = stored::header(7, kPopupObject, kFlags, kBox, "Method");
    // Built here because it differs from popup_bytes in the word and byte ahead of the disabled
    // byte, 0 and 1 instead of 3 and 0, and in its empty texts. The stored label rectangle then
    // gives way to one measured from the title.
    b.s16(-1).s16(-1).rect(kBox).rect(kLabel).s16(0).u8(1).u8(0).s16(0).u8(1).u8(0);
    b.counted("", 64).counted("", 64).counted("", 64);
    const auto popup = stored::read<popup_object>(b, &palette_);
    const int16_t width = measure_label_text(Counted("Method"), 6).width;
    EXPECT_EQ(popup->binding.label_rect, (OktRect{20, int16_t(56 - width - 2), 40, 56}));
    // The label's right edge stays at 56, so a width of 40 would put its left at 14. No width
    // brings the left above 54, which is less than the box's 60, so the draw rectangle starts at
    // the label.
    EXPECT_EQ(popup->draw_rect.left, std::min<int16_t>(kBox.left, int16_t(56 - width - 2)));
    EXPECT_EQ(popup->draw_rect.right, kBox.right);
}

TEST_F(PopupObject, ACopyHasItsOwnCurrentItem)
{
    const auto popup = stored::read<popup_object>(popup_bytes(-1, -1, 1, 0), &palette_);
    popup->current_item = 3;
    popup_object copy(*popup);
    EXPECT_EQ(copy.current_item, 3);
    // The binding reaches the current item through a pointer. Copied as it stands, it would point
    // into the original, and setting the copy below would change the original's item 3.
    EXPECT_EQ(copy.binding.value, &copy.current_item);
    EXPECT_EQ(copy.binding.item_rect, kBox);
    copy.SetIndexValue(0, false);
    EXPECT_EQ(copy.current_item, 1);
    EXPECT_EQ(popup->current_item, 3);
}

TEST_F(PopupObject, ChoosingAnItemStoresItMovesTheMarkAndLeavesTheBoxForTheUpdate)
{
    const auto popup = stored::read<popup_object>(popup_bytes(-1, -1, 1, 0), &palette_);
    OktMenuHandle menu = menu_test::make_menu(952, "Method", "Flat;Round;Square");
    popup->binding.menu = menu;
    popup->SetIndexValue(0, true);
    // The menu pops up over the box with the current item (1) at its top-left,
    // in the palette menu font.
    OktSetMenuFont(menu, 1, 9);
    const OktPoint at = global(kBox.left, kBox.top);
    // Taken after the menu's font is set, so that the item centres the script aims at match the
    // menu as it pops up.
    const menu_test::Laid placed = placed_at(menu, at);
    const OktEventRecord down = hands::press(global(kBox.left + 10, kBox.top + 5));
    // TrackClick follows the mouse until the button comes up, so the later events are scripted
    // before the call: a move onto item 3, then the release there.
    window_test::Script script(
        {[&] { OktHeadlessPostMove(placed.center(3).h, placed.center(3).v); },
         [&] { OktHeadlessPostMouse(placed.center(3).h, placed.center(3).v, 1, false); }});
    EXPECT_TRUE(popup->TrackClick(down));
    EXPECT_EQ(popup->current_item, 3);
    EXPECT_EQ(popup->GetIndexValue(), 2);
    EXPECT_EQ(OktGetItemMark(menu, 3), kOktCheckMark);
    EXPECT_EQ(OktGetItemMark(menu, 1), kOktNoMark);
    EXPECT_EQ(pending_update(), kBox);
    popup->binding.menu = nullptr;
    OktDisposeMenu(menu);
}

} // namespace popup_test
