// script/command_enable_rules.h: the enable rules of the 151 command indexes
// and the binding data that ties command ids to them.
//
// After every dispatched command the menu update pass enables every bound
// menu item and palette button, then asks each index's rule and disables,
// checks or re-labels the items bound to it. The binding data says, per
// command, which indexes its items follow and how. User-interface thread;
// the rules only read program state.
#pragma once
#include <cstdint>
#include <span>

// 0 to 150: the enable slot shared by the items of commands with one rule.
using CommandIndex = int16_t;
constexpr int kCommandIndexCount = 151;

// Rule values: 0 false, 1 true, 2 leave the items (and their text) unchanged.
constexpr int16_t kRuleFalse = 0;
constexpr int16_t kRuleTrue = 1;
constexpr int16_t kRuleUnchanged = 2;

// The rule of `index` for the current program state; 2 for any index outside
// 0 to 150.
int16_t command_enable_rule(int index);

// Binding senses as the bound items store them: 0 a text item (or a check
// mark when check_mode is 1), 1 disabled while the rule is 1, 2 disabled
// while the rule is 0.
constexpr int16_t kSenseText = 0;
constexpr int16_t kSenseOffWhenTrue = 1;
constexpr int16_t kSenseOffWhenFalse = 2;

// One (index, check mode, sense) pair of a command's binding list. Check
// mode 1 checks the item while the rule is 1 ("checked when true").
struct CommandBindingPair {
    int16_t index = 0;
    int16_t check_mode = 0;
    int16_t sense = 0;
};

// The binding of one command: its pairs in ascending index order and the
// primary index that `command_binding_by_name` mode 2 reports. A command
// without bindings has no pairs and primary index -1.
struct CommandBinding {
    std::span<const CommandBindingPair> pairs;
    int16_t primary_index = -1;
};

// The binding of command `id`; none for ids 0, 1, 695, ids outside 2..694
// and every command no rule names.
CommandBinding command_binding_of_id(int id);
