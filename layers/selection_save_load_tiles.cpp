// layers/selection_save_load_tiles.cpp: the combine rows applied tile by tile.
// A 240-pixel plane tile column i pairs with the 240-byte slice (i mod 4) of
// mask tile column i / 4, whose rows are 960 bytes.
#include "layers/selection_save_load.h"

#include "layers/selection_save_load_internal.h"

#include <algorithm>
#include <bit>

#include "layers/mask_records.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/tile_store.h"

// combine_piece reads the mask tile's 32-bit data through a byte pointer, so this byte order is
// what makes pointer + x land on mask column x.
static_assert(std::endian::native == std::endian::little,
              "mask column x is byte x mod 4 of its element, counted from the low byte");

namespace selection_save_load {

namespace {

// The slot of a tile's buffer held pinned while a second tile is fetched, so
// the second fetch cannot take its slot.
class PinnedSlot {
  public:
    // A null handle gives a null slot, and both the constructor and the destructor then do
    // nothing, so a fetched tile can be pinned before it is checked.
    explicit PinnedSlot(TileSlotHandle handle) : slot_(handle != nullptr ? tile_slot_of(handle) : nullptr)
    {
        if (slot_ == nullptr)
            return;
        // The earlier lock bit is remembered so that a slot somebody else had already locked stays
        // locked after this pin ends.
        was_locked_ = slot_->flags & SLOT_LOCKED;
        slot_->flags |= SLOT_LOCKED;
    }
    ~PinnedSlot()
    {
        // Only the lock bit is put back; other flag changes made to the slot while it was pinned
        // are kept.
        if (slot_ != nullptr)
            slot_->flags = (slot_->flags & ~SLOT_LOCKED) | was_locked_;
    }
    // A copy would restore the lock bit a second time, and the first copy destroyed would end the
    // pin early.
    PinnedSlot(const PinnedSlot&) = delete;
    PinnedSlot& operator=(const PinnedSlot&) = delete;

  private:
    TileSlot* slot_;
    uint32_t was_locked_ = 0;
};

// One piece of a plane tile: rows [top, bottom) and columns [left, right) in
// tile coordinates.
struct TilePiece {
    // The column counts plane tiles, not mask tiles; combine_piece derives the mask tile and the
    // slice from it.
    int16_t tile_column, tile_row;
    int32_t top, left, bottom, right;
};

// Fetches both tiles, then combines the piece row by row. False means a tile could not be fetched,
// and no row of this piece was touched.
bool combine_piece(TileGrid* plane, TileGrid* mask, const TilePiece& piece, uint8_t view_masked,
                   SelectionCombineOp op, CombineDirection direction)
{
    const bool load = direction == CombineDirection::Load;
    uint32_t* mask_data = nullptr;
    uint32_t* plane_data = nullptr;
    {
        // The fourth argument is 1 for the tile that gets written and 0 for the one only read, so
        // the two calls swap it with the direction. Plane tile column 6 uses mask tile column 1,
        // slice 2.
        TileSlotHandle mask_tile = tile_grid_get_tile(mask, static_cast<int16_t>(piece.tile_column / 4),
                                                      piece.tile_row, load ? 0 : 1, 0);
        const PinnedSlot pinned(mask_tile);
        TileSlotHandle plane_tile =
            tile_grid_get_tile(plane, piece.tile_column, piece.tile_row, load ? 1 : 0, 0);
        if (mask_tile == nullptr || plane_tile == nullptr)
            return false;
        // Both data pointers are taken while the mask slot is still pinned; no further tile is
        // fetched in this function before the rows are done.
        mask_data = tile_slot_of(mask_tile)->data;
        plane_data = tile_slot_of(plane_tile)->data;
    }
    const int32_t count = piece.right - piece.left;
    // This offset counts bytes. For plane tile column 6, top 10 and left 5 it is 10 * 960 + 2 *
    // 240 + 5 = 10085.
    auto* mask_row = reinterpret_cast<uint8_t*>(mask_data) + piece.top * kTileRowBytes +
                     (piece.tile_column % 4) * kTileSide + piece.left;
    // This offset counts 32-bit pixels: the same piece starts at 10 * 240 + 5 = 2405.
    uint32_t* plane_row = plane_data + piece.top * kTileSide + piece.left;
    for (int32_t y = piece.top; y < piece.bottom; ++y, mask_row += kTileRowBytes, plane_row += kTileSide) {
        if (load)
            combine_load_row(plane_row, mask_row, count, view_masked, op);
        else
            combine_save_row(mask_row, plane_row, count, view_masked, op);
    }
    return true;
}

} // namespace

// Stops at the first piece that fails, so pieces already combined stay changed. The rectangle must
// lie inside both grids and have no negative edge; combine_owner clips it first.
bool combine_grids(TileGrid* plane, TileGrid* mask, OktRect rect, uint8_t view_masked, SelectionCombineOp op,
                   CombineDirection direction)
{
    static_assert(kMaskColumnsPerTile == 4 * kTileSide && kTileRowBytes == kMaskColumnsPerTile);
    // Bands start on tile edges: a top of 250 gives band 240, and the first piece begins at row 10
    // of that tile.
    for (int32_t band = rect.top / kTileSide * kTileSide; band < rect.bottom; band += kTileSide) {
        const int32_t top = std::max<int32_t>(rect.top, band) - band;
        const int32_t bottom = std::min<int32_t>(rect.bottom, band + kTileSide) - band;
        for (int32_t column = rect.left / kTileSide; column * kTileSide < rect.right; ++column) {
            const int32_t origin = column * kTileSide;
            // Columns 200 to 500 split into [200, 240) of tile 0, [0, 240) of tile 1 and [0, 20)
            // of tile 2.
            const TilePiece piece{static_cast<int16_t>(column),
                                  static_cast<int16_t>(band / kTileSide),
                                  top,
                                  std::max<int32_t>(rect.left, origin) - origin,
                                  bottom,
                                  std::min<int32_t>(rect.right, origin + kTileSide) - origin};
            if (!combine_piece(plane, mask, piece, view_masked, op, direction))
                return false;
        }
    }
    return true;
}

} // namespace selection_save_load

namespace {

// Rounds up, so a partly filled last tile counts: 240 elements need 1 tile, 241 need 2.
int16_t tiles_for(int32_t elements)
{
    return static_cast<int16_t>((elements + kTileSide - 1) / kTileSide);
}

// The mask's grid is the owner's size: as many tile rows as its plane, and
// tile columns for (width + 3) / 4 elements.
bool mask_matches_owner(const FloaterRecord& owner, const MaskRecord& mask)
{
    // A width of 1000 means 250 mask elements and so 2 mask tile columns, against 5 for the plane.
    const TileGrid& grid = mask.mask_pixels;
    return owner.color_plane.valid != 0 && grid.valid != 0 && grid.rows == tiles_for(owner.height) &&
           grid.columns == tiles_for((owner.width + 3) / 4);
}

// True also covers having nothing to do: a null argument, grids that do not match or a rectangle
// off the plane. False comes only from a tile that could not be fetched.
bool combine_owner(FloaterRecord* owner, MaskRecord* mask, OktRect rect, SelectionCombineOp op,
                   selection_save_load::CombineDirection direction)
{
    if (owner == nullptr || mask == nullptr || !mask_matches_owner(*owner, *mask))
        return true;
    const OktRect plane{0, 0, owner->height, owner->width};
    OktRect within{};
    if (!OktSectRect(&rect, &plane, &within))
        return true;
    return selection_save_load::combine_grids(&owner->color_plane, &mask->mask_pixels, within,
                                              mask->viewMasked, op, direction);
}

} // namespace

bool combine_mask_into_plane(FloaterRecord* owner, MaskRecord* mask, OktRect rect, SelectionCombineOp op)
{
    return combine_owner(owner, mask, rect, op, selection_save_load::CombineDirection::Load);
}

bool combine_plane_into_mask(FloaterRecord* owner, MaskRecord* mask, OktRect rect, SelectionCombineOp op)
{
    return combine_owner(owner, mask, rect, op, selection_save_load::CombineDirection::Save);
}
