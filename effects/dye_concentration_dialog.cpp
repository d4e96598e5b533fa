// Dialog 18: the maximum and minimum concentrations on two sliders and the
// modulation source on a pop-up (menu 122 and the document's channels),
// beside the preview.
#include <cmath>

#include "effects/dye_concentration.h"
#include "effects/effect_dialog.h"
#include "effects/effect_frame.h"
#include "layers/channel_list.h"
#include "mosaic/clone_source.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "raster/strength_source.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/effect_preview.h"
#include "shell/popup_binding.h"

namespace {

// Lets the user set both concentrations and the source while the preview follows. The sliders
// write fixed-point values into g_dye_dialog, dye_values_to_settings copies them into the shared
// settings, and the preview draws from those settings. The state is file-wide because the item and
// slider callbacks receive no context of their own. Since the settings change while the dialog is
// open, Cancel has to put back the copy taken at the start. dye_release is handed to the dialog
// window to take down the pop-up, sliders and menu.
struct DyeDialogState {
    const EffectFrame* frame = nullptr;
    DialogSlider* maximum = nullptr;
    DialogSlider* minimum = nullptr;
    OktFixed maximum_value = 0, minimum_value = 0;
    OktMenuHandle menu = nullptr;
    OktDialogRecord* dialog = nullptr;
};
DyeDialogState g_dye_dialog;
// The source pop-up's binding, in the dialog's chain while it is open.
PopupBinding g_dye_popup;

OktFixed dye_slider_value(double concentration)
{
    return OktFixed(std::trunc(concentration * 65536.0 + 0.5));
}

void dye_values_to_settings()
{
    dye_settings().maximum = g_dye_dialog.maximum_value / 65536.0;
    dye_settings().minimum = g_dye_dialog.minimum_value / 65536.0;
}

// Draws the two slider items and the preview pane, item 3. It ignores the dialog argument, so it
// can also be called directly with null. A slider not yet created, or a pane without its frame,
// draws nothing.
void dye_concentration_item_proc(OktDialogRecord*, int16_t item)
{
    DialogSlider* slider = item == kDyeItemMaximum   ? g_dye_dialog.maximum
                           : item == kDyeItemMinimum ? g_dye_dialog.minimum
                                                     : nullptr;
    if (slider != nullptr) {
        slider_draw(slider, nullptr, slider->position);
        return;
    }
    if (item == 3 && g_dye_dialog.frame != nullptr)
        dye_concentration_preview(*g_dye_dialog.frame);
}

void dye_concentration_slider_changed(DialogSlider*)
{
    // The settings come first, since the preview reads them and not the slider values.
    dye_values_to_settings();
    dye_concentration_item_proc(nullptr, 3);
}

void dye_release()
{
    if (g_dye_dialog.dialog != nullptr)
        dialog_dispose_popups(g_dye_dialog.dialog);
    g_dye_popup = PopupBinding{};
    slider_dispose(g_dye_dialog.maximum);
    slider_dispose(g_dye_dialog.minimum);
    if (g_dye_dialog.menu != nullptr)
        OktDisposeMenu(g_dye_dialog.menu);
    // Cleared last, because the steps above read these pointers. Afterwards the item callback
    // finds no sliders and no frame.
    g_dye_dialog = DyeDialogState{};
}

} // namespace

bool dye_concentration_dialog(const EffectFrame& frame)
{
    DyeSettings& s = dye_settings();
    const DyeSettings saved = s;
    OktInitCursor();
    EffectDialogFrame window(kDialogDyeConcentration, &dye_release);
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    g_dye_dialog.frame = &frame;
    g_dye_dialog.dialog = dialog;
    effect_preview_open_in_item(dialog, 3, &dye_concentration_item_proc, frame.layer, frame.rect, 0, 0);
    // Both values are loaded before the sliders are made, as each slider is given a pointer to its
    // value.
    g_dye_dialog.maximum_value = dye_slider_value(s.maximum);
    g_dye_dialog.minimum_value = dye_slider_value(s.minimum);
    // effect_dialog_slider starts a track right of the widest label measured so far. Measuring the
    // minimum's label before the first slider is made lets both tracks start at the same place.
    reset_measured_string_width_max();
    (void)measure_indexed_string(2, kDyeMinimumLabel, 3, 9);
    const struct {
        int16_t item, label;
        OktFixed* value;
        DialogSlider** slider;
    } sliders[] = {{kDyeItemMaximum, kDyeMaximumLabel, &g_dye_dialog.maximum_value, &g_dye_dialog.maximum},
                   {kDyeItemMinimum, kDyeMinimumLabel, &g_dye_dialog.minimum_value, &g_dye_dialog.minimum}};
    for (const auto& one : sliders) {
        *one.slider = effect_dialog_slider(dialog, one.item, &dye_concentration_item_proc, 0,
                                           dye_slider_value(kDyeMostConcentration), one.value,
                                           dye_concentration_slider_changed, one.label, format_percent_value,
                                           OktFixRatio(1, 100));
        if (*one.slider == nullptr) {
            alert_message(11);
            return false;
        }
    }
    // The source pop-up: the fixed sources, then the document's channels.
    g_dye_dialog.menu = OktGetMenu(kDyeUsingMenu);
    if (g_dye_dialog.menu != nullptr) {
        (void)append_channel_menu_items(g_dye_dialog.menu);
        if (clone_source_document() == nullptr)
            OktDisableMenuItem(g_dye_dialog.menu, kStrengthCloneLuminance);
        else
            OktEnableMenuItem(g_dye_dialog.menu, kStrengthCloneLuminance);
    }
    // The stored source may come from an earlier document or script and not exist here. It is
    // replaced before the pop-up is bound to the setting, and Cancel undoes this replacement too.
    if (s.using_source == kStrengthCloneLuminance && clone_source_document() == nullptr)
        s.using_source = kStrengthPaperGrain;
    if (s.using_source >= kStrengthNothing && !strength_source_usable(s.using_source))
        s.using_source = kStrengthUniform;
    dialog_popup_bind(&g_dye_popup, OktCurResFile(), dialog, kDialogDyeConcentration, kDyeItemUsing,
                      kDyeItemUsingLabel, -1, g_dye_dialog.menu, &s.using_source, nullptr, true, true);
    effect_dialog_show(dialog);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(effect_dialog_filter, &item);
        if (item == 1) {
            dye_values_to_settings();
            return true;
        }
        // An item number of zero or less ends the dialog as Cancel does. The false result makes
        // run_effect stop before it opens an undo step.
        if (item == 2 || item <= 0) {
            s = saved;
            return false;
        }
        if (item == kDyeItemMaximum || item == kDyeItemMinimum) {
            slider_track_item_press(item == kDyeItemMaximum ? g_dye_dialog.maximum : g_dye_dialog.minimum);
            dye_values_to_settings();
            effect_preview_invalidate();
        } else if (item == kDyeItemUsing && popup_item_click(&g_dye_popup)) {
            effect_preview_invalidate();
        }
    }
}
