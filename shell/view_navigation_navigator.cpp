// shell/view_navigation_navigator.cpp: the navigator: a pop-up preview of the
// whole picture with the view's visible area framed in red; dragging the
// frame moves the view.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "layers/row_compositor.h"
#include "platform/okt_colors.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_screen.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/pixmap.h"
#include "shell/alerts.h"
#include "shell/document_window.h"
#include "shell/menu_state.h"
#include "shell/navigation_services.h"
#include "shell/view_navigation.h"
#include "shell/view_navigation_internal.h"

namespace {

// Full red in 16-bit colour components.
constexpr OktRGBColor kNavigatorFrameRed{0xFFFF, 0, 0};
// Message 11 of string list 1: not enough memory.
constexpr int16_t kNavigatorNoMemoryMessage = 11;
// Pixels between the chrome button's right edge and the pop-up's left edge.
constexpr int16_t kNavigatorPopupGap = 2;

// The pixels follow directly after the header in the same block. The handle is dereferenced at
// each call, so take the pointer again after work that could move the block rather than keeping
// it.
uint32_t* nav_pixmap_pixels(OktHandle map)
{
    return reinterpret_cast<uint32_t*>(*map + sizeof(PixelMapHeader));
}

// The state of one navigator run, living on the stack of run_navigator. The document is borrowed;
// the window and the preview are released by run_navigator before it returns.
struct Navigator {
    DocumentRecord* document = nullptr;
    OktWindowRecord* window = nullptr;
    OktHandle preview = nullptr;
    OktRect bounds{};   // the preview, local to the pop-up
    double scale = 1.0; // picture pixels per preview pixel
};

// The view's visible area in preview pixels.
OktRect nav_visible_frame(const Navigator& nav)
{
    // Divides picture coordinates by the scale: at 4 picture pixels per preview pixel, an edge at
    // 400 falls at 100. The result is clipped to the preview, a condition nav_drag_frame_by relies
    // on for its limits.
    const OktRect visible = picture_visible_rect(*nav.document);
    const auto to_preview = [&](int16_t v) { return int16_t(std::lround(v / nav.scale)); };
    OktRect frame{to_preview(visible.top), to_preview(visible.left), to_preview(visible.bottom),
                  to_preview(visible.right)};
    OktRect clipped;
    OktSectRect(&frame, &nav.bounds, &clipped);
    return clipped;
}

// Repaints the whole preview before the frame, which is what removes the frame drawn at the
// previous position.
void nav_draw_navigator(const Navigator& nav)
{
    ViewPortScope port(nav.window);
    pixmap_draw(nav.preview, &nav.bounds);
    OktRGBColor saved;
    OktGetForeColor(&saved);
    OktRGBForeColor(&kNavigatorFrameRed);
    OktRect frame = nav_visible_frame(nav);
    OktFrameRect(&frame);
    // The second frame lies one pixel inside the first, so the red line is two pixels thick
    // without reaching outside the visible area.
    OktInsetRect(&frame, 1, 1);
    OktFrameRect(&frame);
    OktRGBForeColor(&saved);
}

// Moves the view by a drag of the frame (preview pixels), keeping the frame
// inside the preview.
void nav_drag_frame_by(Navigator& nav, int32_t dh, int32_t dv)
{
    const OktRect frame = nav_visible_frame(nav);
    // The limits are the room left on each side. A frame from 40 to 140 in a preview 316 wide can
    // move by -40 to 176. As the frame is already clipped to the bounds, the lower limit is never
    // above the upper one.
    dh = std::clamp(dh, int32_t(nav.bounds.left - frame.left), int32_t(nav.bounds.right - frame.right));
    dv = std::clamp(dv, int32_t(nav.bounds.top - frame.top), int32_t(nav.bounds.bottom - frame.bottom));
    if (dh == 0 && dv == 0)
        return;
    DocumentRecord* document = nav.document;
    // The origin is 16.16 picture pixels. A drag of 10 preview pixels at a scale of 2.5 is 25
    // picture pixels, added as 1638400.
    document->picture_origin.x += int32_t(std::lround(dh * nav.scale * 65536.0));
    document->picture_origin.y += int32_t(std::lround(dv * nav.scale * 65536.0));
    // The transform must be rebuilt first: the scroll bars, the document and the new red frame are
    // all drawn from the state it leaves.
    update_view_transform(document);
    update_scroll_bars(document->window);
    draw_document_view(document);
    nav_draw_navigator(nav);
}

// A press outside the frame first brings the frame's centre to the pointer, as far as the limits
// allow; a press inside leaves it in place. After that both follow the mouse by differences, so
// the frame keeps its offset from the pointer and does not jump.
void nav_follow_press(Navigator& nav, OktPoint press)
{
    const OktRect frame = nav_visible_frame(nav);
    if (!OktPtInRect(press, &frame)) {
        const int32_t centre_h = (frame.left + frame.right) / 2;
        const int32_t centre_v = (frame.top + frame.bottom) / 2;
        nav_drag_frame_by(nav, press.h - centre_h, press.v - centre_v);
    }
    OktPoint last = press;
    // Makes the pop-up the current port, so that the mouse is read in the same local coordinates
    // as the press.
    ViewPortScope port(nav.window);
    while (OktStillDown()) {
        OktPoint mouse;
        OktGetMouse(&mouse);
        if (mouse == last)
            continue;
        nav_drag_frame_by(nav, mouse.h - last.h, mouse.v - last.v);
        last = mouse;
    }
}

// The pop-up's place: right of the button, held on the screen.
OktRect nav_popup_bounds(const DocumentRecord& document, const OktRect& button, int16_t height, int16_t width)
{
    OktPoint at{button.top, int16_t(button.right + kNavigatorPopupGap)};
    {
        // The conversion to global coordinates uses the current port, so the document's window is
        // made current just for this step.
        ViewPortScope port(document.window);
        OktLocalToGlobal(&at);
    }
    const OktRect screen = OktScreenBounds();
    // The outer max wins when both limits conflict, so a pop-up larger than the screen keeps its
    // left and top edges visible. With a screen ending at 1280 and a width of 316, a wished left
    // of 1000 becomes 964.
    const int16_t left = std::max(screen.left, std::min(at.h, int16_t(screen.right - width)));
    const int16_t top =
        std::max(screen.top, std::min(int16_t(at.v - height), int16_t(screen.bottom - height)));
    // The wished top is the button's top less the height, so the pop-up normally stands with its
    // bottom level with the top of the button.
    return {top, left, int16_t(top + height), int16_t(left + width)};
}

} // namespace

// The three results are written only on success; on a null return they keep the caller's values.
// The caller owns the returned handle and must dispose of it.
OktHandle preview_scale_for_budget(DocumentRecord* document, int16_t* height, int16_t* width, double* scale,
                                   int32_t budget)
{
    const int32_t picture_height = document->height;
    const int32_t picture_width = document->width;
    // The area shrinks by s squared, hence the root. A picture 1000 by 750 with a budget of 300000
    // gives s of about 0.316 and a preview 316 by 237, or 299568 bytes. A small picture gives s
    // above 1 and is enlarged. The product is formed in double, which keeps it from overflowing 32
    // bits.
    const double s = budget > 0 ? std::sqrt(budget / (double(picture_width) * picture_height * 4.0)) : 1.0;
    // The lower limit of 1 keeps a very thin side from rounding away to nothing.
    const auto preview_height =
        int16_t(std::clamp<long>(std::lround(picture_height * s), 1, kPictureMaxSide));
    const auto preview_width = int16_t(std::clamp<long>(std::lround(picture_width * s), 1, kPictureMaxSide));
    if (!init_compositor_buffers())
        return nullptr;
    OktHandle map = pixmap_new(preview_height, preview_width);
    if (map == nullptr)
        return nullptr;
    std::vector<uint32_t> row;
    std::vector<int16_t> columns;
    try {
        row.resize(static_cast<size_t>(picture_width));
        columns.resize(static_cast<size_t>(preview_width));
    } catch (const std::bad_alloc&) {
        // The map is a plain handle that no destructor releases, so it has to be disposed of by
        // hand when the row buffers can't be allocated.
        OktDisposeHandle(map);
        return nullptr;
    }
    // Each preview pixel takes the picture pixel nearest its place.
    for (int32_t j = 0; j < preview_width; ++j)
        columns[size_t(j)] = int16_t(std::min<long>(std::lround(j / s), picture_width - 1));
    // Opens the run of composite_row calls that composite_end closes after the loop; nothing
    // between the two returns early.
    composite_reset_row_cache();
    for (int32_t i = 0; i < preview_height; ++i) {
        // Rounding can land one past the end, hence the limit. With a side of 100 enlarged to 274,
        // the last row 273 gives 99.7, which rounds to 100 and is held at 99.
        const auto y = int16_t(std::min<long>(std::lround(i / s), picture_height - 1));
        composite_row(document, y, 0, int16_t(picture_width), row.data(), 0);
        // The address is taken from the handle again for each row, after composite_row has run.
        uint32_t* out = nav_pixmap_pixels(map) + size_t(i) * size_t(preview_width);
        for (int32_t j = 0; j < preview_width; ++j)
            out[j] = row[size_t(columns[size_t(j)])];
    }
    composite_end();
    *height = preview_height;
    *width = preview_width;
    *scale = 1.0 / s;
    return map;
}

// Runs its own event loop until a click outside the pop-up, which is consumed here and not passed
// on. The preview is made once; dragging only redraws it with a new frame.
void run_navigator(DocumentRecord* document, const OktRect& button)
{
    if (document == nullptr || document->window == nullptr)
        return;
    Navigator nav;
    nav.document = document;
    int16_t height = 0, width = 0;
    nav.preview = preview_scale_for_budget(document, &height, &width, &nav.scale, kNavigatorPreviewBudget);
    if (nav.preview == nullptr) {
        alert_message(kNavigatorNoMemoryMessage);
        return;
    }
    nav.bounds = {0, 0, height, width};
    const OktRect place = nav_popup_bounds(*document, button, height, width);
    static const uint8_t kNoTitle[] = {0};
    // Created visible and in front of the other windows.
    nav.window = OktNewCWindow(nullptr, &place, kNoTitle, true, kOktPopUpProc, kOktInFront, false, 0);
    if (nav.window == nullptr) {
        OktDisposeHandle(nav.preview);
        alert_message(kNavigatorNoMemoryMessage);
        return;
    }
    // Menus are disabled only once the preview and the window both exist, so the failure returns
    // above have nothing to enable again.
    disable_menus_for_modal(true);
    nav_draw_navigator(nav);
    for (;;) {
        OktEventRecord event;
        // Only mouse-down events are taken from the queue. Without one the loop waits for input,
        // and it also ends when that wait answers false.
        if (!OktGetNextEvent(kOktMouseDownMask, &event)) {
            if (!OktWaitForInput(6))
                break;
            continue;
        }
        OktPoint local = OktGlobalToLocalIn(nav.window, event.where);
        if (!OktPtInRect(local, &nav.bounds))
            break;
        nav_follow_press(nav, local);
    }
    OktDisposeWindow(nav.window);
    OktDisposeHandle(nav.preview);
    disable_menus_for_modal(false);
}
