// The wet-paint object's cells, bounds, flags and amount curve.
#include "media/digital_wet.h"

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "raster/picture.h"

namespace {

// A bare owner record: the cells only read its height and width.
struct Owner {
    // Height comes before width here, while the cells are addressed x first, so Owner(4, 5) means
    // 4 rows of 5 cells.
    explicit Owner(int16_t height, int16_t width)
    {
        record.height = height;
        record.width = width;
    }
    // DigitalWet is given the address of this record and sees later size changes through it, so an
    // Owner is declared before the DigitalWet that uses it and outlives it.
    FloaterRecord record;
};

TEST(DigitalWetCells, StartDryWithEmptyBoundsAndNoCurve)
{
    Owner owner(4, 5);
    DigitalWet wet(&owner.record);
    EXPECT_EQ(wet.count, 20u);
    EXPECT_TRUE(wet.IsDry());
    EXPECT_EQ(wet.pending, 0);
    EXPECT_EQ(wet.curve_setting, kWetCurveUnset);
    // There is no curve table until SetAmountCurve succeeds, so a caller has to expect null here.
    EXPECT_EQ(wet.amount_curve(), nullptr);
    OktRect bounds;
    wet.GetBounds(&bounds);
    EXPECT_EQ(bounds, (OktRect{4, 5, 0, 0})); // min above max: empty
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(wet.GetCell(x, y), 0u);
}

TEST(DigitalWetCells, WithoutOwnerEveryCellIsOutside)
{
    DigitalWet wet;
    EXPECT_EQ(wet.count, 0u);
    EXPECT_EQ(wet.CellIndex(0, 0), -1);
    wet.MarkWet(0, 0);
    EXPECT_FALSE(wet.IsWet(0, 0));
}

// Cells that cannot be had leave the object without any: every cell reads
// as outside, and nothing is remembered.
TEST(DigitalWetCells, WithoutMemoryForTheCellsEveryCellIsOutside)
{
    Owner owner(40, 50);
    // The limit is on only while the constructor runs: a budget of 1 is too small for the 40 * 50
    // = 2000 cells. It goes back to 0 at once so that it does not reach later tests.
    OktSetMemoryBudget(1);
    DigitalWet wet(&owner.record);
    OktSetMemoryBudget(0);
    EXPECT_EQ(wet.count, 0u);
    EXPECT_EQ(wet.CellIndex(0, 0), -1);
    wet.MarkWet(3, 3);
    wet.SetAmount(3, 3, 0x41);
    EXPECT_FALSE(wet.IsWet(3, 3));
    EXPECT_EQ(wet.GetCell(3, 3), 0u);
    EXPECT_TRUE(wet.IsDry());
}

// A cell is one 32-bit word: colour in the low 24 bits, the wet bit at 0x02000000 and the amount
// in the other bits of the top byte. Setting or clearing one field must leave the other two alone.
TEST(DigitalWetCells, CellWordFields)
{
    Owner owner(3, 3);
    DigitalWet wet(&owner.record);
    // The top byte 0xAB is dropped. If it were stored, it would read back as a wet bit and an
    // amount.
    wet.SetColor(1, 2, 0xAB123456);
    EXPECT_EQ(wet.GetCell(1, 2), 0x00123456u);
    // A colour alone is enough to end the dry state, so IsDry is a stricter question than whether
    // some cell has its wet bit set.
    EXPECT_FALSE(wet.IsDry());
    wet.MarkWet(1, 2);
    EXPECT_EQ(wet.GetCell(1, 2), 0x02123456u);
    wet.SetAmount(1, 2, 0x41);
    // Amount 0x41 and the wet bit 0x02 share the top byte, which gives 0x43; GetAmount then masks
    // the wet bit out again.
    EXPECT_EQ(wet.GetCell(1, 2), 0x43123456u);
    EXPECT_EQ(wet.GetAmount(1, 2), 0x41);
    wet.ClearAmount(1, 2);
    EXPECT_EQ(wet.GetCell(1, 2), 0x02123456u);
    wet.ClearWet(1, 2);
    EXPECT_EQ(wet.GetCell(1, 2), 0x00123456u);
    // Cells are numbered row by row: y * width + x = 2 * 3 + 1 = 7.
    EXPECT_EQ(wet.CellIndex(1, 2), 7);
}

struct AmountCase {
    const char* name;
    bool wet;
    uint8_t amount;
    // The amount as GetAmount returns it, with bit 1 cleared: 0xFF becomes 0xFD, and 0x02 becomes
    // 0.
    uint8_t stored;
};

class DigitalWetAmounts : public testing::TestWithParam<AmountCase> {};

// Bit 1 of an amount is the wet bit's place: it is never stored, and the wet
// bit stays as it was.
TEST_P(DigitalWetAmounts, SetAmountDropsBitOneAndKeepsTheWetBit)
{
    const AmountCase& c = GetParam();
    Owner owner(2, 2);
    DigitalWet wet(&owner.record);
    if (c.wet)
        wet.MarkWet(1, 1);
    wet.SetAmount(1, 1, c.amount);
    EXPECT_EQ(wet.GetAmount(1, 1), c.stored);
    EXPECT_EQ(wet.IsWet(1, 1), c.wet);
    // The raw top byte is checked as well, since GetAmount and IsWet each show just a part of it:
    // stored 0xFD on a wet cell must give 0xFF.
    EXPECT_EQ(wet.GetCell(1, 1) >> 24, uint32_t(c.stored) | (c.wet ? 2u : 0u));
}

INSTANTIATE_TEST_SUITE_P(Cases, DigitalWetAmounts,
                         testing::Values(AmountCase{"AllBitsDry", false, 0xFF, 0xFD},
                                         AmountCase{"AllBitsWet", true, 0xFF, 0xFD},
                                         AmountCase{"OnlyBitOneDry", false, 0x02, 0x00},
                                         AmountCase{"OnlyBitOneWet", true, 0x02, 0x00},
                                         AmountCase{"OddWet", true, 0x81, 0x81}),
                         [](const testing::TestParamInfo<AmountCase>& param) { return param.param.name; });

TEST(DigitalWetCells, OutsideCellsReadZeroAndIgnoreWrites)
{
    Owner owner(3, 4);
    DigitalWet wet(&owner.record);
    wet.MarkWet(1, 1);
    wet.SetAmount(1, 1, 9);
    wet.SetColor(1, 1, 0x00ABCDEF);
    // With width 4 and height 3, (4, 0) and (0, 3) are one step past the edge. Both coordinates
    // need their own range check: by index alone (4, 0) would be 4, which is the valid cell (0,
    // 1).
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {-32768, 40000}}) {
        wet.MarkWet(x, y);
        wet.SetAmount(x, y, 0xFF);
        wet.SetColor(x, y, 0x00FFFFFF);
        EXPECT_EQ(wet.CellIndex(x, y), -1);
        EXPECT_FALSE(wet.IsWet(x, y));
        EXPECT_EQ(wet.GetAmount(x, y), 0);
        EXPECT_EQ(wet.GetCell(x, y), 0u);
    }
    OktRect bounds;
    wet.GetBounds(&bounds);
    // The maximum is inclusive, so a single wet cell has equal minimum and maximum, and the writes
    // outside have not widened anything.
    EXPECT_EQ(bounds, (OktRect{1, 1, 1, 1}));
    // Amount 9 plus the wet bit 2 makes the top byte 0x0B.
    EXPECT_EQ(wet.GetCell(1, 1), 0x0BABCDEFu);
}

TEST(DigitalWetCells, MarkWetWidensTheBoundsAndClearAmountsResetsThem)
{
    Owner owner(10, 12);
    DigitalWet wet(&owner.record);
    wet.pending = 1;
    wet.MarkWet(7, 2);
    wet.MarkWet(3, 8);
    wet.SetAmount(3, 8, 0x20);
    wet.SetColor(3, 8, 0x00102030);
    OktRect bounds;
    wet.GetBounds(&bounds);
    // The order is top, left, bottom, right: y runs from 2 to 8 and x from 3 to 7, taken from two
    // marks that are opposite corners of neither order.
    EXPECT_EQ(bounds, (OktRect{2, 3, 8, 7}));
    wet.ClearAmounts();
    // Only the amount 0x20 goes; the wet bit and the colour stay.
    EXPECT_EQ(wet.GetCell(3, 8), 0x02102030u);
    EXPECT_TRUE(wet.IsWet(7, 2));
    EXPECT_EQ(wet.pending, 0);
    EXPECT_FALSE(wet.IsDry());
    wet.GetBounds(&bounds);
    // The bounds are empty again although two cells are still wet, so empty bounds do not prove
    // that the object is dry.
    EXPECT_EQ(bounds, (OktRect{10, 12, 0, 0}));
}

TEST(DigitalWetCells, DryClearsEveryCell)
{
    Owner owner(3, 3);
    DigitalWet wet(&owner.record);
    wet.MarkWet(2, 2);
    // This cell has an amount but was never marked wet, so Dry has to clear more than the cells
    // with the wet bit.
    wet.SetAmount(0, 0, 0x11);
    wet.pending = 1;
    wet.Dry();
    EXPECT_TRUE(wet.IsDry());
    EXPECT_EQ(wet.pending, 0);
    EXPECT_EQ(wet.GetCell(2, 2), 0u);
    EXPECT_EQ(wet.GetCell(0, 0), 0u);
}

// A canvas-size change reaches the cells at their next access: new cells
// for the new size, all dry.
TEST(DigitalWetCells, AResizedOwnerDriesAtTheNextAccess)
{
    Owner owner(4, 4);
    DigitalWet wet(&owner.record);
    wet.MarkWet(1, 1);
    wet.SetAmount(1, 1, 0x40);
    owner.record.height = 6;
    owner.record.width = 3;
    // This read is the access that notices the new size, so it must come before the checks of
    // count, height and width below.
    EXPECT_FALSE(wet.IsWet(1, 1));
    EXPECT_TRUE(wet.IsDry());
    EXPECT_EQ(wet.count, 18u);
    EXPECT_EQ(wet.height, 6);
    EXPECT_EQ(wet.width, 3);
    // The last cell of the new grid: 5 * 3 + 2 = 17, one less than the count of 18.
    EXPECT_EQ(wet.CellIndex(2, 5), 17);
    // Column 3 was inside at the old width of 4 and is outside now.
    EXPECT_EQ(wet.CellIndex(3, 0), -1);
}

struct CurveCase {
    const char* name;
    int32_t setting;
    // The setting the object keeps, which can differ from the one passed in: 0xFFFF is kept as
    // 0x10000.
    int32_t stored_setting;
    // Entries 0, 3, 4, 63, 64, 67, 68, 200, 255.
    uint16_t entries[9];
};

class DigitalWetCurve : public testing::TestWithParam<CurveCase> {};

// For entry i, k is i / 4 + 1 in whole numbers, so four neighbouring entries share a value. The
// power is the setting divided by 0x10000. Entry 200 at setting 0x10000 has k = 51 and gives 256 *
// 51 / 17 = 768.
TEST_P(DigitalWetCurve, EntriesAreTwoFiftySixTimesKOverSeventeenToThePower)
{
    const CurveCase& c = GetParam();
    // The curve does not depend on the cells, so an object without an owner will do.
    DigitalWet wet;
    ASSERT_TRUE(wet.SetAmountCurve(c.setting));
    EXPECT_EQ(wet.curve_setting, c.stored_setting);
    const uint16_t* curve = wet.amount_curve();
    ASSERT_NE(curve, nullptr);
    // These positions must stay in the order of CurveCase::entries. The pairs 3 and 4, 63 and 64,
    // 67 and 68 lie on either side of a step in k, and entry 64 is the first with k = 17, where
    // the value is 256 at every setting.
    const int at[9] = {0, 3, 4, 63, 64, 67, 68, 200, 255};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(curve[at[i]], c.entries[i]) << "entry " << at[i];
}

// wet-fringe 0: every entry 256. 1.0: trunc(256 k / 17): 15, 30, 240, 256,
// 271, 768 (k = 51), 963 (k = 64). 0.5: trunc(256 sqrt(k / 17)).
INSTANTIATE_TEST_SUITE_P(
    Settings, DigitalWetCurve,
    testing::Values(CurveCase{"Zero", 0, 0, {256, 256, 256, 256, 256, 256, 256, 256, 256}},
                    CurveCase{"One", 0x10000, 0x10000, {15, 15, 30, 240, 256, 256, 271, 768, 963}},
                    CurveCase{"AlmostOneIsOne", 0xFFFF, 0x10000, {15, 15, 30, 240, 256, 256, 271, 768, 963}},
                    CurveCase{"Half", 0x8000, 0x8000, {62, 62, 87, 248, 256, 256, 263, 443, 496}}),
    [](const testing::TestParamInfo<CurveCase>& param) { return param.param.name; });

} // namespace
