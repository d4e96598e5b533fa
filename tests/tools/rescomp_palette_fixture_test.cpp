// The compiled palette fixture holds what its source promises the loader's
// tests: each palette walked by the stored layout (palette_walk.h), the edge
// cases and the damage at their offsets.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/tools/palette_walk.h"
#include "tests/tools/rescomp_test_support.h"

// Named, so that its helpers stay apart from other tests' in a unity build.
namespace palette_fixture_test {
namespace {

using namespace rescomp_test;

constexpr uint32_t kP3PA = 0x50335041, kP3PC = 0x50335043, kP3BP = 0x50334250;

// Read once, on the first call; a failure to read the file is reported in the test that makes that
// call, and later ones only see the model it left.
const OktResFileModel& fixture()
{
    static const OktResFileModel model =
        palette_walk::compiled_file(LUMARTI_COMPILED_FIXTURES_DIR "/palette_fixture.rsr");
    return model;
}

const OktResFileModel& damaged()
{
    static const OktResFileModel model =
        palette_walk::compiled_file(LUMARTI_COMPILED_FIXTURES_DIR "/palette_damaged.rsr");
    return model;
}

using palette_walk::be16;
using palette_walk::be32;

TEST(PaletteFixture, EveryClassPaletteHoldsEachTypeCodeAndMeetsTheLengthFormula)
{
    const Bytes b = data_of(fixture(), kP3PA, 8);
    // be16 does not check its offsets, so a record shorter than the 146-byte header has to stop
    // the test here.
    ASSERT_GE(b.size(), 146u);
    EXPECT_EQ(be16(b, 8), 8);
    EXPECT_EQ(be16(b, 54), 1); // a palette-level group
    EXPECT_EQ(be16(b, 44), 2); // two states
    EXPECT_EQ(be16(b, 56), 2); // the second current
    const palette_walk::StoredPalette p = palette_walk::walk_palette(b);
    // Holds only if each counted group, object and state was present and the last one ended
    // exactly where the record does.
    EXPECT_TRUE(p.whole);
    ASSERT_EQ(p.states.size(), 2u);
    std::multiset<int> types;
    int editSliders = 0;
    for (const palette_walk::StoredLevel* level : {&p.palette, &p.states.at(0), &p.states.at(1)})
        for (const palette_walk::StoredObject& o : level->objects) {
            types.insert(o.type);
            editSliders += o.type == 8 && (o.flags & 0x1000) != 0;
        }
    std::set<int> all;
    for (const auto& [type, layout] : palette_walk::class_layouts())
        all.insert(type);
    // Duplicates are dropped here, so this asks for each code at least once; code 8 comes twice,
    // once with flag 0x1000 and once without.
    EXPECT_EQ(std::set<int>(types.begin(), types.end()), all);
    EXPECT_EQ(types.count(8), 2u);
    EXPECT_EQ(editSliders, 1);
    EXPECT_EQ(p.states.at(0).groups.size(), 2u);
    EXPECT_EQ(p.states.at(1).number, 2);
}

TEST(PaletteFixture, EdgeCasesLieWhereTheSourceSays)
{
    const Bytes edge = data_of(fixture(), kP3PA, 9);
    // The header and two objects, each 76 bytes plus a payload of 202 or 206, leave no room for
    // groups or states.
    ASSERT_EQ(edge.size(), 146 + 76 + 202 + 76 + 206u);
    EXPECT_EQ(be32(edge, 146 + 4), 0u); // no anchor bits
    // The second object's offset, 424. Its name has the length byte at 44 and the text after it.
    const size_t push = 146 + 76 + 202;
    EXPECT_EQ(edge[push + 44], 1);
    EXPECT_EQ(edge[push + 45], 13); // the name is a lone carriage return
    EXPECT_EQ(data_of(fixture(), kP3PA, 10).size(), 146u);
    EXPECT_EQ(data_of(fixture(), kP3PC, 1000).size(), 8 + 2 * 3 * 2u);
    // One byte short of the 20 that 1000 has.
    EXPECT_EQ(data_of(fixture(), kP3PC, 1001).size(), 8 + 2 * 3 * 2 - 1u);
    const Bytes pattern = data_of(fixture(), kP3BP, 3);
    // A 14-byte header, then one byte for each of the 3 x 2 pixels.
    ASSERT_EQ(pattern.size(), 14 + 3 * 2u);
    EXPECT_EQ(pattern[0], 3);
    EXPECT_EQ(be16(pattern, 10), 2); // height
    EXPECT_EQ(be16(pattern, 12), 3); // width
}

TEST(PaletteFixture, AnchorAndLayoutPalettesHoldTheirFlagsAndSizes)
{
    const palette_walk::StoredPalette anchors = palette_walk::walk_palette(data_of(fixture(), kP3PA, 11));
    ASSERT_TRUE(anchors.whole);
    ASSERT_EQ(anchors.palette.objects.size(), 3u);
    // 0x0A00 is 0x0800 + 0x0200, 0x0600 is 0x0400 + 0x0200, and 0x0E00 has all three bits.
    EXPECT_EQ(anchors.palette.objects[0].flags, 0x0A00u);
    EXPECT_EQ(anchors.palette.objects[1].flags, 0x0E00u);
    EXPECT_EQ(anchors.palette.objects[2].flags, 0x0600u);
    const Bytes b = data_of(fixture(), kP3PA, 3);
    const palette_walk::StoredPalette controls = palette_walk::walk_palette(b);
    ASSERT_TRUE(controls.whole);
    ASSERT_EQ(controls.states.size(), 1u);
    const palette_walk::StoredLevel& state = controls.states[0];
    EXPECT_EQ(state.width, 700);
    EXPECT_EQ(state.height, 30);
    ASSERT_EQ(state.objects.size(), 3u);
    const int widths[] = {2, 40, 10}, heights[] = {36, 10, 30};
    for (size_t k = 0; k < 3; ++k) {
        const size_t draw = state.objects[k].at + 20; // the draw rect, the bounds unless written
        // The rectangle holds top, left, bottom and right as words, so the width is the word at 6
        // less the one at 2.
        EXPECT_EQ(be16(b, draw + 6) - be16(b, draw + 2), widths[k]) << k;
        EXPECT_EQ(be16(b, draw + 4) - be16(b, draw), heights[k]) << k;
    }
    EXPECT_EQ(state.objects[1].flags & 0x4000, 0x4000u);
}

// The loader can read the fixture's palettes through, every one of them.
TEST(PaletteFixture, EveryPaletteMeetsTheLengthFormula)
{
    // Items of other types pass without being walked.
    for (const OktResItem& item : fixture().items)
        EXPECT_TRUE(item.type != kP3PA || palette_walk::walk_palette(item.data).whole) << item.id;
}

TEST(PaletteFixture, DamagedPalettesCarryTheirDamage)
{
    const Bytes negative = data_of(damaged(), kP3PA, 20);
    EXPECT_EQ(be16(negative, 34), -1);
    const Bytes shortRecord = data_of(damaged(), kP3PA, 21);
    // One group is counted, but the record ends with its header, before the group's 154 bytes.
    EXPECT_EQ(shortRecord.size(), 146u);
    EXPECT_EQ(be16(shortRecord, 54), 1);
    const Bytes lengthOff = data_of(damaged(), kP3PA, 22);
    EXPECT_EQ(lengthOff.size(), 146 + 76u);
    // No object is counted, yet 76 bytes follow the header.
    EXPECT_EQ(be16(lengthOff, 34), 0);
    const Bytes lengths = data_of(damaged(), kP3PA, 23);
    ASSERT_EQ(lengths.size(), 146 + 120 + 76u);
    // Each length runs its name past its field: 66 + 1 + 70 = 137 goes over the width at 132, 38 +
    // 1 + 80 = 119 over the state's width at 104, and 44 + 1 + 40 = 85 past the object's 76-byte
    // header.
    EXPECT_EQ(lengths[66], 70);
    EXPECT_EQ(lengths[146 + 38], 80);
    EXPECT_EQ(lengths[146 + 120 + 44], 40);
    EXPECT_EQ(be16(data_of(damaged(), kP3PA, 0), 8), 0);
    // These codes have no entry in class_layouts, so no payload size is known and each record
    // stops after the object's header; the type word is at 146 + 2.
    const std::pair<int16_t, int> unknown[] = {{24, 10}, {25, 14}, {26, 15}, {27, 16}, {28, 28}, {29, 31}};
    for (const auto& [id, type] : unknown) {
        const Bytes b = data_of(damaged(), kP3PA, id);
        ASSERT_EQ(b.size(), 146 + 76u) << id;
        EXPECT_EQ(be16(b, 148), type) << id;
    }
}

} // namespace
} // namespace palette_fixture_test
