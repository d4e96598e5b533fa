// The weave commands: thread sizes from the sliders, the fibre switch, the
// colours traded with the colour set, the weaving-draft token in its stored
// and text forms, and what each command records.
#include "materials/weave_commands.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "color/color_set_commands.h"
#include "color/color_set_file.h"
#include "color/color_set_palette.h"
#include "materials/weave_edit_dialog.h"
#include "materials/weave_record.h"
#include "platform/okt_resources.h"
#include "script/player.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/silent_alerts.h"

namespace weave_commands_test {

using namespace recorder_test;

// The recording target, the current weave (the default one) and the
// localized strings the read-outs format.
class WeaveCommandTest : public RecordingTest {
  protected:
    // The base fixture comes first, since the commands tested here record into the target it sets
    // up. Each test then gets a fresh weave, because the commands edit the current one in place.
    void SetUp() override
    {
        RecordingTest::SetUp();
        intl_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(intl_, 0);
        set_current_weave(new_weave());
        ASSERT_NE(current_weave(), nullptr);
        // The slider values are global and outlive a weave, so values left by an earlier test
        // would otherwise change the sizes computed here.
        weave_sliders() = WeaveSliders{};
        // No set with changes to save: making a new one asks nothing.
        color_set_free(color_set());
        color_set().changed = 0;
    }
    // The weave and the colour set are global as well, so they are emptied before the base fixture
    // is taken down. The flag is cleared so that freeing the set leaves no unsaved changes behind.
    void TearDown() override
    {
        set_current_weave(nullptr);
        color_set_free(color_set());
        color_set().changed = 0;
        OktCloseResFile(intl_);
        RecordingTest::TearDown();
    }
    // Valid only while a weave is current: after set_current_weave(nullptr) a test must not call
    // it.
    WeaveRecord& weave() { return *current_weave(); }
    // Returns what was recorded since the last call and empties the buffer, so each check sees
    // only the tokens of the commands just before it. Calling it without using the result drops
    // what the preparation recorded.
    Bytes take_recorded()
    {
        Bytes out = recorded_.got;
        recorded_.got.clear();
        return out;
    }
    int16_t intl_ = -1;
};

// ---- Thread sizes from the sliders

struct ThreadCase {
    const char* name;
    // Both are 16.16 fixed-point numbers: 6 << 16 is a scale of six pixels, and 0x8000 is a
    // thickness of one half.
    int32_t scale, thickness;
    // Width and gap together make the pitch, the scale rounded to whole pixels.
    int16_t width, gap;
};

// The width is taken from the scale before rounding: 2.5 * 0.5 = 1.25 gives 1, where the rounded
// pitch of 3 would give 1.5 and so 2. The gap is what is left of the pitch, 3 - 1 = 2.
const ThreadCase kThreadCases[] = {
    {"HalfOfSix", 6 << 16, 0x8000, 3, 3},
    // 0.3 pixels rounds to 0: one pixel is the thinnest thread.
    {"ThinnestThread", 6 << 16, 0x0CCD, 1, 5},
    {"WholePitch", 4 << 16, 0x10000, 4, 0},
    // 2.5 rounds up to a pitch of 3; 1.25 rounds down to 1.
    {"RoundedPitch", 0x28000, 0x8000, 1, 2},
    // Out of range: a scale below 1 is 1, a thickness is kept within 0..1,
    // so the gap never goes negative.
    {"ScaleBelowOne", 0x4000, 0x8000, 1, 0},
    {"NegativeScale", -(5 << 16), 0x8000, 1, 0},
    {"ThicknessAboveOne", 6 << 16, 0x30000, 6, 0},
    {"NegativeThickness", 6 << 16, -0x8000, 1, 5},
};

class WeaveThreadSize : public testing::TestWithParam<ThreadCase> {};

TEST_P(WeaveThreadSize, FromScaleAndThickness)
{
    const ThreadCase& c = GetParam();
    const WeaveThread thread = weave_thread_from_slider(c.scale, c.thickness);
    EXPECT_EQ(thread.width, c.width);
    EXPECT_EQ(thread.gap, c.gap);
}

INSTANTIATE_TEST_SUITE_P(Cases, WeaveThreadSize, testing::ValuesIn(kThreadCases),
                         [](const testing::TestParamInfo<ThreadCase>& param_info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the case names are written without blanks.
                             return std::string(param_info.param.name);
                         });

// The plain setters only store a slider value; the calls ending in from_slider resize the threads
// and record. The horizontal sliders drive the warp and the vertical ones the weft.
TEST_F(WeaveCommandTest, ReleasingASliderSizesTheThreadsAndRecordsItsValue)
{
    set_weave_h_thickness(0x8000);
    set_weave_h_scale(6 << 16);
    set_weave_h_scale_from_slider();
    EXPECT_EQ(weave().warp_width, 3);
    EXPECT_EQ(weave().warp_gap, 3);
    EXPECT_EQ(weave().modified, 1);
    // A token is a 16-bit code, a 16-bit parameter number, a 32-bit length that counts its own
    // 8-byte header, and the value. Here 8 + 4 = 12 (0C), and 00060000 is a scale of 6. Only the
    // released slider is recorded, not the thickness set before it.
    EXPECT_EQ(take_recorded(), hex("0005 0043 0000000C 00060000"));
    // The thickness slider keeps the pitch.
    set_weave_h_thickness(0x0CCD);
    set_weave_h_thickness_from_slider();
    // 0x0CCD is about 0.05, and 6 * 0.05 = 0.3 rounds to 0, which is raised to one pixel. The gap
    // takes the other 5, so the pitch stays 6.
    EXPECT_EQ(weave().warp_width, 1);
    EXPECT_EQ(weave().warp_gap, 5);
    EXPECT_EQ(take_recorded(), hex("0005 0045 0000000C 00000CCD"));
    // The scale slider keeps the ratio: a quarter of 8.
    set_weave_v_thickness(0x4000);
    set_weave_v_scale(8 << 16);
    set_weave_v_scale_from_slider();
    EXPECT_EQ(weave().weft_height, 2);
    EXPECT_EQ(weave().weft_gap, 6);
    EXPECT_EQ(take_recorded(), hex("0005 0044 0000000C 00080000"));
    // The sizes come out the same as before, yet releasing the slider still records its own
    // parameter.
    set_weave_v_thickness_from_slider();
    EXPECT_EQ(take_recorded(), hex("0005 0046 0000000C 00004000"));
    // The horizontal threads were left alone.
    EXPECT_EQ(weave().warp_width, 1);
}

// The opposite direction to the test above: the scale is width plus gap, and the thickness is
// width divided by that sum.
TEST_F(WeaveCommandTest, SlidersFollowAWeaveThatBecomesCurrent)
{
    weave().warp_width = 3;
    weave().warp_gap = 1;
    weave().weft_height = 1;
    weave().weft_gap = 4;
    sync_weave_sliders();
    EXPECT_EQ(weave_sliders().h_scale, 4 << 16);
    // 3 / (3 + 1) = 0.75, which is 0xC000.
    EXPECT_EQ(weave_sliders().h_thickness, 0xC000);
    EXPECT_EQ(weave_sliders().v_scale, 5 << 16);
    // 1 / 5 of 65,536 is 13,107.2; the fraction is dropped, giving 13,107 or 0x3333.
    EXPECT_EQ(weave_sliders().v_thickness, 0x3333);
}

TEST_F(WeaveCommandTest, WithoutAWeaveTheCommandsChangeAndRecordNothing)
{
    // From here on no weave is current. The commands have to notice that themselves, and the two
    // that return a result have to answer false.
    set_current_weave(nullptr);
    set_weave_h_scale(6 << 16);
    set_weave_h_scale_from_slider();
    toggle_weaving_fiber_type(1);
    EXPECT_FALSE(get_weave_color_set());
    EXPECT_FALSE(put_color_set_in_weave());
    record_weaving_draft();
    // One check after the whole series covers the commands above, since anything they recorded
    // would still be in the buffer.
    EXPECT_TRUE(take_recorded().empty());
    // The slider keeps its value for the next weave.
    EXPECT_EQ(weave_sliders().h_scale, 6 << 16);
}

TEST_F(WeaveCommandTest, TheFibreSwitchChangesTheTypeOnceAndRecordsIt)
{
    toggle_weaving_fiber_type(1);
    EXPECT_EQ(weave().fiber_type, kWeaveShaded);
    EXPECT_EQ(take_recorded(), hex("0006 0047 0000000A 0001"));
    // Setting the type it already has is not a change, so no second token may appear.
    toggle_weaving_fiber_type(1);
    EXPECT_TRUE(take_recorded().empty());
    // Any other value than 0 is the shaded fibre, never a type that draws nothing.
    weave().fiber_type = kWeaveFlat;
    // The 7 is recorded as 1, the value actually used, as the first of the two tokens checked at
    // the end shows.
    toggle_weaving_fiber_type(7);
    EXPECT_EQ(weave().fiber_type, kWeaveShaded);
    toggle_weaving_fiber_type(0);
    EXPECT_EQ(weave().fiber_type, kWeaveFlat);
    EXPECT_EQ(take_recorded(), hex("0006 0047 0000000A 0001 0006 0047 0000000A 0000"));
}

TEST_F(WeaveCommandTest, ReadOutsAreThreadsTimesPitch)
{
    // 400 threads of 3 pixels each way.
    EXPECT_EQ(weave_rows_text(), "Rows: 1200");
    // Columns are counted across the warp and rows across the weft, so the change to the warp gap
    // below moves only this figure.
    EXPECT_EQ(weave_columns_text(), "Columns: 1200");
    weave().warp_gap = 2;
    // A gap of 2 makes the pitch 4 instead of 3, and 400 * 4 = 1600.
    EXPECT_EQ(weave_columns_text(), "Columns: 1600");
}

// ---- Colours and the colour set

std::string entry_name(int32_t index)
{
    return color_set_entry_name(color_set(), index);
}

// An index with no entry is reported as a failure of the calling test. The check is not a fatal
// one because those can't be used in a function that returns a value.
uint32_t entry_rgb(int32_t index)
{
    ColorSetEntry entry;
    EXPECT_TRUE(color_set_entry(color_set(), index, &entry));
    return entry.rgb;
}

TEST_F(WeaveCommandTest, GetColorMakesASetOfTheWeavesColourSymbols)
{
    ASSERT_TRUE(get_weave_color_set());
    // The default weave has an all-K warp and an all-W weft, so two symbols remain, the warp's
    // first. The count is fatal because the entries are read by index next.
    ASSERT_EQ(color_set().count, 2);
    EXPECT_EQ(entry_name(0), "K");
    EXPECT_EQ(entry_rgb(0), 0x000000u);
    EXPECT_EQ(entry_name(1), "W");
    EXPECT_EQ(entry_rgb(1), 0xFFFFFFu);
    // Only the command's own parameter is recorded, not the steps it made.
    EXPECT_EQ(take_recorded(), hex("0006 0049 0000000A 0000"));
}

TEST_F(WeaveCommandTest, GetColorTakesSymbolsInOrderOnceAndSkipsThoseWithoutAColour)
{
    // r is R; "." (a symbol of no colour) and Z (not in the colour
    // alphabet) have no entry of the table and are left out.
    weave().warp.color_pattern = "RrGKr";
    weave().weft.color_pattern = "GZY";
    // The patterns were changed as plain text, so the weave has to be compiled again before the
    // command is tried on them.
    ASSERT_TRUE(recompile_weave(weave()));
    ASSERT_TRUE(get_weave_color_set());
    // The warp gives R, G and K, its two r counting as the R already taken. The weft adds only Y,
    // since G is known and Z has no colour, which makes four.
    ASSERT_EQ(color_set().count, 4);
    const char* names[] = {"R", "G", "K", "Y"};
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x000000, 0xFFFF00};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(entry_name(i), names[i]);
        EXPECT_EQ(entry_rgb(i), colours[i]);
    }
}

TEST_F(WeaveCommandTest, PutColorGivesEachSymbolTheColourOfTheSwatchNamedForIt)
{
    ASSERT_TRUE(new_color_set(false));
    const struct {
        const char* name;
        uint32_t rgb;
    } swatches[] = {
        {"red wine", 0x722F37}, {"Kohl", 0x101010}, {"zinc", 0x445566}, {".", 0x777777}, {"", 0x888888}};
    for (const auto& s : swatches) {
        uint8_t counted[32];
        // The name is turned into a length byte and its characters, so the unnamed swatch becomes
        // a single 0 byte. The buffer leaves room for 31 characters.
        counted[0] = uint8_t(std::strlen(s.name));
        std::memcpy(counted + 1, s.name, counted[0]);
        ASSERT_TRUE(append_color_set_entry(counted, s.rgb, s.rgb, false));
    }
    uint32_t before[kWeaveColorCount];
    // A copy of the whole table, so that the entries no swatch names can be shown to be untouched
    // and not just the two changed ones to be right.
    std::memcpy(before, weave().color_table, sizeof before);
    // Drops whatever making the set and adding the swatches recorded, so the last check sees the
    // command alone. Clearing the flag below serves the same end for `modified`.
    take_recorded();
    weave().modified = 0;
    ASSERT_TRUE(put_color_set_in_weave());
    // A lower-case r is the symbol R (entry 2), K is entry 0; zinc, "." and
    // the unnamed swatch have no symbol of the alphabet and change nothing.
    EXPECT_EQ(weave().color_table[2], 0x722F37u);
    EXPECT_EQ(weave().color_table[0], 0x101010u);
    for (int i = 0; i < kWeaveColorCount; ++i) {
        if (i != 0 && i != 2) {
            EXPECT_EQ(weave().color_table[i], before[i]) << i;
        }
    }
    // The warp's colours are looked up again: the warp is all K.
    EXPECT_EQ(weave().warp.colors[0], 0x101010u);
    EXPECT_EQ(weave().modified, 1);
    EXPECT_EQ(take_recorded(), hex("0006 0048 0000000A 0000"));
}

TEST_F(WeaveCommandTest, PutColorNeedsAColourSet)
{
    // An empty set is not the same as having none: it is freed here, and the command must refuse
    // without recording.
    color_set_free(color_set());
    EXPECT_FALSE(put_color_set_in_weave());
    EXPECT_TRUE(take_recorded().empty());
}

// ---- The slider, fibre and colour lines

const TextCase kParameterTexts[] = {
    {"HScale", "h_scale_slider 6", "0005 0043 0000000C 00060000", "h_scale_slider 6\n"},
    {"VScale", "v_scale_slider 12", "0005 0044 0000000C 000C0000", "v_scale_slider 12\n"},
    {"HThick", "h_thick_slider 50 percent", "0005 0045 0000000C 00008000", "h_thick_slider 50 percent\n"},
    {"VThick", "v_thick_slider 25 percent", "0005 0046 0000000C 00004000", "v_thick_slider 25 percent\n"},
    {"Shaded", "fiber_type checked", "0006 0047 0000000A 0001", "fiber_type checked\n"},
    {"Flat", "fiber_type unchecked", "0006 0047 0000000A 0000", "fiber_type unchecked\n"},
    {"GetColor", "get_color", "0006 0049 0000000A 0000", "get_color\n"},
    {"PutColor", "put_color", "0006 0048 0000000A 0000", "put_color\n"},
};

// RecorderTest is already a test class, so the parameter comes in through the interface alone;
// TestWithParam would bring in a second test base.
class WeaveParameterText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// Each case gives a line, the token it must become and the line that token must print as. "50
// percent", for example, is stored as 0x8000 and has to come back as 50.
TEST_P(WeaveParameterText, ParsePrintAndParseAgain)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lines, WeaveParameterText, testing::ValuesIn(kParameterTexts), text_case_name);

// Runs one parameter token through its handler without a player: it reads the 8-byte header, finds
// the handler and hands it the session, which then stands at the value. A header that can't be
// read, or a parameter without a handler, gives 0, the same as a refusal by the handler.
uint8_t run_parameter(Session* s, ScriptOp op)
{
    ScriptToken header;
    uint8_t bytes[8];
    if (session_get_bytes(s, bytes, 8, kItemBytes) != kSessionReadDone ||
        load_script_token(bytes, &header) != ScriptTokenStatus::Ok)
        return 0;
    // Only the low byte of the number selects the entry, and either the entry or its handler may
    // be absent, so both are tested before the call.
    const ScriptExtendedEntry* entry = script_extended_entry(header.aux & 0xFF);
    const uint8_t result = entry != nullptr && entry->handler != nullptr
                               ? entry->handler(op, s, &header, ScriptContext{}, 0)
                               : uint8_t(0);
    // The handler's answer is already held in `result`, since the session is closed and freed
    // before returning.
    session_close(s);
    session_free(s);
    return result;
}

TEST_F(RecorderTest, WeaveParameterLinesThatDoNotMatchAreRefused)
{
    // The lines cover a negative percentage, a missing "percent", an unknown word, a value after a
    // command that takes none, and a missing number. Refusal shows as an empty token.
    for (const char* line : {"h_thick_slider -5 percent", "h_thick_slider 5", "fiber_type shaded",
                             "get_color 1", "put_color now", "v_scale_slider"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
    // A value of the wrong width is refused.
    EXPECT_EQ(run_parameter(reading(hex("0006 0047 0000000C 00000001")), kScriptOpPrintText), 0);
}

TEST_F(WeaveCommandTest, ReplayedSliderValuesAreClampedAsTheSliderWould)
{
    // 0x1000 is a sixteenth of a pixel and is raised to 1.0. The step still answers 1, so an
    // out-of-range value is corrected and not refused.
    EXPECT_EQ(run_parameter(reading(hex("0005 0043 0000000C 00001000")), kScriptOpExecute), 1);
    EXPECT_EQ(weave_sliders().h_scale, 0x10000);
    // A thickness of 5.0 is brought down to 1.0, which keeps the weft gap checked below from going
    // negative.
    EXPECT_EQ(run_parameter(reading(hex("0005 0046 0000000C 00050000")), kScriptOpExecute), 1);
    EXPECT_EQ(weave_sliders().v_thickness, 0x10000);
    // The scale was clamped to 1, so the pitch is one pixel: the thread takes it and the gap is 0.
    EXPECT_EQ(weave().warp_width + weave().warp_gap, 1);
    EXPECT_GE(weave().weft_gap, 0);
    EXPECT_EQ(run_parameter(reading(hex("0006 0047 0000000A 0001")), kScriptOpExecute), 1);
    EXPECT_EQ(weave().fiber_type, kWeaveShaded);
}

// ---- The weaving draft

// The default weave's draft: warp and weft "1-8 -> 400" (10 characters, n
// = 12), the colours "K -> 400" and "W -> 400" (8, n = 10), and the twill
// of mask 11 shifted by one from treadle to treadle.
std::string default_draft_hex()
{
    // The header's length 0x43C is 1,084, the whole token with its own 8 bytes. The texts follow
    // in the order warp, weft, warp colours, weft colours.
    std::string out = "007B 0000 0000043C";
    // The count 000C covers 10 characters, the closing 0 and one byte of padding that makes it
    // even.
    out += " 000C 312D38202D3E20343030 0000";
    out += " 000C 312D38202D3E20343030 0000";
    out += " 000A 4B202D3E20343030 0000";
    out += " 000A 57202D3E20343030 0000";
    return out;
}

// Mask 11 is 1 + 2 + 8, so bits 0, 1 and 3 are set. The second modulo is needed because C++ keeps
// the sign: for treadle 7 and shaft 0, -7 % 8 is -7, and adding 8 gives 1, a raised shaft. Treadle
// 7 thus raises shafts 7, 0 and 2.
uint8_t twill(int treadle, int shaft)
{
    // Treadle 0 raises shafts 0, 1 and 3 (mask 11); each next treadle the
    // same shafts moved up by one, wrapping within eight.
    const int k = ((shaft - treadle) % 8 + 8) % 8;
    return (k == 0 || k == 1 || k == 3) ? 1 : 0;
}

Bytes default_draft_bytes()
{
    Bytes out = hex(default_draft_hex().c_str());
    // The tie-up is stored as a full 32 x 32 square with one row per treadle, although the default
    // weave uses only the first 8 x 8; the rest must be written as zeros.
    for (int t = 0; t < 32; ++t)
        for (int s = 0; s < 32; ++s)
            out.push_back(t < 8 && s < 8 ? twill(t, s) : 0);
    return out;
}

TEST_F(WeaveCommandTest, TheDraftTokenHoldsTheTextsAndTheWholeTieUp)
{
    record_weaving_draft();
    const Bytes token = take_recorded();
    // 8 + 8 + 1,024 + 12 + 12 + 10 + 10.
    ASSERT_EQ(token.size(), 1084u);
    EXPECT_EQ(token, default_draft_bytes());
}

TEST(WeavingDraftBytes, TextsAreCutToTheSlotAndPaddedToAnEvenLength)
{
    WeavingDraft draft;
    draft.texts = {std::string(1500, '1'), "", "K", "KW"};
    // The very last byte is set, so a tie-up copied too short would show in the comparison below.
    draft.tieup[1023] = 1;
    const std::vector<uint8_t> payload = encode_weaving_draft(draft);
    // 1,023 characters and the 0 (1,024), "" (2: the 0 and a pad), "K" (2),
    // "KW" (4: the 0 and a pad), and the tie-up.
    ASSERT_EQ(payload.size(), 2 + 1024 + 2 + 2 + 2 + 2 + 2 + 4 + 1024u);
    // Lengths are stored high byte first: 1,024 is 0x0400, so the bytes are 04 and 00. The first
    // text starts at byte 2 and its closing 0 is byte 2 + 1023.
    EXPECT_EQ(payload[0], 0x04);
    EXPECT_EQ(payload[1], 0x00);
    EXPECT_EQ(payload[2 + 1023], 0);
    WeavingDraft back;
    ASSERT_TRUE(decode_weaving_draft(payload.data(), payload.size(), back));
    EXPECT_EQ(back.texts[0], std::string(1023, '1'));
    EXPECT_EQ(back.texts[1], "");
    EXPECT_EQ(back.texts[2], "K");
    EXPECT_EQ(back.texts[3], "KW");
    EXPECT_EQ(back.tieup, draft.tieup);
    // Encoding the decoded draft again must give the same bytes: the cut to 1,023 characters
    // happens once, and nothing more is lost on a second pass.
    EXPECT_EQ(encode_weaving_draft(back), payload);
}

struct DamagedDraft {
    const char* name;
    const char* items; // hex, followed by the 1,024-byte tie-up unless `no_tieup`
    // How many bytes are added after the items. A complete tie-up is 1,024, so 1,023 and 1,025
    // stand for one too few and one too many.
    int tieup_bytes;
};

// A good item is a length and a text ending in 0, such as 0002 3100 for "1". Each row breaks one
// rule, and most of them do so after items that are in order by themselves.
const DamagedDraft kDamagedDrafts[] = {
    {"LengthPastTheEnd", "0002 3100 0002 3100 0002 3100 7FFF 31", 1024},
    {"NoZeroInTheItem", "0002 3132 0002 3100 0002 3100 0002 3100", 1024},
    {"EmptyItem", "0000 0002 3100 0002 3100 0002 3100", 1024},
    {"ShortTieUp", "0002 3100 0002 3100 0002 3100 0002 3100", 1023},
    {"BytesAfterTheTieUp", "0002 3100 0002 3100 0002 3100 0002 3100", 1025},
    {"ThreeTexts", "0002 3100 0002 3100 0002 3100", 0},
    {"HalfALength", "0002 3100 0002 3100 0002 3100 00", 0},
};

class WeavingDraftDamaged : public testing::TestWithParam<DamagedDraft> {};

// The marker sits in the first text, the one a decoder filling the draft as it reads would
// overwrite before it met damage further on. The draft may change only once the whole payload has
// proved good.
TEST_P(WeavingDraftDamaged, IsRefusedAndLeavesTheDraftAsItWas)
{
    Bytes payload = hex(GetParam().items);
    payload.resize(payload.size() + size_t(GetParam().tieup_bytes), 1);
    WeavingDraft draft;
    draft.texts[0] = "kept";
    EXPECT_FALSE(decode_weaving_draft(payload.data(), payload.size(), draft));
    EXPECT_EQ(draft.texts[0], "kept");
}

INSTANTIATE_TEST_SUITE_P(Payloads, WeavingDraftDamaged, testing::ValuesIn(kDamagedDrafts),
                         [](const testing::TestParamInfo<DamagedDraft>& param_info) {
                             return std::string(param_info.param.name);
                         });

// Builds a complete draft around eight tie-up lines. Each row must bring its own indent and line
// end, since the rows are joined as they are; this lets a test pass in a malformed one.
std::string draft_text(const char* rows[8])
{
    std::string text = "weaving_draft\n"
                       "warp_pattern \"1-4\"\n"
                       "weft_pattern \"4-1\"\n"
                       "warp_color_pattern \"KW\"\n"
                       "weft_color_pattern \"R\"\n";
    for (int i = 0; i < 8; ++i)
        text += rows[i];
    return text + "end_weaving_draft\n";
}

TEST_F(WeaveCommandTest, TheDraftPrintsAndReadsBackByteForByte)
{
    record_weaving_draft();
    const Bytes token = take_recorded();
    const std::string printed = print_tokens(token);
    std::string expected = "weaving_draft\n"
                           "warp_pattern \"1-8 -> 400\"\n"
                           "weft_pattern \"1-8 -> 400\"\n"
                           "warp_color_pattern \"K -> 400\"\n"
                           "weft_color_pattern \"W -> 400\"\n";
    // Only the first 8 x 8 of the tie-up is printed. Reading back still gives the identical token
    // here because the default weave has zeros everywhere else.
    for (int t = 0; t < 8; ++t) {
        expected += "  tieup " + std::to_string(t) + ":";
        for (int s = 0; s < 8; ++s)
            expected += " " + std::to_string(twill(t, s));
        expected += "\n";
    }
    expected += "end_weaving_draft\n";
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(import_text(printed), token);
}

TEST_F(RecorderTest, DraftTieUpRowsGoWhereTheirNumbersSay)
{
    const char* rows[8] = {"  tieup 7: 1 0 0 0 0 0 0 1\n", "  tieup 0: 1 1 0 0 0 0 0 0\n",
                           "  tieup 3: 0 0 0 1 0 0 0 0\n", "  tieup 3: 0 0 0 0 0 0 1 0\n",
                           "  tieup 1: 0 1 0 0 0 0 0 0\n", "  tieup 2: 0 0 1 0 0 0 0 0\n",
                           "  tieup 4: 0 0 0 0 1 0 0 0\n", "  tieup 5: 0 0 0 0 0 1 0 0\n"};
    const Bytes token = import_text(draft_text(rows));
    ASSERT_FALSE(token.empty());
    WeavingDraft draft;
    // The decoder takes the payload alone, so the 8 bytes of the token header are skipped and
    // taken off the length.
    ASSERT_TRUE(decode_weaving_draft(token.data() + 8, token.size() - 8, draft));
    EXPECT_EQ(draft.texts[0], "1-4");
    EXPECT_EQ(draft.texts[1], "4-1");
    EXPECT_EQ(draft.texts[2], "KW");
    EXPECT_EQ(draft.texts[3], "R");
    // The tie-up is a flat array of 32 columns to a row, so (7, 7) is byte 7 * 32 + 7 = 231, even
    // though the text gives only eight values per line.
    const auto at = [&](int row, int column) { return draft.tieup[size_t(row) * 32 + size_t(column)]; };
    EXPECT_EQ(at(7, 0), 1);
    EXPECT_EQ(at(7, 7), 1);
    EXPECT_EQ(at(0, 1), 1);
    // The second line for row 3 replaced the first; row 6 was never named
    // and stays all zero, as do the columns past the eighth.
    EXPECT_EQ(at(3, 3), 0);
    EXPECT_EQ(at(3, 6), 1);
    for (int column = 0; column < 32; ++column)
        EXPECT_EQ(at(6, column), 0) << column;
    for (int row = 0; row < 32; ++row)
        for (int column = 8; column < 32; ++column)
            EXPECT_EQ(at(row, column), 0);
}

TEST_F(RecorderTest, DraftLinesThatDoNotMatchRefuseTheImport)
{
    // The same line for row 0 is used in all eight places. Repeating a row is allowed, so in the
    // loop below the one bad line is the only cause for a refusal.
    const std::string good = "  tieup 0: 1 0 0 0 0 0 0 0\n";
    const struct {
        const char* name;
        const char* line; // replaces the first tie-up line
    } bad[] = {
        {"WrongKeyword", "  tie 0: 1 0 0 0 0 0 0 0\n"},
        {"MissingColon", "  tieup 0 1 0 0 0 0 0 0 0\n"},
        {"ColonAfterABlank", "  tieup 0 : 1 0 0 0 0 0 0 0\n"},
        {"TextAfterTheValues", "  tieup 0: 1 0 0 0 0 0 0 0 1\n"},
        {"TooFewValues", "  tieup 0: 1 0 0\n"},
    };
    for (const auto& b : bad) {
        const char* rows[8] = {b.line,       good.c_str(), good.c_str(), good.c_str(),
                               good.c_str(), good.c_str(), good.c_str(), good.c_str()};
        EXPECT_TRUE(import_text(draft_text(rows)).empty()) << b.name;
    }
    const char* rows[8] = {good.c_str(), good.c_str(), good.c_str(), good.c_str(),
                           good.c_str(), good.c_str(), good.c_str(), good.c_str()};
    // The control case: eight good lines do import, which shows that the refusals come from the
    // changes and not from the frame around them.
    EXPECT_FALSE(import_text(draft_text(rows)).empty());
    std::string unquoted = draft_text(rows);
    // Four characters, the two letters with their quotes, are replaced by the bare letters.
    unquoted.replace(unquoted.find("\"KW\""), 4, "KW");
    EXPECT_TRUE(import_text(unquoted).empty());
    std::string unended = draft_text(rows);
    // Erasing from this position on removes the end line and everything after it, so the import
    // runs out of text inside the draft.
    unended.erase(unended.find("end_weaving_draft"));
    EXPECT_TRUE(import_text(unended).empty());
    EXPECT_TRUE(parse_line("weaving_draft extra").empty());
}

TEST_F(WeaveCommandTest, ReplayingADraftRebuildsTheWeaveAndRecordsItAgain)
{
    const char* rows[8] = {"  tieup 0: 1 0 0 0 0 0 0 0\n", "  tieup 1: 0 1 0 0 0 0 0 0\n",
                           "  tieup 2: 0 0 1 0 0 0 0 0\n", "  tieup 3: 0 0 0 1 0 0 0 0\n",
                           "  tieup 4: 0 0 0 0 1 0 0 0\n", "  tieup 5: 0 0 0 0 0 1 0 0\n",
                           "  tieup 6: 0 0 0 0 0 0 1 0\n", "  tieup 7: 0 0 0 0 0 0 0 1\n"};
    const Bytes token = import_text(draft_text(rows));
    ASSERT_FALSE(token.empty());
    // Cleared first, so the flag found set further down must come from replaying the draft.
    weave().modified = 0;
    EXPECT_EQ(run(kScriptOpExecute, token), 1);
    EXPECT_EQ(weave().warp.pattern, "1-4");
    EXPECT_EQ(weave().weft.pattern, "4-1");
    // "1-4" stands for four threads, 1 to 4, and "4-1" for the same four in reverse, while the
    // colour pattern "KW" is two long. These lengths show that the weave was compiled and not just
    // given new texts.
    EXPECT_EQ(weave().warp.length, 4);
    EXPECT_EQ(weave().weft.length, 4);
    EXPECT_EQ(weave().warp.color_length, 2);
    // The rows form a diagonal, so a set cell on it and an empty one beside it show that the
    // tie-up was taken over as well.
    EXPECT_EQ(weave().tieup[2][2], 1);
    EXPECT_EQ(weave().tieup[0][1], 0);
    EXPECT_EQ(weave().modified, 1);
    // Replaying records the draft again, and the bytes must equal the token that was played.
    EXPECT_EQ(take_recorded(), token);
    // Without a weave the token is read and passed over.
    set_current_weave(nullptr);
    // The step answers 1 even though there is nothing to change, so a script doesn't stop here for
    // want of a weave.
    EXPECT_EQ(run(kScriptOpExecute, token), 1);
    EXPECT_TRUE(take_recorded().empty());
}

TEST_F(RecorderTest, DamagedDraftTokensFailTheirStep)
{
    // A header longer than any draft, and one whose items run short.
    for (const char* stored : {"007B 0000 00002000 0002 3100", "007B 0000 00000010 0002 3100 0002 3100"}) {
        // The first length, 0x2000, is 8,192, where a default draft has 1,084. The second, 0x10,
        // is 16: the header and two four-byte items, with two texts and the tie-up lacking.
        // Printing and executing both have to answer 0.
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    }
}

} // namespace weave_commands_test
