/*
 * Prepares pixel maps for drawing loops: a record becomes a grid of reachable pixels, its colour
 * table a fixed array of colour words, and the port's regions and a mask one clip region. The
 * nearest-colour search keeps a reference to its palette, which has to outlive it. A clip region
 * is made once for a box, then asked for spans row by row; a null clip means no limit only while
 * the failure flag is clear.
 */
#include "platform/okt_pixmaps_internal.h"

#include "platform/okt_colors.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"

#include <algorithm>
#include <cstddef>

OktPixelBox okt_box_of(const OktRect& r)
{
    return OktPixelBox{r.left, r.top, r.right, r.bottom};
}

OktPixelBox okt_box_sect(const OktPixelBox& a, const OktPixelBox& b)
{
    const OktPixelBox s{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                        std::min(a.bottom, b.bottom)};
    return s.empty() ? OktPixelBox{} : s;
}

OktRect okt_rect_of(const OktPixelBox& b)
{
    return OktRect{int16_t(b.top), int16_t(b.left), int16_t(b.bottom), int16_t(b.right)};
}

bool okt_pixel_grid(const OktPixMap* map, OktPixelGrid* grid)
{
    if (!map || !map->baseAddr)
        return false;
    // Without the pixel-map flag the record is a plain one-bit bitmap.
    const int32_t depth = (map->rowBytes & kOktPixMapFlag) ? map->pixelSize : 1;
    if (depth != 1 && depth != 8 && depth != 32)
        return false;
    // Bit 15 is the pixel-map mark, not part of the distance: rowBytes 0xBE80 gives a stride of
    // 0x3E80, 16000 bytes.
    const int32_t stride = map->rowBytes & kOktRowBytesMask;
    const OktPixelBox bounds = okt_box_of(map->bounds);
    // Columns past the end of a row belong to the next row (or to no one):
    // they are outside the map.
    const int32_t width = std::min(bounds.width(), stride * 8 / depth);
    // A stride of 10 bytes holds 10 x 8 / 32 = 2 whole 32-bit pixels; one of 3 bytes holds none,
    // and the map is refused.
    if (width <= 0 || bounds.height() <= 0)
        return false;
    *grid = OktPixelGrid{static_cast<uint8_t*>(map->baseAddr), stride, depth,
                         OktPixelBox{bounds.left, bounds.top, bounds.left + width, bounds.bottom}};
    return true;
}

void okt_palette_of(const OktPixMap* map, int32_t depth, OktPalette* palette)
{
    // Zeroing first makes index 1 of a 1-bit map without a table, and the indices past a short
    // table, black.
    palette->colour.fill(0);
    const OktColorTableHandle table = map->pmTable;
    if (!table || !*table) {
        if (depth == 1) {
            palette->colour[0] = kOktWhiteWord;
            palette->count = 2;
            return;
        }
        for (uint32_t i = 0; i < 256; ++i)
            palette->colour[i] = i * 0x010101;
        palette->count = 256;
        return;
    }
    // The table's own count is believed only as far as its handle holds entries.
    constexpr int32_t kHeaderBytes = int32_t(offsetof(OktColorTable, ctTable));
    const int32_t held =
        (OktGetHandleSize(reinterpret_cast<OktHandle>(table)) - kHeaderBytes) / int32_t(sizeof(OktColorSpec));
    const int32_t indices = depth == 1 ? 2 : 256;
    // A handle of 24 bytes holds (24 - 8) / 8 = 2 entries, so a ctSize of 255 still gives a count
    // of 2; a negative count becomes 0.
    palette->count = std::clamp(std::min<int32_t>((*table)->ctSize + 1, held), 0, indices);
    for (int32_t i = 0; i < palette->count; ++i)
        palette->colour[size_t(i)] = OktColorToPixel32((*table)->ctTable[i].rgb);
}

uint32_t OktNearestIndex::operator()(uint32_t colour)
{
    if (colour == last_colour_)
        return last_index_;
    auto channel = [](uint32_t word, int shift) { return int32_t((word >> shift) & 0xFF); };
    int32_t best_distance = INT32_MAX;
    // With an empty palette the loop does not run and the answer is index 0.
    uint32_t best = 0;
    for (int32_t i = 0; i < palette_.count; ++i) {
        const uint32_t entry = palette_.colour[size_t(i)];
        int32_t distance = 0;
        for (int shift : {16, 8, 0}) {
            const int32_t d = channel(colour, shift) - channel(entry, shift);
            distance += d * d;
        }
        if (distance < best_distance) {
            best_distance = distance;
            best = uint32_t(i);
        }
    }
    last_colour_ = colour;
    last_index_ = best;
    return best;
}

OktRegionPtr okt_draw_clip(const OktPixelBox& box, const OktPort* port, const OktRegion* mask, bool* failed)
{
    *failed = false;
    const OktRegion* limits[] = {port ? port->visRgn : nullptr, port ? port->clipRgn : nullptr, mask};
    if (std::all_of(std::begin(limits), std::end(limits), [](const OktRegion* r) { return r == nullptr; }))
        return nullptr;
    OktRegionPtr clip(OktNewRgn());
    if (!clip) {
        *failed = true;
        return nullptr;
    }
    const OktRect r = okt_rect_of(box);
    // Starting from the box, each intersection can only shrink the region, so the order of the
    // limits does not matter.
    OktRectRgn(clip.get(), &r);
    for (const OktRegion* limit : limits) {
        if (limit)
            OktSectRgn(clip.get(), limit, clip.get());
    }
    return clip;
}

std::span<const OktRgnSpan> okt_clip_row(const OktRegion* clip, const OktPixelBox& box, int32_t y,
                                         OktRgnSpan* whole_row)
{
    if (clip)
        return OktRgnRowSpans(clip, y);
    *whole_row = OktRgnSpan{int16_t(box.left), int16_t(box.right)};
    // The span points into the caller's whole_row, which has to outlive it; y is not checked
    // against the box here.
    return {whole_row, 1};
}
