// Dialog 38: the bias along the gradation on a slider beside the preview.
#include <cmath>

#include "effects/effect_dialog.h"
#include "effects/effect_frame.h"
#include "effects/express.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_fixmath.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/effect_preview.h"

namespace {

// What the draw and slider callbacks need while the dialog is open. frame belongs to the caller,
// and value is the bias in 65536ths, the form the slider works on.
struct ExpressDialogState {
    const EffectFrame* frame = nullptr;
    DialogSlider* slider = nullptr;
    OktFixed value = 0;
};
ExpressDialogState g_express_dialog;

void express_in_image_preview_draw(OktDialogRecord*, int16_t item)
{
    if (item == kExpressInImageItemBias) {
        if (g_express_dialog.slider != nullptr)
            slider_draw(g_express_dialog.slider, nullptr, g_express_dialog.slider->position);
        return;
    }
    // Other items than the slider mean the preview pane; the frame is null when no dialog is open.
    if (g_express_dialog.frame != nullptr)
        express_in_image_preview(*g_express_dialog.frame);
}

void express_in_image_slider_changed(DialogSlider*)
{
    // The bias is updated before the redraw, because the preview reads express_in_image_bias and
    // not the slider's value. The draw routine ignores its dialog argument, so null will do.
    express_in_image_bias = g_express_dialog.value / 65536.0;
    express_in_image_preview_draw(nullptr, 3);
}

void express_release()
{
    slider_dispose(g_express_dialog.slider);
    // Resetting the whole state also drops the pointer to the caller's frame, which must not be
    // used after the dialog.
    g_express_dialog = ExpressDialogState{};
}

} // namespace

bool express_in_image_dialog(const EffectFrame& frame)
{
    // The slider writes straight into the global bias for the preview's sake, so Cancel needs this
    // copy to undo it.
    const double saved = express_in_image_bias;
    OktInitCursor();
    EffectDialogFrame window(kDialogExpressInImage, &express_release);
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    g_express_dialog.frame = &frame;
    effect_preview_open_in_item(dialog, 3, &express_in_image_preview_draw, frame.layer, frame.rect, 0, 0);
    // Set before the slider is created, which is given the address of value. A bias of 0.3 becomes
    // 19661 and reads back as about 0.300003.
    g_express_dialog.value = OktFixed(std::trunc(65536.0 * express_in_image_bias + 0.5));
    reset_measured_string_width_max();
    g_express_dialog.slider = effect_dialog_slider(
        dialog, kExpressInImageItemBias, &express_in_image_preview_draw, 0, 0x10000, &g_express_dialog.value,
        express_in_image_slider_changed, kExpressBiasLabel, format_percent_value, OktFixRatio(1, 256));
    if (g_express_dialog.slider == nullptr)
        return false;
    effect_dialog_show(dialog);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(effect_dialog_filter, &item);
        if (item == 1) {
            express_in_image_bias = g_express_dialog.value / 65536.0;
            return true;
        }
        if (item == 2 || item <= 0) {
            express_in_image_bias = saved;
            return false;
        }
        if (item == kExpressInImageItemBias) {
            slider_track_item_press(g_express_dialog.slider);
            // Stored again after tracking, so that the repaint asked for next uses the final
            // position.
            express_in_image_bias = g_express_dialog.value / 65536.0;
            effect_preview_invalidate();
        }
    }
}
