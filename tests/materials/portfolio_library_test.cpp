// The portfolio library: the item body's head and its refusals, the alias
// name forms, storing a played-back item (confined names, a new 'PICD' file,
// an item there kept), the Image List's entries and page step, placing an
// item into the front picture, and the script tokens' two forms.
#include "materials/portfolio_library.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "materials/portfolio_library_internal.h"
#include "palettes/list_buddy.h"
#include "palettes/list_library_services.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shapes/paths/path_record.h"
#include "shell/alerts.h"
#include "tests/materials/library_item_names.h"
#include "tests/script/recorder_fixture.h"
#include "tests/shapes/paths/path_test_support.h"
#include "tests/support/default_folder.h"
#include "tests/support/front_picture.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/be_io.h"

namespace portfolio_library_test {
namespace {

using recorder_test::hex;
using recorder_test::RecorderTest;
using recorder_test::TextCase;

using library_item_names::counted;
using library_item_names::text_of;

// Sample head shared by the tests. Height and width differ, and so do the two mask values, so a
// pair read in the wrong order fails the comparisons. A body that matches it carries 2 x 3 = 6
// pixels, or 24 bytes after the head.
PortfolioBodyHead two_by_three()
{
    PortfolioBodyHead head;
    head.height = 2;
    head.width = 3;
    head.mask_first = 1;
    head.mask_second = 0;
    head.third_switch = 1;
    head.opacity = 0xFFFF;
    head.attributes = 0x00010020;
    head.composite_method = 4;
    return head;
}

// Builds an encoded head followed by `pixels` copies of one big-endian pixel. The count is passed
// apart from the head's height and width, so a test can build a body whose length disagrees with
// its own head.
std::vector<uint8_t> body_of(const PortfolioBodyHead& head, int64_t pixels, uint32_t pixel = 0x00204060u)
{
    std::vector<uint8_t> body(size_t(kPortfolioBodyHeadBytes + pixels * 4));
    encode_portfolio_body_head(head, body.data());
    for (size_t at = kPortfolioBodyHeadBytes; at < body.size(); at += 4)
        store_be32(body.data() + at, pixel);
    return body;
}

TEST(PortfolioBody, TheHeadIsEightWordsThenSixteenZeros)
{
    std::vector<uint8_t> body = body_of(two_by_three(), 6);
    const uint32_t words[8] = {2, 3, 1, 0, 1, 0xFFFF, 0x00010020, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(load_be32(body.data() + 4 * i), words[i]) << "word " << i;
    // The words after the eight fields must be written as zero up to the full head length, not
    // left as whatever the buffer held.
    for (int i = 8; i < kPortfolioBodyHeadWords; ++i)
        EXPECT_EQ(load_be32(body.data() + 4 * i), 0u) << "word " << i;
    PortfolioBodyHead read;
    ASSERT_TRUE(decode_portfolio_body_head(body.data(), body.size(), &read));
    EXPECT_EQ(read, two_by_three());
}

TEST(PortfolioBody, ASizeOtherThanItsHeadsOrPastTheLimitIsRefused)
{
    PortfolioBodyHead read;
    // A value no case here encodes. It must still be there at the end, which shows that a refused
    // decode leaves the caller's head untouched.
    read.height = 99;
    std::vector<uint8_t> body = body_of(two_by_three(), 6);
    // One byte short is refused here. The push_back below then brings the vector to one byte too
    // many, so the length has to match the head exactly in both directions.
    EXPECT_FALSE(decode_portfolio_body_head(body.data(), body.size() - 1, &read));
    body.push_back(0);
    EXPECT_FALSE(decode_portfolio_body_head(body.data(), body.size(), &read));
    PortfolioBodyHead empty = two_by_three();
    empty.height = 0;
    // Zero rows need zero pixels, so the length agrees with the head and only the rule against an
    // empty dimension can refuse this body.
    std::vector<uint8_t> none = body_of(empty, 0);
    EXPECT_FALSE(decode_portfolio_body_head(none.data(), none.size(), &read));
    // 0x8000 x 0x8000 x 4 wraps to 0 in 32 bits.
    PortfolioBodyHead wrapping = two_by_three();
    wrapping.height = wrapping.width = 0x8000;
    // With no pixels attached, the length is just what a 32-bit size calculation would expect
    // after wrapping to 0. Accepting it would promise 2^30 pixels that are not in the buffer.
    std::vector<uint8_t> head_only = body_of(wrapping, 0);
    EXPECT_FALSE(decode_portfolio_body_head(head_only.data(), head_only.size(), &read));
    PortfolioBodyHead large = two_by_three();
    // 500 x 500 x 4 is exactly 1,000,000 pixel bytes and the head comes on top. The length agrees
    // with the head, so the limit alone refuses it, which shows that the limit counts the head
    // too.
    large.height = 500;
    large.width = 500;
    std::vector<uint8_t> big = body_of(large, 500 * 500);
    EXPECT_FALSE(decode_portfolio_body_head(big.data(), big.size(), &read)) << "past 1,000,000 bytes";
    EXPECT_EQ(read.height, 99);
}

// A placed item's selected paths (group members too) become active.
TEST(PortfolioPlacedPaths, SelectedPathsBecomeActive)
{
    path_test::PathList list;
    list.add(path_test::square(0, 0, 4, 4, kPathSelected));
    list.add(path_test::square(5, 0, 9, 4, 0));
    PathRecord* group = new_path_record();
    group->group = 1;
    // The selected child sits inside a group that the test itself never marks as selected, so
    // marking has to walk into the children and not stop at the top of the list.
    path_test::add_child(group, path_test::square(0, 5, 4, 9, kPathSelected));
    list.add(group);
    mark_placed_paths(&list.head);
    EXPECT_EQ(list.at(0)->flags, kPathSelected | kPathActive);
    EXPECT_EQ(list.at(1)->flags, 0);
    EXPECT_EQ(as_path(group->children.next)->flags, kPathSelected | kPathActive);
}

TEST(PortfolioListPage, IsTheVisibleItemsWithinHalfTheMaximumAndAtLeastTwo)
{
    // The step is the visible count, capped at half the maximum and then raised to at least 2. For
    // 10 visible and maximum 7, half is 3 after integer division, so the step is 3. For 0 and 0
    // the floor of 2 wins over the cap of 0.
    EXPECT_EQ(portfolio_list_page_step(10, 100), 10);
    EXPECT_EQ(portfolio_list_page_step(10, 7), 3);
    EXPECT_EQ(portfolio_list_page_step(1, 100), 2);
    EXPECT_EQ(portfolio_list_page_step(0, 0), 2);
}

// Gives each test its own default folder plus what library code needs here: the string resources
// for the default names and the tile cache for layer pixels. The current library is global state,
// so TearDown has to clear it between tests.
class PortfolioFiles : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        intl_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(intl_, 0);
        ASSERT_TRUE(init_tile_cache());
        clear_alert_log();
    }
    void TearDown() override
    {
        // The file is closed before the state is reset, because the reset overwrites the pointer
        // that the close needs.
        portfolio_file_close(g_portfolio_library.file);
        g_portfolio_library = PortfolioLibraryState{};
        OktCloseResFile(intl_);
        close_tile_cache();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(root_ + "/" + name); }

    int16_t intl_ = -1;
};

// Names are length-prefixed: the first byte is the count, here 8 for "Test.por". A hex escape
// takes in every hex digit after it, so a name starting with a digit or a letter from A to F would
// need its literal split after the length.
constexpr uint8_t kLibrary[] = "\x08Test.por";
constexpr uint8_t kItem[] = "\x04Tree";

TEST_F(PortfolioFiles, TheAliasPlaysBackAsTheDefaultLibraryWithItsExtension)
{
    // 256 bytes hold the length byte and the longest name of 255 characters.
    uint8_t default_name[256] = {}, alias[256] = {}, out[256] = {};
    OktGetIndString(default_name, 3, kPortfolioDefaultNameString);
    OktGetIndString(alias, 3, kPortfolioRecordedNameString);
    ASSERT_GT(default_name[0], 0);
    ASSERT_GT(alias[0], 0);
    portfolio_name_for_playback(alias, out);
    std::string played = text_of(out);
    // Guards the substr calls below: with a shorter name, size() - 4 would wrap round to a huge
    // position.
    ASSERT_GE(played.size(), 4u);
    std::string extension = played.substr(played.size() - 4);
    for (char& c : extension)
        c = char(std::toupper(uint8_t(c)));
    EXPECT_EQ(extension, ".POR");
    std::string base = text_of(default_name);
    // Drops the default name's own extension. If it has no dot, rfind gives npos and the whole
    // name is kept, so the comparison works either way.
    base = base.substr(0, base.rfind('.'));
    EXPECT_EQ(played.substr(0, played.size() - 4), base);
    // Recorded: the default name in any letter case becomes the alias.
    std::vector<uint8_t> upper(default_name, default_name + 256);
    // Starts at 1 because byte 0 is the length, not a character.
    for (int i = 1; i <= upper[0]; ++i)
        upper[size_t(i)] = uint8_t(std::toupper(upper[size_t(i)]));
    portfolio_name_for_recording(upper.data(), out);
    EXPECT_EQ(text_of(out), text_of(alias));
}

TEST_F(PortfolioFiles, ALibraryNameWithAFolderPartOpensAndCreatesNothing)
{
    // The body is valid, so each refusal below can only come from the library name: a parent
    // folder, a subfolder, a bare "..", an absolute path and an empty name.
    std::vector<uint8_t> body = body_of(two_by_three(), 6);
    for (const char* name : {"../Escape.por", "sub/Inner.por", "..", "/tmp/x.por", ""}) {
        const auto library = counted(name);
        EXPECT_FALSE(load_portfolio_item_from_library(false, library.data(), volume_, dir_, kItem,
                                                      body.data(), body.size()))
            << name;
    }
    for (const auto& entry : std::filesystem::directory_iterator(root_))
        ADD_FAILURE() << "made " << entry.path();
}

TEST_F(PortfolioFiles, AMissingLibraryIsMadeAsAPortfolioFileAndHoldsTheItem)
{
    // With true as the first argument the call only asks whether the library holds the item, so it
    // needs no body. With false, as below, it stores the body.
    EXPECT_FALSE(load_portfolio_item_from_library(true, kLibrary, volume_, dir_, kItem, nullptr, 0));
    EXPECT_TRUE(std::filesystem::is_empty(root_)) << "a check creates nothing";
    std::vector<uint8_t> body = body_of(two_by_three(), 6);
    ASSERT_TRUE(
        load_portfolio_item_from_library(false, kLibrary, volume_, dir_, kItem, body.data(), body.size()));
    EXPECT_TRUE(load_portfolio_item_from_library(true, kLibrary, volume_, dir_, kItem, nullptr, 0));

    ASSERT_TRUE(open_portfolio_library_file(kLibrary, volume_, dir_));
    PortfolioFile* file = current_portfolio_library();
    EXPECT_EQ(file->header.file_type, kPortfolioLibraryFileType);
    EXPECT_EQ(file->header.item_count, 1);
    // The stored layer reads back with the body's pixels and switches.
    RecordAddress address;
    ASSERT_TRUE(find_library_item_address(file, kItem, &address));
    const LoadedLibraryItem item = load_library_floater(file, address, true, 1, true, nullptr);
    ASSERT_NE(item.layer, nullptr);
    EXPECT_EQ(item.layer->height, 2);
    EXPECT_EQ(item.layer->width, 3);
    // These three switches come from the head's mask_first, mask_second and third_switch, in that
    // order: 1, 0, 1.
    EXPECT_EQ(item.layer->mask_in_use, 1);
    EXPECT_EQ(item.layer->mask_inverted, 0);
    EXPECT_EQ(item.layer->background_masking_on, 1);
    EXPECT_EQ(item.layer->composite_method, 4);
    uint32_t row[3] = {};
    // Rows count from 0, so row 1 is the last of the item's two rows, read across its full width
    // of 3.
    ASSERT_TRUE(tile_grid_get_row(&item.layer->color_plane, 1, 0, 3, row));
    for (uint32_t pixel : row)
        EXPECT_EQ(pixel, 0x00204060u);
    // The loaded layer belongs to the caller and must be released here.
    release_floater(item.layer);

    // A body for an item the library holds already changes nothing.
    const int32_t blocks = file->header.block_count;
    std::vector<uint8_t> other = body_of(two_by_three(), 6, 0x00FFFFFFu);
    // The call still reports success, since the item is there. The second body is white, so if it
    // had replaced the first one, the thumbnail colour checked at the end would be white instead
    // of 0x204060.
    EXPECT_TRUE(
        load_portfolio_item_from_library(false, kLibrary, volume_, dir_, kItem, other.data(), other.size()));
    EXPECT_EQ(current_portfolio_library()->header.item_count, 1);
    EXPECT_EQ(current_portfolio_library()->header.block_count, blocks);

    // The Image List reads the item with its thumbnail.
    const std::vector<PortfolioLayerEntry> entries = portfolio_layer_entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(text_of(entries[0].name), "Tree");
    // The entry carries the same block and offset pair that the lookup by name returned, so a list
    // entry can be matched to its stored record.
    EXPECT_EQ(entries[0].record_address, address.block);
    EXPECT_EQ(entries[0].second_value, address.offset);
    EXPECT_EQ(entries[0].preview_type, kRecordTypeThumbnail);
    EXPECT_EQ(entries[0].preview.size(), size_t(kLibraryThumbnailBytes));
    // As the list reads the picture: the white band above the 2 x 3 item
    // (21 of 32 rows, 5 white above), then the item's own colour.
    const auto pixels = preview_pixels(entries[0].preview);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ((*pixels)[0] & 0xFFFFFFu, 0xFFFFFFu) << "the band above";
    // The item fills rows 5 to 25 of the preview, so row 15, column 15 lies well inside it. The
    // mask leaves the top byte out of the comparison.
    EXPECT_EQ((*pixels)[15 * kPreviewSide + 15] & 0xFFFFFFu, 0x204060u) << "the item";
}

TEST_F(PortfolioFiles, AFailedOpenKeepsTheCurrentLibrary)
{
    ASSERT_TRUE(portfolio_file_create(kLibrary, volume_, dir_, kPortfolioLibraryFileType));
    ASSERT_TRUE(open_portfolio_library_file(kLibrary, volume_, dir_));
    PortfolioFile* current = current_portfolio_library();
    constexpr uint8_t kMissing[] = "\x0bMissing.por";
    EXPECT_FALSE(open_portfolio_library_file(kMissing, volume_, dir_));
    constexpr uint8_t kNozzles[] = "\x08Test.nzl";
    // This file exists and is well formed, so only its file type can make the open below fail,
    // unlike the missing file above.
    ASSERT_TRUE(portfolio_file_create(kNozzles, volume_, dir_, kLibraryFileTypeNozzles));
    EXPECT_FALSE(open_portfolio_library_file(kNozzles, volume_, dir_)) << "another kind's file";
    // The same pointer means the earlier file is still the open one. A failed open must not close
    // it or change the library name before it knows that the new file is usable.
    EXPECT_EQ(current_portfolio_library(), current);
    EXPECT_EQ(text_of(portfolio_library_name()), "Test.por");
}

// Placing into the front picture, with a recording target that collects
// what is recorded.
class PortfolioPlacing : public recorder_test::RecordingTest {
  protected:
    // The order matters: the folder scope must hold before any file is made, and the item must be
    // stored before its library is opened for placing.
    void SetUp() override
    {
        RecordingTest::SetUp();
        ASSERT_TRUE(scope_.ok());
        front_.open(200, 300, 0x00FFFFFF);
        clear_alert_log();
        std::vector<uint8_t> body = body_of(two_by_three(), 6);
        ASSERT_TRUE(load_portfolio_item_from_library(false, kLibrary, scope_.volume(), scope_.dir(), kItem,
                                                     body.data(), body.size()));
        ASSERT_TRUE(open_portfolio_library_file(kLibrary, scope_.volume(), scope_.dir()));
        // Cleared last, so each test compares only the bytes its own placement records and nothing
        // left by the set-up.
        recorded_.got.clear();
    }
    void TearDown() override
    {
        portfolio_file_close(g_portfolio_library.file);
        g_portfolio_library = PortfolioLibraryState{};
        front_.close();
        RecordingTest::TearDown();
    }

    TempFolder folder_;
    // Must stay declared after folder_: it is built from that folder's path, and members are
    // destroyed in reverse order, so the scope ends before the folder goes.
    DefaultFolderScope scope_{folder_.path()};
    FrontPicture front_;
};

TEST_F(PortfolioPlacing, AnItemLooksItsAddressUpGoesWhereItIsPutAndIsRecorded)
{
    // Starting from no address makes the placement find the item by name and write the address it
    // found back through the pointer.
    RecordAddress address = kNoRecordAddress;
    ASSERT_TRUE(place_portfolio_item(OktPoint{10, 20}, kItem, &address)); // v, h
    EXPECT_NE(address.block, -1) << "looked up by name";
    FloaterRecord* placed = front_.document->current_floater;
    ASSERT_NE(placed, nullptr);
    // Top 10 and left 20 come from the point; adding height 2 and width 3 gives bottom 12 and
    // right 23.
    EXPECT_EQ(placed->bounds, (OktRect{10, 20, 12, 23}));
    uint32_t row[3] = {};
    // The colour plane is addressed from the layer's own origin, so v and h are subtracted from
    // picture coordinates. Picture row 11 is the item's second row.
    ASSERT_TRUE(
        tile_grid_get_row(&placed->color_plane, int16_t(11 - placed->v), int16_t(20 - placed->h), 3, row));
    for (uint32_t pixel : row)
        EXPECT_EQ(pixel, 0x00204060u);
    // Only the placement: no body outside a collaboration.
    EXPECT_EQ(recorded_.got, hex("0067 0000 00000012 0014 000A 045472656500"));
}

TEST_F(PortfolioPlacing, AnItemTheLibraryLacksPlacesNothingButIsRecorded)
{
    constexpr uint8_t kGone[] = "\x04Gone";
    RecordAddress address = kNoRecordAddress;
    // The call returns false and places no layer, yet the request is still recorded, with x 6
    // before y 5, so recording does not depend on the item being found.
    EXPECT_FALSE(place_portfolio_item(OktPoint{5, 6}, kGone, &address));
    EXPECT_EQ(front_.document->current_floater, nullptr);
    EXPECT_EQ(recorded_.got, hex("0067 0000 00000012 0006 0005 04476F6E6500"));
}

// "Test.por" (8, padded) and "Tree" (4, padded); x 10 y -20.
const TextCase kPortfolioLines[] = {
    {"Change", "portfolio_change \"Test.por\"", "0066 0000 00000012 08546573742E706F7200",
     "portfolio_change \"Test.por\"\n"},
    {"Place", "portfolio_place \"Tree\" x 10 y -20", "0067 0000 00000012 000A FFEC 045472656500",
     "portfolio_place \"Tree\" x 10 y -20\n"},
    {"PlaceLimits", "portfolio_place \"Tree\" x -32767 y 32767", "0067 0000 00000012 8001 7FFF 045472656500",
     "portfolio_place \"Tree\" x -32767 y 32767\n"},
};

// Combines the recorder set-up with one table row per test. The limits row pins the coordinate
// range to plus and minus 32767, stored as 7FFF and 8001.
class PortfolioTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(PortfolioTokenText, ParsesPrintsAndParsesBack)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lines, PortfolioTokenText, testing::ValuesIn(kPortfolioLines),
                         recorder_test::text_case_name);

TEST_F(RecorderTest, PortfolioTokensRefuseDamagedLinesAndPayloads)
{
    // In turn: no name, a word after the name, y missing, x and y swapped, and a word after the
    // last number. Each must yield no tokens at all, not a partial one.
    for (const char* line : {"portfolio_change", "portfolio_change \"a\" more", "portfolio_place \"a\" x 1",
                             "portfolio_place \"a\" y 1 x 2", "portfolio_place \"a\" x 1 y 2 z"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
    // Coordinates beyond the range are brought into it.
    EXPECT_EQ(parse_line("portfolio_place \"Tree\" x -32768 y 32767"),
              hex("0067 0000 00000012 8001 7FFF 045472656500"));
    // In the first and third payloads the name claims 5 characters but only 3 bytes follow its
    // length byte. The second gives a length of 12 bytes but holds 10, ending after x. Each must
    // print as nothing.
    for (const char* stored :
         {"0066 0000 0000000C 05610000", "0067 0000 0000000C 000A", "0067 0000 00000010 000A 0000 05610000"})
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

TEST_F(RecorderTest, AFloaterBodyReadsAndPrintsItsHexLines)
{
    // The text form: the names, then the size and the hex lines.
    std::string text = "floater_body \"Test.por\" \"Tree\" size 3\n  hex_data  0A0B0C\n";
    const recorder_test::Bytes stored = import_text(text);
    // Stops the test before load_be32 reads from an empty buffer if the text was refused.
    ASSERT_FALSE(stored.empty());
    // The token number is the upper 16 bits of the first big-endian word, hence the shift.
    EXPECT_EQ(load_be32(stored.data()) >> 16, uint32_t(kFloaterBodyToken));
    // The printed text must match character for character, including the line break and the
    // spacing around hex_data. The size of 3 agrees with the three bytes 0A, 0B and 0C.
    EXPECT_EQ(print_tokens(stored), text);
}

} // namespace
} // namespace portfolio_library_test
