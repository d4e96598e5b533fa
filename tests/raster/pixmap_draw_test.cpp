// Drawing pixel maps into a port of the test's own, checked pixel for pixel.
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "raster/pixmap.h"
#include "shell/dialog_pixmaps.h"
#include "tests/platform/own_port_fixture.h"
#include "tests/raster/pixmap_test_support.h"

namespace {

// Drawing is checked by pointing a port at a small pixel array prefilled with kPaper, so a pixel
// the drawing should have left alone shows up as a difference. The fixture hooks target_ into
// port_, then each drawing test builds a source map, draws it and reads screen_. The PixmapPortMap
// tests use no port: they look at the OktPixMap made over a map's block, at which maps get one,
// and at whether freeing it also disposes of the map.
constexpr uint32_t kPaper = 0x00EEEEEE;

// The current port draws into `screen`, a 4 x 4 32-bit pixel array.
class PixmapDraw : public OwnPortTest {
  protected:
    void SetUp() override
    {
        OwnPortTest::SetUp();
        target_.baseAddr = screen_.data();
        // 4 pixels x 4 bytes = 16 bytes a row; the flag shares the field with that count.
        target_.rowBytes = int16_t(16 | kOktPixMapFlag);
        target_.bounds = OktRect{0, 0, 4, 4};
        // The port keeps the address of target_, so both target_ and screen_ must live as long as
        // anything draws.
        port_.portPixMap = &target_;
        port_.portRect = target_.bounds;
    }

    std::vector<uint32_t> screen_ = std::vector<uint32_t>(16, kPaper);
    OktPixMap target_;
};

TEST_F(PixmapDraw, CopiesTheWholeMapIntoTheRectangle)
{
    const Map map = map32(2, 2, {0x80112233, 0x00445566, 0xFF778899, 0x01AABBCC});
    // Rows 1 and 2, columns 1 and 2: with row y, column x at index 4y + x, these are elements 5,
    // 6, 9 and 10.
    const OktRect r{1, 1, 3, 3};
    pixmap_draw(map.get(), &r);
    // The map's top bytes are not drawn: pixels written have a zero top byte.
    const uint32_t p = kPaper;
    EXPECT_EQ(screen_, (std::vector<uint32_t>{p, p, p, p, p, 0x112233, 0x445566, p, p, 0x778899, 0xAABBCC, p,
                                              p, p, p, p}));
}

TEST_F(PixmapDraw, ScalesToTheRectangle)
{
    // Destination column d takes source column floor((d + 0.5) x 2 / 4): 0, 0, 1, 1.
    const Map map = map32(1, 2, {0x00000011, 0x00000022});
    const OktRect r{0, 0, 2, 4};
    pixmap_draw(map.get(), &r);
    const uint32_t p = kPaper;
    EXPECT_EQ(screen_, (std::vector<uint32_t>{0x11, 0x11, 0x22, 0x22, 0x11, 0x11, 0x22, 0x22, p, p, p, p, p,
                                              p, p, p}));
}

TEST_F(PixmapDraw, MaskCopiesWhereBlackAndKeepsWhereWhite)
{
    const Map map = map32(1, 2, {0x00112233, 0x00445566});
    // Ownership is released because the draw below disposes of the mask; a Map would dispose of it
    // a second time.
    const OktHandle mask = map32(1, 2, {0x00000000, 0x00FFFFFF}).release();
    const OktRect r{0, 0, 1, 2};
    pixmap_draw_masked(map.get(), &r, mask, 1);
    EXPECT_EQ(screen_[0], 0x00112233u);
    EXPECT_EQ(screen_[1], kPaper);
    // Asked to, the drawing disposed of the mask: the handle is no longer known.
    OktGetHandleSize(mask);
    EXPECT_EQ(OktMemError(), kOktBadHandle);
}

TEST_F(PixmapDraw, MaskIsKeptUnlessAskedAndNoMaskCopiesPlainly)
{
    const Map map = map32(1, 2, {0x00112233, 0x00445566});
    const Map mask = map32(1, 2, {0x00FFFFFF, 0x00000000});
    // Row 2, columns 0 and 1, which are elements 8 and 9.
    const OktRect r{2, 0, 3, 2};
    pixmap_draw_masked(map.get(), &r, mask.get(), 0);
    EXPECT_EQ(screen_[8], kPaper);
    EXPECT_EQ(screen_[9], 0x00445566u);
    EXPECT_EQ(OktGetHandleSize(mask.get()), 16);
    const OktRect below{3, 0, 4, 2};
    // With no mask the dispose flag has nothing to act on, and both pixels are copied.
    pixmap_draw_masked(map.get(), &below, nullptr, 1);
    EXPECT_EQ(screen_[12], 0x00112233u);
    EXPECT_EQ(screen_[13], 0x00445566u);
}

TEST(PixmapPortMap, PointsAtThePixels)
{
    const Map map = map32(2, 3, {1, 2, 3, 4, 5, 6});
    OktPixMap* port_map = pixmap_port_map(map.get());
    ASSERT_NE(port_map, nullptr);
    // The port map refers to the pixels behind the 8-byte header instead of copying them, so the
    // map must outlive it.
    EXPECT_EQ(port_map->baseAddr, *map + 8);
    EXPECT_EQ(port_map->bounds, (OktRect{0, 0, 2, 3}));
    EXPECT_EQ(port_map->rowBytes, int16_t(12 | kOktPixMapFlag));
    EXPECT_EQ(port_map->pixelSize, 32);
    EXPECT_EQ(port_map->cmpCount, 4);
    pixmap_port_map_free(port_map, nullptr);
    EXPECT_EQ(OktGetHandleSize(map.get()), 32);
}

TEST(PixmapPortMap, FreeingCanDisposeTheMap)
{
    // Held as a raw handle, since pixmap_port_map_free disposes of it.
    const OktHandle map = pixmap_new(1, 1);
    OktPixMap* port_map = pixmap_port_map(map);
    ASSERT_NE(port_map, nullptr);
    pixmap_port_map_free(port_map, map);
    OktGetHandleSize(map);
    EXPECT_EQ(OktMemError(), kOktBadHandle);
}

// Framework rows hold at most 0x7FFF bytes: 8191 pixels.
TEST(PixmapPortMap, MapsTooWideForAFrameworkRowHaveNone)
{
    // 8191 x 4 = 32764 bytes still fits under 0x7FFF = 32767; 8192 x 4 = 32768 does not.
    const Map widest(pixmap_new(1, 8191));
    const Map wider(pixmap_new(1, 8192));
    OktPixMap* port_map = pixmap_port_map(widest.get());
    EXPECT_NE(port_map, nullptr);
    pixmap_port_map_free(port_map, nullptr);
    EXPECT_EQ(pixmap_port_map(wider.get()), nullptr);
    EXPECT_EQ(pixmap_port_map(nullptr), nullptr);
}

} // namespace
