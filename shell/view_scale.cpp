// shell/view_scale.cpp: the front document's view scale, its slider, the
// zoom presets and fitting the image to its window.
#include "shell/view_scale.h"

#include <algorithm>
#include <cmath>

#include "platform/okt_events.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/state_binding.h"
#include "shell/cursor_feedback.h"
#include "shell/dialog_slider.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/frontview_services.h"
#include "shell/menu_state.h"
#include "shell/view_navigation.h"
#include "shell/window_title.h"

// Converts a 16.16 scale to a logarithmic slider value, so equal slider distances are equal zoom
// ratios; 100 % is 0 and 200 % is 19728. The scale must be above zero, as set_view_scale ensures.
// Because trunc rounds towards zero after the 0.5 is added, negative values can land one higher
// than the nearest: 50 % is -19728.3 and becomes -19727.
int32_t view_scale_to_slider(OktFixed scale)
{
    return int32_t(std::trunc(std::log10(double(scale) / 65536.0) * 65536.0 + 0.5));
}

// Not an exact inverse of view_scale_to_slider: 50 % goes to -19727 and comes back as 32769
// instead of 32768. Code that compares scales has to allow for this.
OktFixed view_scale_from_slider(int32_t value)
{
    return OktFixed(std::trunc(std::pow(10.0, double(value) / 65536.0) * 65536.0 + 0.5));
}

void select_zoom_preset_for_scale()
{
    const DocumentRecord* document = front_document();
    if (document == nullptr) {
        // Without a document the index falls back to 11, the 100 % preset, and the state is not
        // published.
        zoom_preset_index = 11;
        return;
    }
    // The scale went through the slider, which shows a preset a little off
    // (50 % as 32769): a preset matches as given or as the slider shows it.
    for (int16_t index = -11; index <= 10; ++index) { // the preset table's indices
        const OktFixed preset = zoom_preset_value(index);
        if (preset == document->zoom ||
            view_scale_from_slider(view_scale_to_slider(preset)) == document->zoom) {
            // Shifts the table's -11 to 10 to the state's 0 to 21. The first match ends the
            // search; when none matches, the previous index and state stay.
            zoom_preset_index = int16_t(index + 11);
            set_state_value(kZoomPresetState, zoom_preset_index, true);
            return;
        }
    }
}

void set_view_scale(OktFixed scale, const OktEventRecord* event)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || scale <= 0)
        return;
    // The window may be null: the scale is still stored, and the layout, scroll bar and chrome
    // steps are skipped.
    OktWindowRecord* window = front_document_window();
    if (window != nullptr) {
        OktSetPort(window);
        if (event != nullptr) {
            OktPoint where = event->where;
            OktGlobalToLocal(&where);
            // The point must be taken before the zoom changes below, while the document still
            // describes the view the user clicked in. OktGlobalToLocal works in the current port,
            // so the port is set first.
            document->picture_origin = picture_window_point_to_fixed(*document, where);
        }
        OktClipRect(&window->portRect);
    }
    // The stored scale is always one the slider can show: its value is read
    // back after the slider clamped it.
    int32_t slider_value = view_scale_to_slider(scale);
    if (document->zoom_slider != nullptr) {
        slider_set_value(document->zoom_slider, slider_value);
        slider_value = *document->zoom_slider->variable;
    } else {
        // Without a slider the same limits apply by hand: a scale of 32.0 gives 98642, is cut to
        // 78913 and is stored as 1048568, just under 16.0.
        slider_value = std::clamp(slider_value, kZoomSliderMinimum, kZoomSliderMaximum);
    }
    document->zoom_slider_value = slider_value;
    document->zoom = view_scale_from_slider(slider_value);

    if (window != nullptr)
        layout_document_window(window);
    update_view_transform(document);
    if (window != nullptr) {
        update_scroll_bars(window);
        draw_document_window_chrome(window);
    }
    redraw_state_objects(kViewScaleState, true);
    invalidate_tool_cursor_geometry(document);
    if (window != nullptr)
        standard_window_size(window);

    // Must follow the assignment of document->zoom, which it compares with the presets.
    select_zoom_preset_for_scale();
    update_document_window_title(window, document);
    rebuild_image_menus();
    update_menus();
}

void view_fit_scale(const DocumentRecord& document, int32_t* width, int32_t* height)
{
    // The mapping is linear, so the four corners are enough to bound the whole image.
    const int64_t corners[4][2] = {
        {0, 0}, {document.width, 0}, {0, document.height}, {document.width, document.height}};
    const int32_t* m = document.rotation;
    int64_t min_x = INT64_MAX, max_x = INT64_MIN, min_y = INT64_MAX, max_y = INT64_MIN;
    for (const auto& corner : corners) {
        // The rotation entries are 16.16, so the sums are too, held in 64 bits. A 100 x 50 image
        // turned by 90 degrees spans 50 by 100. Adding 0xFFFF before the final shift rounds up:
        // 50.25 becomes 51.
        const int64_t x = m[0] * corner[0] + m[1] * corner[1];
        const int64_t y = m[2] * corner[0] + m[3] * corner[1];
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
    }
    *width = int32_t((max_x - min_x + 0xFFFF) >> 16);
    *height = int32_t((max_y - min_y + 0xFFFF) >> 16);
}

void zoom_to_fit()
{
    DocumentRecord* document = front_document();
    OktWindowRecord* window = front_document_window();
    if (document == nullptr || window == nullptr)
        return;
    const OktRect port = window->portRect;
    int32_t image_width = 0, image_height = 0;
    view_fit_scale(*document, &image_width, &image_height);
    // An empty image stops here, before the divisions below.
    if (image_width <= 0 || image_height <= 0)
        return;
    const double available_width = double(port.right - port.left - kScrollBarSize);
    const double available_height = double(port.bottom - port.top - kScrollBarSize);
    // The smaller ratio lets both sides fit: 1600 x 900 in 800 x 600 gives 0.5 and 0.667, so 0.5
    // is used, which set_view_scale then stores as 32769.
    const double scale = std::min(available_height / image_height, available_width / image_width);
    set_view_scale(OktFixed(std::trunc(65536.0 * scale + 0.5)), nullptr);

    if (full_screen_mode == 0 && !document_window_maximised(window)) {
        // A shift by 15 is half the size in 16.16: a width of 100 gives 50.0, the image's centre.
        // The layout, transform and scroll bars are then redone, since set_view_scale worked them
        // out with the old origin.
        document->picture_origin = {int32_t(document->width) << 15, int32_t(document->height) << 15};
        layout_document_window(window);
        update_view_transform(document);
        update_scroll_bars(window);
    }
    OktSetPort(window);
    OktInvalRect(&port);
}
