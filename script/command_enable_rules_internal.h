// script/command_enable_rules_internal.h: the split of the enable rules
// between the rules that read the front document and those that read only
// module settings.
#pragma once
#include <cstdint>

// Returned by global_enable_rule for an index whose rule reads the document.
constexpr int16_t kNotGlobalRule = -1;

// The rule of `index` when it reads only module settings (brushes, colour,
// palettes, collaboration, scripts, plug-ins); else kNotGlobalRule.
int16_t global_enable_rule(int index);

inline int16_t rule_of(bool value)
{
    return value ? 1 : 0;
}
