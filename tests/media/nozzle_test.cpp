// Nozzle descriptions (the three text forms, what a picture must hold), the
// nozzle dialog's checks, the grid of a nozzle made from a group, file names
// kept in their folder, and the reduced levels of the nozzle grid.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "layers/floater_lifecycle.h"
#include "media/nozzle.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "script/session.h"
#include "shell/alerts.h"
#include "tests/raster/tile_store_fixture.h"
#include "toolkit/circular_list.h"
#include "toolkit/user_abort.h"

namespace {

// Puts the length in front of the text as a single byte, so the text may have at most 255
// characters.
std::string counted(const std::string& text)
{
    return std::string(1, char(text.size())) + text;
}

// The pointer leads into the string itself, so it is valid only while that string lives; a
// temporary lasts to the end of the full expression.
const uint8_t* bytes(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

// The scanner takes a pointer and a length, so the text goes in without a length byte; the picture
// parser further down needs the counted form.
bool scan(const std::string& text, NozzleDescription* out)
{
    return scan_nozzle_description(bytes(text), int(text.size()), out);
}

struct ScanCase {
    const char* name;
    const char* text;
    bool ok;
    // Read only when ok is true. The fields are the number of ranks, three counts, the height and
    // the width, and counts of unused ranks are 1.
    NozzleDescription want;
};

// The failing cases each change one thing in a good description, such as a missing comma, a count
// of 0 or a fourth rank, so a failure points to the rule that broke.
const ScanCase kScanCases[] = {
    {"one_rank", "image hose 12 items (height 50, width 40)", true, {1, {12, 1, 1}, 50, 40}},
    {"two_ranks", "image hose 3 by 4 items (height 10, width 20)", true, {2, {3, 4, 1}, 10, 20}},
    {"three_ranks", "image hose 2 by 2 by 2 items (height 8, width 9)", true, {3, {2, 2, 2}, 8, 9}},
    {"any_case_and_blanks", "  IMAGE Hose\t7   iTeMs(HEIGHT 5 ,width 6)  ", true, {1, {7, 1, 1}, 5, 6}},
    {"plus_sign", "image hose +3 items (height 4, width 4)", true, {1, {3, 1, 1}, 4, 4}},
    {"missing_comma", "image hose 12 items (height 50 width 40)", false, {}},
    {"word_after_paren", "image hose 12 items (height 50, width 40) more", false, {}},
    {"count_zero", "image hose 0 items (height 50, width 40)", false, {}},
    {"negative_count", "image hose 3 by -2 items (height 5, width 5)", false, {}},
    {"plural_word", "images hose 12 items (height 50, width 40)", false, {}},
    {"zero_height", "image hose 12 items (height 0, width 40)", false, {}},
    {"negative_width", "image hose 12 items (height 5, width -40)", false, {}},
    {"number_beyond_16_bits", "image hose 40000 items (height 5, width 5)", false, {}},
    {"four_ranks", "image hose 2 by 2 by 2 by 2 items (height 5, width 5)", false, {}},
    {"no_closing_paren", "image hose 2 items (height 5, width 5", false, {}},
    {"empty", "", false, {}},
};

class NozzleScan : public testing::TestWithParam<ScanCase> {};

TEST_P(NozzleScan, ReadsExactlyTheThreeForms)
{
    const ScanCase& c = GetParam();
    NozzleDescription d;
    // The result is checked first, because the description is compared only after a successful
    // scan.
    ASSERT_EQ(scan(c.text, &d), c.ok);
    if (c.ok) {
        EXPECT_EQ(d, c.want);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NozzleScan, testing::ValuesIn(kScanCases),
                         [](const testing::TestParamInfo<ScanCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

TEST(NozzleDescriptionText, LongWordFails)
{
    NozzleDescription d;
    // The word standing where "items" belongs has 63 letters, and the scan has to end with false.
    EXPECT_FALSE(scan("image hose 2 " + std::string(63, 'I') + " (height 5, width 5)", &d));
}

TEST(NozzleDescriptionText, EachFormWritesTheTextThatParsesBack)
{
    const struct {
        NozzleDescription d;
        const char* text;
    } cases[] = {
        {{1, {12, 1, 1}, 50, 40}, "image hose 12 items (height 50, width 40)"},
        {{2, {3, 4, 1}, 10, 20}, "image hose 3 by 4 items (height 10, width 20)"},
        {{3, {2, 3, 4}, 8, 9}, "image hose 2 by 3 by 4 items (height 8, width 9)"},
    };
    // Each text is compared literally and then scanned again, so the writer and the scanner cannot
    // drift apart unnoticed.
    for (const auto& c : cases) {
        const std::string text = format_nozzle_description(c.d);
        EXPECT_EQ(text, c.text);
        NozzleDescription back;
        ASSERT_TRUE(scan(text, &back)) << text;
        EXPECT_EQ(back, c.d) << text;
    }
}

// A picture record of the size (only width and height are read).
FloaterRecord sized(int16_t width, int16_t height)
{
    FloaterRecord picture;
    picture.width = width;
    picture.height = height;
    return picture;
}

// Columns are the picture's width divided by the cell width, rows the same for the heights, both
// rounded down. The picture fits when columns x rows is at least the product of the counts: 120 /
// 40 = 3 and 200 / 50 = 4 hold 12 items.
TEST(NozzleDescriptionPicture, TheCellsMustHoldEveryItem)
{
    const struct {
        const char* text;
        int16_t width, height;
        bool ok;
        int16_t columns, rows;
    } cases[] = {
        {"image hose 12 items (height 50, width 40)", 120, 200, true, 3, 4},
        {"image hose 12 items (height 50, width 40)", 120, 150, false, 0, 0}, // 9 cells
        {"image hose 3 by 4 items (height 10, width 10)", 40, 30, true, 4, 3},
        {"image hose 3 by 4 items (height 10, width 10)", 40, 29, false, 0, 0},
        {"image hose 2 by 2 by 2 items (height 10, width 10)", 40, 20, true, 4, 2},
        {"image hose 2 by 2 by 2 items (height 10, width 10)", 35, 20, false, 0, 0},
        // Cells beyond the last whole column or row are ignored.
        {"image hose 4 items (height 10, width 10)", 25, 29, true, 2, 2},
        // A cell larger than the picture leaves no column.
        {"image hose 1 items (height 10, width 50)", 40, 40, false, 0, 0},
        // The product of the counts is formed without overflow.
        {"image hose 32767 by 32767 by 32767 items (height 1, width 1)", 16000, 16000, false, 0, 0},
    };
    for (const auto& c : cases) {
        const FloaterRecord picture = sized(c.width, c.height);
        // The result goes into the global hose_nozzle. Setting -1 first, which no successful parse
        // yields, shows whether a failed parse wrote to it.
        hose_nozzle.columns = hose_nozzle.rows = -1;
        const std::string text = counted(c.text);
        ASSERT_EQ(parse_nozzle_description(bytes(text), &picture), c.ok) << c.text << " " << c.width;
        if (c.ok) {
            EXPECT_EQ(hose_nozzle.columns, c.columns) << c.text;
            EXPECT_EQ(hose_nozzle.rows, c.rows) << c.text;
        } else {
            EXPECT_EQ(hose_nozzle.columns, -1) << "a failed parse changes nothing";
        }
    }
    const FloaterRecord picture = sized(120, 200);
    EXPECT_FALSE(parse_nozzle_description(nullptr, &picture));
    // Other tests read the same global, so it goes back to its default state.
    hose_nozzle = HoseNozzle{};
}

// Here the width comes before the height, unlike in NozzleDescription. The cell must divide the
// 120 x 200 picture evenly, which the parser above does not demand: 40 x 50 gives 12 cells, while
// a width of 70 fails.
TEST(NozzleDialog, OkChecksEveryValue)
{
    const struct {
        const char* name;
        NozzleDialogValues v;
        // In the last case 1 x 1 cells leave room for 24000 items, so the count of 1001 fails for
        // its own limit of 1000 and not for lack of cells.
        bool ok;
    } cases[] = {
        {"whole_picture", {120, 200, 1, {1, 1, 1}}, true},
        {"twelve_cells", {40, 50, 1, {12, 1, 1}}, true},
        {"thirteen_items", {40, 50, 1, {13, 1, 1}}, false},
        {"two_ranks_fit", {40, 50, 2, {3, 4, 1}}, true},
        {"unused_rank_ignored", {40, 50, 1, {12, 0, 5000}}, true},
        {"width_not_dividing", {70, 50, 1, {1, 1, 1}}, false},
        {"height_not_dividing", {40, 60, 1, {1, 1, 1}}, false},
        {"zero_width", {0, 50, 1, {1, 1, 1}}, false},
        {"negative_height", {40, -50, 1, {1, 1, 1}}, false},
        {"no_ranks", {40, 50, 0, {1, 1, 1}}, false},
        {"four_ranks", {40, 50, 4, {1, 1, 1}}, false},
        {"count_zero", {40, 50, 2, {1, 0, 1}}, false},
        {"count_above_1000", {1, 1, 1, {1001, 1, 1}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nozzle_dialog_values_valid(c.v, 120, 200), c.ok) << c.name;
}

// The columns are the members divided by the rows, rounded up, so the grid has a place for each
// member: 5 over 2 rows need 3 columns, and 17 over 3 rows need 6.
TEST(NozzleFromGroup, GridOfTheMembers)
{
    const struct {
        int32_t members, rows, columns;
    } cases[] = {{1, 1, 1}, {2, 1, 2}, {3, 2, 2}, {4, 2, 2}, {5, 2, 3}, {7, 2, 4}, {10, 2, 5}, {17, 3, 6}};
    for (const auto& c : cases) {
        int32_t rows = 0, columns = 0;
        nozzle_group_grid(c.members, &rows, &columns);
        EXPECT_EQ(rows, c.rows) << c.members;
        EXPECT_EQ(columns, c.columns) << c.members;
    }
}

// Only the exact names "." and ".." are refused, so "..hidden" passes. Both kinds of slash are
// refused anywhere in the name, and so is an empty name.
TEST(NozzleFileName, StaysInItsFolder)
{
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"leaves.rif", true}, {"..hidden", true},     {"", false},
                 {".", false},         {"..", false},          {"../x.rif", false},
                 {"a/b.rif", false},   {"/etc/passwd", false}, {"a\\b.rif", false}};
    for (const auto& c : cases)
        EXPECT_EQ(nozzle_file_name_is_plain(bytes(counted(c.name))), c.ok) << c.name;
    // The length 3 is given explicitly, because a string made from the literal alone would stop at
    // the NUL and never test it.
    const std::string with_nul = counted(std::string("a\0b", 3));
    EXPECT_FALSE(nozzle_file_name_is_plain(bytes(with_nul)));
}

// ---- NozzleGrid

class NozzleGridTest : public TileStoreTest {
  protected:
    void TearDown() override
    {
        // The grid samples level 0 straight from the picture, so it is released before the picture
        // it was built on.
        grid_.Release();
        if (picture_ != nullptr)
            picture_release(picture_);
        TileStoreTest::TearDown();
    }
    // A picture of `across` x `down` cells of width x height, item k filled with colours[k].
    void make_picture(int32_t across, int32_t down, int32_t width, int32_t height, const uint32_t* colours)
    {
        // The height is passed before the width, in the reverse order of this helper's own
        // parameters.
        picture_ = picture_new_default(int16_t(down * height), int16_t(across * width), nullptr, 0, 0);
        ASSERT_NE(picture_, nullptr);
        std::vector<uint32_t> row;
        for (int32_t k = 0; k < across * down; ++k) {
            row.assign(size_t(width), colours[k]);
            // Item k stands in column k % across and row k / across, so the items are numbered
            // left to right and then downwards.
            for (int32_t y = 0; y < height; ++y)
                ASSERT_TRUE(tile_grid_put_row(&picture_->color_plane, int16_t((k / across) * height + y),
                                              int16_t((k % across) * width), int16_t(width), row.data()));
        }
    }
    // In the level layer each level is a band that starts at its y offset, with the items side by
    // side in it. Level 0 has no band there, so this is meant for levels from 1 up.
    uint32_t level_pixel(int32_t item, int32_t level, int32_t x, int32_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(&grid_.level_layer->color_plane,
                                      int16_t(grid_.level_y_offset[level] + y),
                                      int16_t(item * grid_.level_cell_width[level] + x), 1, &value));
        return value;
    }

    DocumentRecord* picture_ = nullptr;
    NozzleGrid grid_;
};

TEST_F(NozzleGridTest, OneByOneCellHasOneLevelAndNoLevelLayer)
{
    uint32_t colours[9];
    for (uint32_t k = 0; k < 9; ++k)
        colours[k] = k * 0x101010u;
    make_picture(3, 3, 1, 1, colours);
    // The arguments after the picture are the mask switch, the items across and the items down.
    ASSERT_TRUE(grid_.Build(picture_, 0, 3, 3));
    EXPECT_EQ(grid_.level_count, 1);
    EXPECT_EQ(grid_.level_layer, nullptr);
    EXPECT_EQ(grid_.item_origins, nullptr);
    // Any selector samples level 0, the source's own cell of the item.
    EXPECT_EQ(grid_.SampleAtScale(0, 0, 5 << 16, 4) & 0x00FFFFFF, 0x00404040u);
}

TEST_F(NozzleGridTest, LevelsHalveTheCellPlusOnePixel)
{
    const uint32_t colours[2] = {0x00FF0000, 0x0000FF00};
    make_picture(2, 1, 8, 6, colours);
    ASSERT_TRUE(grid_.Build(picture_, 0, 2, 1));
    // 8 x 6, then (4, 3), (2, 2), (1, 1): the last cell is 1 x 1.
    ASSERT_EQ(grid_.level_count, 4);
    // Each reduced cell is one pixel larger than the halved size both ways: 4 + 1 = 5 wide and 3 +
    // 1 = 4 high for level 1. Level 1 starts at offset 0, level 2 below its 4 rows, and level 3 at
    // 4 + 3 = 7.
    const int32_t widths[4] = {8, 5, 3, 2}, heights[4] = {6, 4, 3, 2}, offsets[4] = {0, 0, 4, 7};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(grid_.level_cell_width[i], widths[i]) << i;
        EXPECT_EQ(grid_.level_cell_height[i], heights[i]) << i;
        EXPECT_EQ(grid_.level_y_offset[i], offsets[i]) << i;
        // The sizes are 16.16 fixed point and keep the fraction that the cells round away: at
        // level 2 the height is 1.5.
        EXPECT_EQ(grid_.level_size[i].width, (8 << 16) >> i) << i;
        EXPECT_EQ(grid_.level_size[i].height, (6 << 16) >> i) << i;
    }
    ASSERT_NE(grid_.level_layer, nullptr);
    EXPECT_EQ(grid_.level_layer->height, 4 + 3 + 2);
    // The layer is as wide as its widest band, two items of 5 pixels at level 1.
    EXPECT_EQ(grid_.level_layer->width, 2 * 5);
    // Item 1 begins 8 columns into the source, stored shifted left by 16 bits.
    EXPECT_EQ(grid_.item_origins[1], 8u << 16);
    EXPECT_EQ(level_pixel(1, 1, 0, 0), 0xFFFFFFFFu) << "blank until built";
    // Build only lays out the levels; their pixels are filled by this separate call, and null
    // means no clip.
    grid_.BuildAllItems(nullptr);
    for (int level = 1; level < 4; ++level) {
        EXPECT_EQ(level_pixel(0, level, 0, 0), 0x00FF0000u) << level;
        // The last pixel of the cell is the extra one, so this shows that it too is filled from
        // the item and not left blank.
        EXPECT_EQ(
            level_pixel(1, level, grid_.level_cell_width[level] - 1, grid_.level_cell_height[level] - 1),
            0x0000FF00u)
            << level;
    }
}

TEST_F(NozzleGridTest, ReductionAveragesTwoByTwo)
{
    const uint32_t colours[1] = {0};
    make_picture(1, 1, 2, 2, colours);
    // Four pixels: two opaque (top 0) and two fully transparent (top 255).
    const uint32_t upper[2] = {0x00FF0000, 0xFF0000FF}, lower[2] = {0x00FF0000, 0xFF00FF00};
    // The two rows replace the filled colour: the left column is opaque red, the right one
    // transparent blue over transparent green.
    ASSERT_TRUE(tile_grid_put_row(&picture_->color_plane, 0, 0, 2, upper));
    ASSERT_TRUE(tile_grid_put_row(&picture_->color_plane, 1, 0, 2, lower));
    ASSERT_TRUE(grid_.Build(picture_, 0, 1, 1));
    grid_.BuildAllItems(nullptr);
    // Byte by byte, rounding down: top (0 + 255 + 0 + 255) / 4 = 127, red 510 / 4 = 127, green and blue 63.
    EXPECT_EQ(level_pixel(0, 1, 0, 0), 0x7F7F3F3Fu);
    // Building again on the same grid with the mask switch on starts the levels afresh, so they
    // must be filled again.
    ASSERT_TRUE(grid_.Build(picture_, 1, 1, 1));
    grid_.BuildAllItems(nullptr);
    // Masked: only the opaque pixels count for the colour; the new
    // transparency is 255 - (255 + 255) / 4 = 128.
    EXPECT_EQ(level_pixel(0, 1, 0, 0), 0x80FF0000u);
}

TEST_F(NozzleGridTest, SelectorRoundsToALevelWithinTheBuiltOnes)
{
    const uint32_t colours[1] = {0x00000001};
    make_picture(1, 1, 8, 8, colours);
    ASSERT_TRUE(grid_.Build(picture_, 0, 1, 1));
    ASSERT_EQ(grid_.level_count, 4);
    // Each reduced level marked with a colour of its own.
    for (int level = 1; level < 4; ++level) {
        const auto width = size_t(grid_.level_cell_width[level]);
        // The row is as wide as one cell, and level n is painted n x 0x111111, so a sampled colour
        // tells which level it came from.
        std::vector<uint32_t> row(width, uint32_t(level) * 0x111111u);
        for (int y = 0; y < grid_.level_cell_height[level]; ++y)
            ASSERT_TRUE(tile_grid_put_row(&grid_.level_layer->color_plane,
                                          int16_t(grid_.level_y_offset[level] + y), 0, int16_t(row.size()),
                                          row.data()));
    }
    const struct {
        // The selector is a level in 16.16 fixed point, rounded to the nearest and held between 0
        // and 3. For 104858, adding 0x8000 gives 137626, whose upper part is 2; 9 falls back to 3
        // and -5 to 0.
        int32_t selector;
        uint32_t want;
    } cases[] = {
        {0, 0x00000001},       {0x7FFF, 0x00000001},  {0x8000, 0x00111111},   {104858 /* 1.6 */, 0x00222222},
        {3 << 16, 0x00333333}, {9 << 16, 0x00333333}, {-5 << 16, 0x00000001},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid_.SampleAtScale(0, 0, c.selector, 0), c.want) << c.selector;
}

TEST_F(NozzleGridTest, BuildItemSkipsCellsOutsideTheClip)
{
    const uint32_t colours[2] = {0x00AA0000, 0x0000BB00};
    make_picture(2, 1, 4, 4, colours);
    ASSERT_TRUE(grid_.Build(picture_, 0, 2, 1));
    // Item 0 covers columns 0 to 3 and item 1 columns 4 to 7. They only touch at column 4, so item
    // 0 lies outside the clip and its level stays blank.
    const OktRect clip{0, 4, 4, 8}; // item 1's cell only
    grid_.BuildAllItems(&clip);
    EXPECT_EQ(level_pixel(0, 1, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(level_pixel(1, 1, 0, 0), 0x0000BB00u);
}

TEST_F(NozzleGridTest, LevelLayerBeyondTheSizeLimitIsRefused)
{
    // 16000 items of 1 x 2 would need a level layer 16000 x 2 = 32000 wide.
    picture_ = picture_new_default(2, 16000, nullptr, 0, 0);
    ASSERT_NE(picture_, nullptr);
    EXPECT_FALSE(grid_.Build(picture_, 0, 16000, 1));
    // A refused build leaves an empty grid, with no levels and no layer.
    EXPECT_EQ(grid_.level_count, 0);
    EXPECT_EQ(grid_.level_layer, nullptr);
    EXPECT_FALSE(grid_.Build(picture_, 0, 0, 1)) << "no items across";
}

// ---- Nozzles made from groups

namespace group_nozzle {

class GroupNozzleTest : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        saved_silent_ = g_alertsSilent;
        // Alerts are silenced so that the refusal tests run without a user. They still reach the
        // alert log, which those tests read.
        g_alertsSilent = 1;
        group_ = new_group_floater();
        ASSERT_NE(group_, nullptr);
    }
    void TearDown() override
    {
        if (nozzle_ != nullptr)
            picture_release(nozzle_);
        (void)free_floater(group_);
        // The previous setting is restored, since the flag is global and other tests depend on it.
        g_alertsSilent = saved_silent_;
        TileStoreTest::TearDown();
    }
    // An image member of the size filled with `colour`, at the end of the list.
    FloaterRecord* add(FloaterRecord* group, int16_t width, int16_t height, uint32_t colour)
    {
        // layer_new_image takes the height first, so the arguments are swapped here.
        FloaterRecord* member = layer_new_image(height, width, colour);
        EXPECT_NE(member, nullptr);
        // The list is circular, so inserting after the head's previous node appends. With an empty
        // group that node is the head itself.
        list_insert_after(group->floaters.previous, member);
        return member;
    }
    uint32_t pixel(int32_t x, int32_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(&nozzle_->color_plane, int16_t(y), int16_t(x), 1, &value));
        return value;
    }
    // The note is a counted string: byte 0 is its length. A picture without one gives an empty
    // string.
    std::string note() const
    {
        if (nozzle_->link_text == nullptr)
            return "";
        return std::string(reinterpret_cast<const char*>(nozzle_->link_text + 1), nozzle_->link_text[0]);
    }

    FloaterRecord* group_ = nullptr;
    DocumentRecord* nozzle_ = nullptr;
    uint8_t saved_silent_ = 0;
};

TEST_F(GroupNozzleTest, FiveMembersFillTwoRowsOfThreeFromTheEndOfTheList)
{
    add(group_, 4, 6, 0x00000001); // first in the list: copied last
    add(group_, 10, 2, 0x00000002);
    add(group_, 2, 2, 0x00000003);
    add(group_, 6, 8, 0x00000004);
    add(group_, 10, 8, 0x00000005); // last in the list: cell 0
    nozzle_ = nozzle_picture_from_group(group_);
    ASSERT_NE(nozzle_, nullptr);
    // The cell is as large as the widest and the tallest member, 10 x 8, even though these sizes
    // may come from different members. Five members make 3 columns and 2 rows.
    EXPECT_EQ(nozzle_->width, 3 * 10);
    EXPECT_EQ(nozzle_->height, 2 * 8);
    EXPECT_EQ(note(), "image hose 5 items (height 8, width 10)");
    // The note parses back on the picture it describes.
    ASSERT_TRUE(parse_nozzle_description(nozzle_->link_text, nozzle_));
    EXPECT_EQ(hose_nozzle.columns, 3);
    EXPECT_EQ(hose_nozzle.rows, 2);
    hose_nozzle = HoseNozzle{};
    EXPECT_EQ(pixel(0, 0), 0x00000005u) << "cell 0 holds the last member, whole";
    // Cell 1 (left 10): the 6 x 8 member centred, 2 pixels in.
    EXPECT_EQ(pixel(11, 0), 0xFF000000u);
    // The 6 pixels of this member leave 4 free in a cell of 10, 2 on each side, so it fills
    // columns 12 to 17. The pixels checked just outside stay transparent.
    EXPECT_EQ(pixel(12, 0), 0x00000004u);
    EXPECT_EQ(pixel(17, 7), 0x00000004u);
    EXPECT_EQ(pixel(18, 7), 0xFF000000u);
    // Cell 2 (left 20): the 2 x 2 member at (24, 3).
    EXPECT_EQ(pixel(24, 3), 0x00000003u);
    EXPECT_EQ(pixel(23, 3), 0xFF000000u);
    EXPECT_EQ(pixel(24, 2), 0xFF000000u);
    // Cell 3 (row 1, left 0): the 10 x 2 member at row 8 + 3.
    EXPECT_EQ(pixel(0, 11), 0x00000002u);
    EXPECT_EQ(pixel(0, 10), 0xFF000000u);
    // Cell 4 (left 10, top 8): the 4 x 6 member at (13, 9); cell 5 is empty.
    EXPECT_EQ(pixel(13, 9), 0x00000001u);
    EXPECT_EQ(pixel(12, 9), 0xFF000000u);
    EXPECT_EQ(pixel(25, 12), 0xFF000000u);
}

TEST_F(GroupNozzleTest, GroupsInsideAndEmptyGroupsMakeNothing)
{
    EXPECT_EQ(nozzle_picture_from_group(group_), nullptr) << "no members";
    EXPECT_EQ(nozzle_picture_from_group(nullptr), nullptr);
    add(group_, 4, 4, 0);
    FloaterRecord* inner = new_group_floater();
    ASSERT_NE(inner, nullptr);
    // The group inside comes after a valid image member, so one wrong member refuses the whole
    // nozzle and not just itself.
    list_insert_after(group_->floaters.previous, inner);
    // The log is emptied first, so a size of 1 proves that this call raised exactly one alert.
    clear_alert_log();
    EXPECT_EQ(nozzle_picture_from_group(group_), nullptr);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertNozzleGroupMember);
}

TEST_F(GroupNozzleTest, PictureBeyondTheSizeLimitIsRefused)
{
    // Three members of 9000 pixels across need two columns: 18000 pixels.
    for (int i = 0; i < 3; ++i)
        add(group_, 9000, 1, 0);
    clear_alert_log();
    // The height would be only 2 rows of 1 pixel, so it is the width alone that goes over the
    // limit.
    EXPECT_EQ(nozzle_picture_from_group(group_), nullptr);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertNozzleTooLarge);
}

} // namespace group_nozzle

// ---- The load_nozzle token

namespace load_nozzle_token {

// Stands in for the network end of a session and gathers the bytes it is sent in order, however
// many calls they arrive in.
struct TokenSink : SessionStream {
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override
    {
        got.insert(got.end(), bytes, bytes + count);
    }
    std::vector<uint8_t> got;
};

std::vector<uint8_t> put_into_stream()
{
    TokenSink sink;
    Session* session = session_open(kSessionNetworkStream, 0, 0, nullptr);
    EXPECT_NE(session, nullptr);
    // EXPECT does not stop the function, so a failed open has to be left here before the session
    // is used.
    if (session == nullptr)
        return {};
    // The session only points to the sink, which therefore lives in this function until after the
    // session is freed.
    session->stream = &sink;
    put_load_nozzle_token(session);
    session_free(session);
    return sink.got;
}

TEST(LoadNozzleToken, NamesTheNozzleFilePaddedToEvenLength)
{
    // This needs hose_nozzle in its default state, which is why tests that change it reset it at
    // their end.
    EXPECT_EQ(put_into_stream(), std::vector<uint8_t>{}) << "no nozzle, no token";
    auto picture = std::make_unique<DocumentRecord>();
    // The nozzle gets a plain pointer, while the picture stays owned by this test.
    hose_nozzle.picture = picture.get();
    const struct {
        std::string name;
        // The header is big-endian: two bytes for the token, two zero bytes and four for the total
        // length. For "twelve.rif" the name takes 1 + 10 = 11 bytes, padded to 12, so the length
        // is 20, or 0x14.
        std::vector<uint8_t> want;
    } cases[] = {
        // Header {114, 0, 8 + 12}, then the counted name and a pad byte.
        {"twelve.rif", {0x00, 0x72, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x0A, 't',
                        'w',  'e',  'l',  'v',  'e',  '.',  'r',  'i',  'f',  0}},
        // An odd stored size needs no pad: 1 + 5 bytes.
        {"a.rif", {0x00, 0x72, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x05, 'a', '.', 'r', 'i', 'f'}},
        // A nozzle that has no file (made from a group, never saved) names none.
        {"", {}},
    };
    for (const auto& c : cases) {
        // The file name is a counted string too, so the length byte is set first and the text is
        // copied behind it without a terminator.
        picture->file_name[0] = uint8_t(c.name.size());
        std::memcpy(picture->file_name + 1, c.name.data(), c.name.size());
        EXPECT_EQ(put_into_stream(), c.want) << c.name;
    }
    // Clears the pointer to the picture before the picture is destroyed at the end of the test.
    hose_nozzle = HoseNozzle{};
}

} // namespace load_nozzle_token

} // namespace
