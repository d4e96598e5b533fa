// plugins/host/brush_services_internal.h: what the brush service files share:
// the plane a plane code names, the canvas under a picture, the undo save
// ahead of a tile write and the pinned tile a row is written into.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct TileGrid;

// The record's plane for codes 0 to 4 (0 and 2 the colour plane, 1 the
// second, 3 the fourth, 4 the third), or null for another code or a plane
// the record does not have.
TileGrid* brush_services_plane(FloaterRecord* picture, int16_t plane);

// The document whose canvas lies under `picture`: the picture itself when it
// is a document, else the stroke's document, else the front document; null
// when there is none.
DocumentRecord* brush_services_canvas_under(FloaterRecord* picture);

// Saves tile (column, row) of `plane` of `picture` into the open undo step
// before its first write in the step, when the stroke asks for undo
// snapshots and the step belongs to the picture. False when the save failed
// (the undo failure count is then above zero).
bool brush_services_save_tile(FloaterRecord* picture, TileGrid* plane, int16_t column, int16_t row);

// A tile of a plane held resident for writing: made writable, and pinned
// against paging (the slot's lock flag) until the holder goes, which puts the
// lock flag back as it found it.
class PinnedTile {
  public:
    PinnedTile(TileGrid* grid, int16_t column, int16_t row);
    ~PinnedTile();
    PinnedTile(const PinnedTile&) = delete;
    PinnedTile& operator=(const PinnedTile&) = delete;

    // The tile's pixels (240 per row), or null when the tile could not be had.
    uint32_t* pixels() const { return pixels_; }

  private:
    uint32_t* flags_ = nullptr;
    uint32_t locked_before_ = 0;
    uint32_t* pixels_ = nullptr;
};
