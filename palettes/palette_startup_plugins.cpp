// The icons of the plug-in floaters, kept in the preferences file.
#include "palettes/palette_startup.h"

#include <cstring>

#include "palettes/palette_loading_internal.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/app_startup.h"

// The head starts linked to itself, which is how an empty ring looks; inserting after its previous
// link then works for the first record as for later ones.
CircularList g_plugin_palette_list{&g_plugin_palette_list, &g_plugin_palette_list};

namespace {

constexpr OktResType kPluginIconResType = OktFourCC("FSBI");
constexpr OktResType kPluginDefaultIconType = OktFourCC("PICH");

} // namespace

void init_plugin_palette_list()
{
    while (!list_is_empty(&g_plugin_palette_list)) {
        // The cast from link to record holds only while links is the first member of
        // PluginPaletteRecord.
        auto* record = reinterpret_cast<PluginPaletteRecord*>(g_plugin_palette_list.next);
        list_unlink(&record->links);
        OktDisposeHandle(record->icon);
        delete record;
    }
    if (prefs_file_refnum == -1)
        return;
    ResFileScope restore;
    OktUseResFile(prefs_file_refnum);
    OktSetResLoad(false);
    // The index stays 1 because each removal moves the next icon into first place. A refused
    // removal has to leave the loop, or the same icon would come back forever.
    while (OktHandle icon = OktGet1IndResource(kPluginIconResType, 1)) {
        OktRemoveResource(icon);
        if (OktResError() != kOktNoErr)
            break;
        OktDisposeHandle(icon);
    }
    OktSetResLoad(true);
    update_and_flush(prefs_file_refnum);
}

void add_plugin_palette_record(OktHandle icon, int32_t value, const uint8_t* name)
{
    auto* record = new PluginPaletteRecord;
    if (icon == nullptr) {
        ResFileScope restore;
        OktUseResFile(interface_res_file);
        icon = OktGet1Resource(kPluginDefaultIconType, 1);
        if (icon != nullptr)
            OktDetachResource(icon);
    }
    record->icon = icon;
    record->value = value;
    if (name != nullptr)
        pstr_copy_to_str63(record->name, name);
    if (icon != nullptr && prefs_file_refnum != -1) {
        ResFileScope restore;
        OktUseResFile(prefs_file_refnum);
        // The number is taken before the record joins the list: with two records present, the new
        // icon is stored as 3.
        const auto id = static_cast<int16_t>(list_count(&g_plugin_palette_list) + 1);
        if (OktHandle old = OktGet1Resource(kPluginIconResType, id))
            (void)OktRemoveAndDisposeResource(old);
        // The file keeps a copy: the record owns its own icon.
        OktHandle stored = icon;
        if (OktHandToHand(&stored) == kOktNoErr) {
            OktAddResource(stored, kPluginIconResType, id, record->name);
            if (OktResError() != kOktNoErr)
                OktDisposeHandle(stored);
        }
        update_and_flush(prefs_file_refnum);
    }
    // Inserting after the last link appends. The record joins even when it has no icon or the file
    // refused the copy.
    list_insert_after(g_plugin_palette_list.previous, &record->links);
}
