// shell/function_keys.cpp: the function-key table, its 'PFKY' resources and
// the key handler's runner. The page (dialog 501) and the list (dialog 199)
// are in function_keys_page.cpp.
#include "shell/function_keys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "script/dynamic_menu.h"
#include "shell/counted_slot_internal.h"
#include "shell/settings_resources.h"

// Holds the function-key assignments, moves them to and from their resources, and runs or
// reassigns them. Loading fills the one shared table, and run_function_key reads a command name
// from it and dispatches it. The preferences page edits a copy: function_key_page_copy fills it,
// capture_menu_choice followed by assign_captured_choice changes one key in it, and
// function_key_page_store puts it back and writes the resources. Until that store, key presses
// keep using the old assignments.
MenuCapture menu_capture;
uint8_t function_key_page_open = 0;

namespace {

// The four strings of an entry in the order of the resource's slots.
constexpr uint8_t (FunctionKeyEntry::*kEntrySlots[])[64] = {
    &FunctionKeyEntry::plain_text,
    &FunctionKeyEntry::shift_text,
    &FunctionKeyEntry::plain_command,
    &FunctionKeyEntry::shift_command,
};
// Encoding and decoding compute each offset from the position in kEntrySlots, so four slots of 64
// bytes must fill the 256-byte resource exactly. Adding or removing a slot without changing the
// size stops the build.
static_assert(std::size(kEntrySlots) * kFunctionKeySlotSize == kFunctionKeyResourceSize);

void append_number(std::string& out, int16_t value)
{
    // The longest int16_t, "-32768", takes six characters and a terminator, so eight bytes are
    // enough.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", int(value));
    out += digits;
}

} // namespace

FunctionKeyTable& function_key_table()
{
    static FunctionKeyTable table;
    return table;
}

void encode_function_key(const FunctionKeyEntry& entry, uint8_t* out)
{
    for (size_t slot = 0; slot < std::size(kEntrySlots); ++slot)
        put_counted_slot(out + slot * kFunctionKeySlotSize, kFunctionKeySlotSize, entry.*kEntrySlots[slot],
                         kFunctionKeyTextLimit);
}

bool decode_function_key(const uint8_t* data, int32_t size, FunctionKeyEntry* out)
{
    *out = FunctionKeyEntry{};
    // The entry was emptied before this check, so a refused resource leaves an empty key and not
    // the previous contents.
    if (data == nullptr || size < kFunctionKeyResourceSize)
        return false;
    for (size_t slot = 0; slot < std::size(kEntrySlots); ++slot)
        get_counted_slot(out->*kEntrySlots[slot], kFunctionKeySlotSize, data + slot * kFunctionKeySlotSize,
                         kFunctionKeyTextLimit);
    return true;
}

void clear_function_keys()
{
    function_key_table() = FunctionKeyTable{};
}

void load_function_keys()
{
    FunctionKeyTable& table = function_key_table();
    // Declared outside the loop so that it lives through every resource call below.
    PrefsFileCurrent prefs_file;
    for (int16_t key = 1; key <= kFunctionKeyCount; ++key) {
        FunctionKeyEntry& entry = table.keys[key - 1];
        // Emptied before the look-up, so a key whose resource is missing does not keep an earlier
        // assignment.
        entry = FunctionKeyEntry{};
        OktHandle h = OktGet1Resource(kFunctionKeyType, key);
        if (h == nullptr)
            continue;
        (void)decode_function_key(reinterpret_cast<const uint8_t*>(*h), OktSizeResource(h), &entry);
        // Released only after decoding, which has copied the strings into the entry by then.
        OktReleaseResource(h);
    }
}

void function_key_page_copy(FunctionKeyPageRecord* record)
{
    record->table = function_key_table();
    record->current_key = 1;
}

bool function_key_page_store(const FunctionKeyPageRecord* record)
{
    // The table is replaced before anything is written, so the new keys work in this session even
    // if a write fails.
    function_key_table() = record->table;
    PrefsFileCurrent prefs_file;
    bool all_written = true;
    for (int16_t key = 1; key <= kFunctionKeyCount; ++key) {
        uint8_t bytes[kFunctionKeyResourceSize];
        encode_function_key(record->table.keys[key - 1], bytes);
        // Every key is written even after a failure, so one bad resource does
        // not cost the others their new assignment.
        if (!put_settings_resource(kFunctionKeyType, key, bytes, kFunctionKeyResourceSize))
            all_written = false;
    }
    return all_written;
}

std::string format_function_key_row(const uint8_t* format, int16_t key, const uint8_t* text)
{
    std::string out;
    bool number_used = false;
    bool text_used = false;
    const uint8_t length = format[0];
    for (uint8_t i = 1; i <= length; ++i) {
        const char c = char(format[i]);
        // A percent sign in the last position has nothing after it and is copied as it stands; the
        // length test keeps the look-ahead inside the counted string.
        if (c == '%' && i < length) {
            const char directive = char(format[i + 1]);
            // A directive already used falls through to the plain copy. With key 3 and the text
            // Blur, "F%d: %s%d" gives "F3: Blur%d".
            if (directive == 'd' && !number_used) {
                append_number(out, key);
                number_used = true;
                ++i;
                continue;
            }
            if (directive == 's' && !text_used) {
                // The text is counted, so its first byte gives the length and the characters start
                // at the second.
                out.append(reinterpret_cast<const char*>(text + 1), text[0]);
                text_used = true;
                ++i;
                continue;
            }
            if (directive == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::vector<std::string> function_key_list_rows(const FunctionKeyTable& table)
{
    std::vector<std::string> rows;
    rows.reserve(kFunctionKeyListRows);
    // Two passes over the keys, the plain rows first and then the shifted ones. Each pass skips
    // F10 and adds eleven rows, which makes the 22 reserved.
    for (const auto& [format_item, shifted] :
         {std::pair{kFunctionKeyPlainRowFormat, false}, std::pair{kFunctionKeyShiftRowFormat, true}}) {
        uint8_t format[256];
        OktGetIndString(format, kFunctionKeyStringList, format_item);
        for (int16_t key = 1; key <= kFunctionKeyCount; ++key) {
            if (key == kFunctionKeyUnlisted)
                continue;
            const FunctionKeyEntry& entry = table.keys[key - 1];
            rows.push_back(
                format_function_key_row(format, key, shifted ? entry.shift_text : entry.plain_text));
        }
    }
    return rows;
}

void run_function_key(int16_t key, bool shift)
{
    if (key < 1 || key > kFunctionKeyCount)
        return;
    const FunctionKeyEntry& entry = function_key_table().keys[key - 1];
    const uint8_t* name = shift ? entry.shift_command : entry.plain_command;
    int16_t index = -1;
    command_binding_by_name(kPrimaryIndexOfCommand, nullptr, 0, nullptr, name, &index);
    // Both stay 0 when the command is in no menu; the check below is then skipped and the command
    // is dispatched directly.
    int16_t menu_id = 0;
    int16_t item = 0;
    find_command_item(index, name, &menu_id, &item);
    if (menu_id != 0 && item != 0) {
        // The key may not do what the menu would refuse now.
        OktMenuHandle menu = OktGetMenuHandle(menu_id);
        // Item 0 asks about the menu as a whole, so a greyed menu blocks the key even when the
        // item itself is enabled.
        if (menu != nullptr && (!OktIsMenuItemEnabled(menu, 0) || !OktIsMenuItemEnabled(menu, item)))
            return;
    }
    dispatch_named_command(name, nullptr, 0, 0);
}

void capture_menu_choice(int16_t menu_id, int16_t item)
{
    menu_capture = MenuCapture{menu_id, item};
}

// Every refusal comes before the first write, so false leaves the record untouched. On success
// only the working record changes, and the table in use follows when the page is stored.
bool assign_captured_choice(FunctionKeyPageRecord* record, bool shift)
{
    if (record == nullptr || record->current_key < 1 || record->current_key > kFunctionKeyCount ||
        menu_capture.menu_id == 0 || menu_capture.item == 0)
        return false;
    const DynamicMenu* slot = find_dynamic_menu(menu_capture.menu_id);
    // The captured item is checked against the menu's present item count before it is used as an
    // index.
    if (slot == nullptr || slot->items.empty() || menu_capture.item < 1 || menu_capture.item > slot->count)
        return false;
    // The list is indexed by the item number itself, counted from 1, so nothing is subtracted.
    const uint8_t* command = slot->items[size_t(menu_capture.item)]->command;
    if (command[0] == 0)
        return false;
    // Starts as an empty counted string, so an entry without a menu handle stores an empty text
    // next to its command.
    uint8_t text[256] = {0};
    if (slot->menu != nullptr)
        OktGetMenuItemText(slot->menu, menu_capture.item, text);
    FunctionKeyEntry& entry = record->table.keys[record->current_key - 1];
    pstr_copy_to_str63(shift ? entry.shift_command : entry.plain_command, command);
    pstr_copy_to_str63(shift ? entry.shift_text : entry.plain_text, text);
    return true;
}
