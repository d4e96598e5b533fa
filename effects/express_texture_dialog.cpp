// Dialog 22: the threshold, the texture weight and the contrast on three
// sliders and the texture source on a pop-up (menu 123 and the document's
// channels), beside the preview.
#include <cmath>

#include "effects/effect_dialog.h"
#include "effects/effect_frame.h"
#include "effects/express_texture.h"
#include "effects/screen_sources.h"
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

// The three slider items are numbered 4, 5 and 6 in a row, so an item number less
// kExpressTextureItemThresh1 indexes the arrays of this size. Renumbering one item breaks that
// mapping.
constexpr int kSliders = 3;

// One global record serves the open dialog, because the draw and slider callbacks receive no
// context of their own. The sliders write `values` in 16.16, express_texture_values_to_settings
// copies these into the shared settings, and the preview reads the settings. `frame` points at the
// caller's object and must not outlive express_texture_run_dialog.
struct ExpressTextureDialogState {
    const EffectFrame* frame = nullptr;
    DialogSlider* sliders[kSliders] = {};
    OktFixed values[kSliders] = {};
    OktMenuHandle menu = nullptr;
    OktDialogRecord* dialog = nullptr;
};
ExpressTextureDialogState g_texture_dialog;
// The source pop-up's binding, in the dialog's chain while it is open.
PopupBinding g_texture_popup;

// The order here has to match the slider items and kLabels, since one index runs through all
// three. The index is not checked.
double* setting_of(int index)
{
    ExpressTextureSettings& s = express_texture_settings();
    double* const values[kSliders] = {&s.thresh1, &s.thresh2, &s.contrast};
    return values[index];
}

// Settings come back as multiples of 1/65536: 1.1 is held as 72090 and returns as about 1.100006.
void express_texture_values_to_settings()
{
    for (int i = 0; i < kSliders; ++i)
        *setting_of(i) = g_texture_dialog.values[i] / 65536.0;
}

// Serves as the draw routine of the sliders and of preview item 3 alike. A slider item whose
// slider does not exist yet draws nothing.
void express_texture_preview_draw(OktDialogRecord*, int16_t item)
{
    const int index = item - kExpressTextureItemThresh1;
    if (index >= 0 && index < kSliders) {
        if (DialogSlider* slider = g_texture_dialog.sliders[index])
            slider_draw(slider, nullptr, slider->position);
        return;
    }
    if (item == 3 && g_texture_dialog.frame != nullptr)
        express_texture_preview(*g_texture_dialog.frame);
}

// The settings must be stored before the redraw, because the preview reads them and not the slider
// values.
void express_texture_slider_changed(DialogSlider*)
{
    express_texture_values_to_settings();
    express_texture_preview_draw(nullptr, 3);
}

void express_texture_dispose_sliders()
{
    for (DialogSlider*& slider : g_texture_dialog.sliders) {
        slider_dispose(slider);
        slider = nullptr;
    }
}

// Popups go first, while the dialog pointer is still held, and the menu they were bound to
// follows. The state is cleared last because the earlier steps read their pointers from it.
void express_texture_release()
{
    if (g_texture_dialog.dialog != nullptr)
        dialog_dispose_popups(g_texture_dialog.dialog);
    g_texture_popup = PopupBinding{};
    express_texture_dispose_sliders();
    if (g_texture_dialog.menu != nullptr)
        OktDisposeMenu(g_texture_dialog.menu);
    g_texture_dialog = ExpressTextureDialogState{};
}

} // namespace

bool express_texture_run_dialog(const EffectFrame& frame)
{
    ExpressTextureSettings& s = express_texture_settings();
    // Sliders and pop-up write into the shared settings while the dialog is open, so this copy is
    // what Cancel goes back to.
    const ExpressTextureSettings saved = s;
    OktInitCursor();
    EffectDialogFrame window(kDialogExpressTexture, &express_texture_release);
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    // Set before the preview opens, since the draw callback needs the frame to show anything.
    g_texture_dialog.frame = &frame;
    g_texture_dialog.dialog = dialog;
    effect_preview_open_in_item(dialog, 3, &express_texture_preview_draw, frame.layer, frame.rect, 0, 0);
    constexpr int16_t kLabels[kSliders] = {kExpressTextureThresh1Label, kExpressTextureThresh2Label,
                                           kExpressTextureContrastLabel};
    // All three start right of the widest label.
    reset_measured_string_width_max();
    for (int16_t label : kLabels)
        (void)measure_indexed_string(2, label, 3, 9);
    for (int i = 0; i < kSliders; ++i) {
        // Rounded to the nearest 16.16 value: 0.8 gives 52428.8 + 0.5, hence 52429. The slider's
        // upper end 0x40000 is 4.0, the same limit as kExpressTextureMost.
        g_texture_dialog.values[i] = OktFixed(std::trunc(65536.0 * *setting_of(i) + 0.5));
        g_texture_dialog.sliders[i] = effect_dialog_slider(
            dialog, int16_t(kExpressTextureItemThresh1 + i), &express_texture_preview_draw, 0, 0x40000,
            &g_texture_dialog.values[i], express_texture_slider_changed, kLabels[i], format_percent_value,
            OktFixRatio(1, 256));
        if (g_texture_dialog.sliders[i] == nullptr)
            return false;
    }
    g_texture_dialog.menu = screen_source_menu(kExpressTextureUsingMenu, &s.using_source);
    dialog_popup_bind(&g_texture_popup, OktCurResFile(), dialog, kDialogExpressTexture,
                      kExpressTextureItemUsing, kExpressTextureItemUsingLabel, -1, g_texture_dialog.menu,
                      &s.using_source, nullptr, true, true);
    effect_dialog_show(dialog);
    for (;;) {
        // Starting from 0 makes a call that reports no item count as Cancel below, so the loop
        // cannot spin on it.
        int16_t item = 0;
        OktModalDialog(effect_dialog_filter, &item);
        if (item == 1) {
            express_texture_values_to_settings();
            return true;
        }
        if (item == 2 || item <= 0) {
            // Puts back all four settings, the source included.
            s = saved;
            return false;
        }
        const int index = item - kExpressTextureItemThresh1;
        if (index >= 0 && index < kSliders) {
            slider_track_item_press(g_texture_dialog.sliders[index]);
            express_texture_values_to_settings();
            effect_preview_invalidate();
        } else if (item == kExpressTextureItemUsing && popup_item_click(&g_texture_popup)) {
            effect_preview_invalidate();
        }
    }
}
