// media/impasto_lighting_dialog.cpp: the Impasto Lighting dialog (299): its
// sliders, the lit preview sphere with the light markers, the colour swatch
// and the two check boxes, working on the front picture's settings.
#include "media/impasto_lighting_dialog.h"

#include <algorithm>
#include <memory>
#include <new>

#include "media/impasto_settings.h"
#include "media/liquid_ink_layer.h"
#include "platform/okt_colorpicker.h"
#include "platform/okt_colors.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_fonts.h"
#include "platform/okt_pen.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_sound.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/pixel_map_view.h"
#include "raster/undo/undo_engine.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_pixmaps.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kLightingPreviewMargin = 7;
constexpr int16_t kLightingNoMemoryAlert = 11;
constexpr int16_t kLightingPickerPromptList = 1;
constexpr int16_t kLightingPickerPrompt = 384;
constexpr int16_t kLightingDisplayLabelList = 2;
constexpr int16_t kLightingDisplayLabel = 90;
constexpr uint16_t kLightingCommandKey = 0x0100;
constexpr uint8_t kLightingBackspace = 8;
constexpr uint8_t kLightingDelete = 127;

// One slider of the dialog: its item, the settings' slot of its value, its
// range and step (16.16), its label (list, index) and whether it applies
// while it is dragged.
struct LightingSliderSpec {
    int16_t item;
    int16_t slot;
    OktFixed maximum;
    OktFixed step;
    int16_t label_list;
    int16_t label;
    bool live;
};
constexpr LightingSliderSpec kLightingSliders[] = {
    {kLightingItemAmount, kSliderAmount, 0x20000, 0x10000 / 100, kImpastoLightingStringList, 2, false},
    {kLightingItemShine, kSliderShine, 0x10000, 0x10000 / 100, kImpastoLightingStringList, 3, false},
    {kLightingItemPicture, kSliderPicture, 0x10000, 0x10000 / 100, kImpastoLightingStringList, 4, false},
    {kLightingItemReflection, kSliderReflection, 0x10000, 0x10000 / 100, kImpastoLightingStringList, 11,
     false},
    {kLightingItemBrightness, kSliderBrightness, 0x20000, 0x10000 / 128, kImpastoLightingStringList, 5, true},
    {kLightingItemConcentration, kSliderConcentration, 0x70000, 0x10000, kImpastoLightingStringList, 7, true},
    {kLightingItemExposure, kSliderExposure, 0x20000, 0x10000 / 128, kImpastoLightingStringList, 6, true},
    {kLightingItemDisplay, kSliderPreviewBrightness, 0x10000, 0x10000 / 256, kLightingDisplayLabelList,
     kLightingDisplayLabel, true},
};

const LightingSliderSpec* lighting_slider_spec(int16_t item)
{
    for (const LightingSliderSpec& spec : kLightingSliders)
        if (spec.item == item)
            return &spec;
    return nullptr;
}

// The open dialog. Its parts are owned here; the settings' dialog fields
// point at them while it is open.
struct LightingDialogState {
    DocumentRecord* document = nullptr;
    ImpastoSettings* settings = nullptr;
    OktDialogRecord* dialog = nullptr;
    LightMarker* markers = nullptr;
    PixelMapView preview;
    OktPixMap* preview_map = nullptr; // the framework's record over the preview's pixels
    DialogSlider* sliders[kImpastoSliderCount] = {};
    std::unique_ptr<ImpastoSettings> saved; // the settings at opening, for Cancel
    uint8_t visible_at_open = 0;
    OktPoint last_click{};
    bool ending = false; // the picture is closing: leave as by Cancel
};
LightingDialogState* g_lighting = nullptr;

DialogSlider* lighting_slider_of(int16_t item)
{
    const LightingSliderSpec* spec = lighting_slider_spec(item);
    return spec != nullptr && g_lighting != nullptr ? g_lighting->sliders[spec->slot] : nullptr;
}

// ---- Drawing

void lighting_draw_preview()
{
    LightingDialogState& g = *g_lighting;
    ImpastoSettings* s = g.settings;
    if (s == nullptr || g.dialog == nullptr)
        return;
    OktSetPort(g.dialog);
    if (s->previewStale != 0 && g.preview.base != nullptr) {
        s->DrawPreviewSphere(&g.preview, s->lightMap, s->mapSize, s->previewBrightness);
        s->previewStale = 0;
    }
    OktRect item{};
    OktGetDialogItem(g.dialog, kLightingItemPreview, nullptr, nullptr, &item);
    const OktRect& r = s->previewRect;
    const OktRect bands[4] = {{item.top, item.left, r.top, item.right},
                              {r.bottom, item.left, item.bottom, item.right},
                              {r.top, item.left, r.bottom, r.left},
                              {r.top, r.right, r.bottom, item.right}};
    for (const OktRect& band : bands)
        if (band.bottom > band.top && band.right > band.left)
            OktEraseRect(&band);
    if (g.preview_map != nullptr) {
        const OktRect source{0, 0, int16_t(r.bottom - r.top), int16_t(r.right - r.left)};
        OktCopyBits(g.preview_map, OktGetPortPixMap(g.dialog), &source, &r, kOktDitherCopy, nullptr);
    }
    if (s->markersShown == 0 || g.markers == nullptr)
        return;
    static constexpr OktRGBColor kBlack{0, 0, 0};
    const int16_t count = std::clamp<int16_t>(s->lightCount, 0, kLightCapacity);
    for (int16_t i = 0; i < count; ++i) {
        const LightMarker& marker = g.markers[i];
        const OktRGBColor color{uint16_t(((marker.color >> 16) & 0xFF) * 257),
                                uint16_t(((marker.color >> 8) & 0xFF) * 257),
                                uint16_t((marker.color & 0xFF) * 257)};
        OktRGBForeColor(&color);
        OktPaintOval(&marker.rect);
        OktRGBForeColor(&kBlack);
        const int16_t pen = i == s->selectedLight ? 2 : 1;
        OktPenSize(pen, pen);
        OktFrameOval(&marker.rect);
    }
    OktPenSize(1, 1);
}

void lighting_draw_swatch()
{
    LightingDialogState& g = *g_lighting;
    ImpastoSettings* s = g.settings;
    if (s == nullptr || g.dialog == nullptr)
        return;
    OktSetPort(g.dialog);
    OktRect box{};
    OktGetDialogItem(g.dialog, kLightingItemColor, nullptr, nullptr, &box);
    static constexpr OktRGBColor kBlack{0, 0, 0};
    OktRGBColor color{0xFFFF, 0xFFFF, 0xFFFF};
    if (s->lightCount > 0 && s->selectedLight >= 0 && s->selectedLight < s->lightCount) {
        const LightMarker marker = lighting_marker_for(s->previewRect, s->lights[s->selectedLight].direction,
                                                       s->lights[s->selectedLight].color);
        color =
            OktRGBColor{uint16_t(((marker.color >> 16) & 0xFF) * 257),
                        uint16_t(((marker.color >> 8) & 0xFF) * 257), uint16_t((marker.color & 0xFF) * 257)};
    }
    OktRGBForeColor(&color);
    OktPaintRect(&box);
    OktRGBForeColor(&kBlack);
    OktFrameRect(&box);
}

void lighting_dialog_item_proc(OktDialogRecord*, int16_t item)
{
    if (g_lighting == nullptr)
        return;
    if (item == kLightingItemPreview) {
        lighting_draw_preview();
        return;
    }
    if (item == kLightingItemColor) {
        lighting_draw_swatch();
        return;
    }
    if (DialogSlider* slider = lighting_slider_of(item))
        slider_draw(slider, nullptr, slider->position);
}

void lighting_show_checks()
{
    LightingDialogState& g = *g_lighting;
    if (OktControl* box = dialog_item_control(g.dialog, kLightingItemShowLights))
        OktSetControlValue(box, g.settings->markersShown != 0 ? 1 : 0);
    if (OktControl* box = dialog_item_control(g.dialog, kLightingItemVisible))
        OktSetControlValue(box, g.document->impasto_shown != 0 ? 1 : 0);
}

// ---- Changes

// The lights changed: the map is built again, the preview, the markers, the
// two light sliders and the swatch follow, and the picture is redrawn.
void lighting_refresh()
{
    LightingDialogState& g = *g_lighting;
    ImpastoSettings* s = g.settings;
    lighting_dialog_prepare(s);
    s->previewStale = 1;
    lighting_dialog_place_lights(s);
    for (int16_t item : {kLightingItemBrightness, kLightingItemConcentration}) {
        const LightingSliderSpec* spec = lighting_slider_spec(item);
        s->sliderValues[spec->slot] = lighting_dialog_slider_start(*s, item);
        if (DialogSlider* slider = g.sliders[spec->slot]) {
            OktSetPort(g.dialog);
            slider_set_value(slider, s->sliderValues[spec->slot]);
        }
    }
    lighting_draw_preview();
    lighting_draw_swatch();
    redraw_front_picture();
}

// The change procedure of the sliders that apply while dragged.
void lighting_slider_changed(DialogSlider* slider)
{
    if (g_lighting == nullptr || g_lighting->settings == nullptr)
        return;
    LightingDialogState& g = *g_lighting;
    ImpastoSettings* s = g.settings;
    for (const LightingSliderSpec& spec : kLightingSliders) {
        if (g.sliders[spec.slot] != slider || !spec.live)
            continue;
        const bool lights_edit =
            spec.item == kLightingItemBrightness || spec.item == kLightingItemConcentration;
        if (lights_edit && s->lightCount < 1)
            return;
        (void)lighting_dialog_apply_slider(s, spec.item, s->sliderValues[spec.slot]);
        if (spec.item != kLightingItemDisplay) {
            lighting_dialog_prepare(s);
            redraw_front_picture();
        }
        s->previewStale = 1;
        lighting_draw_preview();
        return;
    }
}

// A press in the preview: a marker is selected and dragged, elsewhere a
// light is added.
void lighting_click_preview(OktPoint where)
{
    LightingDialogState& g = *g_lighting;
    ImpastoSettings* s = g.settings;
    if (s->markersShown == 0)
        return;
    const int16_t hit = lighting_marker_at(g.markers, s->lightCount, where);
    if (hit < 0) {
        const OktRect& r = s->previewRect;
        if (where.h < r.left || where.h >= r.right || where.v < r.top || where.v >= r.bottom)
            return;
        if (!lighting_dialog_add_light(s, where)) {
            OktSysBeep(1);
            return;
        }
        lighting_refresh();
        return;
    }
    s->selectedLight = hit;
    lighting_refresh();
    OktPoint last = where;
    OktSetPort(g.dialog);
    while (OktStillDown()) {
        OktPoint point{};
        OktGetMouse(&point);
        const OktRect& r = s->previewRect;
        point.h = std::clamp<int16_t>(point.h, r.left, int16_t(r.right - 1));
        point.v = std::clamp<int16_t>(point.v, r.top, int16_t(r.bottom - 1));
        if (point == last)
            continue;
        last = point;
        lighting_direction_from_point(r, point, s->lights[s->selectedLight].direction);
        lighting_dialog_prepare(s);
        s->previewStale = 1;
        lighting_dialog_place_lights(s);
        lighting_draw_preview();
    }
    redraw_front_picture();
}

void lighting_pick_color()
{
    LightingDialogState& g = *g_lighting;
    ImpastoSettings* s = g.settings;
    if (s->lightCount < 1 || s->selectedLight < 0 || s->selectedLight >= s->lightCount)
        return;
    LightRecord& light = s->lights[s->selectedLight];
    const OktRGBColor in{uint16_t(std::clamp(light.color[0], 0.0f, 1.0f) * 65535.0f + 0.5f),
                         uint16_t(std::clamp(light.color[1], 0.0f, 1.0f) * 65535.0f + 0.5f),
                         uint16_t(std::clamp(light.color[2], 0.0f, 1.0f) * 65535.0f + 0.5f)};
    OktRGBColor out = in;
    uint8_t prompt[256] = {};
    OktGetIndString(prompt, kLightingPickerPromptList, kLightingPickerPrompt);
    if (!OktGetColor(OktPoint{}, prompt, &in, &out))
        return;
    light.color[0] = float(out.red) / 65535.0f;
    light.color[1] = float(out.green) / 65535.0f;
    light.color[2] = float(out.blue) / 65535.0f;
    lighting_refresh();
}

bool lighting_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (g_lighting == nullptr)
        return standard_dialog_filter(dialog, event, item);
    LightingDialogState& g = *g_lighting;
    if (g.ending) {
        *item = kLightingItemCancel;
        return true;
    }
    if (event == nullptr)
        return false;
    if (event->what == kOktMouseDown)
        g.last_click = OktGlobalToLocalIn(OktGetDialogPort(dialog), event->where);
    if (event->what == kOktKeyDown || event->what == kOktAutoKey) {
        const auto character = uint8_t(event->message & 0xFF);
        if ((event->modifiers & kLightingCommandKey) != 0 &&
            (character == 'z' || character == 'Z' || character == 'y' || character == 'Y')) {
            if (character == 'z' || character == 'Z')
                (void)undo_perform(0);
            else
                (void)redo_perform();
            redraw_front_picture();
            *item = 0;
            return true;
        }
        if (character == kLightingBackspace || character == kLightingDelete) {
            if (lighting_dialog_remove_light(g.settings))
                lighting_refresh();
            *item = 0;
            return true;
        }
    }
    return standard_dialog_filter(dialog, event, item);
}

// ---- Opening and closing

// Lays the sliders out after the widest label and makes them.
bool lighting_make_sliders()
{
    LightingDialogState& g = *g_lighting;
    ImpastoSettings* s = g.settings;
    OktSetPort(g.dialog);
    char labels[std::size(kLightingSliders)][256] = {};
    int16_t widest = 0;
    for (size_t i = 0; i < std::size(kLightingSliders); ++i) {
        uint8_t label[256] = {};
        OktGetIndString(label, kLightingSliders[i].label_list, kLightingSliders[i].label);
        widest = std::max(widest, OktStringWidth(label));
        pstr_to_cstr(label, labels[i]);
    }
    for (size_t i = 0; i < std::size(kLightingSliders); ++i) {
        const LightingSliderSpec& spec = kLightingSliders[i];
        OktRect item{};
        OktGetDialogItem(g.dialog, spec.item, nullptr, nullptr, &item);
        OktSetDialogItem(g.dialog, spec.item, kOktUserItem, &lighting_dialog_item_proc, &item);
        OktRect box = item;
        box.left = int16_t(item.left + widest + 8);
        box.right = int16_t(item.right - 48);
        s->sliderValues[spec.slot] = lighting_dialog_slider_start(*s, spec.item);
        const SliderValueFormatter formatter =
            spec.label_list == kImpastoLightingStringList && spec.item <= kLightingItemReflection
                ? format_percent_value
                : format_real2_value;
        g.sliders[spec.slot] =
            slider_new(box, 0, spec.maximum, &s->sliderValues[spec.slot], g.dialog,
                       spec.live ? lighting_slider_changed : nullptr, labels[i], formatter, spec.step, true);
        if (g.sliders[spec.slot] == nullptr)
            return false;
        s->sliders[spec.slot] = g.sliders[spec.slot];
    }
    return true;
}

// Frees the dialog's parts and clears the settings' dialog fields.
void lighting_release()
{
    LightingDialogState& g = *g_lighting;
    for (DialogSlider*& slider : g.sliders) {
        slider_dispose(slider);
        slider = nullptr;
    }
    if (g.preview_map != nullptr)
        OktDisposePixMap(g.preview_map);
    g.preview_map = nullptr;
    g.preview.Release();
    delete[] g.markers;
    g.markers = nullptr;
    if (ImpastoSettings* s = g.settings) {
        s->dialogWindow = nullptr;
        s->lightMarkers = nullptr;
        s->previewPixels = nullptr;
        std::fill(std::begin(s->sliders), std::end(s->sliders), nullptr);
    }
}

// Puts back the settings and the visible flag of the opening, keeping the
// dialog's own fields of the record.
void lighting_restore()
{
    LightingDialogState& g = *g_lighting;
    if (g.settings == nullptr || g.saved == nullptr)
        return;
    g.settings->AssignSettings(*g.saved);
    lighting_dialog_prepare(g.settings);
    if (g.document != nullptr)
        g.document->impasto_shown = g.visible_at_open;
}

bool lighting_open_parts()
{
    LightingDialogState& g = *g_lighting;
    ImpastoSettings* s = g.settings;
    const OktPoint wanted = s->dialogPosition;
    g.dialog = open_dialog(kImpastoLightingDialogId, nullptr, kOktDialogInFront);
    if (g.dialog == nullptr)
        return false;
    move_window_clamped(g.dialog, wanted.h, wanted.v);
    s->dialogWindow = g.dialog;
    g.markers = new (std::nothrow) LightMarker[kLightCapacity];
    if (g.markers == nullptr)
        return false;
    s->lightMarkers = g.markers;
    for (int16_t item : {kLightingItemPreview, kLightingItemColor}) {
        OktRect box{};
        OktGetDialogItem(g.dialog, item, nullptr, nullptr, &box);
        OktSetDialogItem(g.dialog, item, kOktUserItem, &lighting_dialog_item_proc, &box);
        if (item == kLightingItemPreview) {
            s->previewRect = OktRect{
                int16_t(box.top + kLightingPreviewMargin), int16_t(box.left + kLightingPreviewMargin),
                int16_t(box.bottom - kLightingPreviewMargin), int16_t(box.right - kLightingPreviewMargin)};
        }
    }
    if (!lighting_make_sliders())
        return false;
    // The display slider starts where the brightest light-map entry shows at full.
    const LightingSliderSpec* display = lighting_slider_spec(kLightingItemDisplay);
    const int16_t scale = light_map_exposure_scale(s->lightMap, s->mapSize);
    if (scale > 0) {
        s->sliderValues[display->slot] = std::min<OktFixed>(OktFixed(16) * scale, display->maximum);
        s->previewBrightness = int16_t(s->sliderValues[display->slot] >> 4);
        slider_set_value_quiet(g.sliders[display->slot], s->sliderValues[display->slot]);
    }
    const OktRect& r = s->previewRect;
    const int16_t width = int16_t(r.right - r.left), height = int16_t(r.bottom - r.top);
    g.preview.Create32(IntRect{0, 0, width, height});
    if (g.preview.base == nullptr)
        return false;
    g.preview_map = new_empty_pixmap32();
    if (g.preview_map == nullptr || !pixmap32_attach(g.preview_map, height, width, g.preview.base))
        return false;
    s->previewPixels = &g.preview;
    return true;
}

// OK: the sliders' weights are kept and recorded.
void lighting_accept()
{
    LightingDialogState& g = *g_lighting;
    ImpastoSettings* s = g.settings;
    for (int16_t item :
         {kLightingItemAmount, kLightingItemShine, kLightingItemPicture, kLightingItemReflection})
        (void)lighting_dialog_apply_slider(s, item, s->sliderValues[lighting_slider_spec(item)->slot]);
    record_impasto_lighting(*s);
    if (g.document->impasto_shown != g.visible_at_open)
        record_impasto_toggle(g.document->impasto_shown);
    OktPoint position{};
    get_window_position(g.dialog, &position.v, &position.h);
    s->dialogPosition = position;
}

// Runs the open dialog until OK or Cancel; true for OK.
bool lighting_run()
{
    LightingDialogState& g = *g_lighting;
    ImpastoSettings* s = g.settings;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(lighting_filter, &item);
        if (g.ending || item == kLightingItemCancel)
            return false;
        if (item == kLightingItemOk)
            return true;
        if (const LightingSliderSpec* spec = lighting_slider_spec(item)) {
            const bool lights_edit = item == kLightingItemBrightness || item == kLightingItemConcentration;
            if (lights_edit && s->lightCount < 1)
                continue;
            slider_track_item_press(g.sliders[spec->slot]);
            if (g.ending)
                return false;
            (void)lighting_dialog_apply_slider(s, item, s->sliderValues[spec->slot]);
            if (item == kLightingItemDisplay) {
                s->previewStale = 1;
                lighting_draw_preview();
            } else if (item == kLightingItemBrightness || item == kLightingItemConcentration ||
                       item == kLightingItemExposure) {
                lighting_refresh();
            } else {
                redraw_front_picture();
            }
            continue;
        }
        switch (item) {
        case kLightingItemPreview:
            lighting_click_preview(g.last_click);
            break;
        case kLightingItemColor:
            lighting_pick_color();
            break;
        case kLightingItemShowLights:
            s->markersShown = s->markersShown != 0 ? 0 : 1;
            lighting_show_checks();
            lighting_draw_preview();
            break;
        case kLightingItemVisible:
            (void)impasto_set_shown(g.document->impasto_shown == 0);
            lighting_show_checks();
            redraw_front_picture();
            break;
        default:
            break;
        }
        if (g.ending)
            return false;
    }
}

} // namespace

bool impasto_lighting_dialog(ImpastoSettings* settings)
{
    DocumentRecord* document = front_document();
    if (settings == nullptr || document == nullptr || document->impasto_settings != settings ||
        g_lighting != nullptr)
        return false;
    LightingDialogState state;
    state.document = document;
    state.settings = settings;
    // 1. The picture gets its depth plane (and shows its relief) when it has none.
    if (!document->third_plane.valid) {
        if (!impasto_ensure(document) ||
            (!document->third_plane.valid && !impasto_depth_plane_init(document)))
            return false;
        document->impasto_shown = 1;
        record_impasto_toggle(1);
    }
    state.saved.reset(new (std::nothrow) ImpastoSettings);
    if (state.saved == nullptr) {
        alert_message(kLightingNoMemoryAlert);
        return false;
    }
    state.saved->AssignSettings(*settings);
    state.visible_at_open = document->impasto_shown;
    settings->dialogWindow = nullptr;
    settings->lightMarkers = nullptr;
    settings->previewPixels = nullptr;
    std::fill(std::begin(settings->sliders), std::end(settings->sliders), nullptr);
    g_lighting = &state;

    const bool opened = lighting_open_parts();
    if (!opened) {
        alert_message(kLightingNoMemoryAlert);
        lighting_release();
        if (state.dialog != nullptr)
            OktDisposeDialog(state.dialog);
        g_lighting = nullptr;
        return false;
    }
    // 4. Light 0 selected, the preview drawn, the menus greyed.
    settings->selectedLight = 0;
    settings->markersShown = 1;
    settings->previewStale = 1;
    lighting_dialog_place_lights(settings);
    lighting_show_checks();
    OktInitCursor();
    OktShowWindow(state.dialog);
    draw_default_button_ring(state.dialog);
    disable_menus_for_modal(true);
    if (OktWindowRecord* window = document->window) {
        OktHiliteWindow(window, false);
        draw_document_window_chrome(window);
    }

    const bool accepted = lighting_run();
    const bool closing = state.ending;
    if (accepted)
        lighting_accept();
    else
        lighting_restore();
    lighting_release();
    OktDisposeDialog(state.dialog);
    state.dialog = nullptr;
    g_lighting = nullptr;
    disable_menus_for_modal(false);
    if (closing)
        return false; // the picture is on its way out: nothing of it is drawn again
    if (OktWindowRecord* window = document->window) {
        OktHiliteWindow(window, true);
        draw_document_window_chrome(window);
    }
    liquid_ink_render_front();
    redraw_front_picture();
    if (accepted)
        (void)set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
    return accepted;
}

DocumentRecord* impasto_lighting_dialog_document()
{
    return g_lighting != nullptr ? g_lighting->document : nullptr;
}

void impasto_lighting_dialog_end_for(DocumentRecord* document)
{
    if (g_lighting == nullptr || document == nullptr || g_lighting->document != document)
        return;
    LightingDialogState& g = *g_lighting;
    // As by Cancel, at once: the settings are about to go with the picture.
    lighting_restore();
    lighting_release();
    g.settings = nullptr;
    g.document = nullptr;
    g.ending = true;
}

void bind_impasto_lighting_dialog_commands()
{
    bind_command_routine("impasto_lighting_dialog", [](const CommandCall&) {
        DocumentRecord* document = front_document();
        if (document == nullptr || document->impasto_settings == nullptr)
            return false;
        return impasto_lighting_dialog(document->impasto_settings);
    });
}
