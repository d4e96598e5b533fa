// The palettes the program ships in Lumarti8.rsr: the toolbox's icon group
// counts its tools as the tool state does, the Controls bar has a 762 x 36
// state for every panel a tool picks, every name an object or a group sends
// or binds to is a command or state the program knows, and the pictures and
// patterns they draw are there.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/palette_walk.h"
#include "tests/tools/rescomp_test_support.h"

namespace shipped_palettes_test {
namespace {

using namespace rescomp_test;
using palette_walk::StoredLevel;
using palette_walk::StoredObject;
using palette_walk::StoredPalette;

constexpr uint32_t kP3PA = 0x50335041, kP3PC = 0x50335043;

struct NamedId {
    int id;
    const char* name;
};
constexpr NamedId kCommandNames[] = {
#include "script/command_names_table.inc"
};
constexpr NamedId kStateNames[] = {
#include "script/state_names_table.inc"
};

bool known(const NamedId* table, size_t n, const std::string& name)
{
    for (size_t k = 0; k < n; ++k)
        if (name == table[k].name)
            return true;
    return false;
}

const OktResFileModel& interface_file()
{
    static const OktResFileModel model = palette_walk::compiled_file(LUMARTI_RUNTIME_DIR "/Lumarti8.rsr");
    return model;
}

StoredPalette shipped(int16_t number)
{
    const StoredPalette p = palette_walk::walk_palette(data_of(interface_file(), kP3PA, number));
    EXPECT_TRUE(p.whole) << number;
    return p;
}

std::vector<const StoredLevel*> levels(const StoredPalette& p)
{
    std::vector<const StoredLevel*> all = {&p.palette};
    for (const StoredLevel& s : p.states)
        all.push_back(&s);
    return all;
}

// The icons' ids are their tools (from the group's first id); the members of
// a tool group share one place and form a switch group; tool 25 is hidden.
TEST(ShippedPalettes, ToolboxIconsCountTheToolsInOrder)
{
    struct Switch {
        int first, count;
    };
    const Switch kSwitches[] = {{3, 3}, {9, 2}, {11, 2}, {14, 5}, {22, 3}};
    const StoredPalette tools = shipped(1);
    EXPECT_EQ(tools.palette.name, "Tools");
    ASSERT_EQ(tools.states.size(), 2u);
    const Bytes b = data_of(interface_file(), kP3PA, 1);
    for (size_t s = 0; s < 2; ++s) {
        const StoredLevel& state = tools.states[s];
        EXPECT_EQ(state.number, int(s) + 1);
        ASSERT_EQ(state.groups.size(), 1u + std::size(kSwitches));
        const palette_walk::StoredGroup& group = state.groups[0];
        EXPECT_EQ(group.count, 25);
        EXPECT_EQ(group.flags & 0x2000, 0);
        EXPECT_EQ(group.number, -1); // icons react only in such a group
        EXPECT_EQ(group.command, "Set Tool");
        for (size_t g = 0; g < std::size(kSwitches); ++g) {
            EXPECT_EQ(state.groups[g + 1].first, group.first - 1 + kSwitches[g].first) << g;
            EXPECT_EQ(state.groups[g + 1].count, kSwitches[g].count) << g;
            EXPECT_NE(state.groups[g + 1].flags & 0x2000, 0) << g;
        }
        ASSERT_EQ(state.objects.size(), 25u);
        for (size_t k = 0; k < 25; ++k) {
            const StoredObject& icon = state.objects[k];
            const int tool = int(k) + 1;
            EXPECT_EQ(icon.type, tool == 25 ? 30 : 2) << tool;
            EXPECT_EQ(icon.id, group.first + int(k));
            EXPECT_EQ(palette_walk::be16(b, icon.at + 76 + 6), int(k)); // the index: tool - 1
            EXPECT_EQ(icon.name, "Tool");
            EXPECT_EQ(icon.state_name, "Current Tool");
            EXPECT_NE(icon.flags & 0x08000000, 0u);
            // Hidden (a negative disabled byte) only for 25, shown as tool 14.
            EXPECT_EQ(int8_t(b[icon.at + 76 + 4]) < 0, tool == 25) << tool;
            // Its picture: 24 x 24 pixels of 32 bits.
            const int picture = palette_walk::be16(b, icon.at + 76);
            EXPECT_EQ(data_of(interface_file(), kP3PC, int16_t(picture)).size(), 8 + 4 * 24 * 24u) << picture;
        }
        // The members of a switch group, and 25 with 14, stand at one place.
        const auto bounds_at = [&](int tool) {
            return b.begin() + long(state.objects[size_t(tool - 1)].at + 12);
        };
        for (const Switch& sw : kSwitches)
            for (int t = sw.first + 1; t < sw.first + sw.count; ++t)
                EXPECT_TRUE(std::equal(bounds_at(t), bounds_at(t) + 8, bounds_at(sw.first))) << t;
        EXPECT_TRUE(std::equal(bounds_at(25), bounds_at(25) + 8, bounds_at(14)));
    }
}

TEST(ShippedPalettes, ControlsBarHasAPanelForEveryToolAt36Pixels)
{
    const StoredPalette controls = shipped(3);
    EXPECT_EQ(controls.palette.width, 762);
    EXPECT_EQ(controls.palette.height, 36);
    std::set<int> numbers;
    for (const StoredLevel& state : controls.states) {
        numbers.insert(state.number);
        EXPECT_EQ(state.width, 762) << state.number;
        EXPECT_EQ(state.height, 36) << state.number;
        EXPECT_FALSE(state.objects.empty()) << state.number;
    }
    EXPECT_EQ(numbers, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 14, 16, 17, 18, 19}));
}

TEST(ShippedPalettes, SendAndBindOnlyNamesTheProgramKnows)
{
    const int16_t numbers[] = {1, 2, 3, 4};
    for (const int16_t number : numbers) {
        const StoredPalette p = shipped(number);
        for (const StoredLevel* level : levels(p)) {
            for (const palette_walk::StoredGroup& g : level->groups)
                EXPECT_TRUE(g.command.empty() || known(kCommandNames, std::size(kCommandNames), g.command))
                    << g.command;
            for (const StoredObject& o : level->objects) {
                // A picture binds to the state of its command's name: one
                // that names a state and no command is an icon that only
                // shows and hides with that state.
                const bool state_icon = o.type == 19 &&
                                        !known(kCommandNames, std::size(kCommandNames), o.command) &&
                                        known(kStateNames, std::size(kStateNames), o.command);
                // A picture menu whose name is no command hands its items
                // to the menu router: they run their own commands.
                const bool routes_its_menu =
                    o.type == 29 && !known(kCommandNames, std::size(kCommandNames), o.command);
                EXPECT_TRUE(o.command.empty() || state_icon || routes_its_menu ||
                            known(kCommandNames, std::size(kCommandNames), o.command))
                    << o.command;
                EXPECT_TRUE(o.state_name.empty() || known(kStateNames, std::size(kStateNames), o.state_name))
                    << o.state_name;
                EXPECT_TRUE(!state_icon || (o.flags & 0x08000000) == 0) << "an icon takes no click: " << o.id;
                // Whatever a person can click is passed the click.
                const bool clickable = (!o.command.empty() && !state_icon) || o.type == 24 || o.type == 2;
                EXPECT_TRUE(!clickable || (o.flags & 0x08000000) != 0) << number << " " << o.id;
            }
        }
    }
}

TEST(ShippedPalettes, WidgetPicturesAndPatternsAreThere)
{
    const OktResFileModel& m = interface_file();
    for (const int16_t id : {0, 1}) {
        const Bytes pattern = data_of(m, 0x50334250, id); // 'P3BP'
        ASSERT_GE(pattern.size(), 14u);
        EXPECT_EQ(pattern[0], 0); // kind 0: 32-bit pixels
        EXPECT_EQ(pattern.size(),
                  14 + 4u * size_t(palette_walk::be16(pattern, 10) * palette_walk::be16(pattern, 12)));
    }
    for (const int16_t id : {1, 2, 3, 4})
        EXPECT_GE(data_of(m, 0x50334242, id).size(), 8u + 4); // 'P3BB'
    for (const int16_t id : {4, 5, 6})
        EXPECT_GE(data_of(m, 0x50334253, id).size(), 8u + 4); // 'P3BS'
}

} // namespace
} // namespace shipped_palettes_test
