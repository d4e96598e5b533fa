// Presenting framebuffer pixels: what the server shows is what was drawn,
// through shared memory and through XPutImage alike, and only the dirty
// rectangle changes.
#include "tests/x11/x11_fixture.h"

namespace {

// A framebuffer whose every pixel differs from its neighbours in each channel.
std::vector<uint32_t> present_pattern(int width, int height, uint32_t seed)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = ((uint32_t(x * 7 + y * 3) + seed) & 0xFF) << 16 |
                                                            ((uint32_t(x + y * 5) ^ seed) & 0xFF) << 8 |
                                                            ((uint32_t(x * y) + seed * 3) & 0xFF);
    return pixels;
}

class X11Present : public X11Fixture, public ::testing::WithParamInterface<bool> {
  protected:
    bool use_shm() const override { return GetParam(); }
};

TEST_P(X11Present, UsesSharedMemoryWhenAsked)
{
    // The virtual server is on this machine, so MIT-SHM works when allowed.
    EXPECT_EQ(x11_->shm_active(), GetParam());
}

TEST_P(X11Present, ServerShowsTheFramebufferAndOnlyTheDirtyRectangleChanges)
{
    const OktPoint size = x11_->screen_size();
    ASSERT_EQ(size.h, 1280);
    ASSERT_EQ(size.v, 1024);
    const OktRect whole{0, 0, size.v, size.h};
    std::vector<uint32_t> pixels = present_pattern(size.h, size.v, 1);
    x11_->present(pixels.data(), size.h, whole);
    EXPECT_TRUE(server_pixels(whole) == pixels);

    // Everything changes in memory; only the dirty rectangle is presented.
    const std::vector<uint32_t> before = pixels;
    pixels = present_pattern(size.h, size.v, 77);
    const OktRect dirty{100, 200, 150, 261};
    x11_->present(pixels.data(), size.h, dirty);
    EXPECT_TRUE(server_pixels(dirty) == framebuffer_pixels(pixels.data(), size.h, dirty));
    const OktRect left_of{100, 0, 150, 200};
    const OktRect below{150, 0, 1024, 1280};
    EXPECT_TRUE(server_pixels(left_of) == framebuffer_pixels(before.data(), size.h, left_of));
    EXPECT_TRUE(server_pixels(below) == framebuffer_pixels(before.data(), size.h, below));
}

TEST_P(X11Present, LayerScreenPresentsThroughTheBackend)
{
    // The layer's own path: draw into the screen framebuffer, mark, present.
    uint32_t* screen = OktScreenPixels();
    const int32_t row = OktScreenRowWords();
    const OktRect area{10, 20, 60, 90};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            screen[size_t(y) * size_t(row) + size_t(x)] = 0x00336699u + uint32_t(x - y);
    OktScreenInvalidate(area);
    OktScreenPresent();
    EXPECT_TRUE(screen_matches_server(OktScreenBounds()));
}

TEST_P(X11Present, DirtyRectangleOutsideTheWindowIsCut)
{
    const OktPoint size = x11_->screen_size();
    std::vector<uint32_t> pixels = present_pattern(size.h, size.v, 5);
    // Negative corners and a right edge past the rows are cut, not read.
    x11_->present(pixels.data(), size.h, OktRect{-20, -30, 40, int16_t(size.h + 50)});
    const OktRect shown{0, 0, 40, size.h};
    EXPECT_TRUE(server_pixels(shown) == framebuffer_pixels(pixels.data(), size.h, shown));
    x11_->present(pixels.data(), size.h, OktRect{5, 5, 5, 9}); // empty: nothing happens
    EXPECT_FALSE(x11_->lost());
}

INSTANTIATE_TEST_SUITE_P(Paths, X11Present, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "SharedMemory" : "PutImage";
                         });

} // namespace
