// fileio/doc_blocks.h: what the document reader and writer share about the
// blocks of a native document: the header flags the document gives them,
// the planes of a record in block order, and chunk data in file order.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/okt_types.h"

struct BufferedFile;
struct DocBlockReader;
struct DocBlockWriter;
struct FloaterRecord;
struct KeptChunk;
struct TileGrid;

namespace docio {

// Header flags of the document's blocks.
constexpr uint16_t kBlockRaw = 0x0001;
constexpr uint16_t kBlockDocument = 0x0002;
constexpr uint16_t kBlockWaterColor = 0x0008;
constexpr uint16_t kBlockNoLevels = 0x0010;
constexpr uint16_t kBlockLiquidInk = 0x0020;
constexpr uint16_t kBlockLayerMask = 0x0040;
constexpr uint16_t kBlockText = 0x0080;
constexpr uint16_t kBlockFloater = 0x0100;
constexpr uint16_t kBlockSelected = 0x0200;
constexpr uint16_t kBlockMaskTransparency = 0x0400;
constexpr uint16_t kBlockMaskCanvasFirst = 0x0800;
constexpr uint16_t kBlockMaskCanvasSecond = 0x1000;
constexpr uint16_t kBlockMaskInverted = 0x2000;
constexpr uint16_t kBlockShape = 0x4000;
constexpr uint16_t kBlockPlugin = 0x8000;
// Every floater and layer-mask block has both.
constexpr uint16_t kBlockFloaterBase = kBlockFloater | kBlockNoLevels;

// The float at header offset 40 of a document block.
constexpr float kDocumentAuxFloat = 1.8f;

// Plane numbers of a block with pixels.
constexpr int16_t kPlaneColor = 0;
constexpr int16_t kPlaneSecond = 1;
constexpr int16_t kPlaneMask = 2;
constexpr int16_t kPlaneFirstUserMask = 3;

// DocumentRecord::save_option bit: rows are stored uncompressed.
constexpr uint8_t kSaveOptionRawRows = 0x01;

// Resolutions a document keeps, in pixels per inch: what a file gives below
// 0.2 (or not a number) reads as 72; anything is held to what header offset
// 30 can store (below 32768), so that every document read can be saved and
// every save reads back the same.
float readable_resolution(double stored);
int32_t stored_resolution(float pixels_per_inch);

// The largest block side this system writes or reads.
constexpr int32_t kMaxBlockSide = 16382;

// Image, water-colour and liquid-ink floaters: the ones with pixel planes.
bool is_image_like(const FloaterRecord* floater);

// One plane of a block as rows: a 32-bit grid read at (top + row, left),
// outside positions giving the grid's fill; an 8-bit grid read as grey
// pixels or as bytes (inverted when asked).
struct PlaneRows {
    int16_t kind = 7;
    int16_t index = 0;
    TileGrid* grid = nullptr;
    bool bytes = false; // `grid` is an 8-bit plane read as bytes
    bool invert = false;
    bool grey = false; // `grid` is an 8-bit plane read as grey pixels (top byte 255)
    int16_t top = 0, left = 0;
};
// The planes a record writes, in block order, for a block of height x width
// whose row 0, column 0 lies at (top, left) of the record's planes; and the
// slot count of its table.
std::vector<PlaneRows> record_planes(FloaterRecord* record, int16_t top, int16_t left, bool document);
int16_t plane_slot_count(const FloaterRecord* record);
// Whether a block `width` pixels wide of this record is written uncompressed
// whatever the save option: a 1-byte row (a user mask of a block 1 pixel
// wide) would code to a packet shorter than a reader accepts.
bool block_needs_raw_rows(const FloaterRecord* record, int32_t width);
// One row of a plane (`width` 32-bit pixels or bytes). False when a tile
// cannot be had.
bool fetch_plane_row(const PlaneRows& plane, int32_t row, int32_t width, void* out);

// A chunk's data from file order to the order the chunk writer takes, in a
// new handle (null when memory is short); and a handle's data back.
OktHandle chunk_handle(uint32_t type, std::span<const uint8_t> file_order);
// Writes a chunk given in file order; false when its handle cannot be had.
bool write_file_order_chunk(DocBlockWriter& writer, uint32_t type, int16_t id, const uint8_t* name,
                            std::span<const uint8_t> file_order);

// Reads exactly n bytes (n of 0 reads nothing and succeeds).
bool read_exact(BufferedFile& file, void* out, size_t n);

// Every chunk of the block, in file order, as stored. The walk is bounded by
// the file: an entry that does not fit what is left of it ends the walk with
// false (the chunks read so far are kept in *out).
bool read_all_chunks(DocBlockReader& reader, std::vector<KeptChunk>* out);
const KeptChunk* find_chunk(const std::vector<KeptChunk>& chunks, uint32_t type, int16_t id);

} // namespace docio
