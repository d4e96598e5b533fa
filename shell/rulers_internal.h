// shell/rulers_internal.h: what the rulers' and guides' files share.
// User-interface thread only.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/okt_colors.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"

// A packed 0x00RRGGBB colour as the framework's 16-bit channels (x 257).
inline OktRGBColor ruler_rgb(uint32_t color)
{
    return OktRGBColor{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                       uint16_t((color & 0xFF) * 257)};
}
inline void set_ruler_foreground(uint32_t color)
{
    const OktRGBColor rgb = ruler_rgb(color);
    OktRGBForeColor(&rgb);
}

// Draws in `port` for as long as it lives; the port current before comes back after.
class WindowPort {
  public:
    explicit WindowPort(OktPort* port)
    {
        OktGetPort(&saved_);
        OktSetPort(port);
    }
    ~WindowPort() { OktSetPort(saved_); }
    WindowPort(const WindowPort&) = delete;
    WindowPort& operator=(const WindowPort&) = delete;

  private:
    OktPort* saved_ = nullptr;
};

// Exclusive-or drawing in a window with a wide-open clip, for as long as it
// lives: the drawing's previous port, normal pen and port clip come back after.
class WideXorDrawing {
  public:
    explicit WideXorDrawing(OktWindowRecord* window) : window_(window), port_(window)
    {
        open_clip();
        OktPenNormal();
        OktPenMode(kOktPatXor);
    }
    ~WideXorDrawing()
    {
        OktPenNormal();
        OktClipRect(&window_->portRect);
    }
    WideXorDrawing(const WideXorDrawing&) = delete;
    WideXorDrawing& operator=(const WideXorDrawing&) = delete;

    // Opens the clip wide again (after a drawing that clipped itself).
    void open_clip() const
    {
        const OktRect wide{-16000, -16000, 16000, 16000};
        OktClipRect(&wide);
    }

  private:
    OktWindowRecord* window_;
    WindowPort port_;
};

// Regions built in place, band by band from the top (okt_regions.h keeps
// them canonical: equal neighbouring bands merged). The spans from
// `first_span` to the end form the row or rows [top, bottom).
inline void region_add_band(OktRegion& region, int16_t top, int16_t bottom, size_t first_span)
{
    const uint32_t count = uint32_t(region.spans.size() - first_span);
    if (count == 0)
        return;
    if (!region.bands.empty()) {
        OktRgnBand& last = region.bands.back();
        const bool same =
            last.bottom == top && last.count == count &&
            std::equal(region.spans.begin() + last.first, region.spans.begin() + last.first + count,
                       region.spans.begin() + std::ptrdiff_t(first_span));
        if (same) {
            last.bottom = bottom;
            region.spans.resize(first_span);
            return;
        }
    }
    region.bands.push_back(OktRgnBand{top, bottom, uint32_t(first_span), count});
}

inline void region_finish_bounds(OktRegion& region)
{
    if (region.bands.empty()) {
        region.bounds = OktRect{};
        return;
    }
    int16_t left = 32767, right = -32768;
    for (const OktRgnSpan& span : region.spans) {
        left = std::min(left, span.left);
        right = std::max(right, span.right);
    }
    region.bounds = OktRect{region.bands.front().top, left, region.bands.back().bottom, right};
}
