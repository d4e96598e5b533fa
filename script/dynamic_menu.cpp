// script/dynamic_menu.cpp: the 100 dynamic-menu slots and their items.
#include "script/dynamic_menu.h"

#include <array>
#include <cstring>

#include "platform/okt_text.h"
#include "script/command_binding.h"
#include "script/menu_services.h"

namespace {

// Built on first use and never resized, so a DynamicMenu pointer stays valid; after the slot is
// freed, though, it may describe another menu.
std::array<DynamicMenu, kDynamicMenuSlotCount>& dynamic_menu_table()
{
    static std::array<DynamicMenu, kDynamicMenuSlotCount> table;
    return table;
}

// The menu handle and the bindings go with the items: a slot taken again
// must not reach the old menu or follow the old items' rules.
void free_dynamic_slot(DynamicMenu& slot)
{
    forget_bound_menu(&slot);
    slot.menu_id = -1;
    slot.count = 0;
    slot.menu = nullptr;
    slot.items.clear();
}

// The first slot of the id, where item commands are stored.
DynamicMenu* first_dynamic_slot(int16_t menu_id)
{
    // Called with -1 this finds the first free slot, because free slots carry that id.
    for (DynamicMenu& slot : dynamic_menu_table())
        if (slot.menu_id == menu_id)
            return &slot;
    return nullptr;
}

// Reads the command from the item's record, so the name must be stored before this is called.
void bind_dynamic_item(DynamicMenu& slot, int16_t item)
{
    command_binding_by_name(kBindCommand, &slot, item, nullptr, slot.items[item]->command, nullptr);
}

// Stores a counted name into an item; false when it is too long.
bool store_item_command(DynamicMenuItem& item, const uint8_t* command)
{
    // The first byte is the length. Testing it before the copy keeps the old command intact on
    // refusal.
    if (command[0] > kDynamicMenuCommandMax)
        return false;
    std::memcpy(item.command, command, size_t{command[0]} + 1);
    return true;
}

} // namespace

void reset_dynamic_menus()
{
    for (DynamicMenu& slot : dynamic_menu_table())
        free_dynamic_slot(slot);
}

DynamicMenu* dynamic_menu_at(int index)
{
    if (index < 0 || index >= kDynamicMenuSlotCount)
        return nullptr;
    return &dynamic_menu_table()[size_t(index)];
}

DynamicMenu* find_dynamic_menu(int16_t menu_id)
{
    DynamicMenu* found = nullptr;
    for (DynamicMenu& slot : dynamic_menu_table())
        if (slot.menu_id == menu_id)
            found = &slot;
    return found;
}

DynamicMenu* create_dynamic_menu(OktMenuHandle menu, int16_t count)
{
    if (menu == nullptr || count < 0)
        return nullptr;
    const int16_t menu_id = (*menu)->menuID;
    // An id of -1 would make the taken slot look free, so such a menu is refused along with one
    // that already has a slot.
    if (menu_id == -1 || find_dynamic_menu(menu_id) != nullptr)
        return nullptr;
    DynamicMenu* slot = first_dynamic_slot(-1);
    if (slot == nullptr)
        return nullptr;
    slot->menu_id = menu_id;
    slot->count = count;
    slot->menu = menu;
    // One extra record lets item numbers, which start at 1, index the vector directly: 3 items
    // need records 0 to 3.
    slot->items.resize(size_t(count) + 1);
    for (auto& item : slot->items)
        item = std::make_unique<DynamicMenuItem>();
    return slot;
}

void clear_dynamic_menu(int16_t menu_id)
{
    if (DynamicMenu* slot = find_dynamic_menu(menu_id))
        free_dynamic_slot(*slot);
}

void refresh_dynamic_menu(OktMenuHandle menu)
{
    DynamicMenu* slot = create_dynamic_menu(menu, OktCountMenuItems(menu));
    if (slot == nullptr)
        return;
    for (int16_t item = 1; item <= slot->count; ++item) {
        CountedString text;
        CountedString command;
        OktGetMenuItemText(menu, item, text);
        // After a split the menu text is rewritten to the label alone; without a bar the shown
        // text doubles as the command.
        if (split_menu_item_command(text, command))
            OktSetMenuItemText(menu, item, text);
        else
            pstr_copy(command, text);
        dynamic_menu_set_item(slot->menu_id, item, command);
    }
}

bool dynamic_menu_set_item(int16_t menu_id, int16_t item, const uint8_t* command)
{
    DynamicMenu* slot = first_dynamic_slot(menu_id);
    if (slot == nullptr || item < 1 || item > slot->count || slot->items.empty())
        return false;
    // A refused name returns before binding, so the item keeps both its old command and its old
    // bindings.
    if (!store_item_command(*slot->items[item], command))
        return false;
    bind_dynamic_item(*slot, item);
    return true;
}

// Works on counted strings. "Open|Open File" has length 14 and its bar at 5, so the command gets
// 14 - 5 = 9 bytes, "Open File", and the label is cut to 4, "Open". A bar in first place leaves an
// empty label.
bool split_menu_item_command(uint8_t* text, uint8_t* command)
{
    const int length = text[0];
    if (length <= 1)
        return false;
    // The last byte is never looked at, so a trailing bar splits nothing.
    int bar = 0;
    for (int position = 1; position <= length - 1;) {
        // A result of -1 marks the first byte of a two-byte character. Both bytes are skipped,
        // since the second may have the same value as '|' without being a bar.
        if (OktCharacterByteType(text + 1, int16_t(position - 1), -1) == -1) {
            position += 2;
            continue;
        }
        if (text[position] == '|') {
            bar = position;
            break;
        }
        ++position;
    }
    if (bar == 0)
        return false;
    command[0] = uint8_t(length - bar);
    std::memcpy(command + 1, text + bar + 1, size_t(length - bar));
    text[0] = uint8_t(bar - 1);
    return true;
}

void strip_menu_item_commands(OktMenuHandle menu)
{
    if (menu == nullptr)
        return;
    const int16_t count = OktCountMenuItems(menu);
    for (int16_t item = 1; item <= count; ++item) {
        CountedString text;
        CountedString command;
        OktGetMenuItemText(menu, item, text);
        if (split_menu_item_command(text, command))
            OktSetMenuItemText(menu, item, text);
    }
}

// Appends a record and moves contents from the end backwards, so nothing is overwritten before it
// is copied. With 3 items and index 2, item 3 goes to 4 and item 2 to 3, then item 2 takes the new
// command. The framework menu itself is not touched.
bool dynamic_menu_insert_item(int16_t menu_id, int16_t index, const char* text)
{
    DynamicMenu* slot = find_dynamic_menu(menu_id);
    if (slot == nullptr || slot->items.empty() || index < 1 || index > slot->count + 1 ||
        std::strlen(text) > kDynamicMenuCommandMax)
        return false;
    CountedString command;
    cstr_to_pstr(text, command);
    slot->items.push_back(std::make_unique<DynamicMenuItem>());
    ++slot->count;
    // The records stay where they are; only their contents move down.
    for (int16_t item = slot->count; item > index; --item)
        *slot->items[item] = *slot->items[item - 1];
    DynamicMenuItem& inserted = *slot->items[index];
    store_item_command(inserted, command);
    // The record still holds the value of the item that moved down, so it has to be cleared.
    inserted.value = 0;
    bind_dynamic_item(*slot, index);
    return true;
}

void dynamic_menu_delete_item(int16_t menu_id, int16_t index)
{
    DynamicMenu* slot = find_dynamic_menu(menu_id);
    if (slot == nullptr || slot->items.empty() || index < 1 || index > slot->count)
        return;
    // Copies forwards, each item taking its successor's contents: deleting 2 of 4 moves 3 to 2 and
    // 4 to 3, then drops record 4. For the last item the loop does not run.
    for (int16_t item = index; item < slot->count; ++item)
        *slot->items[item] = *slot->items[item + 1];
    slot->items.pop_back();
    --slot->count;
}

void dynamic_menu_run_item(DynamicMenu* slot, uint32_t menu_key, uint32_t modifiers,
                           CommandSourceControl* source)
{
    const int16_t item = int16_t(menu_key & 0xFFFF);
    if (slot == nullptr || item < 1 || item > slot->count || slot->items.empty())
        return;
    // While a dialog waits for a pick, it receives the menu id and item number and the command is
    // not run.
    if (menu_pick_awaited()) {
        set_prefs_page_result(slot->menu_id, item);
        return;
    }
    // Rebuilt from the slot's own id: menu 5, item 3 gives 0x00050003. The uint16_t casts keep a
    // negative number from spreading its sign bits over the other half.
    const uint32_t key = (uint32_t(uint16_t(slot->menu_id)) << 16) | uint16_t(item);
    menu_command_links().dispatch(slot->items[item]->command, source, key, modifiers);
}

DynamicMenu* bind_dynamic_menu_items(OktMenuHandle menu)
{
    DynamicMenu* slot = create_dynamic_menu(menu, OktCountMenuItems(menu));
    if (slot == nullptr)
        return nullptr;
    for (int16_t item = 1; item <= slot->count; ++item) {
        OktEnableMenuItem(menu, item);
        CountedString text;
        OktGetMenuItemText(menu, item, text);
        // A filter name too long for the item leaves it without a command:
        // picking it runs nothing, and it still follows the filter rules.
        store_item_command(*slot->items[item], text);
        // Each of the two bound items is registered under several indexes, so any one of those
        // rules can disable the menu item.
        BoundItem* off_when_true = make_bound_item(slot, item, kCheckNone, kSenseOffWhenTrue, nullptr);
        BoundItem* off_when_false = make_bound_item(slot, item, kCheckNone, kSenseOffWhenFalse, nullptr);
        // Filters count from 0 and menu items from 1. Only filters with flag bit 0 set also follow
        // rules 3, 27 and 17.
        if (filter_plugin_flags(item - 1) & 1) {
            add_bound_item(3, off_when_false);
            add_bound_item(27, off_when_false);
            add_bound_item(17, off_when_true);
        }
        add_bound_item(2, off_when_false);
        add_bound_item(13, off_when_true);
        add_bound_item(33, off_when_true);
    }
    return slot;
}

void enable_dynamic_menus(bool on)
{
    OktEnableMenuItem(OktGetMenuHandle(1), 0);
    for (DynamicMenu& slot : dynamic_menu_table()) {
        if (slot.menu == nullptr)
            continue;
        // Starts at 0, which addresses the menu as a whole, so its title changes along with the
        // items.
        for (int16_t item = 0; item <= slot.count; ++item) {
            if (on)
                OktEnableMenuItem(slot.menu, item);
            else
                OktDisableMenuItem(slot.menu, item);
        }
    }
    menu_bar_dirty = true;
}
