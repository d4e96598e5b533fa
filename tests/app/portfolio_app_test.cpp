// The image portfolio through the user's hands: Window > Image Portfolio
// shows the card with the shipped portfolio's three items, each previewed
// as stored (the landscape's sky blue under a white band); the landscape
// dragged from the list onto a new picture is placed with its top-left
// corner where the button was let go, every pixel the one its picture
// (resources/libraries/landscape.bmp, read here) holds, the paper around it
// untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/canvas_fixture.h"

namespace portfolio_app_test {
namespace {

using program_test::read_text;
using program_test::ScreenRect;
using program_test::Shot;
using program_test::wait_until;

// The document and its paper, which nothing in the portfolio shows.
constexpr int kWidth = 400, kHeight = 300;
constexpr uint32_t kPaper = 0xC8E6C8;
// Where the item is dropped, in picture pixels.
constexpr int kDropX = 60, kDropY = 50;
// The Window menu: Image Portfolio is item 21, separators at 6 and 26.
constexpr int kImagePortfolioItem = 21;
// The Image List's frame and cells: cells 34 pixels apart, the third
// item the landscape (the library lists its items in file order).
constexpr uint32_t kListFrame = 0x999999;
constexpr int kLongRun = 100;
constexpr int kCellPitch = 34, kLandscapeCell = 2;

// A 32-bit bottom-up BMP of the shipped pictures: 0x00RRGGBB by row from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Picture read_bmp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u32 = [&](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
               uint32_t(b[at + 3]) << 24;
    };
    Picture p;
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || (b[28] | b[29] << 8) != 32)
        return p;
    const uint32_t offset = u32(10);
    const int width = int(u32(18)), height = int(u32(22));
    if (width <= 0 || height <= 0 || offset + size_t(width) * size_t(height) * 4 > b.size())
        return p;
    p.width = width;
    p.height = height;
    p.pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = offset + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
            p.pixels[size_t(y) * size_t(width) + size_t(x)] =
                uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 1]) << 8 | b[at];
        }
    return p;
}

bool near_colour(uint32_t seen, uint32_t want, int within)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((seen >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > within)
            return false;
    return true;
}

class PortfolioApp : public program_test::CanvasProgram {
  protected:
    // The program started with its palettes and a new document on kPaper,
    // whose canvas is found by its paper.
    bool open_with_palettes()
    {
        paper_ = kPaper;
        write_new_document_prefs(kWidth, kHeight, kPaper);
        log_ = home_.path() + "/program.log";
        pid_ = start({}, home_.path(), log_);
        frame_ = wait_for_ready_frame(30);
        if (frame_ == 0)
            return false;
        const std::vector<unsigned long> before = frame_pixels(frame_);
        command_key(frame_, XK_n);
        if (!wait_for_change(frame_, before, 10))
            return false;
        key(frame_, XK_Return);
        return wait_until([&] { return find_canvas_by_paper(kWidth, kHeight, &canvas_); }, 10);
    }
    // The rectangle of the frame that changed from `before` to now.
    ScreenRect changed_since(const Shot& before)
    {
        const Shot now = still(whole_frame());
        ScreenRect r{now.area.right, now.area.bottom, now.area.left, now.area.top};
        for (int y = now.area.top; y < now.area.bottom; ++y)
            for (int x = now.area.left; x < now.area.right; ++x)
                if (now.at(x, y) != before.at(x, y)) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }

    ScreenRect canvas_;
};

TEST_F(PortfolioApp, ALandscapeDraggedFromTheListIsPlacedWhereItIsLetGo)
{
    const Picture landscape =
        read_bmp(std::string(LUMARTI_SOURCE_DIR) + "/resources/libraries/landscape.bmp");
    ASSERT_EQ(landscape.width, 250);
    ASSERT_EQ(landscape.height, 130);
    ASSERT_TRUE(open_with_palettes()) << read_text(log_);

    // The card appears where nothing was: the palette is what changed.
    const Shot before = still(whole_frame());
    ASSERT_TRUE(choose_menu_item(frame_, program_test::kWindowMenuTitle, kImagePortfolioItem, {6, 25}));
    ASSERT_TRUE(wait_until([&] { return shot(whole_frame()) != before; }, 10)) << read_text(log_);
    const ScreenRect palette = changed_since(before);
    ASSERT_GE(palette.width(), 200) << palette;
    ASSERT_GE(palette.height(), 160) << palette;

    // The Image List: the first row of the palette with a long run of its
    // grey frame (the current image's frame above it is 32 pixels wide).
    // Its cells are 33 pixels and a grey line; each preview stands 1
    // pixel inside its cell, the previews' first row the thumbnail's second.
    const Shot s = still(whole_frame());
    int list_left = -1, list_top = -1;
    for (int y = palette.top; y < palette.bottom && list_top < 0; ++y)
        for (int x = palette.left, run = 0; x < palette.right; ++x) {
            run = (s.at(x, y) & 0xFFFFFF) == kListFrame ? run + 1 : 0;
            if (run == kLongRun) {
                list_left = x - kLongRun + 1;
                list_top = y;
                break;
            }
        }
    ASSERT_GE(list_top, 0) << "no list in " << palette;
    const int cell_left = list_left + 1 + kLandscapeCell * kCellPitch + 1;
    const int cell_top = list_top + 1 + 1;
    // The landscape's preview: 17 of 32 thumbnail rows (7 white above),
    // sky blue at the top of the picture, the band above it white.
    const uint32_t sky = s.at(cell_left + 15, cell_top + 7);
    EXPECT_GT(int(sky & 0xFF), int((sky >> 16) & 0xFF) + 60) << std::hex << sky << " is not the sky";
    EXPECT_EQ(s.at(cell_left + 15, cell_top + 2), 0xFFFFFFu) << "the band above the preview";

    // Dragged out onto the picture and let go at (kDropX, kDropY).
    const int to_x = canvas_.left + kDropX, to_y = canvas_.top + kDropY;
    drag(cell_left + 15, cell_top + 15, to_x, to_y, 16);
    ASSERT_TRUE(wait_until([&] { return settled().at(to_x + 125, to_y + 10) != kPaper; }, 20))
        << "nothing was placed\n"
        << read_text(log_);
    const Shot placed = settled();
    int unlike = 0;
    for (int y = 0; y < landscape.height; ++y)
        for (int x = 0; x < landscape.width; ++x)
            unlike += !near_colour(placed.at(to_x + x, to_y + y), landscape.at(x, y), 2);
    EXPECT_EQ(unlike, 0) << "pixels of the placed landscape unlike its picture";
    // The paper around it is untouched.
    for (int x = -1; x <= landscape.width; x += 50) {
        EXPECT_EQ(placed.at(to_x + x, to_y - 1), kPaper) << "above, at " << x;
        EXPECT_EQ(placed.at(to_x + x, to_y + landscape.height), kPaper) << "below, at " << x;
    }
    EXPECT_EQ(placed.at(to_x - 1, to_y + 60), kPaper) << "left of it";
    EXPECT_EQ(placed.at(to_x + landscape.width, to_y + 60), kPaper) << "right of it";
}

} // namespace
} // namespace portfolio_app_test
