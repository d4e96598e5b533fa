// shell/modal_dispatch.cpp: the events that modal loops leave, handled so
// that the rest of the interface keeps working while they run.
#include "shell/modal_dispatch.h"

#include "palettes/palette_windows.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_sound.h"
#include "platform/okt_windows.h"
#include "shell/dialog_slider.h"
#include "shell/document_input.h"
#include "shell/document_window.h"
#include "shell/effect_preview.h"
#include "shell/loop_services.h"
#include "shell/main_event_loop.h"
#include "shell/menu_routing.h"
#include "shell/window_object.h"
#include "shell/window_object_internal.h"
#include "toolkit/system_services.h"

namespace {

// The cursor over a document or frame-stack window while a modal loop runs.
constexpr int16_t kModalDocumentCursor = 154;

bool is_dialog_record(OktWindowRecord* window)
{
    // The null test comes first because the window's handle is read from the record. Callers rely
    // on this check before casting the record to a dialog.
    return window != nullptr && OktIsDialogWindow(OktGetWindowHWND(window));
}

void redraw_default_button(OktWindowRecord* dialog)
{
    if (is_dialog_record(dialog))
        draw_default_button_ring(static_cast<OktDialogRecord*>(dialog));
}

// Only menu 1 stays usable, without its first item.
void modal_menu_pick(const OktEventRecord& event)
{
    set_arrow_cursor();
    const int32_t choice = OktMenuSelect(event.where);
    OktHiliteMenu(0);
    // The menu number is in the high 16 bits and the item in the low 16: 0x00010003 is item 3 of
    // menu 1. Menu 0 means nothing was chosen, so it ends without a beep.
    const int16_t menu = int16_t(choice >> 16);
    const int16_t item = int16_t(choice & 0xFFFF);
    if (menu == 0)
        return;
    if (menu == 1 && item != 1)
        menu_command_router(uint32_t(choice), event.modifiers, nullptr);
    else
        OktSysBeep(1);
}

// Runs one callback of a record with modal_click_active set around it.
template <class Call> void modal_callback(Call call)
{
    modal_click_active = 1;
    call();
    modal_click_active = 0;
}

void modal_content_click(OktEventRecord* event, OktWindowRecord* window, WindowObject* object,
                         OktWindowRecord* dialog)
{
    // A null object means either the dialog itself, for which modal_mouse_down looks up no object,
    // or a window that has none. Only the dialog's click can start a drag in the effect preview.
    if (object == nullptr) {
        if (window == dialog)
            effect_preview_drag(event);
        else
            OktSysBeep(1);
        return;
    }
    // A click in a document is swallowed silently, while one in a frame stack beeps. Neither
    // reaches the object's click callback.
    if (window_object_has_flag(object, kWindowKindDocument))
        return;
    if (window_object_has_flag(object, kWindowKindFrameStack)) {
        OktSysBeep(1);
        return;
    }
    OktSetPort(window);
    // The click callback gets local coordinates, written over the event's own point. The drag,
    // grow and zoom callbacks get the event with its global point.
    event->where = OktGlobalToLocalIn(window, event->where);
    // Set before the callback runs, so the target is already known to whatever the click starts.
    mouse_up_target = object;
    modal_callback([&] { object->click(object, event); });
    effect_preview_invalidate();
}

void modal_drag(OktEventRecord* event, WindowObject* object, OktWindowRecord* window, OktWindowRecord* dialog)
{
    if (object != nullptr) {
        modal_callback([&] { object->drag(object, event); });
    } else if (window != nullptr && window == dialog) {
        // The dialog has no window object to move it, so it is dragged here. Its sliders are then
        // checked against the screens it now covers, and the default button's ring is drawn again.
        OktDragWindow(dialog, event->where, &all_screens_rect);
        sliders_check_mono_screens();
        redraw_default_button(dialog);
    } else {
        OktSysBeep(1);
    }
}

void modal_mouse_down(OktEventRecord* event, OktWindowRecord* dialog)
{
    OktWindowRecord* window = nullptr;
    const int16_t part = OktFindWindow(event->where, &window);
    // The dialog is left without an object on purpose: the handlers below take a null object as
    // the sign to compare the window with the dialog.
    WindowObject* object =
        window != nullptr && window != dialog ? window_object_from_window(window) : nullptr;
    switch (part) {
    case kOktInMenuBar:
        modal_menu_pick(*event);
        break;
    case kOktInContent:
        modal_content_click(event, window, object, dialog);
        break;
    case kOktInDrag:
        modal_drag(event, object, window, dialog);
        break;
    case kOktInGrow:
        if (object != nullptr)
            modal_callback([&] { object->grow(object, event); });
        break;
    case kOktInGoAway:
        set_arrow_cursor();
        OktSysBeep(1);
        break;
    case kOktInZoomIn:
    case kOktInZoomOut:
        // The box is tracked before the object is tested, so it responds even in a window without
        // one. The zoom follows only when tracking succeeds, and its argument is true for zooming
        // out.
        if (OktTrackBox(window, event->where, part) && object != nullptr)
            modal_callback([&] { object->zoom(object, part == kOktInZoomOut); });
        break;
    default:
        OktSysBeep(1);
        break;
    }
}

// A document window's own drawing hides its scroll bars when the window is
// not highlighted, which the one behind a modal dialog is not: the bars that
// showed before an update are set aside, undrawn, for its length and show
// again after it, drawn with the window's other controls, so that the update
// leaves them as they were. Hidden by the window's drawing instead, they would
// be erased and invalidated inside the update, making the next one, and so
// on without end.
class ScrollBarsKept {
  public:
    explicit ScrollBarsKept(OktWindowRecord* window)
    {
        get_scroll_bars(window, &bars_[0], &bars_[1]);
        for (int i = 0; i < 2; ++i) {
            // Remembers only bars that exist and are visible now; a bar that was already hidden is
            // not shown by show_again.
            shown_[i] = bars_[i] != nullptr && bars_[i]->visible;
            if (shown_[i])
                OktSetControlVisibility(bars_[i], false, false);
        }
    }
    void show_again(OktWindowRecord* window) const
    {
        // A bar that the window's drawing has itself made visible again is skipped. The controls
        // are drawn once at the end, for both bars together.
        for (int i = 0; i < 2; ++i)
            if (shown_[i] && !bars_[i]->visible)
                OktSetControlVisibility(bars_[i], true, false);
        OktDrawControls(window);
    }

  private:
    OktControl* bars_[2] = {};
    bool shown_[2] = {};
};

void modal_update(OktEventRecord* event, OktWindowRecord* dialog, ModalUpdateProc update_proc)
{
    OktWindowRecord* window = OktWindowFromHWND(event->message);
    // The dialog manager handles updates of dialogs completely, so this branch returns before the
    // update bracket below. The ring is not one of the dialog's items and has to be drawn again
    // afterwards.
    if (OktIsDialogEvent(event)) {
        OktSetPort(dialog);
        OktDialogRecord* hit_dialog = nullptr;
        int16_t item = 0;
        OktDialogSelect(event, &hit_dialog, &item);
        if (window == dialog)
            redraw_default_button(dialog);
        return;
    }
    if (window == nullptr)
        return;
    OktBeginUpdate(window);
    OktSetPort(window);
    // The order matters: the bars are hidden before the object's update can see them, and shown
    // again before OktEndUpdate, so both changes stay inside one update.
    const ScrollBarsKept bars(window);
    if (WindowObject* object = window_object_from_window(window))
        object->update(object, event);
    // The object's update may have left another port current, and the controls must be drawn in
    // this window.
    OktSetPort(window);
    bars.show_again(window);
    // Runs after the window's own drawing and inside the same update, so what the procedure draws
    // lies on top of the document.
    if (update_proc != nullptr && window == front_document_window())
        update_proc(event);
    OktEndUpdate(window);
}

void modal_deactivate_front_document(const OktEventRecord& event)
{
    OktWindowRecord* front = front_document_window();
    // The window named by the event is left alone, and so is a front document that is already
    // unhighlighted, which avoids redrawing its chrome for nothing.
    if (front == nullptr || front == OktWindowFromHWND(event.message) || !front->hilited)
        return;
    OktHiliteWindow(front, false);
    draw_document_window_chrome(front);
}

void set_cursor_by_id(int16_t id)
{
    // If the cursor can't be found, the current one stays.
    if (const OktCursor* cursor = OktGetCursor(id))
        OktSetCursor(cursor);
}

void modal_cursor(OktEventRecord* event, OktWindowRecord* dialog)
{
    OktWindowRecord* window = nullptr;
    if (OktFindWindow(event->where, &window) != kOktInContent) {
        set_arrow_cursor();
        return;
    }
    // The preview gets the event before its point is made local. Without an active preview the
    // dialog goes on to the object lookup like any other window.
    if (window == dialog && effect_preview_active()) {
        effect_preview_track_cursor(event);
        return;
    }
    WindowObject* object = window_object_from_window(window);
    if (object == nullptr)
        return;
    // Tested before the callback, so documents and frame stacks show the fixed cursor instead of
    // the one their own callback would choose.
    if (window_object_has_flag(object, kWindowKindDocument | kWindowKindFrameStack)) {
        set_cursor_by_id(kModalDocumentCursor);
        return;
    }
    OktSetPort(window);
    event->where = OktGlobalToLocalIn(window, event->where);
    modal_callback([&] { object->cursor(object, event); });
}

} // namespace

bool modal_event_dispatch(OktEventRecord* event, OktWindowRecord* dialog, void*, ModalUpdateProc update_proc)
{
    restore_fpu_control_word();
    // The program's resource file is current while the event is handled, so that lookups such as
    // the cursor's start there. Every case runs on to the end of the function, where the caller's
    // file is put back; an early return would skip that.
    const int16_t saved_res_file = OktCurResFile();
    OktUseResFile(app_res_file);
    if (get_tool_tip_window() != nullptr)
        hide_tool_tip();
    command_change_flags = 0;
    switch (event->what) {
    case kOktMouseDown:
        modal_mouse_down(event, dialog);
        break;
    case kOktUpdateEvt:
        modal_update(event, dialog, update_proc);
        break;
    case kOktActivateEvt:
        modal_deactivate_front_document(*event);
        break;
    case kOktOSEvt:
        // The top byte of the message tells the kind of system event; only mouse movement is
        // handled here.
        if ((event->message & 0xFF000000u) == kOktMouseMovedMessage)
            modal_cursor(event, dialog);
        break;
    case kOktNullEvent:
        modal_cursor(event, dialog);
        break;
    default:
        break;
    }
    if (dialog != nullptr) {
        // A callback may have brought another window forward, so the dialog is selected again, but
        // only when it is not in front or has lost its highlight. The caller's loop then continues
        // with the dialog's port set.
        if (OktFrontWindow() != dialog || !dialog->hilited)
            OktSelectWindow(dialog);
        OktSetPort(dialog);
    }
    OktUseResFile(saved_res_file);
    return true;
}

void modal_update_other_window(OktEventRecord* event)
{
    (void)modal_event_dispatch(event, OktFrontWindow(), nullptr, nullptr);
}

void file_dialog_update_proc(OktEventRecord* event)
{
    if (get_tool_tip_window() != nullptr)
        hide_tool_tip();
    OktWindowRecord* window = OktWindowFromHWND(event->message);
    // A document is not drawn while an interaction is in progress; other windows still are.
    if (window == nullptr || (is_document_window(window) && interaction_in_progress()))
        return;
    OktBeginUpdate(window);
    OktSetPort(window);
    // A window without an object still goes through the begin and end calls, which mark its area
    // as updated so that the same event does not keep returning.
    if (WindowObject* object = window_object_from_window(window))
        object->update(object, event);
    OktEndUpdate(window);
}
