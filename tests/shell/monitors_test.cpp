/*
 * Feeds made-up monitor rectangles to the monitor record and checks the palette locations id,
 * count, union and size key derived from them, then asks the real display for its list. The
 * recorded monitors are shared state, so each test that reads them records its own first.
 */
#include "shell/monitors.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/app_startup.h"

namespace {

struct SizeCase {
    const char* name;
    int16_t width, height;
    int16_t locations_id;
};

class ScreenSizeKey : public testing::TestWithParam<SizeCase> {};

TEST_P(ScreenSizeKey, NamesThePaletteLocations)
{
    const SizeCase& c = GetParam();
    // Height comes before width in the rectangle. The id is the width plus 2, as 640x480 gives
    // 642, but 640x400 goes by its height and gives 402, which keeps the two apart.
    record_monitors({OktRect{0, 0, c.height, c.width}});
    EXPECT_EQ(palette_locations_id(), c.locations_id);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenSizeKey,
                         testing::Values(SizeCase{"vga", 640, 480, 642}, SizeCase{"640x400", 640, 400, 402},
                                         SizeCase{"xga", 1024, 768, 1026}, SizeCase{"hd", 1920, 1080, 1922}),
                         [](const testing::TestParamInfo<SizeCase>& p) { return std::string(p.param.name); });

TEST(Monitors, OnlyTheFirstTwoAreKnown)
{
    const std::vector<OktRect> three = {OktRect{0, 0, 768, 1024}, OktRect{0, 1024, 900, 2464},
                                        OktRect{-600, -800, 0, 0}};
    // Counting the third would pull the union's corner to -600,-800. The key 1024 is the first
    // monitor's width.
    record_monitors(three);
    EXPECT_EQ(monitor_count, 2);
    EXPECT_EQ(monitor_rects[1], three[1]);
    EXPECT_EQ(all_screens_rect, (OktRect{0, 0, 900, 2464}));
    EXPECT_EQ(screen_size_key, 1024);
}

TEST(Monitors, TheDisplayGivesOneMonitor)
{
    EXPECT_EQ(count_monitors(), 1);
    OktRect rects[2] = {};
    enumerate_monitors(rects, 2);
    EXPECT_FALSE(rects[0] == OktRect{});
    EXPECT_EQ(rects[1], OktRect{});
}

} // namespace
