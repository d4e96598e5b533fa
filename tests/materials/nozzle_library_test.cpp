// The nozzle library: scaled sizes, the check-out scale and note, the
// nozzle body's head and its refusals, the recorded library name, storing a
// played-back nozzle (confined names, a new 'NOZL' file, nothing replaced),
// the library nozzle loaded at a scale, and the script tokens' two forms.
#include "materials/nozzle_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "materials/nozzle_library_internal.h"
#include "media/nozzle.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "tests/materials/library_item_names.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/default_folder.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/be_io.h"

namespace nozzle_library_test {
namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::RecorderTest;

using library_item_names::counted;
using library_item_names::text_of;

// ---- Scaled sizes

struct ScaleCase {
    // Becomes the suffix of the test's name through scale_case_name, and GoogleTest needs those
    // suffixes to be unique and made of letters, digits and underscores.
    const char* name;
    // Heights come before widths, and since the five values share one type a swapped pair still
    // compiles. The scale is 16.16 fixed point: 0x10000 is 1.0, and 163840 / 65536 = 2.5.
    int32_t height, width, item_height, item_width, scale;
    // In order: height, width, item height, item width, rows, columns. In ClampedAt8191 a side of
    // 5000 doubles to 10000 and is cut to 8191, so 50 items get 8191 / 50 = 163 whole pixels each,
    // while the side itself stays 8191. In AtLeastOnePixel 10 * 66 / 65536 gives no whole pixel,
    // so each item is raised to 1 and ten of them make a side of 10.
    NozzleScaledSize expected;
};

// The nozzle of 3 columns of 40 and 4 rows of 30 (120 x 120): at 0.5 it is
// 60 x 60 in items of 20 x 15; at 250 percent 300 x 300 in items of 100 x 75.
const ScaleCase kScaleCases[] = {
    {"Half", 120, 120, 30, 40, 0x8000, {60, 60, 15, 20, 4, 3}},
    {"TwoAndAHalf", 120, 120, 30, 40, 163840, {300, 300, 75, 100, 4, 3}},
    {"Unscaled", 120, 120, 30, 40, 0x10000, {120, 120, 30, 40, 4, 3}},
    // A remainder beyond the last whole item is not part of the grid.
    {"RemainderDropped", 125, 130, 30, 40, 0x10000, {120, 120, 30, 40, 4, 3}},
    // Each item keeps at least one pixel.
    {"AtLeastOnePixel", 100, 100, 10, 10, 66, {10, 10, 1, 1, 10, 10}},
    // Each side stops at 8191; the items share what is left.
    {"ClampedAt8191", 5000, 5000, 100, 100, 0x20000, {8191, 8191, 163, 163, 50, 50}},
};

class NozzleScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(NozzleScale, GivesTheGridOfScaledItems)
{
    const ScaleCase& c = GetParam();
    NozzleScaledSize size;
    ASSERT_TRUE(nozzle_scaled_size(c.height, c.width, c.item_height, c.item_width, c.scale, &size));
    EXPECT_EQ(size, c.expected);
}

std::string scale_case_name(const testing::TestParamInfo<ScaleCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, NozzleScale, testing::ValuesIn(kScaleCases), scale_case_name);

TEST(NozzleScaleRefusal, AnItemOfNoSideOrLargerThanTheNozzleIsRefused)
{
    // Sevens match none of the sizes asked for below, so the comparison at the end shows that a
    // refusal leaves the caller's result unwritten.
    NozzleScaledSize size{7, 7, 7, 7, 7, 7};
    const NozzleScaledSize untouched = size;
    EXPECT_FALSE(nozzle_scaled_size(120, 120, 0, 40, 0x8000, &size));
    EXPECT_FALSE(nozzle_scaled_size(120, 120, 30, 0, 0x8000, &size));
    EXPECT_FALSE(nozzle_scaled_size(120, 120, -30, 40, 0x8000, &size));
    // A nozzle 20 high cannot hold one item 30 high, so there would be no rows. The next call does
    // the same for the columns, with a width of 20 against 40.
    EXPECT_FALSE(nozzle_scaled_size(20, 120, 30, 40, 0x8000, &size));
    EXPECT_FALSE(nozzle_scaled_size(120, 20, 30, 40, 0x8000, &size));
    EXPECT_EQ(size, untouched);
}

TEST(NozzleDescription, RanksOutsideOneToThreeAndEmptyItemsAreRefused)
{
    // The arguments after the rank are item height, then item width, then the nozzle's size. Ranks
    // 1 and 3 are the ends of the accepted range, and 0 and 4 lie just outside it.
    EXPECT_TRUE(nozzle_description_acceptable(1, 30, 40, 120, 120));
    EXPECT_TRUE(nozzle_description_acceptable(3, 30, 40, 120, 120));
    EXPECT_FALSE(nozzle_description_acceptable(0, 30, 40, 120, 120));
    EXPECT_FALSE(nozzle_description_acceptable(4, 30, 40, 120, 120));
    EXPECT_FALSE(nozzle_description_acceptable(1, 0, 40, 120, 120));
    EXPECT_FALSE(nozzle_description_acceptable(1, 30, 0, 120, 120));
    // 120 / 121 leaves no whole column, although the item's own width is a valid number.
    EXPECT_FALSE(nozzle_description_acceptable(1, 30, 121, 120, 120)) << "no whole column";
    EXPECT_FALSE(nozzle_description_acceptable(1, 121, 40, 120, 120)) << "no whole row";
}

// ---- Check-out scale and note

TEST(CheckOutScale, AcceptsOneToTenThousandPercent)
{
    struct Case {
        int32_t percent;
        int32_t scale;
    };
    // One percent is 655.36 in 16.16 and is stored as 655. Going back, 655 * 100 / 65536 is about
    // 0.9995, so the reverse conversion has to round: cutting off the fraction would give 0
    // percent.
    for (const Case c : {Case{1, 655}, Case{100, 65536}, Case{250, 163840}, Case{10000, 6553600}}) {
        int32_t scale = -1;
        ASSERT_TRUE(check_out_scale_from_percent(c.percent, &scale)) << c.percent;
        EXPECT_EQ(scale, c.scale) << c.percent;
        EXPECT_EQ(check_out_percent_from_scale(scale), c.percent);
    }
    for (int32_t refused : {0, 10001, -1, -250}) {
        // A value no accepted percentage in this test produces, used to show that a refusal leaves
        // the scale as it was.
        int32_t scale = 12345;
        EXPECT_FALSE(check_out_scale_from_percent(refused, &scale)) << refused;
        EXPECT_EQ(scale, 12345);
    }
}

TEST(CheckOutNote, DescribesTheRanksItemsAndItemSize)
{
    // Ranks not in use hold 1 here. The note lists only as many counts as the rank says, so these
    // ones do not appear in the text.
    const int32_t one[3] = {12, 1, 1};
    EXPECT_EQ(nozzle_check_out_note(1, one, 75, 100), "image hose 12 items (height 75, width 100)");
    const int32_t two[3] = {3, 4, 1};
    EXPECT_EQ(nozzle_check_out_note(2, two, 30, 40), "image hose 3 by 4 items (height 30, width 40)");
    const int32_t three[3] = {2, 3, 2};
    EXPECT_EQ(nozzle_check_out_note(3, three, 15, 20), "image hose 2 by 3 by 2 items (height 15, width 20)");
}

TEST(NozzleFormat, FillsEachNumberInTurnAndKeepsOtherText)
{
    // Three values are supplied but the calls below pass counts of 2 and 1, so the 7 must never
    // reach the output.
    const int32_t values[3] = {12, 4, 7};
    uint8_t out[256] = {};
    const auto format = counted("%d by %d items, 100%% %s");
    // Only %d takes a value. The doubled percent sign becomes a single one, and %s is copied as it
    // stands.
    nozzle_fill_format(format.data(), values, 2, out);
    EXPECT_EQ(text_of(out), "12 by 4 items, 100% %s");
    const auto more = counted("%d %d %d");
    // With one value given, the second and third %d become nothing and the two spaces between them
    // stay, which is why the expected text ends in two blanks.
    nozzle_fill_format(more.data(), values, 1, out);
    EXPECT_EQ(text_of(out), "12  ") << "a number not given is left empty";
}

// ---- The body head

NozzleBodyHead twelve_items()
{
    // A head whose numbers agree: 3 columns of 40 fill the width of 120, 4 rows of 30 fill the
    // height, and 3 * 4 cells hold the 12 items. Tests that damage a head start from this one, so
    // keep it acceptable.
    NozzleBodyHead head;
    head.height = 120;
    head.width = 120;
    head.item_width = 40;
    head.item_height = 30;
    head.ranks = 1;
    head.rank_items[0] = 12;
    head.rank_items[1] = 1;
    head.rank_items[2] = 1;
    head.columns = 3;
    head.rows = 4;
    head.use_brush_grid = 1;
    return head;
}

std::vector<uint8_t> body_of(const NozzleBodyHead& head, int64_t pixels)
{
    // Four bytes follow the head for each pixel. The 0x11 filling makes any head word that the
    // encoder fails to write show up as nonzero, and it also serves as the pixel data.
    std::vector<uint8_t> body(size_t(kNozzleBodyHeadBytes + pixels * 4), 0x11);
    encode_nozzle_body_head(head, body.data());
    return body;
}

TEST(NozzleBody, TheHeadIsWrittenWordByWordBigEndian)
{
    std::vector<uint8_t> body = body_of(twelve_items(), 120 * 120);
    // The stored order is height, width, item width, item height, ranks, the three rank counts,
    // columns, rows and the brush grid flag. Item width comes before item height here, the reverse
    // of the order used by nozzle_scaled_size.
    const uint32_t words[11] = {120, 120, 40, 30, 1, 12, 1, 1, 3, 4, 1};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(load_be32(body.data() + 4 * i), words[i]) << "word " << i;
    // The words after the eleven named ones must be written as zeros; left alone they would still
    // hold the 0x11 filling.
    for (int i = 11; i < kNozzleBodyHeadWords; ++i)
        EXPECT_EQ(load_be32(body.data() + 4 * i), 0u) << "word " << i;
    NozzleBodyHead read;
    ASSERT_TRUE(decode_nozzle_body_head(body.data(), body.size(), &read));
    EXPECT_EQ(read, twelve_items());
}

TEST(NozzleBody, DamagedHeadsAndSizesAreRefused)
{
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*change)(NozzleBodyHead*);
        int64_t pixels; // -1: as many as the head gives
        // Bytes added to the finished body, or taken away when negative, without touching the
        // head.
        int64_t extra = 0;
    };
    // Each row breaks one rule of the sound head. Four columns of 40 need 160 of 120 pixels, five
    // rows of 30 need 150, and 13 items do not fit 12 cells. In the wrapping case 0x8000 * 0x8000
    // * 4 is 2 to the power 32, which is 0 in 32 bits, so a body with no pixels would seem to have
    // the right length if the size were worked out in 32 bits.
    const Case cases[] = {
        {"one byte short", [](NozzleBodyHead*) {}, -1, -1},
        {"one byte over", [](NozzleBodyHead*) {}, -1, 1},
        {"zero item width", [](NozzleBodyHead* h) { h->item_width = 0; }, -1},
        {"zero item height", [](NozzleBodyHead* h) { h->item_height = 0; }, -1},
        {"no ranks", [](NozzleBodyHead* h) { h->ranks = 0; }, -1},
        {"four ranks", [](NozzleBodyHead* h) { h->ranks = 4; }, -1},
        {"columns past the width", [](NozzleBodyHead* h) { h->columns = 4; }, -1},
        {"rows past the height", [](NozzleBodyHead* h) { h->rows = 5; }, -1},
        {"more items than cells", [](NozzleBodyHead* h) { h->rank_items[0] = 13; }, -1},
        {"a rank of no items", [](NozzleBodyHead* h) { h->rank_items[0] = 0; }, -1},
        {"no height", [](NozzleBodyHead* h) { h->height = 0; }, 0},
        {"taller than 8191", [](NozzleBodyHead* h) { h->height = 8192; }, -1},
        {"a size wrapping 32 bits", [](NozzleBodyHead* h) { h->height = h->width = 0x8000; }, 0},
    };
    for (const Case& c : cases) {
        NozzleBodyHead head = twelve_items();
        c.change(&head);
        // The count follows the changed head, so the body's length agrees with it and the changed
        // field is what gets refused. The product is taken in 64 bits.
        const int64_t pixels = c.pixels >= 0 ? c.pixels : int64_t(head.height) * head.width;
        std::vector<uint8_t> body = body_of(head, pixels);
        body.resize(size_t(int64_t(body.size()) + c.extra));
        NozzleBodyHead read;
        // 77 is no valid rank, so finding it again afterwards shows that a refused head is not
        // copied out, even in part.
        read.ranks = 77;
        EXPECT_FALSE(decode_nozzle_body_head(body.data(), body.size(), &read)) << c.what;
        EXPECT_EQ(read.ranks, 77) << c.what;
    }
    // Beyond the body limit, whatever the head says.
    NozzleBodyHead head = twelve_items();
    // The grid still fits and the length matches the head, with 500 * 500 * 4 = 1,000,000 bytes of
    // pixels, which leaves the limit on the body's size as the reason for refusal.
    head.height = 500;
    head.width = 500;
    std::vector<uint8_t> body = body_of(head, 500 * 500);
    NozzleBodyHead read;
    EXPECT_FALSE(decode_nozzle_body_head(body.data(), body.size(), &read));
    EXPECT_FALSE(decode_nozzle_body_head(nullptr, 0, &read));
}

// ---- Library files

// The program's texts, for the name forms.
class NozzleFiles : public DefaultFolderTest {
  protected:
    // A fatal failure in here makes GoogleTest skip the test body, so the tests can rely on the
    // resource file and the tile cache being ready.
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        // Kept open for the whole test because the name forms are looked up with OktGetIndString.
        intl_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(intl_, 0);
        ASSERT_TRUE(init_tile_cache());
        clear_alert_log();
    }
    void TearDown() override
    {
        // The loaded nozzle goes first, while the library file and the tile cache are still open.
        // The cache is closed last because pictures keep their pixels in tiles.
        forget_library_nozzle();
        portfolio_file_close(g_nozzle_library.file);
        // The library state is global, so its file pointer and scale would otherwise carry over
        // into the next test.
        g_nozzle_library = NozzleLibraryState{};
        OktCloseResFile(intl_);
        close_tile_cache();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(root_ + "/" + name); }

    // A 'NOZL' file holding `name`: 3 columns of 40, 4 rows of 30, one rank
    // of 12; pixel (x, y) is the opaque y << 8 | x.
    void make_library(const uint8_t* file_name, const uint8_t* name)
    {
        // A failed ASSERT in this helper returns from the helper only, not from the test that
        // called it. Callers therefore check for themselves that the library opens.
        ASSERT_TRUE(portfolio_file_create(file_name, volume_, dir_, kNozzleLibraryFileType));
        PortfolioFile* file = portfolio_file_open(file_name, volume_, dir_);
        ASSERT_NE(file, nullptr);
        FloaterRecord* layer = layer_new_image(120, 120, kLibraryLayerTransparent);
        ASSERT_NE(layer, nullptr);
        std::vector<uint32_t> row(120);
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 120; ++x)
                row[size_t(x)] = uint32_t(y) << 8 | uint32_t(x);
            // Writes columns 0 to 120 of row y. The pixel at x 3, y 2 holds 0x00000203, so a
            // colour read back tells which pixel it came from.
            ASSERT_TRUE(tile_grid_put_row(&layer->color_plane, int16_t(y), 0, 120, row.data()));
        }
        layer->opacity = 0xFFFF;
        layer->bounds = OktRect{0, 0, 120, 120};
        // The arguments of write_library_floater carry no grid, so the description is put into the
        // global nozzle state before the call, and the earlier state is put back after it.
        const LibraryNozzleState saved = g_current_nozzle;
        g_current_nozzle.description.ranks = 1;
        g_current_nozzle.description.counts[0] = 12;
        g_current_nozzle.description.cell_height = 30;
        g_current_nozzle.description.cell_width = 40;
        g_current_nozzle.columns = 3;
        g_current_nozzle.rows = 4;
        RecordAddress address;
        // EXPECT rather than ASSERT, so that a failed write still restores the global state,
        // releases the layer and closes the file.
        EXPECT_TRUE(write_library_floater(file, layer, name, true, 0, 0, &address));
        g_current_nozzle = saved;
        release_floater(layer);
        portfolio_file_close(file);
    }

    int16_t intl_ = -1;
};

// Names are counted strings whose first byte is the length, so that byte must change with the
// text. A hex escape takes in every hex digit that follows, so a name beginning with a digit or
// with A to F would have to be split from its count.
constexpr uint8_t kLibrary[] = "\x08Test.nzl";
constexpr uint8_t kNozzle[] = "\x05Stars";

TEST_F(NozzleFiles, TheDefaultNameIsRecordedAsItsAliasExactly)
{
    // One count byte and up to 255 characters fill 256 bytes.
    uint8_t default_name[256] = {}, alias[256] = {}, out[256] = {};
    OktGetIndString(default_name, 3, kNozzleDefaultNameString);
    OktGetIndString(alias, 3, kNozzleRecordedNameString);
    ASSERT_GT(default_name[0], 0);
    ASSERT_GT(alias[0], 0);
    // Recording turns the default name into its alias and playback turns it back, so the pair must
    // stay exact inverses for this name.
    nozzle_name_for_recording(default_name, out);
    EXPECT_EQ(text_of(out), text_of(alias));
    nozzle_name_for_playback(alias, out);
    EXPECT_EQ(text_of(out), text_of(default_name)) << "no extension is set";
    // Another letter case is another name: nothing is replaced.
    std::vector<uint8_t> upper(default_name, default_name + 256);
    // Starts at 1 to leave the count byte alone.
    for (int i = 1; i <= upper[0]; ++i)
        upper[size_t(i)] = uint8_t(std::toupper(upper[size_t(i)]));
    nozzle_name_for_recording(upper.data(), out);
    EXPECT_EQ(text_of(out), text_of(upper.data()));
    const auto other = counted("Other.nzl");
    nozzle_name_for_playback(other.data(), out);
    EXPECT_EQ(text_of(out), "Other.nzl");
}

TEST_F(NozzleFiles, ALibraryNameWithAFolderPartOpensAndCreatesNothing)
{
    std::vector<uint8_t> body = body_of(twelve_items(), 120 * 120);
    // A step to the parent, a subfolder, the parent itself, an absolute path and an empty name.
    // Each is tried both as a store and as a check.
    for (const char* name : {"../Escape.nzl", "sub/Inner.nzl", "..", "/tmp/x.nzl", ""}) {
        const auto library = counted(name);
        EXPECT_FALSE(
            load_nozzle_from_library(false, library.data(), volume_, dir_, kNozzle, body.data(), body.size()))
            << name;
        EXPECT_FALSE(load_nozzle_from_library(true, library.data(), volume_, dir_, kNozzle, nullptr, 0))
            << name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(root_));
    // The first name would land beside the test folder, where the emptiness check above cannot see
    // it.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root_).parent_path() / "Escape.nzl"));
}

TEST_F(NozzleFiles, AMissingLibraryIsMadeForTheBodyAndAnItemThereIsKept)
{
    // With true as its first argument the call only reports whether the library holds the nozzle,
    // so it needs no body. With false it stores the body when the name is not there yet.
    EXPECT_FALSE(load_nozzle_from_library(true, kLibrary, volume_, dir_, kNozzle, nullptr, 0));
    EXPECT_FALSE(exists("Test.nzl")) << "a check creates nothing";

    NozzleBodyHead head = twelve_items();
    std::vector<uint8_t> body = body_of(head, 120 * 120);
    // Starts after the head and moves one pixel at a time, giving this body a colour that differs
    // from the 0x11 filling of the second body below.
    for (size_t i = kNozzleBodyHeadBytes; i < body.size(); i += 4)
        store_be32(body.data() + i, 0x00102030u);
    ASSERT_TRUE(load_nozzle_from_library(false, kLibrary, volume_, dir_, kNozzle, body.data(), body.size()));
    ASSERT_TRUE(exists("Test.nzl"));
    EXPECT_TRUE(load_nozzle_from_library(true, kLibrary, volume_, dir_, kNozzle, nullptr, 0));

    PortfolioFile* file = portfolio_file_open(kLibrary, volume_, dir_);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->header.file_type, kNozzleLibraryFileType);
    EXPECT_EQ(file->header.item_count, 1);
    // Kept to show that storing the same name again does not make the file grow.
    const int32_t blocks = file->header.block_count;
    // Closed before the next store, which opens the library by its name.
    portfolio_file_close(file);

    // The same name again changes nothing, whatever the body.
    std::vector<uint8_t> other = body_of(head, 120 * 120);
    EXPECT_TRUE(
        load_nozzle_from_library(false, kLibrary, volume_, dir_, kNozzle, other.data(), other.size()));
    file = portfolio_file_open(kLibrary, volume_, dir_);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->header.item_count, 1);
    EXPECT_EQ(file->header.block_count, blocks);
    portfolio_file_close(file);
}

TEST_F(NozzleFiles, ADamagedBodyStoresNothing)
{
    NozzleBodyHead head = twelve_items();
    // One rank too many makes the head unacceptable. The check that follows then has to report
    // that the nozzle is not there.
    head.ranks = 4;
    std::vector<uint8_t> body = body_of(head, 120 * 120);
    EXPECT_FALSE(load_nozzle_from_library(false, kLibrary, volume_, dir_, kNozzle, body.data(), body.size()));
    EXPECT_FALSE(load_nozzle_from_library(true, kLibrary, volume_, dir_, kNozzle, nullptr, 0));
}

TEST_F(NozzleFiles, TheLibraryNozzleLoadsAtTheNozzleScale)
{
    make_library(kLibrary, kNozzle);
    ASSERT_TRUE(open_nozzle_library_file(kLibrary, volume_, dir_));
    g_nozzle_library.scale = 0x8000;
    // Starting without an address makes the load search by name and fill the address in, which the
    // block check below confirms.
    RecordAddress address = kNoRecordAddress;
    ASSERT_TRUE(load_current_nozzle(kNozzle, &address));
    EXPECT_NE(address.block, -1) << "looked up by name";
    ASSERT_NE(hose_nozzle.picture, nullptr);
    // The hose points at the very record that current_nozzle returns, not at a copy, so the two
    // must be dropped together.
    EXPECT_EQ(static_cast<FloaterRecord*>(hose_nozzle.picture), current_nozzle());
    EXPECT_EQ(hose_nozzle.picture->height, 60);
    EXPECT_EQ(hose_nozzle.picture->width, 60);
    // Sizes follow the scale, 30 * 0.5 = 15 and 40 * 0.5 = 20, while the columns, rows, ranks and
    // counts stay as stored.
    EXPECT_EQ(hose_nozzle.cell_height, 15);
    EXPECT_EQ(hose_nozzle.cell_width, 20);
    EXPECT_EQ(hose_nozzle.columns, 3);
    EXPECT_EQ(hose_nozzle.rows, 4);
    EXPECT_EQ(hose_nozzle.ranks, 1);
    EXPECT_EQ(hose_nozzle.counts[0], 12);
    // The buffer has to be at least one scaled item wide, and may be wider.
    EXPECT_GE(hose_nozzle.buffer_width, 20);
    for (int16_t counter : hose_nozzle.counters)
        EXPECT_EQ(counter, 0);
}

TEST_F(NozzleFiles, ACheckOutAtTwoAndAHalfIsThreeHundredSquareWithItsNote)
{
    make_library(kLibrary, kNozzle);
    ASSERT_TRUE(open_nozzle_library_file(kLibrary, volume_, dir_));
    int32_t scale = 0;
    ASSERT_TRUE(check_out_scale_from_percent(250, &scale));
    RecordAddress address = kNoRecordAddress;
    LibraryNozzleState description;
    // The description comes back in a local variable, already scaled: 30 * 2.5 = 75 and 40 * 2.5 =
    // 100. The caller owns the picture and releases it at the end.
    DocumentRecord* picture = load_nozzle_picture(kNozzle, &address, scale, &description);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->height, 300);
    EXPECT_EQ(picture->width, 300);
    EXPECT_EQ(description.description.cell_height, 75);
    EXPECT_EQ(description.description.cell_width, 100);
    const int32_t counts[3] = {description.description.counts[0], description.description.counts[1],
                               description.description.counts[2]};
    EXPECT_EQ(nozzle_check_out_note(description.description.ranks, counts,
                                    description.description.cell_height, description.description.cell_width),
              "image hose 12 items (height 75, width 100)");
    // The resampled pixels come from the nozzle: the corner keeps its colour.
    uint32_t corner = 0;
    // Reads the single pixel at row 0, column 0. The stored nozzle has 0 << 8 | 0 there, so 0 is
    // expected.
    ASSERT_TRUE(tile_grid_get_row(&picture->color_plane, 0, 0, 1, &corner));
    EXPECT_EQ(corner, 0u);
    picture_release(picture);
}

TEST_F(NozzleFiles, ALibraryOfAnotherKindIsNotOpened)
{
    constexpr uint8_t kPatterns[] = "\x08Test.ptl";
    ASSERT_TRUE(portfolio_file_create(kPatterns, volume_, dir_, kLibraryFileTypePatterns));
    EXPECT_FALSE(open_nozzle_library_file(kPatterns, volume_, dir_));
    // A refused file must not be left behind as the current library.
    EXPECT_EQ(current_nozzle_library(), nullptr);
}

// ---- Tokens

using recorder_test::TextCase;

// "Test.nzl" (8) and "Stars" (5), each padded to even.
const TextCase kNozzleLines[] = {
    {"Change", "nozzle_change \"Test.nzl\" \"Stars\"", "00A2 0000 00000018 08546573742E6E7A6C00 055374617273",
     "nozzle_change \"Test.nzl\" \"Stars\"\n"},
    {"CheckOut", "check_out_nozzle", "012D 0000 00000008", "check_out_nozzle\n"},
};

// WithParamInterface adds the parameter to RecorderTest, which is already a fixture of its own.
class NozzleTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(NozzleTokenText, ParsesPrintsAndParsesBack)
{
    // The stored length counts the 8 header bytes too. The nozzle change has 8 + 10 + 6 = 24, or
    // 0x18: each name has a count byte, and the first gets a zero to make it even. The check-out
    // token is the header alone, so its length is 8.
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lines, NozzleTokenText, testing::ValuesIn(kNozzleLines),
                         recorder_test::text_case_name);

TEST_F(RecorderTest, NozzleTokensRefuseDamagedLinesAndPayloads)
{
    // A missing second name, a word too many after two names, and a word after a command that
    // takes none.
    for (const char* line : {"nozzle_change \"a\"", "nozzle_change \"a\" \"b\" more", "check_out_nozzle now"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
    // A name's count past the payload, a payload with bytes left over, and a
    // check-out token with a payload.
    for (const char* stored : {"00A2 0000 0000000E 05610000 01620000",
                               "00A2 0000 00000010 01610000 01620000 0000", "012D 0000 0000000A 0000"})
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

TEST_F(RecorderTest, ACheckOutTokenWithAPayloadIsRefusedAndSkippedWhole)
{
    // A check-out token carrying two bytes, then a whole one: every operation
    // refuses the first and leaves the session at the second, so that what
    // is read after it stays in step.
    const Bytes stored = hex("012D 0000 0000000A 0000 012D 0000 00000008");
    for (const ScriptOp op : {kScriptOpPrintText, kScriptOpExecute, kScriptOpDescribe}) {
        Session* session = reading(stored);
        const int32_t start = session_tell(session);
        ScriptToken header;
        ASSERT_EQ(load_script_token(stored.data(), &header), ScriptTokenStatus::Ok);
        uint8_t skipped[8];
        // The command expects the session to stand just past the header, so those 8 bytes are read
        // away after the header has been decoded from the same data.
        ASSERT_EQ(session_get_bytes(session, skipped, 8, kItemBytes), kSessionReadDone);
        EXPECT_EQ(check_out_nozzle_script_command(op, session, &header, ScriptContext{}, 0), 0) << int(op);
        // 8 header bytes and 2 of payload bring the session to the second token. Stopping at 8
        // would make the payload read as the start of a token.
        EXPECT_EQ(session_tell(session), start + 10) << int(op);
        session_close(session);
        session_free(session);
    }
}

TEST_F(RecorderTest, AScriptsNozzleScaleStaysWithinTheSlidersRange)
{
    struct Case {
        const char* value;
        int32_t scale;
    };
    // The range runs from 0x4000 (0.25) to 0x40000 (4.0). FFFF0000 is -65536 as a signed number
    // and so goes to the lower end; taken as unsigned it would go to the upper one. 0x8000 lies
    // inside and is kept.
    for (const Case c : {Case{"7FFFFFFF", 0x40000}, Case{"00000001", 0x4000}, Case{"FFFF0000", 0x4000},
                         Case{"00008000", 0x8000}}) {
        // The length 0x0C is the 8 header bytes and one 4-byte value.
        const Bytes stored = hex((std::string("0005 004B 0000000C ") + c.value).c_str());
        Session* session = reading(stored);
        ScriptToken header;
        ASSERT_EQ(load_script_token(stored.data(), &header), ScriptTokenStatus::Ok);
        uint8_t skipped[8];
        ASSERT_EQ(session_get_bytes(session, skipped, 8, kItemBytes), kSessionReadDone);
        // A value out of range is still a success: it is brought to the nearest end and the
        // command returns 1.
        EXPECT_EQ(nozzle_scale_slider_command(kScriptOpExecute, session, &header, ScriptContext{}, 0), 1)
            << c.value;
        EXPECT_EQ(nozzle_scale(), c.scale) << c.value;
        session_close(session);
        session_free(session);
    }
    // The scale outlives the test, so it is set back to 1.0 for those that run later.
    set_nozzle_scale(0x10000);
}

TEST(NozzleSlider, PrintsThreeDecimals)
{
    // The 16.16 scale is divided by 65536 for printing, so 0x8000 gives 0.500. The other two
    // values are the ends of the slider's range.
    EXPECT_EQ(nozzle_slider_line(0x8000), "nozzle_scale_slider 0.500\n");
    EXPECT_EQ(nozzle_slider_line(0x40000), "nozzle_scale_slider 4.000\n");
    EXPECT_EQ(nozzle_slider_line(0x4000), "nozzle_scale_slider 0.250\n");
}

} // namespace
} // namespace nozzle_library_test
