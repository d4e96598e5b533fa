// The hose's script commands: load_nozzle (token 114, a plain name only),
// use_brush_grid (extended 55) and add_to_mask (extended 56), and the
// nozzle scale of the Set Nozzle Scale dialog.
#include "media/hose_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brush/variant_record.h"
#include "media/nozzle.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "tests/script/recorder_fixture.h"

namespace hose_commands_test {
namespace {

using recorder_test::Bytes;
using recorder_test::ByteSink;
using recorder_test::hex;
using recorder_test::RecorderTest;
using recorder_test::TextCase;

// The name is a counted string padded to even length: "flowers.rif" (11)
// fills 12 bytes, "ab" (2) 3 and a pad.
const TextCase kHoseLines[] = {
    {"LoadNozzleEven", "load_nozzle \"flowers.rif\"", "0072 0000 00000014 0B 666C6F776572732E726966",
     "load_nozzle \"flowers.rif\"\n"},
    {"LoadNozzlePadded", "load_nozzle \"ab\"", "0072 0000 0000000C 02616200", "load_nozzle \"ab\"\n"},
    {"UseBrushGridOn", "use_brush_grid checked", "0006 0037 0000000A 0001", "use_brush_grid checked\n"},
    {"UseBrushGridOff", "use_brush_grid unchecked", "0006 0037 0000000A 0000", "use_brush_grid unchecked\n"},
    {"AddToMaskOn", "add_to_mask checked", "0006 0038 0000000A 0001", "add_to_mask checked\n"},
};

// Joins the recorder fixture to a TextCase parameter, so each entry of kHoseLines runs as a test
// of its own with a freshly set up fixture.
class HoseCommandText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(HoseCommandText, ParsesPrintsAndParsesBack)
{
    expect_text_round_trip(GetParam());
}

// The last argument builds the suffix of each test's name. gtest needs these suffixes unique, so a
// new entry in kHoseLines must carry a name of its own.
INSTANTIATE_TEST_SUITE_P(Lines, HoseCommandText, testing::ValuesIn(kHoseLines),
                         recorder_test::text_case_name);

TEST_F(RecorderTest, LoadNozzleRefusesDamagedTokens)
{
    // Three refusals: no name, a name without quotes, and a word left over after the closing
    // quote. A refused line shows as an empty byte string.
    for (const char* line : {"load_nozzle", "load_nozzle flowers", "load_nozzle \"a\" more"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
    // The length byte claims more than the payload holds, or less.
    for (const char* stored : {"0072 0000 0000000C 05616200", "0072 0000 00000010 01610000 00000000"}) {
        // The length field counts the 8-byte header. The first token has 12 - 8 = 4 payload bytes
        // but a count of 5; the second has 8 payload bytes where a count of 1 needs only 2.
        // Printing must give no text and running must return 0.
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    }
}

// A name with a folder part is never opened: the command fails before any
// file is looked for (no nozzle alert is raised).
TEST_F(RecorderTest, LoadNozzleOpensNoPath)
{
    for (const char* stored : {"0072 0000 0000000C 022E2E00",        // ".."
                               "0072 0000 0000000E 052E2E2F6574",    // "../et"
                               "0072 0000 0000000E 052F746D7078"}) { // "/tmpx"
        // Emptied in each round, so an alert raised for one name is not charged to the next.
        clear_alert_log();
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
        EXPECT_TRUE(alert_log().empty()) << stored;
    }
}

// A name as a C string and whether the name check should accept it; the test turns it into a
// counted string.
struct NameCase {
    const char* name;
    bool plain;
};

TEST(LoadNozzleName, OnlyAPlainFileNameIsAccepted)
{
    // The dot cases mark the exact limit: "." and ".." are refused as whole names, while
    // "..hidden" passes because leading dots alone do no harm. The backslash is refused like the
    // slash, wherever it stands in the name.
    const NameCase cases[] = {{"flowers.rif", true}, {"two words", true}, {"..hidden", true},
                              {"", false},           {".", false},        {"..", false},
                              {"../up", false},      {"dir/file", false}, {"back\\slash", false},
                              {"/abs", false}};
    for (const NameCase& c : cases) {
        // Builds the counted form: "flowers.rif" becomes 11 followed by its 11 characters, with no
        // terminator counted. The length must fit in one byte, so a case name can have at most 255
        // characters.
        uint8_t counted[256] = {uint8_t(std::strlen(c.name))};
        std::memcpy(counted + 1, c.name, counted[0]);
        EXPECT_EQ(nozzle_file_name_is_plain(counted), c.plain) << c.name;
    }
    // The count of 3 covers the zero in the middle. Code that treated the name as a C string would
    // see just "a" and accept it, so the check has to look at the counted bytes.
    const uint8_t with_nul[] = {3, 'a', 0, 'b'};
    EXPECT_FALSE(nozzle_file_name_is_plain(with_nul));
    EXPECT_FALSE(nozzle_file_name_is_plain(nullptr));
}

// Runs the option setters and handlers while a recording target is open on sink_, so a test can
// compare both the global hose_nozzle and the exact bytes recorded.
class HoseOptions : public RecorderTest {
  protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        // hose_nozzle is global and outlives the fixture, so the option is cleared here and again
        // in TearDown to keep one test's value out of the next.
        hose_nozzle.use_brush_grid = 0;
        target_ = recorder_test::open_recording_target(&sink_);
        ASSERT_NE(target_, nullptr);
    }
    void TearDown() override
    {
        recorder_test::close_recording_target(target_);
        hose_nozzle.use_brush_grid = 0;
        RecorderTest::TearDown();
    }
    // Runs `op` of the handler the extended id of the one token 6 names.
    uint8_t run_extended(ScriptOp op, const Bytes& stored)
    {
        Session* s = reading(stored);
        ScriptToken header;
        EXPECT_EQ(load_script_token(stored.data(), &header), ScriptTokenStatus::Ok);
        uint8_t skipped[8];
        // load_script_token parsed the header from the byte array and did not move the session.
        // Skipping the same 8 bytes here leaves the session at the payload, where the handler
        // reads its value.
        EXPECT_EQ(session_get_bytes(s, skipped, 8, kItemBytes), kSessionReadDone);
        const ScriptExtendedEntry* entry = script_extended_entry(header.aux);
        EXPECT_TRUE(entry != nullptr && entry->handler != nullptr);
        // The null test is repeated because EXPECT_TRUE does not stop the function, and the ASSERT
        // macros cannot be used in one that returns a value. A missing handler thus gives 0, which
        // the callers' comparison with 1 also reports.
        const uint8_t result = entry != nullptr && entry->handler != nullptr
                                   ? entry->handler(op, s, &header, ScriptContext{}, 0)
                                   : 0;
        session_close(s);
        session_free(s);
        return result;
    }
    ByteSink sink_;
    Session* target_ = nullptr;
};

TEST_F(HoseOptions, UseBrushGridSetsTheOptionAndRecordsIt)
{
    EXPECT_EQ(run_extended(kScriptOpExecute, hex("0006 0037 0000000A 0001")), 1);
    EXPECT_EQ(hose_nozzle.use_brush_grid, 1);
    // This setter stores and records in one call; the next one is given 7 to show that the option
    // is held as 1, not as the number passed.
    set_use_brush_grid(0);
    EXPECT_EQ(hose_nozzle.use_brush_grid, 0);
    set_use_brush_grid_refresh(7);
    EXPECT_EQ(hose_nozzle.use_brush_grid, 1);
    // Three tokens in call order: the executed command records as well, and the 7 goes out as
    // 0001. The length 0A is the 8-byte header plus a 2-byte value.
    EXPECT_EQ(sink_.got, hex("0006 0037 0000000A 0001  0006 0037 0000000A 0000  0006 0037 0000000A 0001"));
}

TEST_F(HoseOptions, AddToMaskReadsItsValueAndChangesNothing)
{
    // A return of 1 means the value was read and accepted, although neither the grid option nor
    // the recording shows a trace of it.
    EXPECT_EQ(run_extended(kScriptOpExecute, hex("0006 0038 0000000A 0001")), 1);
    EXPECT_EQ(hose_nozzle.use_brush_grid, 0);
    EXPECT_TRUE(sink_.got.empty());
}

TEST_F(HoseOptions, TheOpeningStateCarriesTheOption)
{
    // Set directly and not through set_use_brush_grid, which would record a token into sink_ and
    // spoil the check that it stays empty.
    hose_nozzle.use_brush_grid = 1;
    ByteSink one;
    Session* session = session_open(kSessionNetworkStream, 0, 0, nullptr);
    ASSERT_NE(session, nullptr);
    // The session writes into a local sink, so it is freed before that sink goes out of scope.
    session->stream = &one;
    record_brush_grid_to(session);
    session_free(session);
    EXPECT_EQ(one.got, hex("0006 0037 0000000A 0001"));
    EXPECT_TRUE(sink_.got.empty()) << "only into the one session";
    record_brush_grid_to(nullptr);
    EXPECT_EQ(sink_.got, hex("0006 0037 0000000A 0001")) << "null: every recording";
}

// OK of Set Nozzle Scale: 100 % of 40 x 60 cells is a radius of 25, set and
// recorded as parameter 105 (token 5, 16.16); without a nozzle the brush
// keeps its size and nothing is recorded.
TEST_F(HoseOptions, TheScaleSetsAndRecordsTheBrushRadiusOnlyWithANozzle)
{
    const BrushVariant saved = current_variant;
    // A marker value that differs from the results expected below, so an unwanted change would
    // show.
    current_variant.radius = 7.0f;
    EXPECT_FALSE(nozzle_scale_apply(100.0));
    EXPECT_EQ(current_variant.radius, 7.0f);
    EXPECT_TRUE(sink_.got.empty());

    DocumentRecord nozzle_picture;
    // Lends a local record as the nozzle picture, so the pointer must be withdrawn before this
    // function returns.
    hose_nozzle.picture = &nozzle_picture;
    hose_nozzle.cell_width = 40;
    hose_nozzle.cell_height = 60;
    EXPECT_TRUE(nozzle_scale_apply(100.0));
    EXPECT_EQ(current_variant.radius, 25.0f);
    // The next check builds a range of 12 bytes from the start; a shorter recording would make
    // that range run past the end.
    ASSERT_GE(sink_.got.size(), 12u);
    // 0069 is 105, 0C is the header plus a 4-byte value, and 00190000 is 25 in 16.16 (0x19 = 25).
    EXPECT_EQ(Bytes(sink_.got.begin(), sink_.got.begin() + 12), hex("0005 0069 0000000C 00190000"));
    // An absurd percentage still succeeds, with the radius held to the upper limit.
    EXPECT_TRUE(nozzle_scale_apply(1.0e9));
    EXPECT_EQ(current_variant.radius, 4000.0f);
    // TearDown resets just the grid option, so the picture pointer, the cell size and the brush
    // variant are put back here.
    hose_nozzle.picture = nullptr;
    hose_nozzle.cell_width = hose_nozzle.cell_height = 0;
    current_variant = saved;
}

// One row of the percent table: the brush diameter, the nozzle's cell size and the whole percent
// expected.
struct ScaleCase {
    double diameter;
    int32_t cell_width, cell_height, percent;
};

// round(100 x diameter / ((width + height) / 2)); 100 without a nozzle.
TEST(NozzleScale, IsTheBrushDiameterInPercentOfTheMeanCell)
{
    // For 20 on 40 x 60 the mean cell is 50, giving 40. The small diameters show the rounding: 0.3
    // gives 0.6 and so 1, while 0.2 gives 0.4 and so 0. There is no upper limit here: 500 on a
    // mean of 15 gives 3333.
    const ScaleCase cases[] = {{40.0, 40, 40, 100},  {20.0, 40, 60, 40}, {25.0, 40, 60, 50},
                               {0.5, 40, 60, 1},     {0.49, 40, 60, 1},  {0.4, 40, 60, 1},
                               {0.3, 40, 60, 1},     {0.2, 40, 60, 0},   {90.0, 0, 0, 100},
                               {500.0, 10, 20, 3333}};
    for (const ScaleCase& c : cases)
        EXPECT_EQ(nozzle_scale_percent(c.diameter, c.cell_width, c.cell_height), c.percent)
            << c.diameter << " on " << c.cell_width << " x " << c.cell_height;
}

// (width + height) x 0.25 x percent / 100, held to 0.1 .. 4000.
TEST(NozzleScale, PercentGivesTheRadiusWithinTheBrushRange)
{
    EXPECT_DOUBLE_EQ(nozzle_scale_radius(40, 60, 100.0), 25.0);
    EXPECT_DOUBLE_EQ(nozzle_scale_radius(40, 40, 50.0), 10.0);
    // Zero and negative percentages both end at the lower limit. At the other end, 4000 x 4000 at
    // 1000 % would be 8000 x 0.25 x 10 = 20000 and is cut to 4000.
    EXPECT_DOUBLE_EQ(nozzle_scale_radius(40, 60, 0.0), 0.1);
    EXPECT_DOUBLE_EQ(nozzle_scale_radius(40, 60, -20.0), 0.1);
    EXPECT_DOUBLE_EQ(nozzle_scale_radius(4000, 4000, 1000.0), 4000.0);
}

} // namespace
} // namespace hose_commands_test
