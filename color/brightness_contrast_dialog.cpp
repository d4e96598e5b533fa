// Dialog 2: the contrast and brightness sliders, previewed in the document
// window through the colour correction tables while the dialog is open.
#include "color/brightness_contrast.h"

#include "color/brightness_contrast_internal.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_windows.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "toolkit/system_services.h"

namespace {

// The open dialog and its sliders; a null dialog means closed.
struct BrightnessContrastDialogState {
    OktDialogRecord* dialog = nullptr;
    DialogSlider* contrast = nullptr;   // item 3
    DialogSlider* brightness = nullptr; // item 4
};
// Global because the draw routine receives only a dialog and an item number and has to find its
// slider from those.
BrightnessContrastDialogState g_bc_dialog;

// Any item other than the contrast one yields the brightness slider, so callers must pass only
// item 3 or 4. The result is null until that slider has been made.
DialogSlider* bc_slider_of_item(int16_t item)
{
    return item == kBrightnessContrastContrastItem ? g_bc_dialog.contrast : g_bc_dialog.brightness;
}

void bc_draw_slider_item(OktDialogRecord*, int16_t item)
{
    // The draw routine is installed before the slider exists, so a draw may find none.
    if (DialogSlider* slider = bc_slider_of_item(item))
        slider_draw(slider, nullptr, slider->position);
}

// One procedure serves both sliders, since the rebuild reads both values from the shared state.
void bc_slider_changed(DialogSlider*)
{
    build_brightness_contrast_tables();
}

// Takes the item's box from the dialog, makes the item draw through bc_draw_slider_item, and puts
// a slider in that box. The slider keeps working on *variable, which must outlive it; both callers
// pass members of the global state.
DialogSlider* bc_make_slider(OktDialogRecord* dialog, int16_t item, OktFixed* variable)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    OktSetDialogItem(dialog, item, kOktUserItem, &bc_draw_slider_item, &box);
    return slider_new(box, -kBrightnessContrastLimit, kBrightnessContrastLimit, variable, dialog,
                      bc_slider_changed, nullptr, format_real2_value, OktFixRatio(1, 50), true);
}

// The dialog and its sliders, disposed on every way out; the menus come back
// and the tables return to the identity unless the caller applies them.
class BrightnessContrastWindow {
  public:
    BrightnessContrastWindow() : dialog_(open_dialog(kDialogBrightnessContrast, nullptr, kOktDialogInFront))
    {
        g_bc_dialog.dialog = dialog_;
    }
    // Closing comes first: it empties g_bc_dialog, so the reset then writes the zeros directly and
    // does not reach for disposed sliders.
    ~BrightnessContrastWindow()
    {
        close();
        if (!keep_tables_)
            reset_color_adjust_sliders();
    }
    BrightnessContrastWindow(const BrightnessContrastWindow&) = delete;
    BrightnessContrastWindow& operator=(const BrightnessContrastWindow&) = delete;
    OktDialogRecord* get() const { return dialog_; }
    void disable_menus()
    {
        disable_menus_for_modal(true);
        // Remembered so that close() enables the menus only if they were disabled; a failed slider
        // leaves before that.
        menus_disabled_ = true;
    }
    // OK: the dialog goes first, the tables stay for the caller to apply.
    void close_for_apply()
    {
        keep_tables_ = true;
        close();
    }

  private:
    // Runs its work once: dialog_ becomes null at the end, so the destructor's call after
    // close_for_apply does nothing.
    void close()
    {
        if (dialog_ == nullptr)
            return;
        slider_dispose(g_bc_dialog.contrast);
        slider_dispose(g_bc_dialog.brightness);
        // The shared pointers are cleared before the dialog is disposed, so a late draw or reset
        // finds no slider.
        g_bc_dialog = BrightnessContrastDialogState{};
        if (menus_disabled_)
            disable_menus_for_modal(false);
        OktDisposeDialog(dialog_);
        dialog_ = nullptr;
        update_menus();
    }

    OktDialogRecord* dialog_;
    bool keep_tables_ = false;
    bool menus_disabled_ = false;
};

} // namespace

bool brightness_contrast_sliders_reset()
{
    // All three are needed: while the dialog is being built it is already set but a slider may
    // still be null, and the caller then zeroes the values itself.
    if (g_bc_dialog.dialog == nullptr || g_bc_dialog.contrast == nullptr || g_bc_dialog.brightness == nullptr)
        return false;
    slider_set_value(g_bc_dialog.contrast, 0);
    slider_set_value(g_bc_dialog.brightness, 0);
    return true;
}

bool brightness_contrast_run_dialog()
{
    BrightnessContrastState& s = brightness_contrast_state();
    // Its destructor does the cleanup on each return below, so no path has to close the dialog or
    // restore the tables itself.
    BrightnessContrastWindow window;
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    g_bc_dialog.contrast = bc_make_slider(dialog, kBrightnessContrastContrastItem, &s.contrast);
    g_bc_dialog.brightness = bc_make_slider(dialog, kBrightnessContrastBrightnessItem, &s.brightness);
    if (g_bc_dialog.contrast == nullptr || g_bc_dialog.brightness == nullptr) {
        alert_message(kBrightnessContrastNoMemory);
        return false;
    }
    // Needs both sliders in place. The dialog therefore opens at 0 and 0, whatever the values were
    // before.
    reset_color_adjust_sliders();
    OktInitCursor();
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    window.disable_menus();
    for (;;) {
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        switch (item) {
        case kBrightnessContrastOk:
            // Keeps the tables and values as the user left them; the caller applies the first and
            // records the second.
            window.close_for_apply();
            return true;
        case kBrightnessContrastContrastItem:
        case kBrightnessContrastBrightnessItem:
            slider_track_item_press(bc_slider_of_item(item));
            break;
        case kBrightnessContrastReset:
            reset_color_adjust_sliders();
            break;
        // item is set to 0 on each pass, so a modal call that returns without choosing an item
        // also ends the dialog as a cancel.
        default:
            // Cancel, or the loop ended some other way.
            if (item == kBrightnessContrastCancel || item <= 0)
                return false;
            break;
        }
    }
}
