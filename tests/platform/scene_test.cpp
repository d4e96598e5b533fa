// The window scene (tests/support/scene_windows.h) on the headless backend:
// the covered canvas is exposed and redrawn, the drawing lands on the pixels
// it must, the click and command-S arrive as their events, and the whole
// screen is saved as a picture in the build tree, at
// LUMARTI_SCREENS_DIR/scene.bmp (<build>/screens/scene.bmp).
#include "tests/support/scene_windows.h"

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_screen.h"
#include "tests/support/temp_folder.h"

using namespace scene;

namespace {

// The scene's screen for the test's life; a member declared before the
// scene, so the scene opens on it and is gone before it goes.
struct HeadlessScreen {
    HeadlessScreen() { OktSetBackend(OktMakeHeadlessBackend(kScreen)); }
    ~HeadlessScreen() { OktSetBackend(nullptr); }
};

class Scene : public testing::Test {
  protected:
    HeadlessScreen screen_;
    WindowScene scene_;
    HeadlessUser user_;
};

// A canvas-local point on the screen, where the canvas opened.
OktPoint on_canvas(int h, int v)
{
    return OktPoint{int16_t(kCanvasContent.top + v), int16_t(kCanvasContent.left + h)};
}

uint32_t screen_pixel(OktPoint global)
{
    return OktHeadlessScreenPixels().at(global.h, global.v) & 0xFFFFFF;
}

uint32_t copied(int h, int v)
{
    return copy_source_pixel(h, v) & 0xFFFFFF;
}

// A little-endian field of `count` bytes.
uint32_t field(const std::string& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

} // namespace

TEST_F(Scene, CoveredCanvasIsExposedAndRedrawnWhereTheCoverWas)
{
    // In the red band, under the cover's content while it covers the canvas.
    const OktPoint red = on_canvas(130, 50);
    ASSERT_TRUE(scene_.open());
    EXPECT_EQ(scene_.updates(kCanvas), 1);
    EXPECT_EQ(screen_pixel(red), kRed);

    ASSERT_TRUE(scene_.cover());
    // The cover's pixels moved with it and the canvas was asked for nothing;
    // the cover was, for the part that the palette had hidden.
    EXPECT_EQ(screen_pixel(red), kCoverColor);
    EXPECT_EQ(scene_.updates(kCanvas), 1);
    EXPECT_EQ(scene_.updates(kCover), 2);

    ASSERT_TRUE(scene_.uncover());
    EXPECT_EQ(scene_.updates(kCanvas), 2);
    EXPECT_EQ(screen_pixel(red), kRed);
    const OktPoint cover_corner{int16_t(kCoverContent.top + 10), int16_t(kCoverContent.left + 10)};
    EXPECT_EQ(screen_pixel(cover_corner), kCoverColor);
    // Where the cover reached past the canvas and the palette: desktop again.
    EXPECT_EQ(screen_pixel(OktPoint{430, 540}), kDesktop);
    EXPECT_EQ(scene_.stray_updates(), 0);
}

struct PixelCase {
    const char* name;
    OktPoint global;
    uint32_t want;
};

TEST_F(Scene, DrawingLandsOnItsPixelsAfterTheExposure)
{
    ASSERT_TRUE(scene_.run(user_));
    // Worked from the scene's geometry. The exclusive-or band inverts the
    // pixels whose global h + v is even. The copy doubles each source pixel:
    // canvas column 220 + 2h and row 130 + 2v show source pixel (h, v). The
    // 3-pixel oval frame is 3 pixels wide where the oval meets its
    // rectangle's sides, on its middle rows. The 6 x 4 pen follows the line
    // hanging right and down from each point.
    const PixelCase cases[] = {
        {"XorInvertsRedAtEvenPixel", on_canvas(130, 80), kRed ^ 0xFFFFFF},
        {"XorKeepsRedAtOddPixel", on_canvas(131, 80), kRed},
        {"XorInvertsGreen", on_canvas(200, 70), kGreen ^ 0xFFFFFF},
        {"BlueBandOutsideXor", on_canvas(400, 20), kBlue},
        {"CopyBlockTopLeft", on_canvas(230, 148), copied(5, 9)},
        {"CopyBlockBottomRight", on_canvas(231, 149), copied(5, 9)},
        {"CopyBlockLeftNeighbour", on_canvas(229, 148), copied(4, 9)},
        {"CopyLastPixel", on_canvas(251, 161), copied(15, 15)},
        {"PastTheCopy", on_canvas(252, 161), kWhite},
        {"OvalLeftEdge", on_canvas(20, 180), kOvalColor},
        {"OvalLeftFrameInner", on_canvas(22, 180), kOvalColor},
        {"OvalLeftInside", on_canvas(23, 180), kWhite},
        {"OvalRightEdge", on_canvas(179, 180), kOvalColor},
        {"OvalRightFrameInner", on_canvas(177, 180), kOvalColor},
        {"OvalRightInside", on_canvas(176, 180), kWhite},
        {"LineStart", on_canvas(230, 175), kLineColor},
        {"LineStartPenCorner", on_canvas(235, 178), kLineColor},
        {"LeftOfLineStart", on_canvas(229, 175), kWhite},
        {"RightOfFirstPen", on_canvas(236, 175), kWhite},
        {"LineEndPenCorner", on_canvas(335, 278), kLineColor},
        {"RightOfLineEnd", on_canvas(336, 278), kWhite},
        {"BelowLineEnd", on_canvas(335, 279), kWhite},
        {"PaletteOverCanvas", OktPoint{400, 480}, kPaletteColor},
        {"MarkCentre", kClick, kBlack},
        {"MarkCorner", OktPoint{int16_t(kClick.v + 2), int16_t(kClick.h - 2)}, kBlack},
        {"RightOfMark", OktPoint{kClick.v, int16_t(kClick.h + 3)}, kWhite},
        {"Desktop", OktPoint{700, 1000}, kDesktop},
    };
    for (const PixelCase& c : cases)
        EXPECT_EQ(screen_pixel(c.global), c.want) << c.name;

    // The text's right part lay under the cover: it was drawn again.
    bool inked = false;
    for (int v = kTextAt.v - 12; v <= kTextAt.v && !inked; ++v)
        for (int h = 130; h < 200 && !inked; ++h)
            inked = screen_pixel(on_canvas(h, v)) == kBlack;
    EXPECT_TRUE(inked);
}

TEST_F(Scene, ClickAndCommandSArriveAsTheirEvents)
{
    ASSERT_TRUE(scene_.run(user_));
    // Key messages are (key number << 8) | character. The button-up bit is
    // set while no button is down; command stays in the word until its key
    // is released.
    constexpr uint32_t kCommandMessage = uint32_t(kOktKeyCommand) << 8;
    constexpr uint32_t kSMessage = uint32_t(kOktKeyS) << 8 | 's';
    const std::vector<InputEvent> want = {
        {kOktMouseDown, 0, kClick, 0},
        {kOktMouseUp, 0, kClick, kOktButtonUp},
        {kOktKeyDown, kCommandMessage, kClick, kOktCmdKey | kOktButtonUp},
        {kOktKeyDown, kSMessage, kClick, kOktCmdKey | kOktButtonUp},
        {kOktKeyUp, kSMessage, kClick, kOktCmdKey | kOktButtonUp},
        {kOktKeyUp, kCommandMessage, kClick, kOktButtonUp},
    };
    EXPECT_EQ(scene_.input(), want);
}

TEST_F(Scene, WholeScreenIsSavedAsABitmapInTheBuildTree)
{
    ASSERT_TRUE(scene_.run(user_));
    const std::filesystem::path folder = LUMARTI_SCREENS_DIR;
    std::filesystem::create_directories(folder);
    const std::string path = folder / "scene.bmp";
    ASSERT_EQ(OktHeadlessSaveBMP(path, OktScreenBounds()), 0);

    // A bottom-up 24-bit picture of the whole screen, rows of 3 x 1280 bytes
    // (a multiple of 4: no padding).
    const std::string file = read_file_bytes(path);
    constexpr uint32_t kRowBytes = 3u * uint32_t(kScreen.h);
    ASSERT_EQ(file.size(), 54u + kRowBytes * uint32_t(kScreen.v));
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(field(file, 2, 4), file.size());
    EXPECT_EQ(field(file, 10, 4), 54u);
    EXPECT_EQ(int32_t(field(file, 18, 4)), kScreen.h);
    EXPECT_EQ(int32_t(field(file, 22, 4)), kScreen.v);
    EXPECT_EQ(field(file, 28, 2), 24);
    // The scene is in it: the copy's pixel, blue, green, red.
    const OktPoint at = on_canvas(230, 148);
    const size_t offset = 54 + size_t(kScreen.v - 1 - at.v) * kRowBytes + size_t(at.h) * 3;
    const uint32_t want = copied(5, 9);
    EXPECT_EQ(uint8_t(file[offset]), uint8_t(want));
    EXPECT_EQ(uint8_t(file[offset + 1]), uint8_t(want >> 8));
    EXPECT_EQ(uint8_t(file[offset + 2]), uint8_t(want >> 16));
}
