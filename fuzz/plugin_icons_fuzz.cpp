// fuzz/plugin_icons_fuzz.cpp: the icons and names plug-in floaters give for
// the plug-in palette, kept in the preferences file as 'FSBI' resources.
//
// Each record keeps its own copy of the icon and the name cut to 63 bytes;
// the preferences file holds the icon's bytes as 'FSBI' (position) under
// that name, and emptying the list leaves no 'FSBI' in the file, after the
// file is closed and opened again too.
//
// Input: the icons, each a value byte, a counted name (length byte, then up
// to that many bytes) and the icon's length (a word) and bytes; at most 12.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "palettes/palette_startup.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/app_startup.h"
#include "toolkit/circular_list.h"

namespace {

constexpr uint32_t kIconType = OktFourCC("FSBI");
constexpr int kMostIcons = 12;

struct Given {
    int32_t value = 0;
    uint8_t name[256] = {};
    std::vector<uint8_t> icon;
};

Given read_given(FuzzInput& in)
{
    Given g;
    g.value = in.Byte() & 1;
    const uint8_t length = in.Byte();
    g.name[0] = uint8_t(std::min<size_t>(length, in.RestSize()));
    for (int i = 1; i <= g.name[0]; ++i)
        g.name[i] = in.Byte();
    const size_t bytes = std::min<size_t>(in.Word(), in.RestSize());
    for (size_t i = 0; i < bytes; ++i)
        g.icon.push_back(in.Byte());
    return g;
}

int16_t stored_icons(FuzzResFile& file)
{
    const int16_t saved = OktCurResFile();
    OktUseResFile(file.Ref());
    const int16_t count = OktCount1Resources(kIconType);
    OktUseResFile(saved);
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The preferences file as an earlier run left it: one icon of its own.
    static const uint8_t kOldIcon[] = {0, 10, 0, 0, 0, 0, 0, 32, 0, 32};
    FuzzResFile prefs(kIconType, 1, kOldIcon, sizeof kOldIcon, kOktResReadWrite);
    prefs_file_refnum = prefs.Ref();
    init_plugin_palette_list();
    fuzz_check(list_is_empty(&g_plugin_palette_list) && stored_icons(prefs) == 0, "the list starts empty");

    FuzzInput in(data, size);
    std::vector<Given> given;
    while (in.RestSize() > 0 && given.size() < size_t(kMostIcons)) {
        given.push_back(read_given(in));
        const Given& g = given.back();
        OktHandle icon = OktNewHandle(int32_t(g.icon.size()));
        fuzz_check(icon != nullptr, "an icon's handle");
        if (!g.icon.empty())
            std::memcpy(*icon, g.icon.data(), g.icon.size());
        add_plugin_palette_record(icon, g.value, g.name);
    }
    fuzz_check(list_count(&g_plugin_palette_list) == int32_t(given.size()), "a record an icon");
    prefs.Reopen();
    size_t index = 0;
    for (CircularList* at = g_plugin_palette_list.next; at != &g_plugin_palette_list;
         at = at->next, ++index) {
        const auto* record = reinterpret_cast<const PluginPaletteRecord*>(at);
        const Given& g = given[index];
        const uint8_t cut = std::min<uint8_t>(g.name[0], 63);
        fuzz_check(record->name[0] == cut && std::memcmp(record->name + 1, g.name + 1, cut) == 0,
                   "a record's name is the name cut to 63 bytes");
        fuzz_check(record->value == g.value && OktGetHandleSize(record->icon) == int32_t(g.icon.size()) &&
                       (g.icon.empty() || std::memcmp(*record->icon, g.icon.data(), g.icon.size()) == 0),
                   "a record keeps its icon");
        bool found = false;
        const std::vector<uint8_t> stored = prefs.Stored(kIconType, int16_t(index + 1), &found);
        fuzz_check(found && stored == g.icon, "the file keeps the icon at its position");
    }
    prefs_file_refnum = prefs.Ref();
    init_plugin_palette_list();
    fuzz_check(list_is_empty(&g_plugin_palette_list) && stored_icons(prefs) == 0, "emptying leaves no icon");
    prefs.Reopen();
    fuzz_check(stored_icons(prefs) == 0, "nor in the file");
    prefs_file_refnum = -1;
    return 0;
}
