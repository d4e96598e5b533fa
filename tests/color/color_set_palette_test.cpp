// The open colour set's lookups, appending and grid growth, the swatch
// jitter, sorting, the geometry rules, sets from a picture's colours,
// posterize, and the palette control's geometry.
#include "color/color_set_palette.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "brush/variant_record.h"
#include "color/color_set_commands.h"
#include "color/color_set_file.h"
#include "platform/okt_headless.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "script/palette_callbacks.h"
#include "shell/alerts.h"
#include "tests/raster/tile_store_fixture.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/random.h"

namespace color_set_palette_test {

// Drives the one open colour set through its commands and lookups, and checks swatches, grid,
// alerts and palette state afterwards. The cases share global state: the set, the palette state,
// the primary colour, the current brush variant and the alert log. A case therefore builds its set
// with make_set first, then locks it or alters its geometry, and only then runs the command under
// test. The ColorSetTest fixture puts the variant back and frees the set, so cases do not depend
// on their order. Step rules, the picture grid, posterize lookups and the variability conversion
// are checked from plain arguments, with no set built.
struct Swatch {
    uint32_t rgb;
    const char* name = "";
    int32_t hv = 0, sv = 0, vv = 0;
    int32_t saved_index = 0;
};

// Replaces the open set by `swatches` in order, unlocked and unchanged.
void make_set(const std::vector<Swatch>& swatches, int16_t rows = 10, int16_t cols = 10)
{
    ColorSet& set = color_set();
    // A case may call make_set several times, so the earlier set goes before the new one is made.
    color_set_free(set);
    // A failed ASSERT here leaves only make_set, not the test that called it, so the caller runs
    // on with a partly built set.
    ASSERT_TRUE(color_set_make_empty(set));
    for (const Swatch& s : swatches) {
        ColorSetEntry e;
        e.saved_index = s.saved_index;
        e.rgb = s.rgb;
        // Each swatch is its own replacement, so replacing colours leaves it as it is until a case
        // overrides this field.
        e.replacement_rgb = s.rgb;
        e.hue_variability = s.hv;
        e.saturation_variability = s.sv;
        e.value_variability = s.vv;
        ASSERT_TRUE(color_set_append_entry(set, e, s.name));
    }
    // Written after the appends so that the case's own grid stands. It need not match the count: a
    // case may ask for 1 by 8 with five swatches.
    set.rows = rows;
    set.cols = cols;
    set.width = 36;
    set.height = 32;
    set.text_height = 0;
    set.spacing = 2;
    set.locked = 0;
    // Cleared after the building is done, so a later 1 comes from the command under test.
    set.changed = 0;
    // In the order of the file, whatever an earlier case sorted it by.
    set.sort_type = kColorSetSortSaved;
    // Drops the selection, the scroll position and the saved text height that an earlier case or
    // set left behind.
    color_set_palette_state() = ColorSetPaletteState{};
}

// Reads the colours in the set's present order. The result is empty both for no set and for a set
// without swatches.
std::vector<uint32_t> colors_of_set()
{
    std::vector<uint32_t> out;
    ColorSetEntries entries;
    if (current_color_set(&entries))
        for (int32_t i = 0; i < entries.count; ++i)
            out.push_back(entries.entries[i].rgb);
    return out;
}

// Keeps only the indexes, in the order logged. Comparing with a one-element vector checks the
// message and also that it came once.
std::vector<int16_t> alerts()
{
    std::vector<int16_t> out;
    for (const AlertLogEntry& e : alert_log())
        out.push_back(e.index);
    return out;
}

// Starts each case with an empty alert log and no jitter, because adding and storing a colour copy
// the variant's jitter into the swatch.
class ColorSetTest : public testing::Test {
  protected:
    void SetUp() override
    {
        clear_alert_log();
        // Copied before the jitter is zeroed, so TearDown can put back the whole variant.
        saved_variant_ = current_variant;
        current_variant.h_jitter = current_variant.s_jitter = current_variant.v_jitter = 0;
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so a set left open by one case does not reach the next.
        color_set_free(color_set());
        current_variant = saved_variant_;
        clear_alert_log();
    }
    BrushVariant saved_variant_;
};

// ---- Lookups

TEST_F(ColorSetTest, LookupsWithoutASetAnswerNone)
{
    color_set_free(color_set());
    bool exact = true;
    // An arbitrary start value: still finding 7 after the failed lookup shows that the output was
    // not written.
    uint32_t color = 7;
    CountedString name{};
    EXPECT_EQ(nearest_color_set_index(0x123456, &exact), -1);
    EXPECT_FALSE(nearest_color_set_entry(0x123456, &exact, &color, name));
    EXPECT_EQ(color, 7u);
    EXPECT_FALSE(find_color_set_entry(0x123456, nullptr));
    ColorSetEntries entries;
    EXPECT_FALSE(current_color_set(&entries));
    EXPECT_EQ(color_set_count(), 0);
}

TEST_F(ColorSetTest, NearestSwatchTakesTheFirstOnTiesAndSaysWhenExact)
{
    // 0x000000 and 0x000002 are both 1 away from 0x000001.
    make_set({{0x000000, "black"}, {0x000002, "near black"}, {0xFF0000, "red"}, {0xFF0000, "red again"}});
    bool exact = true;
    EXPECT_EQ(nearest_color_set_index(0x000001, &exact), 0);
    EXPECT_FALSE(exact);
    uint32_t color = 0;
    CountedString name{};
    // Both reds match exactly, so only the name can tell which of the two was chosen.
    ASSERT_TRUE(nearest_color_set_entry(0xFF0000, &exact, &color, name));
    EXPECT_TRUE(exact);
    EXPECT_EQ(color, 0xFF0000u);
    // The name is a counted string: byte 0 holds the length and the text follows without a
    // terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "red");
    // Squared distance: (10, 0, 0) is nearer than (6, 6, 6) (100 < 108).
    make_set({{0x060606}, {0x0A0000}});
    // The largest single difference would favour the other swatch, 6 against 10, so this pair
    // tells the squared sum from that measure.
    EXPECT_EQ(nearest_color_set_index(0x000000, &exact), 1);
}

TEST_F(ColorSetTest, FindByColourUsesTheLow24BitsAndFindByNameIsExact)
{
    make_set({{0x102030, "Sky"}, {0x405060, "Sky blue"}, {0x405060, "Sea"}});
    int32_t at = -1;
    // The top byte 0xFF is ignored. Swatches 1 and 2 both hold 0x405060, and the earlier one is
    // returned.
    ASSERT_TRUE(find_color_set_entry(0xFF405060, &at));
    EXPECT_EQ(at, 1);
    // One step off in blue is already a miss: this lookup does not fall back to the nearest
    // swatch.
    EXPECT_FALSE(find_color_set_entry(0x405061, &at));
    const uint8_t sea[] = {3, 'S', 'e', 'a'};
    const uint8_t sky_lower[] = {3, 's', 'k', 'y'};
    ASSERT_TRUE(find_color_set_entry_by_name(sea, &at));
    EXPECT_EQ(at, 2);
    // Neither "Sky", which differs in case, nor "Sky blue", which is longer, answers to "sky".
    EXPECT_FALSE(find_color_set_entry_by_name(sky_lower, &at));
}

TEST_F(ColorSetTest, FindContainingTakesTheShortestNameThenTheEarlier)
{
    make_set({{1, "Deep red"}, {2, "reds"}, {3, "red"}, {4, "Red"}, {5, "Tred"}, {6, "bred"}});
    const uint8_t red[] = {3, 'r', 'e', 'd'};
    int32_t at = -1;
    // "Deep red" contains the text and comes first, but its eight letters lose to three. "Red" is
    // equally short but stands later, so it cannot win either.
    ASSERT_TRUE(find_color_set_entry_containing(red, &at));
    EXPECT_EQ(at, 2); // "red" (3) before the four-letter names
    make_set({{1, "Deep red"}, {2, "Tred"}, {3, "bred"}});
    ASSERT_TRUE(find_color_set_entry_containing(red, &at));
    EXPECT_EQ(at, 1); // two of length 4: the earlier
    const uint8_t blue[] = {4, 'b', 'l', 'u', 'e'};
    EXPECT_FALSE(find_color_set_entry_containing(blue, &at));
}

// ---- Appending and the grid

struct GrowCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    // The grid before the append.
    int16_t rows, cols;
    int32_t before; // swatches before the append
    int16_t want_rows, want_cols;
};
// A single row or column follows the count exactly, even downwards: 1 by 8 with five swatches
// becomes 1 by 6. Other grids gain a row only when full: 2 by 3 holds six, so the seventh needs a
// third row, while 4 by 3 still has room.
const GrowCase kGrowCases[] = {
    {"FirstOfOneByOne", 1, 1, 0, 1, 1},     {"OneRowWidens", 1, 5, 5, 1, 6},
    {"OneRowTakesTheCount", 1, 8, 5, 1, 6}, {"OneColumnLengthens", 3, 1, 3, 4, 1},
    {"FullGridAddsARow", 2, 3, 6, 3, 3},    {"RoomLeftStays", 4, 3, 6, 4, 3},
};
class ColorSetGrow : public ColorSetTest, public testing::WithParamInterface<GrowCase> {};

TEST_P(ColorSetGrow, AppendGrowsTheGridAsTheRulesSay)
{
    const GrowCase& c = GetParam();
    std::vector<Swatch> swatches;
    for (int32_t i = 0; i < c.before; ++i)
        swatches.push_back({uint32_t(0x010101 * (i + 1))});
    // The swatches are different greys, 0x010101 times 1, 2 and so on, so none equals the colour
    // appended next.
    make_set(swatches, c.rows, c.cols);
    ASSERT_TRUE(append_color_set_entry(nullptr, 0xABCDEF, 0xFFFFFFFF, false));
    // Must follow the append, since the rules work from the new count: five swatches in one row
    // give six columns, not five.
    grow_color_set_grid();
    EXPECT_EQ(color_set().count, c.before + 1);
    EXPECT_EQ(color_set().rows, c.want_rows);
    EXPECT_EQ(color_set().cols, c.want_cols);
}
INSTANTIATE_TEST_SUITE_P(Cases, ColorSetGrow, testing::ValuesIn(kGrowCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(ColorSetTest, AddingTakesTheVariabilityAndADuplicateOnlyBeeps)
{
    make_set({{0x111111}}, 1, 5);
    primary_color = 0x00336699;
    // Jitter is a fraction of one and is stored in units of 1/65536: 0.25 becomes 0x4000 and 0.5
    // becomes 0x8000.
    current_variant.h_jitter = 0.25f;
    current_variant.s_jitter = 0.5f;
    current_variant.v_jitter = 0.1f;
    ASSERT_TRUE(add_current_color_to_color_set());
    ColorSetEntry e;
    ASSERT_TRUE(color_set_entry(color_set(), 1, &e));
    EXPECT_EQ(e.rgb, 0x336699u);
    // An added colour gets all bits set as its replacement, not its own colour as make_set gives.
    EXPECT_EQ(e.replacement_rgb, 0xFFFFFFFFu);
    // With index 0 the new swatch shares the front place with the file's first one when the set is
    // sorted in saved order.
    EXPECT_EQ(e.saved_index, 0);
    EXPECT_EQ(e.hue_variability, 0x4000);
    EXPECT_EQ(e.saturation_variability, 0x8000);
    EXPECT_EQ(e.value_variability, 6554); // 0.1 x 65536 = 6553.6, rounded
    EXPECT_EQ(color_set().changed, 1);
    // The new swatch is selected at once; its index is the old count.
    EXPECT_EQ(color_set_palette_state().selected, 1);

    // The beep counter runs on across cases, so only the difference is compared.
    const int32_t beeps = OktHeadlessBeepCount();
    EXPECT_FALSE(add_current_color_to_color_set());
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 1);
    EXPECT_TRUE(alert_log().empty());
    EXPECT_EQ(color_set().count, 2);
}

TEST_F(ColorSetTest, AddingToALockedSetIsRefused)
{
    make_set({{0x111111}});
    // Set after make_set, which unlocks the set it builds.
    color_set().locked = 1;
    primary_color = 0x00222222;
    EXPECT_FALSE(add_current_color_to_color_set());
    EXPECT_EQ(color_set().count, 1);
    EXPECT_EQ(alerts(), std::vector<int16_t>{kAlertColorSetLocked});
}

TEST_F(ColorSetTest, StoreTakesThePrimaryColourAndAnIndexPastTheCountDoesNothing)
{
    make_set({{0x111111, "a"}, {0x222222, "b"}});
    primary_color = 0x00ABCDEF;
    current_variant.v_jitter = 0.5f;
    // With two swatches the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_FALSE(color_set_square_store(2));
    EXPECT_FALSE(color_set_square_store(-1));
    // Checked before the successful store below, which sets the flag itself.
    EXPECT_EQ(color_set().changed, 0);
    ASSERT_TRUE(color_set_square_store(1));
    ColorSetEntry e;
    ASSERT_TRUE(color_set_entry(color_set(), 1, &e));
    EXPECT_EQ(e.rgb, 0xABCDEFu);
    EXPECT_EQ(e.value_variability, 0x8000);
    // Storing replaces the colour and the variability but leaves the swatch its name.
    EXPECT_STREQ(color_set_entry_name(color_set(), 1), "b");
    EXPECT_EQ(color_set().changed, 1);
}

TEST_F(ColorSetTest, RenameAndDeleteKeepTheOtherNames)
{
    make_set({{1, "one"}, {2, "two"}, {3, "three"}});
    const uint8_t deux[] = {4, 'd', 'e', 'u', 'x'};
    // The new name is one letter longer than the old, and "three" behind it must survive that.
    ASSERT_TRUE(rename_color_set_entry(1, deux));
    EXPECT_STREQ(color_set_entry_name(color_set(), 1), "deux");
    EXPECT_FALSE(rename_color_set_entry(3, deux));
    // Deleting takes no index: it works on the palette's selected swatch.
    color_set_palette_state().selected = 0;
    ASSERT_TRUE(delete_color_from_color_set()); // the silent caution alert answers 1: delete
    EXPECT_EQ(colors_of_set(), (std::vector<uint32_t>{2, 3}));
    // The later swatches move down by one, each keeping its name: "deux" goes from index 1 to 0.
    EXPECT_STREQ(color_set_entry_name(color_set(), 0), "deux");
    EXPECT_STREQ(color_set_entry_name(color_set(), 1), "three");
    // The selection is cleared and not passed to the swatch that moved into the place, so a
    // repeated delete cannot take a second one.
    EXPECT_EQ(color_set_palette_state().selected, -1);
    // Nothing selected: nothing deleted.
    EXPECT_FALSE(delete_color_from_color_set());
    EXPECT_EQ(color_set().count, 2);
}

// ---- Jitter

TEST_F(ColorSetTest, SwatchWithoutVariabilityIsItsHlsRoundTrip)
{
    for (uint32_t rgb : {0x000000u, 0xFFFFFFu, 0xFF0000u, 0x123456u, 0x80FF40u}) {
        make_set({{rgb}});
        // Going to HLS and back may not give the exact input, so the expected value takes the same
        // trip. The first mask clears the low byte of the HLS word, the second the top byte of the
        // result.
        EXPECT_EQ(jittered_swatch_color(0), hls_to_rgb(rgb_to_hls(rgb) & 0xFFFFFF00) & 0x00FFFFFF)
            << std::hex << rgb;
    }
    EXPECT_EQ(jittered_swatch_color(1), 0u); // no such swatch
}

TEST_F(ColorSetTest, HueJitterLeavesAGreyGreyAndLightnessJitterStaysInRange)
{
    // 0x10000 is a variability of 1.0, the full range. The first swatch varies only in hue, the
    // second only in lightness.
    make_set({{0x808080, "", 0x10000, 0, 0}, {0x808080, "", 0, 0, 0x10000}});
    std::set<uint32_t> lightness_seen;
    for (int i = 0; i < 200; ++i) {
        // A grey has no saturation, so turning its hue changes nothing, whatever the random draw.
        EXPECT_EQ(jittered_swatch_color(0), 0x808080u);
        const uint32_t c = jittered_swatch_color(1);
        // Equal channels show that the lightness moved while the colour stayed grey.
        EXPECT_EQ((c >> 16) & 0xFF, c & 0xFF);
        EXPECT_EQ((c >> 8) & 0xFF, c & 0xFF);
        lightness_seen.insert(c & 0xFF);
    }
    // The draws are random, so the limits are loose: over 200 draws more than 20 levels, with some
    // below 0x40 and some above 0xC0, show a spread to both sides.
    EXPECT_GT(lightness_seen.size(), 20u);
    // A std::set is ordered, so its first element is the darkest level seen and its last the
    // lightest.
    EXPECT_LT(*lightness_seen.begin(), 0x40u);
    EXPECT_GT(*lightness_seen.rbegin(), 0xC0u);
}

// ---- Sorting

TEST_F(ColorSetTest, SortingOrdersByTheTypesKeys)
{
    // Luma: blue 11 x 255, red 30 x 255, green 59 x 255.
    make_set({{0x00FF00, "g", 0, 0, 0, 1}, {0x0000FF, "b", 0, 0, 0, 2}, {0xFF0000, "r", 0, 0, 0, 3}});
    // The weighted sums are 2805 for blue, 7650 for red and 15045 for green, and the sort is
    // ascending.
    ASSERT_TRUE(sort_color_set(kColorSetSortLHS));
    EXPECT_EQ(colors_of_set(), (std::vector<uint32_t>{0x0000FF, 0xFF0000, 0x00FF00}));
    EXPECT_EQ(color_set().sort_type, kColorSetSortLHS);
    EXPECT_EQ(color_set().changed, 1);
    // Hue: blue 0, red 85, green 170.
    ASSERT_TRUE(sort_color_set(kColorSetSortHLS));
    EXPECT_EQ(colors_of_set(), (std::vector<uint32_t>{0x0000FF, 0xFF0000, 0x00FF00}));
    // The saved indexes 1, 2 and 3 were given to green, blue and red, so this sort brings back the
    // starting order after the others.
    ASSERT_TRUE(sort_color_set(kColorSetSortSaved));
    EXPECT_EQ(colors_of_set(), (std::vector<uint32_t>{0x00FF00, 0x0000FF, 0xFF0000}));
    // Saturation first: the grey (0) before the colours.
    make_set({{0xFF0000}, {0x808080}});
    ASSERT_TRUE(sort_color_set(kColorSetSortSHL));
    EXPECT_EQ(colors_of_set(), (std::vector<uint32_t>{0x808080, 0xFF0000}));
}

TEST_F(ColorSetTest, SavedOrderPutsAddedColoursWithTheFilesFirstAhead)
{
    std::vector<Swatch> swatches;
    for (int i = 0; i < 14; ++i)
        swatches.push_back({uint32_t(0x100000 + i), "", 0, 0, 0, i});
    // Two rows of ten leave room for the fifteenth colour.
    make_set(swatches, 2, 10);
    primary_color = 0x00ABCDEF;
    // The added colour now ties with 0x100000, whose saved index is 0 as well.
    ASSERT_TRUE(add_current_color_to_color_set()); // saved index 0
    ASSERT_TRUE(sort_color_set(kColorSetSortSaved));
    const std::vector<uint32_t> sorted = colors_of_set();
    ASSERT_EQ(sorted.size(), 15u);
    // Compared as a set because either of the two tied colours may come first.
    const std::set<uint32_t> first_two(sorted.begin(), sorted.begin() + 2);
    EXPECT_EQ(first_two, (std::set<uint32_t>{0x100000, 0xABCDEF}));
    // Two swatches share the front, so each later one stands one place beyond its saved index:
    // 0x100001 is at position 2.
    for (int i = 1; i < 14; ++i)
        EXPECT_EQ(sorted[size_t(i + 1)], uint32_t(0x100000 + i));
}

TEST_F(ColorSetTest, SortingALockedSetIsRefused)
{
    make_set({{0x00FF00}, {0x0000FF}});
    color_set().locked = 1;
    EXPECT_FALSE(sort_color_set(kColorSetSortHLS));
    EXPECT_EQ(colors_of_set(), (std::vector<uint32_t>{0x00FF00, 0x0000FF}));
    // The refused sort must leave the type as well as the order; make_set had set it to saved.
    EXPECT_EQ(color_set().sort_type, kColorSetSortSaved);
    EXPECT_EQ(alerts(), std::vector<int16_t>{kAlertColorSetLocked});
}

// ---- Geometry

struct StepCase {
    // Used as the test's name, like the one in GrowCase.
    const char* name;
    ColorSetField field;
    ColorSetStep step;
    // The value before the step and the one expected after it.
    int32_t from, to;
};
// Width and height stay within 1 to 256, rows and columns within 1 to 1024. Doubling is cut off at
// the limit, 200 to 400 to 256, and halving rounds down, 37 to 18, but not below 1. Rows going
// from 256 to 257 show that the limit depends on the field.
const StepCase kStepCases[] = {
    {"HalveWidthOfOne", ColorSetField::kWidth, ColorSetStep::kHalve, 1, 1},
    {"HalveWidth", ColorSetField::kWidth, ColorSetStep::kHalve, 37, 18},
    {"DoubleWidth200", ColorSetField::kWidth, ColorSetStep::kDouble, 200, 256},
    {"DoubleHeightAt255", ColorSetField::kHeight, ColorSetStep::kDouble, 255, 256},
    {"DoubleHeightAbove255", ColorSetField::kHeight, ColorSetStep::kDouble, 256, 256},
    {"IncrementWidthAtTop", ColorSetField::kWidth, ColorSetStep::kIncrement, 256, 256},
    {"IncrementHeight", ColorSetField::kHeight, ColorSetStep::kIncrement, 255, 256},
    {"DecrementHeightOfOne", ColorSetField::kHeight, ColorSetStep::kDecrement, 1, 1},
    {"DoubleCols600", ColorSetField::kCols, ColorSetStep::kDouble, 600, 1024},
    {"IncrementRowsAtTop", ColorSetField::kRows, ColorSetStep::kIncrement, 1024, 1024},
    {"IncrementRows", ColorSetField::kRows, ColorSetStep::kIncrement, 256, 257},
    {"DecrementCols", ColorSetField::kCols, ColorSetStep::kDecrement, 2, 1},
    {"HalveRowsOfThree", ColorSetField::kRows, ColorSetStep::kHalve, 3, 1},
};
// Has no need of the ColorSetTest fixture, because the rule works from its three arguments and no
// set is opened.
class ColorSetStepRule : public testing::TestWithParam<StepCase> {};

TEST_P(ColorSetStepRule, GivesTheNewValue)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(color_set_geometry_step(c.field, c.step, c.from), c.to);
}
INSTANTIATE_TEST_SUITE_P(Cases, ColorSetStepRule, testing::ValuesIn(kStepCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(ColorSetTest, GeometryCommandsChangeTheSetUnlessLockedButPresetsAlwaysApply)
{
    make_set({{1}});
    color_set().width = 200;
    ASSERT_TRUE(change_color_set_geometry(ColorSetField::kWidth, ColorSetStep::kDouble));
    EXPECT_EQ(color_set().width, 256);
    EXPECT_EQ(color_set().changed, 1);
    // Locked only after the first change, which needs an open lock to succeed.
    color_set().locked = 1;
    EXPECT_FALSE(change_color_set_geometry(ColorSetField::kRows, ColorSetStep::kIncrement));
    EXPECT_EQ(color_set().rows, 10);
    EXPECT_EQ(alerts(), std::vector<int16_t>{kAlertColorSetLocked});
    // The set is still locked here, yet the preset sets both sizes, unlike the step refused above.
    set_color_set_square_size(8, 16);
    EXPECT_EQ(color_set().width, 8);
    EXPECT_EQ(color_set().height, 16);
}

TEST_F(ColorSetTest, TextAndGridTogglesRestoreTheSavedValues)
{
    make_set({{1}});
    color_set().text_height = 18;
    // Hiding the names keeps the height 18 in the palette state and writes 0 to the set; showing
    // them again copies it back.
    ASSERT_TRUE(toggle_display_color_set_text(false));
    EXPECT_EQ(color_set().text_height, 0);
    ASSERT_TRUE(toggle_display_color_set_text(true));
    EXPECT_EQ(color_set().text_height, 18);
    // Started without names: the initial saved height, 14.
    color_set_palette_state() = ColorSetPaletteState{};
    color_set().text_height = 0;
    ASSERT_TRUE(toggle_display_color_set_text(true));
    EXPECT_EQ(color_set().text_height, 14);
    // Put to 0 directly and not through the toggle, so no spacing was saved and the initial 1
    // comes back, not the 2 from make_set.
    color_set().spacing = 0;
    ASSERT_TRUE(toggle_display_color_set_grid(true));
    EXPECT_EQ(color_set().spacing, 1);
    color_set().locked = 1;
    EXPECT_FALSE(toggle_display_color_set_grid(false));
    EXPECT_EQ(color_set().spacing, 1);
}

TEST_F(ColorSetTest, NewEmptySetHasTheDocumentedGeometry)
{
    make_set({{1}, {2}});
    // Replaces the two-swatch set that is open, so the count of 0 below shows the old swatches are
    // gone.
    ASSERT_TRUE(new_color_set(false));
    const ColorSet& set = color_set();
    EXPECT_EQ(set.count, 0);
    EXPECT_EQ(set.rows, 1);
    EXPECT_EQ(set.cols, 1);
    EXPECT_EQ(set.width, 32);
    EXPECT_EQ(set.height, 32);
    EXPECT_EQ(set.text_height, 0);
    EXPECT_EQ(set.spacing, 1);
    // A new set counts as changed from the start, even without a swatch.
    EXPECT_EQ(set.changed, 1);
    EXPECT_EQ(set.locked, 0);
    // The entry storage exists even though the count is 0.
    ASSERT_NE(set.entries, nullptr);
}

// ---- Sets from a picture

struct PictureGridCase {
    // The number of colours to lay out.
    int32_t n;
    int16_t rows, cols;
};
// Up to 32 colours stand in one row with as many columns as colours. Beyond that there are 32
// columns and the rows round up: 33 needs 2 and 256 needs 8. No colours still give a grid of 1 by
// 1, not 0.
TEST(ColorSetPictureGrid, FollowsTheThirtyTwoColumnRule)
{
    const PictureGridCase cases[] = {{0, 1, 1},   {1, 1, 1},   {32, 1, 32},
                                     {33, 2, 32}, {40, 2, 32}, {256, 8, 32}};
    for (const PictureGridCase& c : cases) {
        int16_t rows = 0, cols = 0;
        color_set_picture_grid(c.n, &rows, &cols);
        EXPECT_EQ(rows, c.rows) << c.n;
        EXPECT_EQ(cols, c.cols) << c.n;
    }
}

TEST_F(ColorSetTest, FortyColoursMakeTwoRowsOfThirtyTwoEightPixelSquares)
{
    make_set({{1}});
    std::vector<uint32_t> colors;
    // The largest multiple is 40, giving 0x285078. No channel carries into the next, so all forty
    // colours differ.
    for (uint32_t i = 0; i < 40; ++i)
        colors.push_back(0x010203 * (i + 1));
    colors.push_back(colors[3]); // a repeat is not added twice
    // Gets 41 colours and keeps 40, which is what the count and the grid below are based on.
    ASSERT_TRUE(new_color_set_from_colors(colors.data(), int32_t(colors.size())));
    const ColorSet& set = color_set();
    EXPECT_EQ(set.count, 40);
    EXPECT_EQ(set.rows, 2);
    EXPECT_EQ(set.cols, 32);
    EXPECT_EQ(set.width, 8);
    EXPECT_EQ(set.height, 8);
    ColorSetEntry last;
    ASSERT_TRUE(color_set_entry(set, 39, &last));
    EXPECT_EQ(last.replacement_rgb, 0xFFFFFFFFu);
    EXPECT_EQ(last.hue_variability, 0);
    // The last swatch added is selected. The repeat at the end does not move the selection back to
    // index 3.
    EXPECT_EQ(color_set_palette_state().selected, 39);
}

// ---- Posterize

TEST(ColorSetPosterize, TiesKeepTheEarlierSwatchAndTopBytesStay)
{
    const uint32_t colors[] = {0x000000, 0x000004}; // 0x000002 is 4 from each
    PosterizeCache cache;
    EXPECT_EQ(posterize_lookup(cache, colors, 2, 0x000002), 0x000000u);
    // By squared distance 0x000003 is 9 from the first swatch and 1 from the second, so it becomes
    // 0x000004. 0x000001 is the reverse and becomes black.
    uint32_t row[] = {0xFF000002, 0x12000003, 0x80FFFFFF, 0x00000001};
    posterize_row(cache, colors, 2, row, 4);
    EXPECT_EQ(row[0], 0xFF000000u);
    EXPECT_EQ(row[1], 0x12000004u);
    EXPECT_EQ(row[2], 0x80000004u);
    EXPECT_EQ(row[3], 0x00000000u);
}

TEST(ColorSetPosterize, OneColourPaintsEverything)
{
    const uint32_t colors[] = {0x336699};
    PosterizeCache cache;
    // Without their top bytes these are five different colours, more than the four that fill the
    // cache in the next test, so entries are also replaced along the way.
    uint32_t row[] = {0x00000000, 0xFFFFFFFF, 0x7F336699, 0x01ABCDEF, 0x00102030, 0xAA000000};
    posterize_row(cache, colors, 1, row, 6);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(row[i] & 0x00FFFFFF, 0x336699u) << i;
    EXPECT_EQ(row[1] >> 24, 0xFFu);
    EXPECT_EQ(row[5] >> 24, 0xAAu);
}

TEST(ColorSetPosterize, AFullCacheReplacesTheLeastUsedEntry)
{
    const uint32_t colors[] = {0x000000, 0xFFFFFF};
    PosterizeCache cache;
    // Four different colours fill the slots in order, each with one use.
    for (uint32_t c : {0x010101u, 0x020202u, 0x030303u, 0x040404u})
        (void)posterize_lookup(cache, colors, 2, c);
    // Brings slots 0, 1 and 3 to four uses each, 1 + 3, and leaves slot 2 at one.
    for (int i = 0; i < 3; ++i) {
        (void)posterize_lookup(cache, colors, 2, 0x010101);
        (void)posterize_lookup(cache, colors, 2, 0x020202);
        (void)posterize_lookup(cache, colors, 2, 0x040404);
    }
    EXPECT_EQ(posterize_lookup(cache, colors, 2, 0xF0F0F0), 0xFFFFFFu);
    // 0x030303, used once, made room; the first of the least used goes.
    EXPECT_EQ(cache.slots[2].source, 0xF0F0F0u);
    // The new entry starts its own count and does not take over that of the colour it replaced.
    EXPECT_EQ(cache.slots[2].uses, 1u);
    EXPECT_EQ(cache.slots[0].uses, 4u);
    // A black pixel before any use is looked up, not taken from an empty slot.
    const uint32_t white_only[] = {0xFFFFFF};
    PosterizeCache fresh;
    EXPECT_EQ(posterize_lookup(fresh, white_only, 1, 0x000000), 0xFFFFFFu);
}

// Needs the tile store for its layer, so it does not derive from ColorSetTest and has to free the
// set itself.
class ColorSetLayerTest : public TileStoreTest {
  protected:
    void TearDown() override
    {
        color_set_free(color_set());
        TileStoreTest::TearDown();
    }
};

TEST_F(ColorSetLayerTest, ReplacementColoursKeepTheTopByteAndOnlySwatchColoursChange)
{
    make_set({{0x102030}, {0x405060}});
    ColorSetEntry e;
    ASSERT_TRUE(color_set_entry(color_set(), 0, &e));
    // The entry is a copy; the change reaches the set only with color_set_put_entry.
    e.replacement_rgb = 0xFFAABBCC; // only its low 24 bits are taken
    ASSERT_TRUE(color_set_put_entry(color_set(), 0, e));
    FloaterRecord* layer = layer_new_image(2, 4, 0);
    ASSERT_NE(layer, nullptr);
    // The top bytes differ so that a lost one shows. 0xFF102031 is one off a swatch colour and
    // must stay, as this replaces exact matches only.
    const uint32_t rows[2][4] = {{0x7F102030, 0x00102030, 0x11405060, 0x22112233},
                                 {0xFF102030, 0xFF102031, 0x00000000, 0x33102030}};
    for (int16_t y = 0; y < 2; ++y)
        ASSERT_TRUE(tile_grid_put_row(&layer->color_plane, y, 0, 4, rows[y]));
    // Only column 0 to 2 of both rows.
    replace_colors_by_replacement(layer, OktRect{0, 0, 2, 3});
    uint32_t got[4];
    ASSERT_TRUE(tile_grid_get_row(&layer->color_plane, 0, 0, 4, got));
    EXPECT_EQ(got[0], 0x7FAABBCCu);
    EXPECT_EQ(got[1], 0x00AABBCCu);
    EXPECT_EQ(got[2], 0x11405060u); // its replacement is its own colour
    EXPECT_EQ(got[3], 0x22112233u);
    ASSERT_TRUE(tile_grid_get_row(&layer->color_plane, 1, 0, 4, got));
    EXPECT_EQ(got[0], 0xFFAABBCCu);
    EXPECT_EQ(got[1], 0xFF102031u);
    EXPECT_EQ(got[2], 0x00000000u);
    EXPECT_EQ(got[3], 0x33102030u); // outside the rectangle
    // The test made this layer and releases it before the fixture takes the store down.
    picture_release(layer);
}

// ---- The palette control

TEST_F(ColorSetTest, ControlGeometryInGridAndListModes)
{
    std::vector<Swatch> swatches(25, Swatch{0x123456});
    make_set(swatches);
    color_set().width = 10;
    color_set().height = 12;
    const OktRect bounds{100, 50, 160, 130}; // 80 wide, 60 high
    ColorSetListGeometry g = color_set_list_geometry(bounds);
    EXPECT_FALSE(g.list_mode);
    // 80 / 10 gives eight columns and 60 / 12 five rows; the spacing of 2 is not added to the
    // cells.
    EXPECT_EQ(g.columns, 8);
    EXPECT_EQ(g.visible_rows, 5);
    EXPECT_EQ(g.maximum, 3); // 25 / 8
    EXPECT_EQ(color_set_list_swatch_at(bounds, OktPoint{100, 50}), 0);
    // Points are vertical first. (125 - 100) / 12 is row 2 and (79 - 50) / 10 is column 2, so the
    // index is 18.
    EXPECT_EQ(color_set_list_swatch_at(bounds, OktPoint{125, 79}), 2 * 8 + 2);
    EXPECT_EQ(color_set_list_swatch_at(bounds, OktPoint{159, 129}), -1); // row 4, col 7: 39, past the count
    EXPECT_EQ(color_set_list_swatch_at(bounds, OktPoint{99, 50}), -1);
    color_set_palette_state().scroll = 1;
    // Scrolling counts rows, not swatches: one row down puts swatch 8 in the top left corner.
    EXPECT_EQ(color_set_list_swatch_at(bounds, OktPoint{100, 50}), 8);

    color_set().text_height = 6; // list mode from 6 up
    g = color_set_list_geometry(bounds);
    EXPECT_TRUE(g.list_mode);
    EXPECT_EQ(g.columns, 1);
    EXPECT_EQ(g.cell_height, 16);
    // 60 / 16 leaves three whole rows; a part of a row is not counted.
    EXPECT_EQ(g.visible_rows, 3);
    EXPECT_EQ(g.maximum, 25);

    // A damaged geometry never divides by zero.
    color_set().text_height = 0;
    color_set().width = 0;
    color_set().height = 0;
    // A size of 0 is taken as 1 for the cells, which gives 80 / 1 columns.
    g = color_set_list_geometry(bounds);
    EXPECT_EQ(g.cell_width, 1);
    EXPECT_EQ(g.cell_height, 1);
    EXPECT_EQ(g.columns, 80);
}

TEST(ColorSetControl, ThePaletteTablesRouteTheColorSetListHere)
{
    const char* text = "Color Set List";
    uint8_t name[64];
    // The tables take counted strings: the length, 14, goes in byte 0 and the text follows without
    // its terminator.
    name[0] = uint8_t(std::strlen(text));
    std::memcpy(name + 1, text, name[0]);
    EXPECT_EQ(quickdraw_rect_draw_proc(name), &color_set_list_draw);
    EXPECT_EQ(quickdraw_rect_click_proc(name), &color_set_list_click);
    EXPECT_EQ(scroll_bar_click_proc(name), &color_set_list_scroll_click);
    EXPECT_EQ(scroll_bar_value_proc(name), &color_set_list_scroll_values);
}

TEST_F(ColorSetTest, ScrollBarRangeWithoutAControlShowsTheWholeSet)
{
    make_set(std::vector<Swatch>(25, Swatch{0x123456}));
    color_set_palette_state().scroll = 3;
    // Starts at 7, a value none of the expected results has, so an output left unwritten shows.
    int16_t minimum = 7, total = 7, value = 7, visible = 7;
    // Without a control there is no rectangle to measure, so no rows count as visible and the set
    // is taken as one column.
    color_set_list_scroll_values(nullptr, &minimum, &total, &value, &visible);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(total, 25); // one column: the maximum is the count
    EXPECT_EQ(value, 3);
}

TEST(ColorSetControl, PageStepFollowsTheRule)
{
    // Ten visible rows of a long list move by nine, which keeps one row in view. The last three
    // cases all give 2, so a page still moves when little or nothing is visible.
    const struct {
        int32_t visible, maximum, want;
    } cases[] = {{10, 100, 9}, {10, 6, 3}, {1, 100, 2}, {3, 1, 2}, {0, 0, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(color_set_list_page_rows(c.visible, c.maximum), c.want) << c.visible << " " << c.maximum;
}

TEST(ColorSetVariability, RoundsAndRefusesNaN)
{
    EXPECT_EQ(variability_to_fixed(0.5f), 0x8000);
    // Cutting off the fraction would give 6553, so this value shows the rounding.
    EXPECT_EQ(variability_to_fixed(0.1f), 6554);
    EXPECT_EQ(variability_to_fixed(0.0f), 0);
    // Converting a NaN to an integer is undefined in C++, so it has to be caught before the
    // conversion.
    EXPECT_EQ(variability_to_fixed(std::numeric_limits<float>::quiet_NaN()), 0);
}

} // namespace color_set_palette_test
