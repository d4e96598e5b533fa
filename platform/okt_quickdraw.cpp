/*
 * Keeps track of the current drawing port, sets ports up and tears them down, and converts between
 * screen and local coordinates. A null current port stands for a screen port built on first use.
 * The top-left of a port's pixel-map bounds is what places it on the screen, so moving a port,
 * shifting its origin and converting points all work through that corner. A port that views the
 * screen has its map refreshed from the framebuffer on each lookup, with that corner kept. Opening
 * makes the regions before initialising, because initialising carries existing regions over and
 * creates none.
 */
#include "platform/okt_quickdraw.h"

#include "platform/okt_draw_internal.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_screen.h"

namespace {

OktPort* g_currentPort = nullptr; // null: the screen port

// Seeds below this are left to tables the layer itself might define.
int32_t g_nextColorTableSeed = 1024;

// Makes the port's visible and clip regions; false, with none, when memory runs out.
bool make_port_regions(OktPort* port)
{
    port->visRgn = OktNewRgn();
    port->clipRgn = OktNewRgn();
    if (port->visRgn && port->clipRgn)
        return true;
    OktDisposeRgn(port->visRgn);
    OktDisposeRgn(port->clipRgn);
    port->visRgn = port->clipRgn = nullptr;
    return false;
}

OktPort& screen_port()
{
    static OktPort port;
    // The static initialiser runs this setup once, on first use; the regions come first because
    // OktInitPort only sets the extent of those it finds.
    static const bool ready = [] {
        // Without its regions the screen port still draws, unclipped.
        (void)make_port_regions(&port);
        OktInitPort(&port);
        return true;
    }();
    (void)ready;
    return port;
}

// Where local (0, 0) of the current port lies on the screen.
OktPoint local_origin(OktPort& port)
{
    // Bounds with top -40 and left -100 put local (0, 0) at row 40, column 100 of the screen. A
    // port without a map counts as lying at the screen's corner.
    const OktPixMap* map = OktGetPortPixMap(&port);
    return map ? OktPoint{int16_t(-map->bounds.top), int16_t(-map->bounds.left)} : OktPoint{};
}

void discard_recordings(OktPort* port)
{
    delete port->rgnSave;
    port->rgnSave = nullptr;
    port->polySave = nullptr; // the polygon is its caller's
}

// The port's clip region, made for a port that has none; null when memory runs out.
OktRegion* ensure_clip(OktPort& port)
{
    if (!port.clipRgn)
        port.clipRgn = OktNewRgn();
    return port.clipRgn;
}

} // namespace

void OktGetPort(OktPort** port)
{
    *port = g_currentPort ? g_currentPort : &screen_port();
}

void OktSetPort(OktPort* port)
{
    g_currentPort = port;
}

OktPort* OktScreenPort()
{
    return &screen_port();
}

bool OktOpenPort(OktPort* port)
{
    if (!make_port_regions(port))
        return false;
    // OktInitPort deletes whatever rgnSave points at, so a record with arbitrary contents must
    // have it cleared first.
    port->rgnSave = nullptr;
    port->polySave = nullptr;
    OktInitPort(port);
    OktSetPort(port);
    return true;
}

void OktInitPort(OktPort* port)
{
    discard_recordings(port);
    // The regions are set aside because the assignment below resets every field; without this
    // their pointers would be lost.
    OktRegion* vis = port->visRgn;
    OktRegion* clip = port->clipRgn;
    *port = OktPort{};
    port->visRgn = vis;
    port->clipRgn = clip;
    port->screenView = *OktScreenPixMap();
    // The pointer leads into the port itself, and OktGetPortPixMap knows a screen view by that
    // address. A copied record would still point at the original's view.
    port->portPixMap = &port->screenView;
    port->portRect = OktScreenBounds();
    if (vis)
        OktRectRgn(vis, &port->portRect);
    if (clip)
        OktRectRgn(clip, &kOktWideOpenRect);
}

void OktClosePort(OktPort* port)
{
    discard_recordings(port);
    OktDisposeRgn(port->visRgn);
    OktDisposeRgn(port->clipRgn);
    port->visRgn = port->clipRgn = nullptr;
    if (g_currentPort == port) // the record may go away next
        g_currentPort = nullptr;
}

bool OktOpenCPort(OktPort* port)
{
    return OktOpenPort(port);
}

void OktCloseCPort(OktPort* port)
{
    OktClosePort(port);
}

OktPixMap* OktGetPortPixMap(OktPort* port)
{
    if (!port || port->portPixMap != &port->screenView)
        return port ? port->portPixMap : nullptr;
    // The framebuffer may have been made anew since the view was taken.
    const OktPixMap& screen = *OktScreenPixMap();
    OktPixMap& view = port->screenView;
    // Copying the screen's map overwrites the bounds, so the port's corner is kept and the size
    // added to it: top -40 and left -100 on a screen 1080 high and 1920 wide give bottom 1040 and
    // right 1820.
    const OktRect placed = view.bounds;
    view = screen;
    view.bounds = OktRect{placed.top, placed.left, int16_t(placed.top + screen.bounds.bottom),
                          int16_t(placed.left + screen.bounds.right)};
    return &view;
}

void OktSetOrigin(int16_t h, int16_t v)
{
    OktPort& port = okt_draw_internal::current_port();
    const auto dh = int16_t(h - port.portRect.left);
    const auto dv = int16_t(v - port.portRect.top);
    if (dh == 0 && dv == 0)
        return;
    OktOffsetRect(&port.portRect, dh, dv);
    // Rectangle and bounds shift by the same amount, so the port's place on the screen does not
    // change. The shift of a screen view lasts because later refreshes keep its corner.
    if (OktPixMap* map = OktGetPortPixMap(&port))
        OktOffsetRect(&map->bounds, dh, dv);
    if (port.visRgn)
        OktOffsetRgn(port.visRgn, dh, dv);
}

void OktPortSize(int16_t width, int16_t height)
{
    OktRect& r = okt_draw_internal::current_port().portRect;
    r.right = int16_t(r.left + width);
    r.bottom = int16_t(r.top + height);
}

// With the port rectangle's left at 0, a leftGlobal of 100 makes bounds.left -100, whatever it was
// before.
void OktMovePortTo(int16_t leftGlobal, int16_t topGlobal)
{
    OktPort& port = okt_draw_internal::current_port();
    OktPixMap* map = OktGetPortPixMap(&port);
    if (!map)
        return;
    // Local = global + bounds' top-left, so the port rectangle's corner lands
    // on the global point when the bounds' corner is their difference.
    OktOffsetRect(&map->bounds, int16_t(port.portRect.left - leftGlobal - map->bounds.left),
                  int16_t(port.portRect.top - topGlobal - map->bounds.top));
}

void OktClipRect(const OktRect* r)
{
    if (OktRegion* clip = ensure_clip(okt_draw_internal::current_port()))
        OktRectRgn(clip, r);
}

void OktGetClip(OktRegion* rgn)
{
    // A port without a clip region reports the wide-open rectangle and is not given a region here.
    const OktPort& port = okt_draw_internal::current_port();
    if (port.clipRgn)
        OktCopyRgn(port.clipRgn, rgn);
    else
        OktRectRgn(rgn, &kOktWideOpenRect);
}

void OktSetClip(const OktRegion* rgn)
{
    if (OktRegion* clip = ensure_clip(okt_draw_internal::current_port()))
        OktCopyRgn(rgn, clip);
}

void OktGlobalToLocal(OktPoint* pt)
{
    const OktPoint origin = local_origin(okt_draw_internal::current_port());
    pt->v = int16_t(pt->v - origin.v);
    pt->h = int16_t(pt->h - origin.h);
}

OktPoint OktGlobalToLocalIn(OktPort* port, OktPoint global)
{
    const OktPoint origin = local_origin(*port);
    return OktPoint{int16_t(global.v - origin.v), int16_t(global.h - origin.h)};
}

void OktLocalToGlobal(OktPoint* pt)
{
    const OktPoint origin = local_origin(okt_draw_internal::current_port());
    pt->v = int16_t(pt->v + origin.v);
    pt->h = int16_t(pt->h + origin.h);
}

int32_t OktGetCTSeed()
{
    return g_nextColorTableSeed++;
}

void OktGetIndPattern(OktPattern* pat, int16_t listId, int16_t index)
{
    const OktHandle list = OktGetResource(OktFourCC("PAT#"), listId);
    if (!list || !*list || index < 1)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
    const int32_t size = OktGetHandleSize(list);
    // The count is big-endian, and a list too short to hold one counts as empty.
    const int32_t count = size >= 2 ? (bytes[0] << 8) | bytes[1] : 0;
    const int32_t offset = 2 + (index - 1) * 8;
    // Pattern 3 starts at byte 18 and needs a list of at least 26 bytes. The size is tested as
    // well as the count, since a count may promise more patterns than the resource holds.
    if (index > count || offset + 8 > size)
        return;
    for (int i = 0; i < 8; ++i)
        pat->pat[i] = bytes[offset + i];
}
