// Creating pixel maps, copying them and their rectangles, resizing them and
// viewing their pixels.
#include "raster/pixmap.h"

#include <cstring>

#include "raster/pixel_map_view.h"
#include "raster/pixmap_internal.h"
#include "raster/resample_rows.h"
#include "raster/tile_store.h"

using namespace pixmap_detail;

// Allocates pixel maps and copies, resizes or exposes their pixels. A map is one block, a header
// of bounds followed by rows without padding, and the block does not record whether its elements
// are one or four bytes, so callers must use the function that matches. New blocks come through
// one allocator that makes room in the tile cache first. Resizing streams rows from the old map to
// the new one through two cursors, and hands the new map out only when the resampler reports that
// it is done.
PixelMapHandle pixmap_detail::new_map_block(int32_t bytes, bool clear)
{
    if (bytes <= 0)
        return nullptr;
    tile_cache_make_room(bytes);
    const PixelMapHandle map = clear ? OktNewHandleClear(bytes) : OktNewHandle(bytes);
    tile_cache_idle();
    return map;
}

namespace {

// A negative or oversized map becomes 0 bytes in map_bytes, which new_map_block turns into null,
// so no header is written. The bounds start at 0, 0.
PixelMapHandle new_map(int16_t height, int16_t width, std::size_t pixel_bytes, bool clear)
{
    const PixelMapHandle map = new_map_block(map_bytes(height, width, pixel_bytes), clear);
    if (map != nullptr)
        write_header(map, height, width);
    return map;
}

// The resampler's callbacks over the rows of two maps.
struct RowCursor {
    // The callbacks get no row number, so each direction needs its own cursor and rows must be
    // asked for in order from the top. Nothing here stops a cursor at the last row; the heights in
    // the request set that limit.
    const PixmapRows<uint32_t>* map;
    int32_t next = 0;
};

void read_map_row(void* context, uint32_t* row)
{
    auto* cursor = static_cast<RowCursor*>(context);
    std::memcpy(row, cursor->map->row(cursor->next++), std::size_t(cursor->map->width) * 4);
}

int16_t write_map_row(void* context, const uint32_t* row)
{
    auto* cursor = static_cast<RowCursor*>(context);
    std::memcpy(cursor->map->row(cursor->next++), row, std::size_t(cursor->map->width) * 4);
    return 0;
}

} // namespace

PixelMapHandle pixmap_new(int16_t height, int16_t width)
{
    // The pixels are not cleared, so the caller must write them before reading any; pixmap8_new
    // starts at 0 instead.
    return new_map(height, width, 4, false);
}

PixelMapHandle pixmap8_new(int16_t height, int16_t width)
{
    return new_map(height, width, 1, true);
}

PixelMapHandle pixmap_clone(PixelMapHandle map)
{
    if (map == nullptr || *map == nullptr)
        return nullptr;
    // Copying by block size rather than by bounds serves both element sizes and carries the header
    // along.
    const int32_t bytes = OktGetHandleSize(map);
    const PixelMapHandle copy = new_map_block(bytes, false);
    if (copy != nullptr)
        std::memcpy(*copy, *map, std::size_t(bytes));
    return copy;
}

void pixmap_get_bounds(PixelMapHandle map, OktRect* out)
{
    PixelMapHeader header;
    // On failure the caller's rectangle is left untouched.
    if (out == nullptr || !read_header(map, &header))
        return;
    *out = OktRect{header.top, header.left, header.bottom, header.right};
}

PixelMapHandle pixmap_resize(PixelMapHandle map, int16_t height, int16_t width)
{
    const PixmapRows<uint32_t> old_rows = open_pixmap<uint32_t>(map);
    if (!old_rows || height < 0 || width < 0)
        return nullptr;
    // An unchanged size returns the caller's own handle, not a copy, so compare the handles before
    // disposing of either. In the other cases the old map is left alone and still belongs to the
    // caller.
    if (old_rows.height == height && old_rows.width == width)
        return map;
    MapUnderConstruction resized(pixmap_new(height, width));
    if (resized.get() == nullptr)
        return nullptr;
    // A map without pixels is complete as made; one with pixels but nothing
    // to take them from fails in the resampler.
    if (height == 0 || width == 0)
        return resized.release();
    const PixmapRows<uint32_t> new_rows = open_pixmap<uint32_t>(resized.get());
    RowCursor reader{&old_rows};
    RowCursor writer{&new_rows};
    ResampleRequest request;
    request.source_height = int16_t(old_rows.height);
    request.source_width = int16_t(old_rows.width);
    request.destination_height = height;
    request.destination_width = width;
    request.source = read_map_row;
    request.source_context = &reader;
    request.sink = write_map_row;
    request.sink_context = &writer;
    request.element_type = kResamplePackedPixels;
    // Half-filled pixels are no result.
    if (resample_rows(request) != kResampleDone)
        return nullptr;
    return resized.release();
}

void pixmap_copy_rect(PixelMapHandle source, const OktRect* source_rect, PixelMapHandle destination,
                      const OktRect* destination_rect)
{
    // Source and destination may be the same map, where the two spans of a row can overlap;
    // memmove allows that and memcpy does not.
    for_each_rect_row<uint32_t, uint32_t>(
        source, source_rect, destination, destination_rect,
        [](const uint32_t* s, uint32_t* d, int32_t count) { std::memmove(d, s, std::size_t(count) * 4); });
}

void pixmap8_copy_rect(PixelMapHandle source, const OktRect* source_rect, PixelMapHandle destination,
                       const OktRect* destination_rect)
{
    for_each_rect_row<uint8_t, uint8_t>(
        source, source_rect, destination, destination_rect,
        [](const uint8_t* s, uint8_t* d, int32_t count) { std::memmove(d, s, std::size_t(count)); });
}

void pixmap_view(PixelMapHandle map, PixelMapView* out)
{
    *out = PixelMapView{};
    const PixmapRows<uint32_t> rows = open_pixmap<uint32_t>(map);
    if (!rows)
        return;
    // The view borrows the map's pixels, so it must not be used after the map is disposed of. When
    // the map cannot be opened, the view keeps its default state.
    out->base = rows.pixels;
    // Rows follow each other without padding: 100 pixels take 400 bytes.
    out->rowBytes = rows.width * 4;
    out->width = rows.width;
    out->height = rows.height;
    out->depth = 32;
    out->stepDepth = 32;
    out->bytesPerPixel = 4;
    out->topDown = 1;
    out->Recompute();
    out->valid = 1;
    out->ownsPixels = 0;
}
