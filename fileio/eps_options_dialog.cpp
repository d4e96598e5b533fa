// fileio/eps_options_dialog.cpp: dialog 79, the EPS writer's options: the
// data encoding, the head's line 77, the stored settings, the composite image
// (none, grey or colour) and the spot type.
#include "fileio/eps_options.h"

#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/popup_binding.h"
#include "toolkit/system_services.h"

namespace {

// The check boxes and the flag each shows.
struct EpsBox {
    int16_t item, flag;
};
// The mix-masked box is listed so that its stored value is shown, though eps_toggle_box refuses to
// change it.
constexpr EpsBox kEpsBoxes[] = {
    {kEpsItemHex, kEpsHexEncoding},        {kEpsItemLeaveOut77, kEpsLeaveOutLine77},
    {kEpsItemStored2, kEpsStoredSetting2}, {kEpsItemMixMasked, kEpsMixMaskedToWhite},
    {kEpsItemStored6, kEpsStoredSetting6},
};

void eps_set_box(OktDialogRecord* dialog, int16_t item, bool on)
{
    if (OktControl* box = dialog_item_control(dialog, item))
        OktSetControlValue(box, on ? 1 : 0);
}

// The composite radio buttons from the two composite flags.
void eps_show_composite(OktDialogRecord* dialog, const EpsOptions& options)
{
    // The colour flag counts only while the composite flag is set: composite 0 with colour 1 still
    // shows the "off" button.
    const int16_t chosen = !options.on(kEpsComposite)       ? kEpsItemCompositeOff
                           : options.on(kEpsColorComposite) ? kEpsItemCompositeColor
                                                            : kEpsItemCompositeGrey;
    // The three radio items must keep consecutive numbers (11 to 13); setting each one also clears
    // the button chosen before.
    for (int16_t item = kEpsItemCompositeOff; item <= kEpsItemCompositeColor; ++item)
        eps_set_box(dialog, item, item == chosen);
}

void eps_show_options(OktDialogRecord* dialog, const EpsOptions& options)
{
    for (const EpsBox& box : kEpsBoxes)
        eps_set_box(dialog, box.item, options.on(box.flag));
    eps_show_composite(dialog, options);
}

bool eps_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (standard_dialog_filter(dialog, event, item))
        return true;
    // An event that is not the dialog's own goes to the modal dispatcher; when that returns false,
    // the hit is reported as Cancel, so the loop in eps_options_dialog ends and the working copy
    // is dropped.
    if (event != nullptr && !OktIsDialogEvent(event) &&
        !modal_event_dispatch(event, dialog, nullptr, nullptr)) {
        *item = kEpsItemCancel;
        return true;
    }
    return false;
}

// A hit on a check box toggles its flag in the working copy.
bool eps_toggle_box(OktDialogRecord* dialog, int16_t item, EpsOptions& working)
{
    for (const EpsBox& box : kEpsBoxes) {
        if (box.item != item || box.flag == kEpsMixMaskedToWhite)
            continue;
        working.flags[box.flag] = working.on(box.flag) ? 0 : 1;
        eps_set_box(dialog, item, working.on(box.flag));
        return true;
    }
    return false;
}

void eps_choose_composite(OktDialogRecord* dialog, int16_t item, EpsOptions& working)
{
    working.flags[kEpsComposite] = item != kEpsItemCompositeOff ? 1 : 0;
    // Choosing "off" leaves the colour flag as it was, so the word still records the last grey or
    // colour choice: from colour, flags 4 and 5 go from 1, 1 to 0, 1.
    if (item != kEpsItemCompositeOff)
        working.flags[kEpsColorComposite] = item == kEpsItemCompositeColor ? 1 : 0;
    eps_show_composite(dialog, working);
}

} // namespace

bool eps_options_dialog()
{
    OktInitCursor();
    OktDialogRecord* dialog = open_dialog(kEpsOptionsDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    // Edits go to this copy, and the shared options change only after OK.
    EpsOptions working = eps_options();
    eps_show_options(dialog, working);
    if (OktControl* mix = dialog_item_control(dialog, kEpsItemMixMasked))
        OktHiliteControl(mix, 255);
    // The binding is given the address of working.spot_type, so the working copy must outlive it;
    // Cancel then discards a new spot type along with the flags.
    PopupBinding spot;
    dialog_popup_bind(&spot, OktCurResFile(), dialog, kEpsOptionsDialog, kEpsItemSpotType, kEpsItemSpotLabel,
                      kEpsSpotTypeMenu, nullptr, &working.spot_type, nullptr, true, true);
    // Paired with the call passing false after the loop; the early return above comes before it,
    // so menus are not left disabled.
    disable_menus_for_modal(true);
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(&eps_dialog_filter, &item);
        if (item == kEpsItemOk) {
            accepted = true;
            break;
        }
        // An item still 0 after the modal call counts as Cancel, which keeps the loop from
        // spinning without a hit.
        if (item == kEpsItemCancel || item == 0)
            break;
        if (item == kEpsItemSpotType)
            (void)popup_item_click(&spot);
        else if (item >= kEpsItemCompositeOff && item <= kEpsItemCompositeColor)
            eps_choose_composite(dialog, item, working);
        else
            (void)eps_toggle_box(dialog, item, working);
    }
    // The pop-up binding and the dialog's pop-ups are released while the dialog record still
    // exists.
    popup_binding_dispose(&spot);
    dialog_dispose_popups(dialog);
    OktDisposeDialog(dialog);
    disable_menus_for_modal(false);
    if (accepted) {
        // No item here edits show_dialog, so its current shared value is carried over; otherwise
        // the whole-struct assignment would put back the value copied at opening.
        working.show_dialog = eps_options().show_dialog;
        eps_options() = working;
    }
    return accepted;
}
