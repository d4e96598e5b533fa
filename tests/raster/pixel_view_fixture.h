// tests/raster/pixel_view_fixture.h: views described field by field over a
// buffer of the test's own, in either row direction and with spare pixels at
// the end of every row that no operation may touch.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "raster/pixel_map_view.h"

enum class RowOrder { top_down, bottom_up };

inline std::string row_order_name(const testing::TestParamInfo<RowOrder>& info)
{
    return info.param == RowOrder::top_down ? "TopDown" : "BottomUp";
}

// Pixels of type T in a buffer of `width + pad` per row; at(x, y) addresses
// image row y (row 0 at the top), wherever the row order puts it in memory.
template <class T> class BufferView {
  public:
    static constexpr T kUntouched = T(0x5A5A5A5Au);

    BufferView(int32_t width, int32_t height, RowOrder order, int32_t pad = 2)
        : width_(width), height_(height), stride_(width + pad), order_(order),
          pixels_(size_t(stride_) * size_t(height), kUntouched)
    {
        view.Clear();
        view.base = pixels_.data();
        view.rowBytes = stride_ * int32_t(sizeof(T));
        view.width = width;
        view.height = height;
        view.depth = view.stepDepth = int32_t(8 * sizeof(T));
        view.bytesPerPixel = int32_t(sizeof(T));
        view.topDown = order == RowOrder::top_down;
        view.aux = 0;
        view.Recompute();
        view.valid = 1;
    }

    T& at(int32_t x, int32_t y) { return pixels_[size_t(memory_row(y)) * size_t(stride_) + size_t(x)]; }

    // Fills the image (not the spare pixels) with fn(x, y).
    template <class Fn> void fill(Fn fn)
    {
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x)
                at(x, y) = T(fn(x, y));
    }

    // True while every spare pixel still holds kUntouched.
    bool spare_untouched() const
    {
        for (int32_t r = 0; r < height_; ++r)
            for (int32_t x = width_; x < stride_; ++x)
                if (pixels_[size_t(r) * size_t(stride_) + size_t(x)] != kUntouched)
                    return false;
        return true;
    }

    T* memory() { return pixels_.data(); }
    int32_t stride() const { return stride_; }

    PixelMapView view;

  private:
    int32_t memory_row(int32_t y) const { return order_ == RowOrder::top_down ? y : height_ - 1 - y; }

    int32_t width_, height_, stride_;
    RowOrder order_;
    std::vector<T> pixels_;
};
