// tests/shell/offscreen_port_fixture.h: a port drawing into a pixel map of
// its own, so a test reads back exactly what a drawing call changed.
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "raster/pixel_map_view.h"
#include "raster/pixmap.h"

namespace offscreen_test {

// Builds a pixel map filled with one colour, opens a port on it and makes that port current, so
// drawing calls land in memory the test can read. The object has to outlive the drawing, and its
// destructor leaves no port current instead of bringing back an earlier one.
class OffscreenPort {
  public:
    OffscreenPort(int16_t height, int16_t width, uint32_t fill) : height_(height), width_(width)
    {
        map_ = pixmap_new(height, width);
        const OktRect all{0, 0, height, width};
        pixmap_fill_rect(map_, &all, fill);
        port_map_ = pixmap_port_map(map_);
        EXPECT_NE(port_map_, nullptr);
        EXPECT_TRUE(OktOpenPort(&port_));
        port_.portPixMap = port_map_;
        port_.portRect = all;
        OktRectRgn(port_.visRgn, &all);
        OktSetPort(&port_);
    }
    ~OffscreenPort()
    {
        // The port stops being current before it is closed, and its map is released last.
        OktSetPort(nullptr);
        OktClosePort(&port_);
        pixmap_port_map_free(port_map_, map_);
    }
    // A copy would close the same port and release the same map a second time.
    OffscreenPort(const OffscreenPort&) = delete;
    OffscreenPort& operator=(const OffscreenPort&) = delete;

    OktPort* port() { return &port_; }
    PixelMapHandle map() const { return map_; }
    uint32_t* row(int y) const
    {
        // Rows follow the header without padding, so pixel (x, y) lies at y * width_ + x. Nothing
        // checks the range.
        return reinterpret_cast<uint32_t*>(*map_ + sizeof(PixelMapHeader)) + y * width_;
    }
    uint32_t at(int x, int y) const { return row(y)[x]; }
    void set(int x, int y, uint32_t value) { row(y)[x] = value; }
    std::vector<uint32_t> pixels() const { return {row(0), row(0) + height_ * width_}; }
    int16_t height() const { return height_; }
    int16_t width() const { return width_; }

  private:
    int16_t height_, width_;
    PixelMapHandle map_ = nullptr;
    OktPixMap* port_map_ = nullptr;
    OktPort port_{};
};

} // namespace offscreen_test
