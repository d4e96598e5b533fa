// The separations colour model: its tables from 'QWEP' and 'QWMX', loading
// with its alerts, and the conversions between RGB pixels and inks.
#include "fileio/separations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "tests/fileio/separations_fixture.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"

namespace separations_test {
namespace {

using namespace separations_fixture;

// The count goes in one byte, so a text longer than 255 would get a count smaller than the bytes
// that follow it. Callers keep the returned vector alive for as long as its pointer is in use.
std::vector<uint8_t> counted(const std::string& text)
{
    std::vector<uint8_t> out(1, uint8_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// Builds the tables from copies of the two resources.
bool build(std::vector<uint8_t> qwep, std::vector<uint8_t> qwmx, SeparationTables* t)
{
    // The pointer in t->grid leads into this vector, so a second build ends the use of the grid
    // from the one before. The settings copy goes when the function returns, the model copy does
    // not.
    static std::vector<uint8_t> kept; // the grid lives in the model copy
    kept = std::move(qwmx);
    return build_separation_tables(qwep.data(), int32_t(qwep.size()), kept.data(), int32_t(kept.size()), t);
}

// A resource file in a temporary folder holding the given resources, and
// the model loaded from it.
class SeparationModel : public testing::Test {
  protected:
    // Runs after a failed assertion as well, so the next test starts without tables. The tables go
    // before the file they came from is closed, and a file_ of 0 means that no file was opened.
    void TearDown() override
    {
        release_separation_tables();
        if (file_ > 0)
            OktCloseResFile(file_);
    }

    // The assertions in here return from this function alone: after a failure the test body still
    // goes on to its own load. Resources are added in the order given, settings first.
    void write_file(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& settings,
                    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& models)
    {
        ASSERT_TRUE(folder_.made());
        const std::string path = folder_.path() + "/seps.rsr";
        const std::vector<uint8_t> dir = counted(folder_.path());
        // Making the folder the default and reading it back turns its path into the volume and
        // folder numbers that the file spec needs.
        ASSERT_EQ(OktHSetVol(dir.data(), 0, 0), 0);
        int16_t volume = 0;
        int32_t folder_id = 0;
        ASSERT_EQ(OktHGetVol(nullptr, &volume, &folder_id), 0);
        OktFileSpec spec;
        const std::vector<uint8_t> name = counted("seps.rsr");
        OktFSMakeFSSpec(volume, folder_id, name.data(), &spec);
        OktFSpCreateResFile(&spec, 0, 0, 0);
        ASSERT_EQ(OktResError(), 0);
        // Resources are added to the current resource file, so the new file is made current while
        // they are added and the earlier one is put back at the end.
        const int16_t saved = OktCurResFile();
        file_ = OktOpenResFile(path.c_str(), kOktResReadWrite);
        ASSERT_GT(file_, 0);
        OktUseResFile(file_);
        // One run of ids serves both types: with two settings and one model they get 128, 129 and
        // 130. The tests look resources up by name, so the ids need only differ.
        int16_t id = 128;
        const auto add = [&](uint32_t type, const std::string& res_name, const std::vector<uint8_t>& data) {
            OktHandle h = OktNewHandle(int32_t(data.size()));
            std::memcpy(*h, data.data(), data.size());
            const std::vector<uint8_t> n = counted(res_name);
            OktAddResource(h, type, id++, n.data());
        };
        for (const auto& [n, data] : settings)
            add(kSeparationSettingsType, n, data);
        for (const auto& [n, data] : models)
            add(kPrinterModelType, n, data);
        OktUpdateResFile(file_);
        OktUseResFile(saved);
    }

    bool load(const std::string& name)
    {
        // Emptying the log first makes last_alert() and the checks for an empty log speak of this
        // load alone.
        clear_alert_log();
        return load_separation_tables_from(file_, counted(name).data());
    }

    // Gives 0 when nothing was logged, so a comparison with an alert's index fails instead of
    // reading an empty log.
    static int16_t last_alert() { return alert_log().empty() ? int16_t(0) : alert_log().back().index; }

    // Destroyed only after TearDown has run, so the resource file is closed before its folder
    // goes.
    TempFolder folder_;
    int16_t file_ = 0;
};

// Control value i sits at x0 + i x step. With the single value 6 at position 3, its weight half a
// step away is (4 - 6/4 + 3/8) / 6, which gives 2.875 at 3.5. One step away the weight is 1/6,
// which gives 1, and two steps away it is 0.
TEST(SeparationCurve, IsTheUniformCubicBSplineContinuedStraightBeyondItsEnds)
{
    SeparationCurve bump;
    bump.count = 7;
    bump.x0 = 0;
    bump.step = 1;
    bump.values[3] = 6;
    EXPECT_DOUBLE_EQ(separation_curve_value(bump, 3.0), 4.0); // (p0 + 4 p1 + p2) / 6
    EXPECT_DOUBLE_EQ(separation_curve_value(bump, 3.5), 2.875);
    EXPECT_DOUBLE_EQ(separation_curve_value(bump, 2.0), 1.0);
    EXPECT_DOUBLE_EQ(separation_curve_value(bump, 5.0), 0.0);

    // Control values 1, 3, 5 ... : a straight line, beyond both ends too.
    SeparationCurve line;
    // The positions run from 0.25 to 1.0, so 0.0 and 1.4 lie outside. At 1.4 the line gives 1 + 2
    // x 4.6 = 10.2. The points 0.3 and 0.99 lie in the end intervals, where a neighbouring control
    // value is missing on one side.
    line.count = 4;
    line.x0 = 0.25;
    line.step = 0.25;
    for (int i = 0; i < 4; ++i)
        line.values[i] = 1 + 2 * i;
    for (const double x : {0.0, 0.3, 0.5, 0.99, 1.4})
        EXPECT_NEAR(separation_curve_value(line, x), 1 + 2 * (x - 0.25) / 0.25, 1e-12) << x;
}

TEST(SeparationCurve, BlocksWithCountsOutside1To21OrNoStepAreRefused)
{
    // The step is made valid first, so the refusals in the loop can come only from the count.
    std::vector<uint8_t> block(kQwepCurveSize, 0);
    put_extended(block, 26, 0.05);
    SeparationCurve curve;
    for (const int count : {0, 22, -1}) {
        put16(block, 0, count);
        EXPECT_FALSE(read_separation_curve(block.data(), &curve)) << count;
    }
    put16(block, 0, 21);
    // The last of the 21 values, at 42 + 240 = 282: reading it back shows that the full count is
    // taken and that records are 12 bytes apart.
    put_extended(block, 42 + 12 * 20, 0.75);
    ASSERT_TRUE(read_separation_curve(block.data(), &curve));
    EXPECT_EQ(curve.count, 21);
    EXPECT_DOUBLE_EQ(curve.step, 0.05);
    EXPECT_DOUBLE_EQ(curve.values[20], 0.75);
    // The count is still the accepted 21, so this refusal is due to the step alone. Positions are
    // divided by the step, so 0 cannot be used.
    put_extended(block, 26, 0.0);
    EXPECT_FALSE(read_separation_curve(block.data(), &curve));
}

// Low limits round down and high limits round up: 10% is 409.6 and gives 409, 90% is 3686.4 and
// gives 3687, which is 4096 - 409. In the bad cases the last two pairs are valid by themselves,
// yet they too must come back as 0 and 4096.
TEST(SeparationInkLimits, PercentBecomeInkValuesAndABadPairResetsAllFour)
{
    struct Case {
        int16_t percent[8];
        int32_t low[4], high[4];
    };
    const Case cases[] = {
        {{10, 90, 0, 100, 0, 100, 0, 100}, {409, 0, 0, 0}, {3687, 4096, 4096, 4096}},
        {{0, 100, 5, 95, 20, 80, 1, 2}, {0, 204, 819, 40}, {4096, 3892, 3277, 82}},
        {{0, 100, 50, 40, 10, 90, 10, 90}, {0, 0, 0, 0}, {4096, 4096, 4096, 4096}},  // out of order
        {{0, 100, 50, 50, 10, 90, 10, 90}, {0, 0, 0, 0}, {4096, 4096, 4096, 4096}},  // not below
        {{-1, 100, 0, 100, 10, 90, 10, 90}, {0, 0, 0, 0}, {4096, 4096, 4096, 4096}}, // below 0
        {{0, 100, 0, 101, 10, 90, 10, 90}, {0, 0, 0, 0}, {4096, 4096, 4096, 4096}},  // above 100
    };
    for (const Case& c : cases) {
        // Left unset on purpose of the check: the function has to write all four pairs, also when
        // it resets them.
        int32_t low[4], high[4];
        separation_ink_limits(c.percent, low, high);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(low[i], c.low[i]) << i;
            EXPECT_EQ(high[i], c.high[i]) << i;
        }
    }
}

// The table has 1025 entries, for 0 to 1024 inclusive. The linear rule adds 128, not half of 1024,
// before dividing: entry 512 is (128 + 130560) / 1024 = 127.6, cut to 127.
TEST(SeparationOutputTable, IsLinearWithoutGammaAndAPowerWithIt)
{
    uint8_t table[1025];
    separation_output_table(false, 2.2, table);
    for (const int i : {0, 1, 4, 511, 512, 1000, 1024})
        EXPECT_EQ(table[i], (128 + 255 * i) / 1024) << i;
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1024], 255);

    separation_output_table(true, 2.2, table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[512], 186); // 255 x 0.5^(1/2.2) = 186.07
    EXPECT_EQ(table[1024], 255);
    // A gamma of 0 keeps the linear table rather than dividing by it.
    separation_output_table(true, 0.0, table);
    EXPECT_EQ(table[512], 127);
}

// Offsets count int16 values, not nodes: a node has 4 inks, so one step is 4 along blue, 4 x 5
// along green and 4 x 25 along red. The 0.001 taken off keeps 255 at 3.999, in cell 3, so that the
// node after it, 4, still exists.
TEST(SeparationTablesBuild, AxisTablesFollowTheGridSize)
{
    SeparationTables t;
    ASSERT_TRUE(build(settings(kQwepFourInks), linear_model(0, 5), &t));
    EXPECT_EQ(t.grid_size, 5);
    EXPECT_EQ(t.inks, 4);
    // v x (d - 1 - 0.001) / 255 = v x 3.999 / 255.
    EXPECT_EQ(t.red_offset[0], 0);
    EXPECT_EQ(t.fraction[0], 0);
    EXPECT_EQ(t.red_offset[64], 4 * 25 * 1); // 1.0036: cell 1
    EXPECT_EQ(t.green_offset[64], 4 * 5);
    EXPECT_EQ(t.blue_offset[64], 4);
    // The part beyond cell 1 is 0.00367, which in units of 1/32768 is 120.
    EXPECT_EQ(t.fraction[64], int32_t((64 * 3.999 / 255 - 1) * 32768));
    EXPECT_EQ(t.red_offset[255], 3 * 25 * 4); // the last cell
    EXPECT_EQ(t.fraction[255], int32_t((3.999 - 3) * 32768));
    EXPECT_EQ(t.red_stride, 100);
    EXPECT_EQ(t.green_stride, 20);
    EXPECT_EQ(t.blue_stride, 4);
}

// Cyan in this model takes the values 4096, 3072, 2048, 1024 and 0. The limits pull only the two
// ends in, to 3687 and 409.
TEST(SeparationTablesBuild, InkLimitsHoldEveryGridNode)
{
    SeparationTables t;
    const int16_t limits[8] = {10, 90, 0, 100, 0, 100, 0, 100};
    ASSERT_TRUE(build(settings(kQwepFourInks, limits), linear_model(0, 5), &t));
    // Each extreme starts at the opposite end of the range, so it moves only if the grid really
    // holds such a value.
    int32_t lowest = 4096, highest = 0, magenta_high = 0;
    for (int n = 0; n < 125; ++n) {
        lowest = std::min<int32_t>(lowest, t.grid[4 * n]);
        highest = std::max<int32_t>(highest, t.grid[4 * n]);
        magenta_high = std::max<int32_t>(magenta_high, t.grid[4 * n + 1]);
    }
    EXPECT_EQ(lowest, 409);
    EXPECT_EQ(highest, 3687);
    EXPECT_EQ(magenta_high, 4096); // 0..100: unclipped
}

TEST(SeparationTablesBuild, DamagedResourcesAreRefused)
{
    SeparationTables t;
    // Built with size 2 and then patched, because linear_model divides by d - 1 and cannot make a
    // grid of size 1.
    std::vector<uint8_t> one = linear_model(0, 2);
    put16(one, 2, 1); // grid size below 2
    EXPECT_FALSE(build(settings(kQwepFourInks), one, &t));
    std::vector<uint8_t> large = linear_model(0, 2);
    put16(large, 2, 3); // 27 nodes in the room of 8
    EXPECT_FALSE(build(settings(kQwepFourInks), large, &t));
    // The cube of 0x7FFF is about 3.5 x 10^13, too large for 32 bits, so this size must be refused
    // without trusting a 32-bit product.
    put16(large, 2, 0x7FFF);
    EXPECT_FALSE(build(settings(kQwepFourInks), large, &t));
    std::vector<uint8_t> curve = settings(kQwepFourInks);
    // One bad curve out of four is enough to refuse the whole settings resource.
    put16(curve, kQwepCurveOffset, 22);
    EXPECT_FALSE(build(curve, linear_model(0, 2), &t));
    std::vector<uint8_t> shorter = settings(kQwepFourInks);
    shorter.resize(kQwepSize - 1);
    EXPECT_FALSE(build(shorter, linear_model(0, 2), &t));
    std::vector<uint8_t> head = linear_model(0, 2);
    // Eight nodes of 8 bytes each, less one byte: the grid must fit to its last byte.
    head.resize(kQwmxGridOffset + 8 * 8 - 1);
    EXPECT_FALSE(build(settings(kQwepFourInks), head, &t));
    // The same resources undamaged do build, so each refusal above comes from its damage.
    EXPECT_TRUE(build(settings(kQwepFourInks), linear_model(0, 2), &t));
}

// Chromaticities are divided by y, so a y of 0 in the white or in an ink colour would give
// infinity. Overprint 3 is cyan with magenta. The wide bounds, a thousand times full scale, catch
// the extreme integers that an infinite value tends to turn into.
TEST(SeparationTablesBuild, AZeroChromaticityGivesBlackNotADivisionByZero)
{
    SeparationTables t;
    std::vector<uint8_t> qwmx = linear_model(kQwmxNormalised, 2);
    put_yxy(qwmx, kQwmxRgbSpaceOffset + 108, 1.0, 0.3127, 0.0); // white y 0
    put_yxy(qwmx, kQwmxInkColorsOffset + 36 * 3, 0.5, 0.3, 0.0);
    ASSERT_TRUE(build(settings(kQwepFourInks), qwmx, &t));
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(t.overprint[i][c] >= -4096 * 1000 && t.overprint[i][c] <= 4096 * 1000);
}

// An overprint's index has bit 1 for cyan, 2 for magenta, 4 for yellow and 8 for black, and 4096
// stands for full light. Paper and darkest must be exact, while cyan gets a small margin because
// the fixture's matrix is rounded to four figures.
TEST(SeparationTablesBuild, NormalisedOverprintsMakeThePaperWhiteAndTheDarkestBlack)
{
    SeparationTables t;
    ASSERT_TRUE(build(settings(kQwepFourInks), linear_model(kQwmxNormalised, 2), &t));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(t.overprint[0][c], 4096) << c;
        EXPECT_EQ(t.overprint[15][c], 0) << c;
    }
    // Ideal cyan takes the red away and leaves green and blue.
    EXPECT_LE(t.overprint[1][0], 8);
    EXPECT_GE(t.overprint[1][1], 4080);
    EXPECT_GE(t.overprint[1][2], 4080);
}

// The first load stops at the settings name. The second finds the settings, but they name a model
// that the file does not hold.
TEST_F(SeparationModel, MissingResourcesGiveAlerts158And157AndLeaveItReleased)
{
    write_file({{"Standard", settings(kQwepFourInks, {0, 100, 0, 100, 0, 100, 0, 100}, "Nowhere")}}, {});
    EXPECT_FALSE(load("Other"));
    EXPECT_EQ(last_alert(), kAlertNoSeparationSettings);
    EXPECT_FALSE(load("Standard"));
    EXPECT_EQ(last_alert(), kAlertNoPrinterModel);
    EXPECT_FALSE(separation_tables_ready());
    // Without tables the row conversion reports false, and make_color_printable returns its
    // argument unchanged, high byte included.
    uint32_t pixel = 0x123456, word = 1;
    EXPECT_FALSE(rgb_to_cmyk_pixels(&pixel, &word, 1));
    EXPECT_EQ(make_color_printable(0x01123456), 0x01123456u);
}

// A model name that runs to the end of a short settings resource is read
// only as far as the resource goes: "Mo" is looked for, and is missing.
TEST_F(SeparationModel, TheModelNameIsReadInsideTheSettings)
{
    std::vector<uint8_t> cut = settings(kQwepFourInks, {0, 100, 0, 100, 0, 100, 0, 100}, "Model");
    cut.resize(kQwepModelNameOffset + 2);
    write_file({{"Cut", cut}}, {{"Mo", linear_model(0, 2)}, {"Model", linear_model(0, 2)}});
    // "Mo" is found; the settings are then too short to build from.
    EXPECT_FALSE(load("Cut"));
    // A name that is not found raises an alert, so a failed load with an empty log means that both
    // lookups succeeded and the build refused the data.
    EXPECT_TRUE(alert_log().empty());
    EXPECT_FALSE(separation_tables_ready());
}

TEST_F(SeparationModel, ADamagedModelFailsTheLoadWithoutHoldingAnything)
{
    std::vector<uint8_t> bad = linear_model(0, 2);
    // Claims 64000 nodes where the data has room for 8.
    put16(bad, 2, 40);
    write_file({{"Standard", settings(kQwepFourInks)}}, {{"Model", bad}});
    EXPECT_FALSE(load("Standard"));
    EXPECT_TRUE(alert_log().empty());
    EXPECT_FALSE(separation_tables_ready());
    EXPECT_EQ(separation_tables(), nullptr);
}

TEST_F(SeparationModel, EnsureLoadsOnceAndReleaseIfReleasesOnlyWhatItLoaded)
{
    write_file({{"Standard", settings(kQwepFourInks)}}, {{"Model", linear_model(0, 3)}});
    ASSERT_TRUE(load("Standard"));
    // Starts as true so that the false below must have been written by the call, which found the
    // tables already loaded.
    bool loaded_here = true;
    EXPECT_TRUE(ensure_separation_tables(counted("Standard").data(), &loaded_here));
    EXPECT_FALSE(loaded_here);
    release_separation_tables_if(loaded_here);
    EXPECT_TRUE(separation_tables_ready());
    // The flag alone decides: true releases the tables even though load() brought them in.
    release_separation_tables_if(true);
    EXPECT_FALSE(separation_tables_ready());
}

TEST_F(SeparationModel, CornerNodesAndInkBytes)
{
    // Node inks: black 0 at the black corner, ramps elsewhere; a node above
    // 4096 and a negative one.
    const int32_t d = 3;
    write_file({{"Standard", settings(kQwepFourInks)}},
               {{"Model", model(0, d, [](int r, int g, int b, int ink) {
                     // The four inks go into the word from the high byte down. 4096 >> 4 would be
                     // 256, so it has to be held at 255, and 2048 >> 4 is 128.
                     if (r == 0 && g == 0 && b == 0)
                         return ink == 0 ? 4096 : ink == 1 ? 2048 : ink == 2 ? 8000 : -100;
                     if (r == 2 && g == 2 && b == 2)
                         return ink == 3 ? 0 : 16 * (ink + 1);
                     return 1000;
                 })}});
    ASSERT_TRUE(load("Standard"));
    const uint32_t pixels[2] = {0x000000, 0xFFFFFF};
    uint32_t words[2];
    ASSERT_TRUE(rgb_to_cmyk_pixels(pixels, words, 2));
    // Black: the corner node exactly, 4096 and 8000 give 255, 2048 gives 128, -100 gives 0.
    EXPECT_EQ(words[0], 0xFF80FF00u);
    // White: the last cell, whose nodes are 1000 but the far corner's, at
    // fraction 32735 along red, then green, then blue.
    const auto step = [](int to) { return 1000 + (((to - 1000) * 32735) >> 15); };
    const auto near_corner = [&](int corner) { return step(step(step(corner))); };
    const uint32_t expected = uint32_t(near_corner(16) >> 4) << 24 | uint32_t(near_corner(32) >> 4) << 16 |
                              uint32_t(near_corner(48) >> 4) << 8 | uint32_t(near_corner(0) >> 4);
    EXPECT_EQ(words[1], expected);
}

TEST_F(SeparationModel, ThreeInksGiveBlackZeroAndPlatesMatchTheWords)
{
    write_file({{"Standard", settings(0)}, {"Four", settings(kQwepFourInks)}},
               {{"Model", linear_model(0, 5)}});
    std::vector<uint32_t> row;
    // Multiplying by a large odd constant scatters the pixels over the colour cube, and the mask
    // leaves the high byte empty.
    for (uint32_t i = 0; i < 300; ++i)
        row.push_back((i * 0x9E3779B1u) & 0xFFFFFF);
    std::vector<uint32_t> words(row.size());
    ASSERT_TRUE(load("Standard"));
    ASSERT_TRUE(rgb_to_cmyk_pixels(row.data(), words.data(), int32_t(row.size())));
    for (const uint32_t w : words)
        EXPECT_EQ(w & 0xFF, 0u);
    ASSERT_TRUE(load("Four"));
    ASSERT_TRUE(rgb_to_cmyk_pixels(row.data(), words.data(), int32_t(row.size())));
    // Plate 0 is cyan in the word's top byte and plate 3 is black in its lowest, hence the shift
    // of 24 - 8 x plate.
    for (int16_t plate = 0; plate < 4; ++plate) {
        std::vector<uint8_t> ink(row.size());
        ASSERT_TRUE(internal_to_separations(row.data(), ink.data(), int32_t(row.size()), plate));
        for (size_t i = 0; i < row.size(); ++i)
            ASSERT_EQ(ink[i], (words[i] >> (24 - 8 * plate)) & 0xFF) << plate << " " << i;
    }
    // A repeated pixel after a change of plate is that plate's ink.
    const uint32_t same[2] = {0x336699, 0x336699};
    uint8_t cyan[2], black[2];
    ASSERT_TRUE(internal_to_separations(same, cyan, 2, 0));
    ASSERT_TRUE(internal_to_separations(same, black, 2, 3));
    uint32_t word;
    ASSERT_TRUE(rgb_to_cmyk_pixels(same, &word, 1));
    // Element 1 is the repeated pixel, the one that could be answered from the pixel before it.
    EXPECT_EQ(cyan[1], word >> 24);
    EXPECT_EQ(black[1], word & 0xFF);
}

TEST_F(SeparationModel, NoInkGivesThePaperAndAllInksOverprint15)
{
    write_file({{"Standard", settings(kQwepFourInks)}}, {{"Model", linear_model(kQwmxOutputGamma, 3)}});
    ASSERT_TRUE(load("Standard"));
    const SeparationTables* t = separation_tables();
    ASSERT_NE(t, nullptr);
    // Full light, 4096, becomes 4096 x 255 >> 10 = 1020 as an index into the output table. The
    // clamp is needed because an overprint can lie a little outside 0 to 4096.
    const auto expected = [t](int index) {
        uint32_t pixel = 0;
        for (int c = 0; c < 3; ++c)
            pixel = pixel << 8 | t->output[std::clamp((t->overprint[index][c] * 255) >> 10, 0, 1023)];
        return pixel;
    };
    const uint32_t words[3] = {0x00000000, 0xFFFFFFFF, 0xFF000000};
    uint32_t rgb[3];
    ASSERT_TRUE(cmyk_to_rgb_pixels(words, rgb, 3));
    EXPECT_EQ(rgb[0], expected(0));
    EXPECT_EQ(rgb[1], expected(15));
    EXPECT_EQ(rgb[2], expected(1)); // cyan alone
    // Linear mixes in between: half cyan is nearly the mean of paper and cyan.
    const uint32_t half = 0x80000000;
    ASSERT_TRUE(cmyk_to_rgb_pixels(&half, rgb, 1));
    EXPECT_LT(rgb[0] >> 16, expected(0) >> 16);
    EXPECT_GT(rgb[0] >> 16, expected(1) >> 16);
}

TEST_F(SeparationModel, PrintableColourRoundTripsThroughTheInksAndKeepsTheHighByte)
{
    write_file({{"Standard", settings(kQwepFourInks)}}, {{"Model", linear_model(kQwmxNormalised, 9)}});
    ASSERT_TRUE(load("Standard"));
    const uint32_t colour = 0xAB4080C0;
    uint32_t word, rgb;
    ASSERT_TRUE(rgb_to_cmyk_pixels(&colour, &word, 1));
    ASSERT_TRUE(cmyk_to_rgb_pixels(&word, &rgb, 1));
    EXPECT_EQ(make_color_printable(colour), 0xAB000000u | rgb);
    // The same rows through the conversions in place.
    uint32_t row[2] = {colour, 0x102030};
    // Source and destination are the same row, so each pixel has to be read before its word is
    // written. The result must equal that of separate buffers.
    ASSERT_TRUE(rgb_to_cmyk_pixels(row, row, 2));
    EXPECT_EQ(row[0], word);
    ASSERT_TRUE(cmyk_to_rgb_pixels(row, row, 2));
    EXPECT_EQ(row[0], rgb);
}

// The conversions as the model's rules state them, one pixel at a time:
// trilinear along red, green, blue with a + ((b - a) x f >> 15); Demichel
// areas split by yellow, magenta, cyan, black with full inks exact.
uint32_t reference_cmyk(const SeparationTables& t, uint32_t pixel)
{
    const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    // The node at the cell's low corner. The offsets are already multiplied by their strides, so
    // they simply add up.
    const int16_t* base = t.grid + t.red_offset[r] + t.green_offset[g] + t.blue_offset[b];
    const auto lerp = [](int32_t a, int32_t z, int32_t f) {
        return int32_t(int16_t(a + (((z - a) * f) >> 15)));
    };
    uint32_t word = 0;
    // With three inks the loop leaves the low byte at 0, which is the black ink.
    for (int ink = 0; ink < t.inks; ++ink) {
        const auto at = [&](int dr, int dg, int db) {
            return int32_t(base[dr * t.red_stride + dg * t.green_stride + db * t.blue_stride + ink]);
        };
        // Each lerp cuts its result to a whole number, so the order red, green, blue is part of
        // the rule: another order can differ in the last unit.
        const int32_t fr = t.fraction[r], fg = t.fraction[g], fb = t.fraction[b];
        const int32_t v =
            lerp(lerp(lerp(at(0, 0, 0), at(1, 0, 0), fr), lerp(at(0, 1, 0), at(1, 1, 0), fr), fg),
                 lerp(lerp(at(0, 0, 1), at(1, 0, 1), fr), lerp(at(0, 1, 1), at(1, 1, 1), fr), fg), fb);
        const uint32_t byte = v < 0 ? 0 : v < 4096 ? uint32_t(v >> 4) : 255;
        word |= byte << (24 - 8 * ink);
    }
    return word;
}

uint32_t reference_rgb(const SeparationTables& t, uint32_t word)
{
    const int bytes[4] = {int(word >> 24), int(word >> 16 & 0xFF), int(word >> 8 & 0xFF), int(word & 0xFF)};
    int32_t ink[4];
    for (int i = 0; i < 4; ++i) {
        // Without a curve per ink, curve 0 serves all. With three inks cyan and yellow trade
        // curves, cyan taking 2 and yellow 0; with four, each ink takes the curve of its own
        // number.
        const int curve = !t.curve_per_ink ? 0 : t.inks == 4 ? i : i == 0 ? 2 : i == 2 ? 0 : i;
        ink[i] = t.output_curve[curve][bytes[i]];
    }
    // The whole area, 32768, starts as bare paper at index 0. Each split moves part of every area
    // to the index with that ink's bit set.
    int64_t area[16] = {32768};
    const auto split = [&](int bit, int32_t v) {
        for (int i = 0; i < 16; ++i) {
            if (i & bit)
                continue;
            // A full ink must take everything: 32768 x 0x7FFF >> 15 is 32767 and would leave 1
            // unit uncovered.
            const int64_t inked = v == 0 ? 0 : v == 0x7FFF ? area[i] : (area[i] * v) >> 15;
            area[i | bit] = inked;
            // Taking away exactly what was moved keeps the sum at 32768 whatever the shift cuts
            // off. That cut also makes the order of the splits matter.
            area[i] -= inked;
        }
    };
    split(4, ink[2]);
    split(2, ink[1]);
    split(1, ink[0]);
    if (t.inks == 4)
        split(8, ink[3]);
    uint32_t pixel = 0;
    for (int c = 0; c < 3; ++c) {
        int64_t sum = 0;
        for (int i = 0; i < (1 << t.inks); ++i)
            sum += area[i] * t.overprint[i][c];
        // The shift by 15 takes the area weights out again, so bare paper at 4096 gives index
        // 1020. Sums below 0 or above the table's range are clamped.
        pixel = pixel << 8 | t.output[std::clamp<int64_t>(((sum >> 15) * 255) >> 10, 0, 1023)];
    }
    return pixel;
}

TEST_F(SeparationModel, RowsConvertExactlyAsTheRulesSay)
{
    // Flags without kQwepFourInks, so this one has three inks. Curve c rises by 100 + 37c per
    // step: curve 0 ends at 25500, while curve 1 reaches the 0x7FFF cap from byte 240 on, so both
    // partial and full inks occur.
    std::vector<uint8_t> three = settings(kQwepCurvePerInk);
    // Curves that differ per ink, so that a curve taken for the wrong ink shows.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            put16(three, size_t(kQwepOutputCurveOffset + c * kQwepOutputCurveSize + 2 * i),
                  std::min(0x7FFF, i * (100 + 37 * c)));
    std::vector<uint8_t> four = three;
    put16(four, 0, kQwepFourInks | kQwepCurvePerInk);
    write_file({{"Three", three}, {"Four", four}, {"Shared", settings(kQwepFourInks)}},
               {{"Model", model(kQwmxNormalised | kQwmxOutputGamma, 6, [](int r, int g, int b, int ink) {
                     // Node values run from -100 to 4199 at most, so some fall outside the ink
                     // range at either end.
                     return (r * 911 + g * 357 + b * 101 + ink * 1234) % 4300 - 100;
                 })}});
    std::vector<uint32_t> pixels, words;
    for (uint32_t i = 0; i < 3000; ++i) {
        pixels.push_back((i * 2654435761u) >> 8);
        words.push_back(i * 0x9E3779B9u);
    }
    // Words whose inks are all 0 or 0xFF reach the exact branches of the split, and the last one
    // has bytes next to the ends and around the middle.
    words.insert(words.end(), {0u, 0xFFFFFFFFu, 0xFF00FF00u, 0x00FF00FFu, 0x01FE7F80u});
    for (const char* name : {"Three", "Four", "Shared"}) {
        ASSERT_TRUE(load(name)) << name;
        // Bound again after each load, since every load sets up other tables and the reference has
        // to read the same ones as the conversion.
        const SeparationTables& t = *separation_tables();
        std::vector<uint32_t> out(pixels.size());
        ASSERT_TRUE(rgb_to_cmyk_pixels(pixels.data(), out.data(), int32_t(out.size())));
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(out[i], reference_cmyk(t, pixels[i])) << name << " " << std::hex << pixels[i];
        out.resize(words.size());
        ASSERT_TRUE(cmyk_to_rgb_pixels(words.data(), out.data(), int32_t(out.size())));
        for (size_t i = 0; i < words.size(); ++i)
            ASSERT_EQ(out[i], reference_rgb(t, words[i])) << name << " " << std::hex << words[i];
    }
}

// Uses the settings resource from the runtime folder instead of the fixture's, and no fixture
// class, so it releases the tables and closes the file itself, in that order.
TEST(StandardSeparations, TheShippedSettingsLoadAndKeepColoursInsideTheGamut)
{
    const int16_t file = OktOpenResFile(
        (std::string(LUMARTI_RUNTIME_DIR) + "/Lumarti8 Separations.rsr").c_str(), kOktResReadOnly);
    ASSERT_GT(file, 0);
    ASSERT_TRUE(load_separation_tables_from(file, counted("Standard").data()));
    const SeparationTables* t = separation_tables();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->inks, 4);
    EXPECT_EQ(t->grid_size, 17);
    // White paper takes no ink; black takes all four.
    const uint32_t pixels[2] = {0xFFFFFF, 0x000000};
    uint32_t words[2];
    ASSERT_TRUE(rgb_to_cmyk_pixels(pixels, words, 2));
    EXPECT_EQ(words[0], 0u);
    EXPECT_GE(words[1] & 0xFF, 0x80u);
    // A mid grey comes back close; a pure blue the inks cannot reach moves.
    EXPECT_LE(std::abs(int(make_color_printable(0x808080) & 0xFF) - 0x80), 8);
    const uint32_t blue = make_color_printable(0x0000FF);
    // Blue must keep some of its own channel, yet the colour as a whole must have changed.
    EXPECT_GT(blue & 0xFF, 0u);
    EXPECT_NE(blue, 0x0000FFu);
    release_separation_tables();
    OktCloseResFile(file);
}

} // namespace
} // namespace separations_test
