// Posterize on the effect frame: its level table, the canvas through an oval
// selection, a layer's transparency, a mask channel, one undo step, a
// cancel that leaves nothing, and token 23 in both forms.
#include "effects/posterize.h"

#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "effects/effect_frame.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "raster/dither_tables.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "tests/color/current_mask_fixture.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "toolkit/user_abort.h"

namespace posterize_test {
namespace {

using namespace floater_drops_test;

// Compares the effect with a reference that looks each colour byte up in the level table, after
// checking the table itself. The runs cover a plain canvas, a soft-edged selection, a layer's
// transparency and a mask channel; others check that a cancelled run or one without a usable
// target leaves the picture, the undo lists and the recording alone. The fixture builds a 500 by
// 300 document and resets the shared level count, cancel flag and alert log around each test. The
// token cases then cover text, stored bytes and refusals.
constexpr int16_t kHeight = 300, kWidth = 500;

// The three colours follow different slopes, so swapped channels or coordinates would show. Pixel
// (10, 20) is red 90, green 60, blue 10, or 0xFF5A3C0A.
uint32_t colour_at(int32_t x, int32_t y)
{
    return 0xFF000000u | (uint32_t(x * 7 + y) & 0xFF) << 16 | (uint32_t(y * 3) & 0xFF) << 8 |
           uint32_t(x & 0xFF);
}

// Inside the oval the canvas's mask byte is 0 (selected), outside 255, on a
// soft rim 128.
uint32_t oval_weight(int32_t x, int32_t y)
{
    // The half added to each coordinate measures from the pixel's centre, which makes the oval
    // symmetric about the line between columns 249 and 250. It spans columns 50 to 449 and rows 50
    // to 249.
    const double dx = (x - 250 + 0.5) / 200.0, dy = (y - 150 + 0.5) / 100.0;
    const double r = dx * dx + dy * dy;
    // r is the squared distance, so no root is needed; the soft rim is the band from 0.9 to 1.0.
    return r < 0.9 ? 0 : r < 1.0 ? 128 : 255;
}

// The reference for one pixel: the table is applied to red, green and blue, and the top byte
// passes through.
uint32_t posterized(uint32_t p, int levels)
{
    uint8_t table[256];
    posterize_build_table(table, int16_t(levels));
    return (p & 0xFF000000u) | uint32_t(table[(p >> 16) & 0xFF]) << 16 |
           uint32_t(table[(p >> 8) & 0xFF]) << 8 | table[p & 0xFF];
}

TEST(PosterizeTable, HoldsEvenlySpacedLevels)
{
    uint8_t table[256];
    posterize_build_table(table, 8);
    // Each level covers 32 inputs. Level i is i x 255 / 7 with the fraction dropped: level 2 is
    // 72.86 and gives 72, level 6 is 218.57 and gives 218.
    const uint8_t eight[] = {0, 36, 72, 109, 145, 182, 218, 255};
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], eight[i / 32]) << i;
    posterize_build_table(table, 2);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], i < 128 ? 0 : 255) << i;
    // 255 levels: 255 distinct values, each within one level of its input.
    posterize_build_table(table, 255);
    // With 256 inputs and 255 distinct results, exactly one value occurs twice.
    std::set<int> distinct(table, table + 256);
    EXPECT_EQ(distinct.size(), 255u);
    for (int i = 0; i < 256; ++i)
        ASSERT_LE(std::abs(table[i] - i), 1) << i;
    // One level would divide by zero: it runs as two.
    uint8_t one[256];
    posterize_build_table(one, 1);
    posterize_build_table(table, 2);
    EXPECT_TRUE(std::equal(one, one + 256, table));
}

// Gives each test a filled document, and offers helpers that read a record's pixels back and run
// the effect at a given level count.
class PosterizeTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(kHeight, kWidth, 0);
        fill(document_, colour_at);
        ASSERT_TRUE(dither_tables_init());
        clear_alert_log();
        // A cancel flag left set by an earlier test must not reach the runs here.
        user_cancelled = 0;
        saved_levels_ = posterize_levels;
    }
    void TearDown() override
    {
        posterize_levels = saved_levels_;
        // The transparency test points the document at a member of this fixture. The pointer is
        // cleared before the base class takes the document down and before that member goes away.
        document_->current_channel = nullptr;
        user_cancelled = 0;
        clear_alert_log();
        FloaterDropsTest::TearDown();
    }
    std::vector<uint32_t> plane(FloaterRecord* record)
    {
        return read_plane(&record->color_plane, record->height, record->width);
    }
    void run(int16_t levels)
    {
        // The effect reads its level count from this shared variable, so it is set before the
        // call; TearDown restores the old value.
        posterize_levels = levels;
        posterize(1);
    }
    int16_t saved_levels_ = 8;
    // Held by the fixture and not by the test body, because the document keeps a plain pointer to
    // it until TearDown.
    ChannelNode transparency_;
};

TEST_F(PosterizeTest, TheCanvasIsOneStepLabelledAndRecordedAsToken23)
{
    const std::vector<uint32_t> before = plane(document_);
    run(4);
    const std::vector<uint32_t> after = plane(document_);
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], posterized(before[i], 4)) << i;
    // One run gives one undo step, whose label is the same token number that is recorded. Undo and
    // redo are then compared over the whole plane.
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_newest_record()->label, kPosterizeToken);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kPosterizeToken});
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(plane(document_), before);
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(plane(document_), after);
}

// Mask byte 255 keeps the pixel, 0 takes the posterized value, the rim mixes;
// the selection byte itself stays.
TEST_F(PosterizeTest, AnOvalSelectionMixesThroughTheMask)
{
    // The oval goes into the top byte of each canvas pixel, where the selection is kept; the
    // colours stay as they were.
    fill(document_,
         [](int32_t x, int32_t y) { return (colour_at(x, y) & 0x00FFFFFFu) | oval_weight(x, y) << 24; });
    document_->has_selection = 1;
    document_->marquee_traced = 1;
    // The bounds, in the order top, left, bottom, right, enclose the oval exactly: rows 50 to 249
    // and columns 50 to 449.
    document_->marquee_bounds = OktRect{50, 50, 250, 450};
    const std::vector<uint32_t> before = plane(document_);
    run(2);
    const std::vector<uint32_t> after = plane(document_);
    int rim = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            const uint32_t weight = oval_weight(x, y);
            const uint32_t changed = posterized(before[i], 2);
            ASSERT_EQ(after[i] >> 24, before[i] >> 24);
            // Fully selected and fully unselected pixels must match exactly.
            if (weight == 0)
                ASSERT_EQ(after[i], changed) << x << "," << y;
            else if (weight == 255)
                ASSERT_EQ(after[i], before[i]) << x << "," << y;
            else {
                ++rim;
                // On the rim each colour byte has to lie between its old and its posterized value;
                // the exact mix is left open.
                for (int s = 0; s < 24; s += 8) {
                    const int g = int(after[i] >> s & 0xFF), a = int(before[i] >> s & 0xFF),
                              b = int(changed >> s & 0xFF);
                    ASSERT_GE(g, std::min(a, b));
                    ASSERT_LE(g, std::max(a, b));
                }
            }
        }
    // Guards against a selection without a rim, in which case the mixing check above would never
    // have run.
    EXPECT_GT(rim, 100);
}

TEST_F(PosterizeTest, TheTransparencyChannelChangesOnlyTheTopByte)
{
    // Transparency rises by 4 per column and reaches 128 at column 32, so both results of a
    // two-level run occur in the layer.
    FloaterRecord* layer = add_layer(&document_->floaters, 10, 20, 40, 60, [](int32_t x, int32_t y) {
        return uint32_t(x * 4) << 24 | uint32_t(0x010203 * (y + 1));
    });
    ASSERT_NE(layer, nullptr);
    layer->selected = 1;
    set_current_floater(document_, layer);
    // A channel of this kind, with the layer as its owner, makes the run work on the layer's
    // transparency instead of its colours.
    transparency_.kind = kChannelKindUnused;
    transparency_.owner = layer;
    document_->current_channel = &transparency_;
    const std::vector<uint32_t> before = plane(layer);
    run(2);
    const std::vector<uint32_t> after = plane(layer);
    // With two levels a top byte below 128 becomes 0 and the others 255, while the colour bytes
    // stay.
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], ((before[i] >> 24) < 128 ? 0u : 0xFF000000u) | (before[i] & 0x00FFFFFFu)) << i;
    EXPECT_EQ(undo_newest_record()->selection_step, 1) << "marked as a mask step";
}

TEST_F(PosterizeTest, AMaskChannelIsPosterizedAndTheColoursStay)
{
    // Sums above 255 are stored modulo 256: at (100, 14) the value is 128 and becomes 255, at
    // (100, 80) it is 260, stored as 4, and becomes 0.
    MaskRecord* mask = color_test::add_current_document_mask(document_, kWidth, kHeight,
                                                             [](int32_t x, int32_t y) { return x + 2 * y; });
    const std::vector<uint32_t> colours = plane(document_);
    run(2);
    std::vector<uint8_t> row(kWidth);
    for (int16_t y = 0; y < kHeight; ++y) {
        mask_read_row(mask, y, 0, kWidth, row.data());
        for (int32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(row[size_t(x)], ((x + 2 * y) & 0xFF) < 128 ? 0 : 255) << x << "," << y;
    }
    EXPECT_EQ(plane(document_), colours);
}

// Escape during the run: the picture, the step to undo, the step to redo and
// the recording are as before it.
TEST_F(PosterizeTest, ACancelLeavesPictureUndoRedoAndRecordingAsBefore)
{
    // Two runs and one undo leave one step on each list, so the cancelled run has both an undo
    // step and a redo step that it could damage.
    run(8);
    UndoRecord* earlier = undo_newest_record();
    run(4);
    const std::vector<uint32_t> four = plane(document_);
    ASSERT_TRUE(undo_perform(0));
    ASSERT_EQ(list_count(&document_->redo_list), 1);
    // Emptied here so that the check after the cancel sees just what the cancelled run recorded.
    clear_recorded_tokens();
    const std::vector<uint32_t> before = plane(document_);
    // The effect runs to its end inside the call, so the key press and release are queued
    // beforehand for the run to find.
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true));
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, false));
    run(3);
    EXPECT_EQ(plane(document_), before);
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_newest_record(), earlier) << "the earlier step is still the newest";
    ASSERT_EQ(list_count(&document_->redo_list), 1) << "the undone step is still there to redo";
    EXPECT_TRUE(recorded_tokens().empty());
    EXPECT_EQ(user_cancelled, 0);
    // Counting the redo step is not enough; it must still produce the four-level picture.
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(plane(document_), four);
}

TEST_F(PosterizeTest, AGroupOrNoDocumentChangesAndRecordsNothing)
{
    // A group is made the current item, and the second run has no front document at all. Neither
    // may change the canvas.
    FloaterRecord* group =
        add_record<FloaterRecord>(&document_->floaters, kFloaterGroup, OktRect{0, 0, 10, 10});
    group->selected = 1;
    set_current_floater(document_, group);
    const std::vector<uint32_t> before = plane(document_);
    run(4);
    g_front_document = nullptr;
    run(4);
    g_front_document = document_;
    EXPECT_EQ(plane(document_), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded_tokens().empty());
}

using namespace recorder_test;

// clang-format off
const TextCase kTextCases[] = {
    {"Eight", "posterize levels 8", "0017 0000 0000000A 0008", "posterize levels 8\n"},
    {"Most", "posterize levels 255", "0017 0000 0000000A 00FF", "posterize levels 255\n"},
    {"One", "posterize levels 1", "0017 0000 0000000A 0001", "posterize levels 1\n"},
};
// clang-format on

class PosterizeTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// A level count of 1 stays 1 in the token and in the text; it is the table that treats it as two.
TEST_P(PosterizeTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, PosterizeTokenText, testing::ValuesIn(kTextCases), text_case_name);

TEST_F(RecorderTest, PosterizeTextIsClampedAndDamagedTokensRefused)
{
    // Numbers out of range are clamped to 1..255 when the text is parsed, while a missing keyword
    // or a trailing word makes the whole line fail.
    EXPECT_EQ(parse_line("posterize levels 300"), hex("0017 0000 0000000A 00FF"));
    EXPECT_EQ(parse_line("posterize levels 0"), hex("0017 0000 0000000A 0001"));
    EXPECT_TRUE(parse_line("posterize 8").empty());
    EXPECT_TRUE(parse_line("posterize levels 8 more").empty());
    // A sound token has 10 bytes, the 8-byte header and a 2-byte level. The first of these is two
    // bytes too long, the second has no level.
    for (const char* stored : {"0017 0000 0000000C 0008 0000", "0017 0000 00000008"}) {
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpDescribe, hex(stored)), 0) << stored;
    }
    const ScriptTokenEntry* entry = script_token_entry(kPosterizeToken);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->registration_flags, kPosterizeTokenFlags);
}

} // namespace
} // namespace posterize_test
