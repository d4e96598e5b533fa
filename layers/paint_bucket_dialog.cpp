// layers/paint_bucket_dialog.cpp: the paint bucket's options (dialog 121):
// the mask threshold on a slider and the lock-out colour, a swatch with a
// check box and a button that takes the current colour. Nothing changes
// until OK.
#include "layers/paint_bucket.h"

#include "color/current_colors.h"
#include "layers/fill_engine.h"
#include "layers/paint_bucket_tokens.h"
#include "platform/okt_colors.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "script/recording.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "toolkit/counted_string.h"

namespace {

// The slider works on a 16.16 fraction, 0 to 0x10000 for 0 to 1, the scale of mask_threshold_16,
// so the value is copied in and out without conversion.
constexpr OktFixed kBucketThresholdMaximum = 0x10000;
// Integer division cuts 655.36 to 655, so a hundred steps up from 0 come to 65500, a little short
// of the maximum of 65536.
constexpr OktFixed kBucketThresholdStep = 0x10000 / 100; // OktFixRatio (1, 100)

// The open dialog's slider and working colour, for its user items.
DialogSlider* g_bucket_threshold_slider = nullptr;
// Held as 0xRRGGBB with the top byte clear. It is global because the draw procedure is handed
// nothing but the dialog and an item number.
uint32_t g_bucket_working_color = 0;

// Multiplying by 257 copies each 8-bit part into both halves of a 16-bit one: 0x80 becomes 0x8080
// and 0xFF becomes 0xFFFF, so full intensity stays full.
OktRGBColor rgb_of(uint32_t color)
{
    return OktRGBColor{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                       uint16_t((color & 0xFF) * 257)};
}

void bucket_options_draw_item(OktDialogRecord* dialog, int16_t item)
{
    // make_threshold_slider installs this procedure before the slider exists, so a draw may arrive
    // while the pointer is still null and is then skipped.
    if (item == kBucketOptionsThresholdSlider) {
        // The thumb follows the variable; the label and the value text are
        // drawn with the frame.
        if (g_bucket_threshold_slider != nullptr) {
            slider_sync(g_bucket_threshold_slider);
            slider_draw(g_bucket_threshold_slider, nullptr, g_bucket_threshold_slider->position);
        }
        return;
    }
    if (item != kBucketOptionsSwatch)
        return;
    OktRect box{};
    OktGetDialogItem(dialog, kBucketOptionsSwatch, nullptr, nullptr, &box);
    // The foreground colour belongs to the port and is shared with the other items, so it is put
    // back after the swatch is drawn.
    OktRGBColor saved{};
    OktGetForeColor(&saved);
    const OktRGBColor swatch = rgb_of(g_bucket_working_color);
    OktRGBForeColor(&swatch);
    OktPaintRect(&box);
    const OktRGBColor black{};
    OktRGBForeColor(&black);
    OktFrameRect(&box);
    OktRGBForeColor(&saved);
}

void make_user_item(OktDialogRecord* dialog, int16_t item, OktRect* box)
{
    OktGetDialogItem(dialog, item, nullptr, nullptr, box);
    OktSetDialogItem(dialog, item, kOktUserItem, &bucket_options_draw_item, box);
}

// The slider changes the caller's variable through `value`, which is how the OK case finds the new
// threshold; the variable has to stay in place while the slider is in use.
DialogSlider* make_threshold_slider(OktDialogRecord* dialog, OktFixed* value)
{
    OktRect box{};
    make_user_item(dialog, kBucketOptionsThresholdSlider, &box);
    uint8_t label[256];
    OktGetIndString(label, kBucketThresholdLabelList, kBucketThresholdLabelIndex);
    char text[256];
    return slider_new(box, 0, kBucketThresholdMaximum, value, dialog, nullptr, pstr_to_cstr(label, text),
                      format_percent_value, kBucketThresholdStep, true);
}

void set_check(OktDialogRecord* dialog, bool on)
{
    if (OktControl* box = dialog_item_control(dialog, kBucketOptionsLockout))
        OktSetControlValue(box, on ? 1 : 0);
}

bool check_of(OktDialogRecord* dialog)
{
    OktControl* box = dialog_item_control(dialog, kBucketOptionsLockout);
    return box != nullptr && OktGetControlValue(box) != 0;
}

void redraw_swatch(OktDialogRecord* dialog)
{
    // A button press is handled outside the dialog's own drawing, so the port is set first or the
    // swatch could land in another window.
    OktSetPort(OktGetDialogPort(dialog));
    bucket_options_draw_item(dialog, kBucketOptionsSwatch);
}

// The dialog and its slider, closed on every way out.
class BucketOptionsDialog {
  public:
    BucketOptionsDialog() : dialog_(open_and_show_dialog(kDialogBucketOptions, nullptr, kOktDialogInFront)) {}
    // The slider goes before the dialog it was made for, and the pointer is cleared for the draw
    // procedure's null test. Menus come back only if a dialog opened, matching the caller, which
    // disables them after the same test.
    ~BucketOptionsDialog()
    {
        slider_dispose(g_bucket_threshold_slider);
        g_bucket_threshold_slider = nullptr;
        if (dialog_ != nullptr) {
            OktDisposeDialog(dialog_);
            disable_menus_for_modal(false);
        }
    }
    BucketOptionsDialog(const BucketOptionsDialog&) = delete;
    BucketOptionsDialog& operator=(const BucketOptionsDialog&) = delete;

    OktDialogRecord* dialog() const { return dialog_; }

  private:
    OktDialogRecord* dialog_;
};

} // namespace

void paint_bucket_options_dialog()
{
    BucketOptionsDialog frame;
    OktDialogRecord* dialog = frame.dialog();
    if (dialog == nullptr)
        return;
    disable_menus_for_modal(true);
    OktFixed threshold = mask_threshold_16;
    g_bucket_working_color = lockout_color & 0xFFFFFF;
    g_bucket_threshold_slider = make_threshold_slider(dialog, &threshold);
    // Returning is enough here: the destructor of `frame` closes the dialog and gives the menus
    // back.
    if (g_bucket_threshold_slider == nullptr)
        return;
    OktRect swatch{};
    make_user_item(dialog, kBucketOptionsSwatch, &swatch);
    set_check(dialog, lockout_on != 0);
    int16_t item = 0;
    for (;;) {
        OktModalDialog(standard_dialog_filter, &item);
        switch (item) {
        case kBucketOptionsOk:
            lockout_color = g_bucket_working_color;
            lockout_on = check_of(dialog) ? 1 : 0;
            mask_threshold_16 = threshold;
            // The fill engine's copy is on a 0 to 255 scale: 0x10000 / 257 gives 255, and one
            // half, 0x8000, gives 127.
            fill_state.mask_threshold = int16_t(threshold / 257);
            // Recorded at full 16.16 precision under the id that script_mask_threshold_slider
            // registers, so a replay does not start from the rounded 8-bit value.
            record_param32(kExtendedMaskThreshold, threshold);
            return;
        case kBucketOptionsCancel:
            return;
        case kBucketOptionsThresholdSlider:
            slider_track_item_press(g_bucket_threshold_slider);
            break;
        case kBucketOptionsTakeColor:
            set_check(dialog, true);
            g_bucket_working_color = primary_slot.rgb & 0xFFFFFF;
            redraw_swatch(dialog);
            break;
        case kBucketOptionsLockout:
            // The Control Manager does not flip a check box by itself, so a press is turned into a
            // new value here.
            set_check(dialog, !check_of(dialog));
            break;
        default:
            break;
        }
    }
}
