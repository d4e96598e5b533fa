// raster/pixel_map_view_internal.h: the row addressing and row walks that
// every operation on pixel-map views shares, and the channel layouts of the
// 32-bit and 5-5-5 pixels.
//
// Operations start at row 0 and step by rowStep, so top-down and bottom-up
// views (and views without a row step) are walked by the same loops.
#pragma once
#include <cstddef>
#include <cstdint>

#include "raster/pixel_map_view.h"

namespace view_rows {

// Bytes from base to row y: rowStep x (y top-down, y + 1 - height bottom-up).
inline ptrdiff_t row_offset(const PixelMapView& view, int32_t y)
{
    const int32_t index = view.topDown ? y : y + 1 - view.height;
    return ptrdiff_t(view.rowStep) * index;
}

inline char* row_address(const PixelMapView& view, int32_t y)
{
    return static_cast<char*>(view.base) + row_offset(view, y);
}

template <class T> T* row(const PixelMapView& view, int32_t y)
{
    return reinterpret_cast<T*>(row_address(view, y));
}

template <class T> T pixel_at(const PixelMapView& view, int32_t x, int32_t y)
{
    return row<T>(view, y)[x];
}

// Walks the rows of a view from row 0 by its row step.
template <class T> class RowCursor {
  public:
    explicit RowCursor(const PixelMapView& view) : at_(row_address(view, 0)), step_(view.rowStep) {}
    T* get() const { return reinterpret_cast<T*>(at_); }
    void next() { at_ += step_; }

  private:
    char* at_;
    ptrdiff_t step_;
};

// fn(row, width) for each row of the view.
template <class T, class Fn> void for_each_row(const PixelMapView& view, Fn&& fn)
{
    RowCursor<T> rows(view);
    for (int32_t y = 0; y < view.height; ++y, rows.next())
        fn(rows.get(), view.width);
}

// fn(a row, b row, count) for `height` rows of `count` pixels of two views.
template <class A, class B, class Fn>
void for_each_row_pair(const PixelMapView& a, const PixelMapView& b, int32_t count, int32_t height, Fn&& fn)
{
    RowCursor<A> a_rows(a);
    RowCursor<B> b_rows(b);
    for (int32_t y = 0; y < height; ++y, a_rows.next(), b_rows.next())
        fn(a_rows.get(), b_rows.get(), count);
}

// fn(a row, b row, c row, count) for `height` rows of `count` pixels of three views.
template <class A, class B, class C, class Fn>
void for_each_row_triple(const PixelMapView& a, const PixelMapView& b, const PixelMapView& c, int32_t count,
                         int32_t height, Fn&& fn)
{
    RowCursor<A> a_rows(a);
    RowCursor<B> b_rows(b);
    RowCursor<C> c_rows(c);
    for (int32_t y = 0; y < height; ++y, a_rows.next(), b_rows.next(), c_rows.next())
        fn(a_rows.get(), b_rows.get(), c_rows.get(), count);
}

// fn(pixel) -> pixel on every pixel of the view.
template <class T, class Fn> void map_pixels(const PixelMapView& view, Fn&& fn)
{
    for_each_row<T>(view, [&](T* row, int32_t count) {
        for (int32_t x = 0; x < count; ++x)
            row[x] = fn(row[x]);
    });
}

} // namespace view_rows

// The channels of a pixel format: position and mask of each colour channel,
// and of the top byte or flag bit that the colour operations leave alone.
struct ChannelField {
    int32_t shift;
    uint32_t mask;
};

// fit() brings a computed colour channel that overshot back into its field:
// a 32-bit channel wraps in its byte, a 5-5-5 channel saturates, so that it
// never spills into its neighbour or the flag bit.
struct Pixel32Format {
    using Pixel = uint32_t;
    static constexpr ChannelField kColor[3] = {{0, 0xFF}, {8, 0xFF}, {16, 0xFF}};
    static constexpr ChannelField kTop = {24, 0xFF};
    static constexpr int32_t fit(int32_t v) { return v & 0xFF; }
};

struct Pixel555Format {
    using Pixel = uint16_t;
    static constexpr ChannelField kColor[3] = {{0, 0x1F}, {5, 0x1F}, {10, 0x1F}};
    static constexpr ChannelField kTop = {15, 0x1}; // the flag bit
    static constexpr int32_t fit(int32_t v) { return v < 0 ? 0 : v > 31 ? 31 : v; }
};

constexpr int32_t channel_of(uint32_t pixel, ChannelField field)
{
    return int32_t((pixel >> field.shift) & field.mask);
}
// The channel's value masked to its width, in place.
constexpr uint32_t place_channel(int32_t value, ChannelField field)
{
    return (uint32_t(value) & field.mask) << field.shift;
}
