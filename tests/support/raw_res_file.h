// tests/support/raw_res_file.h: resource files written field by field, for
// the maps a writer never makes (shared lists and names, huge types).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Type entries {type, count - 1, list offset from the type list} and
// references {id, name offset, attributes and data offset}.
struct RawResType {
    uint32_t type;
    uint16_t count_minus_one;
    uint16_t list;
};
struct RawResRef {
    int16_t id;
    uint16_t name;
    uint32_t attributes_and_offset;
};

// Header, then the map: the type entries, the references and the names, in
// that order; no data area. The name list offset is stored as its low 16
// bits, as a file with more references than a writer can place would.
inline std::vector<uint8_t> raw_res_file(const std::vector<RawResType>& types,
                                         const std::vector<RawResRef>& refs,
                                         const std::vector<uint8_t>& names)
{
    const size_t nameList = 30 + 8 * types.size() + 12 * refs.size();
    const size_t mapLength = nameList + names.size();
    std::vector<uint8_t> b(256 + mapLength, 0);
    size_t at = 0;
    const auto put = [&](uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            b[at++] = uint8_t(v >> (8 * i));
    };
    for (const size_t header : {size_t(0), size_t(256)}) {
        at = header;
        put(256, 4);
        put(256, 4);
        put(0, 4);
        put(uint32_t(mapLength), 4);
    }
    at = 256 + 24;
    put(28, 2);
    put(uint32_t(nameList), 2);
    put(uint32_t(types.size() - 1), 2);
    for (const RawResType& t : types) {
        put(t.type, 4);
        put(t.count_minus_one, 2);
        put(t.list, 2);
    }
    for (const RawResRef& r : refs) {
        put(uint16_t(r.id), 2);
        put(r.name, 2);
        put(r.attributes_and_offset, 4);
        put(0, 4);
    }
    std::copy(names.begin(), names.end(), b.begin() + std::ptrdiff_t(at));
    return b;
}

// One type of `count` (at most 65535) unnamed references without data, ids
// 0, 1, 2 ... as 16-bit values.
inline std::vector<uint8_t> raw_res_file_one_type(uint32_t type, size_t count)
{
    std::vector<RawResRef> refs;
    for (size_t r = 0; r < count; ++r)
        refs.push_back({int16_t(r), 0xFFFF, 0x00FFFFFF});
    return raw_res_file({{type, uint16_t(count - 1), 10}}, refs, {});
}

// A 14 KB file whose 200 types all point at one list of 1000 references that
// all point at one 255-byte name: read as it claims, 200,000 named resources.
inline std::vector<uint8_t> raw_res_file_shared_list_bomb()
{
    constexpr size_t kTypes = 200, kRefs = 1000;
    std::vector<RawResType> types;
    for (size_t t = 0; t < kTypes; ++t)
        types.push_back({uint32_t(0x41414141 + t), uint16_t(kRefs - 1), uint16_t(2 + 8 * kTypes)});
    std::vector<RawResRef> refs;
    for (size_t r = 0; r < kRefs; ++r)
        refs.push_back({int16_t(r), 0, 0x00FFFFFF});
    std::vector<uint8_t> names(256, 'n');
    names[0] = 255;
    return raw_res_file(types, refs, names);
}
