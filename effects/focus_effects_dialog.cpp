// Dialog 103, Motion Blur: the radius, angle and thinness sliders beside the
// preview, which the aperture filter renders from the live settings.
#include <cmath>

#include "effects/aperture_filter.h"
#include "effects/effect_dialog.h"
#include "effects/effect_frame.h"
#include "effects/focus_effects.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/effect_preview.h"
#include "shell/general_prefs.h"

namespace {

// Runs the modal Motion Blur dialog and keeps its slider positions (16.16), the float settings
// behind them and the rendered preview in step. A slider move copies the fixed values to the
// settings and then renders from those settings, so the copy has to come first. The callbacks
// reach the dialog through one shared state, g_focus_dialog, which focus_dialog fills before
// handing them out. Because dragging changes the live settings, focus_dialog keeps their opening
// values for Cancel.
constexpr int kFocusSliders = 3;
// 205888 / 65536 = 3.141602, pi rounded up in 16.16, so the slider's end lies a hair above the pi
// that a played token is held to.
constexpr OktFixed kAngleMost = 205888;  // pi
constexpr OktFixed kAngleStep = 1143;    // about a degree
constexpr OktFixed kThinnessLeast = 655; // 0.01
constexpr OktFixed kThinnessStep = 655;

struct FocusDialogState {
    OktDialogRecord* dialog = nullptr;
    DialogSlider* sliders[kFocusSliders] = {};
    OktFixed values[kFocusSliders] = {};
    float* settings[kFocusSliders] = {}; // the live settings the sliders edit
    uint8_t blend = 0;
    bool ok_dimmed = false;
};
FocusDialogState g_focus_dialog;

// Rounds a non-negative setting to the nearest 1/65536. A thinness of 0.1 gives 6553.6 + 0.5, cut
// to 6554, which goes back as 0.100006, so OK without a move can still shift a setting slightly.
OktFixed bound_value(float setting)
{
    return OktFixed(std::trunc(double(setting) * 65536.0 + 0.5));
}

void focus_values_to_settings()
{
    for (int i = 0; i < kFocusSliders; ++i)
        *g_focus_dialog.settings[i] = float(g_focus_dialog.values[i] / 65536.0);
}

void focus_set_ok(bool enabled)
{
    g_focus_dialog.ok_dimmed = !enabled;
    if (OktControl* ok = dialog_item_control(g_focus_dialog.dialog, 1))
        OktHiliteControl(ok, enabled ? kOktControlActive : kOktControlInactive);
}

// The preview from the live settings; a run that fails dims OK until the
// radius is moved again.
void focus_preview_render()
{
    FloaterRecord* target = nullptr;
    OktRect rect{};
    effect_preview_visible_rect(&target, &rect);
    // The run takes the motion blur globals directly, not the state's pointers; the preview
    // follows the sliders because motion_blur passes those globals' addresses to focus_dialog.
    if (target == nullptr ||
        !focus_filter_run(kFocusMotionBlur, target, rect, motion_blur_radius, motion_blur_angle,
                          motion_blur_thinness, g_focus_dialog.blend, 1)) {
        effect_preview_show_source();
        focus_set_ok(false);
    }
}

void focus_preview_draw()
{
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
    focus_preview_render();
    OktInitCursor();
    effect_preview_draw();
}

void focus_dialog_item_proc(OktDialogRecord*, int16_t item)
{
    // Items 4, 5 and 6 become indexes 0, 1 and 2; the preview, item 3, gives -1 and goes on to its
    // own test.
    const int index = item - kFocusItemRadius;
    if (index >= 0 && index < kFocusSliders) {
        // The whole slider with its label and value: an update repaints
        // the item from blank.
        if (DialogSlider* slider = g_focus_dialog.sliders[index])
            slider_draw(slider, nullptr, slider->position);
        return;
    }
    if (item == kFocusItemPreview)
        focus_preview_draw();
}

void focus_slider_changed(DialogSlider*)
{
    focus_values_to_settings();
    focus_preview_draw();
}

// Handed to the EffectDialogFrame as its release routine; no return path of focus_dialog disposes
// of the sliders itself. The state is reset last because that loses the slider pointers.
void focus_release()
{
    for (DialogSlider*& slider : g_focus_dialog.sliders) {
        slider_dispose(slider);
        slider = nullptr;
    }
    g_focus_dialog = FocusDialogState{};
}

} // namespace

bool focus_dialog(const EffectFrame& frame, float* radius, float* angle, float* thinness,
                  uint8_t blend_with_selection)
{
    const float saved[kFocusSliders] = {*radius, *angle, *thinness};
    OktInitCursor();
    EffectDialogFrame window(kDialogFocus, &focus_release);
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    FocusDialogState& d = g_focus_dialog;
    d.dialog = dialog;
    d.blend = blend_with_selection;
    d.settings[0] = radius;
    d.settings[1] = angle;
    d.settings[2] = thinness;
    // The sliders do not exist yet at this point, which is why the item proc checks each for null
    // before drawing it.
    effect_preview_open_in_item(dialog, kFocusItemPreview, &focus_dialog_item_proc, frame.layer, frame.rect,
                                get_preserve_transparency() ? 0 : 1, 0);
    constexpr int16_t kLabels[kFocusSliders] = {kFocusRadiusLabel, kFocusAngleLabel, kFocusThinnessLabel};
    constexpr OktFixed kMinimum[kFocusSliders] = {0x10000, 0, kThinnessLeast};
    constexpr OktFixed kMaximum[kFocusSliders] = {100 * 0x10000, kAngleMost, 0x10000};
    constexpr OktFixed kStep[kFocusSliders] = {0x8000, kAngleStep, kThinnessStep};
    void (*const formatters[kFocusSliders])(OktFixed, uint8_t*, bool) = {
        format_real2_value, format_degrees_value, format_percent_value};
    // All three start right of the widest label.
    reset_measured_string_width_max();
    for (int16_t label : kLabels)
        (void)measure_indexed_string(2, label, 3, 9);
    for (int i = 0; i < kFocusSliders; ++i) {
        // The slider is given this entry's address, so the entry must hold the converted setting
        // before the slider is made.
        d.values[i] = bound_value(*d.settings[i]);
        d.sliders[i] = effect_dialog_slider(dialog, int16_t(kFocusItemRadius + i), &focus_dialog_item_proc,
                                            kMinimum[i], kMaximum[i], &d.values[i], focus_slider_changed,
                                            kLabels[i], formatters[i], kStep[i]);
        if (d.sliders[i] == nullptr) {
            for (int j = 0; j < kFocusSliders; ++j)
                *d.settings[j] = saved[j];
            return false;
        }
    }
    effect_dialog_show(dialog);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(effect_dialog_filter, &item);
        // A dimmed OK matches none of the tests below, as 1 - 4 = -3, and the loop waits for
        // another item.
        if (item == 1 && !d.ok_dimmed) {
            focus_values_to_settings();
            return true;
        }
        if (item == 2 || item <= 0) {
            for (int j = 0; j < kFocusSliders; ++j)
                *d.settings[j] = saved[j];
            return false;
        }
        const int index = item - kFocusItemRadius;
        if (index >= 0 && index < kFocusSliders) {
            slider_track_item_press(d.sliders[index]);
            focus_values_to_settings();
            // A new radius gives a failed blur another chance. OK is enabled before the preview is
            // invalidated, so a redraw that fails afterwards can dim it again.
            if (item == kFocusItemRadius)
                focus_set_ok(true);
            effect_preview_invalidate();
        }
    }
}
