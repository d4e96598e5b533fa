// shell/view_navigation_zoom_tool.cpp: the magnifier: a click zooms one step
// about the point, a held press zooms on, a drag draws a rubber band whose
// area then fills the window.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/state_binding.h"
#include "shell/dialog_slider.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/navigation_services.h"
#include "shell/view_navigation.h"
#include "shell/view_navigation_internal.h"
#include "shell/view_scale.h"
#include "shell/window_title.h"

ZoomRubberBand zoom_rubber_band;

namespace {

// Within this many ticks of the press a move starts a rubber band; after
// them a held press zooms continuously.
constexpr uint32_t kNavBandStartTicks = 20;
constexpr int16_t kNavBandStartDistance = 3;
// A band smaller than this in both directions is taken back.
constexpr int16_t kNavBandMinimum = 15;
// The state whose controls show the zoom.
constexpr int kNavZoomStateId = 22;

OktRect nav_band_rect(OktPoint a, OktPoint b)
{
    return {std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
}

// The band is drawn by inverting, so drawing it again erases it.
void nav_invert_band(OktPoint a, OktPoint b)
{
    const OktRect r = nav_band_rect(a, b);
    OktPenNormal();
    OktPenMode(kOktPatXor);
    OktFrameRect(&r);
    OktPenNormal();
}

void nav_erase_band()
{
    if (zoom_rubber_band.drawn)
        nav_invert_band(zoom_rubber_band.anchor, zoom_rubber_band.corner);
    zoom_rubber_band.drawn = false;
}

void nav_move_band(OktPoint corner)
{
    nav_erase_band();
    zoom_rubber_band.corner = corner;
    nav_invert_band(zoom_rubber_band.anchor, corner);
    zoom_rubber_band.drawn = true;
    redraw_state_objects(kNavZoomStateId, true);
}

// Everything that shows the zoom follows a step.
void nav_show_zoom_step(DocumentRecord* document)
{
    const auto value = OktFixed(std::lround(65536.0 * std::log10(document->zoom / 65536.0)));
    if (document->zoom_slider != nullptr)
        slider_set_value(document->zoom_slider, value);
    else
        document->zoom_slider_value = value;
    update_rotation_display(true);
    update_scroll_bars(document->window);
    draw_document_view(document);
    update_document_window_title(document->window, document);
}

// Fills the window with the picture area under the band (local corners).
void nav_zoom_to_band(DocumentRecord* document, OktPoint a, OktPoint b)
{
    const FixedPoint pa = picture_window_point_to_fixed(*document, a);
    const FixedPoint pb = picture_window_point_to_fixed(*document, b);
    const double band_height = std::abs(pb.y - pa.y) / 65536.0;
    const double band_width = std::abs(pb.x - pa.x) / 65536.0;
    const double nav_content_height = document->window_rect.bottom - document->window_rect.top;
    const double nav_content_width = document->window_rect.right - document->window_rect.left;
    // A band with no height (width) in the picture leaves the other axis to decide.
    const double by_height = band_height > 0.0 ? nav_content_height / band_height : HUGE_VAL;
    const double by_width = band_width > 0.0 ? nav_content_width / band_width : HUGE_VAL;
    const double factor = std::min({by_height, by_width, kViewZoomMax / 65536.0});
    OktEventRecord keep;
    OktStampEvent(kOktMouseDown, 0, &keep);
    keep.where = OktPoint{int16_t((a.v + b.v) / 2), int16_t((a.h + b.h) / 2)};
    OktLocalToGlobal(&keep.where);
    set_view_scale(OktFixed(std::lround(factor * 65536.0)), &keep);
}

} // namespace

bool zoom_step_about(DocumentRecord* document, OktPoint local, bool zoom_in)
{
    const OktFixed step = general_prefs().zoom_step - 0x10000;
    OktFixed zoom = document->zoom;
    if (zoom_in) {
        if (zoom >= kViewZoomMax)
            return false;
        zoom = OktFixed(std::min<int64_t>(int64_t(zoom) + step, kViewZoomMax));
    } else {
        if (zoom <= kViewZoomMin)
            return false;
        zoom = OktFixed(std::max<int64_t>(int64_t(zoom) - step, kViewZoomMin));
    }
    const FixedPoint before = picture_window_point_to_fixed(*document, local);
    document->zoom = zoom;
    view_transform_set(&document->transforms, document->picture_origin, document->window_origin,
                       document->zoom, document->rotation);
    const FixedPoint after = picture_window_point_to_fixed(*document, local);
    document->picture_origin.x += before.x - after.x;
    document->picture_origin.y += before.y - after.y;
    update_view_transform(document);
    nav_show_zoom_step(document);
    return true;
}

void zoom_tool_track(const OktEventRecord* event, bool zoom_in)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr)
        return;
    ViewPortScope port(document->window);
    const OktPoint press = event->where;
    const uint32_t press_tick = OktTickCount();
    zoom_rubber_band = ZoomRubberBand{press, press, false};
    bool band = false;
    bool continuous = false;
    while (OktStillDown()) {
        OktPoint mouse;
        OktGetMouse(&mouse);
        if (!band) {
            if (OktTickCount() - press_tick <= kNavBandStartTicks) {
                if (std::abs(mouse.h - press.h) > kNavBandStartDistance ||
                    std::abs(mouse.v - press.v) > kNavBandStartDistance) {
                    band = true;
                    OktSetCursor(OktGetCursor(kOktCrossCursor));
                    nav_move_band(mouse);
                }
            } else {
                continuous = true;
                zoom_step_about(document, press, zoom_in);
            }
        } else if (mouse != zoom_rubber_band.corner) {
            nav_move_band(mouse);
        }
    }
    if (band) {
        OktPoint release;
        OktGetMouse(&release);
        nav_erase_band();
        if (std::abs(release.h - press.h) < kNavBandMinimum &&
            std::abs(release.v - press.v) < kNavBandMinimum)
            return;
        nav_zoom_to_band(document, press, release);
    } else if (!continuous) {
        zoom_step_about(document, press, zoom_in);
    }
}
