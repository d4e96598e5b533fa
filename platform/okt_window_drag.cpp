// Tracking the mouse while the button is held: dragging outlines and
// windows, growing windows, and the close and zoom boxes.
//
// Every loop polls the event layer (OktStillDown, OktGetMouse), which takes
// raw input and, headless, runs the test's idle hook, so a test drives these
// loops by posting input from the hook.
#include "platform/okt_windows_internal.h"

#include <algorithm>

#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"

namespace {

OktPoint mouse_now()
{
    OktPoint pt;
    OktGetMouse(&pt);
    return pt;
}

// Runs until the button goes up: `on_move` sees the mouse (local to the
// current port) first and whenever it moved, the action runs on every pass.
// Answers where the mouse was last. An action that leaves another port
// current does not move the tracking to it.
template <class OnMove> OktPoint track_mouse(OnMove on_move, OktDragAction action = nullptr)
{
    OktPort* port = nullptr;
    OktGetPort(&port);
    OktPoint last{};
    bool first = true;
    for (;;) {
        const bool down = OktStillDown();
        const OktPoint pt = mouse_now();
        const bool moved = first || pt != last;
        if (moved) {
            on_move(pt);
            last = pt;
            first = false;
        }
        if (!down)
            return last;
        if (action) {
            action();
            OktSetPort(port);
        } else if (!moved) {
            OktAwaitInputWhileHeld(); // held still: nothing to do until it moves
        }
    }
}

// A grey 1-pixel outline drawn exclusive-or through the current port: drawing
// the same outline again takes it away, exactly. `clip`, when given, becomes
// the port's clip region for each drawing.
class Outline {
  public:
    explicit Outline(const OktRegion* clip = nullptr) : clip_(clip) { OktGetPort(&port_); }
    ~Outline() { hide(); }
    Outline(const Outline&) = delete;
    Outline& operator=(const Outline&) = delete;

    void show(const OktRegion* shape)
    {
        OktRegion edge;
        OktCopyRgn(shape, &edge);
        OktInsetRgn(&edge, 1, 1);
        OktDiffRgn(shape, &edge, &edge);
        if (shown_ && OktEqualRgn(&edge, &drawn_))
            return;
        hide();
        OktCopyRgn(&edge, &drawn_);
        draw();
        shown_ = true;
    }

    void hide()
    {
        if (!shown_)
            return;
        draw();
        shown_ = false;
    }

  private:
    void draw()
    {
        OktPort* current = nullptr;
        OktGetPort(&current);
        OktSetPort(port_);
        if (clip_)
            OktCopyRgn(clip_, port_->clipRgn);
        const int16_t mode = port_->pnMode;
        const OktPattern pattern = port_->pnPat;
        OktPenMode(kOktPatXor);
        OktPenPat(&kOktGrayPat);
        OktPaintRgn(&drawn_);
        port_->pnMode = mode;
        port_->pnPat = pattern;
        OktSetPort(current);
    }

    OktPort* port_ = nullptr;
    const OktRegion* clip_;
    OktRegion drawn_;
    bool shown_ = false;
};

OktPoint pin(OktPoint pt, const OktRect& r)
{
    if (OktEmptyRect(&r))
        return pt;
    return OktPoint{std::clamp<int16_t>(pt.v, r.top, int16_t(r.bottom - 1)),
                    std::clamp<int16_t>(pt.h, r.left, int16_t(r.right - 1))};
}

struct DragResult {
    OktPoint offset; // v, h
    OktPoint mouse;  // where the button went up
    bool inSlop;
};

// Drags the outline of `rgn` (local to the current port). `propose` may move
// the offset the mouse gives (the window drag hook snaps with it).
template <class Propose>
DragResult drag_outline(const OktRegion* rgn, OktPoint start, const OktRect& limit, const OktRect& slop,
                        int16_t axis, OktDragAction action, const OktRegion* clip, Propose propose)
{
    Outline outline(clip);
    OktRegion moved;
    OktPoint offset{};
    const OktPoint last = track_mouse(
        [&](OktPoint pt) {
            const OktPoint at = pin(pt, limit);
            offset = OktPoint{axis == kOktHAxisOnly ? int16_t(0) : int16_t(at.v - start.v),
                              axis == kOktVAxisOnly ? int16_t(0) : int16_t(at.h - start.h)};
            offset = propose(offset, pt);
            if (!OktPtInRect(pt, &slop)) {
                outline.hide();
                return;
            }
            OktCopyRgn(rgn, &moved);
            OktOffsetRgn(&moved, offset.h, offset.v);
            outline.show(&moved);
        },
        action);
    return DragResult{offset, last, OktPtInRect(last, &slop)};
}

OktPoint no_proposal(OktPoint offset, OktPoint)
{
    return offset;
}

// Makes the chrome port (local = global) current for the scope of a window
// tracking loop; the caller's port comes back at the end.
class DesktopTracking {
  public:
    DesktopTracking()
    {
        OktGetPort(&saved_);
        OktSetPort(chrome_port());
    }
    ~DesktopTracking() { OktSetPort(saved_); }
    DesktopTracking(const DesktopTracking&) = delete;
    DesktopTracking& operator=(const DesktopTracking&) = delete;

  private:
    OktPort* saved_ = nullptr;
};

} // namespace

uint32_t OktDragGrayRgn(const OktRegion* rgn, OktPoint start, const OktRect* limit, const OktRect* slop,
                        int16_t axis, OktDragAction action)
{
    if (!rgn || !limit || !slop)
        return kOktDragCancelled;
    const DragResult r = drag_outline(rgn, start, *limit, *slop, axis, action, nullptr, no_proposal);
    if (!r.inSlop)
        return kOktDragCancelled;
    return OktPointToWord(r.offset);
}

void OktDragWindow(OktWindowRecord* w, OktPoint start, const OktRect* limit)
{
    if (!is_live(w) || !limit)
        return;
    OktSelectWindow(w);
    const OktRect frame = structure_rect(w);
    OktRect proposed = frame;
    const OktDragWindowHook hook = drag_window_hook();
    DragResult r;
    {
        DesktopTracking tracking;
        r = drag_outline(
            w->strucRgn, start, *limit, *limit, kOktNoConstraint, nullptr, OktGetGrayRgn(),
            [&](OktPoint offset, OktPoint mouse) {
                proposed = frame;
                OktOffsetRect(&proposed, offset.h, offset.v);
                if (hook)
                    hook(&proposed, mouse, false);
                return OktPoint{int16_t(proposed.top - frame.top), int16_t(proposed.left - frame.left)};
            });
    }
    if (hook)
        hook(&proposed, r.mouse, true);
    if (!r.inSlop)
        return;
    const OktRect c = content_rect(w);
    OktMoveWindow(w, int16_t(c.left + proposed.left - frame.left), int16_t(c.top + proposed.top - frame.top),
                  false);
}

uint32_t OktGrowWindow(OktWindowRecord* w, OktPoint start, const OktRect* sizeLimits)
{
    if (!is_live(w) || !sizeLimits)
        return 0;
    const OktRect c = content_rect(w);
    const OktRect frame = structure_rect(w);
    const int32_t width0 = c.right - c.left, height0 = c.bottom - c.top;
    int32_t width = width0, height = height0;
    {
        DesktopTracking tracking;
        Outline outline(OktGetGrayRgn());
        OktRegion shape;
        track_mouse([&](OktPoint pt) {
            width = std::clamp<int32_t>(width0 + pt.h - start.h, sizeLimits->left, sizeLimits->right);
            height = std::clamp<int32_t>(height0 + pt.v - start.v, sizeLimits->top, sizeLimits->bottom);
            const OktRect grown =
                clamp_content(frame.top, frame.left, frame.bottom - frame.top + height - height0,
                              frame.right - frame.left + width - width0);
            OktRectRgn(&shape, &grown);
            outline.show(&shape);
        });
    }
    if (width == width0 && height == height0)
        return 0;
    return (uint32_t(height) << 16) | uint32_t(width);
}

bool OktTrackBox(OktWindowRecord* w, OktPoint, int16_t part)
{
    if (!is_live(w) || (part != kOktInGoAway && part != kOktInZoomIn && part != kOktInZoomOut))
        return false;
    const OktRect box = part_box(w, part);
    if (OktEmptyRect(&box))
        return false;
    bool pressed = false;
    {
        DesktopTracking tracking;
        track_mouse([&](OktPoint pt) {
            const bool inside = OktPtInRect(pt, &box);
            if (inside != pressed)
                draw_part_box(w, part, inside);
            pressed = inside;
        });
    }
    if (pressed)
        draw_part_box(w, part, false);
    return pressed;
}

bool OktTrackGoAway(OktWindowRecord* w, OktPoint start)
{
    return OktTrackBox(w, start, kOktInGoAway);
}
