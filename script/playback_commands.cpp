// script/playback_commands.cpp: scripts started from the scripts dialog or by
// a key, and the clicks that reach windows while a script plays.
#include "script/playback_commands.h"

#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_sound.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "script/playback_library.h"
#include "script/playback_services.h"
#include "script/player.h"
#include "script/player_controls.h"
#include "script/script_manager_dialog.h"
#include "shell/menu_state.h"
#include "shell/window_object.h"

namespace {

// The character of the first key pressed within the wait, or false.
bool wait_for_script_key(uint8_t& key)
{
    const uint32_t start = OktTickCount();
    for (;;) {
        // Unsigned subtraction keeps the elapsed time right even when the tick count wraps past
        // zero.
        const uint32_t waited = OktTickCount() - start;
        if (waited >= kScriptKeyWaitTicks)
            return false;
        OktEventRecord event;
        // Only the rest of the wait is asked for: after 50 ticks, 70 remain. An early return
        // without a key therefore loops without lengthening the total.
        if (OktWaitNextEvent(kOktKeyDownMask, &event, kScriptKeyWaitTicks - waited, nullptr)) {
            key = uint8_t(event.message & 0xFF);
            return true;
        }
    }
}

} // namespace

void play_library_script(int16_t id)
{
    // Closing comes first because player_open stacks on the current player, and because
    // player_close enables the menu bar, which would undo the disabling below.
    player_close(true);
    set_menu_bar_enabled(false);
    if (player_open(id, kPlayerScript)) {
        show_playing_state();
        return;
    }
    set_menu_bar_enabled(true);
    update_menus();
}

void play_chosen_script()
{
    const int16_t id = script_manager_dialog(-1, kManagerTitlePlay);
    if (id >= 0)
        play_library_script(id);
}

void play_script_by_key()
{
    uint8_t key = 0;
    // No key and no matching script both end as -1, so one test covers them; the library is
    // searched only once a key has come.
    const int16_t id = wait_for_script_key(key) ? find_script_by_key(key) : int16_t(-1);
    if (id < 0) {
        OktSysBeep(1);
        return;
    }
    play_library_script(id);
}

bool route_click_to_window(const OktEventRecord& event)
{
    OktWindowRecord* window = nullptr;
    if (OktFindWindow(event.where, &window) != kOktInContent || window == nullptr)
        return false;
    WindowObject* object = window_object_from_window(window);
    if (object == nullptr)
        return false;
    // The handler gets a copy, so the caller's event keeps its global coordinates.
    OktEventRecord local = event;
    OktSetPort(window);
    local.where = OktGlobalToLocalIn(window, event.where);
    object->click(object, &local);
    return true;
}
