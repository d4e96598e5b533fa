/*
 * Wraps the window, page pop-up and event loop that a preferences page needs. The constructor
 * opens and places the dialog and binds the pop-up; the page then checks ok(), calls show() and
 * loops on next_item(), asking choose_page() when the pop-up is hit. The destructor undoes it all,
 * whichever way the page ends.
 */
#include "shell/prefs_page_frame.h"

#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/preferences_dialog.h"
#include "toolkit/system_services.h"

namespace {

// Events the page handles itself: its own, other than updates and
// operating-system events, which the modal dispatcher draws.
bool is_prefs_page_event(const OktEventRecord& event)
{
    return event.what != kOktUpdateEvt && event.what != kOktOSEvt && OktIsDialogEvent(&event);
}

} // namespace

PrefsPageFrame::PrefsPageFrame(int16_t dialog_id, int16_t page, int16_t popup_item,
                               std::initializer_list<int16_t> separators)
    : dialog_id_(dialog_id), page_(page), chosen_page_(page)
{
    dialog_ = open_dialog(dialog_id, nullptr, kOktDialogInFront);
    if (dialog_ == nullptr)
        return;
    move_dialog_to_remembered_position(dialog_);
    window_clear_ref_con(dialog_);
    for (int16_t item : separators)
        OktSetDialogItem(dialog_, item, int16_t(kOktUserItem | kOktItemDisable), &etched_frame_item_proc,
                         nullptr);
    // The binding keeps a pointer to chosen_page_, so the frame must stay at one address while it
    // is bound; this is why it cannot be copied.
    dialog_popup_bind(&pages_, OktCurResFile(), dialog_, dialog_id, popup_item, -1, kPreferencesPagesMenu,
                      nullptr, &chosen_page_, nullptr, true, true);
}

PrefsPageFrame::~PrefsPageFrame()
{
    if (dialog_ == nullptr)
        return;
    popup_binding_dispose(&pages_);
    dialog_dispose_popups(dialog_);
    // Must come before the disposal, while the window can still be measured.
    remember_dialog_position(dialog_, dialog_id_);
    OktDisposeDialog(dialog_);
    // The menu bar is given back only if show() greyed it.
    if (shown_)
        disable_menus_for_modal(false);
}

void PrefsPageFrame::show()
{
    OktInitCursor();
    OktShowWindow(dialog_);
    OktSetPort(OktGetDialogPort(dialog_));
    draw_default_button_ring(dialog_);
    disable_menus_for_modal(true);
    shown_ = true;
}

bool PrefsPageFrame::next_item(int16_t* item, OktEventRecord* event)
{
    *item = 0;
    OktSetPort(OktGetDialogPort(dialog_));
    if (!get_next_event(kOktEveryEvent, event)) {
        // Nothing pending: sleep a tick rather than spin; an idle hook that
        // says stop (tests) cancels.
        if (!OktWaitForInput(1))
            return false;
        // Still nothing after the sleep: returns true with item 0, and the page simply asks again.
        if (!get_next_event(kOktEveryEvent, event))
            return true;
    }
    if (!is_prefs_page_event(*event))
        return modal_event_dispatch(event, dialog_, nullptr, nullptr);
    *item = modal_dialog_item_hit(dialog_, event);
    return true;
}

int16_t PrefsPageFrame::choose_page()
{
    return popup_item_click(&pages_) ? chosen_page_ : 0;
}

void PrefsPageFrame::stay_on_page()
{
    chosen_page_ = page_;
    popup_item_sync(&pages_);
}
