// materials/pattern_capture_dialog.cpp: dialog 39 of Capture Pattern: the
// kind, the shift and the name, with a preview of the area repeated in the
// chosen layout.
#include <cstring>
#include <memory>
#include <new>

#include "materials/pattern_capture.h"
#include "materials/pattern_capture_internal.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/effect_preview.h"
#include "shell/menu_state.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

namespace {

// Runs the modal dialog that chooses a pattern's layout, shift and name over a live preview. One
// global state record links the parts: the slider writes its value there, the shift is derived
// from that value and the kind, and the pane's drawing routine reads both through the thumbnail
// source. Each change recomputes the shift first and then invalidates the pane. OK stores the
// choices in the capture settings, and leaving any other way puts back the settings found on
// entry.
enum : int16_t {
    kCaptureItemPane = 3,
    kCaptureItemTile = 4, // 4, 5, 6: kinds 1, 2, 3
    kCaptureItemSlider = 7,
    kCaptureItemName = 8,
};

constexpr int16_t kCaptureSliderLabels = 2;
constexpr uint8_t kCaptureNameLimit = 31;

// The slider keeps a pointer to `value`, and `preview.pixels` points into `thumbnail`, so neither
// may go away while its user is still alive.
struct PatternCaptureDialogState {
    OktDialogRecord* dialog = nullptr;
    DialogSlider* slider = nullptr;
    OktFixed value = 0; // S, 16.16
    CapturePreviewSource preview;
    std::unique_ptr<uint32_t[]> thumbnail;
};
PatternCaptureDialogState g_pattern_capture_dialog;

// The preview shift for the dialog's kind and S.
void capture_recompute_shift()
{
    // The shift is in thumbnail pixels: for kind 2, 36 columns and a value of 0x4000 it is 9. It
    // must be recomputed whenever the kind or the value changes.
    CapturePreviewSource& p = g_pattern_capture_dialog.preview;
    p.shift = pattern_shift_for_fraction(p.kind, g_pattern_capture_dialog.value, p.rows, p.columns);
}

void capture_draw_pane_item(OktDialogRecord*, int16_t)
{
    draw_capture_preview(effect_preview_visible_rect());
}

void capture_draw_slider_item(OktDialogRecord*, int16_t)
{
    // The drawing routine is installed before the slider is created, so a draw in between finds no
    // slider.
    if (g_pattern_capture_dialog.slider != nullptr)
        slider_draw(g_pattern_capture_dialog.slider, nullptr, g_pattern_capture_dialog.slider->position);
}

void capture_slider_changed(DialogSlider*)
{
    capture_offset_slider_moved();
}

void capture_show_kind(OktDialogRecord* dialog, int16_t kind)
{
    for (int16_t k = kPatternTile; k <= kPatternVerticalShift; ++k)
        if (OktControl* button = dialog_item_control(dialog, int16_t(kCaptureItemTile + k - 1)))
            OktSetControlValue(button, k == kind ? 1 : 0);
}

void capture_track_slider(OktDialogRecord* dialog)
{
    // The modal loop reports only the item number, so a mouse-down event is rebuilt from the
    // present mouse position. Event positions are global, while the hit test takes the dialog's
    // local ones.
    OktEventRecord event;
    event.what = kOktMouseDown;
    OktSetPort(OktGetDialogPort(dialog));
    OktGetMouse(&event.where);
    OktLocalToGlobal(&event.where);
    if (slider_hit(OktGlobalToLocalIn(dialog, event.where), g_pattern_capture_dialog.slider))
        slider_track_click(g_pattern_capture_dialog.slider, &event);
}

bool capture_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    // The preview sees each event first; only what it does not take goes on to the standard
    // filter.
    if (effect_preview_filter(dialog, event, item))
        return true;
    return standard_dialog_filter(dialog, event, item);
}

void capture_release_dialog()
{
    // Resetting the preview source along with the thumbnail leaves no pointer to freed pixels, and
    // a later dialog starts with an empty preview.
    slider_dispose(g_pattern_capture_dialog.slider);
    g_pattern_capture_dialog.slider = nullptr;
    g_pattern_capture_dialog.dialog = nullptr;
    g_pattern_capture_dialog.thumbnail.reset();
    g_pattern_capture_dialog.preview = CapturePreviewSource{};
}

} // namespace

void capture_preview_row(int32_t y, int32_t x, int32_t count, uint32_t* out)
{
    capture_preview_row(g_pattern_capture_dialog.preview, y, x, count, out);
}

void draw_capture_preview(const OktRect& rect)
{
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
    uint32_t* row = effect_preview_load_source();
    const int32_t width = rect.right - rect.left;
    int32_t filled = 0;
    // Without thumbnail pixels no row is produced and `filled` stays 0. Otherwise the row pointer
    // advances by what effect_preview_finish_row returns, which need not equal the width.
    if (row != nullptr && width > 0 && g_pattern_capture_dialog.preview.pixels != nullptr) {
        for (int32_t y = rect.top; y < rect.bottom; ++y, ++filled) {
            capture_preview_row(y, rect.left, width, row);
            row += effect_preview_finish_row(row, width);
        }
    }
    if (row != nullptr)
        effect_preview_compose(row, filled);
    OktInitCursor();
    effect_preview_draw();
}

void capture_offset_slider_moved()
{
    capture_recompute_shift();
    // This must be a copy: capture_settings returns the stored record itself, and
    // set_capture_settings would otherwise copy the name onto itself. The kind stored here is
    // still the old one, as a newly picked kind reaches the settings only at OK.
    CaptureSettings settings = capture_settings();
    set_capture_settings(settings.kind, double(g_pattern_capture_dialog.value) / 65536.0, settings.name);
    effect_preview_invalidate();
}

bool run_capture_pattern_dialog(const CaptureScope& scope)
{
    const int32_t height = scope.rect.bottom - scope.rect.top, width = scope.rect.right - scope.rect.left;
    CapturePreviewSource& preview = g_pattern_capture_dialog.preview;
    if (!capture_thumbnail_size(height, width, &preview.rows, &preview.columns))
        return false;
    FloaterRecord* source = scope.layer != nullptr ? scope.layer : scope.picture;
    // An area so thin that one side rounds to 0 gets no thumbnail. The dialog still opens, and the
    // null pixels keep the preview from being drawn.
    if (preview.rows > 0 && preview.columns > 0) {
        g_pattern_capture_dialog.thumbnail.reset(
            new (std::nothrow) uint32_t[size_t(preview.rows) * size_t(preview.columns)]);
        if (!g_pattern_capture_dialog.thumbnail)
            return false;
        if (!make_capture_thumbnail(source, scope.rect, preview.rows, preview.columns,
                                    g_pattern_capture_dialog.thumbnail.get())) {
            g_pattern_capture_dialog.thumbnail.reset();
            return false;
        }
        preview.pixels = g_pattern_capture_dialog.thumbnail.get();
    }
    // A copy and not a reference, since moving the slider already changes the stored settings and
    // cancelling must bring these values back.
    const CaptureSettings saved = capture_settings();
    EffectDialogFrame frame(kCapturePatternDialog, &capture_release_dialog);
    OktDialogRecord* dialog = frame.get();
    if (dialog == nullptr)
        return false;
    g_pattern_capture_dialog.dialog = dialog;
    // The pane shows the thumbnail's plane: its source is the pane-sized
    // window onto the source record, which only lends the pane its size.
    effect_preview_open_in_item(dialog, kCaptureItemPane, &capture_draw_pane_item, source, scope.rect, 0, 0);

    // Set before slider_new, which is given the address of this value and the range 0 to 0x10000,
    // that is 0 to 100 percent.
    g_pattern_capture_dialog.value = fraction_to_fixed(saved.fraction);
    OktRect box{};
    OktGetDialogItem(dialog, kCaptureItemSlider, nullptr, nullptr, &box);
    OktSetDialogItem(dialog, kCaptureItemSlider, kOktUserItem, &capture_draw_slider_item, &box);
    uint8_t label[256];
    OktGetIndString(label, kCaptureSliderLabels, kStringPatternOffsetLabel);
    char text[256];
    g_pattern_capture_dialog.slider =
        slider_new(box, 0, 0x10000, &g_pattern_capture_dialog.value, dialog, capture_slider_changed,
                   pstr_to_cstr(label, text), format_percent_value, 0x100, true);
    // The kind comes first because the shift depends on it. Kind and shift carry over from the
    // last use, while the name field starts from the default each time.
    preview.kind = saved.kind;
    capture_recompute_shift();
    capture_show_kind(dialog, preview.kind);
    uint8_t name[256];
    OktGetIndString(name, 1, kStringDefaultItemName);
    OktSetDialogItemText(dialog_item_handle(dialog, kCaptureItemName), name);
    OktSelectDialogItemText(dialog, kCaptureItemName, 0, 32767);

    OktInitCursor();
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    disable_menus_for_modal(true);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(capture_filter, &item);
        switch (item) {
        case kItemOk: {
            OktGetDialogItemText(dialog_item_handle(dialog, kCaptureItemName), name);
            // A name of 32 characters or more is turned down here; set_capture_settings would cut
            // it without notice. The break leaves only the switch, so the dialog stays open with
            // the text selected.
            if (name[0] > kCaptureNameLimit) {
                (void)alert_message(kAlertLibraryNameTooLongPattern);
                OktSelectDialogItemText(dialog, kCaptureItemName, 0, 32767);
                break;
            }
            // Dividing by 65536 is exact in a double, so fraction_to_fixed later gives back the
            // same value: 0x4000 becomes 0.25 and 0x4000 again. An empty name becomes the default.
            set_capture_settings(preview.kind, double(g_pattern_capture_dialog.value) / 65536.0, name);
            return true;
        }
        case kItemCancel:
            set_capture_settings(saved.kind, saved.fraction, saved.name);
            return false;
        case kCaptureItemSlider:
            capture_track_slider(dialog);
            break;
        case kCaptureItemTile:
        case kCaptureItemTile + 1:
        case kCaptureItemTile + 2:
            // Items 4, 5 and 6 give kinds 1, 2 and 3. The slider's value is kept, so returning to
            // a shifted kind brings its shift back.
            preview.kind = int16_t(item - kCaptureItemTile + 1);
            capture_show_kind(dialog, preview.kind);
            capture_recompute_shift();
            effect_preview_invalidate();
            break;
        default:
            // An item number of 0 or less ends the dialog as Cancel does, so the loop cannot go on
            // without a usable item.
            if (item <= 0) {
                set_capture_settings(saved.kind, saved.fraction, saved.name);
                return false;
            }
            break;
        }
    }
}
