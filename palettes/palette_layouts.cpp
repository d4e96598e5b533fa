// The user's named palette layouts ('PLYT' 10000 to 10999 of the
// preferences file) and their items in the palette-arrangement menu.
#include "palettes/palette_locations.h"

#include <cstring>

#include "palettes/palette_locations_internal.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "script/command_binding.h"
#include "script/dynamic_menu.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/menu_state.h"
#include "shell/settings_resources.h"
#include "toolkit/counted_string.h"

namespace {

constexpr int16_t kArrangeMenuId = 201;
constexpr char kCleanUpPalettes[] = "Clean Up Palettes";
constexpr int16_t kReservedNameItem = 105;
constexpr int16_t kSaveNameMode = 1;

// Layout items appended by the last rebuild; load_palette_layout accepts item numbers from 1 to
// this.
int16_t g_layout_count = 0;

// Items of the menu before the layouts.
int16_t fixed_items()
{
    // With 6 as the first free item, items 1 to 5 are fixed. A value of 0 gives -1, on which the
    // rebuild gives up.
    return int16_t(menu_bar_state.first_free_item_201 - 1);
}

bool same_name(const uint8_t* a, const uint8_t* b)
{
    // The lengths are compared first, so memcmp stays within both names; the match is exact, upper
    // and lower case being different.
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

} // namespace

std::vector<PaletteLayoutInfo> saved_palette_layouts()
{
    std::vector<PaletteLayoutInfo> layouts;
    PrefsFileCurrent prefs_file;
    const int16_t count = OktCount1Resources(kPaletteLayoutType);
    // Only ids and names are wanted, so the data is not read in. The setting is global and must be
    // switched back on before returning.
    OktSetResLoad(false);
    for (int16_t index = 1; index <= count && index <= kPaletteLayoutScanLimit; ++index) {
        OktHandle handle = OktGet1IndResource(kPaletteLayoutType, index);
        if (handle == nullptr)
            continue;
        PaletteLayoutInfo info;
        OktResType type = 0;
        OktGetResInfo(handle, &info.id, &type, info.name);
        // Resources from the companion base up are the second halves of layouts and would list
        // each such layout twice.
        if (info.id < kPaletteLayoutCompanionBase)
            layouts.push_back(info);
    }
    OktSetResLoad(true);
    return layouts;
}

// Takes the id of either half of a pair and removes both, then writes the change to the
// preferences file, which is current here.
void remove_layout_resources(int16_t id)
{
    PrefsFileCurrent prefs_file;
    const auto companion = int16_t(id < kPaletteLayoutCompanionBase ? id + kPaletteLayoutCompanionOffset
                                                                    : id - kPaletteLayoutCompanionOffset);
    remove_settings_resource(kPaletteLayoutType, id);
    remove_settings_resource(kPaletteLayoutType, companion);
    OktUpdateResFile(OktCurResFile());
}

int16_t palette_layout_count()
{
    return g_layout_count;
}

void rebuild_palette_layout_menu()
{
    OktMenuHandle menu = OktGetMenuHandle(kArrangeMenuId);
    if (menu == nullptr || fixed_items() < 0)
        return;
    DynamicMenu* slot = find_dynamic_menu(kArrangeMenuId);
    // Deletes from the end, so that the numbers of the items still to be visited do not shift.
    for (int16_t item = OktCountMenuItems(menu); item > fixed_items(); --item) {
        if (slot != nullptr && item <= slot->count) {
            // The binding is dropped first, because the command name it needs is read from the
            // slot entry deleted next.
            command_binding_by_name(kUnbindCommand, slot, item, nullptr, slot->items[size_t(item)]->command,
                                    nullptr);
            dynamic_menu_delete_item(kArrangeMenuId, item);
        }
        OktDeleteMenuItem(menu, item);
    }
    g_layout_count = 0;
    for (const PaletteLayoutInfo& layout : saved_palette_layouts()) {
        // The menu and the dynamic menu must agree on the item number, so the one returned by the
        // append is used for both.
        const int16_t item = append_menu_text_item(menu, layout.name);
        (void)dynamic_menu_insert_item(kArrangeMenuId, item, kCleanUpPalettes);
        ++g_layout_count;
    }
}

// Counts items from 1 among the layouts alone: with 5 fixed items, item 2 is menu item 7, whose
// text is the resource's name.
void load_palette_layout(int16_t item)
{
    OktMenuHandle menu = OktGetMenuHandle(kArrangeMenuId);
    if (menu == nullptr || item < 1 || item > g_layout_count)
        return;
    uint8_t name[256];
    OktGetMenuItemText(menu, int16_t(fixed_items() + item), name);
    PrefsFileCurrent prefs_file;
    OktHandle handle = OktGet1NamedResource(kPaletteLayoutType, name);
    if (handle == nullptr)
        return;
    int16_t id = 0;
    OktResType type = 0;
    OktGetResInfo(handle, &id, &type, nullptr);
    // The lookup by name may land on the companion; the layout proper then lies one offset lower.
    if (id >= kPaletteLayoutCompanionBase) {
        OktReleaseResource(handle);
        handle = OktGet1Resource(kPaletteLayoutType, int16_t(id - kPaletteLayoutCompanionOffset));
    }
    apply_palette_locations(handle);
}

void save_palette_layout()
{
    // Checked before asking for a name that could not be used; save_palette_layout_named checks
    // again for its other callers.
    if (saved_palette_layouts().size() >= size_t(kPaletteLayoutLimit)) {
        (void)alert_message(kTooManyLayoutsMessage);
        return;
    }
    uint8_t name[256];
    OktGetIndString(name, kLayoutMessagesList, kUntitledLayoutItem);
    if (palette_name_dialog(name, kSaveNameMode))
        save_palette_layout_named(name);
}

bool save_palette_layout_named(const uint8_t* name)
{
    const std::vector<PaletteLayoutInfo> layouts = saved_palette_layouts();
    if (layouts.size() >= size_t(kPaletteLayoutLimit)) {
        (void)alert_message(kTooManyLayoutsMessage);
        return false;
    }
    uint8_t reserved[256];
    OktGetIndString(reserved, kLayoutTitlesList, kReservedNameItem);
    if (same_name(name, reserved)) {
        (void)alert_message(kReservedLayoutNameMessage);
        return false;
    }
    for (const PaletteLayoutInfo& layout : layouts) {
        if (!same_name(layout.name, name))
            continue;
        // Any answer but button 1 abandons the save with the old layout intact. Removing it before
        // the search below lets its id be taken again.
        if (caution_alert(kReplaceLayoutAlert) != 1)
            return false;
        remove_layout_resources(layout.id);
    }
    int16_t id = kFirstPaletteLayoutId;
    {
        PrefsFileCurrent prefs_file;
        OktSetResLoad(false);
        // With loading off, a non-null handle just shows that the id is taken; the first gap in
        // the range wins.
        while (id <= kLastPaletteLayoutId && OktGet1Resource(kPaletteLayoutType, id) != nullptr)
            ++id;
        OktSetResLoad(true);
    }
    if (id > kLastPaletteLayoutId)
        return false;
    save_palette_locations(id, name, kPaletteLayoutType);
    rebuild_palette_layout_menu();
    return true;
}
