// shell/rulers_internal.h: what the rulers' and guides' files share.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_colors.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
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
