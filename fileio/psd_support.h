// fileio/psd_support.h: what the layered Photoshop-format reader and writer
// share: the length table through which the writer reserves lengths and
// row-count tables and patches them once the coded sizes are known, the
// PackBits row coder, names as UTF-16 for 'luni' blocks, and the fixed
// records of the file with their byte swappers.
//
// Every number in the file is big-endian. The records below are the memory
// form (natural types); `transfer` moves one field by field through the
// toolkit's big-endian reader and writer (toolkit/be_io.h), and the swappers
// reverse each field in place, the same call serving both directions, for a
// record that was filled in file byte order.
// User-interface thread only (the length table writes through the shared
// I/O buffer pool).
#pragma once
#include <cstdint>
#include <vector>

struct BufferedFile;

inline constexpr uint32_t kPsdSignature = 0x38425053;         // '8BPS'
inline constexpr uint32_t kPsdResourceSignature = 0x3842494D; // '8BIM'
inline constexpr int16_t kPsdChannelSlotsPerLayer = 6;        // 4 colour, transparency, layer mask
inline constexpr int16_t kPsdNameUtf16Max = 32;

// ---- length table ----

// A length the writer reserved in the file (8 bytes in the original).
struct PsdLengthSlot {
    int32_t position = -1; // file position of the u32, -1 while not placed
    int32_t total = 0;     // running total
};

// The row byte counts of one channel.
struct PsdRowCounts {
    int32_t position = -1; // file position of the table, -1 while not placed
    int32_t rowCount = 0;
    std::vector<uint16_t> counts; // rowCount entries
};

// Owned by one save. The layer arrays are indexed by layer; each layer holds
// kPsdChannelSlotsPerLayer channel slots and one PsdRowCounts per channel.
struct PsdLengthTable {
    PsdLengthSlot section;
    PsdLengthSlot layerInfo;
    std::vector<PsdLengthSlot> channelSlots;          // layers x 6
    std::vector<std::vector<PsdRowCounts>> layerRows; // per layer, one per channel
    BufferedFile* file = nullptr;                     // borrowed: the save's output stream
    int32_t layerCount = 0;
    int32_t currentLayer = -1;
    int32_t currentChannel = -1;
    bool prepared = false;
};

// The argument of psd_length_place_rows.
struct PsdRowPlacement {
    int32_t layer = 0;
    int32_t channel = 0;
    int32_t rowCount = 0;
    bool place = false; // reserve the room now (else write the counts at the recorded place)
};

void psd_length_table_init(PsdLengthTable* table);
// True when the slot arrays for `layers` layers were allocated (every slot
// unplaced) and `file` is kept as the stream written to.
[[nodiscard]] bool psd_length_table_prepare(PsdLengthTable* table, int32_t layers, BufferedFile* file);
// Add `amount` to the section or layer-info total. The first call with
// `place` set records the current write position as the slot's and writes
// the running total there as a big-endian u32 placeholder.
void psd_length_add_section(PsdLengthTable* table, int32_t amount, bool place);
void psd_length_add_layer_info(PsdLengthTable* table, int32_t amount, bool place);
// The same for one channel slot (0..5) of a layer; false when the layer or
// the channel is out of range.
bool psd_length_add_channel(PsdLengthTable* table, int32_t layer, int32_t channel, int32_t amount,
                            bool place);
// Allocates the PsdRowCounts array of a layer (`channels` entries, at most
// kPsdChannelSlotsPerLayer); `rows` is the row count each will hold.
[[nodiscard]] bool psd_length_prepare_rows(PsdLengthTable* table, int32_t layer, int32_t channels,
                                           int32_t rows);
// Allocates the channel's row counts; with `place` records the current
// position and writes rowCount x 2 bytes of room there; otherwise writes the
// counts (big-endian) at the recorded position.
[[nodiscard]] bool psd_length_place_rows(const PsdRowPlacement& placement, PsdLengthTable* table);
// Adds the coded length to the channel's slot (placing the slot at the
// current position if it is not yet placed) and stores it as that row's count.
bool psd_length_record_row(PsdLengthTable* table, int32_t layer, int32_t channel, int32_t row,
                           int32_t coded_length);
// Writes, with positioned writes through the file's parameter block, every
// placed row-count array, every placed channel total, then the section and
// layer-info totals, and restores the write position. False when nothing
// was prepared or a write failed.
[[nodiscard]] bool psd_length_table_flush(PsdLengthTable* table);
void psd_length_table_free(PsdLengthTable* table);

// ---- coders and converters ----

// The room the destination of psd_pack_bits must have for `count` bytes.
constexpr int32_t psd_pack_bits_bound(int32_t count)
{
    return count + count / 128 + 2;
}
// PackBits-codes `count` source bytes into `destination` (which holds
// psd_pack_bits_bound(count) bytes) and stores the coded length. False when a
// pointer is null or the count is negative.
[[nodiscard]] bool psd_pack_bits(const uint8_t* source, uint8_t* destination, int32_t count,
                                 int32_t* coded_length);

// A name as a 'luni' block holds it.
struct PsdUtf16Name {
    uint16_t count = 0;
    uint16_t chars[kPsdNameUtf16Max] = {};
};
// The number of UTF-16 characters of a counted-string name (length capped at 32).
int16_t name_utf16_length(const uint8_t* name);
// Converts the name from the program's character set; false (out empty)
// when the conversion yields nothing.
bool name_to_utf16(const uint8_t* name, PsdUtf16Name* out);

// ---- fixed records ----

struct PsdFileHeader { // 26 bytes
    uint32_t signature = 0;
    uint16_t version = 0;
    uint8_t reserved[6] = {};
    uint16_t channels = 0;
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint16_t depth = 0;
    uint16_t mode = 0;
};
template <class Io> constexpr void transfer(Io& io, PsdFileHeader& r)
{
    io.u32(r.signature);
    io.u16(r.version);
    io.pad(6);
    io.u16(r.channels);
    io.u32(r.rows);
    io.u32(r.columns);
    io.u16(r.depth);
    io.u16(r.mode);
}

struct PsdResourceHead { // 12 bytes: a resource with an empty name
    uint32_t signature = 0;
    uint16_t id = 0;
    uint16_t emptyName = 0;
    uint32_t size = 0;
};
template <class Io> constexpr void transfer(Io& io, PsdResourceHead& r)
{
    io.u32(r.signature);
    io.u16(r.id);
    io.u16(r.emptyName);
    io.u32(r.size);
}

struct PsdResourceId { // 10 bytes
    uint32_t signature = 0;
    uint16_t id = 0;
    uint32_t value = 0;
};
template <class Io> constexpr void transfer(Io& io, PsdResourceId& r)
{
    io.u32(r.signature);
    io.u16(r.id);
    io.u32(r.value);
}

struct PsdResolutionInfo { // 16 bytes
    uint32_t hRes = 0;     // 16.16
    uint16_t hResUnit = 0; // 1 per inch, 2 per centimetre
    uint16_t widthUnit = 0;
    uint32_t vRes = 0;
    uint16_t vResUnit = 0;
    uint16_t heightUnit = 0;
};
template <class Io> constexpr void transfer(Io& io, PsdResolutionInfo& r)
{
    io.u32(r.hRes);
    io.u16(r.hResUnit);
    io.u16(r.widthUnit);
    io.u32(r.vRes);
    io.u16(r.vResUnit);
    io.u16(r.heightUnit);
}

struct PsdPathPoint {
    int32_t vertical = 0;   // 8.24 fraction of the height
    int32_t horizontal = 0; // 8.24 fraction of the width
};
// Selectors of path records.
enum : uint16_t {
    kPsdClosedSubpathLength = 0,
    kPsdClosedLinkedKnot = 1,
    kPsdClosedUnlinkedKnot = 2,
    kPsdOpenSubpathLength = 3,
    kPsdOpenLinkedKnot = 4,
    kPsdOpenUnlinkedKnot = 5,
};
struct PsdPathRecord { // 26 bytes; a length record keeps its knot count in points[0].vertical's top half
    uint16_t selector = 0;
    PsdPathPoint points[3]; // control before the anchor, anchor, leaving control
};
template <class Io> constexpr void transfer(Io& io, PsdPathRecord& r)
{
    io.u16(r.selector);
    for (PsdPathPoint& p : r.points) {
        io.i32(p.vertical);
        io.i32(p.horizontal);
    }
}

struct PsdChannelInfo { // 6 bytes
    int16_t id = 0;     // 0..3 colour, -1 transparency, -2 layer mask
    uint32_t length = 0;
};
template <class Io> constexpr void transfer(Io& io, PsdChannelInfo& r)
{
    io.i16(r.id);
    io.u32(r.length);
}

struct PsdDisplayInfo { // 14 bytes
    uint16_t colorSpace = 0;
    uint16_t color[4] = {};
    uint16_t opacity = 0; // 0..100
    uint8_t kind = 0;     // 0 shows the channel
    uint8_t padding = 0;
};
template <class Io> constexpr void transfer(Io& io, PsdDisplayInfo& r)
{
    io.u16(r.colorSpace);
    for (uint16_t& c : r.color)
        io.u16(c);
    io.u16(r.opacity);
    io.u8(r.kind);
    io.u8(r.padding);
}

// In place, each numeric field reversed.
void swap_psd_header(PsdFileHeader* r);
void swap_psd_resource_head(PsdResourceHead* r);
void swap_psd_resource_id(PsdResourceId* r);
void swap_psd_resolution_info(PsdResolutionInfo* r);
void swap_psd_path_record(PsdPathRecord* r);
void swap_psd_channel_info(PsdChannelInfo* r);
void swap_psd_display_info(PsdDisplayInfo* r);
