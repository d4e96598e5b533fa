// layers/mask_storage.cpp: mask records, their lists and their values.
#include <algorithm>
#include <new>

#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "layers/mask_storage_internal.h"
#include "palettes/thumbnail.h"
#include "platform/okt_memory.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "toolkit/counted_string.h"

namespace mask_storage {

// Makes, links, frees and reads the 8-bit planes behind user masks and layer masks. A record is
// raw memory holding a constructed MaskRecord and its tile grid; user masks also sit in their
// owner's circular list and must be unlinked before free_mask_record. Row access goes straight to
// the grid. Single values come through MaskTileReader, while bilinear sampling first tries the
// tile remembered in g_last_tile, which is shared by all masks.
bool init_mask_grid(TileGrid* grid, void* owner, int32_t width, int32_t height, uint8_t fill)
{
    // The width is rounded up to whole elements, so 241 values take 61 elements and the grid may
    // hold up to three columns more than asked. The multiplication repeats the fill in all four
    // bytes: 255 becomes 0xFFFFFFFF.
    return tile_grid_init(grid, owner, int16_t((width + 3) >> 2), int16_t(height),
                          uint32_t(fill) * 0x01010101u, kElementPacked, 1, 0.0, 0.0);
}

void read_row_clipped(TileGrid* grid, int32_t y, int32_t x, int32_t count, uint8_t* values)
{
    const int32_t width = int32_t(grid->columns) * kMaskColumnsPerTile;
    const int32_t height = int32_t(grid->rows) * kTileSide;
    const auto fill = uint8_t(grid->fill);
    // The run splits into fill, stored values and fill. With x = -5, count = 10 and width 960,
    // first is 0 and end is 5: five fills, five values read, no fill after them.
    const int32_t first = std::clamp(x, 0, width);
    const int32_t end = std::clamp(x + count, 0, width);
    // This must return before the split below: for x = 2000 in a plane 960 wide, first - x would
    // be -1040 and the write would start ahead of the buffer.
    if (y < 0 || y >= height || first >= end) {
        std::fill_n(values, count, fill);
        return;
    }
    std::fill_n(values, first - x, fill);
    tile_grid_get_byte_row(grid, int16_t(y), int16_t(first), int16_t(end - first), values + (first - x), 0);
    std::fill_n(values + (end - x), x + count - end, fill);
}

OktRect plane_rect(const TileGrid& grid, OktPoint origin)
{
    // Whole tiles are counted, not the mask's own size. The sum is made in 32 bits and then
    // limited: an origin of 32000 plus one tile column gives 32960, stored as 32767.
    const int32_t right = origin.h + int32_t(grid.columns) * kMaskColumnsPerTile;
    const int32_t bottom = origin.v + int32_t(grid.rows) * kTileSide;
    return OktRect{origin.v, origin.h, int16_t(std::min<int32_t>(bottom, INT16_MAX)),
                   int16_t(std::min<int32_t>(right, INT16_MAX))};
}

uint8_t MaskTileReader::value(int32_t x, int32_t y)
{
    // Tested before the division, which truncates toward zero: -1 / 960 is 0 and would pick the
    // first tile.
    if (x < 0 || y < 0)
        return uint8_t(grid_->fill >> (8 * (x & 3)));
    const int32_t column = x / kMaskColumnsPerTile, row = y / kTileSide;
    // The cell is looked up only when the point leaves the last tile. The initial -1 makes the
    // first point inside the plane do so.
    if (column != column_ || row != row_) {
        column_ = column;
        row_ = row;
        // Both are cleared so that a tile that cannot be had reads 0 and not the previous tile's
        // values.
        data_ = nullptr;
        uniform_ = 0;
        if (column >= grid_->columns || row >= grid_->rows) {
            uniform_ = grid_->fill;
        } else {
            const TileCell& cell = grid_->cells[row * grid_->columns + column];
            // A uniform cell answers from its stored value, so no tile is acquired for it.
            if (cell.tile == nullptr && (cell.flags & CELL_UNIFORM) != 0) {
                uniform_ = cell.value;
            } else if (TileSlotHandle tile = tile_grid_get_tile(grid_, int16_t(column), int16_t(row), 0, 0)) {
                data_ = reinterpret_cast<const uint8_t*>(tile_slot_of(tile)->data);
            }
        }
    }
    if (data_ != nullptr)
        return data_[(x - column_ * kMaskColumnsPerTile) + kMaskColumnsPerTile * (y - row_ * kTileSide)];
    // Picks the byte as the packing does, least significant first: x = 6 takes byte 2, a shift of
    // 16. A tile's 960 columns are a multiple of 4, so the plane's x serves as well as the tile's.
    return uint8_t(uniform_ >> (8 * (x & 3)));
}

} // namespace mask_storage

// ---- records and lists

void init_user_mask_fields(DocumentRecord* document, FloaterRecord* owner, MaskRecord* mask,
                           const uint8_t* name)
{
    mask->viewMasked = 0;
    mask->mask_visible = 0;
    mask->mask_opacity = 0x8000;
    mask->mask_color = 0xFFFF0000;
    if (name != nullptr)
        pstr_copy_to_str63(mask->mask_name, name);
    else
        make_mask_name(document, owner, mask->mask_name, kMaskNameBytes, owner != document);
}

MaskRecord* add_user_mask(DocumentRecord* document, FloaterRecord* owner, const uint8_t* name)
{
    if (list_count(&owner->user_masks) >= kMaxUserMasks) {
        note_alert_message(kAlertTooManyMasks);
        return nullptr;
    }
    void* memory = OktNewPtrClear(int32_t(sizeof(MaskRecord)));
    if (memory == nullptr)
        return nullptr;
    // Constructed in place so that the member defaults apply; the memory still belongs to the Okt
    // allocator and is released with OktDisposePtr, not delete.
    auto* mask = new (memory) MaskRecord{};
    // The mask is not linked yet, so a failure here leaves the owner's list as it was.
    if (!mask_storage::init_mask_grid(&mask->mask_pixels, mask, owner->width, owner->height, 0)) {
        OktDisposePtr(memory);
        return nullptr;
    }
    init_user_mask_fields(document, owner, mask, name);
    // The head's previous link is the last mask, so the new one goes to the end of the list.
    list_insert_after(owner->user_masks.previous, mask);
    return mask;
}

std::vector<MaskRecord*> user_masks_of(const FloaterRecord* owner)
{
    std::vector<MaskRecord*> masks;
    const CircularList& list = owner->user_masks;
    // A head whose links are still null counts as an empty list.
    for (CircularList* node = list.next; node != nullptr && node != &list; node = node->next)
        masks.push_back(static_cast<MaskRecord*>(node));
    return masks;
}

void remove_user_mask(DocumentRecord*, MaskRecord* mask)
{
    // Unlinked first, since its neighbours would otherwise keep pointing at freed memory.
    list_unlink(mask);
    free_mask_record(mask);
}

void free_mask_record(MaskRecord* mask)
{
    if (mask == nullptr)
        return;
    forget_thumbnails_of(mask);
    tile_grid_free(&mask->mask_pixels);
    OktDisposePtr(mask);
}

void free_layer_mask(FloaterRecord* floater)
{
    free_mask_record(static_cast<MaskRecord*>(floater->layer_mask));
    // With the pointer cleared, a second call does nothing, as free_mask_record accepts null.
    floater->layer_mask = nullptr;
}

void free_channels_and_masks(FloaterRecord* record)
{
    if (record->is_document) {
        auto* document = static_cast<DocumentRecord*>(record);
        // Channel nodes go before the masks because a node holds a pointer to its mask. The loop
        // relies on each removal shortening the list.
        while (!list_is_empty(&document->channels))
            remove_channel_node(document, static_cast<ChannelNode*>(document->channels.previous));
    }
    CircularList& masks = record->user_masks;
    while (masks.previous != nullptr && masks.previous != &masks) {
        auto* last = static_cast<MaskRecord*>(masks.previous);
        list_unlink(last);
        free_mask_record(last);
    }
}

TileGrid* mask_record_plane(void* mask)
{
    return mask != nullptr ? &static_cast<MaskRecord*>(mask)->mask_pixels : nullptr;
}

// ---- values

void mask_read_row_to_lane(MaskRecord* mask, int16_t row, int16_t x, int16_t count, uint32_t* buffer,
                           int16_t lane)
{
    tile_grid_get_byte_row_to_lane(&mask->mask_pixels, row, x, count, buffer, lane, 0);
}

void mask_read_row(MaskRecord* mask, int16_t row, int16_t x, int16_t count, uint8_t* buffer)
{
    tile_grid_get_byte_row(&mask->mask_pixels, row, x, count, buffer, 0);
}

void mask_write_row_from_lane(MaskRecord* mask, int16_t row, int16_t x, int16_t count, const uint32_t* buffer,
                              int16_t lane)
{
    tile_grid_put_byte_row_from_lane(&mask->mask_pixels, row, x, count, buffer, lane, 0);
}

void fill_mask_rect_full(MaskRecord* mask, const OktRect& rect)
{
    TileGrid* grid = &mask->mask_pixels;
    // A grid that is not valid has no tiles to fill.
    if (!grid->valid)
        return;
    const int32_t width = int32_t(grid->columns) * kMaskColumnsPerTile;
    const int32_t height = int32_t(grid->rows) * kTileSide;
    const int32_t left = std::max<int32_t>(rect.left, 0), right = std::min<int32_t>(rect.right, width);
    const int32_t top = std::max<int32_t>(rect.top, 0), bottom = std::min<int32_t>(rect.bottom, height);
    if (left >= right || top >= bottom)
        return;
    // Each tile row gets its own slice of the rectangle: top 200 and bottom 500 give rows 200 to
    // 240, 240 to 480 and 480 to 500.
    for (int32_t row = top / kTileSide; row * kTileSide < bottom; ++row) {
        const int32_t y0 = std::max(top, row * kTileSide), y1 = std::min(bottom, (row + 1) * kTileSide);
        for (int32_t column = left / kMaskColumnsPerTile; column * kMaskColumnsPerTile < right; ++column) {
            TileSlotHandle tile = tile_grid_get_tile(grid, int16_t(column), int16_t(row), 1, 0);
            // A tile that cannot be had keeps its values, and the remaining tiles are still
            // filled.
            if (tile == nullptr)
                continue;
            const int32_t x0 = std::max(left, column * kMaskColumnsPerTile);
            const int32_t x1 = std::min(right, (column + 1) * kMaskColumnsPerTile);
            // Shifted back by the tile's first column so that plane columns index it directly: in
            // tile column 1, x0 = 1000 reaches byte 40 of the row.
            auto* data = reinterpret_cast<uint8_t*>(tile_slot_of(tile)->data) - column * kMaskColumnsPerTile;
            for (int32_t y = y0; y < y1; ++y)
                std::fill(data + (y - row * kTileSide) * kMaskColumnsPerTile + x0,
                          data + (y - row * kTileSide) * kMaskColumnsPerTile + x1, uint8_t(255));
        }
    }
}

namespace {

// The tile the last sample read, checked (its cell still holds it, no read
// outstanding) before it is read again: a run of samples walks one tile for
// hundreds of points, and the check is shorter than finding the tile.
// The check reads the slot through the cell, so a grid or a tile cache made
// again at the same addresses cannot hand out stale bytes; it only confirms
// what the reads already begun with the kept pointer expect.
struct LastTile {
    const TileCell* cell = nullptr;
    const uint8_t* data = nullptr;

    const uint8_t* bytes(const TileCell& at)
    {
        if (&at == cell && data != nullptr && mask_storage::resident_bytes(at) == data)
            return data;
        cell = &at;
        // A null result is remembered too, but the test above refuses it, so the next call asks
        // again.
        return data = mask_storage::resident_bytes(at);
    }
};
// One entry serves all masks, since the cell's address tells their tiles apart.
LastTile g_last_tile;

// The four values across a tile edge, or of a tile not resident: apart, so
// that the common case stays short.
[[gnu::noinline]] void read_four(TileGrid* grid, int32_t column, int32_t row, int32_t* a, int32_t* b,
                                 int32_t* c, int32_t* d)
{
    mask_storage::MaskTileReader reader(grid);
    *a = reader.value(column, row), *b = reader.value(column + 1, row);
    *c = reader.value(column, row + 1), *d = reader.value(column + 1, row + 1);
}

} // namespace

uint32_t sample_mask_bilinear(const DocumentRecord* document, MaskRecord* mask, int32_t x, int32_t y)
{
    if (!mask->mask_pixels.valid)
        return 0;
    // Pixel centres; a picture one pixel wide or high has a bound of -1, which clamps to 0.
    const int32_t max_x = std::max(int32_t(document->width) * 65536 - 65537, 0);
    // The bound keeps the lower neighbour inside the document: for a height of 100 the largest y
    // is 98 and a fraction, so row + 1 is at most 99.
    const int32_t max_y = std::max(int32_t(document->height) * 65536 - 65537, 0);
    // Half a pixel is taken off because values sit at pixel centres: x = 1.5 becomes 1.0 and
    // returns column 1 unmixed.
    x = std::clamp(x - 0x8000, 0, max_x);
    y = std::clamp(y - 0x8000, 0, max_y);
    const int32_t column = x >> 16, row = y >> 16;
    int32_t a, b, c, d;
    TileGrid* grid = &mask->mask_pixels;
    const uint32_t tile_x = uint32_t(column) / kMaskColumnsPerTile, tile_y = uint32_t(row) / kTileSide;
    const int32_t in_x = column - int32_t(tile_x) * kMaskColumnsPerTile,
                  in_y = row - int32_t(tile_y) * kTileSide;
    const uint8_t* data = nullptr;
    // The right and lower neighbours must lie in the same tile, so in_x = 959 or in_y = 239 takes
    // the slower path. The grid tests keep the cell index in range.
    if (in_x + 1 < kMaskColumnsPerTile && in_y + 1 < kTileSide && tile_x < uint32_t(grid->columns) &&
        tile_y < uint32_t(grid->rows))
        data = g_last_tile.bytes(grid->cells[tile_y * uint32_t(grid->columns) + tile_x]);
    if (data != nullptr) {
        // The four values in one resident tile: the common case, read in place.
        const uint8_t* p = data + in_x + kMaskColumnsPerTile * in_y;
        a = p[0], b = p[1], c = p[kMaskColumnsPerTile], d = p[kMaskColumnsPerTile + 1];
    } else {
        read_four(grid, column, row, &a, &b, &c, &d);
    }
    // The low 16 bits are the weights, used down each column and then across. With a = c = 100, b
    // = d = 200 and fx = 0x8000 the value is 150, returned as 0x96000000.
    const int32_t fy = y & 0xFFFE, fx = x & 0xFFFE;
    const int32_t left = a + (((c - a) * fy) >> 16);
    const int32_t right = b + (((d - b) * fy) >> 16);
    return uint32_t(left + (((right - left) * fx) >> 16)) << 24;
}

uint32_t read_mask_value_wrapped(const FloaterRecord* document, MaskRecord* mask, int32_t x, int32_t y)
{
    if (mask == nullptr || !mask->mask_pixels.valid || document->width <= 0 || document->height <= 0)
        return 0;
    // Limited before narrowing to the 16 bits that wrap_pixel_position takes: 40000 becomes 32767,
    // where a plain cast would give -25536.
    auto h = int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX));
    auto v = int16_t(std::clamp<int32_t>(y, INT16_MIN, INT16_MAX));
    wrap_pixel_position(document, &h, &v);
    mask_storage::MaskTileReader reader(&mask->mask_pixels);
    return uint32_t(reader.value(h, v)) << 24;
}
