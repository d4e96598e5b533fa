// shell/event_dispatch.cpp: mouse-downs by window part, and the key route.
#include "shell/event_dispatch.h"

#include <cctype>

#include "brush/brush_tool.h"
#include "fileio/clipboard.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_window_callbacks.h"
#include "platform/okt_events.h"
#include "platform/okt_input.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_sound.h"
#include "platform/okt_windows.h"
#include "script/player.h"
#include "shell/document_input.h"
#include "shell/idle_work.h"
#include "shell/key_commands.h"
#include "shell/loop_services.h"
#include "shell/main_event_loop.h"
#include "shell/menu_routing.h"
#include "shell/menu_state.h"
#include "shell/view_navigation.h"
#include "shell/window_object.h"
#include "shell/window_object_internal.h"
#include "toolkit/user_abort.h"

namespace {

void hide_popup_window()
{
    if (popup_window != nullptr && popup_window->visible)
        OktHideWindow(popup_window);
}

// The scrap check and the Edit menu update come before OktMenuSelect, since the menus must be
// current when they drop down. The choice goes to the router untested, unlike in menu_shortcut,
// which looks at its high half first.
void menu_bar_pick(const OktEventRecord& event)
{
    set_arrow_cursor();
    check_scrap_changed();
    update_edit_menu();
    palette_object_send_command();
    const int32_t choice = OktMenuSelect(event.where);
    menu_command_router(uint32_t(choice), event.modifiers, nullptr);
}

void content_click(OktWindowRecord* window, WindowObject* object, OktEventRecord* event, bool from_main_loop)
{
    if (object == nullptr)
        return;
    OktSetPort(window);
    // Rewrites the caller's event in place: the click callback gets window coordinates, while the
    // drag and grow callbacks get the point as it arrived. Code using the event after a content
    // click must not take `where` as global.
    event->where = OktGlobalToLocalIn(window, event->where);
    // Set before the callback runs, so a mouse-up handled during the click already finds its
    // target.
    mouse_up_target = object;
    object->click(object, event);
    // A click in a floating window gives the focus back to the frame window, but not for
    // mouse-downs that come from flush_mouse_events.
    if (from_main_loop && window_object_has_flag(object, kWindowKindFloating))
        focus_frame_window();
}

} // namespace

void mouse_down_dispatch(OktEventRecord* event, bool from_main_loop)
{
    OktWindowRecord* window = nullptr;
    const int16_t part = OktFindWindow(event->where, &window);
    WindowObject* object = window_object_from_window(window);
    // Cleared for every mouse-down; content_click alone sets it again, so a drag, grow or menu
    // pick leaves no record waiting for a mouse-up.
    mouse_up_target = nullptr;
    // Without a window object, as when no window was hit, the popup stays up, as it does for
    // windows flagged as object-owned.
    if (object != nullptr && !window_object_has_flag(object, kWindowKindObjectOwned))
        hide_popup_window();
    switch (part) {
    case kOktInMenuBar:
        menu_bar_pick(*event);
        break;
    case kOktInContent:
        content_click(window, object, event, from_main_loop);
        break;
    case kOktInDrag:
        if (object != nullptr)
            object->drag(object, event);
        break;
    case kOktInGrow:
        if (object != nullptr)
            object->grow(object, event);
        break;
    case kOktInGoAway:
        set_arrow_cursor();
        // Tracking stands first in the test, so the button is followed to its release even when
        // the window has no object to call.
        if (OktTrackGoAway(window, event->where) && object != nullptr)
            object->close_box(object);
        break;
    case kOktInZoomIn:
    case kOktInZoomOut:
        set_arrow_cursor();
        if (OktTrackBox(window, event->where, part) && object != nullptr)
            object->zoom(object, part == kOktInZoomOut);
        break;
    default:
        break;
    }
}

namespace {

// The message holds the character in its low byte and the key code in the next: 0x2435 gives
// character 0x35 and code 0x24.
uint8_t key_character(const OktEventRecord& event)
{
    return uint8_t(event.message & 0xFF);
}

uint8_t key_code(const OktEventRecord& event)
{
    return uint8_t((event.message >> 8) & 0xFF);
}

// A key while a script plays: Escape and command-period stop it, any other
// key is refused.
void key_during_playback(const OktEventRecord& event)
{
    const uint8_t character = key_character(event);
    const bool command_period = character == '.' && (event.modifiers & kOktCmdKey) != 0;
    if (!command_period && character != kOktCharEscape) {
        OktSysBeep(1);
        return;
    }
    // Set before the stop, so whatever runs during it already sees the cancel.
    user_cancelled = 1;
    stop_playback_as_failed();
}

// A cmd key: its menu item, or else the key commands' cmd shortcuts.
void menu_shortcut(OktEventRecord* event)
{
    // A held key does not repeat its command; the repeats are dropped here and never reach
    // handle_key_down.
    if (event->what == kOktAutoKey)
        return;
    const int character = key_character(*event);
    // Command-backspace skips the menu look-up and goes straight to the key commands.
    if (character != kOktCharBackspace) {
        update_edit_menu();
        const bool shift = (event->modifiers & kOktShiftKey) != 0;
        // The case follows the shift key alone, so Caps Lock does not change a shortcut: an 'S'
        // typed without shift is looked up as 's'.
        const uint8_t folded = uint8_t(shift ? std::toupper(character) : std::tolower(character));
        const int32_t choice = OktMenuKey(folded);
        // The high 16 bits name the menu; zero there means no item has this key, and the key falls
        // through to handle_key_down.
        if ((choice >> 16) != 0) {
            menu_command_router(uint32_t(choice), event->modifiers, nullptr);
            return;
        }
    }
    handle_key_down(event);
}

// The drop-down popup's owner takes the key first while the popup shows.
bool popup_owner_took_key(OktEventRecord* event)
{
    if (popup_window == nullptr || !popup_window->visible)
        return false;
    const WindowObject* object = window_object_from_window(popup_window);
    if (object == nullptr)
        return false;
    // The owner is reached through the reference value saved in the window object; a missing link
    // anywhere on the way leaves the key to the next handler.
    WindowObjectOwner* owner = window_object_owner_from_ref_value(object->saved_ref_value);
    return owner != nullptr && owner->HandleKey(event);
}

} // namespace

// The order of the tests is the priority: an interaction or a script can swallow the key before
// menus see it, and handle_key_down gets only what nobody else took.
void route_key_event(OktEventRecord* event)
{
    if (interaction_in_progress()) {
        // Escape and command-period stop a brush stroke being painted; any
        // other key is refused.
        if (OktIsCancelKey(*event) && brush_tool_cancel_stroke())
            return;
        // The refusal is silent while the color palette is active; the key is dropped either way.
        if (!color_palette_active)
            OktSysBeep(1);
        return;
    }
    // A playback that reads the live stream is let past, so its keys take the normal route.
    if (playback_state().playing && !playback_reads_live_stream()) {
        key_during_playback(*event);
        return;
    }
    const bool command = (event->modifiers & kOktCmdKey) != 0;
    // The scrap is checked before any command key is handled, and before F4. Function keys share
    // one character, so the key code is needed to tell F4 from the others.
    if (command || (key_character(*event) == kOktCharFunctionKey && key_code(*event) == kOktKeyF4))
        check_scrap_changed();
    // Command with option skips the menus and goes on to the popup, the zoom field, the palettes
    // and the key commands.
    if (command && (event->modifiers & kOktOptionKey) == 0) {
        menu_shortcut(event);
        return;
    }
    if (popup_owner_took_key(event))
        return;
    // An open zoom field takes the keys typed into it.
    if (zoom_field_key(event))
        return;
    if (palette_focused_field_key(*event))
        return;
    handle_key_down(event);
}
