/*
 * Reads, checks and writes big-endian files of typed resources. Reading works through one shared
 * MapView: the header and map are loaded and bounds-checked, then the type list, then each
 * reference with its name and data length, and last the collected name and data ranges are tested
 * for overlap; the output is assigned after all of that has passed. Writing plans the whole layout
 * first, so a file that does not fit is refused before the first byte, then sends header, data and
 * map in one forward pass. The in-memory entry points reuse both paths through small source,
 * content and sink adapters.
 */
#include "platform/okt_resfile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace {

uint16_t load16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t load32(const uint8_t* p)
{
    // The casts keep the shifts unsigned; a first byte of 0x80 or more would otherwise reach the
    // sign bit of int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Keeps the low 16 bits and drops the rest without a sign (0x12345 is stored as 23 45), so callers
// check the range beforehand.
void store16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void store32(std::vector<uint8_t>& out, uint32_t v)
{
    store16(out, v >> 16);
    store16(out, v & 0xFFFF);
}

void put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Type (4), references - 1 (2), list offset (2).
constexpr size_t kTypeEntrySize = 8;
// Id (2), name offset (2), attributes and data offset (4), handle (4).
constexpr size_t kRefEntrySize = 12;
constexpr uint16_t kNoName = 0xFFFF;
constexpr uint8_t kChangedBit = 0x02;

// Half-open byte ranges, of the map or of the file.
struct Span {
    // 64 bits wide, so sums of 32-bit file fields cannot wrap before they are compared.
    uint64_t begin, end;
};

// Sorts `spans` in place, so the caller's order is lost. Comparing neighbours is enough: if a
// later span begins before this one ends, so does the one right after it. Touching spans such as
// [28, 38) and [38, 50) do not overlap.
bool spans_overlap(std::vector<Span>& spans)
{
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].begin < spans[i - 1].end)
            return true;
    return false;
}

// The parse state: the file, its map read into memory, and the list offsets,
// each already known to lie inside what was read.
struct MapView {
    // Not owned; it has to outlive the view.
    OktResSource* source;
    // The length words are read through a small window: the data of a file
    // written here lie in map order, so one read serves many small resources,
    // and the window never reads more than a page beyond a word it needs.
    std::array<uint8_t, 4096> window;
    // Window_at and window_size name the file range the window holds. Size 0 means nothing is
    // loaded, so the first lookup always misses.
    uint64_t window_at = 0;
    size_t window_size = 0;
    uint64_t data_offset;
    std::vector<uint8_t> map;
    uint64_t type_list;
    uint64_t name_list;
    std::vector<Span> name_spans; // map offsets
    std::vector<Span> data_spans; // file offsets, length word included
};

// A type list entry decoded: the count is the true number of references, and the list offset is
// counted from the map start instead of the type list.
struct TypeEntry {
    uint32_t type;
    uint64_t count;
    uint64_t list; // map offset of the first reference
};

// Checks the header and reads the map; fills everything in `v` but the lists.
OktResFileStatus read_map_block(OktResSource& source, MapView& v)
{
    const uint64_t size = source.size();
    if (size < kOktResHeaderSize)
        return OktResFileStatus::TruncatedHeader;
    uint8_t header[16];
    if (!source.read(0, header, sizeof header))
        return OktResFileStatus::ReadFailed;
    v.source = &source;
    // Widened to 64 bits here, so the offset + length sums below cannot wrap past the size checks.
    v.data_offset = load32(header);
    const uint64_t mapOffset = load32(header + 4);
    const uint64_t dataLength = load32(header + 8);
    const uint64_t mapLength = load32(header + 12);
    if (v.data_offset < kOktResHeaderSize || v.data_offset + dataLength > size)
        return OktResFileStatus::DataOutOfRange;
    // The extra 2 bytes are the type count word. From here on the fixed map fields can be read
    // without further checks.
    if (mapLength < kOktResMapHeaderSize + 2)
        return OktResFileStatus::MapTooShort;
    if (mapOffset < kOktResHeaderSize || mapOffset + mapLength > size)
        return OktResFileStatus::MapOutOfRange;
    // Half-open ranges: data in [256, 300) and a map starting at 300 do not overlap. With no data
    // the offset may point anywhere in the file, even into the map, since no byte is shared.
    const bool overlaps = mapOffset < v.data_offset + dataLength && v.data_offset < mapOffset + mapLength;
    if (dataLength != 0 && overlaps)
        return OktResFileStatus::MapOutOfRange;
    // The map lies inside the file, so this block is never larger than the file.
    v.map.resize(size_t(mapLength));
    if (!source.read(mapOffset, v.map.data(), v.map.size()))
        return OktResFileStatus::ReadFailed;
    return OktResFileStatus::Ok;
}

// The type entries, each reference list inside the map and no two lists (nor
// a list and the type entries) sharing bytes: then the references together
// take no more room than the map has, whatever the counts say.
OktResFileStatus read_type_list(const MapView& v, std::vector<TypeEntry>& types)
{
    const uint64_t mapLength = v.map.size();
    // The file stores the count minus one, so 0xFFFF wraps to 0: a file with no types. The caller
    // has already checked that this word lies in the map.
    const uint64_t count = uint16_t(load16(v.map.data() + v.type_list) + 1);
    const uint64_t entriesEnd = v.type_list + 2 + count * kTypeEntrySize;
    if (entriesEnd > mapLength)
        return OktResFileStatus::TooManyTypes;
    std::vector<Span> lists;
    // The type entries take part in the overlap test too, so no reference list can reinterpret
    // them as references.
    lists.push_back({v.type_list, entriesEnd});
    types.reserve(size_t(count));
    for (uint64_t t = 0; t < count; ++t) {
        const uint8_t* entry = v.map.data() + v.type_list + 2 + t * kTypeEntrySize;
        // As with the types, a stored 0xFFFF means no references. The list offset counts from the
        // type list: with the type list at 28 and a stored offset of 10, the references begin at
        // map byte 38.
        const TypeEntry e{load32(entry), uint64_t(uint16_t(load16(entry + 4) + 1)),
                          v.type_list + load16(entry + 6)};
        if (e.list + e.count * kRefEntrySize > mapLength)
            return OktResFileStatus::BadReferenceList;
        lists.push_back({e.list, e.list + e.count * kRefEntrySize});
        types.push_back(e);
    }
    // Tested before the caller adds up the counts and reserves room for them.
    return spans_overlap(lists) ? OktResFileStatus::OverlappingLists : OktResFileStatus::Ok;
}

// Fills in the entry's name and records the bytes it takes. An entry without a name passes and
// stays unnamed.
OktResFileStatus read_name(MapView& v, uint16_t offset, OktResEntry& entry)
{
    if (offset == kNoName)
        return OktResFileStatus::Ok;
    const uint64_t at = v.name_list + offset;
    // The first test has to come first: it makes the count byte at `at` readable for the second.
    if (at >= v.map.size() || at + 1 + v.map[at] > v.map.size())
        return OktResFileStatus::BadNameOffset;
    // The count byte belongs to the range, so even two empty names at the same offset count as
    // shared.
    v.name_spans.push_back({at, at + 1 + v.map[at]});
    entry.named = true;
    entry.name.assign(reinterpret_cast<const char*>(v.map.data() + at + 1), v.map[at]);
    return OktResFileStatus::Ok;
}

// Finds a resource's size from the length word in front of its data, without reading the data
// themselves. A reference with no data passes with offset and size left at 0.
OktResFileStatus read_data_length(MapView& v, uint32_t relative, OktResEntry& entry)
{
    if (relative == kOktResNoData)
        return OktResFileStatus::Ok;
    const uint64_t fileSize = v.source->size();
    const uint64_t at = v.data_offset + relative;
    if (at + 4 > fileSize)
        return OktResFileStatus::BadDataOffset;
    // The window serves only when all four bytes of the word are inside it; a word straddling its
    // end causes a new read starting at the word.
    if (at < v.window_at || at + 4 > v.window_at + v.window_size) {
        // Cut short near the end of the file, but at least 4 because of the check above.
        const size_t n = size_t(std::min<uint64_t>(v.window.size(), fileSize - at));
        if (!v.source->read(at, v.window.data(), n))
            return OktResFileStatus::ReadFailed;
        v.window_at = at;
        v.window_size = n;
    }
    const uint64_t length = load32(v.window.data() + (at - v.window_at));
    // The subtraction cannot go below zero, since at + 4 <= fileSize was checked above.
    if (length > fileSize - at - 4)
        return OktResFileStatus::BadDataOffset;
    // The length word is included, so empty resources still take 4 bytes and cannot share an
    // offset.
    v.data_spans.push_back({at, at + 4 + length});
    // At least 260, because the data offset is at least 256; a stored resource of size 0 therefore
    // still differs from one never written.
    entry.data_at = at + 4;
    entry.size = uint32_t(length);
    return OktResFileStatus::Ok;
}

// Appends the type's references in list order and stops at the first bad one. The list already
// lies inside the map, so the reads need no check here; the handle in the last 4 bytes is ignored.
OktResFileStatus read_references(MapView& v, const TypeEntry& type, std::vector<OktResEntry>& entries)
{
    for (uint64_t r = 0; r < type.count; ++r) {
        const uint8_t* ref = v.map.data() + type.list + r * kRefEntrySize;
        OktResEntry entry;
        entry.type = type.type;
        entry.id = int16_t(load16(ref));
        // One word holds both: 0x22000010 gives attributes 0x22, kept as 0x20 once the changed bit
        // is cleared, and data offset 0x10.
        const uint32_t attrAndOffset = load32(ref + 4);
        // The changed bit marks an edit of this session: stored, it would
        // make an untouched file look as if it had changes to write.
        entry.attributes = uint8_t(attrAndOffset >> 24) & ~kChangedBit;
        OktResFileStatus status = read_name(v, load16(ref + 2), entry);
        if (status == OktResFileStatus::Ok)
            status = read_data_length(v, attrAndOffset & 0xFFFFFF, entry);
        if (status != OktResFileStatus::Ok)
            return status;
        entries.push_back(std::move(entry));
    }
    return OktResFileStatus::Ok;
}

// Serves a caller's buffer as a source without copying it; the buffer has to outlive the object.
class MemorySource final : public OktResSource {
  public:
    MemorySource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* out, size_t n) override
    {
        // Compares by subtraction, since offset + n could wrap for a huge offset.
        if (offset > size_ || n > size_ - offset)
            return false;
        std::memcpy(out, bytes_ + offset, n);
        return true;
    }

  private:
    const uint8_t* bytes_;
    size_t size_;
};

} // namespace

const char* OktResFileStatusText(OktResFileStatus status)
{
    switch (status) {
    case OktResFileStatus::Ok:
        return "no error";
    case OktResFileStatus::TruncatedHeader:
        return "the header is incomplete";
    case OktResFileStatus::DataOutOfRange:
        return "the data area lies outside the file";
    case OktResFileStatus::MapOutOfRange:
        return "the map lies outside the file or over the data";
    case OktResFileStatus::MapTooShort:
        return "the map is too short";
    case OktResFileStatus::BadListOffset:
        return "a list offset lies outside the map";
    case OktResFileStatus::TooManyTypes:
        return "the type list runs past the map";
    case OktResFileStatus::BadReferenceList:
        return "a reference list runs past the map";
    case OktResFileStatus::OverlappingLists:
        return "two reference lists share bytes";
    case OktResFileStatus::BadNameOffset:
        return "a name lies outside the name list";
    case OktResFileStatus::OverlappingNames:
        return "two resources share name bytes";
    case OktResFileStatus::BadDataOffset:
        return "a resource's data lies outside the file";
    case OktResFileStatus::OverlappingData:
        return "two resources share data bytes";
    case OktResFileStatus::TooLarge:
        return "the resources do not fit the file layout";
    case OktResFileStatus::ReadFailed:
        return "the file could not be read";
    case OktResFileStatus::WriteFailed:
        return "the file could not be written";
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, which
    // lets compilers warn when a new status lacks a text.
    return "unknown status";
}

OktResFileStatus OktReadResMap(OktResSource& source, OktResFileMap& out)
{
    MapView v{};
    OktResFileStatus status = read_map_block(source, v);
    if (status != OktResFileStatus::Ok)
        return status;
    // Both offsets count from the map start.
    v.type_list = load16(v.map.data() + 24);
    v.name_list = load16(v.map.data() + 26);
    // The type list needs room for its count word, while the name list may start exactly at the
    // map's end, as in a file without names.
    if (v.type_list + 2 > v.map.size() || v.name_list > v.map.size())
        return OktResFileStatus::BadListOffset;
    std::vector<TypeEntry> types;
    status = read_type_list(v, types);
    if (status != OktResFileStatus::Ok)
        return status;

    OktResFileMap map;
    map.next_map_handle = load32(v.map.data() + 16);
    map.file_ref = load16(v.map.data() + 20);
    map.map_attributes = load16(v.map.data() + 22);
    uint64_t references = 0;
    // Safe to sum and reserve only after read_type_list has bounded the lists and found them
    // disjoint.
    for (const TypeEntry& t : types)
        references += t.count;
    map.entries.reserve(size_t(references)); // at most a twelfth of the map: the lists do not overlap
    for (const TypeEntry& t : types) {
        status = read_references(v, t, map.entries);
        if (status != OktResFileStatus::Ok)
            return status;
    }
    // Shared names and data are refused too, so that what the callers copy
    // never adds up to more than the file itself.
    if (spans_overlap(v.name_spans))
        return OktResFileStatus::OverlappingNames;
    // Runs last because the spans are complete only when every type's references have been read.
    if (spans_overlap(v.data_spans))
        return OktResFileStatus::OverlappingData;
    // The only assignment to `out`, so each failure above leaves it unchanged.
    out = std::move(map);
    return OktResFileStatus::Ok;
}

OktResFileStatus OktParseResFile(const uint8_t* bytes, size_t size, OktResFileModel& out)
{
    MemorySource source(bytes, size);
    OktResFileMap map;
    const OktResFileStatus status = OktReadResMap(source, map);
    if (status != OktResFileStatus::Ok)
        return status;
    OktResFileModel model;
    // Copies just the base part, the three map fields; the entries are converted one by one below.
    static_cast<OktResMapInfo&>(model) = map;
    model.items.reserve(map.entries.size());
    for (OktResEntry& entry : map.entries) {
        OktResItem item;
        // Moves only the OktResInfo part, so data_at and size are still valid on the next line.
        static_cast<OktResInfo&>(item) = std::move(entry);
        // The map reader has checked this range against the file. A resource never written has
        // offset and size 0 and gets empty data, as does a stored one of size 0.
        item.data.assign(bytes + entry.data_at, bytes + entry.data_at + entry.size);
        model.items.push_back(std::move(item));
    }
    out = std::move(model);
    return OktResFileStatus::Ok;
}

// Alternates reads and writes of at most 64 KiB: 150000 bytes go as 65536, 65536 and 18928. Size 0
// succeeds without touching either side. On false, `to` may already hold the earlier chunks, and
// the result does not tell which side failed.
bool OktCopyResData(OktResSource& from, uint64_t offset, uint32_t size, OktResSink& to)
{
    constexpr uint32_t kChunk = 65536;
    std::vector<uint8_t> buffer(std::min(size, kChunk));
    for (uint32_t done = 0; done < size;) {
        const uint32_t n = std::min(size - done, kChunk);
        if (!from.read(offset + done, buffer.data(), n) || !to.write(buffer.data(), n))
            return false;
        done += n;
    }
    return true;
}

namespace {

// The layout of a file about to be written: where each resource's data go
// (relative to the data area) and the map's bytes.
struct Layout {
    std::vector<uint32_t> data_offsets;
    // Length words included.
    uint64_t data_length = 0;
    std::vector<uint8_t> map;
};

// Runs of one type in content order: each becomes one type entry.
std::vector<std::pair<uint32_t, size_t>> type_runs(OktResContent& content)
{
    std::vector<std::pair<uint32_t, size_t>> runs;
    for (size_t i = 0; i < content.count(); ++i) {
        const uint32_t type = content.info(i).type;
        // Only the last run is compared: types A, A, B, A give (A, 2), (B, 1), (A, 1).
        if (runs.empty() || runs.back().first != type)
            runs.push_back({type, 0});
        ++runs.back().second;
    }
    return runs;
}

// Sizes everything first, then builds the map, because the list offsets come before the lists they
// point to. False when a field would overflow. `content` is walked several times, here and by the
// writer, so its count, infos and sizes must not change in between.
bool plan(const OktResMapInfo& info, OktResContent& content, Layout& out)
{
    const auto runs = type_runs(content);
    const size_t count = content.count();
    uint64_t names = 0;
    out.data_offsets.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const OktResInfo& r = content.info(i);
        // Only where an item starts has to fit 24 bits, so the last one may run far beyond. The
        // offset equal to kOktResNoData is refused too, as it would read back as no data.
        if ((r.named && r.name.size() > 255) || out.data_length >= kOktResNoData)
            return false; // the name, or this item's 24-bit data offset, does not fit
        out.data_offsets.push_back(uint32_t(out.data_length));
        // Sizes 10 and 5 give offsets 0 and 14 and a data length of 23.
        out.data_length += 4 + uint64_t(content.size(i));
        names += r.named ? 1 + r.name.size() : 0;
    }
    // Also the offset of the first reference list, which follows the type entries directly.
    const uint64_t typesBytes = 2 + kTypeEntrySize * runs.size();
    // One type with two resources: 28 + 10 + 24 puts the names at map byte 62. Keeping this within
    // 16 bits also bounds the reference counts and list offsets stored below.
    const uint64_t nameList = kOktResMapHeaderSize + typesBytes + kRefEntrySize * count;
    // The last name must start at an offset below the "no name" value.
    if (runs.size() > 0xFFFF || nameList > 0xFFFF || names > 0xFFFF ||
        out.data_length > 0xFFFFFFFFu - kOktResHeaderSize - (nameList + names))
        return false;

    std::vector<uint8_t>& m = out.map;
    m.assign(16, 0); // the header copy, filled in once the lengths are known
    store32(m, info.next_map_handle);
    store16(m, info.file_ref);
    store16(m, info.map_attributes);
    store16(m, kOktResMapHeaderSize);
    store16(m, uint32_t(nameList));
    // With no runs, 0 - 1 becomes 0xFFFF, which the reader turns back into zero types.
    store16(m, uint32_t(runs.size() - 1) & 0xFFFF);
    uint64_t refList = typesBytes;
    for (const auto& [type, n] : runs) {
        store32(m, type);
        store16(m, uint32_t(n - 1));
        store16(m, uint32_t(refList));
        refList += kRefEntrySize * n;
    }
    // Advances exactly as the names are appended in the last loop; both must visit the items in
    // the same order, or references would point at the wrong names.
    uint32_t nameOffset = 0;
    for (size_t i = 0; i < count; ++i) {
        const OktResInfo& r = content.info(i);
        store16(m, uint16_t(r.id));
        store16(m, r.named ? nameOffset : kNoName);
        const uint8_t attributes = r.attributes & ~kChangedBit;
        // The offset was checked above to be below 0xFFFFFF, so it cannot spill into the
        // attributes byte.
        store32(m, (uint32_t(attributes) << 24) | out.data_offsets[i]);
        store32(m, 0);
        nameOffset += r.named ? uint32_t(1 + r.name.size()) : 0;
    }
    for (size_t i = 0; i < count; ++i) {
        const OktResInfo& r = content.info(i);
        if (r.named) {
            m.push_back(uint8_t(r.name.size()));
            m.insert(m.end(), r.name.begin(), r.name.end());
        }
    }
    return true;
}

// Counts what passes, so that content giving more or fewer bytes than it
// announced is caught before the layout goes wrong.
class CountingSink final : public OktResSink {
  public:
    explicit CountingSink(OktResSink& to) : to_(to) {}
    bool write(const void* bytes, size_t n) override
    {
        // Counts bytes offered, including those of a failed write.
        written += n;
        // Failure sticks: after the first one nothing more reaches the target, even if the content
        // ignores the result and goes on writing.
        failed = failed || !to_.write(bytes, n);
        return !failed;
    }
    uint64_t written = 0;
    bool failed = false;

  private:
    OktResSink& to_;
};

} // namespace

OktResFileStatus OktWriteResFile(const OktResMapInfo& info, OktResContent& content, OktResSink& sink,
                                 std::vector<uint64_t>* data_at)
{
    Layout layout;
    if (!plan(info, content, layout))
        return OktResFileStatus::TooLarge;
    // The bytes after the four fields stay zero.
    uint8_t header[kOktResHeaderSize] = {};
    put32(header, kOktResHeaderSize);
    // The map follows the data area without a gap.
    put32(header + 4, uint32_t(kOktResHeaderSize + layout.data_length));
    put32(header + 8, uint32_t(layout.data_length));
    put32(header + 12, uint32_t(layout.map.size()));
    // Replaces the 16 zero bytes plan() left at the start of the map; it must happen before the
    // map is written.
    std::memcpy(layout.map.data(), header, 16);

    CountingSink out(sink);
    bool ok = out.write(header, sizeof header);
    for (size_t i = 0; ok && i < content.count(); ++i) {
        const uint32_t size = content.size(i);
        uint8_t length[4];
        put32(length, size);
        // Where the output has to stand after this item: a 10-byte resource begun at 256 ends at
        // 270.
        const uint64_t end = out.written + 4 + size;
        // The position is compared even when write_data reports success, since one byte too many
        // or too few would shift every later offset.
        ok = out.write(length, 4) && content.write_data(i, out) && out.written == end;
    }
    ok = ok && out.write(layout.map.data(), layout.map.size());
    // A failure the sink did not report came from the content: it returned false or gave the wrong
    // number of bytes.
    if (!ok)
        return out.failed ? OktResFileStatus::WriteFailed : OktResFileStatus::ReadFailed;
    // Reached only on success, so a failed write leaves the caller's list alone. The 4 skips the
    // length word: the first resource's data are at 260.
    if (data_at) {
        data_at->clear();
        for (const uint32_t offset : layout.data_offsets)
            data_at->push_back(kOktResHeaderSize + offset + 4);
    }
    return OktResFileStatus::Ok;
}

namespace {

// A whole model's items grouped by type, in the order of each type's first item.
class ModelContent final : public OktResContent {
  public:
    // Keeps a reference to the model, which has to outlive this object with its items unchanged:
    // order_ holds indices into them. Types A, B, A give the order 0, 2, 1.
    explicit ModelContent(const OktResFileModel& model) : model_(model)
    {
        std::unordered_map<uint32_t, size_t> group;
        std::vector<std::vector<size_t>> groups;
        for (size_t i = 0; i < model.items.size(); ++i) {
            // A type seen for the first time gets the next group number; a known one keeps its
            // own.
            const auto [it, added] = group.try_emplace(model.items[i].type, groups.size());
            if (added)
                groups.emplace_back();
            groups[it->second].push_back(i);
        }
        for (const auto& g : groups)
            order_.insert(order_.end(), g.begin(), g.end());
    }
    size_t count() const override { return order_.size(); }
    const OktResInfo& info(size_t index) const override { return item(index); }
    // Narrowing loses nothing here because OktSerializeResFile refuses larger items first.
    uint32_t size(size_t index) const override { return uint32_t(item(index).data.size()); }
    bool write_data(size_t index, OktResSink& sink) override
    {
        const std::vector<uint8_t>& data = item(index).data;
        return sink.write(data.data(), data.size());
    }

  private:
    const OktResItem& item(size_t index) const { return model_.items[order_[index]]; }

    const OktResFileModel& model_;
    std::vector<size_t> order_;
};

// Collects the file in memory. It reports no failure; running out of memory shows as an exception
// from the vector.
class VectorSink final : public OktResSink {
  public:
    bool write(const void* bytes, size_t n) override
    {
        const auto* p = static_cast<const uint8_t*>(bytes);
        bytes_.insert(bytes_.end(), p, p + n);
        return true;
    }
    std::vector<uint8_t> bytes_;
};

} // namespace

OktResFileStatus OktSerializeResFile(const OktResFileModel& model, std::vector<uint8_t>& out)
{
    // Has to run before the writer asks for sizes, which ModelContent gives in 32 bits: an item of
    // 4 GiB + 1 would otherwise announce 1 byte.
    for (const OktResItem& item : model.items)
        if (item.data.size() > 0xFFFFFFFFu)
            return OktResFileStatus::TooLarge;
    ModelContent content(model);
    VectorSink sink;
    const OktResFileStatus status = OktWriteResFile(model, content, sink, nullptr);
    // The bytes gather in the local sink first, so `out` keeps its contents when writing fails.
    if (status == OktResFileStatus::Ok)
        out = std::move(sink.bytes_);
    return status;
}
