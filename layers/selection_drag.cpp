// What the selection tools' drags share: the click-or-drag test, clamping
// and squaring the dragged rectangle, and the XOR rubber band.
#include "layers/selection_commands.h"

#include <algorithm>
#include <cstdlib>

#include "layers/layer_adjuster_internal.h"
#include "layers/selection_marquee.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/document_window.h"
#include "shell/front_document.h"

namespace {

// Supplies the arithmetic and the on-screen outline for dragging out a selection rectangle. The
// size test works in window pixels, while clamping and the band work in picture pixels. The band
// is kept in g_band between calls: draw_rubber_band XORs the stored rectangle again to remove it,
// then draws and stores the new one, so a drag has to end with an erase_only call to leave no
// outline behind.
constexpr int32_t kMinimumDragPixels = 4;
constexpr int16_t kPhases = 8;

// The band on screen, in picture coordinates, while one is shown.
struct RubberBand {
    bool shown = false;
    OktRect rect{};
};

RubberBand g_band;

void frame_band(DocumentRecord* document, const OktRect& rect)
{
    // The right and bottom edges lie on the last pixel inside, one window
    // pixel in from the rectangle's edge at any zoom.
    const int32_t inset = picture_inverse_zoom(*document);
    const int32_t left = int32_t(rect.left) << 16, top = int32_t(rect.top) << 16;
    const int32_t right = (int32_t(rect.right) << 16) - inset, bottom = (int32_t(rect.bottom) << 16) - inset;
    const FixedPoint corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    OktPoint at[5];
    for (int i = 0; i < 5; ++i)
        at[i] = picture_fixed_to_window_point(*document, corners[i]);
    OktMoveTo(at[0].h, at[0].v);
    for (int i = 1; i < 5; ++i)
        OktLineTo(at[i].h, at[i].v);
}

int16_t toward(int32_t from, int32_t to)
{
    return to < from ? -1 : 1;
}

} // namespace

bool drag_rect_is_large(const OktRect& window_rect)
{
    const DocumentRecord* document = front_document();
    const int32_t zoom = document != nullptr ? document->zoom : 0x10000;
    // zoom is 16.16 fixed point, rounded here to whole window pixels per picture pixel. At 1.0 the
    // limit is 4; at 8.0 (0x80000) it is 8.
    const int32_t limit = std::max(kMinimumDragPixels, (zoom + 0x8000) >> 16);
    return window_rect.right - window_rect.left > limit || window_rect.bottom - window_rect.top > limit;
}

void clamp_point_to_canvas(const DocumentRecord* document, OktPoint* point, int16_t step)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With height 100 and step 1 the range is 0 to 99.
    point->v = int16_t(std::clamp<int32_t>(point->v, 0, std::max(0, document->height - step)));
    point->h = int16_t(std::clamp<int32_t>(point->h, 0, std::max(0, document->width - step)));
}

void constrain_drag_rect(OktPoint anchor, OktPoint point, OktRect* out, const OktRect& canvas, int16_t step,
                         double aspect)
{
    const int16_t sh = toward(anchor.h, point.h), sv = toward(anchor.v, point.v);
    // How far the rectangle may reach from the anchor each way and stay in.
    const int32_t room_h = sh > 0 ? canvas.right - step - anchor.h : anchor.h - canvas.left;
    const int32_t room_v = sv > 0 ? canvas.bottom - step - anchor.v : anchor.v - canvas.top;
    int32_t width = std::min(std::abs(point.h - anchor.h), std::max(room_h, 0));
    int32_t height = std::min(std::abs(point.v - anchor.v), std::max(room_v, 0));
    // aspect is width over height. Only the side that is too long shrinks, so the result stays
    // within the room found above: with aspect 1, 40 by 20 becomes 20 by 20.
    if (width < height * aspect)
        height = int32_t(width / aspect);
    else
        width = int32_t(height * aspect);
    const OktPoint corner{int16_t(anchor.v + sv * height), int16_t(anchor.h + sh * width)};
    *out = OktRect{std::min(anchor.v, corner.v), std::min(anchor.h, corner.h), std::max(anchor.v, corner.v),
                   std::max(anchor.h, corner.h)};
}

void draw_rubber_band(const OktRect& rect, uint8_t erase_only)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr)
        return;
    OktRect image{};
    document_view_origin(document, &image);
    XorFeedbackScope xor_pen(document->window, image);
    // The stored rectangle is mapped through the current view, so the XOR hits the same pixels
    // only if zoom and scroll are unchanged since it was drawn.
    if (g_band.shown)
        frame_band(document, g_band.rect);
    g_band.shown = false;
    if (!erase_only) {
        marquee_phase = int16_t((marquee_phase + 1) % kPhases);
        frame_band(document, rect);
        g_band = RubberBand{true, rect};
    }
}
