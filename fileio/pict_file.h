// fileio/pict_file.h: picture files ('PICT'): the reader, the writer and
// the probe, and the records of the picture head they share.
//
// A picture file is a 512-byte header (written as zeros, ignored on read)
// and then a version-2 picture, all numbers big-endian. The writer makes a
// picture of 32-bit direct pixels in bands of at most 256 KB of pixels,
// each row's four component planes (top byte, red, green, blue) coded
// with OktPackBits; the document's first user mask, if any, travels as the
// top byte. The reader lets the platform's picture player (OktDrawPicture)
// interpret the opcodes: the picture is drawn band by band into an
// offscreen pixel map while pict_read_picture_data streams the file, so
// whatever the player draws opens here.
//
// The records below hold the head's fields in the file's order and widths;
// in the file they are big-endian, in memory native once swapped. Each
// swapper turns a record around in place and is its own inverse (on a
// big-endian machine it changes nothing). User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_resources.h"

struct BufferedFile;
struct DocumentRecord;
struct OktFileSpec;

// ---- Constants ----

constexpr uint32_t kPictFileType = OktFourCC("PICT");
constexpr uint32_t kPictCreator = OktFourCC("QWV7");

constexpr int32_t kPictFileHeaderBytes = 512; // zeros before the picture
constexpr int32_t kPictHeadBytes = 122;       // the written head, at offset 512
constexpr int32_t kPictProbeHeadBytes = 40;   // size, frame, version and header opcode
constexpr int32_t kPictDirectBitsBytes = 70;  // the record that opens every band
constexpr int32_t kPictBandPixelBytes = 262144;
constexpr int32_t kPictMaxWriteWidth = 4096;     // widths from this on are refused (219)
constexpr int32_t kPictRawRowBytes = 7;          // rows of at most this many bytes are not coded
constexpr int32_t kPictShortCountRowBytes = 250; // coded lengths take one byte up to here
constexpr int32_t kPictPackPiece = 127;          // source bytes coded per OktPackBits call
constexpr int32_t kPictReadPoolBytes = 128 * 1024;

constexpr uint16_t kPictVersion1 = 0x1101; // a version-1 picture's version opcode and number
constexpr uint16_t kPictVersionOp = 0x0011;
constexpr uint16_t kPictVersion2 = 0x02FF;
constexpr uint16_t kPictHeaderOp = 0x0C00;
constexpr int16_t kPictExtendedHeader = -2;
constexpr uint16_t kPictClipOp = 0x0001;
constexpr int16_t kPictRectRegionSize = 10;
constexpr uint16_t kPictDirectBitsOp = 0x009A;
constexpr uint16_t kPictEndOp = 0x00FF;
constexpr uint32_t kPictBaseAddress = 0x000000FF;
constexpr uint16_t kPictPixMapFlag = 0x8000; // bit 15 of the row bytes
constexpr int16_t kPictPackPlanes = 4;
constexpr int16_t kPictDirectPixels = 16;
constexpr int16_t kPictTransferMode = 64;

// ---- Head records (file order and widths; 2-byte packing as in the file) ----

#pragma pack(push, 2)

struct PictRect {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
};

// The picture's size word (the low 16 bits of its length after the
// 512-byte header) and its frame at 72 dots per inch.
struct PictSizeFrame {
    int16_t size = 0;
    PictRect frame;
};

// A clip region of the rectangular form: its size (10) and box.
struct PictRegionHead {
    int16_t size = 0;
    PictRect rect;
};

struct PictVersion {
    uint16_t opcode = 0;  // 0x0011
    uint16_t version = 0; // 0x02FF
};

// The header opcode's record; with version -2, the resolutions (16.16
// pixels per inch) and the source rectangle in the picture's own pixels.
struct PictHeaderOp {
    uint16_t opcode = 0; // 0x0C00
    int16_t version = 0; // -2
    int16_t reserved1 = 0;
    int32_t h_res = 0;
    int32_t v_res = 0;
    PictRect source;
    int32_t reserved2 = 0;
};

struct PictClip {
    uint16_t opcode = 0; // 0x0001
    PictRegionHead region;
};

// The 50-byte pixel map of a direct-bits record.
struct PictPixMap {
    uint32_t base_address = 0; // a placeholder
    uint16_t row_bytes = 0;    // bit 15 set: a pixel map
    PictRect bounds;
    int16_t pm_version = 0;
    int16_t pack_type = 0;
    int32_t pack_size = 0;
    int32_t h_res = 0;
    int32_t v_res = 0;
    int16_t pixel_type = 0;
    int16_t pixel_size = 0;
    int16_t cmp_count = 0;
    int16_t cmp_size = 0;
    int32_t plane_bytes = 0;
    int32_t pm_table = 0;
    int32_t pm_reserved = 0;
};

// The 70-byte record that opens every band.
struct PictDirectBits {
    uint16_t opcode = 0; // 0x009A
    PictPixMap pixmap;
    PictRect source;
    PictRect destination;
    int16_t mode = 0;
};

// The 40 bytes the probe and the reader read at offset 512.
struct PictProbeHead {
    PictSizeFrame size_frame;
    PictVersion version;
    PictHeaderOp header;
};

// The whole 122-byte head the writer puts at offset 512.
struct PictHead {
    PictSizeFrame size_frame;
    PictVersion version;
    PictHeaderOp header;
    PictClip clip;
    PictDirectBits direct_bits;
};

#pragma pack(pop)

static_assert(sizeof(PictRect) == 8);
static_assert(sizeof(PictSizeFrame) == 10);
static_assert(sizeof(PictRegionHead) == 10);
static_assert(sizeof(PictVersion) == 4);
static_assert(sizeof(PictHeaderOp) == 26);
static_assert(sizeof(PictClip) == 12);
static_assert(sizeof(PictPixMap) == 50);
static_assert(sizeof(PictDirectBits) == kPictDirectBitsBytes);
static_assert(sizeof(PictProbeHead) == kPictProbeHeadBytes);
static_assert(sizeof(PictHead) == kPictHeadBytes);
static_assert(offsetof(PictHead, direct_bits) == 52);

// ---- Swappers (in place, both directions) ----

void swap_pict_rect(PictRect* rect);
void swap_pict_size_frame(PictSizeFrame* record);
void swap_pict_region_head(PictRegionHead* record);
void swap_pict_pixmap(PictPixMap* record);
void swap_pict_version(PictVersion* record);
void swap_pict_header_op(PictHeaderOp* record);
void swap_pict_clip(PictClip* record);
void swap_pict_direct_bits(PictDirectBits* record);
void swap_pict_head(PictHead* record);
void swap_pict_probe_head(PictProbeHead* record);

// ---- Sizes ----

// Rows of a written band: min(height, 262,144 / (width x 4)), at least 1.
int32_t pict_band_height(int32_t width, int32_t height);

// Whether the first `held` bytes at offset 512 (native order, the rest
// zero) begin a picture: a frame of some size, then the version opcode of
// version 1 (0x11, 0x01) or of version 2 (0x0011, 0x02FF) followed by the
// header opcode 0x0C00. A file whose head does not parse is not a picture.
bool pict_head_parses(const PictProbeHead& head, int32_t held);

// The picture's size in pixels and its resolution (16.16 pixels per inch)
// from the 40 bytes at offset 512 (native order): the frame's size at 72
// dots per inch, or, after the extended version-2 header (0x0011, 0x02FF,
// 0x0C00, -2), the source rectangle's size and the vertical resolution.
// False when a side is below 1.
bool pict_picture_size(const PictProbeHead& head, int32_t* height, int32_t* width, int32_t* resolution);

// ---- Writing ----

// The head for a picture `width` x `height` at `resolution` (16.16 pixels
// per inch; the frame is the size at 72 dots per inch, rounded, each side at
// least 1), whose first band is `band_height` rows; native order, the size
// word 0.
PictHead pict_make_head(int32_t width, int32_t height, int32_t resolution, int32_t band_height);

// What the writer keeps from row to row: the file, the sizes and the row
// buffers: `planes` holds width x 4 bytes, `packed` their code (width x 4
// plus one byte for every 127 of them, rounded up).
struct PictWriteState {
    BufferedFile* file = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t resolution = 0;  // 16.16 pixels per inch
    int32_t band_height = 0; // rows of a full band
    int32_t rows_written = 0;
    int32_t band_end = 0;      // the row after the current band's last
    uint8_t* planes = nullptr; // the row split into its four planes
    uint8_t* packed = nullptr; // the coded planes
};

// Splits one row of `width` pixels (0xTTRRGGBB: top byte, red, green,
// blue) into its four planes and writes them, coded with their coded
// length before them, or raw when the row bytes are 7 or fewer; after the
// last row of a band, when rows remain, pads to an even offset and writes
// the next band's direct-bits record. Write errors stay in the file's
// sticky error.
void pict_write_row(PictWriteState* state, const uint32_t* row);

// ---- Reading ----

// Where pict_read_picture_data reads from: the pooled buffered file, or
// (buffered null) unbuffered reads of the open file ref_num from position.
struct PictReadStream {
    BufferedFile* buffered = nullptr;
    int16_t ref_num = 0;
    int32_t position = 0;
    int64_t bytes_read = 0;     // over every band, for progress
    int64_t progress_total = 0; // bands x file length; 0: no progress shown
    bool ended = false;         // the file gave out: end opcodes from then on
};

// Makes `stream` the source of pict_read_picture_data (null: none; every
// request then gets end opcodes).
void pict_set_read_stream(PictReadStream* stream);

// The picture-reading procedure given to the player: fills `destination`
// with the next `byte_count` bytes of the picture. When the file gives
// fewer, the rest is filled with end opcodes (0x00 0xFF at even file
// offsets), so that drawing stops at the next opcode.
void pict_read_picture_data(void* destination, int16_t byte_count);
