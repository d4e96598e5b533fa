// The grid: the renderer's bands (thickness rounding, kinds, offsets, a
// spacing of 0), snapping, the toggles' three states, the 'PGPS' preset
// bytes, and Grid Paper painted on a canvas, undone, and recorded.
#include "shell/grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "mosaic/clone_source.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "raster/undo/undo_engine.h"
#include "script/command_binding.h"
#include "shell/app_startup.h"
#include "shell/toolbox.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/support/temp_folder.h"
#include "toolkit/fixed_point.h"

namespace {

constexpr uint32_t kLine = 0x00102030;
constexpr uint32_t kPaper = 0x00F0E0D0;

GridSettings settings(int16_t kind, float spacing, float thickness)
{
    GridSettings s;
    s.kind = kind;
    s.spacing_x = s.spacing_y = spacing;
    s.thickness = thickness;
    s.line_color = kLine;
    s.background_color = kPaper;
    return s;
}

// One rendered row as a string: '#' line, '.' background, '?' anything else.
std::string row_of(const GridSettings& s, int16_t y, int16_t left, int16_t right)
{
    std::vector<uint32_t> row(size_t(right - left), 0xAAAAAAAAu);
    render_grid_rect(s, row.data(), OktRect{y, left, int16_t(y + 1), right});
    std::string out;
    for (uint32_t pixel : row)
        out += pixel == kLine ? '#' : pixel == kPaper ? '.' : '?';
    return out;
}

struct BandCase {
    const char* name;
    GridSettings grid;
    int16_t y, left, right;
    const char* want;
};

// Line k covers w pixels from floor(offset + 4k - thickness / 2): line 0
// of a line wider than one pixel starts at -1 and shows its second pixel.
const BandCase kBandCases[] = {
    {"ThicknessOneStartsBeforeTheLine", settings(kGridLines, 4, 1), 0, 0, 10, "...#...#.."},
    {"ThicknessOnePointFiveIsOnePixel", settings(kGridLines, 4, 1.5f), 0, 0, 10, "...#...#.."},
    {"ThicknessOnePointSixIsTwoPixels", settings(kGridVertical, 4, 1.6f), 0, 0, 10, "#..##..##."},
    {"ThicknessPointTwoIsStillOnePixel", settings(kGridLines, 4, 0.2f), 0, 0, 10, "...#...#.."},
    // Line 0 of a 2-pixel grid starts at -1: its second pixel shows.
    {"LineZeroClippedAtTheLeft", settings(kGridVertical, 4, 2), 0, 0, 10, "#..##..##."},
    {"HorizontalLineRowIsWhole", settings(kGridLines, 4, 1), 3, 0, 10, "##########"},
    {"VerticalOnlyIgnoresRows", settings(kGridVertical, 4, 1), 3, 0, 10, "...#...#.."},
    {"HorizontalOnlyIgnoresColumns", settings(kGridHorizontal, 4, 1), 0, 0, 10, ".........."},
    {"HorizontalOnlyRow", settings(kGridHorizontal, 4, 1), 3, 0, 10, "##########"},
    // A 3-pixel band of line 1 covers rows 2 to 4.
    {"ThickBandCoversItsLastRow", settings(kGridHorizontal, 4, 3), 4, 0, 10, "##########"},
    // So does line 0 of a 2-pixel grid reach row 0.
    {"WideLineZeroCoversRowZero", settings(kGridLines, 4, 2), 0, 0, 10, "##########"},
    {"ThickBandEndsBeforeTheNext", settings(kGridHorizontal, 4, 3), 5, 0, 10, ".........."},
    {"DotsOnlyAtCrossings", settings(kGridDots, 4, 1), 3, 0, 10, "...#...#.."},
    {"DotsNothingBetweenRows", settings(kGridDots, 4, 1), 2, 0, 10, ".........."},
    {"KindFiveDrawsNoLines", settings(5, 4, 1), 3, 0, 10, ".........."},
    // Canvas columns 5 to 9: the line at 7 is the third pixel.
    {"RectangleAwayFromTheCorner", settings(kGridLines, 4, 1), 0, 5, 10, "..#.."},
};

class GridBands : public testing::TestWithParam<BandCase> {};

TEST_P(GridBands, RowMatchesTheLinesWorkedByHand)
{
    const BandCase& c = GetParam();
    EXPECT_EQ(row_of(c.grid, c.y, c.left, c.right), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridBands, testing::ValuesIn(kBandCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GridRender, OffsetMovesTheLines)
{
    GridSettings s = settings(kGridVertical, 4, 1);
    s.offset_x = 1.5f; // lines from 1.5 + 4k - 0.5
    EXPECT_EQ(row_of(s, 0, 0, 10), ".#...#...#");
}

TEST(GridRender, TransparentKeepsTheBufferBetweenLines)
{
    GridSettings s = settings(kGridVertical, 4, 1);
    s.transparent = 1;
    EXPECT_EQ(row_of(s, 0, 0, 8), "???#???#");
}

// A spacing of 0, or one that is not a number, draws no lines that way and
// comes back at once; the other direction still draws.
TEST(GridRender, UnusableSpacingDrawsNoLinesThatWay)
{
    for (float bad :
         {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        GridSettings s = settings(kGridLines, 4, 1);
        s.spacing_x = bad;
        EXPECT_EQ(row_of(s, 0, 0, 10), "..........") << bad;
        EXPECT_EQ(row_of(s, 3, 0, 10), "##########") << bad;
    }
    GridSettings s = settings(kGridLines, 4, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(row_of(s, 3, 0, 4), "....");
}

// Reals a token can carry but the dialog never makes: each row still ends
// at once and stays inside its buffer (the guard around it is untouched).
TEST(GridRender, HostileRealsEndAndStayInTheRow)
{
    struct Case {
        float spacing, thickness, offset;
    };
    const Case cases[] = {{1.2e32f, 1, 0}, {1.01f, 1e30f, 0}, {12, -5, 0},
                          {12, 1, 1e30f},  {1e-30f, 1, 7},    {3, 2e6f, -1e9f}};
    for (const Case& c : cases) {
        GridSettings s = settings(kGridLines, c.spacing, c.thickness);
        s.offset_x = s.offset_y = c.offset;
        std::vector<uint32_t> row(42, 0xDEADBEEFu);
        render_grid_rect(s, row.data() + 1, OktRect{-16000, -16000, -15999, -15960});
        EXPECT_EQ(row.front(), 0xDEADBEEFu) << c.spacing << " " << c.thickness;
        EXPECT_EQ(row.back(), 0xDEADBEEFu) << c.spacing << " " << c.thickness;
    }
}

// Lines as wide as the spacing leave no gap either.
TEST(GridRender, LinesWiderThanTheSpacingCoverEverything)
{
    EXPECT_EQ(row_of(settings(kGridVertical, 1.5f, 1.6f), 0, 0, 8), "########");
}

// Spacings below a pixel leave no gap: everything is line.
TEST(GridRender, SpacingBelowOnePixelCoversEverything)
{
    EXPECT_EQ(row_of(settings(kGridVertical, 0.001f, 1), 0, 0, 6), "######");
    EXPECT_EQ(row_of(settings(kGridVertical, 1.0f, 1), 0, 0, 6), "######");
}

// The effect's rows, copied from the rows it draws once, are the rows the
// renderer draws one by one.
TEST(GridRender, PaperRowsEqualTheRenderedRectangle)
{
    const GridSettings cases[] = {settings(kGridLines, 4, 1),       settings(kGridLines, 5.5f, 2.6f),
                                  settings(kGridVertical, 3, 1.5f), settings(kGridHorizontal, 7, 3),
                                  settings(kGridDots, 6, 2),        settings(kGridDots, 0.5f, 1)};
    constexpr int16_t kLeft = -7, kRight = 29, kRows = 23;
    for (const GridSettings& grid : cases) {
        GridSettings shifted = grid;
        shifted.offset_x = 1.25f;
        shifted.offset_y = -2.5f;
        std::vector<uint32_t> whole(size_t(kRight - kLeft) * kRows);
        render_grid_rect(shifted, whole.data(), OktRect{-3, kLeft, int16_t(kRows - 3), kRight});
        grid_paper_settings = shifted;
        std::vector<uint32_t> row(size_t(kRight - kLeft));
        for (int16_t r = 0; r < kRows; ++r) {
            render_grid_paper_row(r - 3, kLeft, kRight - kLeft, row.data());
            EXPECT_TRUE(std::equal(row.begin(), row.end(), whole.begin() + r * (kRight - kLeft)))
                << "kind " << grid.kind << " row " << r;
        }
    }
    grid_paper_settings = GridSettings{};
}

// ---- snapping

class GridSnap : public testing::Test {
  protected:
    void SetUp() override
    {
        reset_grid_settings();
        grid_shown = 1;
    }
    void TearDown() override { reset_grid_settings(); }
    static FixedPoint snapped(double x, double y)
    {
        FixedPoint p{int32_t(x * 65536), int32_t(y * 65536)};
        snap_to_grid(&p);
        return p;
    }
};

TEST_F(GridSnap, NearestLineWithHalvesTowardsZero)
{
    struct Case {
        double in, want;
    };
    const Case cases[] = {{17, 12}, {18, 12}, {19, 24}, {-18, -12}, {-19, -24}, {5.9, 0}, {6.1, 12}};
    for (const Case& c : cases) {
        const FixedPoint p = snapped(c.in, c.in);
        // The line's 16.16 position is truncated after adding a half, so a
        // negative line lands 1/65536 towards zero.
        const int32_t want = int32_t(std::trunc(c.want * 65536 + 0.5));
        EXPECT_EQ(p.x, want) << c.in;
        EXPECT_EQ(p.y, want) << c.in;
    }
}

TEST_F(GridSnap, KindTwoSnapsOnlyXKindThreeOnlyY)
{
    screen_grid_settings.kind = kGridVertical;
    FixedPoint p = snapped(17, 17);
    EXPECT_EQ(p.x, 12 << 16);
    EXPECT_EQ(p.y, 17 << 16);
    screen_grid_settings.kind = kGridHorizontal;
    p = snapped(17, 17);
    EXPECT_EQ(p.x, 17 << 16);
    EXPECT_EQ(p.y, 12 << 16);
}

TEST_F(GridSnap, PerspectiveModeStillSnapsToThePlainGrid)
{
    grid_perspective_mode = 1;
    EXPECT_EQ(snapped(17, 31).x, 12 << 16);
    EXPECT_EQ(snapped(17, 31).y, 36 << 16);
}

TEST_F(GridSnap, NothingWhileHiddenSnapOffOrSpacingZero)
{
    grid_snap = 0;
    EXPECT_EQ(snapped(17, 17).x, 17 << 16);
    grid_snap = 1;
    grid_shown = 0;
    EXPECT_EQ(snapped(17, 17).x, 17 << 16);
    grid_shown = 1;
    screen_grid_settings.spacing_x = 0;
    const FixedPoint p = snapped(17, 17);
    EXPECT_EQ(p.x, 17 << 16);
    EXPECT_EQ(p.y, 12 << 16);
}

// ---- the 'PGPS' preset

// The initial perspective grid, big-endian, fields as the file lays them out.
const std::vector<uint8_t> kDefaultPreset = {
    0x00, 0x00, 0x01, 0x90, 0x00, 0x00, 0x00, 0x64, // a h 400, a v 100
    0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x01, 0x90, // b h 100, b v 400
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, // show horizontal, vertical
    0x00, 0x00, 0x00, 0x64,                         // spacing 100
    0x00, 0x80, 0x80, 0xFF, 0x00, 0x80, 0x00, 0xFF, // horizontal, vertical colour
};

TEST(GridPreset, WritesThirtySixBigEndianBytes)
{
    uint8_t bytes[kGridPresetSize];
    perspective_grid_to_preset(PerspectiveGrid{}, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof bytes), kDefaultPreset);
    PerspectiveGrid back;
    back.spacing = 7;
    ASSERT_TRUE(perspective_grid_from_preset(kDefaultPreset, &back));
    EXPECT_EQ(back.point_a, (OktPoint{100, 400}));
    EXPECT_EQ(back.point_b, (OktPoint{400, 100}));
    EXPECT_EQ(back.spacing, 100);
}

TEST(GridPreset, SixteenBitFieldsSignExtendedAndTruncated)
{
    PerspectiveGrid grid;
    grid.spacing = -5;
    grid.show_vertical = 9;
    uint8_t bytes[kGridPresetSize];
    perspective_grid_to_preset(grid, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes + 24, bytes + 28), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFB}));
    EXPECT_EQ(std::vector<uint8_t>(bytes + 20, bytes + 24), (std::vector<uint8_t>{0, 0, 0, 1}));
    std::vector<uint8_t> wide = kDefaultPreset;
    wide[1] = 0x01;  // a h 0x00010190 reads as 0x0190
    wide[19] = 0x07; // any non-zero show flag reads as 1
    PerspectiveGrid back;
    ASSERT_TRUE(perspective_grid_from_preset(wide, &back));
    EXPECT_EQ(back.point_a.h, 400);
    EXPECT_EQ(back.show_horizontal, 1);
}

TEST(GridPreset, OtherSizesAreIgnored)
{
    PerspectiveGrid grid;
    grid.spacing = 33;
    for (size_t size : {size_t(0), size_t(35), size_t(37)}) {
        std::vector<uint8_t> bytes(size, 0x11);
        EXPECT_FALSE(perspective_grid_from_preset(bytes, &grid)) << size;
        EXPECT_EQ(grid.spacing, 33);
    }
}

// A preset kept in a preferences file of the test's own: loading it by
// name takes its fields; one of another size, or a name not there, leaves
// the grid as it was.
class GridPresetFile : public testing::Test {
  protected:
    void SetUp() override
    {
        reset_grid_settings();
        saved_prefs_ = prefs_file_refnum;
        std::vector<uint8_t> empty;
        ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        const std::string path = dir_.path() + "/prefs.rsr";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(empty.data(), 1, empty.size(), file), empty.size());
        std::fclose(file);
        prefs_file_refnum = OktOpenResFile(path.c_str(), kOktResReadWrite);
        ASSERT_GT(prefs_file_refnum, 0);
    }
    void TearDown() override
    {
        OktCloseResFile(prefs_file_refnum);
        prefs_file_refnum = saved_prefs_;
        reset_grid_settings();
    }
    void add(int16_t id, const char* name, const std::vector<uint8_t>& bytes)
    {
        const int16_t saved = OktCurResFile();
        OktUseResFile(prefs_file_refnum);
        OktHandle h = OktNewHandle(int32_t(bytes.size()));
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, bytes.data(), bytes.size());
        uint8_t counted[32] = {uint8_t(std::strlen(name))};
        std::memcpy(counted + 1, name, counted[0]);
        OktAddResource(h, kGridPresetType, id, counted);
        ASSERT_EQ(OktResError(), 0);
        OktWriteResource(h);
        OktUseResFile(saved);
    }
    static void load(const char* name)
    {
        uint8_t counted[32] = {uint8_t(std::strlen(name))};
        std::memcpy(counted + 1, name, counted[0]);
        load_perspective_grid_preset(counted);
    }

    TempFolder dir_;
    int16_t saved_prefs_ = -1;
};

TEST_F(GridPresetFile, LoadsTheNamedPresetAndIgnoresOthers)
{
    std::vector<uint8_t> wide = kDefaultPreset;
    wide[27] = 40; // spacing 40
    wide[7] = 9;   // a v 9
    add(128, "Wide", wide);
    std::vector<uint8_t> short_one(kDefaultPreset.begin(), kDefaultPreset.end() - 1);
    short_one[27] = 77;
    add(129, "Short", short_one);
    load("Short");
    EXPECT_EQ(perspective_grid.spacing, 100);
    load("Missing");
    EXPECT_EQ(perspective_grid.spacing, 100);
    load("Wide");
    EXPECT_EQ(perspective_grid.spacing, 40);
    EXPECT_EQ(perspective_grid.point_a.v, 9);
    EXPECT_EQ(perspective_spacing_fixed, 40 << 16);
}

// ---- the toggles and Grid Paper on a document

class GridDocument : public floater_drops_test::FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        reset_grid_settings();
        make_front_document(7, 9, 0xFF000000u | 0x00445566u);
    }
    void TearDown() override
    {
        reset_grid_settings();
        FloaterDropsTest::TearDown();
    }
};

TEST_F(GridDocument, TogglesMoveThroughTheThreeStates)
{
    struct Step {
        void (*toggle)();
        uint8_t shown, perspective;
    };
    const Step steps[] = {
        {toggle_grid, 1, 0},             // hidden -> plain
        {toggle_perspective_grid, 1, 1}, // plain -> perspective
        {toggle_grid, 1, 0},             // perspective -> plain, still shown
        {toggle_grid, 0, 0},             // plain -> hidden
        {toggle_perspective_grid, 1, 1}, // hidden -> perspective
        {toggle_perspective_grid, 0, 0}, // perspective -> hidden
    };
    int n = 0;
    for (const Step& step : steps) {
        step.toggle();
        EXPECT_EQ(grid_shown, step.shown) << n;
        EXPECT_EQ(grid_perspective_mode, step.perspective) << n;
        ++n;
    }
    toggle_snap_to_grid();
    EXPECT_EQ(grid_snap, 0);
    EXPECT_EQ(grid_shown, 0);
}

TEST_F(GridDocument, ShowingTheGridTurnsTracingPaperOff)
{
    tracing_paper_on = 1;
    toggle_grid();
    EXPECT_EQ(tracing_paper_on, 0);
}

TEST_F(GridDocument, NothingWithoutAFrontDocument)
{
    g_front_document = nullptr;
    toggle_grid();
    toggle_perspective_grid();
    EXPECT_EQ(grid_shown, 0);
    EXPECT_EQ(grid_perspective_mode, 0);
}

TEST_F(GridDocument, PlayedGridPaperPaintsUndoesAndRecords)
{
    grid_paper_settings = settings(kGridLines, 4, 1);
    apply_grid_paper(true);
    for (int16_t y = 0; y < 7; ++y)
        for (int16_t x = 0; x < 9; ++x) {
            const bool line = x % 4 == 3 || y % 4 == 3;
            EXPECT_EQ(pixel(document_, x, y), 0xFF000000u | (line ? kLine : kPaper)) << x << "," << y;
        }
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenGridPaper});
    ASSERT_TRUE(undo_perform(0));
    for (int16_t y = 0; y < 7; ++y)
        for (int16_t x = 0; x < 9; ++x)
            EXPECT_EQ(pixel(document_, x, y), 0xFF445566u) << x << "," << y;
}

TEST_F(GridDocument, TransparentPaperLeavesTheCanvasBetweenLines)
{
    grid_paper_settings = settings(kGridHorizontal, 4, 1);
    grid_paper_settings.transparent = 1;
    apply_grid_paper(true);
    EXPECT_EQ(pixel(document_, 0, 3), 0xFF000000u | kLine);
    EXPECT_EQ(pixel(document_, 0, 2), 0xFF445566u);
}

// An oval selection: the canvas's top bytes are 0 inside the oval, 255
// outside it and 128 on a ring along its edge, the marquee round its
// bounds. Grid Paper paints the formula's colours inside, leaves every
// pixel outside as it was, and mixes the two on the ring; the top bytes
// (the selection) are kept. Undo gives back every pixel.
TEST_F(GridDocument, GridPaperThroughAnOvalSelectionPaintsOnlyInsideIt)
{
    picture_release(document_);
    constexpr int16_t kWide = 40, kHigh = 30;
    constexpr uint32_t kCanvas = 0x00445566;
    const auto top_byte = [](int32_t x, int32_t y) -> uint32_t {
        const double dx = (x + 0.5 - 20.0) / 16.0, dy = (y + 0.5 - 15.0) / 11.0;
        const double d = dx * dx + dy * dy;
        return d <= 0.7 ? 0 : d <= 1.0 ? 128 : 255;
    };
    make_document(kHigh, kWide, [&](int32_t x, int32_t y) { return (top_byte(x, y) << 24) | kCanvas; });
    g_front_document = document_;
    document_->has_selection = 1;
    document_->marquee_traced = 1;
    document_->marquee_bounds = OktRect{4, 4, 26, 36};
    grid_paper_settings = settings(kGridLines, 4, 1);
    apply_grid_paper(true);

    int inside = 0, ring = 0, outside = 0;
    for (int16_t y = 0; y < kHigh; ++y)
        for (int16_t x = 0; x < kWide; ++x) {
            const uint32_t t = top_byte(x, y), got = pixel(document_, x, y);
            const uint32_t grid = x % 4 == 3 || y % 4 == 3 ? kLine : kPaper;
            if (t == 255) {
                ++outside;
                EXPECT_EQ(got, 0xFF000000u | kCanvas) << "outside at " << x << "," << y;
            } else if (t == 0) {
                ++inside;
                EXPECT_EQ(got, grid) << "inside at " << x << "," << y;
            } else {
                ++ring;
                EXPECT_EQ(got >> 24, t) << "ring at " << x << "," << y;
                // Each channel between the canvas's and the grid's.
                for (int shift : {0, 8, 16}) {
                    const int c = int(got >> shift & 0xFF), a = int(kCanvas >> shift & 0xFF),
                              b = int(grid >> shift & 0xFF);
                    EXPECT_GE(c, std::min(a, b)) << "ring at " << x << "," << y;
                    EXPECT_LE(c, std::max(a, b)) << "ring at " << x << "," << y;
                    if (a != b) {
                        EXPECT_TRUE(c != a && c != b) << "ring at " << x << "," << y << " not mixed";
                    }
                }
            }
        }
    EXPECT_GT(inside, 200);
    EXPECT_GT(ring, 50);
    EXPECT_GT(outside, 400);
    ASSERT_TRUE(undo_perform(0));
    for (int16_t y = 0; y < kHigh; ++y)
        for (int16_t x = 0; x < kWide; ++x)
            EXPECT_EQ(pixel(document_, x, y), (top_byte(x, y) << 24) | kCanvas) << x << "," << y;
}

} // namespace
