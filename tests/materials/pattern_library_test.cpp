// The pattern library: scaled sides clamped to 1..8191, pattern bodies and
// their size checks, storing a body into a library (confined names, a file
// made when missing, an item kept when present), the selector's cells, the
// current pattern at a scale, the kind and shift rules, and the text forms
// of the library's tokens.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "layers/floater_lifecycle.h"
#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "materials/pattern_capture.h"
#include "materials/pattern_library.h"
#include "materials/pattern_library_internal.h"
#include "mosaic/clone_source.h"
#include "platform/okt_text.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/front_document.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/default_folder.h"

namespace {

using recorder_test::hex;
using recorder_test::RecorderTest;

// Turns a C string into a counted string in one of eight static buffers used in turn. Several
// results can therefore be passed in one call, but the ninth call overwrites the first, so a
// result must not be kept. The text may have at most 255 characters, the most the length byte can
// hold.
const uint8_t* pl_counted(const char* text)
{
    static uint8_t buffers[8][256];
    static int next = 0;
    uint8_t* out = buffers[next++ % 8];
    out[0] = uint8_t(std::strlen(text));
    std::memcpy(out + 1, text, out[0]);
    return out;
}

// A test colour computed from its position, so any stored pixel can be checked without keeping a
// copy. The mask leaves the top byte 0, and pixel (0, 0) is 1.
uint32_t pl_pixel_at(int32_t x, int32_t y)
{
    return uint32_t((y * 7919 + x * 13 + 1) & 0x00FFFFFF);
}

// Builds a layer filled with pl_pixel_at values and sets each field that a pattern body carries.
// The caller owns the result and gets null when the layer cannot be made.
FloaterRecord* pl_make_layer(int16_t height, int16_t width, int16_t kind, int16_t shift)
{
    FloaterRecord* layer = layer_new_image(height, width, 0xFF000000);
    if (layer == nullptr)
        return nullptr;
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int16_t y = 0; y < height; ++y) {
        for (int16_t x = 0; x < width; ++x)
            row[size_t(x)] = pl_pixel_at(x, y);
        tile_grid_put_row(&layer->color_plane, y, 0, width, row.data());
    }
    layer->bounds = OktRect{0, 0, height, width};
    layer->opacity = 0xFFFF;
    layer->wrap_on = 1;
    layer->wrap_kind = kind;
    layer->wrap_offset = shift;
    // Two different values, one of them negative, so a swapped pair or a lost sign shows up in the
    // round trip.
    layer->pattern_length3 = 3;
    layer->pattern_length4 = -4;
    return layer;
}

// Overwrites four bytes of a body in place, high byte first, to forge a head field while the
// body's size stays the same.
void pl_store_be32(std::vector<uint8_t>& body, size_t at, uint32_t value)
{
    body[at] = uint8_t(value >> 24);
    body[at + 1] = uint8_t(value >> 16);
    body[at + 2] = uint8_t(value >> 8);
    body[at + 3] = uint8_t(value);
}

TEST(PatternLibrary, ScaledSidesClampTo1Through8191)
{
    struct Case {
        int32_t side, scale, expected;
    };
    // The scale is 16.16 fixed point, and half a pixel is added before the fraction is dropped: 3
    // x 0x4000 + 0x8000 = 81,920, and divided by 65,536 that is 1. For 100 x 66 the result would
    // be 0, so the lower limit raises it to 1.
    const Case cases[] = {
        {5000, 0x20000, 8191}, // 2.0 on a 5000-pixel side
        {100, 66, 1},          // 0.001 on 100
        {100, 0x10000, 100},   //
        {101, 0x8000, 51},     // 50.5 rounds up
        {3, 0x4000, 1},        // 0.75 rounds to 1
        {8191, 0x10001, 8191}, //
        {1, 0, 1},             // nothing below 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaled_pattern_side(c.side, c.scale), c.expected) << c.side << " at " << c.scale;
}

TEST(PatternLibrary, FractionAndShiftRules)
{
    EXPECT_EQ(pattern_fraction_of(50, 100), 0x8000);
    // A side of 0 gives the fraction 0 instead of a division by zero.
    EXPECT_EQ(pattern_fraction_of(5, 0), 0);
    EXPECT_EQ(pattern_shift_from_fraction(kPatternTile, 0x8000, 40, 100), 0);
    // Height comes before width in the arguments. The horizontal shift takes half of the width
    // 101, rounded up to 51, and the vertical one half of the height 40.
    EXPECT_EQ(pattern_shift_from_fraction(kPatternHorizontalShift, 0x8000, 40, 101), 51);
    EXPECT_EQ(pattern_shift_from_fraction(kPatternVerticalShift, 0x8000, 40, 101), 20);
}

class PatternBodyTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(init_tile_cache()); }
    void TearDown() override
    {
        // The layers go before the cache that holds their tiles is closed.
        for (FloaterRecord* f : made_)
            free_floater(f);
        close_tile_cache();
    }
    // Hands the layer to the fixture, which frees it in TearDown, and returns it unchanged. Null
    // passes through without being stored, so a test can wrap the call that makes a layer and
    // assert on the result afterwards.
    FloaterRecord* keep(FloaterRecord* f)
    {
        if (f != nullptr)
            made_.push_back(f);
        return f;
    }
    std::vector<FloaterRecord*> made_;
};

TEST_F(PatternBodyTest, BodyRoundTripKeepsPixelsAndPatternFields)
{
    FloaterRecord* layer = keep(pl_make_layer(5, 7, kPatternVerticalShift, 2));
    ASSERT_NE(layer, nullptr);
    const std::vector<uint8_t> body = pattern_body_of(layer);
    // A body is a head of 88 bytes and then 4 bytes for each pixel: 88 + 140 = 228 here.
    ASSERT_EQ(body.size(), size_t(88 + 5 * 7 * 4));
    // The head, big-endian: height, width, kind, shift, lengths 3 and 4, then zeros.
    const std::vector<uint8_t> head(body.begin(), body.begin() + 24);
    EXPECT_EQ(head, hex("00000005 00000007 00000003 00000002 00000003 FFFFFFFC"));
    for (size_t i = 24; i < 88; ++i)
        ASSERT_EQ(body[i], 0) << i;
    EXPECT_EQ(std::vector<uint8_t>(body.begin() + 88, body.begin() + 92), hex("00000001"));

    FloaterRecord* back = keep(pattern_layer_from_body(body));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->height, 5);
    EXPECT_EQ(back->width, 7);
    EXPECT_EQ(back->wrap_on, 1);
    EXPECT_EQ(back->wrap_kind, kPatternVerticalShift);
    EXPECT_EQ(back->wrap_offset, 2);
    EXPECT_EQ(back->pattern_length3, 3);
    EXPECT_EQ(back->pattern_length4, -4);
    // Writing the loaded layer out again and comparing whole bodies covers every pixel and head
    // field at once.
    EXPECT_EQ(pattern_body_of(back), body);
}

TEST_F(PatternBodyTest, BodyWhoseSizeIsNotItsHeadsIsRefused)
{
    FloaterRecord* layer = keep(pl_make_layer(4, 4, kPatternTile, 0));
    ASSERT_NE(layer, nullptr);
    const std::vector<uint8_t> body = pattern_body_of(layer);
    // The size has to match the head exactly, so one byte too few and one byte too many are both
    // refused.
    std::vector<uint8_t> shorter(body.begin(), body.end() - 1);
    EXPECT_EQ(pattern_layer_from_body(shorter), nullptr);
    std::vector<uint8_t> longer = body;
    longer.push_back(0);
    EXPECT_EQ(pattern_layer_from_body(longer), nullptr);
    // A head whose height x width x 4 overflows 32 bits.
    std::vector<uint8_t> huge = body;
    // The true product is 2^62 + 2^32, which wraps to 0 in 32 bits, so the size has to be worked
    // out in a wider type before it is compared.
    pl_store_be32(huge, 0, 0x40000001);
    pl_store_be32(huge, 4, 0x40000000);
    EXPECT_EQ(pattern_layer_from_body(huge), nullptr);
    // Sides of 0 and a negative height.
    std::vector<uint8_t> zero = body;
    pl_store_be32(zero, 0, 0);
    EXPECT_EQ(pattern_layer_from_body(zero), nullptr);
    pl_store_be32(zero, 0, 0xFFFFFFFC);
    EXPECT_EQ(pattern_layer_from_body(zero), nullptr);
    // A head of 8192 x 1 that fits the size rule but passes the side limit.
    std::vector<uint8_t> tall(88 + 8192 * 4, 0);
    pl_store_be32(tall, 0, 8192);
    pl_store_be32(tall, 4, 1);
    EXPECT_EQ(pattern_layer_from_body(tall), nullptr);
    // The head alone.
    EXPECT_EQ(pattern_layer_from_body(std::span<const uint8_t>(body.data(), 88)), nullptr);
    // A bigger body than 1,000,000 bytes is never made.
    FloaterRecord* big = keep(pl_make_layer(500, 501, kPatternTile, 0));
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(pattern_body_of(big).empty());
}

class PatternLibraryFileTest : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        ASSERT_TRUE(init_tile_cache());
    }
    void TearDown() override
    {
        // The library is closed first because that also lets go of the current pattern. The
        // selector and the test's own layers follow, and the tile cache goes last.
        close_pattern_library_for_exit();
        delete_pattern_selector();
        for (FloaterRecord* f : made_)
            free_floater(f);
        close_tile_cache();
    }
    FloaterRecord* keep(FloaterRecord* f)
    {
        if (f != nullptr)
            made_.push_back(f);
        return f;
    }
    // Returns an empty body when the layer cannot be made, because a gtest ASSERT cannot be used
    // in a function that returns a value. Tests that need a good body check it themselves.
    std::vector<uint8_t> body_of(int16_t height, int16_t width, int16_t kind, int16_t shift)
    {
        FloaterRecord* layer = keep(pl_make_layer(height, width, kind, shift));
        return layer != nullptr ? pattern_body_of(layer) : std::vector<uint8_t>{};
    }
    // Looks at the disk directly, so the answer does not depend on the library code being tested.
    bool exists(const char* name) const
    {
        return std::filesystem::exists(std::filesystem::path(root_) / name);
    }
    std::vector<FloaterRecord*> made_;
};

TEST_F(PatternLibraryFileTest, StoringABodyMakesTheFileOnceAndKeepsAnItemThere)
{
    const std::vector<uint8_t> body = body_of(6, 9, kPatternHorizontalShift, 3);
    ASSERT_FALSE(body.empty());
    // With true as the first argument the call only asks whether the item is there, so an empty
    // body will do. With false it stores the body.
    EXPECT_FALSE(
        load_pattern_from_library(true, pl_counted("Mine.ptl"), volume_, dir_, pl_counted("Dots"), {}));
    EXPECT_FALSE(exists("Mine.ptl")) << "check mode made a file";
    EXPECT_TRUE(
        load_pattern_from_library(false, pl_counted("Mine.ptl"), volume_, dir_, pl_counted("Dots"), body));
    ASSERT_TRUE(exists("Mine.ptl"));
    EXPECT_TRUE(
        load_pattern_from_library(true, pl_counted("Mine.ptl"), volume_, dir_, pl_counted("Dots"), {}));
    // Dot is the beginning of Dots, so this shows that item names have to match in full.
    EXPECT_FALSE(
        load_pattern_from_library(true, pl_counted("Mine.ptl"), volume_, dir_, pl_counted("Dot"), {}));
    // The same item again changes nothing.
    EXPECT_TRUE(
        load_pattern_from_library(false, pl_counted("Mine.ptl"), volume_, dir_, pl_counted("Dots"), body));
    // Opens the file separately and reads it with the general library functions, so the check
    // covers what was written to disk. An item count of 1 shows that the second store added
    // nothing.
    PortfolioFile* file = portfolio_file_open(pl_counted("Mine.ptl"), volume_, dir_);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->header.file_type, kLibraryFileTypePatterns);
    EXPECT_EQ(file->header.item_count, 1);
    RecordAddress address;
    ASSERT_TRUE(find_library_item_address(file, pl_counted("Dots"), &address));
    LoadedLibraryItem item = load_library_floater(file, address, true, 1, true, nullptr);
    ASSERT_NE(item.layer, nullptr);
    // The loaded layer belongs to the test, so it is handed to the fixture to be freed.
    keep(item.layer);
    EXPECT_EQ(item.layer->wrap_kind, kPatternHorizontalShift);
    EXPECT_EQ(item.layer->wrap_offset, 3);
    std::vector<uint32_t> row(9);
    // Row 5 is the last of the six, so the pixels have to be right up to the end of the body. The
    // mask below leaves the top byte out of the comparison, since pl_pixel_at sets only the lower
    // 24 bits.
    ASSERT_TRUE(tile_grid_get_row(&item.layer->color_plane, 5, 0, 9, row.data()));
    for (int16_t x = 0; x < 9; ++x)
        EXPECT_EQ(row[size_t(x)] & 0x00FFFFFF, pl_pixel_at(x, 5));
    portfolio_file_close(file);
}

TEST_F(PatternLibraryFileTest, LibraryNamesThatArePathsAreRefusedBeforeAnyFileIsMade)
{
    const std::vector<uint8_t> body = body_of(2, 2, kPatternTile, 0);
    // The folder has to exist; otherwise inner/Nested.ptl could fail merely because there is
    // nowhere to put it, and the name rule would go untested.
    std::filesystem::create_directory(std::filesystem::path(root_) / "inner");
    for (const char* name : {"../Escaped.ptl", "inner/Nested.ptl", "/tmp/Absolute.ptl", "..\\Back.ptl", ""}) {
        EXPECT_FALSE(
            load_pattern_from_library(false, pl_counted(name), volume_, dir_, pl_counted("Item"), body))
            << name;
        // Opening follows the same name rule as storing, so neither path may leave the library
        // folder.
        EXPECT_FALSE(open_pattern_library_file(pl_counted(name), volume_, dir_)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root_).parent_path() / "Escaped.ptl"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root_) / "inner" / "Nested.ptl"));
    // A damaged body makes no file either.
    std::vector<uint8_t> damaged(body.begin(), body.end() - 4);
    EXPECT_FALSE(
        load_pattern_from_library(false, pl_counted("New.ptl"), volume_, dir_, pl_counted("Item"), damaged));
    EXPECT_FALSE(exists("New.ptl"));
}

TEST_F(PatternLibraryFileTest, SelectorListsTopLevelItemsAndChoosingLoadsAtTheScale)
{
    ASSERT_TRUE(load_pattern_from_library(false, pl_counted("Set.ptl"), volume_, dir_, pl_counted("Wide"),
                                          body_of(100, 100, kPatternHorizontalShift, 50)));
    ASSERT_TRUE(load_pattern_from_library(false, pl_counted("Set.ptl"), volume_, dir_, pl_counted("Small"),
                                          body_of(4, 6, kPatternVerticalShift, 2)));
    ASSERT_TRUE(open_pattern_library_file(pl_counted("Set.ptl"), volume_, dir_));
    CPatternSelector* selector = pattern_selector();
    ASSERT_NE(selector, nullptr);
    selector->UpdateCells();
    ASSERT_EQ(selector->cell_count(), 2);
    EXPECT_TRUE(selector->CellAddress(0).block >= 0);
    // With two cells the valid indexes are 0 and 1. Index 2 gives the no-address value, and the
    // command for index 5 is null.
    EXPECT_EQ(selector->CellAddress(2), kNoRecordAddress);
    EXPECT_EQ(selector->MakeCommand(5), nullptr);

    // Choosing "Wide" at scale 1: the clone source is the current pattern,
    // with its shift fraction 0.5.
    pattern_selection_suppressed = 1;
    ASSERT_TRUE(selector->SelectCellByName(pl_counted("Wide")));
    selector->SyncSelection();
    DocumentRecord* pattern = current_pattern();
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->width, 100);
    EXPECT_TRUE(clone_source_is_current_pattern());
    EXPECT_EQ(current_pattern_document(), pattern);
    EXPECT_TRUE(document_is_pattern(pattern));
    // The fraction is worked out from the stored pattern, a shift of 50 on a width of 100.
    EXPECT_EQ(pattern_shift_fraction(), 0x8000);

    // 0.001 on 100 x 100 gives 1 x 1.
    set_pattern_scale(66);
    EXPECT_EQ(pattern_scale(), 0x4000) << "the scale is held to 0.25 .. 4";
    RecordAddress address = current_pattern_address();
    pattern_selection_suppressed = 1;
    select_pattern_by_name(pl_counted("Small"), false);
    // At the scale of 0.25 set above, a height of 4 would come out as 1, so 4 shows that selecting
    // by name loads at full size.
    EXPECT_EQ(current_pattern()->height, 4);

    // Kind index 0 resets the fraction; kinds 2 and 3 take it from the width and height.
    set_pattern_offset_from_slider(0x8000);
    // The argument is a kind index from 0 to 2, one less than the kind that the pattern stores.
    set_pattern_type(1);
    EXPECT_EQ(current_pattern()->wrap_kind, kPatternHorizontalShift);
    EXPECT_EQ(current_pattern()->wrap_offset, 3); // 0.5 x 6
    // The fraction of 0.5 survives the change between the two shifted kinds, and only the shift in
    // pixels is worked out again from the other side.
    set_pattern_type(2);
    EXPECT_EQ(current_pattern()->wrap_offset, 2); // 0.5 x 4
    set_pattern_type(0);
    EXPECT_EQ(current_pattern()->wrap_kind, kPatternTile);
    EXPECT_EQ(pattern_shift_fraction(), 0);
    EXPECT_EQ(current_pattern()->wrap_offset, 0);
    // Leaves the pattern as index 0 made it, since an index out of range is ignored and not
    // clamped.
    set_pattern_type(3);
    EXPECT_EQ(current_pattern()->wrap_kind, kPatternTile) << "index 3 is refused";
    (void)address;
    // This switch is global, so it is turned off again for the tests that follow.
    pattern_selection_suppressed = 0;
}

TEST_F(PatternLibraryFileTest, ScaleClampsTheLoadedPatternsSides)
{
    ASSERT_TRUE(load_pattern_from_library(false, pl_counted("Big.ptl"), volume_, dir_, pl_counted("Long"),
                                          body_of(1, 5000, kPatternTile, 0)));
    ASSERT_TRUE(load_pattern_from_library(false, pl_counted("Big.ptl"), volume_, dir_, pl_counted("Square"),
                                          body_of(100, 100, kPatternTile, 0)));
    ASSERT_TRUE(open_pattern_library_file(pl_counted("Big.ptl"), volume_, dir_));
    pattern_selection_suppressed = 1;
    select_pattern_by_name(pl_counted("Long"), false);
    set_pattern_scale(0x20000);
    // Loads the pattern again so that its pixels follow the scale just set.
    reload_pattern_at_scale(false);
    ASSERT_NE(current_pattern(), nullptr);
    EXPECT_EQ(current_pattern()->width, 8191); // 2.0 on 5000
    // Each side is scaled and limited by itself: the height doubles from 1 to 2 while the width
    // stops at 8191 instead of 10,000, so the proportions are not kept.
    EXPECT_EQ(current_pattern()->height, 2);
    set_pattern_scale(0x4000);
    select_pattern_by_name(pl_counted("Square"), false); // selecting by name goes back to 1.0
    EXPECT_EQ(current_pattern()->width, 100);
    pattern_selection_suppressed = 0;
}

TEST_F(PatternLibraryFileTest, EmptyLibraryGivesNoCellsAndAWrongFileTypeIsRefused)
{
    ASSERT_TRUE(portfolio_file_create(pl_counted("Empty.ptl"), volume_, dir_, kLibraryFileTypePatterns));
    ASSERT_TRUE(portfolio_file_create(pl_counted("Images.por"), volume_, dir_, kLibraryFileTypePortfolio));
    ASSERT_TRUE(open_pattern_library_file(pl_counted("Empty.ptl"), volume_, dir_));
    // The file exists and is a proper portfolio; its file type alone makes it unfit here. The type
    // has to be checked before the open library is given up, as the name check below shows.
    EXPECT_FALSE(open_pattern_library_file(pl_counted("Images.por"), volume_, dir_));
    EXPECT_TRUE(OktIdenticalString(pattern_library_name(), pl_counted("Empty.ptl")))
        << "the old library stays";
    CPatternSelector* selector = pattern_selector();
    ASSERT_NE(selector, nullptr);
    selector->UpdateCells();
    EXPECT_EQ(selector->cell_count(), 0);
    EXPECT_EQ(current_pattern(), nullptr);
}

struct LibraryTokenText {
    const char* name;
    const char* line;
    const char* stored;
    const char* printed;
};

// Each counted name is filled up to an even number of bytes, so My.ptl takes 1 + 6 + 1 = 8. Two
// such names and the 8 leading bytes make 24, or 0x18. The slider's 2.5 is stored in 16.16 fixed
// point as 00028000.
const LibraryTokenText kLibraryTokenTexts[] = {
    {"Change", "pattern_change \"My.ptl\" \"Checks\"",
     "00A3 0000 00000018 06 4D792E70746C 00 06 436865636B73 00", "pattern_change \"My.ptl\" \"Checks\"\n"},
    {"CheckOut", "check_out_pattern", "012E 0000 00000008", "check_out_pattern\n"},
    {"Scale", "pattern_scale_slider 2.5", "0005 004C 0000000C 00028000", "pattern_scale_slider 2.500\n"},
};

class PatternLibraryTokenText : public RecorderTest, public testing::WithParamInterface<LibraryTokenText> {};

TEST_P(PatternLibraryTokenText, ParsePrintAndParseAgain)
{
    const LibraryTokenText& c = GetParam();
    EXPECT_EQ(parse_line(c.line), hex(c.stored));
    const std::string printed = print_tokens(hex(c.stored));
    EXPECT_EQ(printed, c.printed);
    // The printed line without its newline has to give the stored bytes again, so a script that is
    // saved as text plays back unchanged.
    EXPECT_EQ(parse_line(printed.substr(0, printed.size() - 1)), hex(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Tokens, PatternLibraryTokenText, testing::ValuesIn(kLibraryTokenTexts),
                         [](const testing::TestParamInfo<LibraryTokenText>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(RecorderTest, PatternLinesWithoutTheirPartsAreRefused)
{
    // A body whose data lines are missing, a change with one name, a scale
    // with no value.
    EXPECT_TRUE(parse_line("pattern_body \"P.ptl\" \"One\" size 92").empty());
    EXPECT_TRUE(parse_line("pattern_change \"a\"").empty());
    EXPECT_TRUE(parse_line("check_out_pattern now").empty());
    // A change token whose second name runs past its payload.
    EXPECT_EQ(run(kScriptOpPrintText, hex("00A3 0000 00000010 01 41 09 4243 0000")), 0);
}

} // namespace

namespace {

// A pattern library in the script fixture's folder, for the tokens that act
// on the current pattern.
class PatternPlaybackTest : public RecorderTest {
  protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        ASSERT_TRUE(folder_.ok());
        ASSERT_TRUE(init_tile_cache());
        // 10 high and 20 wide with a shift of 10, so the pattern starts with the fraction 0.5.
        FloaterRecord* layer = pl_make_layer(10, 20, kPatternHorizontalShift, 10);
        ASSERT_NE(layer, nullptr);
        const std::vector<uint8_t> body = pattern_body_of(layer);
        // The body is a separate copy in bytes, so the layer can go before the body is stored.
        free_floater(layer);
        ASSERT_TRUE(load_pattern_from_library(false, pl_counted("Play.ptl"), folder_.volume(), folder_.dir(),
                                              pl_counted("Bars"), body));
        ASSERT_TRUE(open_pattern_library_file(pl_counted("Play.ptl"), folder_.volume(), folder_.dir()));
        pattern_selection_suppressed = 1;
        select_pattern_by_name(pl_counted("Bars"), false);
        pattern_selection_suppressed = 0;
        ASSERT_NE(current_pattern(), nullptr);
    }
    void TearDown() override
    {
        close_pattern_library_for_exit();
        delete_pattern_selector();
        close_tile_cache();
        RecorderTest::TearDown();
    }
    // Base class members are built first, so dir_ already has its path when this initializer uses
    // it.
    DefaultFolderScope folder_{dir_.path()};
};

TEST_F(PatternPlaybackTest, OptionsOfKindIndexZeroPlayBackAsKindOneWithFractionZero)
{
    EXPECT_EQ(pattern_shift_fraction(), 0x8000); // 10 of 20
    // The token carries a fraction of one half, yet index 0 has to discard it, since a plain tile
    // keeps no shift.
    EXPECT_EQ(run(kScriptOpExecute, hex("00FD 0000 0000000E 0000 00008000")), 1);
    EXPECT_EQ(current_pattern()->wrap_kind, kPatternTile);
    EXPECT_EQ(pattern_shift_fraction(), 0);
    EXPECT_EQ(current_pattern()->wrap_offset, 0);
    // Kind index 2 with a quarter: the shift comes from the height.
    EXPECT_EQ(run(kScriptOpExecute, hex("00FD 0000 0000000E 0002 00004000")), 1);
    EXPECT_EQ(current_pattern()->wrap_kind, kPatternVerticalShift);
    EXPECT_EQ(pattern_shift_fraction(), 0x4000);
    EXPECT_EQ(current_pattern()->wrap_offset, 3); // round(0.25 x 10)
    // A refused kind index changes nothing.
    EXPECT_EQ(run(kScriptOpExecute, hex("00FD 0000 0000000E 0007 00000000")), 0);
    EXPECT_EQ(current_pattern()->wrap_kind, kPatternVerticalShift);
}

TEST_F(PatternPlaybackTest, OptionsAreRecordedIntoASessionOnlyWithAPattern)
{
    recorder_test::ByteSink sink;
    Session* s = session_open(kSessionNetworkStream, 0, 0, nullptr);
    // The sink has to be attached before anything is recorded, and the flush has to come before
    // the comparison so that buffered bytes have reached it.
    s->stream = &sink;
    record_pattern_options_to(s);
    session_flush(s);
    session_free(s);
    // Kind 2 is recorded as index 1, with the fraction 0.5 and not the shift of 10 pixels, so the
    // token does not depend on the pattern's size.
    EXPECT_EQ(sink.got, hex("00FD 0000 0000000E 0001 00008000"));
    // Closing the library drops the current pattern. The second session gets a fresh sink, so an
    // empty result means that nothing at all was written.
    close_pattern_library_for_exit();
    recorder_test::ByteSink empty;
    s = session_open(kSessionNetworkStream, 0, 0, nullptr);
    s->stream = &empty;
    record_pattern_options_to(s);
    session_flush(s);
    session_free(s);
    EXPECT_TRUE(empty.got.empty());
}

TEST_F(PatternPlaybackTest, DefinePatternTogglesTheFrontPicturesSwitch)
{
    DocumentRecord* picture = picture_new(16, 16, nullptr, nullptr, 0xFFFFFFFF, 0);
    ASSERT_NE(picture, nullptr);
    set_front_document(picture, nullptr);
    // Starts from a shifted kind, so the check for the plain tile below proves that defining a
    // pattern resets the kind.
    picture->wrap_kind = kPatternVerticalShift;
    define_pattern(false);
    EXPECT_EQ(picture->wrap_on, 1);
    EXPECT_EQ(picture->wrap_kind, kPatternTile);
    EXPECT_EQ(clone_source_document(), picture);
    EXPECT_TRUE(document_is_pattern(picture));
    EXPECT_FALSE(clone_source_is_current_pattern());
    // The second only turns the switch off.
    define_pattern(false);
    EXPECT_EQ(picture->wrap_on, 0);
    // Turning the switch off does not take the picture away as clone source.
    EXPECT_EQ(clone_source_document(), picture);
    // The source form makes it the pattern again whatever its kind.
    picture->wrap_kind = kPatternHorizontalShift;
    // Unlike define_pattern this form is not a toggle: it is meant to leave the switch on.
    define_pattern_source(false);
    EXPECT_EQ(picture->wrap_on, 1);
    EXPECT_EQ(picture->wrap_kind, kPatternTile);
    // The clone source and the front document still refer to the picture, so both are cleared
    // before it is released; otherwise they would be left pointing at a freed record.
    set_clone_source_document(nullptr);
    set_front_document(nullptr, nullptr);
    picture_release(picture);
}

} // namespace
