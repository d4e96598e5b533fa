// Mask generation and softening: the source values, Auto Select on the
// canvas with undo and redo, the box filter against a plain reference of
// its passes (sizes, growth, clamped and wrapped edges), the feathering of
// the selection bytes, and the wrapped shifts of the pattern.
#include "layers/mask_generation.h"

#include <algorithm>

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "effects/area_filter.h"
#include "layers/mask_generation_internal.h"
#include "raster/undo/undo_engine.h"
#include "tests/layers/selection_fixture.h"

namespace {

// ---- the kernel and the passes (no document) ----------------------------------------

TEST(BoxDivisionTable, HoldsWidthCopiesOfEachValueThen255)
{
    // The table is indexed by a window's byte sum, 0 to width x 255, and gives the sum divided by
    // the width, rounded down. For width 5, sums 0 to 4 give 0, 1274 gives 254 (254.8 cut off),
    // and 255 appears only at the last sum, 5 x 255 = 1275.
    const uint8_t* five = box_division_table(5);
    EXPECT_EQ(five[0], 0);
    EXPECT_EQ(five[4], 0);
    EXPECT_EQ(five[5], 1);
    EXPECT_EQ(five[1274], 254);
    EXPECT_EQ(five[1275], 255);
    // Width 1 divides by one, so the table has to be the identity over the byte range.
    const uint8_t* one = box_division_table(1);
    for (int s = 0; s < 256; ++s)
        EXPECT_EQ(one[s], s);
}

// Each window mean worked out the plain way, per byte.
std::vector<uint32_t> window_means(const std::vector<uint32_t>& in, int32_t width)
{
    // Starting from a copy leaves the first and last `a` elements as they were, since a window
    // centred there would run off the line.
    std::vector<uint32_t> out = in;
    // When the line is shorter than the window the loop below never runs: n 4 and width 15 give a
    // = 7, so p would go from 7 to below -3, and the result is the plain copy.
    const int32_t a = width / 2, n = int32_t(in.size());
    for (int32_t p = a; p < n - a; ++p) {
        // The top byte comes from the centre element unfiltered; the three lower bytes are
        // averaged separately, so no sum carries into its neighbour.
        uint32_t value = in[size_t(p)] & 0xFF000000u;
        for (int shift : {0, 8, 16}) {
            uint32_t sum = 0;
            for (int32_t j = p - a; j <= p + a; ++j)
                sum += (in[size_t(j)] >> shift) & 0xFF;
            // The division rounds down, as the table does, so a sum of 1274 over width 5 must give
            // 254 here too.
            value |= (sum / uint32_t(width)) << shift;
        }
        out[size_t(p)] = value;
    }
    return out;
}

TEST(BoxFilterRun, FiltersOnlyWholeWindowsAndKeepsTheOtherBytes)
{
    // A fixed seed gives the same inputs on each run, so a failure can be repeated from the
    // printed width and length.
    std::mt19937 random(7);
    for (int32_t width : {1, 3, 5, 15}) {
        // The lengths include lines shorter than the window (1 and 4), one exact fit (15 with
        // width 15, where just element 7 is filtered) and a longer line with untouched ends.
        for (int32_t n : {1, 4, 15, 37}) {
            std::vector<uint32_t> in(static_cast<size_t>(n)), out(static_cast<size_t>(n));
            for (uint32_t& v : in)
                v = random();
            box_filter_run(in.data(), out.data(), n, width);
            EXPECT_EQ(out, window_means(in, width)) << width << " " << n;
        }
    }
}

// A band of lines side by side filters each line as on its own.
TEST(BoxFilterRun, ABandFiltersEachOfItsLines)
{
    std::mt19937 random(11);
    // With 29 elements and width 7, elements 3 to 25 of a line are filtered and three at either
    // end are copied.
    const int32_t n = 29, lines = 5, width = 7;
    std::vector<uint32_t> band(size_t(n * lines)), out(band.size());
    for (uint32_t& v : band)
        v = random();
    box_filter_lines(band.data(), out.data(), n, lines, width);
    for (int32_t l = 0; l < lines; ++l) {
        std::vector<uint32_t> line(static_cast<size_t>(n)), got(static_cast<size_t>(n));
        for (int32_t j = 0; j < n; ++j) {
            line[size_t(j)] = band[size_t(j * lines + l)];
            got[size_t(j)] = out[size_t(j * lines + l)];
        }
        EXPECT_EQ(got, window_means(line, width)) << l;
    }
}

// One choice of passes: `radius` is 16.16 fixed point, while the radius inside `want` is in whole
// pixels, followed by the number of passes and the half width of their window.
struct MaskPassCase {
    const char* name;
    OktFixed radius;
    int32_t height, width;
    BoxPasses want;
};
class BoxPassChoice : public testing::TestWithParam<MaskPassCase> {};
TEST_P(BoxPassChoice, FollowsTheRadius)
{
    const MaskPassCase& c = GetParam();
    // The height comes before the width, in the order of the case's own fields.
    const BoxPasses got = box_passes_for(c.radius, c.height, c.width);
    EXPECT_EQ(got.radius, c.want.radius);
    EXPECT_EQ(got.count, c.want.count);
    EXPECT_EQ(got.half_width, c.want.half_width);
}
INSTANTIATE_TEST_SUITE_P(Cases, BoxPassChoice,
                         testing::Values(MaskPassCase{"Radius2OnePassOf5", 2 << 16, 100, 100, {2, 1, 2}},
                                         MaskPassCase{
                                             "Radius10TwoPassesOf15", 10 << 16, 100, 100, {10, 2, 7}},
                                         MaskPassCase{"TwentyHighLimitsTo6", 10 << 16, 20, 100, {6, 2, 4}},
                                         MaskPassCase{"FractionDropped", 0x3E666, 100, 100, {3, 2, 2}},
                                         MaskPassCase{"NegativeIsNothing", -(4 << 16), 100, 100, {0, 1, 0}},
                                         MaskPassCase{"NarrowAreaLimits", 50 << 16, 300, 8, {2, 1, 2}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- auto-mask values -------------------------------------------------------------------

struct ValueCase {
    // `inverted` is applied last, as 255 minus the value; `current` matters to source 6 alone in
    // these cases.
    const char* name;
    int16_t source;
    uint32_t pixel, current;
    uint8_t inverted;
    uint8_t want;
};
class AutoMaskValue : public testing::TestWithParam<ValueCase> {};
TEST_P(AutoMaskValue, FollowsTheSource)
{
    const ValueCase& c = GetParam();
    // A paper value unlike any other expected result shows which sources read the paper: 77 plain,
    // 255 - 77 = 178 inverted.
    const uint8_t paper = 77;
    uint8_t got = 0;
    auto_mask_values(c.source, &c.pixel, &paper, c.current, c.inverted, &got, 1);
    EXPECT_EQ(got, c.want);
}
// Luminance weighs the channels 30, 59 and 11: 200 x 30 + 100 x 59 + 50 x 11 = 12450. Source 6
// adds up the three channel differences and multiplies by ten, held at 255: 26 gives 255 instead
// of 260, 25 gives 250, and 1 + 1 + 1 gives 30. The pixel's top byte takes no part, and sources 2,
// 3 and 5 give the luminance.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoMaskValue,
    testing::Values(ValueCase{"LuminanceTruncates", 4, 0xFFC86432, 0, 0, 124}, // 12450 / 100
                    ValueCase{"LuminanceWhite", 4, 0x00FFFFFF, 0, 0, 255},
                    ValueCase{"LuminanceInverted", 4, 0x00FFFFFF, 0, 1, 0},
                    ValueCase{"CloneSourcesFallBackToLuminance", 2, 0xFFC86432, 0, 0, 124},
                    ValueCase{"CloneSelectionFallsBack", 3, 0x00FFFFFF, 0, 1, 0},
                    ValueCase{"CloneLuminanceFallsBack", 5, 0xFFC86432, 0, 0, 124},
                    ValueCase{"EqualToCurrentColourIs0", 6, 0x00102030, 0x102030, 0, 0},
                    ValueCase{"DifferenceOf26Is255", 6, 0x002A2030, 0x102030, 0, 255},
                    ValueCase{"DifferenceOf25Is250", 6, 0x00102049, 0x102030, 0, 250},
                    ValueCase{"SpreadOverChannels", 6, 0x00112131, 0x102030, 0, 30},
                    ValueCase{"Paper", 1, 0x00FFFFFF, 0, 0, 77}, ValueCase{"PaperInverted", 1, 0, 0, 1, 178}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- on a document ----------------------------------------------------------------------

class MaskGeneration : public SelectionTest {
  protected:
    void SetUp() override
    {
        // The base fixture runs first because the tests below rely on its document and recorder.
        SelectionTest::SetUp();
        ASSERT_TRUE(undo_pool_init());
        // The source and the inversion are globals shared with other tests, so they are kept here
        // and put back in TearDown.
        saved_source_ = auto_mask_source;
        saved_inverted_ = auto_mask_inverted;
    }
    void TearDown() override
    {
        auto_mask_source = saved_source_;
        auto_mask_inverted = saved_inverted_;
        // The front document pointer is cleared before the release, so it never points at a freed
        // document. The document itself goes while the undo pool is still open.
        g_front_document = nullptr;
        picture_release(document_);
        // Cleared so that nothing later in the teardown can reach the released record.
        document_ = nullptr;
        undo_pool_close();
        SelectionTest::TearDown();
    }
    // Writes the pixels straight into the colour plane, row by row. `pixel` is a plain function
    // pointer, so a lambda passed here can't capture anything. A failed ASSERT leaves this helper,
    // not the test that called it.
    void fill(uint32_t (*pixel)(int32_t x, int32_t y))
    {
        std::vector<uint32_t> row(kWidth);
        for (int16_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x)
                row[size_t(x)] = pixel(x, y);
            ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, 0, kWidth, row.data()));
        }
    }
    // How many canvas elements have the top byte `top`.
    size_t count_top(uint32_t top)
    {
        size_t n = 0;
        for (uint32_t v : canvas_rows())
            n += (v >> 24) == top ? 1 : 0;
        return n;
    }
    int16_t saved_source_ = 0;
    uint8_t saved_inverted_ = 0;
};

TEST_F(MaskGeneration, AutoSelectOnWhiteSelectsNothingOrEverythingInvertedWithUndoAndRedo)
{
    fill([](int32_t, int32_t) { return 0x00FFFFFFu; }); // all selected, white
    const size_t all = size_t(kWidth) * kHeight;
    auto_mask_source = 4;
    auto_mask_inverted = 0;
    auto_select_command(1);
    // White has luminance 255, which goes into the top byte as unselected. The fill put 0 there,
    // so the value must come from the command.
    EXPECT_EQ(count_top(255), all);
    // The zero after the token stands for the selection; the script form for a mask carries 1 in
    // that place.
    EXPECT_EQ(recorded().back(), (RecordedHeader{kTokenGenerateMask, 0}));
    auto_mask_inverted = 1;
    auto_select_command(1);
    EXPECT_EQ(count_top(0), all);
    // Undo has to bring back the 255 of the first command, not the 0 of the fill, which shows that
    // the two commands are separate undo steps.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(count_top(255), all);
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(count_top(0), all);
    // The colours are never touched.
    for (uint32_t v : canvas_rows())
        ASSERT_EQ(v & 0x00FFFFFFu, 0x00FFFFFFu);
}

TEST_F(MaskGeneration, AutoSelectOfADarkStrokeSelectsWhereTheLuminanceIsLow)
{
    // A dark band over columns 100..149: luminance 0 there, 255 elsewhere.
    fill([](int32_t x, int32_t) { return x >= 100 && x < 150 ? 0xFF000000u : 0xFFFFFFFFu; });
    auto_mask_source = 4;
    auto_mask_inverted = 0;
    auto_select_command(1);
    EXPECT_EQ(canvas_at(99, 10) >> 24, 255u);
    EXPECT_EQ(canvas_at(100, 10) >> 24, 0u);
    EXPECT_EQ(canvas_at(149, 299) >> 24, 0u);
    EXPECT_EQ(canvas_at(150, 0) >> 24, 255u);
    // The count catches stray pixels outside the band as well as gaps in it: 50 columns over the
    // full height.
    EXPECT_EQ(count_top(0), size_t(50) * kHeight);
}

TEST_F(MaskGeneration, ASourceOutside1To6IsRefusedAndWritesNothing)
{
    // The canvas is kept whole for the comparison after the loop, so a refusal that came after
    // some rows were written would still show.
    const std::vector<uint32_t> before = canvas_rows();
    for (int16_t source : {0, 7, -1}) {
        auto_mask_source = source;
        // A rectangle lists top, left, bottom, right, so the whole canvas is 0, 0, height, width.
        EXPECT_FALSE(generate_mask_rows(document_, OktRect{0, 0, kHeight, kWidth}, 1)) << source;
    }
    EXPECT_EQ(canvas_rows(), before);
}

TEST_F(MaskGeneration, TheCurrentColourSourceMeasuresTheDistance)
{
    // The right part differs from the current colour in red alone: 0x2A - 0x10 = 26, enough to
    // reach 255. The left part equals it, which gives 0.
    fill([](int32_t x, int32_t) { return x < 10 ? 0xFF102030u : 0xFF2A2030u; });
    // The fixture doesn't restore the current colour, so the test does. The call in between uses
    // EXPECT, not ASSERT, so that a failure still reaches the restoring line.
    const uint32_t saved = primary_color;
    primary_color = 0x102030;
    auto_mask_source = 6;
    auto_mask_inverted = 0;
    EXPECT_TRUE(generate_mask_rows(document_, OktRect{0, 0, kHeight, kWidth}, 1));
    primary_color = saved;
    EXPECT_EQ(canvas_at(9, 5) >> 24, 0u);
    EXPECT_EQ(canvas_at(10, 5) >> 24, 255u);
}

// ---- the box passes against a plain reference ----------------------------------------

// The passes done the plain way over a whole picture held in memory.
struct Picture {
    int32_t width, height;
    std::vector<uint32_t> pixels;
    // Row-major and without a bounds check; coordinates outside the picture must go through fold
    // first.
    uint32_t& at(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Brings a position outside 0..n-1 back into the picture, either wrapped round or held at the
// edge. For n = 500, -1 becomes 499 wrapped and 0 clamped.
int32_t fold(int32_t p, int32_t n, bool wraps)
{
    // The remainder of a negative number is negative in C++, hence the added n and the second
    // remainder: -1 % 500 is -1, plus 500 is 499.
    if (wraps)
        return ((p % n) + n) % n;
    return std::clamp(p, 0, n - 1);
}

// One pass in two steps: the rows of the area first, then its columns over the result of the rows.
// The area may reach outside the picture; reads there are folded and writes are dropped. The order
// matters because each step rounds down.
void reference_pass(Picture& picture, int32_t top, int32_t left, int32_t bottom, int32_t right, int32_t a,
                    bool wraps)
{
    const int32_t width = 2 * a + 1;
    for (int32_t y = std::max(top, 0); y < std::min(bottom, picture.height); ++y) {
        std::vector<uint32_t> line;
        // The line is longer than the area by `a` at both ends, so each position of the area has a
        // whole window. It is gathered completely before any write, so no window sees filtered
        // values of its own step.
        for (int32_t p = left - a; p < right + a; ++p)
            line.push_back(picture.at(fold(p, picture.width, wraps), y));
        const std::vector<uint32_t> out = window_means(line, width);
        // Element 0 of the line is column left - a, so column p is found at p - left + a.
        for (int32_t p = std::max(left, 0); p < std::min(right, picture.width); ++p)
            picture.at(p, y) = out[size_t(p - left + a)];
    }
    // The column step also reads `a` rows above and below the area, which the row step didn't
    // filter. That mix is part of the expected result near the top and bottom.
    for (int32_t x = std::max(left, 0); x < std::min(right, picture.width); ++x) {
        std::vector<uint32_t> line;
        for (int32_t p = top - a; p < bottom + a; ++p)
            line.push_back(picture.at(x, fold(p, picture.height, wraps)));
        const std::vector<uint32_t> out = window_means(line, width);
        for (int32_t p = std::max(top, 0); p < std::min(bottom, picture.height); ++p)
            picture.at(x, p) = out[size_t(p - top + a)];
    }
}

// The radius is in whole pixels and is shifted to 16.16 where it is used.
struct SoftenCase {
    const char* name;
    OktRect rect;
    int32_t radius;
    uint8_t wraps;
};
class BoxSoften : public MaskGeneration, public testing::WithParamInterface<SoftenCase> {};

TEST_P(BoxSoften, MatchesThePlainPasses)
{
    const SoftenCase& c = GetParam();
    std::mt19937 random(3);
    Picture picture{kWidth, kHeight, std::vector<uint32_t>(size_t(kWidth) * kHeight)};
    // All four bytes are random, so the top byte takes part in the final comparison and must come
    // through unchanged.
    for (uint32_t& v : picture.pixels)
        v = random();
    for (int16_t y = 0; y < kHeight; ++y)
        ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, 0, kWidth, &picture.at(0, y)));
    const BoxPasses passes =
        box_passes_for(c.radius << 16, c.rect.bottom - c.rect.top, c.rect.right - c.rect.left);
    // The first pass covers the area grown by the radius, and a second one grows it by a further
    // half width. Radius 10 gives 10 and then 17.
    int32_t grow = passes.radius;
    for (int32_t pass = 0; pass < passes.count; ++pass) {
        reference_pass(picture, c.rect.top - grow, c.rect.left - grow, c.rect.bottom + grow,
                       c.rect.right + grow, passes.half_width, c.wraps != 0);
        grow += passes.half_width;
    }
    const OktRect written = box_soften_area(c.rect, c.radius << 16, c.wraps, document_);
    // The returned rectangle is that of the last pass, cut to the canvas: 10 + 7 = 17 around the
    // area for two passes, just the radius for one.
    grow = passes.radius + (passes.count == 2 ? passes.half_width : 0);
    EXPECT_EQ(written.top, std::max(c.rect.top - grow, 0));
    EXPECT_EQ(written.right, std::min(c.rect.right + grow, int32_t(kWidth)));
    // Comparing the whole canvas also proves that nothing outside the grown area was written.
    EXPECT_EQ(canvas_rows(), picture.pixels);
}

// The area 250..270 is 20 high, so its radius 10 is cut to 6 before the passes are chosen. The
// corner case grows to -2 and reads to -4, so its windows take pixels from the opposite edges.
INSTANTIATE_TEST_SUITE_P(Cases, BoxSoften,
                         testing::Values(SoftenCase{"OnePassInside", OktRect{100, 100, 160, 200}, 2, 0},
                                         SoftenCase{"TwoPassesInside", OktRect{100, 100, 200, 300}, 10, 0},
                                         SoftenCase{"WholePictureClamped", OktRect{0, 0, 300, 500}, 10, 0},
                                         SoftenCase{"WholePictureWrapped", OktRect{0, 0, 300, 500}, 10, 1},
                                         SoftenCase{"CornerWrappedOnePass", OktRect{0, 0, 40, 30}, 2, 1},
                                         SoftenCase{"LimitedByAShortArea", OktRect{250, 40, 270, 460}, 10,
                                                    1}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(MaskGeneration, WrappedSofteningBlursAcrossTheLeftAndRightEdges)
{
    // White in column 0 only; a pass of width 5 over the whole picture.
    fill([](int32_t x, int32_t) { return x == 0 ? 0x80FFFFFFu : 0x80000000u; });
    (void)box_soften_area(OktRect{0, 0, kHeight, kWidth}, 2 << 16, 1, document_);
    EXPECT_EQ(canvas_at(kWidth - 1, 50), 0x80333333u); // 255 / 5, the mask byte kept
    // The window of this column ends at the last column and doesn't reach round to column 0, so it
    // stays black.
    EXPECT_EQ(canvas_at(kWidth - 3, 50), 0x80000000u);
    // The canvas is filled again because the wrapped call has already changed it.
    fill([](int32_t x, int32_t) { return x == 0 ? 0x80FFFFFFu : 0x80000000u; });
    (void)box_soften_area(OktRect{0, 0, kHeight, kWidth}, 2 << 16, 0, document_);
    // Clamped, the positions past the right edge repeat the last column, which is black, so no
    // white arrives from the left.
    EXPECT_EQ(canvas_at(kWidth - 1, 50), 0x80000000u);
    EXPECT_EQ(canvas_at(1, 50), 0x80666666u); // the edge repeated: 2 of 5
}

TEST_F(MaskGeneration, FeatheringSoftensTheSelectionBytesOnly)
{
    // Selected (0) left of column 250, unselected right; a pass of width 5.
    fill([](int32_t x, int32_t) { return x < 250 ? 0x00123456u : 0xFF123456u; });
    // Rows 100 to 199 and columns 200 to 299, with the selection's edge at 250 in the middle.
    OktRect area{100, 200, 200, 300};
    ASSERT_TRUE(area_filter_into_selection(&area, 2 << 16, document_, 0, 0));
    // The window covers columns 245 to 249, all selected, so the value stays 0.
    EXPECT_EQ(canvas_at(247, 150), 0x00123456u);
    EXPECT_EQ(canvas_at(248, 150), 0x33123456u); // one of five unselected
    // Columns 250, 251 and 252 of the window 248 to 252 are unselected: 3 x 255 / 5 = 153, which
    // is 0x99.
    EXPECT_EQ(canvas_at(250, 150), 0x99123456u);
    EXPECT_EQ(canvas_at(252, 150), 0xFF123456u);
    // Outside the area grown by the radius nothing changes.
    EXPECT_EQ(canvas_at(248, 97), 0x00123456u);
    // The grown area starts at row 98. The column step averages rows 96 to 100, of which 98, 99
    // and 100 hold 51 from the row step: 153 / 5 = 30, or 0x1E.
    EXPECT_EQ(canvas_at(248, 98), 0x1E123456u); // three of the five rows filtered
    EXPECT_EQ(canvas_at(248, 100), 0x33123456u);
}

TEST_F(MaskGeneration, FeatherSelectUndoesEveryByteItSoftened)
{
    // A selected square whose bounds end 4 short of the tile edge at 240:
    // radius 10 softens 24 beyond them, into the next tiles.
    fill([](int32_t x, int32_t y) {
        return x >= 200 && x < 236 && y >= 200 && y < 236 ? 0x00123456u : 0xFF123456u;
    });
    const std::vector<uint32_t> before = canvas_rows();
    // The fill writes pixels only, so the bounds of the selection are set by hand to match the
    // square.
    document_->marquee_bounds = OktRect{200, 200, 236, 236};
    const OktFixed saved = feather_radius;
    // The radius is a global that this fixture doesn't restore; it is put back before the first
    // check that could end the test.
    feather_radius = 10 << 16;
    feather_channel(nullptr, 1, 1);
    feather_radius = saved;
    // Column 245 is 9 past the square and in another tile than its right edge, so the undo step
    // has to cover that tile as well.
    EXPECT_NE(canvas_at(245, 220) >> 24, 0xFFu); // softened beyond the tile edge
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(canvas_rows(), before);
}

// ---- shifting with wrap-around --------------------------------------------------------

class PatternShift : public MaskGeneration {
  protected:
    // The value names its own place, so a misplaced pixel tells where it came from. Rows from 256
    // on reach into the top byte, which means the shift has to move all four bytes.
    static uint32_t pattern(int32_t x, int32_t y) { return uint32_t(y) << 16 | uint32_t(x); }
};

TEST_F(PatternShift, PlainShiftsRotateThePicture)
{
    fill(pattern);
    // The shifts add up: each starts from the picture the last one left, which is why `before` is
    // read anew in the loop.
    for (auto [dx, dy] : {std::pair{-10, 0}, std::pair{37, -120}, std::pair{260, 151}, std::pair{0, 299}}) {
        const std::vector<uint32_t> before = canvas_rows();
        ASSERT_TRUE(shift_plane_wrapped(document_, 0, dx, dy));
        const std::vector<uint32_t> after = canvas_rows();
        // Steps of 7 rows and 3 columns keep the number of checks down while still touching all
        // parts of the picture.
        for (int32_t y = 0; y < kHeight; y += 7)
            for (int32_t x = 0; x < kWidth; x += 3)
                ASSERT_EQ(
                    after[size_t(fold(y + dy, kHeight, true)) * kWidth + size_t(fold(x + dx, kWidth, true))],
                    before[size_t(y) * kWidth + size_t(x)])
                    << dx << " " << dy << " at " << x << ", " << y;
    }
}

TEST_F(PatternShift, BrickColumnsMoveTheWrappedColumnsByTheOffset)
{
    fill(pattern);
    document_->wrap_on = 1;
    document_->wrap_kind = 3;
    document_->wrap_offset = 5;
    ASSERT_TRUE(shift_plane_wrapped(document_, 0, 10, 0));
    EXPECT_EQ(canvas_at(10, 20), pattern(0, 20));         // moved right only
    EXPECT_EQ(canvas_at(9, 15), pattern(kWidth - 1, 20)); // wrapped: 5 up
    // Column 0 comes from kWidth - 10, a wrapped column. Its row 0 moves up by 5 and wraps to the
    // bottom, so the offset wraps down the column too.
    EXPECT_EQ(canvas_at(0, kHeight - 5), pattern(kWidth - 10, 0));
}

TEST_F(PatternShift, TheScriptBringsTheShiftInAndRecordsIt)
{
    DocumentRecord* narrow = picture_new_default(40, 100, nullptr, 0xFF000000u, 0);
    ASSERT_NE(narrow, nullptr);
    // The small document stands in front while the shift and its undo run; the fixture's own one
    // is put back at the end.
    g_front_document = narrow;
    uint32_t marker = 0xFF00FF00u;
    ASSERT_TRUE(tile_grid_put_row(&narrow->color_plane, 5, 10, 1, &marker));
    // Dropping what was recorded so far leaves just the shift's own bytes for the comparison
    // below.
    recorder_.clear();
    // The shift of -10 is brought into the width of 100 and recorded as 90 (0x5A). The pixel at
    // column 10 lands in column 0 either way.
    shift_pattern_by(narrow, -10, 0);
    uint32_t got = 0;
    ASSERT_TRUE(tile_grid_get_row(&narrow->color_plane, 5, 0, 1, &got));
    EXPECT_EQ(got, marker);
    // Header 144, 12 bytes, dx 90, dy 0.
    const std::vector<uint8_t> want{0x00, 0x90, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x5A, 0x00, 0x00};
    EXPECT_EQ(recorder_.bytes(), want);
    ASSERT_TRUE(undo_perform(0));
    ASSERT_TRUE(tile_grid_get_row(&narrow->color_plane, 5, 10, 1, &got));
    EXPECT_EQ(got, marker);
    // The pointer is moved back before the release, so it doesn't refer to a freed document when
    // TearDown runs.
    g_front_document = document_;
    picture_release(narrow);
}

} // namespace
