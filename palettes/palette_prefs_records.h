// palettes/palette_prefs_records.h: the small named records the list
// palettes keep in the preferences file ('ThSz' thumbnail sizes, 'PRTS'
// view modes), and the check marks of their menu choices. Every call makes
// the preferences file current and restores the caller's file after.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/okt_menus.h"
#include "platform/okt_resources.h"

// The name every such record carries, counted.
inline constexpr uint8_t kListRecordName[] = {4, 'P', 'R', 'T', 'S'};

// The bytes of resource (type, id) of the preferences file, or none.
std::optional<std::vector<uint8_t>> read_list_record(OktResType type, int16_t id);
// Replaces resource (type, id) of the preferences file by a new one named
// "PRTS" holding `bytes`; false, quietly, on a resource error (the handle is
// freed and nothing is written).
bool write_list_record(OktResType type, int16_t id, std::span<const uint8_t> bytes);

// Checks item first + choice of the menu and unchecks the other items up to
// `last`; nothing without a menu.
void check_menu_choice(OktMenuHandle menu, int16_t first, int16_t last, int32_t choice);
