/*
 * Keeps the list of recently opened documents in step with the File menu and the preferences file.
 * Building the menu reads the stored list and fixes `open_recent_base`; adding and removing then
 * change the arrays, the menu items and the stored copy together. Entry i sits at menu position
 * base + i + 1, with a separator after the last entry, so the build has to run first and the items
 * above the entries must keep their number.
 */
#include "shell/open_recent.h"

#include <algorithm>
#include <cstring>

#include "platform/okt_memory.h"
#include "platform/okt_menus.h"
#include "script/command_binding.h"
#include "script/dynamic_menu.h"
#include "shell/app_init_steps.h"
#include "shell/dialog_files.h"
#include "shell/program_folder.h"
#include "shell/settings_resources.h"
#include "toolkit/counted_string.h"
#include "toolkit/folder_helpers.h"

// The number of File menu items above the first entry.
int16_t open_recent_base = 0;
// An index of -1 means none. While it names an entry, `open_recent_add` leaves the list alone and
// `open_recent_remove_failed` deletes that entry.
int16_t open_recent_failing_index = -1;

namespace {

constexpr int kRecentFoldersOffset = 2;
constexpr int kRecentNamesOffset = kRecentFoldersOffset + kOpenRecentMax * kOpenRecentPathSize; // 642

// A counted string recent_field_fits its zero-padded field when its length byte leaves
// room for it.
bool recent_field_fits(const uint8_t* counted, int field_size)
{
    // Strictly less, because the length byte takes one place itself: a 64-byte field holds at most
    // 63 characters.
    return counted[0] < field_size;
}

DynamicMenu* recent_file_menu_slot()
{
    return find_dynamic_menu(kFileMenuId);
}

// The bindings of items from..count follow the items' commands: the table
// moves commands without moving their bindings, so the moved ones are
// unbound before a change and bound again after it.
void rebind_recent_items_from(DynamicMenu* slot, int16_t from, int16_t mode)
{
    // Menu items count from 1, so a lower start is raised to it.
    for (int16_t item = std::max<int16_t>(from, 1); item <= slot->count; ++item)
        command_binding_by_name(mode, slot, item, nullptr, slot->items[size_t(item)]->command, nullptr);
}

// Inserts a framework item with `text` (shown as it is, never read for
// metacharacters) and its dynamic record naming `command` at `index`.
void insert_recent_item(DynamicMenu* slot, int16_t index, const uint8_t* text, const char* command)
{
    rebind_recent_items_from(slot, index, kUnbindCommand);
    // Inserting reads metacharacters in the text, so a blank goes in first and the real name is
    // set afterwards; a file name with "(" or "/" then appears unchanged.
    const uint8_t placeholder[] = {1, ' '};
    OktInsertMenuItem(slot->menu, placeholder, int16_t(index - 1));
    OktSetMenuItemText(slot->menu, index, text);
    (void)dynamic_menu_insert_item(kFileMenuId, index, command);
    rebind_recent_items_from(slot, int16_t(index + 1), kBindCommand);
}

void insert_recent_separator(DynamicMenu* slot, int16_t index)
{
    rebind_recent_items_from(slot, index, kUnbindCommand);
    // Here the metacharacters are wanted: "(" disables the item and "-" makes it a dividing line.
    const uint8_t separator[] = {2, '(', '-'};
    OktInsertMenuItem(slot->menu, separator, int16_t(index - 1));
    (void)dynamic_menu_insert_item(kFileMenuId, index, "");
    rebind_recent_items_from(slot, index, kBindCommand);
}

void delete_recent_item(DynamicMenu* slot, int16_t index)
{
    if (index < 1 || index > slot->count)
        return;
    rebind_recent_items_from(slot, index, kUnbindCommand);
    OktDeleteMenuItem(slot->menu, index);
    dynamic_menu_delete_item(kFileMenuId, index);
    rebind_recent_items_from(slot, index, kBindCommand);
}

void zero_recent_entries_from(OpenRecentList& list, int first)
{
    for (int i = std::max(first, 0); i < kOpenRecentMax; ++i) {
        list.folders[size_t(i)].fill(0);
        list.names[size_t(i)].fill(0);
    }
}

} // namespace

void encode_open_recent(const OpenRecentList& list, uint8_t* out)
{
    std::memset(out, 0, kOpenRecentSize);
    // Limits the copying to the arrays even if the count is out of range; entries beyond it stay
    // zero.
    const int count = std::clamp<int>(list.count, 0, kOpenRecentMax);
    out[0] = uint8_t(uint16_t(list.count) >> 8);
    out[1] = uint8_t(list.count);
    for (int i = 0; i < count; ++i) {
        std::memcpy(out + kRecentFoldersOffset + i * kOpenRecentPathSize, list.folders[size_t(i)].data(),
                    kOpenRecentPathSize);
        std::memcpy(out + kRecentNamesOffset + i * kOpenRecentNameSize, list.names[size_t(i)].data(),
                    kOpenRecentNameSize);
    }
}

OpenRecentList decode_open_recent(const uint8_t* stored, int32_t size)
{
    OpenRecentList list;
    if (stored == nullptr || size != kOpenRecentSize)
        return list;
    const auto count = int16_t(uint16_t(stored[0] << 8 | stored[1]));
    // A stored count of 0, below 0 or above the maximum gives the empty list.
    if (count < 1 || count > kOpenRecentMax)
        return list;
    for (int i = 0; i < count; ++i) {
        const uint8_t* folder = stored + kRecentFoldersOffset + i * kOpenRecentPathSize;
        const uint8_t* name = stored + kRecentNamesOffset + i * kOpenRecentNameSize;
        // A length that reaches past its field would read the next entry.
        if (name[0] == 0 || !recent_field_fits(name, kOpenRecentNameSize) ||
            !recent_field_fits(folder, kOpenRecentPathSize))
            return OpenRecentList{};
        std::memcpy(list.folders[size_t(i)].data(), folder, kOpenRecentPathSize);
        std::memcpy(list.names[size_t(i)].data(), name, kOpenRecentNameSize);
    }
    list.count = count;
    return list;
}

OpenRecentList& open_recent_list()
{
    static OpenRecentList list;
    return list;
}

// The position depends on the index and the base alone, not on the list's count, so it can be
// called before the count is raised.
void add_open_recent_menu_item(const uint8_t* name, int16_t index)
{
    DynamicMenu* slot = recent_file_menu_slot();
    if (slot == nullptr)
        return;
    uint8_t shown[256];
    file_name_to_display(name, shown);
    insert_recent_item(slot, int16_t(open_recent_base + index + 1), shown, kOpenRecentCommand);
}

OpenRecentList read_open_recent_list()
{
    PrefsFileCurrent prefs;
    const OktHandle stored = OktGet1Resource(kOpenRecentType, kOpenRecentId);
    return stored != nullptr && *stored != nullptr
               ? decode_open_recent(reinterpret_cast<const uint8_t*>(*stored), OktGetHandleSize(stored))
               : OpenRecentList{};
}

// Meant for one call per File menu: a second would insert the entries again, as nothing here takes
// the earlier ones out.
void build_open_recent_menu()
{
    DynamicMenu* slot = recent_file_menu_slot();
    if (slot == nullptr)
        return;
    // Places the entries just above the menu's last item. With 10 items the base is 9; three
    // entries take positions 10 to 12, the separator 13, and the old last item moves to 14.
    open_recent_base = int16_t(slot->count - 1);
    OpenRecentList& list = open_recent_list();
    list = read_open_recent_list();
    for (int16_t i = 0; i < list.count; ++i)
        add_open_recent_menu_item(list.names[size_t(i)].data(), i);
    if (list.count > 0)
        insert_recent_separator(slot, int16_t(open_recent_base + list.count + 1));
    zero_recent_entries_from(list, list.count);
}

int16_t find_open_recent_entry(const uint8_t* folder_path, const uint8_t* name)
{
    const OpenRecentList& list = open_recent_list();
    // Folders are compared over the whole field, padding included, so both sides have to be
    // zero-padded; names are compared as counted strings.
    for (int16_t i = 0; i < list.count; ++i)
        if (std::memcmp(list.folders[size_t(i)].data(), folder_path, kOpenRecentPathSize) == 0 &&
            pstr_equal(list.names[size_t(i)].data(), name))
            return i;
    return -1;
}

void open_recent_add(int16_t volume, int32_t folder_id, const uint8_t* name)
{
    uint8_t folder[kOpenRecentPathSize];
    get_folder_path_slash(FolderRef{folder_id, int16_t(-volume)}, folder);
    if (open_recent_failing_index >= 0)
        return;
    // A folder without a path that recent_field_fits, or a name too long for its field,
    // could never be found again: such a document is not listed.
    if (folder[0] == 0 || name[0] == 0 || !recent_field_fits(name, kOpenRecentNameSize))
        return;
    // A document already listed keeps its place; it is not moved to the front.
    if (find_open_recent_entry(folder, name) >= 0)
        return;
    OpenRecentList& list = open_recent_list();
    const bool was_empty = list.count == 0;
    // Shifts every entry down by one to free the first place; in a full list the oldest entry
    // drops out.
    std::move_backward(list.folders.begin(), list.folders.end() - 1, list.folders.end());
    std::move_backward(list.names.begin(), list.names.end() - 1, list.names.end());
    std::memcpy(list.folders[0].data(), folder, kOpenRecentPathSize);
    list.names[0].fill(0);
    std::memcpy(list.names[0].data(), name, size_t(name[0]) + 1);
    add_open_recent_menu_item(name, 0);
    DynamicMenu* slot = recent_file_menu_slot();
    // The first entry is at base + 1, so the separator it needs goes to base + 2.
    if (was_empty && slot != nullptr)
        insert_recent_separator(slot, int16_t(open_recent_base + 2));
    // In a full list the insertion has pushed the oldest item to base + maximum + 1, still above
    // the separator, and that item is removed.
    if (++list.count > kOpenRecentMax) {
        list.count = kOpenRecentMax;
        if (slot != nullptr)
            delete_recent_item(slot, int16_t(open_recent_base + kOpenRecentMax + 1));
    }
    (void)save_open_recent_list();
}

void open_recent_remove(int16_t index)
{
    OpenRecentList& list = open_recent_list();
    if (index < 0 || index >= list.count)
        return;
    // Lowered first, so that the count is also the index of the place left over once the gap is
    // closed.
    --list.count;
    DynamicMenu* slot = recent_file_menu_slot();
    if (slot != nullptr)
        delete_recent_item(slot, int16_t(open_recent_base + index + 1));
    // Moves the later entries up over the removed one. The last place then still holds a
    // duplicate, which the next call clears.
    std::move(list.folders.begin() + index + 1, list.folders.end(), list.folders.begin() + index);
    std::move(list.names.begin() + index + 1, list.names.end(), list.names.begin() + index);
    zero_recent_entries_from(list, list.count);
    // With no entries left, the separator has moved up to base + 1 and goes too.
    if (list.count == 0 && slot != nullptr)
        delete_recent_item(slot, int16_t(open_recent_base + 1));
    (void)save_open_recent_list();
}

void open_recent_remove_failed()
{
    if (open_recent_failing_index >= 0)
        open_recent_remove(open_recent_failing_index);
}

bool save_open_recent_list()
{
    uint8_t stored[kOpenRecentSize];
    encode_open_recent(open_recent_list(), stored);
    bool saved = false;
    {
        PrefsFileCurrent prefs;
        saved = put_settings_resource(kOpenRecentType, kOpenRecentId, stored, kOpenRecentSize);
    }
    int16_t volume = 0;
    int32_t folder_id = 0;
    uint8_t name[256];
    // Flushes the volume of the program folder. The result reports only whether the resource was
    // written, not whether the flush worked.
    if (get_program_folder(&volume, &folder_id, name))
        (void)flush_volume(volume);
    return saved;
}

bool open_recent_entry(int16_t index, uint8_t* folder_path, uint8_t* name)
{
    const OpenRecentList& list = open_recent_list();
    if (index < 0 || index >= list.count)
        return false;
    // Copies whole fields, so the caller's buffers need the full path and name sizes, however
    // short the strings are.
    std::memcpy(folder_path, list.folders[size_t(index)].data(), kOpenRecentPathSize);
    std::memcpy(name, list.names[size_t(index)].data(), kOpenRecentNameSize);
    return true;
}
