// palettes/palette_prefs_records.cpp: reading and writing the list palettes'
// preference records.
#include "palettes/palette_prefs_records.h"

#include <cstring>

#include "platform/okt_memory.h"
#include "shell/settings_resources.h"

// Returns a copy, so the resource is released here. An existing but empty resource gives an empty
// vector, which callers can tell from no record at all.
std::optional<std::vector<uint8_t>> read_list_record(OktResType type, int16_t id)
{
    const PrefsFileCurrent current;
    OktHandle h = OktGet1Resource(type, id);
    if (h == nullptr || *h == nullptr)
        return std::nullopt;
    const int32_t size = OktGetHandleSize(h);
    std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
    if (!bytes.empty())
        std::memcpy(bytes.data(), *h, bytes.size());
    OktReleaseResource(h);
    return bytes;
}

bool write_list_record(OktResType type, int16_t id, std::span<const uint8_t> bytes)
{
    const PrefsFileCurrent current;
    // The old record goes first, so that the new one does not share its type and id.
    remove_settings_resource(type, id);
    return put_settings_resource(type, id, bytes.data(), int32_t(bytes.size()), kListRecordName);
}

void check_menu_choice(OktMenuHandle menu, int16_t first, int16_t last, int32_t choice)
{
    if (menu == nullptr)
        return;
    // With first 5, last 8 and choice 2, item 7 is checked and 5, 6 and 8 are unchecked. A choice
    // outside the range unchecks them all.
    for (int16_t item = first; item <= last; ++item)
        OktCheckMenuItem(menu, item, item - first == choice);
}
