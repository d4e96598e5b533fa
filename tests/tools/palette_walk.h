// tests/tools/palette_walk.h: a compiled 'P3PA' palette read back by its
// stored layout, independently of the compiler, with each object's type,
// flags, name and the command and state names its class keeps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_resfile.h"
#include "tests/support/temp_folder.h"

namespace palette_walk {

using Bytes = std::vector<uint8_t>;

// The resource file compiled at `path`; a failure to read it fails the test.
inline OktResFileModel compiled_file(const std::string& path)
{
    OktResFileModel m;
    const std::string bytes = read_file_bytes(path);
    EXPECT_EQ(OktParseResFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), m),
              OktResFileStatus::Ok)
        << path;
    return m;
}

inline int be16(const Bytes& b, size_t at)
{
    return int16_t(uint16_t(b[at] << 8 | b[at + 1]));
}

inline uint32_t be32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The counted text at `at` (its length byte as stored).
inline std::string counted(const Bytes& b, size_t at)
{
    return std::string(b.begin() + long(at) + 1, b.begin() + long(at) + 1 + b[at]);
}

// Per stored type code: the payload size, and the payload offsets of the
// command name and the state name (0 when the class has none).
struct ClassLayout {
    size_t payload, command, state;
};
inline const std::map<int, ClassLayout>& class_layouts()
{
    static const std::map<int, ClassLayout> layouts = {
        {1, {274, 0, 146}},   {2, {140, 0, 76}},    {3, {2, 0, 0}},       {4, {0, 0, 0}},
        {5, {0, 0, 0}},       {6, {214, 86, 150}},  {7, {264, 72, 136}},  {8, {222, 94, 158}},
        {9, {220, 92, 156}},  {11, {140, 0, 12}},   {12, {206, 78, 0}},   {13, {0, 0, 0}},
        {17, {198, 70, 134}}, {18, {138, 0, 0}},    {19, {130, 66, 0}},   {20, {258, 0, 130}},
        {21, {132, 0, 66}},   {22, {208, 80, 144}}, {23, {202, 74, 138}}, {24, {138, 0, 74}},
        {25, {0, 0, 0}},      {26, {28, 0, 0}},     {27, {200, 72, 136}}, {29, {132, 4, 68}},
        {30, {142, 0, 76}},
    };
    return layouts;
}

struct StoredObject {
    size_t at = 0; // the header's offset
    int id = 0, type = 0, state = 0;
    uint32_t flags = 0;
    std::string name, command, state_name;
};

struct StoredGroup {
    int first = 0, count = 0, flags = 0, number = 0;
    std::string command;
};

struct StoredLevel {
    int number = 0; // a state's number; 0 for the palette itself
    int width = 0, height = 0, closed_height = 0;
    std::string name;
    std::vector<StoredGroup> groups;
    std::vector<StoredObject> objects;
};

struct StoredPalette {
    bool whole = false; // every record was there and nothing follows them
    StoredLevel palette;
    int current_state = 0;
    std::vector<StoredLevel> states;
};

// Reads `count` groups and then `objects` objects at `at` into `level`;
// false when a record runs past the end or a type code has no class.
inline bool read_level(const Bytes& b, size_t& at, int groups, int objects, StoredLevel& level)
{
    for (int k = 0; k < groups; ++k, at += 154) {
        if (groups < 0 || at + 154 > b.size())
            return false;
        level.groups.push_back({be16(b, at + 10), be16(b, at + 12), be16(b, at + 14) & 0xFFFF,
                                be16(b, at + 24), counted(b, at + 26)});
    }
    for (int k = 0; k < objects; ++k) {
        if (at + 76 > b.size())
            return false;
        StoredObject o;
        o.at = at;
        o.id = be16(b, at);
        o.type = be16(b, at + 2);
        o.flags = be32(b, at + 4);
        o.state = be16(b, at + 8);
        o.name = counted(b, at + 44);
        const auto layout = class_layouts().find(o.type);
        if (layout == class_layouts().end() || at + 76 + layout->second.payload > b.size())
            return false;
        const size_t payload = at + 76;
        if (layout->second.command != 0)
            o.command = counted(b, payload + layout->second.command);
        if (layout->second.state != 0)
            o.state_name = counted(b, payload + layout->second.state);
        level.objects.push_back(o);
        at = payload + layout->second.payload;
    }
    return objects >= 0 && groups >= 0;
}

inline StoredPalette walk_palette(const Bytes& b)
{
    StoredPalette p;
    if (b.size() < 146)
        return p;
    p.palette.number = be16(b, 8);
    p.palette.name = counted(b, 66);
    p.palette.width = be16(b, 132);
    p.palette.closed_height = be16(b, 134);
    p.palette.height = be16(b, 136);
    p.current_state = be16(b, 56);
    size_t at = 146;
    if (!read_level(b, at, be16(b, 54), be16(b, 34), p.palette))
        return p;
    for (int s = 0; s < be16(b, 44); ++s) {
        if (at + 120 > b.size())
            return p;
        StoredLevel state;
        state.number = be16(b, at + 8);
        state.name = counted(b, at + 38);
        state.width = be16(b, at + 104);
        state.closed_height = be16(b, at + 106);
        state.height = be16(b, at + 108);
        const int groups = be16(b, at + 18), objects = be16(b, at + 32);
        at += 120;
        if (!read_level(b, at, groups, objects, state))
            return p;
        p.states.push_back(state);
    }
    p.whole = at == b.size();
    return p;
}

} // namespace palette_walk
