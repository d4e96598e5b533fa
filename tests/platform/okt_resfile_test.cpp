#include "platform/okt_resfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/raw_res_file.h"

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

// A file's bytes read through the codec's source, counting what is read and
// failing for any read that reaches a given offset.
class BytesSource final : public OktResSource {
  public:
    explicit BytesSource(const Bytes& b) : b_(b) {}
    uint64_t size() const override { return b_.size(); }
    bool read(uint64_t offset, void* out, size_t n) override
    {
        if (offset + n > fail_from || offset + n > b_.size())
            return false;
        std::memcpy(out, b_.data() + offset, n);
        bytes_read += n;
        ++reads;
        return true;
    }
    uint64_t fail_from = UINT64_MAX;
    size_t bytes_read = 0;
    size_t reads = 0;

  private:
    const Bytes& b_;
};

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
    {"types_share_a_reference_list", [](Bytes& b, size_t map) { put16(b, map + 38 + 6, 18); },
     OktResFileStatus::OverlappingLists},
    {"reference_list_over_the_type_entries", [](Bytes& b, size_t map) { put16(b, map + 30 + 6, 2); },
     OktResFileStatus::OverlappingLists},
    {"references_share_a_name", [](Bytes& b, size_t map) { put16(b, map + 70 + 2, 0); },
     OktResFileStatus::OverlappingNames},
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

// What a parsed map keeps in memory: its records and the names too long to
// live inside them.
size_t footprint(const OktResFileMap& map)
{
    size_t bytes = map.entries.capacity() * sizeof(OktResEntry);
    for (const OktResEntry& e : map.entries)
        bytes += e.name.capacity() > std::string().capacity() ? e.name.capacity() + 1 : 0;
    return bytes;
}

// A reference takes 12 bytes in a file and one record in memory, and names
// are never shared: a map costs at most this many times its file.
constexpr size_t kFootprintPerFileByte = (sizeof(OktResEntry) + 11) / 12 + 1;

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
            OktResFileMap map;
            BytesSource source(b);
            if (OktReadResMap(source, map) == OktResFileStatus::Ok) {
                EXPECT_LE(footprint(map), kFootprintPerFileByte * b.size()) << i;
            }
        }
}

TEST(OktResFile, SharedReferenceListsAndNamesAreRefusedBeforeTheyCostMemory)
{
    const Bytes bomb = raw_res_file_shared_list_bomb();
    ASSERT_LT(bomb.size(), 15000u);
    OktResFileModel model;
    EXPECT_EQ(OktParseResFile(bomb.data(), bomb.size(), model), OktResFileStatus::OverlappingLists);
    EXPECT_TRUE(model.items.empty());

    // One list, every reference naming the same bytes.
    std::vector<RawResRef> refs;
    for (int16_t r = 0; r < 1000; ++r)
        refs.push_back({r, 0, 0x00FFFFFF});
    Bytes names(256, 'n');
    names[0] = 255;
    const Bytes sharedNames = raw_res_file({{0x41424344, 999, 10}}, refs, names);
    EXPECT_EQ(OktParseResFile(sharedNames.data(), sharedNames.size(), model),
              OktResFileStatus::OverlappingNames);
    EXPECT_TRUE(model.items.empty());

    // The same list without the shared name is a sound file.
    const Bytes sound = raw_res_file_one_type(0x41424344, 1000);
    EXPECT_EQ(OktParseResFile(sound.data(), sound.size(), model), OktResFileStatus::Ok);
    EXPECT_EQ(model.items.size(), 1000u);
}

// The most references a map can hold, named and unnamed: what the reader
// keeps stays a small multiple of the file.
TEST(OktResFile, MemoryOfAFullMapIsASmallMultipleOfTheFile)
{
    struct Case {
        size_t name_length;
        size_t count; // as many as the 16-bit name list and name offsets allow
    };
    const Case cases[] = {{0, 5400}, {3, 5000}, {40, 1500}, {255, 250}};
    for (const Case& c : cases) {
        OktResFileModel m;
        for (size_t i = 0; i < c.count; ++i) {
            std::string name = std::to_string(i);
            name.resize(c.name_length, 'x');
            m.items.push_back(
                item(i % 2 ? kList : kAbcd, int16_t(i), 0, c.name_length ? name.c_str() : nullptr, {}));
        }
        const Bytes b = serialize(m);
        BytesSource source(b);
        OktResFileMap map;
        ASSERT_EQ(OktReadResMap(source, map), OktResFileStatus::Ok) << c.name_length;
        ASSERT_EQ(map.entries.size(), c.count);
        EXPECT_LE(footprint(map), kFootprintPerFileByte * b.size()) << c.name_length;
    }
    // The most one type can have, past where a writer puts names.
    const Bytes big = raw_res_file_one_type(kAbcd, 65535);
    BytesSource source(big);
    OktResFileMap map;
    ASSERT_EQ(OktReadResMap(source, map), OktResFileStatus::Ok);
    EXPECT_EQ(map.entries.size(), 65535u);
    EXPECT_LE(footprint(map), kFootprintPerFileByte * big.size());
}

// The reader takes the header, the map and each resource's length word from
// the file, never the data themselves.
TEST(OktResFile, ReadingTheMapLeavesTheDataInTheFile)
{
    OktResFileModel m = fixture();
    m.items.push_back(item(kAbcd, 7, 0, nullptr, Bytes(300000, 0xAB)));
    const Bytes b = serialize(m);
    BytesSource source(b);
    OktResFileMap map;
    ASSERT_EQ(OktReadResMap(source, map), OktResFileStatus::Ok);
    // The header, the map and the length words, each word read with at most
    // a page after it: the large resource's data stay where they are.
    EXPECT_GE(source.bytes_read, 16 + get32(b, 12) + 4 * m.items.size());
    EXPECT_LE(source.bytes_read, 16 + get32(b, 12) + 4096 * m.items.size());

    // Each entry says where its data lie: what the whole-file reader copies.
    OktResFileModel whole;
    ASSERT_EQ(OktParseResFile(b.data(), b.size(), whole), OktResFileStatus::Ok);
    ASSERT_EQ(map.entries.size(), whole.items.size());
    for (size_t i = 0; i < map.entries.size(); ++i) {
        const OktResEntry& e = map.entries[i];
        EXPECT_TRUE(e.stored()) << i;
        ASSERT_EQ(e.size, whole.items[i].data.size()) << i;
        EXPECT_TRUE(
            std::equal(whole.items[i].data.begin(), whole.items[i].data.end(), b.begin() + long(e.data_at)))
            << i;
    }
}

// The length words of small resources lying one after another are read a
// page at a time, not one read each.
TEST(OktResFile, LengthWordsOfSmallResourcesAreReadAPageAtATime)
{
    OktResFileModel m;
    for (int16_t id = 0; id < 1000; ++id)
        m.items.push_back(item(kAbcd, id, 0, nullptr, Bytes(8, uint8_t(id))));
    const Bytes b = serialize(m);
    BytesSource source(b);
    OktResFileMap map;
    ASSERT_EQ(OktReadResMap(source, map), OktResFileStatus::Ok);
    ASSERT_EQ(map.entries.size(), 1000u);
    EXPECT_EQ(map.entries[999].size, 8u);
    const size_t dataPages = (get32(b, 8) + 4095) / 4096;
    EXPECT_LE(source.reads, 2 + dataPages + 1);
}

// A changed bit stored in a file reads as clear: it marks an edit of this
// session only. The other attributes stay as stored.
TEST(OktResFile, AStoredChangedBitReadsAsClear)
{
    const Bytes b = raw_res_file({{kAbcd, 0, 10}}, {{1, 0xFFFF, 0x6AFFFFFF}}, {});
    BytesSource source(b);
    OktResFileMap map;
    ASSERT_EQ(OktReadResMap(source, map), OktResFileStatus::Ok);
    ASSERT_EQ(map.entries.size(), 1u);
    EXPECT_EQ(map.entries[0].attributes, 0x68);
}

TEST(OktResFile, AFailedReadIsReportedAndLeavesTheMap)
{
    const Bytes b = serialize(fixture());
    for (const uint64_t failAt : {uint64_t(0), uint64_t(get32(b, 4) + 20), uint64_t(256 + 2)}) {
        BytesSource source(b);
        source.fail_from = failAt;
        OktResFileMap map;
        map.file_ref = 42;
        EXPECT_EQ(OktReadResMap(source, map), OktResFileStatus::ReadFailed) << failAt;
        EXPECT_EQ(map.file_ref, 42);
        EXPECT_TRUE(map.entries.empty());
    }
}

// A model's items as the writer takes them; the data of one can come a byte short.
class Content final : public OktResContent {
  public:
    explicit Content(const OktResFileModel& m) : m_(m) {}
    size_t count() const override { return m_.items.size(); }
    const OktResInfo& info(size_t i) const override { return m_.items[i]; }
    uint32_t size(size_t i) const override { return uint32_t(m_.items[i].data.size()); }
    bool write_data(size_t i, OktResSink& sink) override
    {
        const Bytes& d = m_.items[i].data;
        return sink.write(d.data(), d.size() - (i == short_item ? 1 : 0));
    }
    size_t short_item = SIZE_MAX;

  private:
    const OktResFileModel& m_;
};

class Sink final : public OktResSink {
  public:
    bool write(const void* p, size_t n) override
    {
        if (bytes.size() + n > fail_after)
            return false;
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return true;
    }
    Bytes bytes;
    size_t fail_after = SIZE_MAX;
};

TEST(OktResFile, StreamedWriteGivesTheSerializedBytesAndTheNewDataPlaces)
{
    OktResFileModel m = fixture();
    std::swap(m.items[1], m.items[2]); // grouped by type, as the writer takes them
    Content content(m);
    Sink sink;
    std::vector<uint64_t> dataAt;
    ASSERT_EQ(OktWriteResFile(m, content, sink, &dataAt), OktResFileStatus::Ok);
    EXPECT_EQ(sink.bytes, serialize(fixture()));
    BytesSource source(sink.bytes);
    OktResFileMap map;
    ASSERT_EQ(OktReadResMap(source, map), OktResFileStatus::Ok);
    ASSERT_EQ(dataAt.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(dataAt[i], map.entries[i].data_at) << i;
}

TEST(OktResFile, StreamedWriteReportsContentAndSinkFailures)
{
    const OktResFileModel m = fixture();
    std::vector<uint64_t> dataAt = {7};
    {
        Content content(m);
        content.short_item = 0; // a byte short: the offsets after it would be wrong
        Sink sink;
        EXPECT_EQ(OktWriteResFile(m, content, sink, &dataAt), OktResFileStatus::ReadFailed);
    }
    {
        Content content(m);
        Sink sink;
        sink.fail_after = 300;
        EXPECT_EQ(OktWriteResFile(m, content, sink, &dataAt), OktResFileStatus::WriteFailed);
    }
    {
        OktResFileModel big;
        big.items.push_back(item(kAbcd, 1, 0, std::string(256, 'n').c_str(), {}));
        Content content(big);
        Sink sink;
        EXPECT_EQ(OktWriteResFile(big, content, sink, &dataAt), OktResFileStatus::TooLarge);
        EXPECT_TRUE(sink.bytes.empty()) << "refused before anything is written";
    }
    EXPECT_EQ(dataAt, std::vector<uint64_t>{7}) << "places are given only on success";
}

} // namespace
