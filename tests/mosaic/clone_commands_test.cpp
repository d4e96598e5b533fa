// The clone commands and their script forms: the clone values 78 to 81 as
// 16-bit parameters, their refusals, the toggles' flags and states, and the
// clone point tokens that have no payload to play.
#include "mosaic/clone_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "brush/variant_record.h"
#include "mosaic/clone_mapping.h"
#include "script/command_dispatch.h"
#include "script/state_binding.h"
#include "script/state_groups.h"
#include "tests/script/recorder_fixture.h"
#include "tests/script/state_binding_fakes.h"

namespace {

using namespace recorder_test;

class CloneCommandsTest : public RecordingTest {
  protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        saved_variant_ = current_variant;
        current_variant.clone_flags = 0;
        clear_state_bindings();
        for (int id : {0, 92, 104, 247}) {
            controls_.push_back(std::make_unique<LoggingControl>(log_, std::to_string(id)));
            bind_state_object(true, id, controls_.back().get());
        }
    }
    void TearDown() override
    {
        clear_state_bindings();
        set_clone_type(saved_variant_.clone_type, 1); // the transform class too
        current_variant = saved_variant_;
        RecordingTest::TearDown();
    }

    // Plays the one extended-value token of `stored` through its id's handler.
    bool play_value(const Bytes& stored)
    {
        Session* s = reading(stored);
        ScriptToken header;
        EXPECT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone);
        const ScriptExtendedEntry* entry = script_extended_entry(header.aux & 0xFF);
        const bool ok = entry != nullptr && entry->handler != nullptr &&
                        entry->handler(kScriptOpExecute, s, &header, ScriptContext{}, 0) != 0;
        session_close(s);
        session_free(s);
        return ok;
    }

    BrushVariant saved_variant_;
    std::vector<std::string> log_;
    std::vector<std::unique_ptr<LoggingControl>> controls_;
};

class CloneValueText : public CloneCommandsTest, public testing::WithParamInterface<TextCase> {};

// Each value is token 6 with the extended id in the aux word and one 16-bit
// value, as a variant's differences are recorded.
TEST_P(CloneValueText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Values, CloneValueText,
    testing::Values(TextCase{"CloneType", "clone_type 7", "0006 004E 0000000A 0007", "clone_type 7\n"},
                    TextCase{"CloneTypeZero", "clone_type 0", "0006 004E 0000000A 0000", "clone_type 0\n"},
                    TextCase{"ObeyChecked", "obey_source_selection checked", "0006 004F 0000000A 0001",
                             "obey_source_selection checked\n"},
                    TextCase{"CopyUnchecked", "copy_source_selection unchecked", "0006 0050 0000000A 0000",
                             "copy_source_selection unchecked\n"}),
    text_case_name);

// The tiling value's keyword begins with a digit: its printed lines read
// back through the whole import, not only through its handler.
TEST_F(CloneCommandsTest, TilingLinesReadBackThroughTheImport)
{
    const std::pair<const char*, const char*> lines[] = {
        {"0006 0051 0000000A 0001", "4_pt_tiling checked\n"},
        {"0006 0051 0000000A 0000", "4_pt_tiling unchecked\n"},
    };
    for (const auto& [stored, line] : lines) {
        EXPECT_EQ(print_tokens(hex(stored)), line);
        EXPECT_EQ(import_text(line), hex(stored)) << line;
        EXPECT_EQ(script_parse_state().error, 0) << line;
    }
}

struct ValueCase {
    const char* name;
    const char* stored;
    bool accepted;
};

class CloneValueRange : public CloneCommandsTest, public testing::WithParamInterface<ValueCase> {};

// The type must be 0 to 8 and each flag 0 or 1; anything else stops the
// playback and changes nothing.
TEST_P(CloneValueRange, OutOfRangeValuesAreRefused)
{
    const ValueCase& c = GetParam();
    current_variant.clone_flags = 0x2;
    EXPECT_EQ(play_value(hex(c.stored)), c.accepted);
    if (!c.accepted) {
        EXPECT_EQ(current_variant.clone_flags, 0x2);
        EXPECT_TRUE(recorded_.got.empty());
        EXPECT_TRUE(log_.empty());
        EXPECT_EQ(print_tokens(hex(c.stored)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Values, CloneValueRange,
                         testing::Values(ValueCase{"TypeEight", "0006 004E 0000000A 0008", true},
                                         ValueCase{"TypeNine", "0006 004E 0000000A 0009", false},
                                         ValueCase{"TypeNegative", "0006 004E 0000000A FFFF", false},
                                         ValueCase{"ObeyOne", "0006 004F 0000000A 0001", true},
                                         ValueCase{"ObeyTwo", "0006 004F 0000000A 0002", false},
                                         ValueCase{"CopyNegative", "0006 0050 0000000A FFFF", false},
                                         ValueCase{"TilingTwo", "0006 0051 0000000A 0002", false}),
                         [](const auto& row) { return std::string(row.param.name); });

struct FlagCase {
    const char* name;
    void (*toggle)(int16_t);
    const char* stored_on; // the bytes it records when set
    uint8_t bit;
    int state;
};

class CloneFlagToggle : public CloneCommandsTest, public testing::WithParamInterface<FlagCase> {};

// A toggle sets or clears its bit alone, shows it in its state and records
// its value, so a replay sets the same bit.
TEST_P(CloneFlagToggle, SetsItsBitItsStateAndRecordsIt)
{
    const FlagCase& c = GetParam();
    current_variant.clone_flags = uint8_t(0x7 & ~c.bit);
    c.toggle(1);
    EXPECT_EQ(current_variant.clone_flags, 0x7);
    EXPECT_EQ(log_, (std::vector<std::string>{std::to_string(c.state) + " flag 1 now"}));
    EXPECT_EQ(recorded_.got, hex(c.stored_on));
    c.toggle(0);
    EXPECT_EQ(current_variant.clone_flags, uint8_t(0x7 & ~c.bit));

    // The recorded token, played, sets the bit again.
    ASSERT_TRUE(play_value(hex(c.stored_on)));
    EXPECT_EQ(current_variant.clone_flags, 0x7);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, CloneFlagToggle,
    testing::Values(FlagCase{"Obey", toggle_obey_source_selection, "0006 004F 0000000A 0001", 0x1, 247},
                    FlagCase{"Copy", toggle_copy_source_selection, "0006 0050 0000000A 0001", 0x2, 104},
                    FlagCase{"Tiling", toggle_4_point_tiling, "0006 0051 0000000A 0001", 0x4, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// "4-Point Tiling" follows the clone type: of the nine types only the
// four-point ones, bilinear (7) and perspective (8), enable it.
TEST_F(CloneCommandsTest, FourPointTilingIsEnabledForTypesSevenAndEightOnly)
{
    for (uint8_t type = 0; type < kCloneTypeCount; ++type) {
        set_clone_type(type, 0);
        log_.clear();
        enable_clone_controls(true, true);
        const bool tiling = std::find(log_.begin(), log_.end(), "0 enable 1 now") != log_.end();
        EXPECT_EQ(tiling, type == 7 || type == 8) << int(type);
    }
    log_.clear();
    enable_clone_controls(false, true);
    EXPECT_NE(std::find(log_.begin(), log_.end(), "0 enable 0 now"), log_.end());
}

// Choosing a type from the command records it and shows it in state 92; a
// type outside 0 to 8 changes nothing.
TEST_F(CloneCommandsTest, SetCloneTypeCommandRecordsTheTypeAndRefusesOthers)
{
    bind_clone_commands();
    const CommandRoutine routine = bound_command_routine("set_clone_type");
    ASSERT_NE(routine, nullptr);
    const CommandRequest request{nullptr, nullptr, 0, 0};
    const CommandCall call{request, *command_table_row(351), "set_clone_type", 8};
    EXPECT_TRUE(routine(call));
    EXPECT_EQ(current_variant.clone_type, 8);
    EXPECT_EQ(clone_transform_class, kCloneClassFourPoint);
    EXPECT_EQ(log_, (std::vector<std::string>{"92 value 8 now"}));
    EXPECT_EQ(recorded_.got, hex("0006 004E 0000000A 0008"));
    log_.clear();
    recorded_.got.clear();
    const CommandCall bad{request, *command_table_row(351), "set_clone_type", 9};
    EXPECT_TRUE(routine(bad));
    EXPECT_EQ(current_variant.clone_type, 8);
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(recorded_.got.empty());
    reset_command_routines();
}

// The command table's routines reach the toggles and the clone type.
TEST_F(CloneCommandsTest, CommandRoutinesAreBound)
{
    bind_clone_commands();
    for (const char* routine : {"set_clone_type", "toggle_4_point_tiling", "toggle_copy_source_selection",
                                "toggle_obey_source_selection"})
        EXPECT_NE(bound_command_routine(routine), nullptr) << routine;
    reset_command_routines();
}

// The point tokens are registered but carry no known payload: playing one
// stops the playback, printing one stops the export, and nothing is recorded.
TEST_F(CloneCommandsTest, PointTokensStopPlaybackAsTokensWithoutAHandler)
{
    for (const char* stored : {"00FE 0000 0000000C 0001 0002", "0115 0000 00000008", "0116 0000 00000008",
                               "011E 0000 0000000C 0003 0004"}) {
        const Bytes bytes = hex(stored);
        const ScriptTokenEntry* entry = script_token_entry(int16_t(bytes[0] << 8 | bytes[1]));
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry->handler, nullptr) << stored;
        EXPECT_EQ(entry->registration_flags, kTokenNeedsPicture) << stored;
        EXPECT_EQ(run(kScriptOpExecute, bytes), 0) << stored;
        EXPECT_EQ(print_tokens(bytes), "") << stored;
    }
    EXPECT_TRUE(recorded_.got.empty());
}

} // namespace
