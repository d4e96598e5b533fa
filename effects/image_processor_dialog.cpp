// Dialogs 534 to 536: the amount slider and the aperture radio buttons of
// each operation beside the preview; sharpen adds the highlight and shadow
// sliders and the red, green and blue check boxes.
#include <cmath>

#include "effects/effect_dialog.h"
#include "effects/effect_frame.h"
#include "effects/image_processor.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_fixmath.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/effect_preview.h"
#include "shell/general_prefs.h"

namespace {

// Lets the user edit the shared ip_ settings for one operation, with a preview that runs the real
// operation. The slider callbacks receive no context of their own, so one file-wide record carries
// the frame, the sliders and their 16.16 values to them. The dialog saves the settings, fills that
// record, opens the preview, builds the sliders and then loops on pressed items, each change going
// straight into the ip_ settings. OK therefore has nothing left to store, while cancel must copy
// the saved values back.
struct ImageProcessorDialogState {
    const EffectFrame* frame = nullptr;
    OktDialogRecord* dialog = nullptr;
    DialogSlider* amount = nullptr;
    DialogSlider* highlight = nullptr;
    DialogSlider* shadow = nullptr;
    // 16.16 numbers, 65536 standing for 1.0. The sliders hold the addresses of these fields, so
    // they must stay in place while a slider exists.
    OktFixed amount_value = 0, highlight_value = 0, shadow_value = 0;
};
ImageProcessorDialogState g_ip_dialog;

// Rounds to the nearest 16.16 step for values of zero and up: 0.1 becomes 6553.6, plus 0.5 is
// 6554.1, cut to 6554.
OktFixed image_processor_bound(float value)
{
    return OktFixed(std::trunc(double(value) * 65536.0 + 0.5));
}

bool image_processor_preview_rows(const EffectFrame& frame, const OktRect& shown)
{
    // The last argument asks for preview mode, which draws into the open pane and opens no undo
    // step.
    return image_processor_apply(frame, shown, 1) != 0;
}

// The operation over the pane's visible part, drawn.
void image_processor_refresh()
{
    // The frame is null before the dialog sets it and again after the release, and nothing is
    // drawn then.
    if (g_ip_dialog.frame != nullptr)
        effect_frame_draw_preview_by(*g_ip_dialog.frame, image_processor_preview_rows);
}

// Draws one dialog item on request. The preview is opened with this routine before the sliders
// exist, so an item whose slider is still null must fall through and draw nothing.
void image_processor_item_proc(OktDialogRecord*, int16_t item)
{
    DialogSlider* slider = item == kImageProcessorItemAmount      ? g_ip_dialog.amount
                           : item == kImageProcessorItemHighlight ? g_ip_dialog.highlight
                           : item == kImageProcessorItemShadow    ? g_ip_dialog.shadow
                                                                  : nullptr;
    if (slider != nullptr)
        slider_draw(slider, nullptr, slider->position);
    else if (item == 3)
        image_processor_refresh();
}

void image_processor_amount_changed(DialogSlider*)
{
    // The slider's 16.16 value becomes the setting before the preview is redrawn, because the
    // preview reads ip_amount: 229376 gives 3.5.
    ip_amount = float(g_ip_dialog.amount_value / 65536.0);
    image_processor_refresh();
}

void image_processor_highlight_changed(DialogSlider*)
{
    ip_highlight = float(g_ip_dialog.highlight_value / 65536.0);
    image_processor_refresh();
}

void image_processor_shadow_changed(DialogSlider*)
{
    ip_shadow = float(g_ip_dialog.shadow_value / 65536.0);
    image_processor_refresh();
}

// Handed to the dialog window as its release routine. For soften and highpass the highlight and
// shadow pointers are still null when passed on here. Clearing the record last also drops the
// pointer to the caller's frame.
void image_processor_release()
{
    slider_dispose(g_ip_dialog.amount);
    slider_dispose(g_ip_dialog.highlight);
    slider_dispose(g_ip_dialog.shadow);
    g_ip_dialog = ImageProcessorDialogState{};
}

void image_processor_set_control(OktDialogRecord* dialog, int16_t item, bool on, bool dimmed = false)
{
    // An item without a control is passed over.
    if (OktControl* control = dialog_item_control(dialog, item)) {
        OktSetControlValue(control, on ? 1 : 0);
        OktHiliteControl(control, dimmed ? 255 : 0);
    }
}

// The radio buttons of the aperture type and, for sharpen, the channel
// boxes: enabled and set from the flags with type 0, dimmed and checked
// with type 1 (the filter sharpens lightness).
void image_processor_show_aperture(OktDialogRecord* dialog)
{
    image_processor_set_control(dialog, kImageProcessorItemEngine,
                                ip_aperture_type == kImageProcessorBlurEngine);
    image_processor_set_control(dialog, kImageProcessorItemAperture,
                                ip_aperture_type == kImageProcessorAperture);
    if (ip_operation != kImageProcessorSharpen)
        return;
    const bool dimmed = ip_aperture_type == kImageProcessorAperture;
    const uint8_t flags[3] = {ip_sharpen_red, ip_sharpen_green, ip_sharpen_blue};
    // While dimmed, the boxes show checked but the flags keep their values. With green off,
    // choosing the aperture filter shows green checked, and going back to the blur engine shows it
    // unchecked again.
    for (int16_t i = 0; i < 3; ++i)
        image_processor_set_control(dialog, int16_t(kImageProcessorItemRed + i), dimmed || flags[i] != 0,
                                    dimmed);
}

// What the dialog can change. ip_operation is left out because the dialog only reads it.
struct ImageProcessorSaved {
    int16_t aperture_type;
    float amount, highlight, shadow;
    uint8_t red, green, blue;
};

} // namespace

bool image_processor_dialog(const EffectFrame& frame)
{
    // Taken before any control exists, since the callbacks overwrite the settings directly. The
    // values must follow the field order of the struct.
    const ImageProcessorSaved saved{ip_aperture_type, ip_amount,        ip_highlight,   ip_shadow,
                                    ip_sharpen_red,   ip_sharpen_green, ip_sharpen_blue};
    const bool sharpen = ip_operation == kImageProcessorSharpen;
    OktInitCursor();
    EffectDialogFrame window(image_processor_dialog_id(ip_operation), &image_processor_release);
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    // Kept by address, so the caller's frame must outlive the dialog.
    g_ip_dialog.frame = &frame;
    g_ip_dialog.dialog = dialog;
    // 1 only for soften while transparency is not preserved; sharpen and highpass pass 0 whatever
    // the preference.
    const uint8_t compose = ip_operation == kImageProcessorSoften && get_preserve_transparency() == 0 ? 1 : 0;
    effect_preview_open_in_item(dialog, 3, &image_processor_item_proc, frame.layer, frame.rect, compose, 0);
    // The sliders receive the addresses of these three values below, so they are filled first; a
    // highlight of 0.5 starts at 32768.
    g_ip_dialog.amount_value = image_processor_bound(ip_amount);
    g_ip_dialog.highlight_value = image_processor_bound(ip_highlight);
    g_ip_dialog.shadow_value = image_processor_bound(ip_shadow);
    reset_measured_string_width_max();
    // All three labels are measured for every operation, though soften and highpass build only the
    // amount slider.
    for (int16_t label :
         {kImageProcessorAmountLabel, kImageProcessorHighlightLabel, kImageProcessorShadowLabel})
        (void)measure_indexed_string(2, label, 3, 9);
    // A length byte of 6 and the text. The literal is split because the hex escape would otherwise
    // swallow the digits that follow it.
    static const uint8_t kWidest[] = "\x06"
                                     "100.00";
    struct SliderSpec {
        int16_t item, label;
        OktFixed most, step;
        OktFixed* value;
        DialogSlider** slider;
        void (*change)(DialogSlider*);
        void (*formatter)(OktFixed, uint8_t*, bool);
    };
    // Upper bounds and steps are 16.16, so 100 << 16 is 100.0. The pointer to each slider field
    // lets one loop store all the sliders in the shared record.
    const SliderSpec specs[] = {
        {kImageProcessorItemAmount, kImageProcessorAmountLabel, 100 << 16, OktFixRatio(1, 10),
         &g_ip_dialog.amount_value, &g_ip_dialog.amount, image_processor_amount_changed, format_real2_value},
        {kImageProcessorItemHighlight, kImageProcessorHighlightLabel, 1 << 16, OktFixRatio(1, 100),
         &g_ip_dialog.highlight_value, &g_ip_dialog.highlight, image_processor_highlight_changed,
         format_percent_value},
        {kImageProcessorItemShadow, kImageProcessorShadowLabel, 1 << 16, OktFixRatio(1, 100),
         &g_ip_dialog.shadow_value, &g_ip_dialog.shadow, image_processor_shadow_changed,
         format_percent_value},
    };
    for (const SliderSpec& spec : specs) {
        // The sliders passed over keep their null pointers, which the drawing routine relies on.
        if (!sharpen && spec.item != kImageProcessorItemAmount)
            continue;
        *spec.slider =
            effect_dialog_slider(dialog, spec.item, &image_processor_item_proc, 0, spec.most, spec.value,
                                 spec.change, spec.label, spec.formatter, spec.step, 2, kWidest);
        // A slider that cannot be made ends the dialog as cancelled.
        if (*spec.slider == nullptr)
            return false;
    }
    // Sets the buttons and boxes before the window is shown.
    image_processor_show_aperture(dialog);
    effect_dialog_show(dialog);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(effect_dialog_filter, &item);
        if (item == 1)
            return true;
        // An item still at its initial 0, or a negative one, counts as cancel, so the loop cannot
        // spin on a dialog that reports nothing.
        if (item == 2 || item <= 0) {
            ip_aperture_type = saved.aperture_type;
            ip_amount = saved.amount;
            ip_highlight = saved.highlight;
            ip_shadow = saved.shadow;
            ip_sharpen_red = saved.red;
            ip_sharpen_green = saved.green;
            ip_sharpen_blue = saved.blue;
            return false;
        }
        if (item == kImageProcessorItemAmount || item == kImageProcessorItemHighlight ||
            item == kImageProcessorItemShadow) {
            // The settings are not touched here; the slider's own change callback converts the
            // value and redraws the preview.
            slider_track_item_press(item == kImageProcessorItemAmount      ? g_ip_dialog.amount
                                    : item == kImageProcessorItemHighlight ? g_ip_dialog.highlight
                                                                           : g_ip_dialog.shadow);
        } else if (item == kImageProcessorItemEngine || item == kImageProcessorItemAperture) {
            ip_aperture_type =
                item == kImageProcessorItemEngine ? kImageProcessorBlurEngine : kImageProcessorAperture;
            image_processor_show_aperture(dialog);
        } else if (sharpen && item >= kImageProcessorItemRed && item < kImageProcessorItemRed + 3 &&
                   ip_aperture_type == kImageProcessorBlurEngine) {
            // Items 9, 10 and 11 map to red, green and blue. The test above admits them only with
            // the blur engine, so a press on a dimmed box leaves its flag alone.
            uint8_t* flag = item == kImageProcessorItemRed       ? &ip_sharpen_red
                            : item == kImageProcessorItemRed + 1 ? &ip_sharpen_green
                                                                 : &ip_sharpen_blue;
            *flag = *flag != 0 ? 0 : 1;
            image_processor_show_aperture(dialog);
        } else {
            // Nothing changed, so the preview is not invalidated.
            continue;
        }
        // The radio buttons and channel boxes have no change callback, so this is their only call
        // for a new preview.
        effect_preview_invalidate();
    }
}
