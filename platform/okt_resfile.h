// platform/okt_resfile.h: the on-disk layout of resource files: the map read
// and checked, the data read where they lie, and whole files written.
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
// Everything read is checked against the bytes actually present before it is
// used: reference lists, names and data may not overlap one another, so the
// references read can never outnumber what the map holds and what is kept
// of a map is a small multiple of the map's own size. A damaged file gives a
// status, never an out-of-bounds read or an allocation larger than the file.
// Any thread (no shared state).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A reference's identity and attributes.
struct OktResInfo {
    uint32_t type = 0; // four-character code
    int16_t id = 0;
    uint8_t attributes = 0; // as stored, but 0x02 (changed) is cleared on reading and writing
    bool named = false;
    std::string name; // the counted name's bytes (at most 255) when named
};

// One resource of a whole file held in memory (tools and tests).
struct OktResItem : OktResInfo {
    std::vector<uint8_t> data;
};

// One reference as the map gives it, with where its data lie in the file.
struct OktResEntry : OktResInfo {
    uint64_t data_at = 0; // file offset of the first data byte; 0 when nothing was ever written
    uint32_t size = 0;    // data bytes (0 when nothing was written)

    bool stored() const { return data_at != 0; }
};

// The map header fields that a file keeps from one write to the next.
struct OktResMapInfo {
    uint32_t next_map_handle = 0; // written as read (0 in new files)
    uint16_t file_ref = 0;
    uint16_t map_attributes = 0;
};

// A whole file in memory. In map order: the types in the order of their first
// item, and within a type in reference order. The writer groups items by
// type in that order.
struct OktResFileModel : OktResMapInfo {
    std::vector<OktResItem> items;
};

// A file's map: every reference in map order (each type's references
// together, types in the order of the type list).
struct OktResFileMap : OktResMapInfo {
    std::vector<OktResEntry> entries;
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
    OverlappingLists, // two reference lists, or a list and the type entries, share bytes
    BadNameOffset,    // a name starts or ends outside the name list
    OverlappingNames, // two references share name bytes
    BadDataOffset,    // a resource's length or data lies outside the file
    OverlappingData,  // two resources claim the same bytes
    TooLarge,         // writing: an offset or count does not fit its field
    ReadFailed,       // the file's bytes could not be read
    WriteFailed,      // writing: the bytes could not be written
};

// Short English text for logs and tool messages.
const char* OktResFileStatusText(OktResFileStatus status);

constexpr size_t kOktResHeaderSize = 256;
constexpr size_t kOktResMapHeaderSize = 28; // up to and including the name list offset
constexpr size_t kOktResEmptyFileSize = kOktResHeaderSize + kOktResMapHeaderSize + 2; // 286
constexpr uint32_t kOktResNoData = 0xFFFFFF; // data offset of a resource never written

// Where the codec reads a file's bytes: the whole file in memory, or an open
// file read where needed.
class OktResSource {
  public:
    virtual uint64_t size() const = 0;
    // The `n` bytes at `offset` (offset + n <= size()) into `out`; false
    // when they could not all be read.
    virtual bool read(uint64_t offset, void* out, size_t n) = 0;

  protected:
    ~OktResSource() = default;
};

// Where the writer puts a file's bytes, in order.
class OktResSink {
  public:
    // False when not all bytes could be written.
    virtual bool write(const void* bytes, size_t n) = 0;

  protected:
    ~OktResSink() = default;
};

// What the writer writes: the resources in map order, each type's resources
// one after another (a type that comes back after another type gets a second
// type entry), with their data sizes; the data are asked for once each, in
// that order, when the writer reaches them.
class OktResContent {
  public:
    virtual size_t count() const = 0;
    virtual const OktResInfo& info(size_t index) const = 0;
    virtual uint32_t size(size_t index) const = 0;
    // Exactly size(index) bytes of data into `sink`; false when they could
    // not be had or written.
    virtual bool write_data(size_t index, OktResSink& sink) = 0;

  protected:
    ~OktResContent() = default;
};

// Reads and checks the map of the file `source` holds, with the place and
// size of every resource's data. Fills `out` and returns Ok, or returns why
// not and leaves `out` as it was. A reference whose data offset is
// kOktResNoData reads as one with no data.
[[nodiscard]] OktResFileStatus OktReadResMap(OktResSource& source, OktResFileMap& out);

// The same for the bytes of a whole file, with every resource's data copied.
[[nodiscard]] OktResFileStatus OktParseResFile(const uint8_t* bytes, size_t size, OktResFileModel& out);

// Copies `size` bytes at `offset` of `from` to `to` through a bounded buffer.
[[nodiscard]] bool OktCopyResData(OktResSource& from, uint64_t offset, uint32_t size, OktResSink& to);

// Writes the file for `content`, compacted: the header, the data area right
// after it in map order, then the map with the names in reference order and
// the changed bits cleared. TooLarge before anything is written when a field
// would overflow; ReadFailed or WriteFailed when `content` or `sink` fails
// (the sink then holds an incomplete file). On Ok, `data_at` (when not null)
// receives each resource's new data offset as OktResEntry::data_at has it.
[[nodiscard]] OktResFileStatus OktWriteResFile(const OktResMapInfo& map, OktResContent& content,
                                               OktResSink& sink, std::vector<uint64_t>* data_at);

// The file's bytes for `model` as OktWriteResFile lays them out, the items
// grouped by type in the order of each type's first item. TooLarge (and
// `out` as it was) when a field would overflow.
[[nodiscard]] OktResFileStatus OktSerializeResFile(const OktResFileModel& model, std::vector<uint8_t>& out);
