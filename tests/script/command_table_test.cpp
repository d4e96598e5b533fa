// The command table against the operations each command is documented to run.
#include <gtest/gtest.h>

#include <string>

#include "script/command_dispatch.h"

namespace {

// What one table row should hold. The texts are compared as written, including spaces, and no
// routine is run.
struct ExpectedRow {
    int id;
    CommandFamily family;
    // Empty for rows without an operation, and also for an inline row that names no routine, such
    // as id 695.
    const char* routine;
    const char* arguments;
    // Routines to run after the first, separated by commas without spaces, as in the row for id
    // 328. Empty when nothing follows.
    const char* then;
};

// Rows checked by hand, across every family and both ends of the table.
constexpr ExpectedRow kCheckedRows[] = {
    {0, CommandFamily::kPlain, "set_color_set_square_size", "16, 16", ""},
    {2, CommandFamily::kInline, "menu_command_router", "", ""},
    {4, CommandFamily::kPlain, "set_color_set_square_size", "8, 16", ""},
    {10, CommandFamily::kLastEffect, "adjust_colors", "0", ""},
    {11, CommandFamily::kNoCase, "", "", ""},
    {14, CommandFamily::kLastEffect, "align_command_handler", "", ""},
    {38, CommandFamily::kNoCase, "", "", ""},
    {54, CommandFamily::kMenuItemOnly, "dock_palettes", "item - first palette-layout item + 1", ""},
    {62, CommandFamily::kInline, "close_front_document", "", ""},
    {170, CommandFamily::kMenuItemOnly, "run_plugin_by_menu", "0, menu key, 0, 0", ""},
    {193, CommandFamily::kPlain, "make_selection", "", ""},
    {235, CommandFamily::kPlain, "open_script_library_command", "", ""},
    {246, CommandFamily::kOnOff, "pause_command", "source control, state", ""},
    {249, CommandFamily::kPlain, "play_chosen_script", "", ""},
    {263, CommandFamily::kPlain, "toggle_recording", "modifiers", ""},
    {265, CommandFamily::kPlain, "redo_perform", "", ""},
    {279, CommandFamily::kInline, "command_file_save", "", ""},
    {302, CommandFamily::kValue, "set_blue", "", "set_color_component"},
    {328, CommandFamily::kChoice, "set_brush_method_category", "",
     "apply_brush_method_category,layout_property_bar"},
    {336, CommandFamily::kValue, "set_size_log", "", "record_brush_size"},
    {351, CommandFamily::kChoice, "set_clone_type", "choice, 0", ""},
    {400, CommandFamily::kValue, "set_floater_feather", "", "set_floater_feather_from_slider"},
    {461, CommandFamily::kChoice, "set_text_align", "2 - choice", ""},
    {471, CommandFamily::kChoice, "set_text_settings_command", "1 - choice", ""},
    {472, CommandFamily::kChoice, "set_text_shadow_state", "2 - choice", ""},
    {564, CommandFamily::kOnOff, "set_preserve_transparency", "0, state", ""},
    {594, CommandFamily::kPlain, "undo_perform", "0", ""},
    {608, CommandFamily::kInline, "set_view_scale", "", ""},
    {652, CommandFamily::kPlain, "toggle_floating_palette", "32", ""},
    {688, CommandFamily::kPlain, "tracker_list_mode", "menu id, menu key", ""},
    {695, CommandFamily::kInline, "", "", ""},
    {116, CommandFamily::kInline, "DigitalWet::Dry", "", ""},
    {119, CommandFamily::kPlain, "CMaskListPContextMenu::HandleCommand", "", ""},
    // The rows that run what their names promise.
    {82, CommandFamily::kPlain, "copy_variant_dialog", "", ""},
    {271, CommandFamily::kPlain, "restore_default_variant", "", ""},
    {282, CommandFamily::kInline, "save_built_variant", "", ""},
    {571, CommandFamily::kInline, "set_shape_fill", "", ""},
    {591, CommandFamily::kInline, "tracker_save_variant", "", ""},
};

// Needs no members, because each row arrives as the test's parameter. Every row becomes a test of
// its own, so one wrong row does not hide the others.
class CheckedCommandRow : public testing::TestWithParam<ExpectedRow> {};

TEST_P(CheckedCommandRow, MatchesTheDocumentedOperation)
{
    const ExpectedRow& expected = GetParam();
    const CommandTableRow* row = command_table_row(expected.id);
    // Has to stop the test, since the lines below read through the pointer.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->id, expected.id);
    EXPECT_EQ(row->family, expected.family);
    // Compares characters, not addresses. gtest treats a null string and an empty one as
    // different, so the table must hold "" where a row has no text.
    EXPECT_STREQ(row->routine, expected.routine);
    EXPECT_STREQ(row->arguments, expected.arguments);
    EXPECT_STREQ(row->then, expected.then);
}

INSTANTIATE_TEST_SUITE_P(CommandTable, CheckedCommandRow, testing::ValuesIn(kCheckedRows),
                         [](const testing::TestParamInfo<ExpectedRow>& row_info) {
                             // Names each test after its id, for example Id328. gtest requires
                             // these names to be unique, so an id may appear only once in
                             // kCheckedRows.
                             return "Id" + std::to_string(row_info.param.id);
                         });

TEST(CommandTable, EveryIdHasItsRowAndNoOtherNumberHasOne)
{
    for (int id = 0; id < kCommandIdCount; ++id) {
        const CommandTableRow* row = command_table_row(id);
        ASSERT_NE(row, nullptr) << id;
        // Catches a row that was left out or moved, because from that point on the ids would no
        // longer match their positions.
        EXPECT_EQ(row->id, id);
        // Reads the first character, so every row needs a non-null routine, even if it is empty.
        const bool has_routine = row->routine[0] != '\0';
        // "No case" rows name no routine; every row of a routine family
        // names one (inline rows may be logic of their own).
        if (row->family == CommandFamily::kNoCase) {
            EXPECT_FALSE(has_routine) << id;
        }
        // Inline rows are held to neither rule: id 2 names a routine and id 695 does not, and both
        // are valid.
        if (row->family != CommandFamily::kNoCase && row->family != CommandFamily::kInline) {
            EXPECT_TRUE(has_routine) << id;
        }
    }
    EXPECT_EQ(command_table_row(-1), nullptr);
    // The number is written out instead of using the constant. If the table grew, this line would
    // fail until it was updated.
    EXPECT_EQ(command_table_row(696), nullptr);
}

TEST(CommandTable, CountsOfTheFamiliesAreTheDocumentedOnes)
{
    int no_case = 0;
    int recorded_parameters = 0;
    for (int id = 0; id < kCommandIdCount; ++id) {
        // Used without a null check; EveryIdHasItsRowAndNoOtherNumberHasOne is the test that
        // proves each id has a row.
        const CommandTableRow& row = *command_table_row(id);
        if (row.family == CommandFamily::kNoCase)
            ++no_case;
        // Both conditions must hold. Id 336 counts, being a value row followed by
        // "record_brush_size"; id 302 is a value row too, but is followed by
        // "set_color_component". Only the start of the text is looked at, so a recording routine
        // later in the list would not count.
        if (row.family == CommandFamily::kValue && std::string(row.then).starts_with("record_")) {
            ++recorded_parameters;
        }
    }
    // 49 ids without an operation (the table's 50 less "Show Nozzles
    // Palette", which shows the Nozzles card); 73 brush-variant parameters
    // recorded after their setter.
    EXPECT_EQ(no_case, 49);
    // Pins the one row that the count of 49 leaves out. If id 493 lost its operation, the total
    // would go up to 50.
    EXPECT_STREQ(command_table_row(493)->routine, "launch_art_material_palette");
    EXPECT_STREQ(command_table_row(493)->arguments, "33, 1, 1");
    EXPECT_EQ(recorded_parameters, 73);
    // The ids without a name have no operation.
    for (int id : {38, 308, 432, 451, 511, 514, 559}) {
        // These ids are part of the 49 counted above, so giving one of them an operation changes
        // that total as well.
        EXPECT_EQ(command_table_row(id)->family, CommandFamily::kNoCase) << id;
    }
}

} // namespace
