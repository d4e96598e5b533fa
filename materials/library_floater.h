// materials/library_floater.h: items of a block library file: a layer or a
// group of layers stored as 'FLOT' records.
//
// A layer is one 'FLOT' record whose table lists the blocks of its 120 x 120
// tiles, row by row; a group is one 'FLOT' record whose table lists its
// members' records, each member a 'FLOT' record of its own. A top-level item
// (flag 0x10) also has a 32 x 32 'PICT' thumbnail record and may have a
// 'QWKT' paths record. Kind fields 1 to 4 depend on the file type:
//   'PICD': left and top edge less the group origin, compositing method, 0;
//   'PATL': pattern kind, pattern shift, pattern lengths 3 and 4;
//   'NOZL': items in ranks 1, 2 and 3, number of ranks (1 to 3).
//
// Everything read is bounded before use: a layer's tile rows and columns
// must equal (height + 119) / 120 and (width + 119) / 120 and its table fit
// the payload; a group's member count must fit its payload; group nesting is
// bounded (kLibraryFloaterMaxDepth) so that records addressing each other
// cannot recurse without end. User-interface thread only.
#pragma once

#include <cstdint>

#include "materials/library_file.h"
#include "media/nozzle.h"
#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;

constexpr int32_t kLibraryFloaterRecordSize = 248;
constexpr int32_t kLibraryFloaterNameMax = 31;
constexpr uint32_t kLibraryFloaterVersion = 0x10000;
// Deepest group nesting a stored item may have.
constexpr int16_t kLibraryFloaterMaxDepth = 32;
constexpr uint32_t kLibraryTileWhite = 0x00FFFFFF;        // tile parts outside the layer
constexpr uint32_t kLibraryLayerTransparent = 0xFF000000; // fill of a loaded layer

// Flag bits of a 'FLOT' record.
constexpr uint32_t kFloaterFlagGroup = 0x01;
constexpr uint32_t kFloaterFlagMask1 = 0x02;    // the layer's first masking switch
constexpr uint32_t kFloaterFlagMask2 = 0x04;    // its second masking switch
constexpr uint32_t kFloaterFlagThird = 0x08;    // its third switch (nozzles: use the brush grid)
constexpr uint32_t kFloaterFlagTopLevel = 0x10; // a top-level item

// Alert messages of storing and loading items.
constexpr int16_t kLibraryAlertNoRecordMemory = 11;
constexpr int16_t kLibraryAlertNotStored = 246;
constexpr int16_t kLibraryAlertNoNewItem = 249;
constexpr int16_t kLibraryAlertNoTileBuffer = 6;

// The payload head of a 'FLOT' record (native order here, big-endian in the file).
struct LibraryFloaterRecord {
    uint32_t flags = 0;
    int16_t height = 0; // of the item's bounds
    int16_t width = 0;
    int16_t rows = 0;        // group: members; layer: (height + 119) / 120
    int16_t columns = 0;     // group: 0; layer: (width + 119) / 120
    uint32_t resolution = 0; // of the front picture when written, 16.16; not read back
    int16_t kind_field_1 = 0;
    int16_t kind_field_2 = 0;
    uint32_t opacity = 0;    // layer: its 16-bit opacity; 'NOZL': item width << 16 | item height
    uint32_t attributes = 0; // the layer's attribute word
    uint32_t version = kLibraryFloaterVersion;
    RecordAddress paths = kNoRecordAddress;     // 'QWKT' record
    RecordAddress thumbnail = kNoRecordAddress; // 'PICT' record, top-level items only
    RecordAddress reserved_address = kNoRecordAddress;
    uint8_t name[64] = {}; // counted, at most 31 characters
    int16_t kind_field_3 = 0;
    int16_t kind_field_4 = 0;
    uint8_t reserved[124] = {};
    // Followed by the table: layer, rows x columns int32 block numbers row by
    // row; group, one RecordAddress per member in member order.
};
static_assert(sizeof(LibraryFloaterRecord) == kLibraryFloaterRecordSize);

// The nozzle description items of 'NOZL' files carry: stored from here by
// write_library_floater, set from the record by load_library_floater.
struct LibraryNozzleState {
    NozzleDescription description; // ranks, counts of the three ranks, item height and width
    int16_t columns = 0, rows = 0; // the item's width / item width, height / item height
    uint8_t use_brush_grid = 0;
};
extern LibraryNozzleState g_current_nozzle;

// Tile rows and columns of a layer of the given size.
constexpr int32_t library_tile_count_for(int32_t pixels)
{
    return (pixels + kLibraryTileSide - 1) / kLibraryTileSide;
}

// Bytes of the table a sound record of this head carries, or -1 when the
// head's counts are not those its kind and size require (layer: rows and
// columns equal to the tile counts of height and width; group: columns 0 and
// members at least 0).
int64_t library_floater_table_bytes(const LibraryFloaterRecord& head);

// Swaps a 'FLOT' payload of `length` bytes. From the file the flags and
// counts are swapped first so that the table size is known; to the file the
// table is swapped first. A table that does not fit `length` is not touched.
void swap_library_floater_payload(void* payload, int32_t length, bool from_file);

// Stores `item` (a layer or a group) under the counted `name`. A top-level
// item replaces an older top-level item of that name: the new item is stored
// first and only then is the old one deleted, so a failed store loses
// nothing. dx and dy are the group origin for kind fields 1 and 2 of 'PICD'
// files (a top-level group uses its own left and top edges). False and
// (-1, 0) on failure; the file is then as before except for blocks appended,
// which stay in the free-block list.
bool write_library_floater(PortfolioFile* file, FloaterRecord* item, const uint8_t* name, bool top_level,
                           int16_t dx, int16_t dy, RecordAddress* address);

// What load_library_floater made: a layer or group (as_layer), or a new picture.
struct LoadedLibraryItem {
    FloaterRecord* layer = nullptr;
    DocumentRecord* picture = nullptr;
    explicit operator bool() const { return layer != nullptr || picture != nullptr; }
};

// Reads the item at `address` into a new layer or group (as_layer) or a new
// picture. at_origin places a layer at (0, 0) instead of its stored edges;
// `point` (may be null) offsets it in the front picture. Null when the record
// is not a sound 'FLOT' record, an item is 0 high or wide, a table does not
// match its size, the nesting passes kLibraryFloaterMaxDepth or memory runs out.
LoadedLibraryItem load_library_floater(PortfolioFile* file, RecordAddress address, bool at_origin,
                                       int16_t depth, bool as_layer, const OktPoint* point);

// A 32 x 32 thumbnail of `item` (4,096 bytes, rows from the top), blended
// toward white where the layer masks (blend). Null when the item is 0 high or
// wide or memory runs out.
OktHandle make_library_thumbnail(FloaterRecord* item, bool blend);

// Deletes the record at `address`, its members or tiles, paths and thumbnail.
bool delete_library_floater(PortfolioFile* file, RecordAddress address, bool top_level);
// Deletes the top-level item of that name; false when there is none.
bool remove_library_item(PortfolioFile* file, const uint8_t* name);
// True when the file holds a top-level item of that name; deletes nothing.
bool delete_library_item(PortfolioFile* file, const uint8_t* name);
