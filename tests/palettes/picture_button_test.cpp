// Picture buttons and picture menus: their payloads, the picture button's
// click and its picture changes, and the picture menu's current item, its
// texts and where a chosen item goes: the object's command, the menu
// router for a name that is no command, nothing while a menu pick is being
// captured.
#include <memory>

#include <gtest/gtest.h>

#include "palettes/rect_picture_menu_object.h"
#include "palettes/rect_picture_object.h"
#include "platform/okt_menus.h"
#include "script/command_binding.h"
#include "script/dynamic_menu.h"
#include "script/menu_services.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "tests/palettes/button_fixture.h"
#include "tests/platform/menu_test_support.h"

namespace picture_button_test {
namespace {

using button_fixture::Bytes;
using button_fixture::header;
using button_fixture::joined;
using button_fixture::kCommand;
using button_fixture::kKeepPlace;
using button_fixture::payload_of;
using button_fixture::put16;
using button_fixture::put_counted;
using button_fixture::read_object;
using button_fixture::sent;
using button_fixture::swapped_words;
using button_fixture::Text;

// A square of 28 pixels with kPress at its centre: 100 + 14 on both axes.
constexpr OktRect kBounds{100, 100, 128, 128};
constexpr OktPoint kPress{114, 114};

// A 16-bit picture id followed by two counted texts, 130 bytes in all, as the payload test
// asserts.
Bytes picture_payload(const char* command)
{
    Bytes p;
    put16(p, -1); // picture
    put_counted(p, "Library");
    put_counted(p, command);
    return p;
}

// Two 16-bit numbers, the picture id and the menu id, then the command and state names: 132 bytes.
Bytes menu_payload(int16_t menu_id, const char* command)
{
    Bytes p;
    put16(p, -1);
    put16(p, menu_id);
    put_counted(p, command);
    put_counted(p, button_fixture::kState);
    return p;
}

class PictureButtons : public button_fixture::ButtonTest {
  protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        OktHeadlessResetMenus();
        clear_alert_log();
    }
    void TearDown() override
    {
        // A global that one test switches on; left on, it would keep later tests' choices from
        // being sent.
        menu_capture_mode = false;
        OktHeadlessResetMenus();
        ButtonTest::TearDown();
    }
    // Built from bytes, header and payload, so a test gets the object as reading it leaves it,
    // with its command already bound.
    static std::unique_ptr<rect_picture_object> picture_button(uint32_t flags)
    {
        return read_object<rect_picture_object>(joined(
            header(7, kRectPictureObject, kKeepPlace | flags, kBounds, "Pic"), picture_payload(kCommand)));
    }
    // The menu id is 0; a test that needs a menu puts its own into binding.menu afterwards.
    static std::unique_ptr<rect_picture_menu_object> picture_menu(const char* command)
    {
        return read_object<rect_picture_menu_object>(
            joined(header(8, kRectPictureMenuObject, kKeepPlace | kObjClickable, kBounds, "Menu"),
                   menu_payload(0, command)));
    }
};

TEST_F(PictureButtons, PayloadsWriteBackTheAuthoredBytes)
{
    const Bytes picture = picture_payload(kCommand);
    ASSERT_EQ(picture.size(), 130u);
    auto button = read_object<rect_picture_object>(
        joined(header(7, kRectPictureObject, kKeepPlace, kBounds, "P"), picture));
    EXPECT_EQ(button->PayloadSize(), 130u);
    EXPECT_EQ(payload_of(*button, 1), picture);
    // With 0 the 16-bit numbers come out byte-swapped and the texts unchanged; the listed offsets
    // are those of the numbers.
    EXPECT_EQ(payload_of(*button, 0), swapped_words(picture, {0}));

    // The two bytes of 0x0102 differ, so a missing swap at offset 2 shows. The picture id -1 is
    // 0xFFFF and looks the same either way round.
    const Bytes menu = menu_payload(0x0102, "Not A Command");
    ASSERT_EQ(menu.size(), 132u);
    auto chooser = read_object<rect_picture_menu_object>(
        joined(header(8, kRectPictureMenuObject, kKeepPlace, kBounds, "M"), menu));
    EXPECT_EQ(chooser->PayloadSize(), 132u);
    EXPECT_EQ(payload_of(*chooser, 1), menu);
    EXPECT_EQ(payload_of(*chooser, 0), swapped_words(menu, {0, 2}));
    EXPECT_EQ(chooser->binding.item_rect, kBounds);
    EXPECT_EQ(chooser->binding.menu, nullptr) << "menu 0x0102 does not exist";
}

TEST_F(PictureButtons, AClickableButtonTracksTheMouseAndRegistersWithItsCommand)
{
    // The tracking flag is not in the authored flags: reading the object adds it to a clickable
    // one.
    EXPECT_NE(picture_button(kObjClickable)->flags & kObjHotTracking, 0u);
    EXPECT_EQ(picture_button(0)->flags & kObjHotTracking, 0u);
    auto button = picture_button(kObjClickable);
    int16_t index = -1;
    // Turns the command name into the index its bound items are listed under; index keeps its -1
    // if the name is not found.
    command_binding_by_name(kPrimaryIndexOfCommand, nullptr, 0, nullptr, Text(kCommand), &index);
    ASSERT_GE(index, 0);
    bool registered = false;
    // The list may hold null entries, so each is tested before its button is compared.
    for (BoundItem* item : command_index_list(index))
        registered = registered || (item != nullptr && item->button == button.get());
    EXPECT_TRUE(registered);
}

TEST_F(PictureButtons, AClickSendsTheCommandOnlyWhenReleasedInside)
{
    auto button = picture_button(kObjClickable);
    // Released far outside the bounds: the click still counts as taken, hence true, but no command
    // goes out and the highlight is gone.
    EXPECT_TRUE(click(*button, kPress, release_at(OktPoint{300, 300})));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(button->flags & kObjHighlighted, 0u);

    EXPECT_TRUE(click(*button, kPress, release_at(OktPoint{120, 120})));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].name, kCommand);
    EXPECT_EQ(sent()[0].source, button.get());
    EXPECT_EQ(button->flags & kObjHighlighted, 0u);

    button->SetEnabled(false, false);
    EXPECT_FALSE(click(*button, kPress, release_at(kPress))) << "a disabled button passes the click on";
    EXPECT_EQ(sent().size(), 1u);
    // The on state can be changed while the button is disabled.
    button->SetOnOff(true, false);
    EXPECT_EQ(button->on, 1);
}

TEST_F(PictureButtons, PictureIdMinusOneDropsThePictureWithItsMessage)
{
    auto button = picture_button(kObjClickable);
    button->SetPicture(-1, false);
    EXPECT_TRUE(alert_log().empty()) << "the id it already has changes nothing";
    // Set directly, without SetPicture, so that the next call with -1 is a real change. The button
    // takes over the new map and has to let go of it.
    button->picture_id = 5;
    button->picture.reset(pixmap_new(28, 28));
    button->SetPicture(-1, false);
    EXPECT_EQ(button->picture_id, -1);
    EXPECT_EQ(button->picture.get(), nullptr);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].text, "rect_picture_object: rcid not valid, id = -1");
}

TEST_F(PictureButtons, MenuItemValueAndTextFollowTheCurrentItem)
{
    auto chooser = picture_menu(kCommand);
    // The object was read with menu id 0, so it gets its menu by hand.
    chooser->binding.menu = menu_test::make_menu(300, "M", "Alpha;Beta;Gamma");
    EXPECT_EQ(chooser->GetIndexValue(), -1);
    // Starts with a length of 9, so reading 0 afterwards proves that GetText wrote it.
    uint8_t text[256] = {9};
    chooser->GetText(text);
    EXPECT_EQ(text[0], 0) << "no item yet";
    chooser->SetIndexValue(1, false);
    // Index values count from 0 and current_item from 1, where 0 means no item: that is why the
    // value was -1 at first, and why 1 now means item 2, Beta.
    EXPECT_EQ(chooser->current_item, 2);
    EXPECT_EQ(chooser->GetIndexValue(), 1);
    chooser->GetText(text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Beta");
    for (int16_t item = 1; item <= 3; ++item)
        EXPECT_EQ(OktGetItemMark(chooser->binding.menu, item) != 0, item == 2) << item;
    // Index 3 is item 4 of a menu of three.
    chooser->SetIndexValue(3, false);
    chooser->GetText(text);
    EXPECT_EQ(text[0], 0) << "past the last item the text is empty";
    // The state value is an index as well, so 0 selects item 1.
    set_state_value(state_id_from_name(button_fixture::kState), 0, false);
    EXPECT_EQ(chooser->current_item, 1) << "bound to its state name";
}

// The menu's items laid out where the picture menu pops it up: item 1 at
// the bounds' bottom-left corner, in font 1 at 9 points.
class PictureMenuPicks : public PictureButtons {
  protected:
    // The base class resets the menus, so this one is made and inserted after it. The router's
    // dispatch is replaced by a recorder, and the links are saved first so that TearDown can put
    // them back.
    void SetUp() override
    {
        PictureButtons::SetUp();
        saved_links_ = menu_command_links();
        menu_command_links().dispatch = &note_router_dispatch;
        // routed_ is static and keeps its entries from one test to the next.
        routed_.clear();
        reset_dynamic_menus();
        // The part after the bar is the name a routed pick carries: choosing Beta routes Run Beta.
        menu_ = menu_test::make_menu(300, "M", "Alpha|Run Alpha;Beta|Run Beta");
        OktInsertMenu(menu_, kOktHierMenu);
        refresh_dynamic_menu(menu_);
        // Laid out at 0, 0 first, just to learn how far item 1 lies from the menu's origin. The
        // second layout subtracts that distance: if item 1 began 4 down, the origin would go to v
        // 128 - 4 = 124 and the item to 128, the bottom of the bounds.
        const menu_test::Laid laid = menu_test::lay_out(menu_, OktPoint{0, 0}, 1, 9);
        placed_ = menu_test::lay_out(
            menu_,
            OktPoint{int16_t(kBounds.bottom - laid.items[0].top), int16_t(kBounds.left - laid.items[0].left)},
            1, 9);
    }
    void TearDown() override
    {
        reset_dynamic_menus();
        menu_command_links() = saved_links_;
        PictureButtons::TearDown();
    }
    // Pops the menu up and chooses item 2.
    bool choose_second(rect_picture_menu_object& chooser)
    {
        chooser.binding.menu = menu_;
        const OktPoint item = placed_.center(2);
        // The button is still down from kPress, so the pointer is moved onto item 2 and the button
        // released there.
        return click(chooser, kPress,
                     {[item] { OktHeadlessPostMove(item.h, item.v); },
                      [item] { OktHeadlessPostMouse(item.h, item.v, 1, false); }});
    }
    // Static, because dispatch is set to the address of this function, and so routed_ has to be
    // static as well. The key holds the menu id in its upper 16 bits and the item in the lower:
    // 300 and 2 are noted as "300/2".
    static void note_router_dispatch(const uint8_t* name, CommandSourceControl*, uint32_t key, uint32_t)
    {
        routed_.push_back(std::string(reinterpret_cast<const char*>(name + 1), name[0]) + " " +
                          std::to_string(key >> 16) + "/" + std::to_string(key & 0xFFFF));
    }

    static inline std::vector<std::string> routed_;
    MenuCommandLinks saved_links_{};
    OktMenuHandle menu_ = nullptr;
    menu_test::Laid placed_;
};

TEST_F(PictureMenuPicks, TheChoiceGoesWithTheCommand)
{
    auto chooser = picture_menu(kCommand);
    EXPECT_TRUE(choose_second(*chooser));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].name, kCommand);
    EXPECT_EQ(sent()[0].source, chooser.get());
    // The command carries the choice along, menu 300 in the upper half and item 2 in the lower.
    EXPECT_EQ(sent()[0].menu_key, (300u << 16) | 2u);
    EXPECT_TRUE(routed_.empty());
    EXPECT_EQ(chooser->flags & kObjHighlighted, 0u);
}

TEST_F(PictureMenuPicks, ANameThatIsNoCommandRoutesTheChoiceAsAMenuPick)
{
    auto chooser = picture_menu("Not A Command");
    EXPECT_TRUE(choose_second(*chooser));
    // The choice takes one way or the other: here the router gets it and no command is sent.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(routed_, (std::vector<std::string>{"Run Beta 300/2"}));
}

TEST_F(PictureMenuPicks, NothingIsSentWhileAMenuPickIsCaptured)
{
    auto chooser = picture_menu(kCommand);
    // The menu still pops up and the click is still taken, so the answer stays true; just the
    // sending is held back, on both ways.
    menu_capture_mode = true;
    EXPECT_TRUE(choose_second(*chooser));
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(routed_.empty());
}

} // namespace
} // namespace picture_button_test
