// Dialog 153: the source on a pop-up (menu 525 and the document's
// channels), the pattern's scale and the contrast on sliders, the two
// colours on swatches that open the colour picker and the pattern's
// inversion, beside the preview, which loads the pattern afresh each time.
#include <cmath>

#include "effects/effect_dialog.h"
#include "effects/effect_frame.h"
#include "effects/pop_art.h"
#include "effects/screen_sources.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/effect_preview.h"
#include "shell/popup_binding.h"

namespace {

// Runs a modal dialog that edits the shared Pop Art settings in place while a preview shows the
// result. Swatches, the inversion box and the pop-up write straight into those settings, while the
// sliders write fixed-point values in g_pop_dialog that must be copied across before a redraw.
// Drawing goes through pop_art_item_proc, whose preview branch rebuilds the pattern from the
// settings as they stand. Cancel puts back a copy taken on entry, and pop_art_release tears down
// what the open dialog holds.
struct PopArtDialogState {
    // Borrowed from the caller of pop_art_dialog. Null means no dialog is open, and the preview
    // branch then draws nothing.
    const EffectFrame* frame = nullptr;
    DialogSlider* scale = nullptr;
    DialogSlider* contrast = nullptr;
    // Both are 16.16, so 0x10000 is a scale of 100 percent. The sliders are given the addresses of
    // these fields, which must therefore outlive them.
    OktFixed scale_value = 0x10000, contrast_value = 0;
    // Held here so that pop_art_release can dispose of it.
    OktMenuHandle menu = nullptr;
    OktDialogRecord* dialog = nullptr;
};
PopArtDialogState g_pop_dialog;
// The source pop-up's binding, in the dialog's chain while it is open.
PopupBinding g_pop_popup;

// Points into the live settings, so a colour written through it takes effect at once. Null tells
// the callers that the item is no swatch.
uint32_t* swatch_color(int16_t item)
{
    PopArtSettings& s = pop_art_settings();
    return item == kPopArtItemColor1 ? &s.color1 : item == kPopArtItemColor2 ? &s.color2 : nullptr;
}

// The scale stays 16.16 but the contrast becomes a real number: 0x18000 is stored as 1.5.
void pop_art_values_to_settings()
{
    pop_art_settings().scale = g_pop_dialog.scale_value;
    pop_art_settings().contrast = g_pop_dialog.contrast_value / 65536.0;
}

// One routine draws the swatches, the sliders and the preview, told apart by item number.
void pop_art_item_proc(OktDialogRecord* dialog, int16_t item)
{
    if (const uint32_t* color = swatch_color(item)) {
        effect_dialog_draw_swatch(dialog, item, *color);
        return;
    }
    DialogSlider* slider = item == kPopArtItemScale      ? g_pop_dialog.scale
                           : item == kPopArtItemContrast ? g_pop_dialog.contrast
                                                         : nullptr;
    if (slider != nullptr) {
        slider_draw(slider, nullptr, slider->position);
        return;
    }
    if (item == 3 && g_pop_dialog.frame != nullptr) {
        // The pattern as the scale and the inversion now make it.
        (void)pop_art_load_pattern();
        pop_art_preview(*g_pop_dialog.frame);
    }
}

// Draws the preview directly during a drag. The preview branch does not read the dialog pointer,
// so null will do.
void pop_art_slider_changed(DialogSlider*)
{
    pop_art_values_to_settings();
    pop_art_item_proc(nullptr, 3);
}

void pop_art_show_inverted(OktDialogRecord* dialog)
{
    if (OktControl* box = dialog_item_control(dialog, kPopArtItemInverted))
        OktSetControlValue(box, pop_art_settings().inverted ? 1 : 0);
}

void pop_art_release()
{
    // The binding sits in the dialog's chain, so the chain is taken down before g_pop_popup is
    // blanked and before the menu goes.
    if (g_pop_dialog.dialog != nullptr)
        dialog_dispose_popups(g_pop_dialog.dialog);
    g_pop_popup = PopupBinding{};
    slider_dispose(g_pop_dialog.scale);
    slider_dispose(g_pop_dialog.contrast);
    if (g_pop_dialog.menu != nullptr)
        OktDisposeMenu(g_pop_dialog.menu);
    g_pop_dialog = PopArtDialogState{};
}

} // namespace

bool pop_art_dialog(const EffectFrame& frame)
{
    PopArtSettings& s = pop_art_settings();
    // The controls change the live settings as they are used, so Cancel needs this copy.
    const PopArtSettings saved = s;
    OktInitCursor();
    EffectDialogFrame window(kDialogPopArt, &pop_art_release);
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    // Set before the preview is opened, because its draw routine finds the frame here.
    g_pop_dialog.frame = &frame;
    g_pop_dialog.dialog = dialog;
    pop_art_place_gradation(frame);
    effect_preview_open_in_item(dialog, 3, &pop_art_item_proc, frame.layer, frame.rect, 0, 0);
    for (int16_t item : {kPopArtItemColor1, kPopArtItemColor2})
        OktSetDialogItem(dialog, item, kOktUserItem, &pop_art_item_proc, nullptr);
    g_pop_dialog.scale_value = s.scale;
    // Rounds to the nearest 16.16 step: a contrast of 0.3 gives 19660.8, and adding a half and
    // truncating gives 19661.
    g_pop_dialog.contrast_value = OktFixed(std::trunc(s.contrast * 65536.0 + 0.5));
    reset_measured_string_width_max();
    (void)measure_indexed_string(2, kPopArtContrastLabel, 3, 9);
    g_pop_dialog.scale =
        effect_dialog_slider(dialog, kPopArtItemScale, &pop_art_item_proc, kPopArtLeastScale,
                             kPopArtMostScale, &g_pop_dialog.scale_value, pop_art_slider_changed,
                             kPopArtScaleLabel, format_percent_value, OktFixRatio(5, 100));
    // The range 0 to 0x40000 is a contrast of 0 to 4.0.
    g_pop_dialog.contrast = effect_dialog_slider(
        dialog, kPopArtItemContrast, &pop_art_item_proc, 0, 0x40000, &g_pop_dialog.contrast_value,
        pop_art_slider_changed, kPopArtContrastLabel, format_percent_value, OktFixRatio(1, 256));
    if (g_pop_dialog.scale == nullptr || g_pop_dialog.contrast == nullptr)
        return false;
    // The menu and the binding both receive the address of using_source, so a choice needs no
    // copying afterwards.
    g_pop_dialog.menu = screen_source_menu(kPopArtUsingMenu, &s.using_source);
    dialog_popup_bind(&g_pop_popup, OktCurResFile(), dialog, kDialogPopArt, kPopArtItemUsing,
                      kPopArtItemUsingLabel, -1, g_pop_dialog.menu, &s.using_source, nullptr, true, true);
    pop_art_show_inverted(dialog);
    effect_dialog_show(dialog);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(effect_dialog_filter, &item);
        if (item == 1) {
            pop_art_values_to_settings();
            // The run's pattern, as the settings stored make it.
            (void)pop_art_load_pattern();
            // A failed load leaves the earlier pattern installed, so OK can still succeed with
            // that one; it fails only when there is no pattern at all.
            return screen_pattern().bytes != nullptr;
        }
        // Zero and negative item numbers count as Cancel too.
        if (item == 2 || item <= 0) {
            s = saved;
            return false;
        }
        if (uint32_t* color = swatch_color(item)) {
            // The prompt number moves by the swatch's distance from the first swatch, so the
            // prompt strings must be spaced as the items are.
            if (effect_dialog_pick_color(dialog, item, kPopArtPromptList,
                                         int16_t(kPopArtColor1Prompt + (item - kPopArtItemColor1)), color))
                effect_preview_invalidate();
        } else if (item == kPopArtItemScale || item == kPopArtItemContrast) {
            slider_track_item_press(item == kPopArtItemScale ? g_pop_dialog.scale : g_pop_dialog.contrast);
            // Tracking leaves the result in g_pop_dialog, so it is copied before the preview is
            // asked to redraw from the settings.
            pop_art_values_to_settings();
            effect_preview_invalidate();
        } else if (item == kPopArtItemInverted) {
            s.inverted = s.inverted ? 0 : 1;
            pop_art_show_inverted(dialog);
            effect_preview_invalidate();
        } else if (item == kPopArtItemUsing && popup_item_click(&g_pop_popup)) {
            effect_preview_invalidate();
        }
    }
}
