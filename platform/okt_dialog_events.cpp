// Dialogs: their events, the standard filter and the modal loop.
#include "platform/okt_controls.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_dialogs_internal.h"
#include "platform/okt_events.h"
#include "platform/okt_input.h"
#include "platform/okt_regions.h"
#include "platform/okt_textedit.h"
#include "platform/okt_windows.h"

namespace {

// How long the modal loop waits for input before it blinks the caret.
constexpr uint32_t kModalWaitTicks = 8;

OktModalUpdateHook g_modal_update_hook = nullptr;

OktDialogRecord* front_dialog()
{
    return live_dialog(OktFrontWindow());
}

// The dialog an event belongs to, or null.
OktDialogRecord* event_dialog(const OktEventRecord& e)
{
    // Update and activate events carry their window in `message`; clicks, keys and null events can
    // only belong to the front dialog.
    switch (e.what) {
    case kOktUpdateEvt:
    case kOktActivateEvt:
        return live_dialog(OktWindowFromHWND(e.message));
    case kOktMouseDown: {
        OktWindowRecord* w = nullptr;
        OktDialogRecord* front = front_dialog();
        // OktFindWindow fills `w` before `w == front` is tested. A click outside the content, or
        // in another window, belongs to no dialog.
        return OktFindWindow(e.where, &w) == kOktInContent && front && w == front ? front : nullptr;
    }
    case kOktNullEvent:
    case kOktKeyDown:
    case kOktAutoKey:
        return front_dialog();
    default:
        return nullptr;
    }
}

bool is_control_item(const OktDialogItem& item)
{
    const int16_t kind = dialog_item_kind(item);
    return item.control && kind >= kOktButtonItem && kind <= kOktControlItem;
}

// The items under the point, in list order: see OktDialogSelect.
bool dialog_click(OktDialogRecord* dialog, const OktEventRecord& e, int16_t* item)
{
    DialogPortScope port(dialog);
    OktPoint local = e.where;
    OktGlobalToLocal(&local);
    // Holds the last enabled item under the point, so a later item wins over an earlier one that
    // it overlaps.
    int16_t hit = 0;
    const auto& list = dialog->items->list;
    for (size_t i = 0; i < list.size(); ++i) {
        const OktDialogItem& it = list[i];
        if (dialog_item_hidden(it) || !OktPtInRect(local, &it.rect))
            continue;
        // A disabled item ends the search but keeps an earlier hit: with item 2 enabled and item 5
        // disabled under the point, the result is 2.
        if (!dialog_item_enabled(it))
            break;
        const auto number = int16_t(i + 1);
        if (is_control_item(it)) {
            // An inactive control is passed over, so an item after it can still be hit.
            if (it.control->hilite == kOktControlInactive)
                continue;
            // Tracking that ends on no part drops the whole click, an earlier hit included.
            if (OktTrackControl(it.control, local, nullptr) == kOktNoPart)
                return false;
            *item = number;
            return true;
        }
        if (dialog_item_is_edit(it)) {
            // editField counts from 0, item numbers from 1. The field is made active before
            // OktTEClick, which then acts on the active edit record.
            if (dialog->editField != int16_t(i))
                activate_edit_item(dialog, number, 0, 0);
            OktTEClick(local, (e.modifiers & kOktShiftKey) != 0, it.edit);
        }
        hit = number;
    }
    if (hit == 0)
        return false;
    *item = hit;
    return true;
}

// The next edit item in sight after the active one, wrapping round to it.
int16_t next_edit_item(OktDialogRecord* dialog)
{
    const auto& list = dialog->items->list;
    const size_t count = list.size();
    // With four items and editField 1 this tries 2, 3, 0, 1, so a lone edit item finds itself. An
    // empty list never reaches the remainder.
    for (size_t step = 1; step <= count; ++step) {
        const size_t i = (size_t(dialog->editField) + step) % count;
        if (dialog_item_is_edit(list[i]) && dialog_item_enabled(list[i]) && !dialog_item_hidden(list[i]))
            return int16_t(i + 1);
    }
    return 0;
}

// Command-X, -C and -V cut, copy and paste through the clipboard: false for
// other command keys, which type nothing.
bool edit_command_key(uint8_t ch, OktEditRecord* te)
{
    switch (ch) {
    case 'x':
    case 'X':
        OktTECut(te);
        return true;
    case 'c':
    case 'C':
        OktTECopy(te);
        return true;
    case 'v':
    case 'V':
        OktTEPaste(te);
        return true;
    default:
        return false;
    }
}

bool dialog_key(OktDialogRecord* dialog, const OktEventRecord& e, int16_t* item)
{
    OktEditRecord* te = active_edit(dialog);
    if (!te)
        return false;
    const auto ch = uint8_t(e.message & 0xFF);
    // Tab is tested before the command key, so it moves between fields even with Command held and
    // is never typed into the text.
    if (ch == kOktCharTab) {
        if (const int16_t next = next_edit_item(dialog))
            activate_edit_item(dialog, next, 0, kOktTEMaxText);
    } else if (e.modifiers & kOktCmdKey) {
        if (!edit_command_key(ch, te))
            return false;
    } else {
        OktTEKey(ch, e.modifiers, te);
    }
    // Looked up afresh because a tab may have changed editField. A disabled field has taken the
    // key by now, but is not reported.
    const OktDialogItem* active = dialog_item(dialog, int16_t(dialog->editField + 1));
    if (!active || !dialog_item_enabled(*active))
        return false;
    *item = int16_t(dialog->editField + 1);
    return true;
}

void dialog_update(OktDialogRecord* dialog)
{
    OktBeginUpdate(dialog);
    OktUpdateDialog(dialog, dialog->visRgn);
    OktEndUpdate(dialog);
}

void dialog_activate(OktDialogRecord* dialog, bool on)
{
    OktEditRecord* te = active_edit(dialog);
    if (!te)
        return;
    if (on)
        OktTEActivate(te);
    else
        OktTEDeactivate(te);
}

bool standard_filter(OktDialogRecord* dialog, OktEventRecord* e, int16_t* item)
{
    // Auto-repeats are left out, so holding Return does not fire the default item again.
    if (e->what != kOktKeyDown)
        return false;
    const auto ch = uint8_t(e->message & 0xFF);
    int16_t target = 0;
    if (ch == kOktCharReturn || ch == kOktCharEnter)
        target = dialog->aDefItem;
    else if (OktIsCancelKey(*e))
        target = dialog->cancelItem;
    const OktDialogItem* it = dialog_item(dialog, target);
    // An inactive control does not answer to its key; the modal loop then passes the key on to
    // OktDialogSelect.
    if (!it || (it->control && it->control->hilite == kOktControlInactive))
        return false;
    *item = target;
    return true;
}

// The modal loop's next event: false when the idle hook said stop. Once the
// other windows' updates are deferred, the dialog's own update is made here
// and the queue is asked for everything else.
bool next_modal_event(OktDialogRecord* dialog, bool deferOthers, OktEventRecord* e)
{
    // The mask below then leaves out every update event, the dialog's own included, so that one is
    // made from its updateRgn.
    if (deferOthers && dialog->visible && !OktEmptyRgn(dialog->updateRgn)) {
        OktStampEvent(kOktUpdateEvt, OktGetWindowHWND(dialog), e);
        return true;
    }
    const uint16_t mask = deferOthers ? uint16_t(kOktEveryEvent & ~kOktUpdateMask) : uint16_t(kOktEveryEvent);
    if (OktGetNextEvent(mask, e))
        return true;
    if (!OktWaitForInput(kModalWaitTicks))
        return false;
    OktGetNextEvent(mask, e); // a null event when nothing came
    return true;
}

// An update of another window that is still pending after the filter saw it.
bool unanswered_update(OktDialogRecord* dialog, const OktEventRecord& e)
{
    if (e.what != kOktUpdateEvt)
        return false;
    OktWindowRecord* w = OktWindowFromHWND(e.message);
    return w && w != dialog && !OktEmptyRgn(w->updateRgn);
}

} // namespace

bool OktIsDialogEvent(const OktEventRecord* event)
{
    return event && event_dialog(*event) != nullptr;
}

bool OktDialogSelect(const OktEventRecord* event, OktDialogRecord** dialog, int16_t* item)
{
    OktDialogRecord* d = event ? event_dialog(*event) : nullptr;
    // Set even when the result is false, null if no dialog owns the event; `item` is written only
    // on a hit.
    if (dialog)
        *dialog = d;
    if (!d)
        return false;
    int16_t hit = 0;
    bool hitItem = false;
    switch (event->what) {
    case kOktMouseDown:
        hitItem = dialog_click(d, *event, &hit);
        break;
    case kOktKeyDown:
    case kOktAutoKey:
        hitItem = dialog_key(d, *event, &hit);
        break;
    case kOktUpdateEvt:
        dialog_update(d);
        break;
    case kOktActivateEvt:
        dialog_activate(d, (event->modifiers & kOktActiveFlag) != 0);
        break;
    // Only null events get here, since event_dialog finds no owner for the other kinds; they blink
    // the caret.
    default:
        if (OktEditRecord* te = active_edit(d))
            OktTEIdle(te);
        break;
    }
    if (hitItem && item)
        *item = hit;
    return hitItem;
}

void OktGetStdFilterProc(OktModalFilterProc* proc)
{
    *proc = &standard_filter;
}

// Each event passes the caller's filter, then the test for other windows' updates, then the
// standard filter, then OktDialogSelect; a claim by either filter or a hit in this dialog ends the
// loop.
void run_modal_dialog(OktDialogRecord* dialog, OktModalFilterProc filter, int16_t* item)
{
    bool deferOthers = false;
    for (;;) {
        OktEventRecord e;
        if (!next_modal_event(dialog, deferOthers, &e)) {
            *item = dialog->cancelItem;
            return;
        }
        int16_t hit = 0;
        if (filter && filter(dialog, &e, &hit)) {
            *item = hit;
            return;
        }
        if (unanswered_update(dialog, e)) {
            if (g_modal_update_hook != nullptr)
                g_modal_update_hook(&e);
            // Tested again after the hook: if it drew the window, updates keep coming from the
            // queue; if not, they stay masked for the rest of this call.
            deferOthers = deferOthers || unanswered_update(dialog, e);
            continue;
        }
        if (standard_filter(dialog, &e, &hit)) {
            *item = hit;
            return;
        }
        OktDialogRecord* owner = nullptr;
        // Another dialog may have come to the front and taken the event; its hits do not end this
        // loop.
        if (OktDialogSelect(&e, &owner, &hit) && owner == dialog) {
            *item = hit;
            return;
        }
    }
}

void OktSetModalUpdateHook(OktModalUpdateHook hook)
{
    g_modal_update_hook = hook;
}

void OktModalDialog(OktModalFilterProc filter, int16_t* item)
{
    *item = 0;
    // The dialog is chosen once, here; with none in front the call returns at once with item 0.
    if (OktDialogRecord* dialog = front_dialog())
        run_modal_dialog(dialog, filter, item);
}
