// fileio/doc_container.h: the blocks of the native document file: the
// 64-byte header, the decode table and plane slots, planes of predicted and
// coded rows, and the directory of typed chunks.
//
// A file is a chain of blocks; each holds one picture element (the canvas,
// one layer, one mask). The document reader and writer decide which blocks,
// planes and chunks there are and what most header fields mean; this code
// frames them. All numbers in the file are big-endian; offsets inside a
// block count from its first byte (its base).
//
// Writing a block, in this order:
//   doc_file_open_write; fill writer->header; doc_file_write_header;
//   [doc_file_write_level_map]; for a compressed block: doc_file_count_row
//   over every row of the counted plane, build_code_tree, assign_codes,
//   build_decode_table, write_decode_table (doc_huffman.h) and set
//   code_count, slot_table_offset and plane_offset[0] in the header;
//   doc_file_write_slot_table; per plane doc_file_begin_plane and
//   doc_file_write_row per row; doc_file_write_chunk per chunk;
//   doc_file_end_chunks; doc_file_close_write.
// Write errors are kept by the BufferedFile (stickyError), which the caller
// checks once the file is complete.
//
// Reading: doc_file_open_read, then planes (doc_file_select_plane and
// doc_file_read_row for each row in order) and chunk look-ups in any order,
// doc_file_next_block for the next block's base, doc_file_close_read.
// Everything read from the file is checked against the file's length before
// it sizes an allocation or a read; damaged input gives the failure results
// below, never a read outside the file or a buffer.
//
// The code tree and decode table are shared (doc_huffman.h): one block is
// coded or decoded at a time. The rows themselves are predicted, packed and
// unpacked on the row threads (doc_container_threads.h) in batches while
// the caller goes on; the bytes are the same as one thread's. The functions
// here are for the user-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fileio/doc_huffman.h"
#include "platform/okt_types.h"

struct BufferedFile;
struct PlatMappedView;
class DocReadBatches;
class DocWriteBatches;

constexpr int32_t kDocHeaderSize = 64;
constexpr int32_t kDocSlotSize = 8;
constexpr int32_t kDocChunkEntrySize = 18;
constexpr int32_t kDocLevelMapSize = 256;

constexpr uint32_t kDocVersionPlain = 0x00020000;     // no plane slot table
constexpr uint32_t kDocVersionSlots = 0x00022000;     // with a plane slot table
constexpr uint32_t kDocVersionSlotsRead = 0x00021000; // slots consulted from here on

// Header flag bits this code reads; the others belong to the document.
constexpr uint16_t kDocFlagUncompressed = 0x0001;
constexpr uint16_t kDocFlagPerCentimetre = 0x0004;
constexpr uint16_t kDocFlagNoLevelMap = 0x0010;
constexpr uint16_t kDocFlagNoPixels = 0x4000;

// Pixel kinds of blocks and planes.
constexpr int16_t kDocKindGrey = 0;  // 1 byte, stored inverted, read as grey pixels
constexpr int16_t kDocKindGrey4 = 1; // as 0, with a 4-byte-per-level map
constexpr int16_t kDocKind32a = 5;   // 32-bit pixels
constexpr int16_t kDocKindColor = 7; // 32-bit pixels: colour and mask planes
constexpr int16_t kDocKindMask8 = 8; // bytes: masks and channels
constexpr int16_t kDocKindDepth = 9; // 32-bit pixels: depth planes

// A row of a compressed block holds at most this many bytes (the 16-bit
// packet length); the writer stores wider blocks uncompressed.
constexpr size_t kDocMaxPackedRow = 65531;

// Packet methods.
constexpr uint8_t kDocMethodHuffman = 0;
constexpr uint8_t kDocMethodRaw = 1;
constexpr uint8_t kDocMethodRuns = 2;

// doc_file_read_row results (a file error gives the file's negative code).
constexpr int16_t kDocRowOk = 0;
constexpr int16_t kDocRowPlaneDone = 1;
constexpr int16_t kDocRowUndecodable = 2;
constexpr int16_t kDocRowBadLength = 3;

// The block header, in machine order. Its stored form is 64 bytes.
struct DocFileHeader {
    uint32_t version = 0;
    uint16_t height = 0;
    uint16_t width = 0;
    uint16_t flags = 0;
    uint16_t pixel_kind = 0;
    uint16_t levels = 0;
    uint32_t plane_offset[3] = {};  // 0 = absent
    uint32_t slot_table_offset = 0; // 0 = none
    int32_t resolution = 0;         // 16.16 pixels per inch (per cm with kDocFlagPerCentimetre); 0 = unset
    uint16_t code_count = 0;        // decode table entries; 0 = none stored
    int16_t top = 0;                // document-owned from here, except the offsets
    int16_t left = 0;
    float aux_float = 0;
    int16_t plane1_rect[4] = {};
    uint32_t chunk_area_offset = 0; // 0 = no chunks
    uint32_t next_block_offset = 0; // 0 = last block
    uint32_t aux_long = 0;
};

// The stored form and back; load_doc_file_header reads 64 bytes.
void store_doc_file_header(const DocFileHeader& header, uint8_t bytes[kDocHeaderSize]);
DocFileHeader load_doc_file_header(const uint8_t bytes[kDocHeaderSize]);

// One entry of the plane slot table (8 bytes stored: i16 kind, i16 0, u32
// offset; offset 0 = absent).
struct DocPlaneSlot {
    int16_t kind = 0;
    uint32_t offset = 0;
};

// The 18-byte head of a chunk, followed by the name field and the data.
struct DocChunkEntry {
    uint32_t entry_size = 0; // 18 + name field + data rounded up to even; 0 ends the area
    uint32_t type = 0;
    int16_t id = 0;
    int16_t head_size = 0;    // 18 + name field
    uint32_t data_length = 0; // exact; the data is padded to even in the file
    int16_t name_field = 0;   // counted name padded to even; 0 for an empty name
};
void store_doc_chunk_entry(const DocChunkEntry& entry, uint8_t bytes[kDocChunkEntrySize]);
DocChunkEntry load_doc_chunk_entry(const uint8_t bytes[kDocChunkEntrySize]);

// 16.16 pixels per inch of a resolution (value x 65536 + 0.5, truncated),
// and the pixels per inch a header gives (0 reads as 72; a per-centimetre
// value is multiplied by 2.54).
int32_t doc_resolution_fixed(double pixels_per_inch);
double doc_header_resolution(const DocFileHeader& header);

// ---- Writing

struct DocBlockWriter {
    DocFileHeader header;
    BufferedFile* file = nullptr;
    int32_t base = 0;
    int32_t rows_written = 0;
    int32_t row_count = 0;
    int32_t width = 0;
    int16_t pixel_kind = 0;
    bool uncompressed = false; // also set when a row is too long to pack
    size_t raw_packet = 0;     // 4 + row length - 1, rounded up to even
    std::vector<DocPlaneSlot> slots;
    bool chunks_written = false;
    RowCodes codes;
    std::vector<uint8_t> current; // big-endian pixels of an uncompressed row
    // Rows of a compressed block waiting for, or in, coding (last: its
    // threads read the fields above).
    std::unique_ptr<DocWriteBatches> batches;

    ~DocBlockWriter();
};

// Writes `n` bytes at `position` from the start of the file, beside the
// buffered stream (which the caller has flushed); a failure is kept as the
// stream's error.
void doc_write_at(BufferedFile* file, int32_t position, const void* bytes, int32_t n);

// A writer of a block of `rows` rows of `width` pixels (1 to 65535 each, or
// both 0 for a block of header and chunks only) of the given pixel kind,
// with `slot_count` plane slots. `base` -1 means the file's current write
// position. A compressed block whose rows would pass kDocMaxPackedRow bytes
// is made uncompressed: the caller takes the flag from writer->uncompressed.
// The header starts zeroed but for version (by slot count), height, width,
// pixel_kind, levels 256 and the uncompressed flag bit. Null when the sizes
// are out of range or memory is short.
std::unique_ptr<DocBlockWriter> doc_file_open_write(BufferedFile* file, int32_t rows, int32_t width,
                                                    int16_t pixel_kind, int16_t slot_count, bool uncompressed,
                                                    int32_t base);
// Writes writer->header at the current position (the block's first bytes).
void doc_file_write_header(DocBlockWriter& writer);
// Writes the 256-byte identity level map.
void doc_file_write_level_map(DocBlockWriter& writer);
// Adds the bytes of the predicted form of one row (top to bottom, the
// plane's first row after writer.rows_written was set to 0) to counts,
// the same array for every row. The counts are complete once the block's
// last row (row_count) has been counted.
void doc_file_count_row(DocBlockWriter& writer, const void* row, uint32_t counts[256]);
// A buffer of the block's widest row where the caller may build the next
// row before it passes it to doc_file_count_row or doc_file_write_row,
// which then take it without a copy; valid until that call. Null when the
// writer keeps no rows (an uncompressed block, or one without rows).
void* doc_file_row_buffer(DocBlockWriter& writer);
// Writes slot count x 8 zero bytes.
void doc_file_write_slot_table(DocBlockWriter& writer);
// Starts plane `index` of the given kind at the next even offset.
void doc_file_begin_plane(DocBlockWriter& writer, int16_t pixel_kind, int16_t index);
// Writes one row: `width` 32-bit pixels for 4-byte kinds, `width` bytes for
// 1-byte kinds. A compressed row is the shortest of its Huffman, run and raw
// packets, never below the length the reader accepts. Compressed rows reach
// the file in batches; every other call on the writer writes those still
// waiting first.
void doc_file_write_row(DocBlockWriter& writer, const void* row);
// Puts pixels `first` to `first` + `count` - 1 of a row into `out` as the
// file stores them (each most significant byte first).
using DocStoredPixels = std::function<void(int32_t first, int32_t count, uint8_t* out)>;
// For an uncompressed block of a 4-byte kind: writes the next row, whose
// pixels `fetch` puts straight into the file's buffer, a part at a time;
// false, nothing written, for any other block.
bool doc_file_write_stored_row(DocBlockWriter& writer, const DocStoredPixels& fetch);
// Writes one chunk: the handle's bytes (converted to file order while they
// are written when the type is in the resource-type table), its type, id
// and counted name (null or empty for none).
void doc_file_write_chunk(DocBlockWriter& writer, OktHandle data, uint32_t type, int16_t id,
                          const uint8_t* name);
// Ends the chunk area (a 4-byte zero) when a chunk was written.
void doc_file_end_chunks(DocBlockWriter& writer);
// Finishes the block: with `more`, pads to even and records the next
// block's offset; rewrites the header (and a slot table of more than 3
// slots) at the base, flushing the buffered file first only when they are
// still in its buffer; leaves the write position at the block's end.
void doc_file_close_write(std::unique_ptr<DocBlockWriter> writer, bool more);

// ---- Reading

// Ends a mapped view of a plane's rows.
struct DocMappedRowsEnd {
    void operator()(PlatMappedView* view) const;
};

struct DocBlockReader {
    DocFileHeader header;
    BufferedFile* file = nullptr;
    int32_t base = 0;
    int64_t file_length = 0;
    int32_t rows_read = 0;
    int32_t row_count = 0;
    int32_t row_width = 0;
    int16_t levels = 256;
    int16_t pixel_kind = 0;
    size_t largest_packet = 0;
    size_t smallest_packet = 0;
    float resolution = 72.0f; // pixels per inch
    bool uncompressed = false;
    bool has_rows = false; // false for a header-and-chunks block
    bool remap = false;
    uint8_t remap_table[256] = {};
    RowDecoder decoder;
    std::vector<uint8_t> current; // an uncompressed row
    int64_t plane_start = 0;      // the file position of the current plane's first row
    // An uncompressed plane's rows read in place, from its first row to the
    // one before its last, where the file could be mapped.
    std::unique_ptr<PlatMappedView, DocMappedRowsEnd> mapped;
    // Rows of a compressed plane read ahead and decoded (last: its threads
    // read the fields above).
    std::unique_ptr<DocReadBatches> batches;

    ~DocBlockReader();
};

// Opens the block at `base` (0 for the first; see doc_file_next_block).
// Null on a file error, a header or decode table that does not fit the
// file, a compressed block without a table when the built-in one ('FHUF' 0)
// is missing, an unknown pixel kind or level count, or no memory.
std::unique_ptr<DocBlockReader> doc_file_open_read(BufferedFile* file, int16_t levels_wanted, int32_t base);
// Positions the reader at the first row of plane `index` and takes its kind
// (planes 3 and up from the slot table): Selected. Absent when the block has
// no such plane (no rows, offset 0, no slot table or a version before the
// slots); Damaged when the plane's slot lies outside the file, a present
// slot names a kind without rows, or the plane's offset lies outside the
// file.
enum class DocPlane { Absent, Selected, Damaged };
DocPlane doc_file_find_plane(DocBlockReader& reader, int16_t index);
// doc_file_find_plane(...) == DocPlane::Selected.
bool doc_file_select_plane(DocBlockReader& reader, int16_t index);
// Gives the current plane its own size (rows and width, 1 to 65535);
// false when it is refused or memory is short.
bool doc_file_set_plane_size(DocBlockReader& reader, int32_t rows, int32_t width);
// Reads the next row of the current plane into destination (`row_width`
// 32-bit pixels for 4-byte and grey kinds, bytes for kind 8; null skips
// the row): kDocRowOk, kDocRowPlaneDone, kDocRowUndecodable,
// kDocRowBadLength, or the file's error code.
int16_t doc_file_read_row(DocBlockReader& reader, void* destination);
// A row of 32-bit pixels where it lies (the file's buffer or a decoded
// batch), without a copy: `width` pixels of 4 bytes, each most significant
// byte first when `file_order` (an uncompressed block), else in machine
// order; valid until the next call on the reader.
struct DocPixelRow {
    const uint8_t* bytes = nullptr;
    bool file_order = false;
};
// True when the current plane's rows can be given so: 32-bit pixels read
// without a level map.
bool doc_file_gives_pixel_rows(const DocBlockReader& reader);
// For such a plane only: the next row, with the results of doc_file_read_row.
int16_t doc_file_read_pixel_row(DocBlockReader& reader, DocPixelRow* row);
// The file position the reading has reached (for progress).
int64_t doc_file_position(const DocBlockReader& reader);
// The data of the first chunk of the given type and id, in machine order,
// in a new handle the caller disposes; null when absent, damaged or memory
// is short. `name` (256 bytes) receives the counted name, `position` the
// file offset of the data; both optional.
OktHandle doc_file_read_chunk(DocBlockReader& reader, uint32_t type, int16_t id, uint8_t* name,
                              int32_t* position);

enum class DocChain { End, Next, Damaged };
// The base of the block after this one: End when this is the last,
// Damaged when the offset is odd, shorter than a header, or leaves no room
// for a header before the end of the file (a chain therefore always moves
// forward and ends).
DocChain doc_file_next_block(const DocBlockReader& reader, int32_t* next_base);
void doc_file_close_read(std::unique_ptr<DocBlockReader> reader);
