// brush/brush_tracking_page.cpp: the brush tracking page of the preferences
// (dialog 20): four sliders over the page's record and the scribble pad that
// fits them to the artist's hand.
#include "brush/brush_tracking.h"
#include "toolkit/fixed_point.h"

#include "brush/brush_tracking_internal.h"
#include "brush/tablet_adapter.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/pixel_colour.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/modal_page_events.h"
#include "shell/popup_binding.h"
#include "shell/preferences_dialog.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

#include <algorithm>

namespace {

constexpr int16_t kTrackingLabelList = 2;
constexpr int16_t kTrackingLabels[4] = {13, 14, 20, 21};
constexpr int16_t kPadTextList = 1;
constexpr int16_t kPadText = 76;
constexpr int16_t kTrackingLabelFont = 3;
constexpr int16_t kTrackingValueFont = 4;
constexpr int16_t kTrackingFontSize = 9;
constexpr int16_t kLastTrackingItem = 12;
// The widest value the sliders show.
const uint8_t kWidestValueText[] = "\x06-100.0";

struct TrackingPage {
    OktDialogRecord* dialog = nullptr;
    BrushTracking* record = nullptr;
    OktRect items[kLastTrackingItem + 1] = {}; // by item number
    DialogSlider* sliders[4] = {};
    PopupBinding pages;
    int16_t page = kBrushTrackingPage; // the page pop-up's value
};

// The page while it runs, for its item procedure.
TrackingPage* g_tracking_page = nullptr;

DialogSlider* tracking_slider_of(const TrackingPage& page, int16_t item)
{
    if (item < kTrackingItemFirstSlider || item > kTrackingItemLastSlider)
        return nullptr;
    return page.sliders[item - kTrackingItemFirstSlider];
}

// A slider over item `item`: after the widest label, leaving room for the
// value text, one pixel in at top and bottom.
DialogSlider* make_tracking_slider(TrackingPage& page, int index, int16_t label_width, int16_t value_width)
{
    const OktRect& item = page.items[kTrackingItemFirstSlider + index];
    const OktRect box{int16_t(item.top + 1), int16_t(item.left + label_width + 6), int16_t(item.bottom - 1),
                      int16_t(item.right - value_width - 8)};
    uint8_t label[256];
    OktGetIndString(label, kTrackingLabelList, kTrackingLabels[index]);
    char text[256];
    const BrushTrackingRange& range = kBrushTrackingRanges[index];
    return slider_new(box, range.minimum, range.maximum, &(page.record->*kBrushTrackingFields[index]),
                      page.dialog, nullptr, pstr_to_cstr(label, text), format_real2_value, range.step, true);
}

bool open_tracking_items(TrackingPage& page)
{
    OktDialogRecord* dialog = page.dialog;
    for (int16_t item = 1; item <= kLastTrackingItem; ++item)
        OktGetDialogItem(dialog, item, nullptr, nullptr, &page.items[item]);
    for (int16_t item = kTrackingItemPad; item <= kTrackingItemLastSlider; ++item)
        OktSetDialogItem(dialog, item, kOktUserItem, &brush_tracking_draw_item, nullptr);
    for (int16_t item : {kTrackingItemSliderFrame, kTrackingItemPadFrame})
        OktSetDialogItem(dialog, item, int16_t(kOktUserItem | kOktItemDisable), &etched_frame_item_proc,
                         nullptr);
    OktSetPort(OktGetDialogPort(dialog));
    OktTextFont(kTrackingLabelFont);
    OktTextSize(kTrackingFontSize);
    reset_measured_string_width_max();
    for (int16_t label : kTrackingLabels)
        measure_indexed_string(kTrackingLabelList, label, kTrackingLabelFont, kTrackingFontSize);
    const int16_t label_width = measured_string_width_max();
    const int16_t value_width = string_width_in_font(kWidestValueText, kTrackingValueFont, kTrackingFontSize);
    for (int i = 0; i < 4; ++i) {
        page.sliders[i] = make_tracking_slider(page, i, label_width, value_width);
        if (page.sliders[i] == nullptr)
            return false;
    }
    dialog_popup_bind(&page.pages, OktCurResFile(), dialog, kBrushTrackingDialog, kTrackingItemPagePopup, -1,
                      kPreferencesPagesMenu, nullptr, &page.page, nullptr, true, true);
    return true;
}

void close_tracking_items(TrackingPage& page)
{
    for (DialogSlider*& slider : page.sliders) {
        slider_dispose(slider);
        slider = nullptr;
    }
    dialog_dispose_popups(page.dialog);
}

int16_t fixed_to_pixel(int32_t v)
{
    return int16_t(std::clamp<int32_t>((v + 0x8000) >> 16, -32768, 32767));
}

// A dot of the scribble, its hue the speed and its size the pressure; the
// caller clips to the pad.
void draw_scribble_dot(const OktRect& pad, const ScribbleSample& s, int32_t speed)
{
    const OktPoint at{fixed_to_pixel(s.y), fixed_to_pixel(s.x)};
    if (!OktPtInRect(at, &pad))
        return;
    const uint32_t hls = uint32_t(scribble_dot_hue(speed)) << 24 | 0xFFu << 16 | 0x80u << 8;
    set_fore_color_rgb(hls_to_rgb(hls) & 0x00FFFFFF);
    const int16_t r = fixed_to_pixel(int32_t(std::min<int64_t>(int64_t(s.pressure) * 5, INT32_MAX)));
    const OktRect oval{int16_t(at.v - r), int16_t(at.h - r), int16_t(at.v + r + 1), int16_t(at.h + r + 1)};
    OktPaintOval(&oval);
}

// Samples the pen until it lifts, drawing its dots clipped to the pad. The
// pressure curve is linear meanwhile, so that the raw pressure is what gets
// measured.
ScribbleMeasure measure_scribble(TrackingPage& page)
{
    const OktRect& pad = page.items[kTrackingItemPad];
    ScribbleMeasure measure;
    OktEventRecord packet;
    OktStampEvent(kOktMouseDown, 0, &packet);
    OktGetMouse(&packet.where); // the adapter takes the event's point as local
    tablet_read_packet(&packet);
    OktEraseRect(&pad);
    OktFrameRect(&pad);
    // The pen reports global positions; the dialog does not move meanwhile.
    const OktPoint to_local = OktGlobalToLocalIn(OktGetDialogPort(page.dialog), OktPoint{0, 0});
    OktRegion* saved_clip = OktNewRgn();
    OktRegion* pad_region = OktNewRgn();
    if (saved_clip != nullptr && pad_region != nullptr) {
        OktGetClip(saved_clip);
        OktRectRgn(pad_region, &pad);
        OktSetClip(pad_region);
    }
    while (tablet_data_present()) {
        ScribbleSample s;
        int32_t tilt = 0, bearing = 0, wheel = 0;
        if (!tablet_get_pen_state(&s.x, &s.y, &s.pressure, &s.time, &tilt, &bearing, &wheel)) {
            // No sample pending: a pen that is no longer down has nothing
            // more to send; one held still is waited for a tick rather than
            // spun on (an idle hook that says stop ends the scribble).
            if (!OktStillDown() || !OktWaitForInput(1))
                break;
            continue;
        }
        s.x += int32_t(to_local.h) * kFixedOne;
        s.y += int32_t(to_local.v) * kFixedOne;
        int32_t speed = 0;
        if (scribble_add_sample(measure, s, &speed))
            draw_scribble_dot(pad, s, speed);
    }
    if (saved_clip != nullptr && pad_region != nullptr)
        OktSetClip(saved_clip);
    OktDisposeRgn(pad_region);
    OktDisposeRgn(saved_clip);
    return measure;
}

void run_scribble(TrackingPage& page)
{
    BrushTracking current;
    get_brush_tracking(&current);
    set_current_pressure_response(kFixedOne, kFixedOne);
    const ScribbleMeasure measure = measure_scribble(page);
    set_current_pressure_response(current.pressure_scale, current.pressure_power);
    set_fore_color_rgb(0x000000);
    const BrushTracking fitted = fit_brush_tracking(measure, *page.record);
    for (int i = 0; i < 4; ++i)
        slider_set_value(page.sliders[i], fitted.*kBrushTrackingFields[i]);
}

// The result of an item hit, or 0 to go on.
int16_t handle_page_item(TrackingPage& page, int16_t item, const OktEventRecord& event)
{
    switch (item) {
    case kTrackingItemOk:
        return kPreferencesConfirmed;
    case kTrackingItemCancel:
        return kPreferencesCancelled;
    case kTrackingItemPad:
        run_scribble(page);
        return 0;
    case kTrackingItemPagePopup:
        return popup_item_click(&page.pages) ? page.page : 0;
    default:
        break;
    }
    if (DialogSlider* slider = tracking_slider_of(page, item)) {
        if (slider_hit(OktGlobalToLocalIn(page.dialog, event.where), slider))
            slider_track_click(slider, &event);
    }
    return 0;
}

int16_t run_tracking_page(TrackingPage& page)
{
    OktDialogRecord* dialog = page.dialog;
    for (;;) {
        OktSetPort(OktGetDialogPort(dialog));
        OktEventRecord event;
        if (!get_next_event(kOktEveryEvent, &event)) {
            // Nothing pending: sleep a tick rather than spin; an idle hook
            // that says stop (tests) cancels.
            if (!OktWaitForInput(1))
                return kPreferencesCancelled;
            (void)get_next_event(kOktEveryEvent, &event);
        }
        if (!is_modal_page_event(event)) {
            if (!modal_event_dispatch(&event, dialog, nullptr, nullptr))
                return kPreferencesCancelled;
            continue;
        }
        if (const int16_t result = handle_page_item(page, modal_dialog_item_hit(dialog, &event), event))
            return result;
    }
}

} // namespace

int16_t brush_tracking_dialog(BrushTracking* record)
{
    if (record == nullptr)
        return kPreferencesCancelled;
    OktDialogRecord* dialog = open_dialog(kBrushTrackingDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return kPreferencesCancelled;
    TrackingPage page;
    page.dialog = dialog;
    page.record = record;
    TrackingPage* const outer = g_tracking_page;
    g_tracking_page = &page;
    move_dialog_to_remembered_position(dialog);
    window_clear_ref_con(dialog);
    int16_t result = kPreferencesCancelled;
    if (open_tracking_items(page)) {
        OktShowWindow(dialog);
        OktSetPort(OktGetDialogPort(dialog));
        draw_default_button_ring(dialog);
        disable_menus_for_modal(true);
        result = run_tracking_page(page);
        disable_menus_for_modal(false);
    }
    close_tracking_items(page);
    remember_dialog_position(dialog);
    OktDisposeDialog(dialog);
    g_tracking_page = outer;
    return result;
}

void brush_tracking_draw_item(OktDialogRecord* dialog, int16_t item)
{
    if (g_tracking_page == nullptr || dialog != g_tracking_page->dialog)
        return;
    if (DialogSlider* slider = tracking_slider_of(*g_tracking_page, item)) {
        slider_draw(slider, nullptr, slider->position);
        return;
    }
    if (item != kTrackingItemPad)
        return;
    const OktRect& pad = g_tracking_page->items[kTrackingItemPad];
    OktEraseRect(&pad);
    OktFrameRect(&pad);
    uint8_t text[256];
    OktGetIndString(text, kPadTextList, kPadText);
    OktMoveTo(int16_t((pad.left + pad.right - OktStringWidth(text)) / 2),
              int16_t((pad.top + pad.bottom - 9) / 2));
    OktDrawString(text);
}
