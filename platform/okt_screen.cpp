/*
 * Holds the one framebuffer and a single rectangle bounding what changed since the last present.
 * Drawing code writes pixels and then reports the area, which is clipped and merged until
 * OktScreenPresent passes it to the backend. Most calls go through screen(), which makes the
 * framebuffer on first use.
 */
#include "platform/okt_screen.h"

#include <algorithm>
#include <vector>

#include "platform/okt_backend.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pixmaps.h"

namespace {

struct Screen {
    std::vector<uint32_t> pixels;
    OktPixMap map;
    OktPoint size{};
    OktRect dirty{};
    OktScreenRedrawProc redraw = nullptr;
};

Screen& raw_screen()
{
    static Screen s;
    return s;
}

// The framebuffer, made at the backend's size on first use.
Screen& screen()
{
    Screen& s = raw_screen();
    if (s.pixels.empty())
        OktScreenReset();
    return s;
}

// Screens wider than a pixel map's 15-bit row bytes can describe are cut.
constexpr int16_t kMaxScreenWidth = kOktRowBytesMask / 4;

} // namespace

const OktPixMap* OktScreenPixMap()
{
    return &screen().map;
}

uint32_t* OktScreenPixels()
{
    return screen().pixels.data();
}

int32_t OktScreenRowWords()
{
    return screen().size.h;
}

OktPoint OktScreenSize()
{
    return screen().size;
}

OktRect OktScreenBounds()
{
    const OktPoint size = OktScreenSize();
    return OktRect{0, 0, size.v, size.h};
}

void OktScreenInvalidate(const OktRect& global)
{
    Screen& s = screen();
    const OktRect whole{0, 0, s.size.v, s.size.h};
    OktRect r;
    if (!OktSectRect(&global, &whole, &r))
        return;
    // The union covers the gap too: marks at (0, 0, 10, 10) and (90, 90, 100, 100) make (0, 0,
    // 100, 100).
    if (OktEmptyRect(&s.dirty))
        s.dirty = r;
    else
        OktUnionRect(&s.dirty, &r, &s.dirty);
}

void OktScreenNoteDrawn(const OktPixMap* map, const OktRect& r)
{
    Screen& s = screen();
    // Compares the pixel memory, not the map's address, so another map over the same framebuffer
    // with its own origin counts.
    if (!map || map->baseAddr != s.map.baseAddr)
        return;
    OktRect global = r;
    // With bounds.left at -100, local column 10 becomes global column 110.
    OktOffsetRect(&global, int16_t(-map->bounds.left), int16_t(-map->bounds.top));
    OktScreenInvalidate(global);
}

OktRect OktScreenDirtyBounds()
{
    return screen().dirty;
}

void OktScreenPresent()
{
    Screen& s = screen();
    if (OktEmptyRect(&s.dirty))
        return;
    const OktRect dirty = s.dirty;
    s.dirty = {};
    OktCurrentBackend().present(s.pixels.data(), s.size.h, dirty);
}

void OktScreenReset()
{
    // Uses raw_screen(), as screen() would call back here while there are no pixels.
    Screen& s = raw_screen();
    const OktPoint wanted = OktCurrentBackend().screen_size();
    // Each side is at least 1, so the pixels are never empty afterwards, which screen() takes as
    // not yet made.
    s.size = OktPoint{std::max<int16_t>(wanted.v, 1), std::clamp<int16_t>(wanted.h, 1, kMaxScreenWidth)};
    s.pixels.assign(size_t(s.size.v) * size_t(s.size.h), 0);
    s.map = OktPixMap{};
    s.map.baseAddr = s.pixels.data();
    s.map.rowBytes = int16_t(kOktPixMapFlag | (s.size.h * 4));
    s.map.bounds = OktRect{0, 0, s.size.v, s.size.h};
    s.dirty = s.map.bounds;
    // Comes last, so the procedure can already draw into the finished framebuffer.
    if (s.redraw)
        s.redraw();
}

void OktSetScreenRedrawProc(OktScreenRedrawProc proc)
{
    raw_screen().redraw = proc;
}
