// The state-variable and command name registries: the shape of both tables
// (how many names and ids, which ids have two names or none, the longest
// name), rows read from the published tables, and the exact-match rule.
#include <memory>
#include <set>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "script/command_names.h"
#include "script/state_names.h"

namespace {

// Checks the state and command tables in both directions: each id is turned into its names, each
// name is looked up again, and the totals are compared with fixed counts. A RegistryShape row
// carries the two lookup functions of one table, so a single test body serves both; command_lookup
// gives the command lookup the function type that the row needs. A second set of cases tries
// single spellings, including near misses that must give -1. The tests only read the tables, so
// they can run in any order.
int command_lookup(const char* name)
{
    return command_id_from_name(name);
}

// What one table must look like. Ids run from 0 to id_count - 1, and an id has no name, one or
// two. The figures depend on each other: the named and unnamed ids add up to id_count, and the
// named ids plus those with two names give name_count. Adding a name or an id therefore changes
// several fields at once.
struct RegistryShape {
    const char* name;
    int (*id_from_name)(const char*);
    std::span<const NameRow> (*names_of_id)(int);
    int id_count;
    int name_count;
    int named_id_count;
    std::set<int> two_name_ids;
    std::set<int> unnamed_ids;
    const char* longest_name;
    int longest_id;
};

// The sums for the states are 394 + 4 unnamed = 398 ids and 394 + 11 second names = 405 names; for
// the commands, 689 + 7 = 696 and 689 + 8 = 697.
const RegistryShape kShapes[] = {
    {"states",
     &state_id_from_name,
     &state_names_of_id,
     398,
     405,
     394,
     {93, 94, 97, 198, 202, 253, 255, 269, 306, 319, 379},
     {127, 240, 265, 386},
     "Plugin Floater Composite Method",
     281},
    {"commands",
     &command_lookup,
     &command_names_of_id,
     696,
     697,
     689,
     {134, 186, 187, 194, 198, 216, 227, 571},
     {38, 308, 432, 451, 511, 514, 559},
     "Move Plugin Floater Forwards One Layer",
     208},
};

class NameRegistryShape : public testing::TestWithParam<RegistryShape> {};

// Walks all ids once to gather the totals, and compares them after the loop.
TEST_P(NameRegistryShape, IdsNamesAndRoundTrips)
{
    const RegistryShape& r = GetParam();
    int names = 0;
    int named_ids = 0;
    std::size_t longest = 0;
    std::set<int> two_names, unnamed;
    for (int id = 0; id < r.id_count; ++id) {
        const std::span<const NameRow> rows = r.names_of_id(id);
        names += int(rows.size());
        named_ids += rows.empty() ? 0 : 1;
        // The sets are kept beside the counts because a name moved from one id to another could
        // leave the totals the same.
        if (rows.size() == 2)
            two_names.insert(id);
        if (rows.empty())
            unnamed.insert(id);
        // An id with three names would appear in neither set, so it is caught here.
        EXPECT_LE(rows.size(), 2u) << id;
        for (const NameRow& row : rows) {
            EXPECT_EQ(row.id, id);
            // The copy guarantees the terminating zero that the lookup needs.
            const std::string text(row.name);
            // The round trip also shows that no name belongs to two ids: the lookup returns one
            // id, so the check would fail for the other.
            EXPECT_EQ(r.id_from_name(text.c_str()), id) << text;
            longest = std::max(longest, text.size());
        }
    }
    EXPECT_EQ(names, r.name_count);
    EXPECT_EQ(named_ids, r.named_id_count);
    EXPECT_EQ(two_names, r.two_name_ids);
    EXPECT_EQ(unnamed, r.unnamed_ids);
    // Compares the length alone; the next line then checks that the expected name exists and has
    // the expected id.
    EXPECT_EQ(longest, std::string(r.longest_name).size());
    EXPECT_EQ(r.id_from_name(r.longest_name), r.longest_id);
    // Tries the ids just outside both ends, the largest 16-bit one and two that do not fit into 16
    // bits. They must give an empty list, not a read outside the table.
    for (int outside : {-1, r.id_count, 32767, 70000, -70000})
        EXPECT_TRUE(r.names_of_id(outside).empty()) << outside;
}

INSTANTIATE_TEST_SUITE_P(Registries, NameRegistryShape, testing::ValuesIn(kShapes),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// One text looked up in one table. A `want` of -1 means that the table must not know the text.
struct LookupCase {
    const char* label;
    bool command; // false: the state table
    const char* text;
    int want;
};

// Rows read from the two tables, the spellings that must not match, and the
// texts that name nothing.
const LookupCase kLookups[] = {
    {"state_first", false, "4-Point Tiling", 0},
    {"state_blue", false, "Blue", 93},
    {"state_color_blue", false, "Color Blue", 93},
    {"state_blue_lower", false, "blue", -1},
    {"state_blue_upper", false, "BLUE", -1},
    {"state_blue_prefix", false, "Blu", -1},
    {"state_blue_trailing_blank", false, "Blue ", -1},
    {"state_blue_leading_blank", false, " Blue", -1},
    {"state_empty", false, "", -1},
    {"state_misspelt_resolution", false, "Canvas Resoultion", 84},
    {"state_correct_resolution", false, "Canvas Resolution", -1},
    {"state_grad_spirality", false, "Grad Spirality", 198},
    {"state_clear_scratch_pad", false, "Clear Scratch Pad", 198},
    {"state_path_top", false, "Path Top", 269},
    {"state_reset_mixer_colors", false, "Reset Mixer Colors", 269},
    {"state_path_slash", false, "Path Positive/Negative", 268},
    {"state_two_dimensional_well", false, "Two-Dimensional Well", 329},
    {"state_lower_case_words", false, "Show vertical grid", 353},
    {"state_swatch_eleven", false, "Compute Mixer Swatch 11", 227},
    {"state_script_playing", false, "Script Playing", 293},
    {"state_hex_color", false, "Hex Color", 200},
    {"state_last", false, "Convert Selection to Shape", 397},
    {"state_command_only_name", false, "Save File", -1},
    {"command_first", true, "16 x 16 Pixels", 0},
    {"command_save_file", true, "Save File", 279},
    {"command_save_file_lower", true, "save file", -1},
    {"command_save_file_trailing_blank", true, "Save File ", -1},
    {"command_set", true, "Set", -1},
    {"command_s", true, "S", -1},
    {"command_find_swatch_periods", true, "Find Swatch...", 134},
    {"command_find_swatch_bare", true, "Find Swatch", -1},
    {"command_find_color", true, "Find Color", 134},
    {"command_shape_fill", true, "Toggle Shape Fill", 571},
    {"command_shape_stroke", true, "Toggle Shape Stroke", 571},
    {"command_clear_scratch_pad", true, "Clear Scratch Pad", 198},
    {"command_mixer_palette_clear", true, "Mixer Palette Clear", 198},
    {"command_2nd_last_effect", true, "2nd Last Effect", 2},
    {"command_8_by_16", true, "8 x 16 Pixels", 4},
    {"command_slash", true, "Brightness/Contrast", 32},
    {"command_lower_case_on", true, "Send File on Net", 299},
    {"command_canvas_toggle_impasto", true, "Canvas Toggle Impasto", 549},
    {"command_set_blue", true, "Set Blue", 302},
    {"command_use_command", true, "Use Command", 695},
    {"command_set_brush", true, "Set Brush", -1},
    {"command_set_object", true, "Set Object", -1},
    {"command_set_script", true, "Set Script", -1},
    {"command_toggle_art_materials_palette", true, "Toggle Art Materials Palette", -1},
    {"command_toggle_brush_controls_palette", true, "Toggle Brush Controls Palette", -1},
    {"command_toggle_objects_palette", true, "Toggle Objects Palette", -1},
    {"command_empty", true, "", -1},
    {"command_state_only_name", true, "Blue", -1},
};

class NameLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(NameLookup, GivesTheTablesId)
{
    const LookupCase& c = GetParam();
    // An exactly sized heap copy, so that a lookup reading past the
    // terminating zero trips the address sanitizer.
    const std::size_t size = std::char_traits<char>::length(c.text) + 1;
    const auto text = std::make_unique<char[]>(size);
    std::char_traits<char>::copy(text.get(), c.text, size);
    // The flag picks the table, and the same text can differ between them: "Blue" is state 93 but
    // no command.
    const int got = c.command ? command_id_from_name(text.get()) : state_id_from_name(text.get());
    EXPECT_EQ(got, c.want);
}

INSTANTIATE_TEST_SUITE_P(Rows, NameLookup, testing::ValuesIn(kLookups),
                         [](const auto& test_case) { return std::string(test_case.param.label); });

// Null gives the same answer as an unknown name, so a caller needs no check of its own before the
// lookup.
TEST(NameRegistries, NullTextNamesNothing)
{
    EXPECT_EQ(state_id_from_name(nullptr), -1);
    EXPECT_EQ(command_id_from_name(nullptr), -1);
}

TEST(NameRegistries, TwoNamesOfOneIdComeInTableOrder)
{
    const std::span<const NameRow> blue = state_names_of_id(93);
    // The size must be certain before the two rows are indexed.
    ASSERT_EQ(blue.size(), 2u);
    EXPECT_EQ(blue[0].name, "Blue");
    EXPECT_EQ(blue[1].name, "Color Blue");
    const std::span<const NameRow> swatch = command_names_of_id(134);
    ASSERT_EQ(swatch.size(), 2u);
    EXPECT_EQ(swatch[0].name, "Find Color");
    EXPECT_EQ(swatch[1].name, "Find Swatch...");
}

// A custom-palette button of these commands shows the state of the same name,
// so each must be in both tables.
TEST(NameRegistries, NamesSharedByStatesAndCommands)
{
    for (const char* name :
         {"Animate Grad Square", "Clear Scratch Pad", "Convert Selection to Shape", "Grid Delete Preset",
          "Grid Presets Popup", "Perspective Grid Spacing", "Reset Mixer Colors", "Swap Colors",
          "Toggle Directional Paper Grain", "Toggle Floater Lock", "Toggle Invert Paper Grain",
          "Toggle Text Directional Blur", "Toggle Use Clone Color", "Tracing Paper"}) {
        // Being present in both tables is all that is asked of these names; their ids may differ.
        EXPECT_NE(state_id_from_name(name), -1) << name;
        EXPECT_NE(command_id_from_name(name), -1) << name;
    }
    // This name and the next one must also have equal ids in both tables: 198 here and 269 for
    // "Reset Mixer Colors".
    EXPECT_EQ(state_id_from_name("Clear Scratch Pad"), command_id_from_name("Clear Scratch Pad"));
    EXPECT_EQ(state_id_from_name("Reset Mixer Colors"), command_id_from_name("Reset Mixer Colors"));
}

} // namespace
