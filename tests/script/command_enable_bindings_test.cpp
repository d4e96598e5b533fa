// The per-command binding lists checked against the rule table by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "script/command_enable_rules.h"
#include "script/command_names.h"

namespace {

using Pair = std::tuple<int, int, int>; // index, check mode, sense
// Builds an entry that disables the command when its rule gives 1. A value of 0 or 2 leaves the
// command alone, as command_enabled in the rules test applies it.
constexpr Pair off_true(int index)
{
    return {index, 0, kSenseOffWhenTrue};
}
// The opposite sense: the command is disabled when the rule gives 0, while 1 and 2 leave it alone.
constexpr Pair off_false(int index)
{
    return {index, 0, kSenseOffWhenFalse};
}
// Neither of the two disabling senses, so a pair built here cannot turn a command off, whatever
// its rule gives.
constexpr Pair text(int index)
{
    return {index, 0, kSenseText};
}
// Check mode 1 makes the rule drive the check mark, where 1 means checked. The text sense keeps
// the same pair from also disabling the command.
constexpr Pair checked(int index)
{
    return {index, 1, kSenseText};
}

// Looks the name up as an id and copies that command's pairs into tuples, which compare field by
// field. The binding's own order is kept, so comparing two results checks the order as well as the
// content.
std::vector<Pair> pairs_of(const char* name)
{
    std::vector<Pair> pairs;
    for (const CommandBindingPair& p : command_binding_of_id(command_id_from_name(name)).pairs)
        pairs.emplace_back(p.index, p.check_mode, p.sense);
    return pairs;
}

// One expected binding. The command is given by name, so a row stays valid if its id changes,
// provided the name still resolves.
struct NamedBinding {
    const char* name;
    // The expected primary_index. It need not be the first pair: "Cut" lists 1, 17, 27 and 28 and
    // has 27 as its primary.
    int primary;
    // The comparison with pairs_of is ordered, so a row written in another order would fail even
    // with the right pairs.
    std::vector<Pair> pairs; // ascending index
};

// Read off the rule table by hand, one command at a time.
const NamedBinding kSample[] = {
    {"Adjust Colors", 17, {off_false(3), off_true(17), off_true(25), off_true(33), off_true(150)}},
    {"Clear",
     27,
     {off_true(17), off_false(27), off_true(28), off_true(37), off_true(38), off_true(39), off_true(46)}},
    {"Copy", 27, {off_true(1), off_true(17), off_false(27)}},
    {"Cut", 27, {off_true(1), off_true(17), off_false(27), off_true(28)}},
    {"Add Frames", 7, {off_false(2), off_false(7), off_true(13)}},
    {"Canvas Size", 7, {off_false(2), off_true(7), off_true(32)}},
    {"Revert", 9, {off_false(6), off_false(9)}},
    {"Network Connect", 12, {off_true(12), off_true(13)}},
    {"Toggle Grid", 91, {off_false(2), text(91)}},
    {"Toggle Snap To Grid", 93, {off_false(91), checked(93)}},
    {"Toggle Snap To Rulers", 86, {off_false(85), checked(86)}},
    {"Open File", 110, {text(110)}},
    {"Open Recent", 110, {off_true(110)}},
    {"Playback Stroke", 83, {off_false(3), off_false(82), checked(83)}},
    {"Set Shape Attributes", 47, {text(46), text(47)}},
    {"Layer Mask Enable", 149, {off_true(148), text(149)}},
    {"Layer Mask Delete", 148, {off_true(148)}},
    {"Fade", 100, {off_false(2), off_false(99), off_false(100)}},
    {"Collapse Floater Group", 33, {off_false(4), off_false(32), off_false(33), off_false(116)}},
    {"Revert To Original", 41, {off_false(2), off_false(32), off_false(38), off_false(41), off_false(76)}},
    {"Group Floaters", 32, {off_false(4), off_true(29), off_false(32), off_false(118)}},
    {"Maze", 21, {off_false(3), off_true(17), off_true(21), off_true(25), off_true(33)}},
    {"Toggle Color Wheel", 124, {text(124)}},
    {"Info Hex", 121, {checked(121)}},
};

TEST(CommandBindings, SampleMatchesTheRuleTable)
{
    for (const NamedBinding& b : kSample) {
        // A name that does not resolve ends the test here, before the lookups below run on
        // kNoCommandId. The two expectations after it do not stop the loop, so one run can report
        // several wrong rows.
        ASSERT_NE(command_id_from_name(b.name), kNoCommandId) << b.name;
        EXPECT_EQ(pairs_of(b.name), b.pairs) << b.name;
        EXPECT_EQ(command_binding_of_id(command_id_from_name(b.name)).primary_index, b.primary) << b.name;
    }
}

// Compares pair lists, not ids, so it holds as long as both names lead to equal bindings.
TEST(CommandBindings, BothNamesOfACommandShareItsBinding)
{
    EXPECT_EQ(pairs_of("Make Image Color Set"), std::vector<Pair>{off_false(2)});
    EXPECT_EQ(pairs_of("New Swatch Set from Image"), pairs_of("Make Image Color Set"));
    // The selection variant hangs on index 23 instead of 2, which shows that the two "New Swatch
    // Set" names do not end at one binding.
    EXPECT_EQ(pairs_of("New Swatch Set from Selection"), std::vector<Pair>{off_false(23)});
}

// The commands bound to one index with one sense, by name.
std::set<std::string> bound_to(int index, int check_mode, int sense)
{
    // A set sorts the names and drops repeats, so the expected lists may be written in any order.
    // Each command is entered under the first of its names only, which means an alias will not
    // show up. The name is read only after a pair has matched, so an id without pairs needs no
    // name here.
    std::set<std::string> names;
    for (int id = 0; id < kCommandIdCount; ++id)
        for (const CommandBindingPair& p : command_binding_of_id(id).pairs)
            if (p.index == index && p.check_mode == check_mode && p.sense == sense)
                names.insert(std::string(command_names_of_id(id)[0].name));
    return names;
}

// Goes from the rule to its commands, the reverse of the sample test. A command that wrongly
// gained one of these pairs shows up as an extra name, even when the sample has no row for it.
TEST(CommandBindings, WholeRowsOfTheTable)
{
    // "Copy" and "Cut" appear here because their sample rows carry off_true(1); the two tables
    // have to be changed together.
    EXPECT_EQ(
        bound_to(1, 0, kSenseOffWhenTrue),
        (std::set<std::string>{"Copy", "Cut", "Invoke Export Plugin", "Print", "Save File", "Save As File"}));
    EXPECT_EQ(bound_to(0, 0, kSenseOffWhenFalse),
              (std::set<std::string>{"Apply Lighting", "Apply Surface Texture", "Blobs", "Distress",
                                     "Place Elements", "Quick Warp", "Spot Color", "Woodcut", "Sketch"}));
    EXPECT_EQ(bound_to(13, 0, kSenseOffWhenFalse),
              (std::set<std::string>{"Network Disconnect", "Start Net Painting"}));
    EXPECT_EQ(bound_to(118, 0, kSenseOffWhenFalse),
              (std::set<std::string>{"Delete Floater", "Drop", "Drop Floater With Mask", "Group Floaters",
                                     "Ungroup Floaters"}));
    EXPECT_EQ(bound_to(146, 0, kSenseOffWhenTrue), std::set<std::string>{"Layer Mask New"});
    // Check mode is part of the match, so a plain text pair on index 83 would not be counted.
    EXPECT_EQ(bound_to(83, 1, kSenseText),
              (std::set<std::string>{"Playback Stroke", "Toggle Playback Stroke"}));
    // An empty result is the expectation: no command may be disabled by index 14 giving 1. The
    // collaboration test relies on this, since "Start Net Painting" is enabled there while index
    // 14 is 1.
    EXPECT_EQ(bound_to(14, 0, kSenseOffWhenTrue), std::set<std::string>{});
}

// Every (command id, primary index) pair the rule table lists.
constexpr int16_t kPrimaries[][2] = {
    {2, 114},   {5, 66},    {6, 7},     {7, 8},     {8, 2},     {10, 17},   {13, 17},   {14, 17},
    {16, 2},    {17, 82},   {18, 0},    {19, 17},   {20, 17},   {22, 0},    {23, 17},   {24, 17},
    {25, 2},    {26, 82},   {27, 25},   {28, 50},   {29, 51},   {30, 0},    {31, 20},   {32, 17},
    {37, 68},   {39, 17},   {45, 7},    {46, 18},   {47, 18},   {48, 2},    {49, 18},   {52, 107},
    {53, 144},  {55, 27},   {57, 81},   {58, 25},   {60, 56},   {61, 2},    {62, 2},    {64, 55},
    {65, 33},   {66, 17},   {67, 17},   {68, 2},    {69, 38},   {70, 37},   {71, 63},   {72, 20},
    {73, 117},  {74, 16},   {75, 39},   {76, 40},   {77, 47},   {78, 48},   {79, 27},   {80, 56},
    {83, 17},   {84, 17},   {86, 25},   {89, 27},   {90, 56},   {91, 66},   {92, 66},   {93, 66},
    {94, 66},   {95, 105},  {96, 66},   {97, 32},   {98, 7},    {99, 26},   {101, 17},  {102, 16},
    {103, 32},  {104, 56},  {105, 145}, {106, 47},  {107, 0},   {108, 66},  {109, 66},  {110, 66},
    {111, 66},  {112, 32},  {114, 32},  {115, 32},  {116, 79},  {117, 78},  {118, 32},  {119, 25},
    {120, 47},  {121, 17},  {125, 17},  {126, 7},   {128, 17},  {129, 33},  {130, 100}, {131, 25},
    {132, 16},  {133, 17},  {135, 34},  {136, 34},  {139, 32},  {140, 37},  {144, 7},   {145, 7},
    {146, 17},  {148, 2},   {149, 17},  {150, 32},  {152, 13},  {153, 66},  {154, 66},  {155, 66},
    {156, 66},  {157, 17},  {158, 17},  {159, 2},   {161, 66},  {162, 66},  {163, 66},  {164, 66},
    {165, 7},   {168, 25},  {169, 16},  {170, 109}, {171, 25},  {172, 3},   {173, 42},  {174, 1},
    {175, 25},  {176, 49},  {177, 113}, {178, 2},   {183, 142}, {184, 52},  {185, 107}, {186, 2},
    {187, 2},   {189, 32},  {190, 13},  {191, 13},  {195, 32},  {196, 26},  {197, 21},  {202, 17},
    {203, 32},  {204, 32},  {206, 32},  {211, 7},   {212, 17},  {213, 12},  {214, 13},  {217, 108},
    {218, 2},   {219, 2},   {221, 2},   {228, 110}, {233, 110}, {234, 55},  {237, 98},  {238, 111},
    {239, 1},   {241, 77},  {242, 77},  {243, 57},  {247, 0},   {248, 2},   {251, 83},  {252, 74},
    {253, 43},  {255, 25},  {256, 17},  {257, 17},  {259, 17},  {261, 0},   {262, 112}, {263, 58},
    {264, 3},   {265, 101}, {266, 53},  {268, 22},  {270, 7},   {273, 9},   {274, 41},  {275, 64},
    {276, 34},  {277, 2},   {279, 6},   {280, 2},   {283, 96},  {287, 16},  {288, 82},  {291, 97},
    {292, 34},  {295, 2},   {296, 31},  {297, 55},  {299, 15},  {349, 2},   {407, 7},   {425, 7},
    {437, 2},   {453, 47},  {475, 37},  {489, 17},  {498, 20},  {499, 17},  {500, 0},   {501, 62},
    {502, 13},  {503, 15},  {505, 20},  {506, 25},  {510, 95},  {512, 69},  {516, 60},  {518, 115},
    {519, 143}, {521, 65},  {523, 61},  {530, 44},  {545, 35},  {546, 91},  {547, 90},  {548, 102},
    {549, 10},  {561, 67},  {563, 83},  {567, 87},  {568, 94},  {570, 19},  {572, 54},  {574, 93},
    {575, 89},  {576, 86},  {580, 59},  {581, 11},  {583, 103}, {584, 104}, {588, 84},  {592, 38},
    {594, 99},  {596, 33},  {599, 17},  {602, 78},  {603, 2},   {604, 20},  {606, 0},   {607, 17},
    {608, 2},   {609, 2},   {610, 2},   {614, 92},  {615, 2},   {630, 0},   {635, 133}, {637, 125},
    {638, 126}, {639, 127}, {640, 128}, {641, 129}, {642, 130}, {643, 131}, {644, 132}, {645, 134},
    {646, 135}, {647, 136}, {648, 137}, {649, 138}, {650, 139}, {651, 140}, {652, 141}, {653, 119},
    {654, 120}, {655, 121}, {667, 146}, {668, 147}, {669, 149}, {670, 148}, {671, 148}, {672, 148},
    {675, 77},  {676, 122}, {677, 123}, {694, 79},
};

// Bound commands whose primary index the table leaves open: each reports
// one of its own indexes.
constexpr int16_t kOpenPrimaries[] = {21, 113, 127, 137, 194, 205, 636};

// Splits all ids into three groups: those with a listed primary, those whose primary is left open,
// and the rest, which must have no binding. Giving a new command a binding therefore means adding
// its id to one of the two tables above.
TEST(CommandBindings, PrimaryIndexIsOneOfTheCommandsOwnIndexes)
{
    // Collects the ids of both tables, so that the last loop can treat whatever is not in it as
    // unbound.
    std::set<int> bound;
    for (const auto& [id, primary] : kPrimaries) {
        const CommandBinding binding = command_binding_of_id(id);
        EXPECT_EQ(binding.primary_index, primary) << "id " << id;
        const int want = primary; // a structured binding cannot be captured before C++20's fix
        // The primary must also occur among the command's own pairs. any_of gives false on an
        // empty list, so a listed id that lost its pairs fails here as well.
        EXPECT_TRUE(std::any_of(binding.pairs.begin(), binding.pairs.end(),
                                [want](const CommandBindingPair& p) { return p.index == want; }))
            << "id " << id;
        bound.insert(id);
    }
    for (int16_t id : kOpenPrimaries) {
        const CommandBinding binding = command_binding_of_id(id);
        // Must stop the test on an empty list, because the next line reads pairs[0].
        ASSERT_FALSE(binding.pairs.empty()) << "id " << id;
        // For these ids the index reported is that of the first pair.
        EXPECT_EQ(binding.primary_index, binding.pairs[0].index) << "id " << id;
        bound.insert(id);
    }
    // No other command has a binding.
    for (int id = -2; id < kCommandIdCount + 2; ++id) {
        // The loop starts two below zero and runs two past the last id, so numbers outside the
        // table must also give an empty binding instead of failing.
        if (bound.count(id))
            continue;
        const CommandBinding binding = command_binding_of_id(id);
        EXPECT_TRUE(binding.pairs.empty()) << "id " << id;
        // -1 is the primary of a command without a binding. Index 0 cannot serve for that, since
        // it is a real rule and the primary of several commands, such as id 18.
        EXPECT_EQ(binding.primary_index, -1) << "id " << id;
    }
}

} // namespace
