// tests/shell/dispatch_fixture.h: a menu bar whose menus run named commands,
// with the commands' dispatch noted, over the window-record fixture.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "platform/okt_menus.h"
#include "script/command_binding.h"
#include "script/dynamic_menu.h"
#include "script/menu_services.h"
#include "script/player.h"
#include "tests/shell/window_object_fixture.h"

namespace dispatch_fixture {

using window_object_fixture::calls;

// Gives each test a menu bar with two known menus and turns command dispatch into text that can be
// compared. SetUp replaces the dispatch link with note_dispatch, so a command that runs adds a
// line to the calls() list of the base fixture. Tests make their input with menu_pick or
// key_event, and TearDown puts the saved links back.
inline void note_dispatch(const uint8_t* name, CommandSourceControl*, uint32_t key, uint32_t)
{
    // The name is length-prefixed, so its text starts at name + 1. A key of 0x012C0001 is noted as
    // 300/1.
    calls().push_back("run " + std::string(reinterpret_cast<const char*>(name + 1), name[0]) + " " +
                      std::to_string(key >> 16) + "/" + std::to_string(key & 0xFFFF));
}

// Menu 1: "About" and "Prefs"; menu 300: "Alpha" with command character A.
class DispatchTest : public window_object_fixture::WindowObjectTest {
  protected:
    void SetUp() override
    {
        WindowObjectTest::SetUp();
        saved_ = menu_command_links();
        menu_command_links().dispatch = note_dispatch;
        reset_dynamic_menus();
        reset_command_bindings();
        playback_state() = PlaybackState{};
        add_menu(1, "About|About Box;Prefs|Preferences");
        add_menu(300, "Alpha|Run Alpha/A");
    }
    void TearDown() override
    {
        playback_state() = PlaybackState{};
        reset_dynamic_menus();
        reset_command_bindings();
        menu_command_links() = saved_;
        WindowObjectTest::TearDown();
    }
    static void add_menu(int16_t id, const char* items)
    {
        uint8_t title[] = "\x01M";
        OktMenuHandle menu = OktNewMenu(id, title);
        // The length byte holds at most 255, which with the text just fills the buffer; the items
        // of menu 1 give 33.
        uint8_t text[256] = {uint8_t(std::strlen(items))};
        std::memcpy(text + 1, items, text[0]);
        OktAppendMenu(menu, text);
        OktInsertMenu(menu, 0);
        refresh_dynamic_menu(menu);
        for (int16_t item = 1; item <= OktCountMenuItems(menu); ++item)
            OktEnableMenuItem(menu, item);
    }
    // The mouse-down in the bar that OktPostMenuCommand queues for item
    // `item` of the menu at `place`.
    static OktEventRecord menu_pick(uint8_t place, uint8_t item)
    {
        // Items count from 1 here but from 0 in the low byte: place 1, item 2 posts 0x0101.
        OktPostMenuCommand(uint16_t(place << 8 | (item - 1)));
        OktEventRecord event;
        EXPECT_TRUE(OktGetNextEvent(kOktMouseDownMask, &event));
        return event;
    }
    static OktEventRecord key_event(int16_t what, uint8_t character, uint8_t keycode, uint16_t modifiers)
    {
        OktEventRecord event;
        event.what = what;
        // Keycode 0x24 with character 0x0D gives 0x240D.
        event.message = uint32_t(keycode) << 8 | character;
        event.modifiers = modifiers;
        return event;
    }

    MenuCommandLinks saved_{};
};

} // namespace dispatch_fixture
