// layers/mask_generation_dialogs.cpp: the source of Auto Mask and Auto
// Select (dialog 118), the feather radius (191) and Super Soften (192).
#include "layers/mask_generation.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/popup_binding.h"
#include "toolkit/system_services.h"

namespace {

// Runs the three modal dialogs that ask for a mask source, a feather radius, or a soften radius
// with its wrap setting. Each function builds a ModalDialog on the stack, fills it while hidden,
// shows it and loops over the clicked items until OK or Cancel. Each returns true only for an
// accepted OK. The destructor does the cleanup, so every return path restores the keyboard script
// and menus. The radius dialogs write to the caller's variables on OK alone, while the source
// dialog edits shared globals and puts them back on Cancel.
constexpr int16_t kAutoMaskLabel = 3;
constexpr int16_t kAutoMaskPopup = 4;
constexpr int16_t kAutoMaskInvert = 5;
constexpr int16_t kRadiusText = 3;
constexpr int16_t kSoftenWraps = 4;
constexpr int16_t kTitleList = 400;
constexpr int16_t kTitleAutoMask = 62, kTitleAutoSelect = 63;
constexpr int16_t kTitleFeatherMask = 66, kTitleFeatherSelection = 67;
constexpr double kFeatherEntryMax = 128.0;
constexpr double kFeatherMax = 50.0;
constexpr double kSoftenMax = 10000.0;

// A modal dialog opened hidden, shown once filled, and closed with the
// menus and the keyboard script given back.
class ModalDialog {
  public:
    // The dialog may be null, so callers test get() before using any other method.
    explicit ModalDialog(int16_t id) : dialog_(open_dialog(id, nullptr, kOktDialogInFront)) {}
    ~ModalDialog()
    {
        if (dialog_ == nullptr)
            return;
        // The keyboard script and the popups are released while the dialog still exists; disposing
        // of it comes last.
        roman(false);
        dialog_dispose_popups(dialog_);
        disable_menus_for_modal(false);
        OktDisposeDialog(dialog_);
    }
    // A copy would dispose of the same dialog a second time.
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    OktDialogRecord* get() const { return dialog_; }
    void title(int16_t index)
    {
        uint8_t text[256];
        OktGetIndString(text, kTitleList, index);
        OktSetWTitle(dialog_, text);
    }
    void show()
    {
        OktInitCursor();
        OktShowWindow(dialog_);
        draw_default_button_ring(dialog_);
        disable_menus_for_modal(true);
    }
    int16_t next_item()
    {
        // Starts at 0, which the callers treat as Cancel, so a call that sets no item ends the
        // loop.
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        return item;
    }
    // The next item of a radius dialog, 0 for Cancel; a click in the radius
    // switches the keyboard script to Roman again.
    int16_t next_radius_item()
    {
        const int16_t item = next_item();
        if (item == kItemCancel || item <= 0)
            return 0;
        if (item == kRadiusText)
            roman(true);
        return item;
    }
    void set_check(int16_t item, bool on)
    {
        // An item without a control is skipped silently.
        if (OktControl* box = dialog_item_control(dialog_, item))
            OktSetControlValue(box, on ? 1 : 0);
    }
    // The radius with two decimals, all of it selected.
    void set_radius(int16_t item, OktFixed radius)
    {
        // The fixed value has 16 fraction bits: 163840 / 65536 is 2.5, shown as "2.50". The text
        // is then stored behind a length byte, here 4, as the dialog call expects a counted
        // string.
        char shown[32];
        const int length = std::snprintf(shown, sizeof shown, "%.2f", double(radius) / 65536.0);
        uint8_t counted[32];
        counted[0] = uint8_t(length);
        std::memcpy(counted + 1, shown, size_t(length));
        OktSetDialogItemText(dialog_item_handle(dialog_, item), counted);
        OktSelectDialogItemText(dialog_, item, 0, 32767);
    }
    bool read_radius(int16_t item, double max, double* value)
    {
        return dialog_item_get_real_in_range(dialog_item_handle(dialog_, item), value, 0.0, max);
    }
    // Numbers are typed in the Roman script while the dialog runs.
    void roman(bool on)
    {
        // The switched_ flag makes repeated calls harmless. Without it, a second click in the
        // radius could save Roman itself as the script to restore. If the switch fails the flag
        // stays false, and the next click tries again.
        if (on && !switched_)
            switched_ = keyboard_script_to_roman(saved_script_);
        else if (!on && switched_) {
            keyboard_script_restore(saved_script_);
            switched_ = false;
        }
    }

  private:
    OktDialogRecord* dialog_;
    int16_t saved_script_ = 0;
    bool switched_ = false;
};

OktFixed fixed_of(double value)
{
    // Adding 0.5 before the cast rounds to the nearest step: 2.3 gives 150732.8, stored as 150733.
    // This works for values of zero or more, which read_radius ensures by its lower bound of 0.
    return OktFixed(value * 65536.0 + 0.5);
}

} // namespace

bool ask_auto_mask_source(bool selection)
{
    // The popup and the check box change the globals directly while the dialog runs, so the old
    // values must be taken before it opens.
    const int16_t saved_source = auto_mask_source;
    const uint8_t saved_inverted = auto_mask_inverted;
    ModalDialog dialog(kDialogAutoMask);
    if (dialog.get() == nullptr)
        return false;
    dialog.title(selection ? kTitleAutoSelect : kTitleAutoMask);
    if (!selection)
        OktHideDialogItem(dialog.get(), kAutoMaskLabel);
    PopupBinding popup;
    // Auto Mask hides the label item, so -1 is passed in its place; Auto Select passes the real
    // label.
    dialog_popup_bind(&popup, OktCurResFile(), dialog.get(), kDialogAutoMask, kAutoMaskPopup,
                      selection ? kAutoMaskLabel : int16_t(-1), kMenuAutoMaskSources, nullptr,
                      &auto_mask_source, nullptr, true, true);
    // No clone source can be read: the items that read it stay inactive.
    if (popup.menu != nullptr)
        for (int16_t item :
             {kAutoMaskSourceCloneDifference, kAutoMaskSourceCloneSelection, kAutoMaskSourceCloneLuminance})
            OktDisableMenuItem(popup.menu, item);
    dialog.set_check(kAutoMaskInvert, auto_mask_inverted != 0);
    dialog.show();
    for (;;) {
        const int16_t item = dialog.next_item();
        // OK has nothing to copy, since the globals already hold the choices.
        if (item == kItemOk)
            return true;
        if (item == kItemCancel || item <= 0)
            break;
        if (item == kAutoMaskPopup)
            (void)popup_item_click(&popup);
        if (item == kAutoMaskInvert) {
            auto_mask_inverted = auto_mask_inverted != 0 ? 0 : 1;
            dialog.set_check(kAutoMaskInvert, auto_mask_inverted != 0);
        }
    }
    // Reached only through Cancel or an item of 0 or less.
    auto_mask_source = saved_source;
    auto_mask_inverted = saved_inverted;
    return false;
}

// The caller's radius changes only on an accepted OK, so after false it still holds the old value.
bool ask_feather_radius(OktFixed* radius, uint8_t selection)
{
    ModalDialog dialog(kDialogFeatherRadius);
    if (dialog.get() == nullptr)
        return false;
    dialog.title(selection ? kTitleFeatherSelection : kTitleFeatherMask);
    dialog.set_radius(kRadiusText, *radius);
    dialog.roman(true);
    dialog.show();
    for (;;) {
        const int16_t item = dialog.next_radius_item();
        if (item == 0)
            return false;
        double value = 0;
        // Clicks other than OK, and an entry that cannot be read within range, keep the dialog
        // open.
        if (item != kItemOk || !dialog.read_radius(kRadiusText, kFeatherEntryMax, &value))
            continue;
        // Two limits apply: 80 is readable but brings up the alert, while 200 already fails the
        // read above. An entry of exactly 50 is accepted.
        if (value > kFeatherMax) {
            (void)alert_message(kAlertFeatherTooLarge);
            continue;
        }
        *radius = fixed_of(value);
        return true;
    }
}

bool ask_super_soften(OktFixed* radius, uint8_t* wraps)
{
    ModalDialog dialog(kDialogSuperSoften);
    if (dialog.get() == nullptr)
        return false;
    // The check box works on this copy, so Cancel leaves the caller's setting alone; any nonzero
    // input is normalized to 1.
    uint8_t wrap = *wraps != 0 ? 1 : 0;
    dialog.set_radius(kRadiusText, *radius);
    dialog.set_check(kSoftenWraps, wrap != 0);
    dialog.show();
    for (;;) {
        const int16_t item = dialog.next_radius_item();
        if (item == 0)
            return false;
        // After the toggle, control runs on to the OK test, which sends this item back to the top
        // of the loop.
        if (item == kSoftenWraps) {
            wrap = wrap != 0 ? 0 : 1;
            dialog.set_check(kSoftenWraps, wrap != 0);
        }
        double value = 0;
        // The largest entry, 10000, becomes 655360000 in fixed form, still within a signed 32-bit
        // range.
        if (item != kItemOk || !dialog.read_radius(kRadiusText, kSoftenMax, &value))
            continue;
        *radius = fixed_of(value);
        *wraps = wrap;
        return true;
    }
}
