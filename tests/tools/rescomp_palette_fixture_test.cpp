// The compiled palette fixture holds what its source promises the loader's
// tests: each palette walked by the stored layout with the payload sizes of
// the type table, the edge cases and the damage at their offsets.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/okt_resfile.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/rescomp_test_support.h"

// Named, so that its helpers stay apart from other tests' in a unity build.
namespace palette_fixture_test {
namespace {

using namespace rescomp_test;

constexpr uint32_t kP3PA = 0x50335041, kP3PC = 0x50335043, kP3BP = 0x50334250;

const OktResFileModel& fixture()
{
    static const OktResFileModel model = [] {
        OktResFileModel m;
        const std::string bytes = read_file_bytes(LUMARTI_COMPILED_FIXTURES_DIR "/palette_fixture.rsr");
        EXPECT_EQ(OktParseResFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), m),
                  OktResFileStatus::Ok);
        return m;
    }();
    return model;
}

int be16(const Bytes& b, size_t at)
{
    return int16_t(uint16_t(b[at] << 8 | b[at + 1]));
}

uint32_t be32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The payload size of each stored type code.
const std::map<int, size_t> kPayload = {
    {1, 274},  {2, 140},  {3, 2},    {4, 0},    {5, 0},    {6, 214},  {7, 264},  {8, 222},  {9, 220},
    {11, 140}, {12, 206}, {13, 0},   {17, 198}, {18, 138}, {19, 130}, {20, 258}, {21, 132}, {22, 208},
    {23, 202}, {24, 138}, {25, 0},   {26, 28},  {27, 200}, {29, 132}, {30, 142},
};

struct Walked {
    std::multiset<int> types;
    int edit_sliders = 0; // type 8 objects with flag 0x1000
    size_t end = 0;
};

// Walks `count` objects from `at`.
void walk_objects(const Bytes& b, size_t& at, int count, Walked& w)
{
    for (int k = 0; k < count; ++k) {
        ASSERT_LE(at + 76, b.size());
        const int type = be16(b, at + 2);
        ASSERT_TRUE(kPayload.contains(type)) << type;
        w.types.insert(type);
        if (type == 8 && (be32(b, at + 4) & 0x1000) != 0)
            ++w.edit_sliders;
        at += 76 + kPayload.at(type);
    }
}

Walked walk(const Bytes& b)
{
    Walked w;
    size_t at = 146 + 154 * size_t(be16(b, 54));
    walk_objects(b, at, be16(b, 34), w);
    for (int s = 0; s < be16(b, 44); ++s) {
        const size_t state = at;
        at += 120 + 154 * size_t(be16(b, state + 18));
        walk_objects(b, at, be16(b, state + 32), w);
    }
    w.end = at;
    return w;
}

TEST(PaletteFixture, EveryClassPaletteHoldsEachTypeCodeAndMeetsTheLengthFormula)
{
    const Bytes b = data_of(fixture(), kP3PA, 8);
    ASSERT_GE(b.size(), 146u);
    EXPECT_EQ(be16(b, 8), 8);
    EXPECT_EQ(be16(b, 54), 1); // a palette-level group
    EXPECT_EQ(be16(b, 44), 2); // two states
    EXPECT_EQ(be16(b, 56), 2); // the second current
    const Walked w = walk(b);
    EXPECT_EQ(w.end, b.size());
    std::set<int> distinct(w.types.begin(), w.types.end());
    std::set<int> all;
    for (const auto& [type, size] : kPayload)
        all.insert(type);
    EXPECT_EQ(distinct, all);
    EXPECT_EQ(w.types.count(8), 2u);
    EXPECT_EQ(w.edit_sliders, 1);
    // The first state has its own two groups.
    const size_t state1 = 146 + 154 + 76 * 3 + 138 * 2;
    EXPECT_EQ(be16(b, state1 + 8), 1);
    EXPECT_EQ(be16(b, state1 + 18), 2);
}

TEST(PaletteFixture, EdgeCasesLieWhereTheSourceSays)
{
    const Bytes edge = data_of(fixture(), kP3PA, 9);
    ASSERT_EQ(edge.size(), 146 + 76 + 202 + 76 + 206u);
    EXPECT_EQ(be32(edge, 146 + 4), 0u); // no anchor bits
    const size_t push = 146 + 76 + 202;
    EXPECT_EQ(edge[push + 44], 1);
    EXPECT_EQ(edge[push + 45], 13); // the name is a lone carriage return
    EXPECT_EQ(data_of(fixture(), kP3PA, 10).size(), 146u);
    EXPECT_EQ(data_of(fixture(), kP3PC, 1000).size(), 8 + 2 * 3 * 2u);
    EXPECT_EQ(data_of(fixture(), kP3PC, 1001).size(), 8 + 2 * 3 * 2 - 1u);
    const Bytes pattern = data_of(fixture(), kP3BP, 3);
    ASSERT_EQ(pattern.size(), 14 + 3 * 2u);
    EXPECT_EQ(pattern[0], 3);
    EXPECT_EQ(be16(pattern, 10), 2); // height
    EXPECT_EQ(be16(pattern, 12), 3); // width
}

TEST(PaletteFixture, DamagedPalettesCarryTheirDamage)
{
    const Bytes negative = data_of(fixture(), kP3PA, 20);
    EXPECT_EQ(be16(negative, 34), -1);
    const Bytes shortRecord = data_of(fixture(), kP3PA, 21);
    EXPECT_EQ(shortRecord.size(), 146u);
    EXPECT_EQ(be16(shortRecord, 54), 1);
    const Bytes lengthOff = data_of(fixture(), kP3PA, 22);
    EXPECT_EQ(lengthOff.size(), 146 + 76u);
    EXPECT_EQ(be16(lengthOff, 34), 0);
    const Bytes lengths = data_of(fixture(), kP3PA, 23);
    ASSERT_EQ(lengths.size(), 146 + 120 + 76u);
    EXPECT_EQ(lengths[66], 70);
    EXPECT_EQ(lengths[146 + 38], 80);
    EXPECT_EQ(lengths[146 + 120 + 44], 40);
    EXPECT_EQ(be16(data_of(fixture(), kP3PA, 0), 8), 0);
    const std::pair<int16_t, int> unknown[] = {{24, 10}, {25, 14}, {26, 15}, {27, 16}, {28, 28}, {29, 31}};
    for (const auto& [id, type] : unknown) {
        const Bytes b = data_of(fixture(), kP3PA, id);
        ASSERT_EQ(b.size(), 146 + 76u) << id;
        EXPECT_EQ(be16(b, 148), type) << id;
    }
}

} // namespace
} // namespace palette_fixture_test
