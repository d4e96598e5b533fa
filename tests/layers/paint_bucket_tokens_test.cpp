// The paint bucket's script tokens: each line's token bytes and printed
// form, the recorders' bytes, the hue bytes of seed_fill_data, damaged and
// out-of-range tokens refused, and the tokens played into a document.
#include "layers/paint_bucket_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color/current_colors.h"
#include "layers/fill_engine.h"
#include "layers/fill_source.h"
#include "layers/paint_bucket.h"
#include "materials/gradation.h"
#include "platform/okt_resources.h"
#include "raster/undo/undo_engine.h"
#include "script/player.h"
#include "script/text_form_describe.h"
#include "tests/layers/played_document_fixture.h"

namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::TextCase;

class BucketTokenText : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(BucketTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BucketTokenText,
    testing::Values(
        TextCase{"Options5", "paint_bucket_options_5 layer 1 with 2 tolerance 32 feather 16 antialias 1",
                 "010A 0000 00000012 0001 0002 0020 0010 0001",
                 "paint_bucket_options_5 layer 1 with 2 tolerance 32 feather 16 antialias 1\n"},
        // Out of its limits, a value is held to them.
        TextCase{"Options5Held",
                 "paint_bucket_options_5 layer 300 with 0 tolerance 300 feather -4 antialias 7",
                 "010A 0000 00000012 00FF 0000 00FF 0000 0001",
                 "paint_bucket_options_5 layer 255 with 0 tolerance 255 feather 0 antialias 1\n"},
        TextCase{"LimitRect", "paint_bucket_limit_rect top -5 left 0 bottom 40 right 32767",
                 "0058 0000 00000010 FFFB 0000 0028 7FFF",
                 "paint_bucket_limit_rect top -5 left 0 bottom 40 right 32767\n"},
        // Past 16 bits a number is held, not wrapped.
        TextCase{"LimitRectHeld", "paint_bucket_limit_rect top -40000 left 0 bottom 70000 right 1",
                 "0058 0000 00000010 8001 0000 7FFF 0001",
                 "paint_bucket_limit_rect top -32767 left 0 bottom 32767 right 1\n"},
        TextCase{"Click3", "paint_bucket_click_3 x 12 y -7", "0075 0000 0000000C 000C FFF9",
                 "paint_bucket_click_3 x 12 y -7\n"},
        TextCase{"Options3", "paint_bucket_options_3 layer 1 with 3", "0074 0000 0000000C 0001 0003",
                 "paint_bucket_options_3 layer 1 with 3\n"},
        TextCase{"Options", "paint_bucket_options what 4 with 2 direction 7",
                 "0033 0000 0000000E 0004 0002 0007", "paint_bucket_options what 4 with 2 direction 7\n"},
        TextCase{"OptionsHeld", "paint_bucket_options what 99 with 21 direction 9",
                 "0033 0000 0000000E 0014 0014 0008", "paint_bucket_options what 20 with 20 direction 8\n"},
        TextCase{"Click", "paint_bucket_click x -32768 y 32767", "0034 0000 0000000C 8000 7FFF",
                 "paint_bucket_click x -32768 y 32767\n"},
        TextCase{"MaskThreshold", "mask_threshold_slider 50 percent", "0005 0032 0000000C 00008000",
                 "mask_threshold_slider 50 percent\n"}),
    recorder_test::text_case_name);

// seed_fill_data's stored form: six words, the wraps byte, the hue bytes and
// a pad byte (278 bytes in all).
Bytes seed_fill_bytes(const int16_t (&words)[6], uint8_t wraps, int first_taken, int last_taken, bool inside)
{
    Bytes out = hex("004B 0000 00000116");
    for (int16_t w : words) {
        out.push_back(uint8_t(uint16_t(w) >> 8));
        out.push_back(uint8_t(w));
    }
    out.push_back(wraps);
    for (int hue = 0; hue < 256; ++hue) {
        const bool in_range = hue >= first_taken && hue <= last_taken;
        out.push_back(in_range == inside ? 1 : 0);
    }
    out.push_back(0);
    return out;
}

// With "wraps" the hues below min and from max up are taken; without, min
// to max.
TEST_F(BucketTokenText, SeedFillDataBuildsTheHueBytes)
{
    const int16_t words[6] = {5, 250, 10, 200, 20, 220};
    struct Case {
        const char* line;
        Bytes stored;
        const char* printed;
    };
    const Case cases[] = {
        {"seed_fill_data hue min 5 max 250 wraps saturation min 10 max 200 value min 20 max 220",
         seed_fill_bytes(words, 1, 5, 249, false),
         "seed_fill_data hue min 5 max 250 wraps saturation min 10 max 200 value min 20 max 220\n"},
        {"seed_fill_data hue min 5 max 250 saturation min 10 max 200 value min 20 max 220",
         seed_fill_bytes(words, 0, 5, 250, true),
         "seed_fill_data hue min 5 max 250 saturation min 10 max 200 value min 20 max 220\n"},
    };
    for (const Case& c : cases) {
        const Bytes parsed = parse_line(c.line);
        ASSERT_EQ(parsed.size(), 278u) << c.line;
        EXPECT_EQ(parsed, c.stored) << c.line;
        const std::string printed = print_tokens(parsed);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(parse_line(printed.substr(0, printed.size() - 1)), c.stored);
    }
    // Every value is held to 0..255.
    const Bytes held =
        parse_line("seed_fill_data hue min -3 max 999 saturation min 0 max 0 value min 0 max 300");
    const int16_t held_words[6] = {0, 255, 0, 0, 0, 255};
    EXPECT_EQ(held, seed_fill_bytes(held_words, 0, 0, 255, true));
}

TEST_F(BucketTokenText, BadLinesWriteNothing)
{
    for (const char* line :
         {"paint_bucket_options_5 layer 1 with 2 tolerance 32 feather 16", "paint_bucket_click x 1",
          "paint_bucket_click_3 x 1 y 2 z 3", "paint_bucket_limit_rect top 1 left 2 bottom 3 rite 4",
          "paint_bucket_options what 1 with 2", "paint_bucket_options_3 layer x with 1",
          "seed_fill_data hue min 5 max 250 value min 0 max 1 saturation min 0 max 1",
          "seed_fill_data hue min 5 max 250 wrap saturation min 0 max 1 value min 0 max 1",
          "mask_threshold_slider 50"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

// A token of another length is refused, and printing goes no further.
TEST_F(BucketTokenText, DamagedTokensAreRefused)
{
    std::vector<std::string> stored = {
        "0033 0000 0000000C 0000 0000",
        "0033 0000 00000010 0000 0000 0000 0000",
        "0034 0000 0000000A 0000",
        "0034 0000 0000000E 0000 0000 0000",
        "0058 0000 0000000E 0000 0000 0000",
        "0058 0000 00000012 0000 0000 0000 0000 0000",
        "0074 0000 0000000A 0000",
        "0075 0000 00000010 0000 0000 0000 0000",
        "010A 0000 00000010 0000 0000 0000 0000",
        "010A 0000 00000014 0000 0000 0000 0000 0000 0000",
        "000E 0000 00000012 00000000 0000 0000 0000",
        "0005 0032 0000000A 0000",
    };
    stored.push_back("004B 0000 00000114" + std::string(268 * 2, '0'));
    for (const std::string& s : stored)
        EXPECT_EQ(print_tokens(hex(s.c_str())), "") << s;
}

// Token 14 has no text line: it is passed over, and what follows prints.
TEST_F(BucketTokenText, TheRectangleFillHasNoLine)
{
    EXPECT_EQ(
        print_tokens(hex("000E 0001 00000014 00FF8040 0001 0002 001E 0028 0075 0000 0000000C 0001 0002")),
        "paint_bucket_click_3 x 1 y 2\n");
}

// The recorders write the bytes the text form reads back.
class BucketTokenRecorders : public recorder_test::RecordingTest {};

TEST_F(BucketTokenRecorders, RecordPrintAndParseBack)
{
    record_paint_bucket_options_5(1, 2, 32, 16, 1);
    record_paint_bucket_limit_rect(OktRect{-5, 0, 40, 60});
    record_paint_bucket_click_3(12, 7);
    record_paint_bucket_options_3(0, 3);
    record_paint_bucket_options(4, 2, 7);
    record_paint_bucket_click(-3, 9);
    const char* const tokens[] = {
        "010A 0000 00000012 0001 0002 0020 0010 0001",
        "0058 0000 00000010 FFFB 0000 0028 003C",
        "0075 0000 0000000C 000C 0007",
        "0074 0000 0000000C 0000 0003",
        "0033 0000 0000000E 0004 0002 0007",
        "0034 0000 0000000C FFFD 0009",
    };
    Bytes expected;
    for (const char* t : tokens) {
        const Bytes b = hex(t);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    ASSERT_EQ(recorded_.got, expected);
    const std::string printed = print_tokens(recorded_.got);
    EXPECT_EQ(printed, "paint_bucket_options_5 layer 1 with 2 tolerance 32 feather 16 antialias 1\n"
                       "paint_bucket_limit_rect top -5 left 0 bottom 40 right 60\n"
                       "paint_bucket_click_3 x 12 y 7\n"
                       "paint_bucket_options_3 layer 0 with 3\n"
                       "paint_bucket_options what 4 with 2 direction 7\n"
                       "paint_bucket_click x -3 y 9\n");
    size_t start = 0;
    for (const char* t : tokens) {
        const size_t end = printed.find('\n', start);
        EXPECT_EQ(parse_line(printed.substr(start, end - start)), hex(t));
        start = end + 1;
    }
}

// ---- Played

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0x00FF0000u;

// A white 40 x 60 document, red as the current colour, the bucket's
// settings as at start, and a recording target for what playing records.
class BucketTokensPlayed : public recorder_test::PlayedDocumentTest {
  protected:
    void SetUp() override
    {
        PlayedDocumentTest::SetUp();
        init_color_slots();
        store_slot_color(true, kRed);
        reset_bucket();
        target_ = recorder_test::open_recording_target(&recorded_);
    }
    void TearDown() override
    {
        recorder_test::close_recording_target(target_);
        reset_bucket();
        PlayedDocumentTest::TearDown();
    }
    static void reset_bucket()
    {
        set_paint_bucket_mode(kWhatToFillColor);
        set_fill_source(kFillSourceColor);
        set_bucket_tolerance(32 << 16);
        set_bucket_color_feather(0);
        toggle_bucket_antialias(1);
        bucket_area_kind = kBucketColorRegion;
        script_limit_set = 0;
    }
    bool play_line(const char* line)
    {
        const Bytes bytes = parse_line(line);
        EXPECT_FALSE(bytes.empty()) << line;
        return run(kScriptOpExecute, bytes) != 0;
    }
    int count_filled()
    {
        int n = 0;
        for (int16_t y = 0; y < 40; ++y)
            for (int16_t x = 0; x < 60; ++x)
                n += (canvas_at(x, y) & 0x00FFFFFFu) == kRed ? 1 : 0;
        return n;
    }

    Session* target_ = nullptr;
    recorder_test::ByteSink recorded_;
};

// Each payload item has its descriptor, at its place, with its label.
std::vector<ParamDescriptor> g_bucket_described;

TEST_F(BucketTokensPlayed, DescribesEachItemWithItsLabel)
{
    struct Case {
        const char* stored;
        std::vector<int16_t> labels;
        std::vector<int32_t> offsets;
    };
    const Case cases[] = {
        {"010A 0000 00000012 0001 0002 0020 0010 0001", {268, 271, 407, 408, 409}, {0, 2, 4, 6, 8}},
        {"0033 0000 0000000E 0004 0002 0007", {284, 271, 289}, {0, 2, 4}},
        {"0075 0000 0000000C 000C FFF9", {275, 276}, {0, 2}},
        {"0058 0000 00000010 FFFB 0000 0028 7FFF", {82, 83, 84, 85}, {0, 2, 4, 6}},
        {"0074 0000 0000000C 0001 0003", {268, 271}, {0, 2}},
    };
    for (const Case& c : cases) {
        g_bucket_described.clear();
        describe_walk() = DescribeWalk{};
        describe_walk().row = [](const ParamDescriptor& d, int32_t) { g_bucket_described.push_back(d); };
        describe_walk().depth = 1;
        describe_walk().opened[1] = 1;
        const Bytes bytes = hex(c.stored);
        Session* s = reading(bytes);
        ScriptToken header{};
        ASSERT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone);
        const int32_t start = session_tell(s);
        EXPECT_EQ(script_token_entry(header.id)->handler(kScriptOpDescribe, s, &header, ScriptContext{}, 0),
                  1);
        session_close(s);
        session_free(s);
        describe_walk() = DescribeWalk{};
        ASSERT_EQ(g_bucket_described.size(), c.labels.size()) << c.stored;
        for (size_t i = 0; i < c.labels.size(); ++i) {
            const ParamDescriptor& d = g_bucket_described[i];
            uint8_t label[256] = {0};
            OktGetIndString(label, kParamLabelList, c.labels[i]);
            EXPECT_GT(label[0], 0) << c.labels[i];
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.label + 1), d.label[0]),
                      std::string(reinterpret_cast<const char*>(label + 1), label[0]))
                << c.stored;
            EXPECT_EQ(d.kind, kDescribeShortRange);
            EXPECT_EQ(d.position, start + c.offsets[i]) << c.stored;
        }
    }
}

// The settings a played 266 carries go through the setters, and 266 is
// recorded again with them; tolerance 300 read from text is 255.
TEST_F(BucketTokensPlayed, Options5SetsTheSettingsAndRecordsThem)
{
    script_limit_set = 1;
    ASSERT_TRUE(play_line("paint_bucket_options_5 layer 1 with 3 tolerance 300 feather 16 antialias 0"));
    EXPECT_EQ(what_to_fill, kWhatToFillMaskThreshold);
    EXPECT_EQ(get_fill_source(), kFillSourceWeave);
    EXPECT_EQ(fill_state.tolerance, 255);
    EXPECT_EQ(bucket_tolerance_fixed, 255 << 16);
    EXPECT_EQ(fill_state.feather, 16);
    EXPECT_EQ(fill_state.fill_threshold, 255 + 16);
    EXPECT_EQ(fill_state.anti_alias, 0);
    EXPECT_EQ(script_limit_set, 0);
    EXPECT_EQ(recorded_.got, hex("010A 0000 00000012 0001 0003 00FF 0010 0000"));
}

// A binary token with a value the settings cannot hold is refused before
// anything changes.
TEST_F(BucketTokensPlayed, OutOfRangeValuesAreRefused)
{
    for (const char* stored : {
             "010A 0000 00000012 0002 0000 0020 0000 0001", // what to fill 2
             "010A 0000 00000012 0000 0004 0020 0000 0001", // source 4
             "010A 0000 00000012 0000 0000 0100 0000 0001", // tolerance 256
             "010A 0000 00000012 0000 0000 0020 FFFF 0001", // feather -1
             "010A 0000 00000012 0000 0000 0020 0000 0002", // anti-alias 2
             "0074 0000 0000000C 0002 0000",                // what to fill 2
             "0074 0000 0000000C 0000 FFFF",                // source -1
             "0033 0000 0000000E 0015 0000 0000",           // what 21
             "0033 0000 0000000E 0000 0000 0009",           // direction 9
             "0058 0000 00000010 8000 0000 0001 0001",      // top -32768
             "0075 0000 0000000C 8000 0000",                // x -32768
         })
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    EXPECT_EQ(what_to_fill, kWhatToFillColor);
    EXPECT_EQ(get_fill_source(), kFillSourceColor);
    EXPECT_EQ(fill_state.tolerance, 32);
    EXPECT_EQ(fill_state.anti_alias, 1);
    EXPECT_EQ(script_limit_set, 0);
    EXPECT_TRUE(recorded_.got.empty());
}

// The old options: what to fill, the area kind and the source by the old
// codes, and the gradation's angle by the direction.
TEST_F(BucketTokensPlayed, OldOptionsMapTheirCodes)
{
    struct Case {
        int16_t what;
        BucketAreaKind kind;
        int16_t what_to_fill_after;
    };
    const Case kinds[] = {
        {0, kBucketColorRegion, kWhatToFillColor},
        {1, kBucketRectSelection, kWhatToFillColor},
        {2, kBucketSelection, kWhatToFillColor},
        {3, kBucketWholeTarget, kWhatToFillColor},
        {4, kBucketMaskThreshold, kWhatToFillMaskThreshold},
        {20, kBucketWholeTarget, kWhatToFillColor},
    };
    for (const Case& c : kinds) {
        set_paint_bucket_mode(kWhatToFillColor);
        apply_old_bucket_options(c.what, 0, kBucketDirectionKeep);
        EXPECT_EQ(bucket_area_kind, c.kind) << c.what;
        EXPECT_EQ(what_to_fill, c.what_to_fill_after) << c.what;
    }
    const int16_t sources[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 0}, {20, 0}};
    for (const auto& s : sources) {
        apply_old_bucket_options(0, s[0], kBucketDirectionKeep);
        EXPECT_EQ(get_fill_source(), s[1]) << s[0];
    }
    const int32_t angles[8] = {0x19220, 0x25b30, 0x32440, 0x3ed50, 0x4b660, 0x57f70, 0, 0xc910};
    for (int16_t d = 0; d < 8; ++d) {
        set_current_gradation_angle(0x12345);
        apply_old_bucket_options(0, 0, d);
        EXPECT_EQ(current_gradation_angle(), angles[d]) << d;
    }
    set_current_gradation_angle(0x12345);
    script_limit_set = 1;
    recorded_.got.clear();
    ASSERT_TRUE(play_line("paint_bucket_options what 0 with 0 direction 8"));
    EXPECT_EQ(current_gradation_angle(), 0x12345) << "direction 8 leaves the angle";
    EXPECT_EQ(script_limit_set, 0);
    EXPECT_EQ(recorded_.got, hex("0033 0000 0000000E 0000 0000 0008"));
}

// The gradation chosen by the old options is the two-colour one, type 0, order 0.
TEST_F(BucketTokensPlayed, OldOptionsWithTheGradationMakeTheTwoColourOne)
{
    apply_old_bucket_options(0, 2, 1);
    ASSERT_NE(current_gradation_head(), nullptr);
    EXPECT_EQ(current_gradation_type(), 0);
    EXPECT_EQ(current_gradation_head()->order, 0);
    EXPECT_EQ(current_gradation_head()->angle, 0x25b30);
    EXPECT_EQ(get_fill_source(), kFillSourceGradation);
}

// Replaying paint_bucket_click after paint_bucket_options with what 3 fills
// the whole layer.
TEST_F(BucketTokensPlayed, OldClickAfterWhatThreeFillsTheWholeLayer)
{
    // A line across the canvas that a colour region would stop at.
    for (int16_t y = 0; y < 40; ++y) {
        uint32_t black = 0xFF000000u;
        ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, 30, 1, &black));
    }
    ASSERT_TRUE(play_line("paint_bucket_options what 3 with 0 direction 8"));
    recorded_.got.clear();
    ASSERT_TRUE(play_line("paint_bucket_click x 5 y 5"));
    EXPECT_EQ(count_filled(), 40 * 60);
    EXPECT_EQ(canvas_at(59, 39) >> 24, 0xFFu) << "the canvas keeps its mask bytes";
    EXPECT_EQ(recorded_.got, hex("0034 0000 0000000C 0005 0005"));
}

// paint_bucket_options_3 with source 1 fills with the colour, not the
// gradation; it clears the tolerance, feather and anti-alias integers.
TEST_F(BucketTokensPlayed, OldOptionsSourceOneFillsWithTheColour)
{
    ASSERT_TRUE(play_line("paint_bucket_options_3 layer 0 with 1"));
    EXPECT_EQ(get_fill_source(), kFillSourceColor);
    EXPECT_EQ(fill_state.tolerance, 0);
    EXPECT_EQ(fill_state.feather, 0);
    EXPECT_EQ(fill_state.anti_alias, 0);
    EXPECT_EQ(bucket_tolerance_fixed, 32 << 16) << "the slider's copy stays";
    EXPECT_EQ(recorded_.got, hex("0074 0000 0000000C 0000 0000"));
    bucket_area_kind = kBucketColorRegion;
    ASSERT_TRUE(play_line("paint_bucket_click x 10 y 10"));
    EXPECT_EQ(canvas_at(10, 10) & 0x00FFFFFFu, kRed);
    EXPECT_EQ(count_filled(), 40 * 60);
}

// A limit from token 88 holds the old click's flood fill, clipped to the
// target; one past the target is the target.
TEST_F(BucketTokensPlayed, TheScriptLimitHoldsTheOldClick)
{
    ASSERT_TRUE(play_line("paint_bucket_limit_rect top 0 left 0 bottom 10 right 10"));
    EXPECT_EQ(script_limit_set, 1);
    EXPECT_EQ(fill_state.fill_limit, (OktRect{0, 0, 10, 10}));
    bucket_area_kind = kBucketColorRegion;
    ASSERT_TRUE(play_line("paint_bucket_click x 2 y 2"));
    EXPECT_EQ(count_filled(), 100);
    EXPECT_EQ(canvas_at(9, 9) & 0x00FFFFFFu, kRed);
    EXPECT_EQ(canvas_at(10, 9), kWhite);

    ASSERT_TRUE(play_line("paint_bucket_limit_rect top -5 left -5 bottom 1000 right 1000"));
    EXPECT_EQ(fill_state.fill_limit, (OktRect{-5, -5, 1000, 1000})) << "kept as played";
    ASSERT_TRUE(play_line("paint_bucket_click x 30 y 30"));
    EXPECT_EQ(fill_state.fill_limit, (OktRect{0, 0, 40, 60}));
    EXPECT_EQ(count_filled(), 40 * 60);
}

// The current click token plays a scripted click: the limit of token 88
// clipped to the target, the point clamped into it, and 117 recorded.
TEST_F(BucketTokensPlayed, TheClickTokenFillsWithinTheScriptLimit)
{
    ASSERT_TRUE(play_line("paint_bucket_limit_rect top -20 left -20 bottom 10 right 10"));
    ASSERT_TRUE(play_line("paint_bucket_click_3 x 3 y 3"));
    EXPECT_EQ(count_filled(), 100);
    EXPECT_EQ(recorded_.got, hex("0058 0000 00000010 FFEC FFEC 000A 000A"
                                 "0075 0000 0000000C 0003 0003"));
    // Options clear the limit; a point past the canvas is held to its edge.
    ASSERT_TRUE(play_line("paint_bucket_options_5 layer 0 with 0 tolerance 0 feather 0 antialias 0"));
    ASSERT_TRUE(play_line("paint_bucket_click_3 x 500 y -4"));
    EXPECT_EQ(count_filled(), 40 * 60);
}

// With a player that maps coordinates, the limit, the clicks and the
// rectangle are mapped before use, and recorded as mapped.
TEST_F(BucketTokensPlayed, PlayedCoordinatesFollowThePlayersMapping)
{
    ScriptPlayer player;
    player.map_to_selection = 1;
    player.mapping.scaleX = 2 << 16;
    player.mapping.scaleY = 2 << 16;
    const ScriptContext context{nullptr, &player};
    ASSERT_TRUE(
        play(script_cmd_paint_bucket_limit_rect, hex("0058 0000 00000010 0001 0002 0003 0004"), context));
    EXPECT_EQ(fill_state.fill_limit, (OktRect{2, 4, 6, 8}));
    EXPECT_EQ(recorded_.got, hex("0058 0000 00000010 0002 0004 0006 0008"));
    recorded_.got.clear();
    script_limit_set = 0;
    bucket_area_kind = kBucketColorRegion;
    ASSERT_TRUE(play(script_cmd_paint_bucket_click, hex("0034 0000 0000000C 0003 0004"), context));
    EXPECT_EQ(recorded_.got, hex("0034 0000 0000000C 0006 0008"));
    ASSERT_TRUE(
        play(script_cmd_fill_rect_token, hex("000E 0000 00000014 0000FF00 0000 0000 0001 0001"), context));
    EXPECT_EQ(canvas_at(1, 1), 0xFF00FF00u);
    EXPECT_EQ(canvas_at(2, 2) & 0x00FFFFFFu, kRed);
}

// The mask threshold and its 8-bit form; a value past the slider's range is
// held to it.
TEST_F(BucketTokensPlayed, MaskThresholdTakesTheSliderValue)
{
    ASSERT_TRUE(play(script_mask_threshold_slider, parse_line("mask_threshold_slider 50 percent")));
    EXPECT_EQ(mask_threshold_16, 0x8000);
    EXPECT_EQ(fill_state.mask_threshold, 127);
    EXPECT_EQ(recorded_.got, hex("0005 0032 0000000C 00008000"));
    ASSERT_TRUE(play(script_mask_threshold_slider, hex("0005 0032 0000000C 00020000")));
    EXPECT_EQ(mask_threshold_16, 0x10000);
    EXPECT_EQ(fill_state.mask_threshold, 255);
}

// seed_fill_data is read and changes nothing.
TEST_F(BucketTokensPlayed, SeedFillDataIsOnlyRead)
{
    ASSERT_TRUE(
        play_line("seed_fill_data hue min 5 max 250 wraps saturation min 0 max 255 value min 0 max 255"));
    EXPECT_TRUE(recorded_.got.empty());
    EXPECT_EQ(count_filled(), 0);
}

// Token 14 fills the part of its rectangle inside the document, each pixel
// keeping its mask byte, as one undo step.
TEST_F(BucketTokensPlayed, TheRectangleFillKeepsToTheDocument)
{
    ASSERT_EQ(run(kScriptOpExecute, hex("000E 0000 00000014 00FF0000 FFF6 FFF6 0005 0005")), 1);
    EXPECT_EQ(canvas_at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(canvas_at(4, 4), 0xFFFF0000u);
    EXPECT_EQ(canvas_at(5, 4), kWhite);
    EXPECT_EQ(canvas_at(4, 5), kWhite);
    EXPECT_EQ(count_filled(), 25);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(canvas_at(0, 0), kWhite);
    // Wholly outside: nothing.
    ASSERT_EQ(run(kScriptOpExecute, hex("000E 0000 00000014 00FF0000 0064 0064 00C8 00C8")), 1);
    EXPECT_EQ(count_filled(), 0);
}

} // namespace
