// platform/okt_resfile.h: the on-disk layout of resource files, read into a
// plain model and written back.
//
// Layout (big-endian): a 256-byte header block {data offset, map offset, data
// length, map length, 240 zero bytes}; the data area, one 4-byte length and
// that many bytes per resource; the map: a 16-byte copy of the header, the
// next-map handle (4), file reference (2), map attributes (2), type list
// offset (2, from the map start), name list offset (2), number of types - 1
// (2), 8-byte type entries {type, references - 1, reference list offset from
// the type list}, 12-byte reference entries {id, name offset or -1,
// attributes (high byte) and 3-byte data offset, handle 0}, then the names
// as counted strings.
//
// This is the only reader and writer of the layout in the tree: the
// framework's resource manager and the toolkit's resource files both use it.
// Everything read is checked against the bytes actually present, so a
// damaged file gives a status, never an out-of-bounds read or an allocation
// larger than the file. Any thread (no shared state).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One resource: a reference entry with its name and data.
struct OktResItem {
    uint32_t type = 0; // four-character code
    int16_t id = 0;
    uint8_t attributes = 0; // kept as stored, except that writing clears 0x02 (changed)
    bool named = false;
    std::string name; // the counted name's bytes (at most 255) when named
    std::vector<uint8_t> data;
};

struct OktResFileModel {
    uint32_t next_map_handle = 0; // written as read (0 in new files)
    uint16_t file_ref = 0;
    uint16_t map_attributes = 0;
    // In map order: the types in the order of their first item, and within a
    // type in reference order. The writer groups items by type in that order.
    std::vector<OktResItem> items;
};

enum class OktResFileStatus : uint8_t {
    Ok,
    TruncatedHeader,  // fewer than 256 bytes, or the header fields do not fit
    DataOutOfRange,   // the data area lies outside the file
    MapOutOfRange,    // the map lies outside the file, or overlaps the data area
    MapTooShort,      // map length below 30 (header copy, fields and type count)
    BadListOffset,    // type or name list offset outside the map
    TooManyTypes,     // the type entries do not fit in the map
    BadReferenceList, // a type's references do not fit in the map
    BadNameOffset,    // a name starts or ends outside the name list
    BadDataOffset,    // a resource's length or data lies outside the file
    OverlappingData,  // two resources claim the same bytes
    TooLarge,         // writing: an offset or count does not fit its field
};

// Short English text for logs and tool messages.
const char* OktResFileStatusText(OktResFileStatus status);

constexpr size_t kOktResHeaderSize = 256;
constexpr size_t kOktResMapHeaderSize = 28; // up to and including the name list offset
constexpr size_t kOktResEmptyFileSize = kOktResHeaderSize + kOktResMapHeaderSize + 2; // 286
constexpr uint32_t kOktResNoData = 0xFFFFFF; // data offset of a resource never written

// Fills `out` from the bytes of a whole file and returns Ok, or returns why
// not and leaves `out` as it was. A reference whose data offset is
// kOktResNoData reads as a resource with no data.
[[nodiscard]] OktResFileStatus OktParseResFile(const uint8_t* bytes, size_t size, OktResFileModel& out);

// The file's bytes for `model`, compacted: data area right after the header,
// map after it, names in reference order, changed bits cleared. TooLarge
// (and `out` as it was) when a field would overflow.
[[nodiscard]] OktResFileStatus OktSerializeResFile(const OktResFileModel& model, std::vector<uint8_t>& out);
