// Visible regions and what the screen shows when the window list changes.
//
// The layer remembers, per window, the part of its frame no window in front
// covers (visStruc). Every change is made between the two halves of a
// Rearrangement: the first remembers what each window and the desktop showed,
// the second recomputes the visible regions and draws only the difference, so
// untouched pixels are never redrawn and a moved window keeps its pixels.
#include "platform/okt_windows_internal.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/okt_geometry.h"
#include "platform/okt_menus.h"
#include "platform/okt_screen.h"

namespace {

OktRegion& desktop_shown()
{
    static OktRegion desktop; // empty until the first arrangement paints it
    return desktop;
}

void visible_part(const OktWindowRecord* w, const OktRegion* of, OktRegion* out)
{
    OktSectRgn(w->visStruc, of, out);
}

void to_local(const OktWindowRecord* w, OktRegion* rgn)
{
    const OktRect c = content_rect(w);
    OktOffsetRgn(rgn, int16_t(-c.left), int16_t(-c.top));
}

// Copies the screen pixels of `dst` from where they lie (dh, dv) away. Bands,
// rows and spans go in the order that never reads a pixel already written.
void move_screen_pixels(const OktRegion* dst, int16_t dh, int16_t dv)
{
    if (OktEmptyRgn(dst) || (dh == 0 && dv == 0))
        return;
    uint32_t* pixels = OktScreenPixels();
    const int32_t stride = OktScreenRowWords();
    const OktRect screen = OktScreenBounds();
    // Rows and columns whose pixel and source both lie on the screen.
    const int32_t top = std::max<int32_t>(0, dv),
                  bottom = std::min<int32_t>(screen.bottom, screen.bottom + dv);
    const int32_t left = std::max<int32_t>(0, dh), right = std::min<int32_t>(screen.right, screen.right + dh);
    auto copy_row = [&](int32_t y, std::span<const OktRgnSpan> spans) {
        if (y < top || y >= bottom)
            return;
        auto copy_span = [&](const OktRgnSpan& s) {
            const int32_t from = std::max<int32_t>(s.left, left), to = std::min<int32_t>(s.right, right);
            if (from < to)
                std::memmove(pixels + y * stride + from, pixels + (y - dv) * stride + (from - dh),
                             size_t(to - from) * sizeof(uint32_t));
        };
        if (dv == 0 && dh > 0)
            std::for_each(spans.rbegin(), spans.rend(), copy_span);
        else
            std::for_each(spans.begin(), spans.end(), copy_span);
    };
    auto copy_band = [&](const OktRgnBand& band) {
        const auto spans = dst->spans_of(band);
        if (dv > 0)
            for (int32_t y = band.bottom - 1; y >= band.top; --y)
                copy_row(y, spans);
        else
            for (int32_t y = band.top; y < band.bottom; ++y)
                copy_row(y, spans);
    };
    if (dv > 0)
        std::for_each(dst->bands.rbegin(), dst->bands.rend(), copy_band);
    else
        std::for_each(dst->bands.begin(), dst->bands.end(), copy_band);
    OktScreenInvalidate(dst->bounds);
}

// The program's part of the content (content less the grow box), global.
void program_content(const OktWindowRecord* w, OktRegion* out)
{
    OktRegion decor;
    window_decor(w, &decor);
    OktDiffRgn(w->contRgn, &decor, out);
}

// Recomputes every window's visible regions and the visible desktop.
void compute_visibility()
{
    const OktRegion& gray = *OktGetGrayRgn();
    OktRegion covered;
    OktRegion vis;
    for (OktWindowRecord* w : window_order()) {
        if (w->visible) {
            OktSectRgn(w->strucRgn, &gray, w->visStruc);
            OktDiffRgn(w->visStruc, &covered, w->visStruc);
            OktUnionRgn(&covered, w->strucRgn, &covered);
        } else {
            OktSetEmptyRgn(w->visStruc);
        }
        visible_part(w, w->contRgn, &vis);
        to_local(w, &vis);
        if (w->inUpdate) {
            OktCopyRgn(&vis, w->savedVis);
            OktSectRgn(&vis, w->updateArea, w->visRgn);
        } else {
            OktCopyRgn(&vis, w->visRgn);
        }
    }
    OktDiffRgn(&gray, &covered, &desktop_shown());
}

} // namespace

void aim_port(OktWindowRecord* w)
{
    // A view of the screen: quickdraw keeps its pixels and size in step with
    // the framebuffer, the bounds' top-left places the content.
    const OktRect c = content_rect(w);
    w->screenView = *OktScreenPixMap();
    OktOffsetRect(&w->screenView.bounds, int16_t(-c.left), int16_t(-c.top));
    w->portPixMap = &w->screenView;
    w->portRect = OktRect{0, 0, int16_t(c.bottom - c.top), int16_t(c.right - c.left)};
}

Rearrangement::Rearrangement()
{
    OktRegion part;
    for (OktWindowRecord* w : window_order()) {
        Before& b = before_.emplace_back(Before{w, {}, {}});
        program_content(w, &part);
        visible_part(w, &part, &b.content);
        window_decor(w, &part);
        visible_part(w, &part, &b.decor);
    }
    OktCopyRgn(&desktop_shown(), &desktop_);
}

void Rearrangement::moved(OktWindowRecord* w, int16_t dh, int16_t dv)
{
    moved_ = w;
    dh_ = dh;
    dv_ = dv;
}

void Rearrangement::reframe(OktWindowRecord* w)
{
    reframed_.push_back(w);
}

void Rearrangement::keep_update(OktWindowRecord* w)
{
    keepUpdate_ = w;
}

void Rearrangement::finish()
{
    compute_visibility();
    auto before_of = [this](const OktWindowRecord* w) -> const Before* {
        const auto it =
            std::find_if(before_.begin(), before_.end(), [w](const Before& b) { return b.w == w; });
        return it == before_.end() ? nullptr : &*it;
    };

    OktRegion content, decor, kept, exposed;
    // The moved window's pixels go first, while everything it left behind
    // still shows what it showed.
    OktRegion carried;
    if (const Before* b = moved_ ? before_of(moved_) : nullptr) {
        program_content(moved_, &content);
        visible_part(moved_, &content, &content);
        OktCopyRgn(&b->content, &carried);
        OktOffsetRgn(&carried, dh_, dv_);
        OktSectRgn(&carried, &content, &carried);
        move_screen_pixels(&carried, dh_, dv_);
    }

    for (OktWindowRecord* w : window_order()) {
        if (!w->visible)
            continue;
        const Before* b = before_of(w);
        program_content(w, &content);
        visible_part(w, &content, &content);
        if (w == moved_)
            OktCopyRgn(&carried, &kept);
        else if (b)
            OktSectRgn(&b->content, &content, &kept);
        else
            OktSetEmptyRgn(&kept);
        OktDiffRgn(&content, &kept, &exposed);
        if (!OktEmptyRgn(&exposed)) {
            paint_screen_region(&exposed, w->rgbBkColor);
            if (w != keepUpdate_) {
                to_local(w, &exposed);
                OktUnionRgn(w->updateRgn, &exposed, w->updateRgn);
            }
        }

        window_decor(w, &decor);
        visible_part(w, &decor, &decor);
        const bool whole =
            !b || w == moved_ || std::find(reframed_.begin(), reframed_.end(), w) != reframed_.end();
        if (!whole)
            OktDiffRgn(&decor, &b->decor, &decor);
        draw_decor(w, &decor);
    }

    OktDiffRgn(&desktop_shown(), &desktop_, &exposed);
    paint_screen_region(&exposed, kOktDesktopColor);
}

void OktWindowsScreenChanged()
{
    // Nothing the screen shows is known any more: every window and the
    // desktop count as exposed.
    refresh_screen_ports();
    for (OktWindowRecord* w : window_order())
        OktSetEmptyRgn(w->visStruc);
    OktSetEmptyRgn(&desktop_shown());
    Rearrangement change;
    change.finish();
    OktRestoreMenuBar(); // the bar's rows are the menus', above every window
}

namespace {

// Moves the content of `w` to a new global rectangle, exposing and copying.
void place_window(OktWindowRecord* w, const OktRect& content, bool addExposedToUpdate)
{
    const OktRect old = content_rect(w);
    if (content == old)
        return;
    Rearrangement change;
    set_window_regions(w, content);
    aim_port(w);
    change.moved(w, int16_t(content.left - old.left), int16_t(content.top - old.top));
    change.reframe(w);
    if (!addExposedToUpdate)
        change.keep_update(w);
    change.finish();
}

} // namespace

void OktMoveWindow(OktWindowRecord* w, int16_t h, int16_t v, bool front)
{
    if (!is_live(w))
        return;
    const OktRect c = content_rect(w);
    place_window(w, clamp_content(v, h, c.bottom - c.top, c.right - c.left), true);
    if (front)
        OktSelectWindow(w);
}

void OktSizeWindow(OktWindowRecord* w, int16_t width, int16_t height, bool update)
{
    if (!is_live(w))
        return;
    const OktRect c = content_rect(w);
    place_window(w, clamp_content(c.top, c.left, height, width), update);
}

bool OktGetWindowBounds(OktWindowRecord* w, int16_t region, OktRect* r)
{
    if (!is_live(w) || region != kOktContentRgn)
        return false;
    *r = content_rect(w);
    return true;
}

bool OktSetWindowBounds(OktWindowRecord* w, int16_t region, const OktRect* r)
{
    if (!is_live(w) || region != kOktContentRgn)
        return false;
    place_window(w, clamp_content(*r), true);
    return true;
}

void OktZoomWindow(OktWindowRecord* w, int16_t part, bool front)
{
    if (!is_live(w) || (part != kOktInZoomIn && part != kOktInZoomOut))
        return;
    if (part == kOktInZoomOut)
        w->userState = content_rect(w);
    place_window(w, clamp_content(part == kOktInZoomOut ? w->stdState : w->userState), true);
    if (front)
        OktSelectWindow(w);
}
