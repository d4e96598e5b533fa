// Drawing a palette window: stored order, the two passes, the scratch map
// and its halving, the pattern's phase and the frame by the palette flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palettes/palette_content.h"
#include "palettes/palette_drawing.h"
#include "platform/okt_memory.h"
#include "raster/pixmap_scratch_testing.h"
#include "shell/front_document.h"
#include "tests/palettes/palette_host_fixture.h"

namespace palette_host_draw_test {
namespace {

using palette_host_fixture::calls;
using palette_host_fixture::NotingObject;
using Calls = std::vector<std::string>;

constexpr uint32_t kMark = 0x0000FF; // what the window held before the drawing

class PaletteDraw : public palette_host_fixture::PaletteHostTest {
  protected:
    void SetUp() override
    {
        PaletteHostTest::SetUp();
        pixmap_scratch_reset_for_testing();
    }
    void TearDown() override
    {
        if (g_palette_pattern != nullptr)
            OktDisposeHandle(g_palette_pattern);
        g_palette_pattern = nullptr;
        pixmap_scratch_reset_for_testing();
        PaletteHostTest::TearDown();
    }
    // A pattern tile whose every pixel differs: (row << 8) | column.
    void load_pattern(int16_t height, int16_t width)
    {
        g_palette_pattern = pixmap_new(height, width);
        g_palette_pattern_kind = 0;
        for (int16_t v = 0; v < height; ++v)
            for (int16_t h = 0; h < width; ++h) {
                const OktRect one{v, h, int16_t(v + 1), int16_t(h + 1)};
                pixmap_fill_rect(g_palette_pattern, &one, uint32_t(0x400000 | v << 8 | h));
            }
    }
    std::vector<uint32_t> window_pixels(const OktRect& r) const
    {
        std::vector<uint32_t> out;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h)
                out.push_back(pixel(h, v));
        return out;
    }
};

// Objects are drawn in stored order, the base list before the current
// state's, first into the off-screen map over the whole area and then each
// into the window within its draw rect; objects of other states never.
TEST_F(PaletteDraw, StoredOrderThenTheWindowPassEachWithinItsDrawRect)
{
    open_window(60, 200);
    PaletteStateRecord* one = add_state(1);
    PaletteStateRecord* two = add_state(2);
    add(nullptr, 1, {0, 0, 20, 50});
    add(nullptr, 2, {10, 40, 30, 90});
    add(nullptr, 6, {0, 0, 60, 200})->state = 7; // a hidden card
    add(one, 3, {20, 0, 40, 100});
    add(one, 4, {30, 150, 50, 200});
    add(two, 5, {0, 0, 60, 200});
    show_state(one);

    draw_palette_objects(&palette_, nullptr, 0);
    EXPECT_EQ(calls(), (Calls{"draw 1 pass 2 (0,0)-(60,200)", "draw 2 pass 2 (0,0)-(60,200)",
                              "draw 3 pass 2 (0,0)-(60,200)", "draw 4 pass 2 (0,0)-(60,200)",
                              "draw 1 pass 3 (0,0)-(20,50)", "draw 2 pass 3 (10,40)-(30,90)",
                              "draw 3 pass 3 (20,0)-(40,100)", "draw 4 pass 3 (30,150)-(50,200)"}));

    calls().clear();
    const OktRect part{15, 45, 25, 120};
    draw_palette_objects(&palette_, &part, 0);
    EXPECT_EQ(calls(), (Calls{"draw 1 pass 2 (15,45)-(25,120)", "draw 2 pass 2 (15,45)-(25,120)",
                              "draw 3 pass 2 (15,45)-(25,120)", "draw 4 pass 2 (15,45)-(25,120)",
                              "draw 1 pass 3 (15,45)-(20,50)", "draw 2 pass 3 (15,45)-(25,90)",
                              "draw 3 pass 3 (20,45)-(25,100)"}))
        << "object 4 lies outside the area";

    calls().clear();
    draw_palette_objects(&palette_, &part, 1);
    EXPECT_EQ(calls(), (Calls{"draw 1 pass 3 (15,45)-(20,50)", "draw 2 pass 3 (15,45)-(25,90)",
                              "draw 3 pass 3 (20,45)-(25,100)"}))
        << "flag 1 leaves out the off-screen pass";
}

// A scroll bar stands outside the content: its window pass is clipped by the
// area alone.
TEST_F(PaletteDraw, AScrollBarIsClippedByTheAreaNotTheContent)
{
    open_window(60, 120);
    palette_.palette_flags = kPaletteHoldsCards | kPaletteListScroll;
    NotingObject* bar = add(nullptr, 9, {1, 104, 59, 119}, 0, kScrollBarObject);
    bar->note_draws = true;
    draw_palette_objects(&palette_, nullptr, 0);
    // Content (1,1)-(59,104): the bar is beside it, not in it.
    EXPECT_EQ(calls(), (Calls{"draw 9 pass 2 (1,1)-(59,104)", "draw 9 pass 3 (1,104)-(59,119)"}));
}

// A palette hosted in the front document's window (its bottom bar) draws a
// whole-window update over its shown list's objects alone.
TEST_F(PaletteDraw, InTheFrontDocumentsWindowAWholeUpdateCoversTheObjectsAlone)
{
    open_window(60, 200);
    PaletteStateRecord* one = add_state(1);
    add(nullptr, 1, {0, 0, 60, 200})->note_draws = false; // the base list is not counted
    add(one, 3, {10, 10, 20, 30});
    add(one, 4, {30, 50, 40, 60});
    show_state(one);
    g_front_document_window = palette_.window;
    draw_palette_objects(&palette_, nullptr, 0);
    g_front_document_window = nullptr;
    EXPECT_EQ(calls(), (Calls{"draw 3 pass 2 (10,10)-(40,60)", "draw 4 pass 2 (10,10)-(40,60)",
                              "draw 3 pass 3 (10,10)-(20,30)", "draw 4 pass 3 (30,50)-(40,60)"}));
}

TEST_F(PaletteDraw, AHiddenWindowOrAMissingStateRecordDrawsNothing)
{
    open_window(40, 40, false);
    add(nullptr, 1, {0, 0, 40, 40});
    draw_palette_objects(&palette_, nullptr, 0);
    EXPECT_TRUE(calls().empty());

    OktShowWindow(palette_.window);
    paint_window(kMark);
    palette_.current_state = 2; // a state the palette has no record of
    draw_palette_objects(&palette_, nullptr, 0);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(pixel(20, 20), kMark);
}

// What an object drew off-screen reaches the window over the pattern; when
// no object drew there, the content is the button face.
TEST_F(PaletteDraw, TheOffscreenPictureOrTheButtonFaceFillsTheContent)
{
    open_window(40, 60);
    paint_window(kMark);
    load_pattern(1, 1);
    NotingObject* object = add(nullptr, 1, {10, 10, 20, 30});
    draw_palette_objects(&palette_, nullptr, 0);
    EXPECT_EQ(pixel(15, 12), kOktThemeFace);
    EXPECT_EQ(pixel(59, 39), kOktThemeFace);

    object->has_offscreen_color = true;
    object->offscreen_color = 0xFF0000;
    draw_palette_objects(&palette_, nullptr, 0);
    EXPECT_EQ(pixel(15, 12), 0xFF0000u);
    EXPECT_EQ(pixel(29, 19), 0xFF0000u);
    EXPECT_EQ(pixel(30, 19), 0x400000u) << "the pattern's one pixel";
    EXPECT_EQ(pixel(0, 0), 0x400000u);
}

// The pattern runs on unbroken: a part drawn alone shows the pixels the whole
// drawing showed there.
TEST_F(PaletteDraw, APartialUpdateContinuesThePatternOfTheWhole)
{
    open_window(40, 60);
    load_pattern(3, 5);
    add(nullptr, 1, {0, 0, 40, 60})->drew = true;
    draw_palette_objects(&palette_, nullptr, 0);
    const OktRect part{7, 9, 20, 33};
    const std::vector<uint32_t> whole = window_pixels(part);
    EXPECT_EQ(pixel(9, 7), uint32_t(0x400000 | (7 % 3) << 8 | (9 % 5)));

    paint_window(kMark);
    draw_palette_objects(&palette_, &part, 0);
    EXPECT_EQ(window_pixels(part), whole);
    EXPECT_EQ(pixel(8, 7), kMark) << "nothing outside the part";
}

// 400 x 400 pixels exceed the scratch map's first capacity (314984 bytes);
// so do the halves of 400 x 200; the quarters of 400 x 100 fit, and each is
// drawn in both passes before the next.
TEST_F(PaletteDraw, AnAreaTooLargeForTheScratchMapIsDrawnInHalves)
{
    open_window(400, 400);
    add(nullptr, 1, {0, 0, 400, 400})->drew = true;
    draw_palette_objects(&palette_, nullptr, 0);
    EXPECT_EQ(calls(), (Calls{"draw 1 pass 2 (0,0)-(100,400)", "draw 1 pass 3 (0,0)-(100,400)",
                              "draw 1 pass 2 (100,0)-(200,400)", "draw 1 pass 3 (100,0)-(200,400)",
                              "draw 1 pass 2 (200,0)-(300,400)", "draw 1 pass 3 (200,0)-(300,400)",
                              "draw 1 pass 2 (300,0)-(400,400)", "draw 1 pass 3 (300,0)-(400,400)"}));
}

// With the scratch map lent out the halving ends at single rows, which go
// without the off-screen pass: the button face, then the window pass.
TEST_F(PaletteDraw, WithoutAnyScratchMapTheHalvingStopsAtOneRow)
{
    open_window(4, 30);
    paint_window(kMark);
    NotingObject* object = add(nullptr, 1, {0, 0, 4, 30});
    object->has_offscreen_color = true;
    ASSERT_NE(pixmap_scratch_acquire(1, 1), nullptr);
    draw_palette_objects(&palette_, nullptr, 0);
    pixmap_scratch_release();
    EXPECT_EQ(calls(), (Calls{"draw 1 pass 3 (0,0)-(1,30)", "draw 1 pass 3 (1,0)-(2,30)",
                              "draw 1 pass 3 (2,0)-(3,30)", "draw 1 pass 3 (3,0)-(4,30)"}));
    EXPECT_EQ(window_pixels({0, 0, 4, 30}), std::vector<uint32_t>(4 * 30, kOktThemeFace));
}

struct FramePixel {
    int h, v;
    uint32_t color;
};
struct FrameCase {
    const char* name;
    uint32_t flags;
    std::vector<FramePixel> pixels;
};

constexpr uint32_t kFace = kOktThemeFace, kDark = kOktThemeFrame;

// A 120 x 100 window. With cards (0x1) the content is (1,1)-(99,104), with
// the size-box strip (0x10) (1,1)-(85,104); its outline is the content grown
// by one, the classic size box (85,104)-(98,119).
const FrameCase kFrameCases[] = {
    {"no_frame", 0, {{0, 0, kFace}, {119, 99, kFace}}},
    {"cards_outline_the_port",
     kPaletteHoldsCards,
     {{0, 0, kDark}, {119, 50, kDark}, {50, 98, kDark}, {50, 99, kMark}, {50, 50, kFace}, {110, 50, kMark}}},
    {"floating_with_size_box",
     kPaletteHoldsCards | kPaletteListScroll | kPaletteResizable | kPaletteLayoutA,
     {{50, 50, kFace},
      {110, 50, kMark},
      {110, 0, kFace},
      {0, 50, kDark},
      {104, 50, kDark},
      {50, 0, kDark},
      {50, 85, kDark},
      {112, 85, kDark},
      {50, 92, kFace},
      {119, 90, kFace},
      {119, 99, kFace},
      {104, 99, kFace}}},
    {"size_strip_without_box",
     kPaletteHoldsCards | kPaletteListScroll | kPaletteLayoutA,
     {{110, 50, kMark}, {104, 50, kDark}, {50, 85, kDark}, {119, 85, kDark}, {110, 92, kFace}}},
    {"no_scroll_column",
     kPaletteHoldsCards | kPaletteLayoutA,
     {{110, 50, kFace}, {104, 50, kDark}, {50, 85, kDark}}},
};

class PaletteFrame : public PaletteDraw, public testing::WithParamInterface<FrameCase> {};

TEST_P(PaletteFrame, FollowsThePaletteFlags)
{
    const FrameCase& c = GetParam();
    open_window(100, 120);
    paint_window(kMark);
    palette_.palette_flags = c.flags;
    draw_palette_objects(&palette_, nullptr, 0);
    for (const FramePixel& p : c.pixels)
        EXPECT_EQ(pixel(p.h, p.v), p.color) << "at " << p.h << "," << p.v;
}

INSTANTIATE_TEST_SUITE_P(Flags, PaletteFrame, testing::ValuesIn(kFrameCases),
                         [](const testing::TestParamInfo<FrameCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(PaletteContentRect, IsThePortLessTheFrameOfACardPalette)
{
    PaletteRecord palette;
    OktRect out{1, 2, 3, 4};
    palette_content_rect(&palette, &out);
    EXPECT_EQ(out, (OktRect{})) << "no window";
    OktWindowRecord window;
    window.portRect = {0, 0, 100, 120};
    palette.window = &window;
    palette_content_rect(&palette, &out);
    EXPECT_EQ(out, (OktRect{0, 0, 100, 120}));
    palette.palette_flags = kPaletteHoldsCards;
    palette_content_rect(&palette, &out);
    EXPECT_EQ(out, (OktRect{1, 1, 99, 104}));
    palette.palette_flags = kPaletteHoldsCards | kPaletteLayoutA;
    palette_content_rect(&palette, &out);
    EXPECT_EQ(out, (OktRect{1, 1, 85, 104}));
}

} // namespace
} // namespace palette_host_draw_test
