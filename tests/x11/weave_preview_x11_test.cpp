// The weave preview on the X server: the default weave drawn by the weave
// preview's drawing callback, flat and shaded, copied to the screen and
// presented shows, as the server has it, the cloth worked out here from the
// weave's description (3 x 3 cells of a black warp and a white weft in an
// 8-shaft twill), and matches its golden picture.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "materials/weave_record.h"
#include "palettes/palette_obj.h"
#include "platform/okt_memory.h"
#include "raster/pixel_map_view.h"
#include "raster/pixmap.h"
#include "tests/x11/x11_fixture.h"

namespace {

constexpr int16_t kSide = 96;
constexpr OktRect kBox{40, 40, 40 + kSide, 40 + kSide}; // where the preview is shown on screen

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0x808080;

// Treadle t raises shafts t, t + 1 and t + 3 of eight; thread i is shaft or
// treadle i mod 8.
bool warp_on_top(int row, int column)
{
    const int d = ((column - row) % 8 + 8) % 8;
    return d == 0 || d == 1 || d == 3;
}

// The default weave's pixel (x, y): flat cells are wholly warp or weft; the
// shaded 2 + 1 cell draws no shade, and its third column and row are the
// gaps: the weft shows in the column beside the threads, the background
// where both gaps meet, and the warp shows through the weft's gap.
uint32_t expected(bool shaded, int x, int y)
{
    const int c = x / 3, r = y / 3, dx = x % 3, dy = y % 3;
    const bool warp = warp_on_top(r, c);
    if (!shaded)
        return warp ? kBlack : kWhite;
    if (dy < 2)
        return dx < 2 && warp ? kBlack : kWhite;
    return dx < 2 ? kBlack : kGrey;
}

std::string golden_path(const std::string& name)
{
    return std::string(LUMARTI_X11_GOLDEN_DIR) + "/" + name;
}

// A binary PPM of kSide x kSide pixels as 0xRRGGBB words; empty when missing.
std::vector<uint32_t> read_golden(const std::string& name)
{
    std::ifstream in(golden_path(name), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    const std::string head = "P6\n" + std::to_string(kSide) + " " + std::to_string(kSide) + "\n255\n";
    const size_t count = size_t(kSide) * kSide;
    if (data.compare(0, head.size(), head) != 0 || data.size() != head.size() + 3 * count)
        return {};
    std::vector<uint32_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + head.size() + 3 * i);
        out[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return out;
}

// LUMARTI_UPDATE_GOLDEN=1 writes what the server shows.
void write_golden(const std::string& name, const std::vector<uint32_t>& pixels)
{
    std::FILE* out = std::fopen(golden_path(name).c_str(), "wb");
    ASSERT_NE(out, nullptr) << golden_path(name);
    std::fprintf(out, "P6\n%d %d\n255\n", kSide, kSide);
    for (uint32_t v : pixels) {
        const unsigned char rgb[3] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        std::fwrite(rgb, 1, 3, out);
    }
    std::fclose(out);
}

class WeavePreviewX11 : public X11Fixture {
  protected:
    void TearDown() override
    {
        set_current_weave(nullptr);
        X11Fixture::TearDown();
    }

    // Draws the preview into a map, copies it to the screen at kBox, presents
    // it and reads the box back from the server.
    std::vector<uint32_t> shown()
    {
        PixelMapHandle map = pixmap_new(kSide, kSide);
        EXPECT_NE(map, nullptr);
        if (map == nullptr)
            return {};
        const OktRect whole{0, 0, kSide, kSide};
        draw_weave_preview(map, whole, kPassOffscreen);
        PixelMapView view{};
        pixmap_view(map, &view);
        uint32_t* screen = OktScreenPixels();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                screen[size_t(kBox.top + y) * size_t(OktScreenRowWords()) + size_t(kBox.left + x)] =
                    static_cast<const uint32_t*>(
                        view.base)[size_t(y) * size_t(view.rowBytes / 4) + size_t(x)] &
                    0xFFFFFF;
        OktDisposeHandle(map);
        OktScreenInvalidate(kBox);
        OktScreenPresent();
        std::vector<uint32_t> seen;
        X11Eventually([&] {
            seen = server_pixels(kBox);
            return screen_matches_server(kBox);
        });
        for (uint32_t& v : seen)
            v &= 0xFFFFFF;
        return seen;
    }

    void expect_preview(bool shaded, const std::string& golden)
    {
        const std::vector<uint32_t> seen = shown();
        ASSERT_EQ(seen.size(), size_t(kSide) * kSide);
        size_t differ = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                differ += seen[size_t(y * kSide + x)] != expected(shaded, x, y);
        EXPECT_EQ(differ, 0u) << golden << ": pixels unlike the described cloth";
        if (std::getenv("LUMARTI_UPDATE_GOLDEN") != nullptr)
            write_golden(golden, seen);
        EXPECT_EQ(read_golden(golden), seen) << golden;
    }
};

TEST_F(WeavePreviewX11, TheDefaultWeaveShowsFlatAndShaded)
{
    WeaveRecord* weave = new_weave();
    ASSERT_NE(weave, nullptr);
    set_current_weave(weave);
    expect_preview(false, "weave_preview_flat.ppm");
    weave->fiber_type = kWeaveShaded;
    expect_preview(true, "weave_preview_shaded.ppm");
}

TEST_F(WeavePreviewX11, WithoutAWeaveThePreviewIsWhite)
{
    set_current_weave(nullptr);
    EXPECT_EQ(shown(), std::vector<uint32_t>(size_t(kSide) * kSide, kWhite));
}

} // namespace
