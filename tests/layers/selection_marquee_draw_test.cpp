// The marquee's bitmaps and its drawing over a headless window: the
// rasteriser's bits, the stripes of a fresh draw and of a step, and the idle
// step's rate and rebuilds.
#include <string>
#include <vector>

#include "layers/selection_marquee.h"
#include "layers/selection_marquee_bitmaps.h"
#include "platform/okt_time.h"
#include "tests/layers/selection_marquee_fixture.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/silent_alerts.h"

namespace marquee_test {
namespace {

// ---- the rasteriser --------------------------------------------------------

struct Pixel {
    int32_t x, y;
};

struct RasterCase {
    const char* name;
    // Endpoints are in half pixels, so {6, 4, 40, 4} runs from pixel (3, 2) to pixel (20, 2), both
    // ends included.
    std::vector<HalfSegment> segments; // picture = window coordinates here
    std::vector<Pixel> bits;           // every bit set in the 40 x 16 bitmap
};

// Both ends are included, so run(3, 20, 2) gives 18 pixels; `from` greater than `to` gives none.
std::vector<Pixel> run(int32_t from, int32_t to, int32_t y)
{
    std::vector<Pixel> bits;
    for (int32_t x = from; x <= to; ++x)
        bits.push_back({x, y});
    return bits;
}

// The expected bits also fix the rounding. In SlopedAlongX the row starts at 0.5 in column 0 and
// gains 0.5 a column: column 1 reaches 1.0 and sets row 1, column 2 has 1.5 and stays there,
// column 3 reaches 2.0. That segment is given right to left, so direction must not change the
// result.
const RasterCase kRasterCases[] = {
    {"RunWithMaskedEndBytes", {{6, 4, 40, 4}}, run(3, 20, 2)},
    {"RunClippedAtBothEnds", {{-10, 8, 100, 8}}, run(0, 39, 4)},
    {"RunOutsideTheRows", {{0, 40, 20, 40}}, {}},
    {"ColumnClipped", {{14, -6, 14, 10}}, {{7, 0}, {7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}}},
    {"ShortSegmentSetsItsEndsOnly", {{60, 20, 64, 24}}, {{30, 10}, {32, 12}}},
    // Slope 4/8 carried from the centre of the first pixel.
    {"SlopedAlongX",
     {{16, 8, 0, 0}},
     {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}, {7, 4}, {8, 4}}},
    {"SlopedAlongY",
     {{20, 0, 24, 16}},
     {{10, 0}, {10, 1}, {11, 2}, {11, 3}, {11, 4}, {11, 5}, {12, 6}, {12, 7}, {12, 8}}},
    {"SlopedPartlyOutside", {{-8, -4, 8, 4}}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
    {"WhollyOutside", {{-20, -20, -4, -10}}, {}},
};

class MarqueeRaster : public MarqueeTest, public testing::WithParamInterface<RasterCase> {};

TEST_P(MarqueeRaster, SetsExactlyTheseBits)
{
    const RasterCase& c = GetParam();
    // Sized once and never grown, because the list links straight into these elements. The nodes
    // belong to the vector and not to a marquee pool, so they must not be handed to the pool code.
    std::vector<MarqueeSegment> nodes(c.segments.size());
    CircularList list;
    list_init(&list);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const HalfSegment& s = c.segments[i];
        // Coordinates are 16.16 fixed point, where half a pixel is 0x8000: 6 half pixels become
        // 0x30000, which is pixel 3.
        nodes[i].x0 = s.x0 * 0x8000;
        nodes[i].y0 = s.y0 * 0x8000;
        nodes[i].x1 = s.x1 * 0x8000;
        nodes[i].y1 = s.y1 * 0x8000;
        // Inserting after the list's last node appends, which keeps the segments in the order of
        // the case.
        list_insert_after(list.previous, &nodes[i]);
    }
    // 40 bits fill 5 bytes and the row is padded to 8. The padding is compared too, so a bit
    // written past column 39 fails the test.
    ASSERT_EQ(outline_row_bytes(40), 8);
    std::vector<uint8_t> rows(16 * 8, 0);
    const OutlineBitmap bitmap{rows.data(), 8, OktRect{0, 0, 16, 40}};
    rasterize_marquee_segments(*document_, &list, bitmap);

    std::vector<uint8_t> expected(rows.size(), 0);
    // The leftmost pixel is the high bit of its byte: pixel (20, 2) is byte 2 * 8 + 2 = 18, bit
    // 0x80 >> 4 = 0x08.
    for (const Pixel& p : c.bits)
        expected[size_t(p.y * 8 + (p.x >> 3))] |= uint8_t(0x80 >> (p.x & 7));
    EXPECT_EQ(rows, expected);
}

INSTANTIATE_TEST_SUITE_P(Segments, MarqueeRaster, testing::ValuesIn(kRasterCases),
                         [](const testing::TestParamInfo<RasterCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

// Each draw row is the one before it rotated left by one bit, and a step row is the XOR of two
// neighbouring draw rows. XORing step row r over pixels drawn with row r therefore leaves row r +
// 1, which is how the stripes move without a full redraw.
TEST(MarqueePatterns, StepRowsMoveTheDrawRowsOnByOnePhase)
{
    for (int r = 0; r < 8; ++r) {
        const uint32_t row = kMarqueeDrawPattern[r];
        EXPECT_EQ(kMarqueeDrawPattern[(r + 1) % 8], (row << 1 | row >> 31) & 0xFFFFFFFFu) << r;
        EXPECT_EQ(kMarqueeStepPattern[r], row ^ kMarqueeDrawPattern[(r + 1) % 8]) << r;
    }
}

// ---- drawing over a window ---------------------------------------------------

// A 600 x 300 window; without chrome the stripes cover all but the 15-pixel
// scroll-bar bands.
constexpr OktRect kContent{60, 20, 360, 620};
constexpr int16_t kWindowWidth = 600, kWindowHeight = 300;
// Rectangles are given as top, left, bottom, right, so this is 300 - 15 rows by 600 - 15 columns.
constexpr OktRect kPlainClip{0, 0, 285, 585};
// The selection: pixels x 20..99, y 10..149, whose outline covers columns 20
// and 100 over rows 10..150 and rows 10 and 150 over columns 20..100.
constexpr OktRect kSelection{10, 20, 150, 100};
constexpr uint32_t kRed = window_test::kRed;
constexpr uint32_t kBlack = 0x000000;

// Takes a window column and row. The far edges lie one past the last selected pixel, since the
// outline follows pixel boundaries.
bool on_outline(int32_t h, int32_t v)
{
    const bool across = h >= 20 && h <= 100 && (v == 10 || v == 150);
    const bool down = v >= 10 && v <= 150 && (h == 20 || h == 100);
    return across || down;
}

class MarqueeWindow : public MarqueeTest {
  protected:
    void SetUp() override
    {
        MarqueeTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        // A Pascal string: a length byte, then six characters. The literal is split because C and
        // a are hex digits and would otherwise be read as part of the \x06 escape.
        const uint8_t title[] = "\x06"
                                "Canvas";
        window_ = OktNewCWindow(nullptr, &kContent, title, true, kOktDocumentProc, kOktInFront, true, 0);
        ASSERT_NE(window_, nullptr);
        // Red is neither stripe colour, so a pixel the marquee left alone can be told from one it
        // drew.
        window_test::paint(window_, kRed);
        document_->window = window_;
        // Mask byte 0 means selected. The mask has to be painted before the update, which traces
        // the outline from it.
        paint_mask({kSelection, 0});
        update_selection_marquee(nullptr);
        document_->has_selection = 1;
        document_->marquee_visible = 1;
        // The phase is a global that outlives the test, so TearDown puts it back.
        saved_phase_ = marquee_phase;
    }
    void TearDown() override
    {
        marquee_phase = saved_phase_;
        marquee_last_tick = 0;
        free_marquee_bitmaps();
        // The document lets go of the window before it is disposed, and the base TearDown comes
        // last because it still needs the document to free its pools.
        document_->window = nullptr;
        OktDisposeWindow(window_);
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
        MarqueeTest::TearDown();
    }

    // Row by row, in the same order as striped(), with the top byte dropped so that only the
    // 24-bit colour is compared.
    std::vector<uint32_t> window_pixels() const
    {
        const OktHeadlessPixels shown = OktHeadlessWindowPixels(window_);
        std::vector<uint32_t> pixels;
        for (int v = 0; v < kWindowHeight; ++v)
            for (int h = 0; h < kWindowWidth; ++h)
                pixels.push_back(shown.at(h, v) & 0xFFFFFF);
        return pixels;
    }

    // The red window with the outline's pixels inside `clip` black where the
    // draw pattern of `phase` has a bit, white elsewhere; the pattern's row
    // comes from the window row, its columns from the clip's left.
    static std::vector<uint32_t> striped(int phase, const OktRect& clip)
    {
        std::vector<uint32_t> pixels;
        for (int v = 0; v < kWindowHeight; ++v)
            for (int h = 0; h < kWindowWidth; ++h) {
                const bool inside = v >= clip.top && v < clip.bottom && h >= clip.left && h < clip.right;
                if (!inside || !on_outline(h, v)) {
                    pixels.push_back(kRed);
                    continue;
                }
                // The low byte stands for the whole 32-bit row, so stripes are expected to repeat
                // every eight columns. With phase 4 and a clip starting at column 15, window pixel
                // (20, 18) takes row (18 + 4) % 8 = 6 and bit 7 - 5 = 2.
                const uint8_t row = uint8_t(kMarqueeDrawPattern[(v + phase) % 8]);
                const bool bit = (row >> (7 - (h - clip.left) % 8)) & 1;
                pixels.push_back(bit ? kBlack : window_test::kWhite);
            }
        return pixels;
    }

    // Draws from the bitmaps as they stand, so render_marquee_bitmaps() must have succeeded first.
    // Step 0 lays down the stripes of the current phase; step 1 moves stripes already on screen on
    // by one phase.
    void draw(int16_t step)
    {
        OktSetPort(window_);
        OktClipRect(&kPlainClip);
        draw_marquee_bands(marquee_band_bitmap(), marquee_outline_bitmap(), OktGetPortPixMap(window_),
                           kPlainClip, step);
        OktClipRect(&kOktWideOpenRect);
    }

    OktWindowRecord* window_ = nullptr;
    int16_t saved_phase_ = 0;
};

TEST_F(MarqueeWindow, FreshDrawThenStepGiveTheNextPhasesStripes)
{
    ASSERT_TRUE(render_marquee_bitmaps(kPlainClip));
    EXPECT_EQ(marquee_bitmap_current, 1);
    EXPECT_EQ(marquee_outline_bitmap().bounds, kPlainClip);
    EXPECT_EQ(marquee_band_bitmap().bounds, (OktRect{0, 0, kMarqueeBandRows, 585}));
    marquee_phase = 5;
    draw(0);
    EXPECT_EQ(window_pixels(), striped(5, kPlainClip));
    // The step relies on what the first draw left in the window: outline row 10 shows pattern row
    // (10 + 5) % 8 = 7, and the XOR turns it into row (10 + 6) % 8 = 0.
    draw(1);
    EXPECT_EQ(window_pixels(), striped(6, kPlainClip));
}

TEST_F(MarqueeWindow, IdleStepRedrawsAtMostEveryFourTicks)
{
    marquee_phase = 2;
    marquee_last_tick = 0;
    animate_marquee(1); // the bitmap is stale: rebuilt and drawn afresh, not moved on
    EXPECT_EQ(marquee_phase, 2);
    EXPECT_EQ(marquee_bitmap_current, 1);
    EXPECT_EQ(window_pixels(), striped(2, kPlainClip));

    // No time has passed since the last redraw, so both the phase and the pixels must stay.
    marquee_last_tick = OktTickCount();
    animate_marquee(1);
    EXPECT_EQ(marquee_phase, 2);
    EXPECT_EQ(window_pixels(), striped(2, kPlainClip));

    // Exactly kMarqueeRedrawTicks have gone by, which is already enough for a step.
    marquee_last_tick = OktTickCount() - kMarqueeRedrawTicks;
    animate_marquee(1);
    EXPECT_EQ(marquee_phase, 3);
    EXPECT_EQ(window_pixels(), striped(3, kPlainClip));

    // After a view change: rebuilt and drawn at the current phase.
    mark_marquee_erased();
    marquee_last_tick = 0;
    animate_marquee(1);
    EXPECT_EQ(marquee_phase, 3);
    EXPECT_EQ(window_pixels(), striped(3, kPlainClip));
}

TEST_F(MarqueeWindow, HiddenMarqueeIsNotDrawnButThePhaseMoves)
{
    document_->marquee_visible = 0;
    marquee_phase = 7;
    marquee_last_tick = 0;
    animate_marquee(1);
    // The phase wraps after 7. Nothing was drawn, so the bitmaps were not built either and stay
    // marked stale.
    EXPECT_EQ(marquee_phase, 0);
    EXPECT_EQ(marquee_bitmap_current, 0);
    // An empty clip contains no pixel, so this expects the untouched red window.
    EXPECT_EQ(window_pixels(), striped(0, OktRect{}));
}

struct ClipCase {
    const char* name;
    uint8_t brush_creator, rulers;
    OktRect clip;
};

// Rulers take 15 pixels off the top and left, with or without the brush creator: 34 becomes 49 and
// 380 becomes 395. The outline ends at column 100, so both brush creator clips expect an all-red
// window, while the ruler clip cuts off the outline's top edge at row 10.
const ClipCase kClipCases[] = {
    {"ScrollBars", 0, 0, kPlainClip},
    {"Rulers", 0, 1, {15, 15, 285, 585}},
    {"BrushCreator", 1, 0, {34, 380, 251, 576}},
    {"BrushCreatorWithRulers", 1, 1, {49, 395, 251, 576}},
};

class MarqueeClip : public MarqueeWindow, public testing::WithParamInterface<ClipCase> {};

TEST_P(MarqueeClip, DrawsInsideTheWindowsPictureArea)
{
    const ClipCase& c = GetParam();
    document_->brush_creator_canvas = c.brush_creator;
    ASSERT_NE(document_->ruler_settings, nullptr);
    document_->ruler_settings->shown = c.rulers;
    marquee_phase = 4;
    marquee_last_tick = 0;
    // Step 0 draws at the current phase without advancing it, hence stripes of phase 4.
    animate_marquee(0);
    EXPECT_EQ(marquee_outline_bitmap().bounds, c.clip);
    EXPECT_EQ(window_pixels(), striped(4, c.clip));
}

INSTANTIATE_TEST_SUITE_P(Chrome, MarqueeClip, testing::ValuesIn(kClipCases),
                         [](const testing::TestParamInfo<ClipCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

TEST_F(MarqueeWindow, BitmapsThatCannotBeAllocatedDrawNothingUntilMemoryReturns)
{
    // A budget of one byte makes the bitmap allocation fail; 0 lifts the limit again. The outline
    // was traced in SetUp, so it is already there for the retry.
    OktSetMemoryBudget(1);
    marquee_last_tick = 0;
    animate_marquee(1);
    OktSetMemoryBudget(0);
    EXPECT_EQ(marquee_bitmap_current, 0);
    EXPECT_EQ(window_pixels(), striped(0, OktRect{}));

    marquee_last_tick = 0;
    // Read after the failed call, so the check holds whether or not that call moved the phase. The
    // retry has to rebuild the bitmaps and so draws afresh at this phase.
    const int16_t phase = marquee_phase;
    animate_marquee(1);
    EXPECT_EQ(marquee_bitmap_current, 1);
    EXPECT_EQ(window_pixels(), striped(phase, kPlainClip));
}

} // namespace
} // namespace marquee_test
