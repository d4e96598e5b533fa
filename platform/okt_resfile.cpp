#include "platform/okt_resfile.h"

#include <algorithm>
#include <utility>

namespace {

uint16_t load16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t load32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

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

constexpr size_t kTypeEntrySize = 8;
constexpr size_t kRefEntrySize = 12;
constexpr uint16_t kNoName = 0xFFFF;
constexpr uint8_t kChangedBit = 0x02;

struct Span {
    uint64_t begin, end;
};

// The parse state: the whole file and the map inside it, with every offset
// already known to lie inside what was read.
struct MapView {
    const uint8_t* file;
    uint64_t file_size;
    uint64_t data_offset;
    const uint8_t* map;
    uint64_t map_length;
    uint64_t type_list;
    uint64_t name_list;
};

OktResFileStatus read_name(const MapView& v, uint16_t offset, OktResItem& item)
{
    if (offset == kNoName)
        return OktResFileStatus::Ok;
    const uint64_t at = v.name_list + offset;
    if (at >= v.map_length || at + 1 + v.map[at] > v.map_length)
        return OktResFileStatus::BadNameOffset;
    item.named = true;
    item.name.assign(reinterpret_cast<const char*>(v.map + at + 1), v.map[at]);
    return OktResFileStatus::Ok;
}

OktResFileStatus read_data(const MapView& v, uint32_t relative, OktResItem& item, std::vector<Span>& spans)
{
    if (relative == kOktResNoData)
        return OktResFileStatus::Ok;
    const uint64_t at = v.data_offset + relative;
    if (at + 4 > v.file_size)
        return OktResFileStatus::BadDataOffset;
    const uint64_t length = load32(v.file + at);
    if (length > v.file_size - at - 4)
        return OktResFileStatus::BadDataOffset;
    spans.push_back({at, at + 4 + length});
    item.data.assign(v.file + at + 4, v.file + at + 4 + length);
    return OktResFileStatus::Ok;
}

OktResFileStatus read_type(const MapView& v, const uint8_t* entry, std::vector<OktResItem>& items,
                           std::vector<Span>& spans)
{
    const uint32_t type = load32(entry);
    const uint64_t count = uint16_t(load16(entry + 4) + 1);
    const uint64_t list = v.type_list + load16(entry + 6);
    if (list + count * kRefEntrySize > v.map_length)
        return OktResFileStatus::BadReferenceList;
    for (uint64_t r = 0; r < count; ++r) {
        const uint8_t* ref = v.map + list + r * kRefEntrySize;
        OktResItem item;
        item.type = type;
        item.id = int16_t(load16(ref));
        const uint32_t attrAndOffset = load32(ref + 4);
        item.attributes = uint8_t(attrAndOffset >> 24);
        OktResFileStatus status = read_name(v, load16(ref + 2), item);
        if (status == OktResFileStatus::Ok)
            status = read_data(v, attrAndOffset & 0xFFFFFF, item, spans);
        if (status != OktResFileStatus::Ok)
            return status;
        items.push_back(std::move(item));
    }
    return OktResFileStatus::Ok;
}

bool spans_overlap(std::vector<Span>& spans)
{
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].begin < spans[i - 1].end)
            return true;
    return false;
}

// Checks the header and locates the map; fills everything in `v` but the lists.
OktResFileStatus locate_map(const uint8_t* bytes, size_t size, MapView& v)
{
    if (size < kOktResHeaderSize)
        return OktResFileStatus::TruncatedHeader;
    v.file = bytes;
    v.file_size = size;
    v.data_offset = load32(bytes);
    const uint64_t mapOffset = load32(bytes + 4);
    const uint64_t dataLength = load32(bytes + 8);
    v.map_length = load32(bytes + 12);
    if (v.data_offset < kOktResHeaderSize || v.data_offset + dataLength > size)
        return OktResFileStatus::DataOutOfRange;
    if (v.map_length < kOktResMapHeaderSize + 2)
        return OktResFileStatus::MapTooShort;
    if (mapOffset < kOktResHeaderSize || mapOffset + v.map_length > size)
        return OktResFileStatus::MapOutOfRange;
    const bool overlaps = mapOffset < v.data_offset + dataLength && v.data_offset < mapOffset + v.map_length;
    if (dataLength != 0 && overlaps)
        return OktResFileStatus::MapOutOfRange;
    v.map = bytes + mapOffset;
    return OktResFileStatus::Ok;
}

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
    case OktResFileStatus::BadNameOffset:
        return "a name lies outside the name list";
    case OktResFileStatus::BadDataOffset:
        return "a resource's data lies outside the file";
    case OktResFileStatus::OverlappingData:
        return "two resources share data bytes";
    case OktResFileStatus::TooLarge:
        return "the resources do not fit the file layout";
    }
    return "unknown status";
}

OktResFileStatus OktParseResFile(const uint8_t* bytes, size_t size, OktResFileModel& out)
{
    MapView v{};
    OktResFileStatus status = locate_map(bytes, size, v);
    if (status != OktResFileStatus::Ok)
        return status;
    v.type_list = load16(v.map + 24);
    v.name_list = load16(v.map + 26);
    if (v.type_list + 2 > v.map_length || v.name_list > v.map_length)
        return OktResFileStatus::BadListOffset;
    const uint64_t types = uint16_t(load16(v.map + v.type_list) + 1);
    if (v.type_list + 2 + types * kTypeEntrySize > v.map_length)
        return OktResFileStatus::TooManyTypes;

    OktResFileModel model;
    model.next_map_handle = load32(v.map + 16);
    model.file_ref = load16(v.map + 20);
    model.map_attributes = load16(v.map + 22);
    std::vector<Span> spans;
    for (uint64_t t = 0; t < types; ++t) {
        status = read_type(v, v.map + v.type_list + 2 + t * kTypeEntrySize, model.items, spans);
        if (status != OktResFileStatus::Ok)
            return status;
    }
    // Overlaps are refused so that the copies made here never add up to more
    // than the file itself.
    if (spans_overlap(spans))
        return OktResFileStatus::OverlappingData;
    out = std::move(model);
    return OktResFileStatus::Ok;
}

namespace {

struct TypeGroup {
    uint32_t type;
    std::vector<const OktResItem*> items;
};

std::vector<TypeGroup> group_by_type(const OktResFileModel& model)
{
    std::vector<TypeGroup> groups;
    for (const OktResItem& item : model.items) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const TypeGroup& g) { return g.type == item.type; });
        if (it == groups.end())
            it = groups.insert(groups.end(), TypeGroup{item.type, {}});
        it->items.push_back(&item);
    }
    return groups;
}

struct Sizes {
    uint64_t data = 0, names = 0, refs = 0;
};

bool measure(const OktResFileModel& model, size_t typeCount, Sizes& s)
{
    for (const OktResItem& item : model.items) {
        if (item.named && item.name.size() > 255)
            return false;
        if (s.data >= kOktResNoData) // this item's offset would not fit 24 bits
            return false;
        s.data += 4 + item.data.size();
        s.names += item.named ? 1 + item.name.size() : 0;
        ++s.refs;
    }
    const uint64_t nameList = kOktResMapHeaderSize + 2 + kTypeEntrySize * typeCount + kRefEntrySize * s.refs;
    // The last name must start at an offset below the "no name" value.
    return typeCount <= 0xFFFF && nameList <= 0xFFFF && s.names <= 0xFFFF &&
           s.data <= 0xFFFFFFFFu - kOktResHeaderSize - (nameList + s.names);
}

void write_header(uint8_t* p, uint32_t mapOffset, uint32_t dataLength, uint32_t mapLength)
{
    put32(p, kOktResHeaderSize);
    put32(p + 4, mapOffset);
    put32(p + 8, dataLength);
    put32(p + 12, mapLength);
}

} // namespace

OktResFileStatus OktSerializeResFile(const OktResFileModel& model, std::vector<uint8_t>& out)
{
    const std::vector<TypeGroup> groups = group_by_type(model);
    Sizes s;
    if (!measure(model, groups.size(), s))
        return OktResFileStatus::TooLarge;
    const uint32_t typesBytes = uint32_t(2 + kTypeEntrySize * groups.size());
    const uint32_t nameList = uint32_t(kOktResMapHeaderSize + typesBytes + kRefEntrySize * s.refs);
    const uint32_t mapLength = uint32_t(nameList + s.names);
    const uint32_t dataLength = uint32_t(s.data);
    const uint32_t mapOffset = uint32_t(kOktResHeaderSize + dataLength);

    std::vector<uint8_t> bytes(kOktResHeaderSize, 0);
    write_header(bytes.data(), mapOffset, dataLength, mapLength);
    bytes.reserve(size_t(mapOffset) + mapLength);
    std::vector<uint32_t> dataOffsets; // per item, in group order
    for (const TypeGroup& g : groups)
        for (const OktResItem* item : g.items) {
            dataOffsets.push_back(uint32_t(bytes.size() - kOktResHeaderSize));
            store32(bytes, uint32_t(item->data.size()));
            bytes.insert(bytes.end(), item->data.begin(), item->data.end());
        }

    const std::vector<uint8_t> headerCopy(bytes.begin(), bytes.begin() + 16);
    bytes.insert(bytes.end(), headerCopy.begin(), headerCopy.end());
    store32(bytes, model.next_map_handle);
    store16(bytes, model.file_ref);
    store16(bytes, model.map_attributes);
    store16(bytes, kOktResMapHeaderSize);
    store16(bytes, nameList);
    store16(bytes, uint32_t(groups.size() - 1) & 0xFFFF);
    uint32_t refList = typesBytes;
    for (const TypeGroup& g : groups) {
        store32(bytes, g.type);
        store16(bytes, uint32_t(g.items.size() - 1));
        store16(bytes, refList);
        refList += uint32_t(kRefEntrySize * g.items.size());
    }
    uint32_t nameOffset = 0;
    size_t index = 0;
    for (const TypeGroup& g : groups)
        for (const OktResItem* item : g.items) {
            store16(bytes, uint16_t(item->id));
            store16(bytes, item->named ? nameOffset : kNoName);
            const uint8_t attributes = item->attributes & ~kChangedBit;
            store32(bytes, (uint32_t(attributes) << 24) | dataOffsets[index++]);
            store32(bytes, 0);
            nameOffset += item->named ? uint32_t(1 + item->name.size()) : 0;
        }
    for (const TypeGroup& g : groups)
        for (const OktResItem* item : g.items)
            if (item->named) {
                bytes.push_back(uint8_t(item->name.size()));
                bytes.insert(bytes.end(), item->name.begin(), item->name.end());
            }
    out = std::move(bytes);
    return OktResFileStatus::Ok;
}
