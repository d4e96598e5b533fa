// script/command_binding.cpp: the 151 index lists of bound items and the
// pass that recomputes them after every command.
#include "script/command_binding.h"

#include <array>
#include <deque>
#include <vector>

#include "mosaic/clone_source.h"
#include "palettes/palette_table.h"
#include "script/command_names.h"
#include "script/dynamic_menu.h"
#include "script/menu_services.h"
#include "script/state_binding.h"
#include "toolkit/counted_string.h"

namespace {

// Calls `fn` with each item of the dynamic menu `menu` that runs the command
// (counted name).
template <class Fn> void for_each_command_menu_item(const uint8_t* name, OktMenuHandle menu, Fn fn)
{
    if (menu == nullptr || name == nullptr)
        return;
    const DynamicMenu* slot = find_dynamic_menu((*menu)->menuID);
    if (slot == nullptr || slot->items.empty())
        return;
    for (int16_t item = 1; item <= slot->count; ++item)
        if (pstr_equal(slot->items[item]->command, name))
            fn(item);
}

// Calls `fn` with the installed menu of each dynamic menu: a slot may
// outlive the menu it was made for, so the menu is found by its id.
template <class Fn> void for_each_dynamic_menu(Fn fn)
{
    for (int index = 0; index < kDynamicMenuSlotCount; ++index) {
        const DynamicMenu* slot = dynamic_menu_at(index);
        if (slot == nullptr || slot->menu_id == -1)
            continue;
        if (OktMenuHandle menu = OktGetMenuHandle(slot->menu_id))
            fn(menu);
    }
}

// The lists point into records, and one record may sit in several lists. A deque is used because
// emplace_back leaves existing elements where they are; a vector could move them and leave the
// lists pointing at freed memory. A null list entry is a free slot.
struct CommandBindingStore {
    std::array<std::vector<BoundItem*>, kCommandIndexCount> lists;
    std::deque<BoundItem> records; // never freed while the program runs
};

CommandBindingStore& binding_store()
{
    static CommandBindingStore store;
    return store;
}

bool bound_index_in_range(int index)
{
    return index >= 0 && index < kCommandIndexCount;
}

bool is_palette_binding(const BoundItem& record)
{
    return record.slot == nullptr && record.item == 0;
}

// The stored command of a bound menu item, or null for a button or an item
// its menu no longer has.
const uint8_t* bound_item_command(const BoundItem& record)
{
    const DynamicMenu* slot = record.slot;
    if (slot == nullptr || record.item < 1 || record.item > slot->count || slot->items.empty())
        return nullptr;
    return slot->items[record.item]->command;
}

void enable_bound_item(const BoundItem& record, bool on)
{
    if (is_palette_binding(record)) {
        enable_palette_object(on, record.button, false);
    } else if (record.slot != nullptr) {
        if (on)
            OktEnableMenuItem(record.slot->menu, record.item);
        else
            OktDisableMenuItem(record.slot->menu, record.item);
    }
}

// A menu item is matched by its stored command, so re-labelling it through
// update_command_item_text does not hide it. A button is matched by the text palette_item_text
// gives for it.
bool bound_item_runs(const BoundItem& record, const uint8_t* name)
{
    if (is_palette_binding(record)) {
        if (record.button == nullptr)
            return false;
        CountedString text;
        palette_item_text(record.button, text);
        return pstr_equal(text, name);
    }
    const uint8_t* command = bound_item_command(record);
    return command != nullptr && pstr_equal(command, name);
}

// Indexes whose text items show a state of another module.
bool index_shows_state_text(int index)
{
    switch (index) {
    case 10:
    case 11:
    case 19:
    case 35:
    case 44:
    case 47:
    case 54:
    case 58:
    case 59:
    case 60:
    case 61:
    case 65:
    case 67:
    case 87:
    case 90:
    case 91:
    case 92:
    case 95:
    case 102:
    case 143:
    case 149:
        return true;
    default:
        return false;
    }
}

// Leaves the text empty for an index that has none to show, which update_command_item_text takes
// as keeping the old label.
void index_item_text(int index, uint8_t* text)
{
    text[0] = 0;
    if (index == 113 || index == 114) {
        // Indexes 113 and 114 become 0 and 1 here. A nonzero key holds the menu id in its high 16
        // bits and the item in its low 16, so 0x00050003 means item 3 of menu 5; 0 leaves the text
        // empty.
        const uint32_t key = menu_command_links().last_effect_menu_key(index - 113);
        if (key != 0)
            OktGetMenuItemText(OktGetMenuHandle(int16_t(key >> 16)), int16_t(key & 0xFFFF), text);
    } else if (index >= 124 && index <= 141) {
        palette_menu_item_text(int16_t(index), text);
    } else if (index_shows_state_text(index)) {
        menu_command_links().state_text(int16_t(index), text);
    }
}

} // namespace

void reset_command_bindings()
{
    CommandBindingStore& store = binding_store();
    for (auto& list : store.lists)
        list.clear();
    store.records.clear();
}

// The span looks straight into the list's storage. Binding an item may resize that list, so do not
// call add_bound_item while walking the result.
std::span<BoundItem* const> command_index_list(int index)
{
    if (!bound_index_in_range(index))
        return {};
    return binding_store().lists[size_t(index)];
}

void command_binding_by_name(int16_t mode, DynamicMenu* slot, int16_t item, palette_obj* button,
                             const uint8_t* name, int16_t* out_index)
{
    if (out_index != nullptr)
        *out_index = -1;
    if (name == nullptr || name[0] == 0)
        return;
    char text[256];
    pstr_to_cstr(name, text);
    const CommandId id = command_id_from_name(text);
    // A name whose id is outside 2 to 694 binds to nothing, and out_index keeps its -1.
    if (id < 2 || id > 694)
        return;
    const CommandBinding bindings = menu_command_links().bindings_of(id);
    switch (mode) {
    case kBindCommand: {
        // One record per distinct check mode and sense, shared by the
        // indexes that bind with them.
        std::vector<BoundItem*> made;
        // Say a command has pairs for indexes 10 and 12 with the same check mode and sense, and
        // one for 20 with another check mode. Two records are made: the first goes into lists 10
        // and 12, the second into list 20.
        for (const CommandBindingPair& pair : bindings.pairs) {
            BoundItem* record = nullptr;
            for (BoundItem* earlier : made)
                if (earlier->check_mode == pair.check_mode && earlier->sense == pair.sense)
                    record = earlier;
            if (record == nullptr) {
                record = make_bound_item(slot, item, pair.check_mode, pair.sense, button);
                made.push_back(record);
            }
            add_bound_item(pair.index, record);
        }
        break;
    }
    case kUnbindCommand:
        // Entries are matched by slot, item and button, not by check mode or sense. Each pair
        // frees one entry, so an index that occurs twice among the pairs is also cleared twice.
        for (const CommandBindingPair& pair : bindings.pairs)
            remove_bound_item(pair.index, slot, item, button);
        break;
    case kPrimaryIndexOfCommand:
        if (out_index != nullptr)
            *out_index = bindings.primary_index;
        break;
    default:
        break;
    }
}

BoundItem* make_bound_item(DynamicMenu* slot, int16_t item, int16_t check_mode, int16_t sense,
                           palette_obj* button)
{
    return &binding_store().records.emplace_back(BoundItem{slot, item, check_mode, sense, 0, button});
}

bool add_bound_item(int index, BoundItem* item)
{
    if (item == nullptr || !bound_index_in_range(index))
        return false;
    std::vector<BoundItem*>& list = binding_store().lists[size_t(index)];
    // Slots freed by remove_bound_item or forget_bound_menu are taken again first, so list order
    // need not be binding order.
    for (BoundItem*& entry : list) {
        if (entry == nullptr) {
            entry = item;
            return true;
        }
    }
    // The old size is the index of the first new slot: a full list of 4 grows to 8 and the item
    // lands in slot 4, with 5 to 7 free. An empty list starts at 1, since doubling 0 would give no
    // room.
    const size_t used = list.size();
    list.resize(used == 0 ? 1 : used * 2, nullptr);
    list[used] = item;
    return true;
}

void remove_bound_item(int index, const DynamicMenu* slot, int16_t item, const palette_obj* button)
{
    if (!bound_index_in_range(index))
        return;
    for (BoundItem*& entry : binding_store().lists[size_t(index)]) {
        if (entry != nullptr && entry->slot == slot && entry->item == item && entry->button == button) {
            entry = nullptr;
            return;
        }
    }
}

// The slot must not be null: palette bindings have a null slot, so they would all be dropped from
// the lists as well.
void forget_bound_menu(const DynamicMenu* slot)
{
    for (auto& list : binding_store().lists)
        for (BoundItem*& entry : list)
            if (entry != nullptr && entry->slot == slot)
                entry = nullptr;
}

void set_command_item_state(int index, int16_t value)
{
    if (value == kRuleUnchanged || !bound_index_in_range(index))
        return;
    for (const BoundItem* record : binding_store().lists[size_t(index)]) {
        if (record == nullptr)
            continue;
        // A pure text item is re-labelled whether the rule gave true or false. A text item that
        // also has a check mode takes the other path and gets its check mark but no new text.
        if (record->sense == kSenseText && record->check_mode == kCheckNone)
            update_command_item_text(index, *record);
        else
            apply_bound_item_state(*record, value == kRuleTrue);
    }
}

void update_command_item_text(int index, const BoundItem& item)
{
    CountedString text;
    index_item_text(index, text);
    if (text[0] != 0) {
        if (item.item != 0) {
            if (item.slot != nullptr)
                OktSetMenuItemText(item.slot->menu, item.item, text);
        } else if (item.button != nullptr) {
            set_palette_button_title(item.button, text);
        }
    }
    if (index == 11 && !can_clone_from_source())
        enable_bound_item(item, false);
}

// Only ever disables. Enabling here would undo what a lower index's rule had turned off for the
// same item, so update_all_command_states does the enabling beforehand.
void apply_bound_item_state(const BoundItem& item, bool on)
{
    if ((on && item.sense == kSenseOffWhenTrue) || (!on && item.sense == kSenseOffWhenFalse))
        enable_bound_item(item, false);
    if (item.slot == nullptr)
        return;
    if (item.check_mode == kCheckWhenTrue)
        OktCheckMenuItem(item.slot->menu, item.item, on);
    else if (item.check_mode == kCheckWhenFalse)
        OktCheckMenuItem(item.slot->menu, item.item, !on);
}

// The order matters: enabling after the rules would wipe out their result. The rules run from
// index 0 upwards, so where two indexes set the check mark or text of one item, the higher index
// has the last word.
void update_all_command_states()
{
    OktEnableMenuItem(OktGetMenuHandle(1), 1);
    enable_palette_buttons(true);
    enable_dynamic_menus(true);
    const auto rule = menu_command_links().enable_rule;
    for (int index = 0; index < kCommandIndexCount; ++index)
        set_command_item_state(index, rule(index));
    menu_bar_dirty = true;
}

void enable_palette_buttons(bool on)
{
    for (const auto& list : binding_store().lists)
        for (const BoundItem* record : list)
            if (record != nullptr && is_palette_binding(*record) && record->button != nullptr)
                enable_palette_object(on, record->button, false);
}

// The change lasts only until the next update_all_command_states, which enables the buttons and
// menus again and applies the rules.
void set_command_items_by_name(const uint8_t* name, bool on)
{
    int16_t primary = -1;
    command_binding_by_name(kPrimaryIndexOfCommand, nullptr, 0, nullptr, name, &primary);
    // An unknown name leaves primary at -1, and the list is then empty. The list can also hold
    // items of other commands that share the index, hence the name test.
    for (const BoundItem* record : command_index_list(primary))
        if (record != nullptr && bound_item_runs(*record, name))
            enable_bound_item(*record, on);
}

void set_command_menu_items(const uint8_t* name, OktMenuHandle menu, bool on)
{
    for_each_command_menu_item(name, menu, [&](int16_t item) {
        if (on)
            OktEnableMenuItem(menu, item);
        else
            OktDisableMenuItem(menu, item);
    });
}

// Goes through the menus' own items rather than the index lists, so it also reaches items that
// were never bound, but no palette buttons.
void enable_command_menu_items(const uint8_t* name, bool on)
{
    for_each_dynamic_menu([&](OktMenuHandle menu) { set_command_menu_items(name, menu, on); });
}

void check_command_items(const uint8_t* name, bool checked)
{
    for_each_dynamic_menu([&](OktMenuHandle menu) {
        for_each_command_menu_item(name, menu, [&](int16_t item) { OktCheckMenuItem(menu, item, checked); });
    });
}

void find_command_item(int index, const uint8_t* name, int16_t* menu_id, int16_t* item)
{
    *menu_id = 0;
    *item = 0;
    if (name == nullptr)
        return;
    for (const BoundItem* record : command_index_list(index)) {
        if (record == nullptr || record->slot == nullptr)
            continue;
        // The command is null when the menu now has fewer items than the bound item number, so
        // such a record is passed over.
        const uint8_t* command = bound_item_command(*record);
        if (command != nullptr && pstr_equal(command, name)) {
            *menu_id = record->slot->menu_id;
            *item = record->item;
            return;
        }
    }
}
