#include "platform/okt_resfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

void put32(Bytes& b, size_t at, uint32_t v)
{
    put16(b, at, uint16_t(v >> 16));
    put16(b, at + 2, uint16_t(v));
}

uint32_t get32(const Bytes& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

Bytes serialize(const OktResFileModel& m)
{
    Bytes out;
    EXPECT_EQ(OktSerializeResFile(m, out), OktResFileStatus::Ok);
    return out;
}

OktResItem item(uint32_t type, int16_t id, uint8_t attributes, const char* name, Bytes data)
{
    OktResItem r;
    r.type = type;
    r.id = id;
    r.attributes = attributes;
    r.named = name != nullptr;
    r.name = name ? name : "";
    r.data = std::move(data);
    return r;
}

constexpr uint32_t kList = 0x53545223; // 'STR#'
constexpr uint32_t kAbcd = 0x61626364;

// Two types, three references: names (one empty), attributes, an empty datum.
OktResFileModel fixture()
{
    OktResFileModel m;
    m.next_map_handle = 0x01020304;
    m.file_ref = 0x0506;
    m.map_attributes = 0x0080;
    m.items.push_back(item(kList, 1, 0x20, "list", {0, 1, 1, 'x'}));
    m.items.push_back(item(kAbcd, -5, 0x08 | 0x40, "", {9, 8, 7}));
    m.items.push_back(item(kList, 2, 0x00, nullptr, {}));
    return m;
}

void expect_same(const OktResFileModel& a, const OktResFileModel& b)
{
    EXPECT_EQ(a.next_map_handle, b.next_map_handle);
    EXPECT_EQ(a.file_ref, b.file_ref);
    EXPECT_EQ(a.map_attributes, b.map_attributes);
    ASSERT_EQ(a.items.size(), b.items.size());
    for (size_t i = 0; i < a.items.size(); ++i) {
        EXPECT_EQ(a.items[i].type, b.items[i].type) << i;
        EXPECT_EQ(a.items[i].id, b.items[i].id) << i;
        EXPECT_EQ(a.items[i].attributes, b.items[i].attributes) << i;
        EXPECT_EQ(a.items[i].named, b.items[i].named) << i;
        EXPECT_EQ(a.items[i].name, b.items[i].name) << i;
        EXPECT_EQ(a.items[i].data, b.items[i].data) << i;
    }
}

TEST(OktResFile, EmptyFileIsThe286DocumentedBytes)
{
    Bytes want(256, 0);
    put32(want, 0, 256);
    put32(want, 4, 256);
    put32(want, 8, 0);
    put32(want, 12, 30);
    const Bytes mapHeader = {0, 0,  1, 0,  0,    0,   1, 0, 0, 0, 0, 0, 0, 0, 0, 30, // header copy
                             0, 0,  0, 0,  0,    0,   0, 0, // handle, ref, attributes
                             0, 28, 0, 30, 0xFF, 0xFF};     // lists, no type
    want.insert(want.end(), mapHeader.begin(), mapHeader.end());
    ASSERT_EQ(want.size(), 286u);
    EXPECT_EQ(kOktResEmptyFileSize, 286u);

    const Bytes got = serialize(OktResFileModel{});
    EXPECT_EQ(got, want);
    OktResFileModel back;
    back.file_ref = 9;
    ASSERT_EQ(OktParseResFile(got.data(), got.size(), back), OktResFileStatus::Ok);
    EXPECT_TRUE(back.items.empty());
    EXPECT_EQ(back.file_ref, 0);
}

TEST(OktResFile, OneResourceLayoutWorkedByHand)
{
    OktResFileModel m;
    m.items.push_back(item(0x54455354, 128, 0x20 | 0x02, "ab", {1, 2, 3})); // 'TEST', changed
    const Bytes b = serialize(m);
    // data 4 + 3 = 7; map 30 + 8 + 12 + 3 names = 53.
    ASSERT_EQ(b.size(), 256u + 7 + 53);
    EXPECT_EQ(get32(b, 0), 256u);
    EXPECT_EQ(get32(b, 4), 263u);
    EXPECT_EQ(get32(b, 8), 7u);
    EXPECT_EQ(get32(b, 12), 53u);
    EXPECT_EQ(Bytes(b.begin() + 256, b.begin() + 263), (Bytes{0, 0, 0, 3, 1, 2, 3}));
    const size_t map = 263;
    EXPECT_EQ(Bytes(b.begin() + map, b.begin() + map + 16), Bytes(b.begin(), b.begin() + 16));
    const Bytes rest = {0,   28,  0,   50,  0,    0,                    // type list 28, name list 50, 1 type
                        'T', 'E', 'S', 'T', 0,    0, 0, 10,             // 1 reference, list at 2 + 8
                        0,   128, 0,   0,   0x20, 0, 0, 0,  0, 0, 0, 0, // changed bit cleared on write
                        2,   'a', 'b'};
    EXPECT_EQ(Bytes(b.begin() + map + 24, b.end()), rest);
}

TEST(OktResFile, RoundTripKeepsEveryFieldAndIsByteExact)
{
    const OktResFileModel m = fixture();
    const Bytes b = serialize(m);
    OktResFileModel back;
    ASSERT_EQ(OktParseResFile(b.data(), b.size(), back), OktResFileStatus::Ok);
    // The writer groups by type in order of first appearance.
    OktResFileModel grouped = m;
    std::swap(grouped.items[1], grouped.items[2]);
    expect_same(back, grouped);
    EXPECT_EQ(serialize(back), b);
}

TEST(OktResFile, UnwrittenDataOffsetReadsAsNoData)
{
    Bytes b = serialize(fixture());
    const size_t map = get32(b, 4);
    put32(b, map + 46 + 4, 0x20FFFFFF); // first reference: attributes 0x20, no data
    OktResFileModel back;
    ASSERT_EQ(OktParseResFile(b.data(), b.size(), back), OktResFileStatus::Ok);
    EXPECT_TRUE(back.items[0].data.empty());
    EXPECT_EQ(back.items[0].attributes, 0x20);
}

TEST(OktResFile, WriterRefusesWhatTheLayoutCannotHold)
{
    OktResFileModel m;
    m.items.push_back(item(kAbcd, 1, 0, std::string(256, 'n').c_str(), {}));
    Bytes out = {1, 2};
    EXPECT_EQ(OktSerializeResFile(m, out), OktResFileStatus::TooLarge);
    EXPECT_EQ(out, (Bytes{1, 2}));
}

struct Damage {
    const char* name;
    void (*apply)(Bytes& b, size_t map);
    OktResFileStatus want;
};

// Offsets in the fixture's map: type entries at 30 and 38, references at 46,
// 58 and 70, names from 82.
const Damage kDamage[] = {
    {"truncated_header", [](Bytes& b, size_t) { b.resize(100); }, OktResFileStatus::TruncatedHeader},
    {"data_offset_in_header", [](Bytes& b, size_t) { put32(b, 0, 16); }, OktResFileStatus::DataOutOfRange},
    {"data_length_past_end", [](Bytes& b, size_t) { put32(b, 8, 0xFFFFFF00); },
     OktResFileStatus::DataOutOfRange},
    {"map_offset_past_end", [](Bytes& b, size_t) { put32(b, 4, uint32_t(b.size())); },
     OktResFileStatus::MapOutOfRange},
    {"map_length_huge", [](Bytes& b, size_t) { put32(b, 12, 0xFFFFFFFF); }, OktResFileStatus::MapOutOfRange},
    {"map_over_data", [](Bytes& b, size_t) { put32(b, 4, 260); }, OktResFileStatus::MapOutOfRange},
    {"file_cut_short", [](Bytes& b, size_t) { b.pop_back(); }, OktResFileStatus::MapOutOfRange},
    {"map_too_short", [](Bytes& b, size_t) { put32(b, 12, 27); }, OktResFileStatus::MapTooShort},
    {"type_list_past_map", [](Bytes& b, size_t map) { put16(b, map + 24, 0xFFF0); },
     OktResFileStatus::BadListOffset},
    {"name_list_past_map", [](Bytes& b, size_t map) { put16(b, map + 26, 0x7000); },
     OktResFileStatus::BadListOffset},
    {"type_count_too_large", [](Bytes& b, size_t map) { put16(b, map + 28, 0x0100); },
     OktResFileStatus::TooManyTypes},
    {"reference_count_too_large", [](Bytes& b, size_t map) { put16(b, map + 34, 0x7FFF); },
     OktResFileStatus::BadReferenceList},
    {"reference_list_past_map", [](Bytes& b, size_t map) { put16(b, map + 36, 0xFF00); },
     OktResFileStatus::BadReferenceList},
    {"name_offset_out_of_range", [](Bytes& b, size_t map) { put16(b, map + 46 + 2, 0x4000); },
     OktResFileStatus::BadNameOffset},
    {"name_runs_past_map", [](Bytes& b, size_t map) { b[map + 82] = 0xFF; }, OktResFileStatus::BadNameOffset},
    {"data_offset_past_end", [](Bytes& b, size_t map) { put32(b, map + 46 + 4, 0x20FFFFF0); },
     OktResFileStatus::BadDataOffset},
    {"data_length_past_end_of_file", [](Bytes& b, size_t) { put32(b, 256, 0x7FFFFFF0); },
     OktResFileStatus::BadDataOffset},
    {"overlapping_data",
     [](Bytes& b, size_t map) { put32(b, map + 58 + 4, get32(b, map + 46 + 4) & 0x00FFFFFF); },
     OktResFileStatus::OverlappingData},
};

class OktResFileDamage : public testing::TestWithParam<Damage> {};

TEST_P(OktResFileDamage, GivesTheStatusAndLeavesTheModel)
{
    const Damage& d = GetParam();
    Bytes b = serialize(fixture());
    d.apply(b, get32(b, 4));
    OktResFileModel out;
    out.file_ref = 42;
    EXPECT_EQ(OktParseResFile(b.data(), b.size(), out), d.want);
    EXPECT_EQ(out.file_ref, 42);
    EXPECT_TRUE(out.items.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, OktResFileDamage, testing::ValuesIn(kDamage),
                         [](const testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

// Every prefix and every single-byte corruption either parses or is refused;
// run under the sanitizers this shows no read leaves the buffer.
TEST(OktResFile, EveryPrefixAndByteFlipIsHandled)
{
    const Bytes good = serialize(fixture());
    for (size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + long(n));
        OktResFileModel out;
        EXPECT_NE(OktParseResFile(cut.data(), cut.size(), out), OktResFileStatus::Ok) << n;
    }
    for (size_t i = 0; i < good.size(); ++i)
        for (uint8_t flip : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x01)}) {
            Bytes b = good;
            b[i] ^= flip;
            OktResFileModel out;
            if (OktParseResFile(b.data(), b.size(), out) == OktResFileStatus::Ok) {
                size_t total = 0;
                for (const OktResItem& r : out.items)
                    total += r.data.size();
                EXPECT_LE(total, b.size()) << i;
            }
        }
}

} // namespace
