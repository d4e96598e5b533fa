// Dialog 44: the three colours on swatches that open the colour picker, the
// two thresholds on sliders and the modulation source on a pop-up (menu 123
// and the document's channels), beside the preview.
#include <cmath>

#include "effects/apply_screen.h"
#include "effects/effect_dialog.h"
#include "effects/effect_frame.h"
#include "effects/screen_sources.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/effect_preview.h"
#include "shell/popup_binding.h"

namespace {

// Lets the user edit the shared Apply Screen settings in place, with the preview drawn straight
// from them. Swatches and the pop-up write through pointers into the settings; the sliders write
// fixed-point values held here, which screen_values_to_settings converts before the preview is
// redrawn. Because edits land at once, apply_screen_dialog keeps a copy on entry and puts it back
// on cancel. The state is global because the item and slider callbacks receive no context, so only
// one such dialog can be open at a time, and screen_release empties it for the next.
struct ScreenDialogState {
    const EffectFrame* frame = nullptr;
    DialogSlider* sliders[2] = {};
    OktFixed values[2] = {};
    OktMenuHandle menu = nullptr;
    OktDialogRecord* dialog = nullptr;
};
ScreenDialogState g_screen_dialog;
// The source pop-up's binding, in the dialog's chain while it is open.
PopupBinding g_screen_popup;

// Returns a pointer into the live settings for items 4 to 6 and null for others, so callers also
// use it to test whether an item is a swatch.
uint32_t* swatch_color(int16_t item)
{
    ApplyScreenSettings& s = apply_screen_settings();
    uint32_t* const colors[3] = {&s.color1, &s.color2, &s.color3};
    const int index = item - kScreenItemColor1;
    return index >= 0 && index < 3 ? colors[index] : nullptr;
}

void screen_values_to_settings()
{
    // Converts 16.16 fixed point to a double: 0x20000 becomes 2.0.
    apply_screen_settings().threshold1 = g_screen_dialog.values[0] / 65536.0;
    apply_screen_settings().threshold2 = g_screen_dialog.values[1] / 65536.0;
}

void apply_screen_item_proc(OktDialogRecord* dialog, int16_t item)
{
    if (const uint32_t* color = swatch_color(item)) {
        effect_dialog_draw_swatch(dialog, item, *color);
        return;
    }
    const int index = item - kScreenItemThreshold1;
    if (index == 0 || index == 1) {
        if (DialogSlider* slider = g_screen_dialog.sliders[index])
            slider_draw(slider, nullptr, slider->position);
        return;
    }
    if (item == 3 && g_screen_dialog.frame != nullptr)
        apply_screen_preview(*g_screen_dialog.frame);
}

void apply_screen_slider_changed(DialogSlider*)
{
    screen_values_to_settings();
    // A null dialog is fine here: item 3 is neither swatch nor slider, and the preview branch uses
    // only the stored frame.
    apply_screen_item_proc(nullptr, 3);
}

void screen_release()
{
    // The pop-ups go before the menu, because the binding still refers to that menu. Members may
    // be null when opening stopped halfway.
    if (g_screen_dialog.dialog != nullptr)
        dialog_dispose_popups(g_screen_dialog.dialog);
    g_screen_popup = PopupBinding{};
    for (DialogSlider* slider : g_screen_dialog.sliders)
        slider_dispose(slider);
    if (g_screen_dialog.menu != nullptr)
        OktDisposeMenu(g_screen_dialog.menu);
    g_screen_dialog = ScreenDialogState{};
}

} // namespace

bool apply_screen_dialog(const EffectFrame& frame)
{
    ApplyScreenSettings& s = apply_screen_settings();
    // Taken before a control can touch the settings; it is what cancel restores.
    const ApplyScreenSettings saved = s;
    OktInitCursor();
    // The early returns below do no cleanup themselves; screen_release is handed to the window for
    // that purpose.
    EffectDialogFrame window(kDialogApplyScreen, &screen_release);
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    // Set before the preview opens, since the item procedure draws nothing for item 3 without a
    // frame. The pointer refers to the caller's frame and is meant only for the life of the
    // dialog.
    g_screen_dialog.frame = &frame;
    g_screen_dialog.dialog = dialog;
    effect_preview_open_in_item(dialog, 3, &apply_screen_item_proc, frame.layer, frame.rect, 0, 0);
    for (int16_t item = kScreenItemColor1; item < kScreenItemColor1 + 3; ++item)
        OktSetDialogItem(dialog, item, kOktUserItem, &apply_screen_item_proc, nullptr);
    reset_measured_string_width_max();
    (void)measure_indexed_string(2, kScreenThreshold2Label, 3, 9);
    const double thresholds[2] = {s.threshold1, s.threshold2};
    const int16_t labels[2] = {kScreenThreshold1Label, kScreenThreshold2Label};
    for (int i = 0; i < 2; ++i) {
        // Rounds to the nearest 1/65536, so OK can change an untouched threshold slightly: 1.1
        // becomes 72090, which reads back as about 1.100006.
        g_screen_dialog.values[i] = OktFixed(std::trunc(thresholds[i] * 65536.0 + 0.5));
        g_screen_dialog.sliders[i] =
            effect_dialog_slider(dialog, int16_t(kScreenItemThreshold1 + i), &apply_screen_item_proc, 0,
                                 0x20000, &g_screen_dialog.values[i], apply_screen_slider_changed, labels[i],
                                 format_percent_value, OktFixRatio(1, 256));
        if (g_screen_dialog.sliders[i] == nullptr)
            return false;
    }
    g_screen_dialog.menu = screen_source_menu(kScreenUsingMenu, &s.using_source);
    dialog_popup_bind(&g_screen_popup, OktCurResFile(), dialog, kDialogApplyScreen, kScreenItemUsing,
                      kScreenItemUsingLabel, -1, g_screen_dialog.menu, &s.using_source, nullptr, true, true);
    effect_dialog_show(dialog);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(effect_dialog_filter, &item);
        if (item == 1) {
            screen_values_to_settings();
            return true;
        }
        // Item numbers of zero or below count as cancel too, so the loop cannot go on without a
        // valid item.
        if (item == 2 || item <= 0) {
            s = saved;
            return false;
        }
        if (uint32_t* color = swatch_color(item)) {
            if (effect_dialog_pick_color(dialog, item, kGeneralMessagesList, kScreenColorPrompt, color))
                effect_preview_invalidate();
        } else if (item == kScreenItemThreshold1 || item == kScreenItemThreshold2) {
            slider_track_item_press(g_screen_dialog.sliders[item - kScreenItemThreshold1]);
            // The new values must reach the settings before the preview is invalidated, as the
            // redraw reads only the settings.
            screen_values_to_settings();
            effect_preview_invalidate();
        } else if (item == kScreenItemUsing && popup_item_click(&g_screen_popup)) {
            effect_preview_invalidate();
        }
    }
}
