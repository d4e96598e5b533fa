// fileio/jpeg_options_dialog.cpp: the JPEG options dialog (196): the quality
// presets and sliders, progressive, the image maps, and the live preview of
// the compressed picture, which the mouse pans.
#include <cmath>

#include "fileio/jpeg_file.h"
#include "fileio/preview_ctrl.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kJpegLabelList = 2;
// A hundredth of the 16.16 range, cut from 655.36 to 655 by the integer division, so a hundred
// steps add up to 65500 and not to 65536.
constexpr OktFixed kJpegSliderStep = 0x10000 / 100;

// The open dialog; a null dialog means closed.
struct JpegDialogState {
    OktDialogRecord* dialog = nullptr;
    DialogSlider* quality = nullptr;   // item 7
    DialogSlider* smoothing = nullptr; // item 8
    // The quality slider is made with the address of this value and the range 0 to 0x10000; the
    // dialog reads the setting from here, in 16.16.
    OktFixed quality_value = 0;
    OktFixed smoothing_value = 0;
};
// Kept at file scope because the item-drawing callback is handed just the dialog and an item
// number and has to find its slider here.
JpegDialogState g_jpeg_dialog;

// Rounds to the nearest 16.16 value: 0.8 gives 52428.8 and becomes 52429.
OktFixed jpeg_fixed_of(float fraction)
{
    return OktFixed(std::lround(double(fraction) * 65536.0));
}

// The way back is not exact: 52429 / 65536 is about 0.800003, so a fraction that has passed
// through a slider need not equal the one it came from.
float jpeg_fraction_of(OktFixed value)
{
    return float(value) / 65536.0f;
}

void jpeg_set_box(OktDialogRecord* dialog, int16_t item, bool on)
{
    if (OktControl* box = dialog_item_control(dialog, item))
        OktSetControlValue(box, on ? 1 : 0);
}

// An item without a control reads as off, to match jpeg_set_box, which passes over such an item.
bool jpeg_box_on(OktDialogRecord* dialog, int16_t item)
{
    OktControl* box = dialog_item_control(dialog, item);
    return box != nullptr && OktGetControlValue(box) != 0;
}

// Needs the preset items to be numbered in one run. A chosen item outside that run clears all the
// buttons.
void jpeg_select_radio(OktDialogRecord* dialog, int16_t chosen)
{
    for (int16_t item = kJpegItemPreset100; item <= kJpegItemPreset25; ++item)
        jpeg_set_box(dialog, item, item == chosen);
}

// Takes the sliders' working values and leaves the stored options alone, so a cancelled dialog
// changes nothing there.
void jpeg_refresh_preview()
{
    jpeg_preview_control().SetOptions(jpeg_fraction_of(g_jpeg_dialog.quality_value),
                                      jpeg_fraction_of(g_jpeg_dialog.smoothing_value));
}

// Any item but the quality slider is taken for the smoothing one. The slider can still be null,
// since jpeg_make_slider installs this callback before slider_new has returned.
void jpeg_draw_slider_item(OktDialogRecord*, int16_t item)
{
    DialogSlider* slider = item == kJpegItemQualitySlider ? g_jpeg_dialog.quality : g_jpeg_dialog.smoothing;
    if (slider != nullptr)
        slider_draw(slider, nullptr, slider->position);
}

void jpeg_draw_preview_item(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    get_dialog_item(dialog, item, nullptr, nullptr, &box);
    // The frame is drawn one pixel outside the item's box, so erasing the box before the image is
    // drawn leaves the frame standing.
    OktRect frame = box;
    OktInsetRect(&frame, -1, -1);
    OktFrameRect(&frame);
    OktEraseRect(&box);
    jpeg_preview_control().DrawImage();
}

// Turns the item into a user item with its own box unchanged, then builds the slider over that
// box. Null when slider_new gives none, which the caller has to check.
DialogSlider* jpeg_make_slider(OktDialogRecord* dialog, int16_t item, OktFixed* value, int16_t label_index)
{
    OktRect box{};
    get_dialog_item(dialog, item, nullptr, nullptr, &box);
    OktSetDialogItem(dialog, item, kOktUserItem, &jpeg_draw_slider_item, &box);
    uint8_t label[256] = {};
    OktGetIndString(label, kJpegLabelList, label_index);
    char text[256];
    return slider_new(box, 0, 0x10000, value, dialog, nullptr, pstr_to_cstr(label, text),
                      format_percent_value, kJpegSliderStep, true);
}

// A press in the preview pans it; everything else goes the standard way.
bool jpeg_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (event != nullptr && event->what == kOktMouseDown && OktFrontWindow() == dialog) {
        OktRect box{};
        get_dialog_item(dialog, kJpegItemPreview, nullptr, nullptr, &box);
        // Event positions are global while the item box is in the dialog's coordinates; the
        // conversion works in the current port, so the dialog's port is set for it and the former
        // one put back before the drag is tracked.
        OktPort* saved = nullptr;
        OktGetPort(&saved);
        OktSetPort(OktGetDialogPort(dialog));
        OktPoint where = event->where;
        OktGlobalToLocal(&where);
        OktSetPort(saved);
        if (OktPtInRect(where, &box)) {
            jpeg_preview_control().TrackDrag(*event);
            *item = kJpegItemPreview;
            // Ends the OktModalDialog call with the preview item, which the dialog loop has no
            // case for and simply goes round again.
            return true;
        }
    }
    if (standard_dialog_filter(dialog, event, item))
        return true;
    // Other windows' events (the document window's updates) are served too.
    if (event != nullptr && !OktIsDialogEvent(event))
        (void)modal_event_dispatch(event, dialog, nullptr, nullptr);
    return false;
}

// The dialog, its sliders and the preview, let go on every way out.
class JpegOptionsWindow {
  public:
    JpegOptionsWindow() : dialog_(open_dialog(kJpegOptionsDialog, nullptr, kOktDialogInFront))
    {
        g_jpeg_dialog.dialog = dialog_;
    }
    ~JpegOptionsWindow()
    {
        // The preview and the sliders are bound to the dialog, so they go before it does. The
        // state is then cleared, leaving the drawing callback no pointer to a disposed slider.
        jpeg_preview_control().Release();
        slider_dispose(g_jpeg_dialog.quality);
        slider_dispose(g_jpeg_dialog.smoothing);
        g_jpeg_dialog = JpegDialogState{};
        // The menus are turned back on only if they were turned off; the early failure returns of
        // jpeg_options_dialog come before that step.
        if (menus_disabled_)
            disable_menus_for_modal(false);
        if (dialog_ != nullptr)
            OktDisposeDialog(dialog_);
        update_menus();
    }
    JpegOptionsWindow(const JpegOptionsWindow&) = delete;
    JpegOptionsWindow& operator=(const JpegOptionsWindow&) = delete;
    OktDialogRecord* get() const { return dialog_; }
    void disable_menus()
    {
        disable_menus_for_modal(true);
        menus_disabled_ = true;
    }

  private:
    OktDialogRecord* dialog_;
    bool menus_disabled_ = false;
};

} // namespace

// True on OK, false on Cancel or when the dialog or a slider cannot be made. Quality, smoothing
// and progressive go into the shared export options on OK only; the three map choices go to the
// caller's bytes, each of which may be null.
bool jpeg_options_dialog(uint8_t* ncsa, uint8_t* cern, uint8_t* client_side, DocumentRecord* document)
{
    JpegExportOptions& options = jpeg_export_options();
    JpegOptionsWindow window;
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr) {
        alert_message(kJpegNoMemoryMessage);
        return false;
    }
    g_jpeg_dialog.quality_value = jpeg_fixed_of(options.quality);
    g_jpeg_dialog.smoothing_value = jpeg_fixed_of(options.smoothing);
    g_jpeg_dialog.quality = jpeg_make_slider(dialog, kJpegItemQualitySlider, &g_jpeg_dialog.quality_value,
                                             kJpegQualityLabelString);
    g_jpeg_dialog.smoothing = jpeg_make_slider(dialog, kJpegItemSmoothingSlider,
                                               &g_jpeg_dialog.smoothing_value, kJpegSmoothingLabelString);
    // One missing slider gives up the whole dialog; the window object's destructor clears away
    // what was made.
    if (g_jpeg_dialog.quality == nullptr || g_jpeg_dialog.smoothing == nullptr) {
        alert_message(kJpegNoMemoryMessage);
        return false;
    }
    jpeg_select_radio(dialog, jpeg_preset_item(options.quality));
    jpeg_set_box(dialog, kJpegItemProgressive, options.progressive != 0);
    jpeg_set_box(dialog, kJpegItemNcsaMap, options.ncsa_map != 0);
    jpeg_set_box(dialog, kJpegItemCernMap, options.cern_map != 0);
    jpeg_set_box(dialog, kJpegItemClientSideMap, options.client_side_map != 0);

    OktRect preview_box{};
    get_dialog_item(dialog, kJpegItemPreview, nullptr, nullptr, &preview_box);
    OktSetDialogItem(dialog, kJpegItemPreview, kOktUserItem, &jpeg_draw_preview_item, &preview_box);
    CJPEGPreviewCtrl& preview = jpeg_preview_control();
    // The control is attached and given its document before the window is shown, because the
    // preview item's drawing callback calls on it.
    preview.Attach(dialog, kJpegItemPreview);
    preview.SetDocument(document);

    OktInitCursor();
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    window.disable_menus();
    preview.SetOptions(options.quality, options.smoothing);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(jpeg_dialog_filter, &item);
        switch (item) {
        case kJpegItemOk:
            options.quality = jpeg_fraction_of(g_jpeg_dialog.quality_value);
            options.smoothing = jpeg_fraction_of(g_jpeg_dialog.smoothing_value);
            options.progressive = jpeg_box_on(dialog, kJpegItemProgressive) ? 1 : 0;
            if (ncsa != nullptr)
                *ncsa = jpeg_box_on(dialog, kJpegItemNcsaMap) ? 1 : 0;
            if (cern != nullptr)
                *cern = jpeg_box_on(dialog, kJpegItemCernMap) ? 1 : 0;
            if (client_side != nullptr)
                *client_side = jpeg_box_on(dialog, kJpegItemClientSideMap) ? 1 : 0;
            return true;
        case kJpegItemPreset100:
        case kJpegItemPreset80:
        case kJpegItemPreset65:
        case kJpegItemPreset25:
            jpeg_select_radio(dialog, item);
            // The table must follow the item order: the second preset item takes entry 1. The
            // slider is set first because the refresh reads the value behind it.
            slider_set_value(g_jpeg_dialog.quality, jpeg_fixed_of(kJpegPresets[item - kJpegItemPreset100]));
            jpeg_refresh_preview();
            break;
        case kJpegItemQualitySlider:
            slider_track_item_press(g_jpeg_dialog.quality);
            // After a drag the radio buttons follow the new quality, and the preview is refreshed
            // once, when tracking has ended.
            jpeg_select_radio(dialog, jpeg_preset_item(jpeg_fraction_of(g_jpeg_dialog.quality_value)));
            jpeg_refresh_preview();
            break;
        case kJpegItemSmoothingSlider:
            slider_track_item_press(g_jpeg_dialog.smoothing);
            jpeg_refresh_preview();
            break;
        case kJpegItemProgressive:
        case kJpegItemNcsaMap:
        case kJpegItemCernMap:
        case kJpegItemClientSideMap:
            jpeg_set_box(dialog, item, !jpeg_box_on(dialog, item));
            break;
        default:
            // The item starts at 0 on each turn, so a modal call that sets none closes the dialog
            // as Cancel does.
            if (item == kJpegItemCancel || item <= 0)
                return false;
            break;
        }
    }
}
