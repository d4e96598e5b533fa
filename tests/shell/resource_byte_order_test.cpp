// Byte-order conversion of typed resources: every type both ways, hand-made
// golden bytes for each kind of layout, and damaged blocks refused untouched.
#include "shell/resource_byte_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/okt_resources.h"
#include "shell/resource_type_table.h"

// A named namespace: helper names stay apart from other test files in a
// combined build.
namespace resource_byte_order_test {

using Bytes = std::vector<uint8_t>;

// Adjacent bytes always differ, so any reversed field shows.
Bytes pattern(int32_t length)
{
    Bytes b(static_cast<size_t>(length));
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(i * 37 + 11);
    return b;
}

void put_be16(Bytes& b, size_t offset, int16_t value)
{
    b[offset] = uint8_t(uint16_t(value) >> 8);
    b[offset + 1] = uint8_t(value);
}

std::string type_name(int index)
{
    const uint32_t code = resource_type_table[index];
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char(code >> shift);
        name += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '_';
    }
    return name;
}

int32_t convert(int32_t direction, int index, Bytes& b)
{
    return convert_resource_byte_order(direction, index, int32_t(b.size()), b.empty() ? nullptr : b.data());
}

TEST(ResourceTypeTable, OrderEndAndLookup)
{
    EXPECT_EQ(resource_type_table[0], OktFourCC("nrct"));
    EXPECT_EQ(resource_type_table[6], OktFourCC("PTRP"));
    EXPECT_EQ(resource_type_table[30], OktFourCC("IPAR"));
    EXPECT_EQ(resource_type_table[43], OktFourCC("SESP"));
    EXPECT_EQ(resource_type_table[51], OktFourCC("SESP"));
    EXPECT_EQ(resource_type_table[83], OktFourCC("MRUB"));
    EXPECT_EQ(resource_type_table[kResourceTypeCount], 0u);
    // Every other code stands once.
    std::set<uint32_t> seen;
    for (int i = 0; i < kResourceTypeCount; ++i) {
        EXPECT_NE(resource_type_table[i], 0u) << i;
        if (i != 51) {
            EXPECT_TRUE(seen.insert(resource_type_table[i]).second) << type_name(i);
        }
    }
    EXPECT_EQ(resource_type_index(OktFourCC("SESP")), 43);
    EXPECT_EQ(resource_type_index(OktFourCC("ThSz")), 82);
    EXPECT_EQ(resource_type_index(OktFourCC("PICT")), -1);
    EXPECT_EQ(resource_type_index(0), -1);
}

// ---- Every type to machine order and back.

struct RoundTripCase {
    int index;
    int32_t length;
    std::vector<std::pair<int, int16_t>> counts; // 16-bit fields set in file order
    bool counted = false;                        // its layout reads the data
    bool converts = true;                        // false: the type has no fields
};

std::vector<RoundTripCase> round_trip_cases()
{
    std::vector<RoundTripCase> cases;
    const auto plain = [&](int index, int32_t length) { cases.push_back({index, length, {}}); };
    const auto none = [&](int index) { cases.push_back({index, 12, {}, false, false}); };
    const auto counted = [&](int index, int32_t length, std::vector<std::pair<int, int16_t>> counts) {
        cases.push_back({index, length, std::move(counts), true});
    };
    plain(0, 17);                // nrct, an odd length: the last byte stays
    plain(1, 4);                 // SLDS
    plain(2, 18);                // QWKT
    plain(3, 452);               // QWVG
    plain(4, 22);                // QWPG
    plain(5, 16);                // PLOC
    plain(6, 674);               // PTRP
    plain(7, 22);                // NEWP
    none(8);                     // PGIN
    plain(9, 999);               // DTAB
    plain(10, 50);               // ARPL
    none(11);                    // PBDF
    none(12);                    // RECS
    none(13);                    // RECC
    counted(14, 64, {{0, 3}});   // ENCV
    none(15);                    // SCRE
    plain(16, 16);               // FHUF
    plain(17, 48);               // FENC
    plain(18, 14);               // PST2
    plain(19, 10);               // LITP
    plain(20, 220);              // LITE
    none(21);                    // BLKS
    none(22);                    // BLKC
    plain(23, 10);               // BIWP
    plain(24, 4400);             // QWEP
    counted(25, 1500, {{2, 2}}); // QWMX: a grid of 2
    none(26);                    // SVSF
    plain(27, 80);               // ANNO
    plain(28, 24);               // FLOT
    plain(29, 24);               // FLO2
    plain(30, 350);              // IPAR
    plain(31, 16);               // ITEM
    plain(32, 4);                // PCOL
    none(33);                    // EMAP
    plain(34, 20);               // PPIC
    plain(35, 8);                // P3BS
    // Picture layouts, bounds 2 x 3: 32-bit and 16-bit pixels.
    const std::vector<std::pair<int, int16_t>> bounds = {{0, 0}, {2, 0}, {4, 2}, {6, 3}};
    counted(36, 32, bounds);           // P3BB
    counted(37, 20, bounds);           // P3PC
    plain(38, 8);                      // P3P8
    counted(39, 32, bounds);           // X3IN
    counted(40, 20, bounds);           // QWBI
    counted(41, 32, bounds);           // QWPI
    counted(42, 20, bounds);           // QWRI
    counted(43, 32, bounds);           // SESP
    counted(44, 96, {{0, 3}});         // QWRA, kind 3 with three stops
    counted(45, 30, {{0, 5}});         // P3BP with a 32-bit array
    none(46);                          // NOTE
    none(47);                          // P3PA
    plain(48, 32);                     // SCDA
    plain(49, 6420);                   // WEAV
    counted(50, 20, bounds);           // QWWI
    counted(51, 32, bounds);           // SESP again
    counted(52, 140, {{0, 3}});        // QWCM
    plain(53, 20);                     // P3IN
    none(54);                          // UNPR
    plain(55, 12);                     // RULR
    plain(56, 30);                     // GUID, three guides
    plain(57, 4);                      // NETP
    plain(58, 60);                     // SHPF
    counted(59, 98, {{0, 2}});         // P5RE
    counted(60, 96, {{0, 1}, {2, 8}}); // POBJ
    plain(61, 50);                     // PGFL
    plain(62, 8);                      // P5LB
    none(63);                          // PFKY
    plain(64, 8);                      // MASK
    none(65);                          // INET
    counted(66, 32, bounds);           // PICH
    plain(67, 16);                     // PLYT
    none(68);                          // PGDF
    none(69);                          // P6RD
    plain(70, 58);                     // STRK
    plain(71, 452);                    // BCVG
    none(72);                          // TRSL
    plain(73, 16);                     // BTST
    plain(74, 24);                     // WCPS
    plain(75, 36);                     // PGPS
    plain(76, 8);                      // QWVE
    plain(77, 20);                     // SKPS
    plain(78, 10);                     // PSTS
    plain(79, 2);                      // PRTS
    plain(80, 110);                    // BLSE
    plain(81, 12);                     // DDSS
    plain(82, 16);                     // ThSz
    none(83);                          // MRUB
    return cases;
}

class ResourceRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(ResourceRoundTrip, ToMachineAndBackIsByteExact)
{
    const RoundTripCase& c = GetParam();
    Bytes file = pattern(c.length);
    for (const auto& [offset, value] : c.counts)
        put_be16(file, size_t(offset), value);
    Bytes data = file;
    ASSERT_EQ(convert(kToMachineOrder, c.index, data), 1);
    if (c.converts)
        EXPECT_NE(data, file);
    else
        EXPECT_EQ(data, file);
    Bytes machine = data;
    ASSERT_EQ(convert(kToFileOrder, c.index, data), 1);
    EXPECT_EQ(data, file);
    // A type that reads nothing from its data is its own inverse in either
    // direction: the chunk writer converts before writing and again after.
    if (!c.counted) {
        ASSERT_EQ(convert(kToFileOrder, c.index, data), 1);
        EXPECT_EQ(data, machine);
        ASSERT_EQ(convert(kToFileOrder, c.index, data), 1);
        EXPECT_EQ(data, file);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryType, ResourceRoundTrip, testing::ValuesIn(round_trip_cases()),
                         [](const testing::TestParamInfo<RoundTripCase>& p) {
                             return std::to_string(p.param.index) + "_" + type_name(p.param.index);
                         });

TEST(ResourceRoundTripTable, CoversEveryType)
{
    std::set<int> indexes;
    for (const RoundTripCase& c : round_trip_cases())
        indexes.insert(c.index);
    EXPECT_EQ(indexes.size(), size_t(kResourceTypeCount));
    EXPECT_EQ(*indexes.rbegin(), kResourceTypeCount - 1);
}

// ---- Hand-made golden bytes.

struct GoldenCase {
    const char* name;
    int index;
    int32_t direction;
    Bytes in;
    Bytes out;
};

Bytes iota_bytes(int n)
{
    Bytes b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        b[size_t(i)] = uint8_t(i);
    return b;
}

// `in` with the bytes of each [offset, offset + size) reversed.
Bytes reversed_fields(Bytes b, const std::vector<std::pair<int, int>>& fields)
{
    for (const auto& [offset, size] : fields)
        std::reverse(b.begin() + offset, b.begin() + offset + size);
    return b;
}

std::vector<GoldenCase> golden_cases()
{
    std::vector<GoldenCase> cases;
    cases.push_back({"WholeShortArrayOddLength", 0, kToMachineOrder, {1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}});
    cases.push_back({"WholeLongArray", 2, kToMachineOrder, iota_bytes(9), {3, 2, 1, 0, 7, 6, 5, 4, 8}});
    cases.push_back({"PreferenceShortAtTwo", 6, kToMachineOrder, {0xAA, 0xBB, 1, 2}, {0xAA, 0xBB, 2, 1}});
    cases.push_back({"MaskShortAndLong", 64, kToFileOrder, iota_bytes(8), {0, 1, 3, 2, 7, 6, 5, 4}});
    cases.push_back(
        {"NewDocumentSettings", 7, kToMachineOrder, iota_bytes(22),
         reversed_fields(iota_bytes(22), {{0, 4}, {4, 4}, {8, 2}, {10, 2}, {12, 4}, {16, 2}, {18, 4}})});
    cases.push_back({"PointAndRect", 80, kToMachineOrder, iota_bytes(110), [] {
                         std::vector<std::pair<int, int>> f = {{0, 2},  {4, 2},  {8, 2},  {10, 2},
                                                               {12, 2}, {14, 2}, {16, 2}, {18, 2},
                                                               {20, 2}, {24, 2}, {108, 2}};
                         for (int cell = 28; cell <= 104; cell += 4)
                             f.push_back({cell, 2});
                         return reversed_fields(iota_bytes(110), f);
                     }()});
    cases.push_back({"TwoLongsReversedOnce", 62, kToMachineOrder, iota_bytes(8), {3, 2, 1, 0, 7, 6, 5, 4}});
    // Five 16-byte entries from the length: +0 and +1 stay.
    cases.push_back({"EntriesByLength", 17, kToMachineOrder, iota_bytes(20),
                     reversed_fields(iota_bytes(20), {{2, 2}, {4, 2}, {6, 2}, {8, 4}, {12, 4}})});
    // Extended numbers: sign and exponent, then the 64-bit mantissa; the
    // last two bytes of the 12 stay.
    // A grid size of 0: the head only.
    Bytes grid = iota_bytes(944);
    grid[2] = grid[3] = 0;
    cases.push_back({"ExtendedNumber", 25, kToMachineOrder, grid, [grid] {
                         std::vector<std::pair<int, int>> f = {{0, 2},   {2, 2},   {924, 2}, {926, 2},
                                                               {928, 2}, {930, 2}, {932, 2}, {934, 8}};
                         for (int x = 68; x < 140; x += 12)
                             f.insert(f.end(), {{x, 2}, {x + 2, 8}});
                         for (int x = 204; x < 924; x += 12)
                             f.insert(f.end(), {{x, 2}, {x + 2, 8}});
                         return reversed_fields(grid, f);
                     }()});
    // A count of one in file order, then one entry of 46 bytes.
    Bytes qwcm = iota_bytes(48);
    qwcm[0] = 0;
    qwcm[1] = 1;
    cases.push_back({"CountedEntry", 52, kToMachineOrder, qwcm,
                     reversed_fields(qwcm, {{0, 2}, {2, 4}, {6, 4}, {12, 2}, {14, 2}})});
    // Every guide's two positions once, whatever the number of guides.
    cases.push_back(
        {"OneGuide", 56, kToMachineOrder, iota_bytes(10), reversed_fields(iota_bytes(10), {{1, 4}, {5, 4}})});
    cases.push_back({"TwoGuides", 56, kToMachineOrder, iota_bytes(20),
                     reversed_fields(iota_bytes(20), {{1, 4}, {5, 4}, {11, 4}, {15, 4}})});
    cases.push_back({"ThreeGuides", 56, kToFileOrder, iota_bytes(30),
                     reversed_fields(iota_bytes(30), {{1, 4}, {5, 4}, {11, 4}, {15, 4}, {21, 4}, {25, 4}})});
    // The document parameters' value at 292 is reversed once.
    cases.push_back({"DocumentParameters", 30, kToMachineOrder, pattern(348), [] {
                         std::vector<std::pair<int, int>> f = {{0, 4},  {4, 4},   {12, 2}, {16, 2},
                                                               {18, 2}, {20, 4},  {24, 4}, {28, 2},
                                                               {30, 2}, {292, 4}, {346, 2}};
                         for (int x = 296; x < 340; x += 4)
                             f.push_back({x, 4});
                         return reversed_fields(pattern(348), f);
                     }()});
    cases.push_back({"SmallDataTableIsShorts", 9, kToMachineOrder, pattern(999), [] {
                         std::vector<std::pair<int, int>> f;
                         for (int x = 0; x + 2 <= 999; x += 2)
                             f.push_back({x, 2});
                         return reversed_fields(pattern(999), f);
                     }()});
    cases.push_back({"LargeDataTableStays", 9, kToMachineOrder, pattern(1000), pattern(1000)});
    cases.push_back({"NoneTypeStays", 12, kToMachineOrder, pattern(40), pattern(40)});
    return cases;
}

class ResourceGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(ResourceGolden, ExactBytes)
{
    const GoldenCase& c = GetParam();
    Bytes data = c.in;
    ASSERT_EQ(convert(c.direction, c.index, data), 1);
    EXPECT_EQ(data, c.out);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ResourceGolden, testing::ValuesIn(golden_cases()),
                         [](const testing::TestParamInfo<GoldenCase>& p) {
                             return std::string(p.param.name);
                         });

// Picture layouts: bounds 3 wide and 2 high, six pixels.
struct PictureCase {
    const char* name;
    int32_t pixel_bytes;
    int field; // 4, 2, or 0 when the pixels stay
};

class ResourcePictureLayout : public testing::TestWithParam<PictureCase> {};

TEST_P(ResourcePictureLayout, PixelsByAreaInBothDirections)
{
    const PictureCase& c = GetParam();
    Bytes file = pattern(8 + c.pixel_bytes);
    put_be16(file, 0, 10); // top
    put_be16(file, 2, 20); // left
    put_be16(file, 4, 12); // bottom
    put_be16(file, 6, 23); // right
    std::vector<std::pair<int, int>> fields = {{0, 2}, {2, 2}, {4, 2}, {6, 2}};
    if (c.field)
        for (int x = 8; x + c.field <= 8 + c.pixel_bytes; x += c.field)
            fields.push_back({x, c.field});
    const Bytes machine = reversed_fields(file, fields);
    for (const int index : {36, 43, 51, 66}) {
        Bytes data = file;
        ASSERT_EQ(convert(kToMachineOrder, index, data), 1);
        EXPECT_EQ(data, machine) << type_name(index);
        ASSERT_EQ(convert(kToFileOrder, index, data), 1);
        EXPECT_EQ(data, file) << type_name(index);
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, ResourcePictureLayout,
                         testing::Values(PictureCase{"LongPixels", 24, 4}, PictureCase{"ShortPixels", 12, 2},
                                         PictureCase{"BytePixels", 11, 0}),
                         [](const testing::TestParamInfo<PictureCase>& p) {
                             return std::string(p.param.name);
                         });

// Counts are read in machine order in both directions: a block written from
// machine order carries its count in file order.
TEST(ResourceByteOrder, CountsReadInMachineOrderBothWays)
{
    struct Counted {
        int index;
        int32_t length;
        int count_offset;
        int first_entry_field; // offset of a 32-bit field of the first entry
        int last_entry_field;  // offset of the same field in the last entry
    };
    for (const Counted& c :
         {Counted{14, 64, 0, 12, 52}, Counted{52, 140, 0, 2, 94}, Counted{59, 98, 0, 14, 56}}) {
        Bytes machine = pattern(c.length);
        machine[size_t(c.count_offset)] = uint8_t(c.index == 59 ? 2 : 3); // little-endian count
        machine[size_t(c.count_offset) + 1] = 0;
        Bytes data = machine;
        ASSERT_EQ(convert(kToFileOrder, c.index, data), 1) << type_name(c.index);
        EXPECT_EQ(data[size_t(c.count_offset)], 0);
        EXPECT_EQ(data[size_t(c.count_offset) + 1], machine[size_t(c.count_offset)]);
        EXPECT_EQ(data[size_t(c.first_entry_field)], machine[size_t(c.first_entry_field) + 3])
            << type_name(c.index);
        EXPECT_EQ(data[size_t(c.last_entry_field)], machine[size_t(c.last_entry_field) + 3])
            << type_name(c.index);
    }
}

// Palette objects choose their fields by kind and sub-kind in machine order,
// so a written object reads back whole.
TEST(ResourceByteOrder, PaletteObjectKindInMachineOrder)
{
    Bytes machine = pattern(96);
    machine[0] = 1, machine[1] = 0; // kind 1
    machine[2] = 8, machine[3] = 0; // sub-kind 8
    Bytes data = machine;
    ASSERT_EQ(convert(kToFileOrder, 60, data), 1);
    const Bytes file = reversed_fields(
        machine,
        {{0, 2}, {2, 2}, {6, 2}, {8, 2}, {76, 4}, {80, 4}, {84, 4}, {88, 2}, {90, 2}, {92, 2}, {94, 2}});
    EXPECT_EQ(data, file);
    ASSERT_EQ(convert(kToMachineOrder, 60, data), 1);
    EXPECT_EQ(data, machine);
}

TEST(ResourceByteOrder, GradationKindThreeStopsAndSteps)
{
    // Kind 3 over 72 bytes: two stops of 16 bytes from 32, then one step of 8.
    Bytes file = pattern(72);
    put_be16(file, 0, 3);
    std::vector<std::pair<int, int>> f = {{0, 2},  {2, 2},  {4, 2},  {6, 2},  {8, 4},
                                          {12, 4}, {16, 4}, {20, 4}, {24, 4}, {28, 4}};
    for (const int stop : {32, 48})
        f.insert(f.end(), {{stop, 2}, {stop + 2, 2}, {stop + 4, 4}, {stop + 8, 4}, {stop + 12, 4}});
    f.insert(f.end(), {{64, 2}, {66, 2}, {68, 4}});
    Bytes data = file;
    ASSERT_EQ(convert(kToMachineOrder, 44, data), 1);
    EXPECT_EQ(data, reversed_fields(file, f));
}

TEST(ResourceByteOrder, IndexModuloAndPastTheTable)
{
    const Bytes file = {0xAA, 0xBB, 1, 2};
    Bytes data = file;
    // 65536 + 6 is 'PTRP'.
    EXPECT_EQ(convert_resource_byte_order(kToMachineOrder, 65536 + 6, 4, data.data()), 1);
    EXPECT_EQ(data, (Bytes{0xAA, 0xBB, 2, 1}));
    data = file;
    for (const int32_t index : {84, 85, 65535, -1})
        EXPECT_EQ(convert_resource_byte_order(kToMachineOrder, index, 4, data.data()), 1) << index;
    EXPECT_EQ(data, file);
}

TEST(ResourceByteOrder, AbsentDataAndEmptyCountsConvertTheHead)
{
    EXPECT_EQ(convert_resource_byte_order(kToMachineOrder, 80, 0, nullptr), 1); // BLSE
    EXPECT_EQ(convert_resource_byte_order(kToMachineOrder, 81, 0, nullptr), 1); // DDSS
    EXPECT_EQ(convert_resource_byte_order(kToMachineOrder, 0, 0, nullptr), 1);  // nrct
    // A count of zero or less: only the head.
    Bytes data = {0xFF, 0xFB};
    ASSERT_EQ(convert(kToMachineOrder, 52, data), 1);
    EXPECT_EQ(data, (Bytes{0xFB, 0xFF}));
}

TEST(ResourceByteOrder, CallbackForwards)
{
    Bytes a = pattern(30), b = a;
    EXPECT_EQ(resource_convert_callback(kToMachineOrder, 56, 30, a.data()),
              convert_resource_byte_order(kToMachineOrder, 56, 30, b.data()));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, pattern(30));
    Bytes short_block = pattern(3);
    EXPECT_EQ(resource_convert_callback(kToMachineOrder, 6, 3, short_block.data()), 0);
}

// ---- Damaged blocks: refused, and left exactly as they were.

struct DamagedCase {
    const char* name;
    int index;
    int32_t length;
    std::vector<std::pair<int, int16_t>> fields; // 16-bit values in file order
};

class ResourceDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(ResourceDamaged, RefusedUnchangedBothWays)
{
    const DamagedCase& c = GetParam();
    Bytes file = pattern(c.length);
    for (const auto& [offset, value] : c.fields)
        put_be16(file, size_t(offset), value);
    Bytes data = file;
    EXPECT_EQ(convert(kToMachineOrder, c.index, data), 0);
    EXPECT_EQ(data, file);
    // The same block in machine order is refused when written.
    Bytes machine = file;
    for (const auto& [offset, value] : c.fields)
        std::swap(machine[size_t(offset)], machine[size_t(offset) + 1]);
    data = machine;
    EXPECT_EQ(convert(kToFileOrder, c.index, data), 0);
    EXPECT_EQ(data, machine);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ResourceDamaged,
    testing::Values(
        DamagedCase{"EncodingCountPastEnd", 14, 63, {{0, 3}}}, DamagedCase{"EncodingShortHead", 14, 3, {}},
        DamagedCase{"ColourMatchCountPastEnd", 52, 139, {{0, 3}}},
        DamagedCase{"ColourMatchHugeCount", 52, 200, {{0, 32767}}},
        DamagedCase{"LensCountPastEnd", 59, 97, {{0, 2}}}, DamagedCase{"GridPastEnd", 25, 1499, {{2, 2}}},
        DamagedCase{"GridHuge", 25, 2000, {{2, 32767}}}, DamagedCase{"GridShortHead", 25, 943, {{2, 0}}},
        DamagedCase{"SeparationShort", 24, 4399, {}}, DamagedCase{"PreferenceShort", 6, 3, {}},
        DamagedCase{"DocumentParametersShort", 30, 347, {}}, DamagedCase{"BrushVariantShort", 3, 451, {}},
        DamagedCase{"WeaveShort", 49, 6419, {}}, DamagedCase{"PictureShortBounds", 36, 7, {}},
        DamagedCase{"PaletteObjectFieldsPastEnd", 60, 95, {{0, 1}, {2, 8}}},
        DamagedCase{"GradationShortHead", 44, 31, {}}, DamagedCase{"LightingShortHead", 20, 59, {}},
        DamagedCase{"FloaterShortHead", 28, 15, {}}, DamagedCase{"StrokeEmpty", 70, 1, {}},
        DamagedCase{"StyleShort", 80, 109, {}}, DamagedCase{"ScreenShort", 81, 11, {}},
        DamagedCase{"PicturePreviewShort", 34, 19, {}}, DamagedCase{"PaletteBitmapShort", 45, 13, {}}),
    [](const testing::TestParamInfo<DamagedCase>& p) { return std::string(p.param.name); });

TEST(ResourceByteOrder, BadLengthsRefused)
{
    Bytes data = pattern(8);
    EXPECT_EQ(convert_resource_byte_order(kToMachineOrder, 0, -2, data.data()), 0);
    EXPECT_EQ(convert_resource_byte_order(kToMachineOrder, 0, 8, nullptr), 0);
    EXPECT_EQ(data, pattern(8));
}

} // namespace resource_byte_order_test
