// Dialog 400: the maximum and minimum radii on two sliders, whose top is
// lowered until the kernels fit in the tile cache's spare memory, and the
// radius source on a pop-up (menu 122 and the document's channels), beside
// the preview.
#include "effects/effect_dialog.h"
#include "effects/effect_frame.h"
#include "effects/variable_blur.h"
#include "layers/channel_list.h"
#include "mosaic/clone_source.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/effect_preview.h"
#include "shell/general_prefs.h"
#include "shell/popup_binding.h"

namespace {

struct VariableBlurDialogState {
    const EffectFrame* frame = nullptr;
    OktDialogRecord* dialog = nullptr;
    DialogSlider* maximum = nullptr;
    DialogSlider* minimum = nullptr;
    OktFixed maximum_value = 0, minimum_value = 0;
    OktMenuHandle menu = nullptr;
};
VariableBlurDialogState g_blur_dialog;
PopupBinding g_blur_popup;

// Dividing by 65536 turns 16.16 into a plain radius, so 0x18000 becomes 1.5.
void variable_blur_values_to_settings()
{
    variable_blur_settings().maximum = g_blur_dialog.maximum_value / 65536.0;
    variable_blur_settings().minimum = g_blur_dialog.minimum_value / 65536.0;
}

// The pane's visible part, blurred as a run would blur it.
bool variable_blur_preview_rows(const EffectFrame& frame, const OktRect& shown)
{
    return variable_blur_apply(frame, shown, shown, true);
}

// Draws a slider at its present position, or the preview in item 3. The dialog argument is
// ignored, which is why the slider callback can pass null.
void variable_blur_hook(OktDialogRecord*, int16_t item)
{
    DialogSlider* slider = item == kVariableBlurItemMaximum   ? g_blur_dialog.maximum
                           : item == kVariableBlurItemMinimum ? g_blur_dialog.minimum
                                                              : nullptr;
    if (slider != nullptr) {
        slider_draw(slider, nullptr, slider->position);
        return;
    }
    // The frame is null before the dialog fills the record and again after release, so a draw at
    // either time does nothing.
    if (item == 3 && g_blur_dialog.frame != nullptr)
        effect_frame_draw_preview_by(*g_blur_dialog.frame, variable_blur_preview_rows);
}

// The settings are written before the preview is drawn, because the blur call is given no radii of
// its own.
void variable_blur_slider_changed(DialogSlider*)
{
    variable_blur_values_to_settings();
    variable_blur_hook(nullptr, 3);
}

void variable_blur_drop_sliders()
{
    slider_dispose(g_blur_dialog.maximum);
    slider_dispose(g_blur_dialog.minimum);
    // Cleared so that the hook cannot draw a disposed slider.
    g_blur_dialog.maximum = g_blur_dialog.minimum = nullptr;
}

// Handed to the dialog window as its clean-up, so the early returns of the dialog routine dispose
// of nothing themselves. The null tests cover a dialog that stopped before the menu was loaded.
void variable_blur_release()
{
    if (g_blur_dialog.dialog != nullptr)
        dialog_dispose_popups(g_blur_dialog.dialog);
    // The binding is dropped before the menu it was given is disposed of.
    g_blur_popup = PopupBinding{};
    variable_blur_drop_sliders();
    if (g_blur_dialog.menu != nullptr)
        OktDisposeMenu(g_blur_dialog.menu);
    g_blur_dialog = VariableBlurDialogState{};
}

} // namespace

bool variable_blur_dialog(const EffectFrame& frame)
{
    VariableBlurSettings& s = variable_blur_settings();
    // A copy, not a reference: the slider callback and the pop-up change the settings while the
    // dialog is still up.
    const VariableBlurSettings saved = s;
    OktInitCursor();
    EffectDialogFrame window(kDialogVariableBlur, &variable_blur_release);
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    // Set before the preview opens, since its hook reads the frame from here.
    g_blur_dialog.frame = &frame;
    g_blur_dialog.dialog = dialog;
    effect_preview_open_in_item(dialog, 3, &variable_blur_hook, frame.layer, frame.rect,
                                uint8_t(get_preserve_transparency() == 0), 0);
    g_blur_dialog.maximum_value = variable_blur_fixed_radius(s.maximum);
    g_blur_dialog.minimum_value = variable_blur_fixed_radius(s.minimum);
    const OktFixed top = variable_blur_slider_top(frame.rect, tile_cache_spare_bytes());
    // A length byte, then the six characters of 100.00. The literal is split because a hex escape
    // takes in every hex digit that follows it, so the digits 100 would otherwise become part of
    // the escape.
    static const uint8_t kWidest[] = "\x06"
                                     "100.00";
    reset_measured_string_width_max();
    (void)measure_indexed_string(kVariableBlurStrings, 1, 3, 9);
    (void)measure_indexed_string(kVariableBlurStrings, 2, 3, 9);
    // Each row points into the shared record, so the loop below stores a slider exactly where the
    // hook looks for it.
    const struct {
        int16_t item, label;
        OktFixed* value;
        DialogSlider** slider;
    } sliders[] = {{kVariableBlurItemMaximum, 1, &g_blur_dialog.maximum_value, &g_blur_dialog.maximum},
                   {kVariableBlurItemMinimum, 2, &g_blur_dialog.minimum_value, &g_blur_dialog.minimum}};
    for (const auto& one : sliders) {
        *one.slider = effect_dialog_slider(dialog, one.item, &variable_blur_hook, 0x10000, top, one.value,
                                           variable_blur_slider_changed, one.label, format_real1_value,
                                           OktFixRatio(1, 10), kVariableBlurStrings, kWidest);
        if (*one.slider == nullptr) {
            alert_message(11);
            return false;
        }
    }
    g_blur_dialog.menu = OktGetMenu(kVariableBlurUsingMenu);
    if (g_blur_dialog.menu != nullptr) {
        (void)append_channel_menu_items(g_blur_dialog.menu);
        // The entry is set in both cases, so its state does not depend on how the menu was loaded.
        if (clone_source_document() == nullptr)
            OktDisableMenuItem(g_blur_dialog.menu, kVariableBlurUsingClone);
        else
            OktEnableMenuItem(g_blur_dialog.menu, kVariableBlurUsingClone);
    }
    // This fallback comes after the saved copy was made, so cancelling undoes it too, and before
    // the pop-up is bound to the value.
    if (s.using_source == kVariableBlurUsingSeparator && get_current_channel(frame.document) == nullptr)
        s.using_source = kVariableBlurUsingLuminance;
    dialog_popup_bind(&g_blur_popup, OktCurResFile(), dialog, kDialogVariableBlur, kVariableBlurItemUsing,
                      kVariableBlurItemUsingLabel, -1, g_blur_dialog.menu, &s.using_source, nullptr, true,
                      true);
    effect_dialog_show(dialog);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(effect_dialog_filter, &item);
        if (item == 1) {
            variable_blur_values_to_settings();
            return true;
        }
        // Restoring the copy undoes slider and pop-up changes together.
        if (item == 2 || item <= 0) {
            s = saved;
            return false;
        }
        if (item == kVariableBlurItemMaximum || item == kVariableBlurItemMinimum) {
            slider_track_item_press(item == kVariableBlurItemMaximum ? g_blur_dialog.maximum
                                                                     : g_blur_dialog.minimum);
            // Copied again after the drag, so the settings match the final values before the
            // preview is marked stale.
            variable_blur_values_to_settings();
            effect_preview_invalidate();
        } else if (item == kVariableBlurItemUsing && popup_item_click(&g_blur_popup)) {
            effect_preview_invalidate();
        }
    }
}
