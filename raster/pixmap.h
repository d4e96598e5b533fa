// raster/pixmap.h: offscreen pixel maps, the small untiled pictures of the
// program (palette and command icons, brush and look previews, the dab
// preview, scratch areas of the palette drawing code).
//
// A PixelMapHandle is one framework handle (OktNewHandle) whose block holds
// the bounds and then the pixels:
//
//   offset 0  top     16-bit signed (0 when made)
//          2  left    16-bit signed (0 when made)
//          4  bottom  16-bit signed (the height when made)
//          6  right   16-bit signed (the width when made)
//          8  height x width pixels, row by row without gaps
//
// with height = bottom - top and width = right - left. 32-bit maps hold
// packed pixels (red 16-23, green 8-15, blue 0-7, the top byte the
// transparency: 0 opaque, 255 transparent); 8-bit maps hold one byte a pixel
// after the same header. The caller owns every map a function here returns
// and disposes it with OktDisposeHandle.
//
// Rectangles are OktRects in map coordinates, 0-based from the top-left
// pixel whatever the bounds say. The rectangle operations do nothing when a
// map is null or empty, when a rectangle is null, empty or leaves its map, or
// when the two rectangles differ in size; a map whose block is smaller than
// its bounds describe is treated as no map. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

class TQZiostream;
struct FloaterRecord;
struct OktPixMap;
struct PixelMapView;

using PixelMapHandle = OktHandle;

// The block's first eight bytes.
struct PixelMapHeader {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
};
static_assert(sizeof(PixelMapHeader) == 8, "the pixels start at byte 8 of a map");

// ---- Creation and copies

// A 32-bit map of height x width, pixels not initialised; bounds 0, 0,
// height, width. Null when a size is negative or memory runs out (tile
// memory is given back first).
PixelMapHandle pixmap_new(int16_t height, int16_t width);
// An 8-bit map of height x width, every byte zero.
PixelMapHandle pixmap8_new(int16_t height, int16_t width);
// A copy of the whole block; null for a null or empty handle or when memory runs out.
PixelMapHandle pixmap_clone(PixelMapHandle map);
// Copies the bounds; nothing for a null or empty map or a null output.
void pixmap_get_bounds(PixelMapHandle map, OktRect* out);
// The same map when the size is unchanged; otherwise a new map resampled from
// it (shrunk by area averaging or interpolated linearly). The old map stays
// the caller's. Null when a size is negative or memory runs out.
PixelMapHandle pixmap_resize(PixelMapHandle map, int16_t height, int16_t width);

// ---- The shared scratch map

// Lends the one scratch map of the program, with its bounds set to 0, 0,
// height, width; null while it is lent out or when the request exceeds its
// capacity (314984 bytes at first, halved while the block cannot be had,
// not below 10000). Never dispose it: give it back with the release.
PixelMapHandle pixmap_scratch_acquire(int16_t height, int16_t width);
void pixmap_scratch_release();

// ---- From layers and the paper

// A map of the layer's content bounds holding its colour plane's pixels under
// them; null when memory runs out or a row of the plane cannot be read.
PixelMapHandle layer_to_pixmap(FloaterRecord* layer);
// An 8-bit map of the same size holding the top byte of each of those pixels.
PixelMapHandle layer_mask_to_pixmap8(FloaterRecord* layer);
// layer_to_pixmap of the front document's current layer; null without one.
PixelMapHandle current_layer_to_pixmap();
// An 8-bit map of the current paper's size holding its grain; null without a paper.
PixelMapHandle paper_grain_to_pixmap8();
// A 32-bit map of the paper's size: each pixel the dithered mix of the two
// colours by the grain value x 257, top byte 0; null without a paper.
PixelMapHandle paper_grain_to_pixmap(uint32_t color_a, uint32_t color_b);

// ---- Rectangle copies, blends and fills

void pixmap_copy_rect(PixelMapHandle source, const OktRect* source_rect, PixelMapHandle destination,
                      const OktRect* destination_rect);
void pixmap8_copy_rect(PixelMapHandle source, const OktRect* source_rect, PixelMapHandle destination,
                       const OktRect* destination_rect);
// Each channel d += ((s - d) x (weight >> 1) + 0x4000) >> 15; top byte 0.
void pixmap_blend_rect(PixelMapHandle source, const OktRect* source_rect, PixelMapHandle destination,
                       const OktRect* destination_rect, uint16_t weight);
// By each source pixel's transparency t: 0 copies it, 255 keeps the
// destination, else the blend by (65535 - 257 t), top byte 0.
void pixmap_composite_rect(PixelMapHandle source, const OktRect* source_rect, PixelMapHandle destination,
                           const OktRect* destination_rect);
// As the composite, the weight also scaled by opacity / 65536 (so t = 0 does
// not copy exactly); t = 255 keeps the destination.
void pixmap_composite_rect_opacity(PixelMapHandle source, const OktRect* source_rect,
                                   PixelMapHandle destination, const OktRect* destination_rect,
                                   uint16_t opacity);
// Darkens the destination by each mask byte m below 255 (255 keeps the
// pixel) at the opacity; top byte 0 where it changes.
void pixmap_shade_by_mask8(PixelMapHandle mask, const OktRect* mask_rect, PixelMapHandle destination,
                           const OktRect* destination_rect, uint16_t opacity);
void pixmap_fill_rect(PixelMapHandle map, const OktRect* rect, uint32_t value);
// Each channel c += ((colour channel - c) x weight) >> 16; top byte kept.
void pixmap_tint_rect(PixelMapHandle map, const OktRect* rect, uint32_t color, uint16_t weight);
// Every source pixel with a nonzero top byte makes the destination pixel at
// the same place from `destination_top_left` white (0x00FFFFFF).
void pixmap_transparent_to_white(PixelMapHandle source, const OktRect* source_rect,
                                 PixelMapHandle destination, OktPoint destination_top_left);

// ---- Tiling a small map over a large one

// Each destination pixel takes the tile's pixel at ((row + v_offset) mod
// tile height, (column + h_offset) mod tile width): a grey g x 0x010101 from
// an 8-bit tile, the low 24 bits of a 32-bit tile; the destination's top byte
// stays. Negative offsets and empty tiles do nothing.
void pixmap_fill_grey_tiled(PixelMapHandle destination, int16_t h_offset, int16_t v_offset,
                            PixelMapHandle tile8);
void pixmap_fill_tiled(PixelMapHandle destination, int16_t h_offset, int16_t v_offset, PixelMapHandle tile);

// ---- Views and drawing

// A non-owning top-down 32-bit view of the map's pixels; a map that is null
// or does not open gives an empty, invalid view.
void pixmap_view(PixelMapHandle map, PixelMapView* out);
// A new framework pixel map pointed at the map's pixels (bounds 0, 0, height,
// width); null for no map, a map too wide for a framework row (8192 pixels
// and more) or no memory. The map must outlive it.
OktPixMap* pixmap_port_map(PixelMapHandle map);
// Disposes `map` when given, then the framework pixel map (never its pixels).
void pixmap_port_map_free(OktPixMap* port_map, PixelMapHandle map);
// Draws the whole map scaled into `destination` of the current port.
void pixmap_draw(PixelMapHandle map, const OktRect* destination);
// The same through a 32-bit mask map (black copies, white keeps, greys mix),
// or plainly without one; the mask is disposed when asked, even when nothing
// could be drawn.
void pixmap_draw_masked(PixelMapHandle map, const OktRect* destination, PixelMapHandle mask,
                        uint8_t dispose_mask);
void pixmap_draw_masked_impl(OktPixMap* port_map, const OktRect* destination, PixelMapHandle mask,
                             uint8_t dispose_mask);

// ---- The text form (the icons of the custom palette commands)

// "No Icon" for no map; else "Has Icon", the map's size in bytes, its top,
// bottom, left and right, one decimal number a line, then its pixels in
// lowercase hexadecimal, ten to a line, separated by one space. Every line
// ends with a line feed.
void pixmap_write_text(PixelMapHandle map, TQZiostream& out);
// Reads that form back, and the rest of the last line. Null for anything else:
// a first line not beginning with "Has Icon", a size that is not exactly 8 +
// height x width x 4 of the bounds read (at most kPixmapTextMaxPixels
// pixels), a number that is missing or out of range, too few pixels, a
// stream that fails, or no memory.
PixelMapHandle pixmap_read_text(TQZiostream& in);
constexpr int32_t kPixmapTextMaxPixels = 4096 * 4096;
