// raster/pixmap_internal.h: what the pixel-map files share: opening a map's
// block for work, the rectangle tests, and the row walks that every
// rectangle operation is written over.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/okt_memory.h"
#include "raster/pixmap.h"

namespace pixmap_detail {

// A map's block opened for work: its rows of Pixel and its size. Not ok for
// a null or empty handle, negative sizes, or a block too small for them.
template <class Pixel> struct PixmapRows {
    Pixel* pixels = nullptr;
    int32_t height = 0, width = 0;

    explicit operator bool() const { return pixels != nullptr; }
    Pixel* row(int32_t y) const { return pixels + std::size_t(y) * std::size_t(width); }
};

// The bounds of a block of at least eight bytes; false for anything less.
inline bool read_header(PixelMapHandle map, PixelMapHeader* header)
{
    if (map == nullptr || *map == nullptr || OktGetHandleSize(map) < int32_t(sizeof(PixelMapHeader)))
        return false;
    std::memcpy(header, *map, sizeof(PixelMapHeader));
    return true;
}

inline void write_header(PixelMapHandle map, int32_t height, int32_t width)
{
    const PixelMapHeader header{0, 0, int16_t(height), int16_t(width)};
    std::memcpy(*map, &header, sizeof header);
}

// Bytes of a map of height x width elements of `pixel_bytes`, header
// included; 0 for a negative size or one the framework cannot allocate.
inline int32_t map_bytes(int32_t height, int32_t width, std::size_t pixel_bytes)
{
    if (height < 0 || width < 0)
        return 0;
    const std::size_t bytes = sizeof(PixelMapHeader) + std::size_t(height) * std::size_t(width) * pixel_bytes;
    return bytes <= std::size_t(INT32_MAX) ? int32_t(bytes) : 0;
}

template <class Pixel> PixmapRows<Pixel> open_pixmap(PixelMapHandle map)
{
    PixelMapHeader header;
    if (!read_header(map, &header))
        return {};
    const int32_t height = int32_t(header.bottom) - header.top;
    const int32_t width = int32_t(header.right) - header.left;
    const int32_t bytes = map_bytes(height, width, sizeof(Pixel));
    if (bytes == 0 || OktGetHandleSize(map) < bytes)
        return {};
    return {reinterpret_cast<Pixel*>(*map + sizeof(PixelMapHeader)), height, width};
}

// A new block of `bytes` (room made in the tile cache first); null when it
// cannot be had or `bytes` is 0.
PixelMapHandle new_map_block(int32_t bytes, bool clear);

// A map being made: disposed unless it is handed out.
class MapUnderConstruction {
  public:
    explicit MapUnderConstruction(PixelMapHandle map) : map_(map) {}
    ~MapUnderConstruction() { OktDisposeHandle(map_); }
    MapUnderConstruction(const MapUnderConstruction&) = delete;
    MapUnderConstruction& operator=(const MapUnderConstruction&) = delete;

    PixelMapHandle get() const { return map_; }
    PixelMapHandle release()
    {
        const PixelMapHandle map = map_;
        map_ = nullptr;
        return map;
    }

  private:
    PixelMapHandle map_;
};

// The rectangle is given, not empty, and lies inside the map.
template <class Pixel> bool rect_inside(const OktRect* r, const PixmapRows<Pixel>& map)
{
    return r != nullptr && r->top >= 0 && r->left >= 0 && r->bottom <= map.height && r->right <= map.width &&
           r->top < r->bottom && r->left < r->right;
}

inline bool same_size(const OktRect& a, const OktRect& b)
{
    return a.bottom - a.top == b.bottom - b.top && a.right - a.left == b.right - b.left;
}

// Calls op(source row, destination row, count) for each row of the two
// rectangles, top to bottom, after the rectangle tests; nothing when they fail.
template <class S, class D, class RowOp>
void for_each_rect_row(PixelMapHandle source, const OktRect* source_rect, PixelMapHandle destination,
                       const OktRect* destination_rect, RowOp&& op)
{
    const PixmapRows<S> s = open_pixmap<S>(source);
    const PixmapRows<D> d = open_pixmap<D>(destination);
    if (!s || !d || !rect_inside(source_rect, s) || !rect_inside(destination_rect, d) ||
        !same_size(*source_rect, *destination_rect))
        return;
    const int32_t rows = source_rect->bottom - source_rect->top;
    const int32_t count = source_rect->right - source_rect->left;
    for (int32_t y = 0; y < rows; ++y)
        op(s.row(source_rect->top + y) + source_rect->left,
           d.row(destination_rect->top + y) + destination_rect->left, count);
}

// The same over one map's rectangle: op(row, count).
template <class Pixel, class RowOp>
void for_each_rect_row(PixelMapHandle map, const OktRect* rect, RowOp&& op)
{
    const PixmapRows<Pixel> m = open_pixmap<Pixel>(map);
    if (!m || !rect_inside(rect, m))
        return;
    for (int32_t y = rect->top; y < rect->bottom; ++y)
        op(m.row(y) + rect->left, rect->right - rect->left);
}

} // namespace pixmap_detail
