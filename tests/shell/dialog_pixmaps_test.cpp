// The shell's pixel maps: their records, their pixels through a bit copy,
// the refusal of rows too wide for 15-bit row bytes, and the offscreen device.
#include "shell/dialog_pixmaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"

namespace dialog_pixmaps_test {
namespace {

// The top bit of rowBytes is a flag and not part of the distance between rows. Without the mask, a
// 20-byte row stored as 20 | 0x8000 would give a negative step and an address outside the pixels.
const uint32_t* row_of(const OktPixMap* map, int row)
{
    return reinterpret_cast<const uint32_t*>(static_cast<const char*>(map->baseAddr) +
                                             row * (map->rowBytes & kOktRowBytesMask));
}

TEST(DialogPixmaps, ThirtyTwoBitMapOwnsItsPixels)
{
    OktPixMap* map = new_pixmap32(3, 5);
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->baseAddr, nullptr);
    // Five pixels of four bytes make 20, and the flag bit is set on top, which makes the 16-bit
    // field negative.
    EXPECT_EQ(map->rowBytes, int16_t(20 | 0x8000));
    EXPECT_EQ(map->bounds, (OktRect{0, 0, 3, 5}));
    EXPECT_EQ(map->pixelType, kOktDirectPixels);
    EXPECT_EQ(map->pixelSize, 32);
    EXPECT_EQ(map->cmpCount, 3);
    EXPECT_EQ(map->cmpSize, 8);
    EXPECT_EQ(map->pmTable, nullptr);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(row_of(map, row)[column], 0u);
    dispose_pixmap(map);
    // Null has to be accepted, so a caller can dispose of a map whose creation was refused.
    dispose_pixmap(nullptr);
}

TEST(DialogPixmaps, ThirtyTwoBitPixelsCopyExactly)
{
    OktPixMap* source = new_pixmap32(3, 5);
    OktPixMap* target = new_pixmap32(3, 5);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    // Each pixel gets its own value, from 0x010203 up to 0x0F1E2D for the fifteenth, so a copy
    // shifted by a row or a column would not match.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column)
            const_cast<uint32_t*>(row_of(source, row))[column] = uint32_t(0x010203 * (row * 5 + column + 1));
    const OktRect all{0, 0, 3, 5};
    OktCopyBits(source, target, &all, &all, kOktSrcCopy, nullptr);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(std::memcmp(row_of(source, row), row_of(target, row), 20), 0) << "row " << row;
    dispose_pixmap(source);
    dispose_pixmap(target);
}

TEST(DialogPixmaps, GreyMapHasItsRampTableAndEvenRows)
{
    OktPixMap* map = new_pixmap8_grey(2, 5);
    ASSERT_NE(map, nullptr);
    // Grey rows are rounded up to an even number of bytes, so five pixels take 6.
    EXPECT_EQ(map->rowBytes, int16_t(6 | 0x8000));
    EXPECT_EQ(map->bounds, (OktRect{0, 0, 2, 5}));
    EXPECT_EQ(map->pixelType, kOktIndexedPixels);
    EXPECT_EQ(map->pixelSize, 8);
    EXPECT_EQ(map->cmpCount, 1);
    EXPECT_EQ(map->cmpSize, 8);
    ASSERT_NE(map->pmTable, nullptr);
    // An 8-byte header and 256 entries of 8 bytes each: 8 + 256 * 8 = 2056.
    EXPECT_EQ(OktGetHandleSize(reinterpret_cast<OktHandle>(map->pmTable)), 2056);
    const OktColorTable& table = **map->pmTable;
    EXPECT_EQ(table.ctFlags, 0);
    // ctSize is the index of the last entry, one less than the number of entries.
    EXPECT_EQ(table.ctSize, 255);
    for (const int i : {0, 1, 128, 254, 255}) {
        EXPECT_EQ(table.ctTable[i].value, i);
        // Multiplying by 257 repeats the level in both bytes of a 16-bit component: 128 becomes
        // 0x8080 and 255 becomes 0xFFFF, so the ramp reaches full white.
        EXPECT_EQ(table.ctTable[i].rgb.red, i * 257);
        EXPECT_EQ(table.ctTable[i].rgb.green, i * 257);
        EXPECT_EQ(table.ctTable[i].rgb.blue, i * 257);
    }
    OktPixMap* other = new_pixmap8_grey(1, 1);
    ASSERT_NE(other, nullptr);
    EXPECT_NE((**other->pmTable).ctSeed, table.ctSeed) << "each table gets a fresh seed";
    dispose_pixmap(other);
    dispose_pixmap(map);
}

TEST(DialogPixmaps, GreyLevelsDrawAsGreys)
{
    OktPixMap* grey = new_pixmap8_grey(1, 3);
    OktPixMap* direct = new_pixmap32(1, 3);
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(direct, nullptr);
    uint8_t* levels = static_cast<uint8_t*>(grey->baseAddr);
    levels[0] = 0;
    levels[1] = 0x5A;
    levels[2] = 0xFF;
    const OktRect all{0, 0, 1, 3};
    OktCopyBits(grey, direct, &all, &all, kOktSrcCopy, nullptr);
    // The ramp runs from black at 0 to white at 255. Level 0x5A is 0x5A5A in the table, and the
    // copy puts 0x5A into each of the three colour bytes.
    EXPECT_EQ(row_of(direct, 0)[0], 0x000000u);
    EXPECT_EQ(row_of(direct, 0)[1], 0x5A5A5Au);
    EXPECT_EQ(row_of(direct, 0)[2], 0xFFFFFFu);
    dispose_pixmap(grey);
    dispose_pixmap(direct);
}

TEST(DialogPixmaps, EmptyRecordsPointAtCallerPixels)
{
    OktPixMap* direct = new_empty_pixmap32();
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->baseAddr, nullptr);
    // Only the flag is set, so the row length is 0 until a buffer is attached.
    EXPECT_EQ(direct->rowBytes, kOktPixMapFlag);
    EXPECT_EQ(direct->bounds, OktRect{});
    // Records made empty count four components, while new_pixmap32 gives three.
    EXPECT_EQ(direct->cmpCount, 4);
    std::vector<uint32_t> pixels(4 * 6);
    ASSERT_TRUE(pixmap32_attach(direct, 4, 6, pixels.data()));
    EXPECT_EQ(direct->baseAddr, pixels.data());
    EXPECT_EQ(direct->bounds, (OktRect{0, 0, 4, 6}));
    EXPECT_EQ(direct->rowBytes, int16_t(24 | 0x8000));
    // Twelve pixels make rows of 48 bytes, and two of them need the same 96 bytes as four rows of
    // six pixels. The call is given no buffer size, so the caller has to make sure that the new
    // shape fits the attached pixels.
    ASSERT_TRUE(pixmap32_set_size(direct, 2, 12));
    EXPECT_EQ(direct->baseAddr, pixels.data()) << "a new size keeps the pixels";
    EXPECT_EQ(direct->bounds, (OktRect{0, 0, 2, 12}));
    EXPECT_EQ(direct->rowBytes, int16_t(48 | 0x8000));
    // The vector still owns the pixels, so only the record is released here. Maps that own their
    // pixels go to dispose_pixmap instead.
    OktDisposePixMap(direct);

    OktPixMap* grey = new_empty_pixmap8_grey();
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->baseAddr, nullptr);
    EXPECT_EQ(grey->rowBytes, kOktPixMapFlag);
    EXPECT_EQ(grey->pixelSize, 8);
    ASSERT_NE(grey->pmTable, nullptr);
    std::vector<uint8_t> levels(3 * 7);
    // Here the width is also the row length in bytes and is not rounded: 7 stays 7, where
    // new_pixmap8_grey would make rows of 8.
    ASSERT_TRUE(pixmap8_attach(grey, 3, 7, levels.data()));
    EXPECT_EQ(grey->baseAddr, levels.data());
    EXPECT_EQ(grey->bounds, (OktRect{0, 0, 3, 7})) << "the right edge is the row byte count";
    EXPECT_EQ(grey->rowBytes, int16_t(7 | 0x8000));
    OktDisposePixMap(grey);
}

// Rows whose byte count needs 16 bits are refused; the widest that fit are made.
struct WidthCase {
    const char* name;
    bool grey;
    int16_t height, width;
    bool made;
    // Without the flag bit, and 0 for sizes that are refused.
    int16_t row_bytes;
};

// Fifteen bits hold at most 32767. 8191 pixels take 32764 bytes and fit, while 8192 take 32768 and
// do not. A width of zero is a valid empty map; negative sizes are refused.
const WidthCase kDirectWidths[] = {
    {"width_8191_fits", false, 2, 8191, true, 32764},   {"width_8192_refused", false, 2, 8192, false, 0},
    {"width_32767_refused", false, 1, 32767, false, 0}, {"zero_width", false, 2, 0, true, 0},
    {"negative_width", false, 2, -1, false, 0},         {"negative_height", false, -1, 4, false, 0},
};

// The limit applies after rounding to even: 32765 becomes 32766 and fits, but 32767 would become
// 32768 and is refused.
const WidthCase kGreyWidths[] = {
    {"width_32766_fits", true, 2, 32766, true, 32766}, {"width_32765_rounds_up", true, 2, 32765, true, 32766},
    {"width_32767_refused", true, 1, 32767, false, 0}, {"negative_width", true, 2, -3, false, 0},
    {"negative_height", true, -2, 3, false, 0},
};

std::string width_case_name(const testing::TestParamInfo<WidthCase>& row)
{
    return row.param.name;
}

class WideRows : public testing::TestWithParam<WidthCase> {};
// A suite of its own, so that the test of the 32-bit attach and resize calls gets the direct
// widths only, while WideRows runs over both tables.
class WideDirectRows : public WideRows {};

TEST_P(WideRows, AreRefusedNotWrapped)
{
    const WidthCase& c = GetParam();
    OktPixMap* map = c.grey ? new_pixmap8_grey(c.height, c.width) : new_pixmap32(c.height, c.width);
    EXPECT_EQ(map != nullptr, c.made);
    if (map != nullptr) {
        EXPECT_EQ(map->rowBytes & kOktRowBytesMask, c.row_bytes);
        EXPECT_EQ(map->bounds, (OktRect{0, 0, c.height, c.width}));
        dispose_pixmap(map);
    }
}

TEST_P(WideDirectRows, AttachAndResizeRefuseTheSameSizes)
{
    const WidthCase& c = GetParam();
    OktPixMap* map = new_empty_pixmap32();
    ASSERT_NE(map, nullptr);
    // One pixel is enough for every size, because nothing is drawn through the map in this test.
    uint32_t pixel = 0;
    ASSERT_TRUE(pixmap32_attach(map, 1, 1, &pixel));
    // Taken after a valid 1 by 1 attach, so that a refused size has real bounds and row bytes to
    // preserve, not just the zeros of an empty record.
    const OktPixMap before = *map;
    EXPECT_EQ(pixmap32_attach(map, c.height, c.width, &pixel), c.made);
    EXPECT_EQ(pixmap32_set_size(map, c.height, c.width), c.made);
    const OktRect expected = c.made ? OktRect{0, 0, c.height, c.width} : before.bounds;
    EXPECT_EQ(map->bounds, expected) << "a refused size leaves the record alone";
    EXPECT_EQ(map->rowBytes, c.made ? int16_t(c.row_bytes | kOktPixMapFlag) : before.rowBytes);
    OktDisposePixMap(map);
}

INSTANTIATE_TEST_SUITE_P(Direct, WideRows, testing::ValuesIn(kDirectWidths), width_case_name);
INSTANTIATE_TEST_SUITE_P(Grey, WideRows, testing::ValuesIn(kGreyWidths), width_case_name);
INSTANTIATE_TEST_SUITE_P(Direct, WideDirectRows, testing::ValuesIn(kDirectWidths), width_case_name);

TEST(DialogPixmaps, GreyAttachRefusesNegativeSizes)
{
    OktPixMap* grey = new_empty_pixmap8_grey();
    ASSERT_NE(grey, nullptr);
    uint8_t level = 0;
    EXPECT_FALSE(pixmap8_attach(grey, 1, -2, &level));
    EXPECT_FALSE(pixmap8_attach(grey, -1, 2, &level));
    EXPECT_EQ(grey->baseAddr, nullptr);
    // Attaching does not round, so a width of 32767, which new_pixmap8_grey refuses, still fits:
    // 32767 | 0x8000 is 0xFFFF.
    EXPECT_TRUE(pixmap8_attach(grey, 1, 32767, &level));
    EXPECT_EQ(grey->rowBytes, int16_t(0xFFFF));
    OktDisposePixMap(grey);
}

TEST(DialogPixmaps, OffscreenDeviceIsCurrentUntilDisposed)
{
    OktDevice* before = OktGetGDevice();
    OktDevice* device = new_offscreen_gdevice();
    ASSERT_NE(device, nullptr);
    // Creating the device also makes it current, so drawing code sees it until it is disposed of.
    EXPECT_EQ(OktGetGDevice(), device);
    EXPECT_EQ(device->gdRefNum, -99);
    EXPECT_EQ(device->gdFlags, 0xC001);
    EXPECT_EQ(device->gdType, kOktDirectDevice);
    EXPECT_EQ(device->gdRect, (OktRect{-4000, -4000, 4000, 4000}));
    ASSERT_NE(device->gdPMap, nullptr);
    EXPECT_EQ(device->gdPMap->rowBytes, int16_t(0xBE80));
    // The device describes a pixel format and an area but has no pixels of its own.
    EXPECT_EQ(device->gdPMap->baseAddr, nullptr);
    EXPECT_EQ(device->gdPMap->cmpCount, 4);
    dispose_offscreen_gdevice(device);
    // Disposal brings back the device that was current before the creation. The null call after it
    // must leave the current device as it is.
    EXPECT_EQ(OktGetGDevice(), before);
    dispose_offscreen_gdevice(nullptr);
    EXPECT_EQ(OktGetGDevice(), before);
}

} // namespace
} // namespace dialog_pixmaps_test
