// Scaling repeating 8-bit maps: sizes, wrapped cubic values worked by hand,
// and headers that do not fit their handles.
#include "raster/grey_map_scale.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"

namespace grey_map_scale_test {

// A map handle with the given header fields and bytes.
OktHandle make_map(int16_t width, int16_t height, const std::vector<uint8_t>& bytes, int32_t offset = 22)
{
    OktHandle h = OktNewHandleClear(int32_t(22 + bytes.size()));
    std::memcpy(*h + 2, &width, 2);
    std::memcpy(*h + 4, &height, 2);
    std::memcpy(*h + 18, &offset, 4);
    std::memcpy(*h + 22, bytes.data(), bytes.size());
    return h;
}

int16_t field16(OktHandle h, int offset)
{
    int16_t v;
    std::memcpy(&v, *h + offset, 2);
    return v;
}

std::vector<uint8_t> pixels_of(OktHandle h)
{
    const int32_t count = field16(h, 2) * field16(h, 4);
    return {reinterpret_cast<uint8_t*>(*h) + 22, reinterpret_cast<uint8_t*>(*h) + 22 + count};
}

TEST(GreyMapScale, SameSizeGivesNull)
{
    OktHandle map = make_map(4, 4, std::vector<uint8_t>(16, 9));
    EXPECT_EQ(grey_map_scale(map, 0x10000), nullptr);
    OktDisposeHandle(map);
}

TEST(GreyMapScale, HalvesBothSizesWithRounding)
{
    // (5 x 0x8000 + 0x8000) >> 16 = 3, (3 x 0x8000 + 0x8000) >> 16 = 2. A flat map
    // stays flat: 77 x 8192 >> 8 = 2464, (2464 x 8192 + 0x20000) >> 18 = 77.
    OktHandle map = make_map(5, 3, std::vector<uint8_t>(15, 77));
    OktHandle half = grey_map_scale(map, 0x8000);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(field16(half, 2), 3);
    EXPECT_EQ(field16(half, 4), 2);
    int32_t offset;
    std::memcpy(&offset, *half + 18, 4);
    EXPECT_EQ(offset, 22);
    EXPECT_EQ(OktGetHandleSize(half), 22 + 6);
    EXPECT_EQ(pixels_of(half), std::vector<uint8_t>(6, 77));
    OktDisposeHandle(half);
    OktDisposeHandle(map);
}

TEST(GreyMapScale, DoublingWrapsAroundTheEdges)
{
    // [0 200] to 4 across, steps of 1/2: the half phases weigh the taps
    // -512, 4608, 4608, -512. At 1/2 the taps are 200 (the last, wrapped before
    // the first), 0, 200, 0: 819200 >> 8 = 3200, (3200 x 8192 + 0x20000) >> 18 = 100;
    // at 3/2 they are 0, 200, 0 (wrapped), 200: 100 again.
    OktHandle map = make_map(2, 1, {0, 200});
    OktHandle twice = grey_map_scale(map, 0x20000);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(field16(twice, 2), 4);
    EXPECT_EQ(field16(twice, 4), 2);
    EXPECT_EQ(pixels_of(twice), (std::vector<uint8_t>{0, 100, 200, 100, 0, 100, 200, 100}));
    OktDisposeHandle(twice);
    OktDisposeHandle(map);
}

TEST(GreyMapScale, HeadersThatDoNotFitTheirDataGiveNull)
{
    OktHandle past_end = make_map(4, 4, std::vector<uint8_t>(16, 1), 23);
    EXPECT_EQ(grey_map_scale(past_end, 0x8000), nullptr);
    OktHandle too_tall = make_map(4, 5, std::vector<uint8_t>(16, 1));
    EXPECT_EQ(grey_map_scale(too_tall, 0x8000), nullptr);
    OktHandle negative = make_map(-4, 4, std::vector<uint8_t>(16, 1));
    EXPECT_EQ(grey_map_scale(negative, 0x8000), nullptr);
    OktHandle short_header = OktNewHandleClear(10);
    EXPECT_EQ(grey_map_scale(short_header, 0x8000), nullptr);
    for (OktHandle h : {past_end, too_tall, negative, short_header})
        OktDisposeHandle(h);
}

} // namespace grey_map_scale_test
