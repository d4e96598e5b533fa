// shell/function_keys.h: the function keys F1 to F12 and their preferences
// page. Each key runs one command when pressed alone and another with Shift;
// the assignments are twelve 'PFKY' resources of the preferences file (ids 1
// to 12), and the page assigns them by letting the user pick a menu item
// while it is open. User-interface thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/okt_resources.h"
#include "toolkit/counted_string.h"

constexpr OktResType kFunctionKeyType = OktFourCC("PFKY");
constexpr int16_t kFunctionKeyCount = 12;
// F10 is the framework's menu key: it is never listed and never assigned.
constexpr int16_t kFunctionKeyUnlisted = 10;
// One 'PFKY' resource: four counted strings, each in a zero-filled 64-byte
// slot, at offsets 0, 64, 128 and 192.
constexpr int32_t kFunctionKeyResourceSize = 256;
constexpr int32_t kFunctionKeySlotSize = 64;
constexpr int kFunctionKeyTextLimit = 63;

constexpr int16_t kFunctionKeyDialog = 501;     // the page
constexpr int16_t kFunctionKeyListDialog = 199; // all assignments
constexpr int16_t kFunctionKeyMenu = 504;       // the key pop-up (F1 to F12)
constexpr int16_t kFunctionKeyPage = 3;         // its preferences page number
// String list 400: the list rows of the plain and the shifted assignments,
// each a format with the key number (%d) and the menu item text (%s).
constexpr int16_t kFunctionKeyStringList = 400;
constexpr int16_t kFunctionKeyPlainRowFormat = 93;
constexpr int16_t kFunctionKeyShiftRowFormat = 94;
// The rows of the list: keys 1 to 12 less F10, plain then shifted.
constexpr int kFunctionKeyListRows = 22;

// One key: the menu texts shown and the command names run, each a counted
// string of at most 63 characters, in the order the resource keeps them.
struct FunctionKeyEntry {
    CountedString63 plain_text{};
    CountedString63 shift_text{};
    CountedString63 plain_command{};
    CountedString63 shift_command{};
};

// Keys 1 to 12 at indexes 0 to 11.
struct FunctionKeyTable {
    FunctionKeyEntry keys[kFunctionKeyCount]{};
};

// The page's working record: a copy of the table and the key it shows.
struct FunctionKeyPageRecord {
    FunctionKeyTable table{};
    int16_t current_key = 1; // 1..12
};

// The table in use.
FunctionKeyTable& function_key_table();

// The menu choice recorded while the page is open: both 0 for none.
struct MenuCapture {
    int16_t menu_id = 0;
    int16_t item = 0;
};
extern MenuCapture menu_capture;
// Set while the page is open: a menu pick is recorded, not run, and palette
// buttons do not act.
extern uint8_t function_key_page_open;

// ---- The resource form

// Writes the entry as its 256-byte resource. Texts are cut at 63 characters.
void encode_function_key(const FunctionKeyEntry& entry, uint8_t* out);
// Reads an entry from `size` bytes of a resource. A resource under 256 bytes
// leaves the key empty (false); a length byte above 63 is cut to 63.
bool decode_function_key(const uint8_t* data, int32_t size, FunctionKeyEntry* out);

// ---- Start-up and the preferences hub

// Empties all 48 strings (start-up, before loading).
void clear_function_keys();
// Reads 'PFKY' 1 to 12 from the preferences file; a missing or short
// resource leaves its key empty.
void load_function_keys();
// Copies the table into the working record and selects key 1.
void function_key_page_copy(FunctionKeyPageRecord* record);
// Copies the working record back into the table and writes all twelve
// 'PFKY' resources. False when one of them could not be written (the table
// is taken over all the same).
bool function_key_page_store(const FunctionKeyPageRecord* record);
// Dialog 501: 10 for OK, 11 for Cancel (and without a dialog or a record),
// or the page chosen in the page pop-up.
int16_t function_key_page(FunctionKeyPageRecord* record);
// Dialog 199: every assignment of the table in use, until OK.
void function_key_list();
// The same for `table`: the page lists its working record, so that what it
// shows includes the assignments made since the page opened.
void show_function_key_list(const FunctionKeyTable& table);
// The 22 rows dialog 199 lists, from the formats of string list 400.
std::vector<std::string> function_key_list_rows(const FunctionKeyTable& table);
// Fills a row format: its first %d takes the key number and its first %s
// the counted text; every other character (a second directive included) is
// copied as it stands, so a damaged format can never read past its values.
std::string format_function_key_row(const uint8_t* format, int16_t key, const uint8_t* text);

// ---- Running

// The key handler's call for F1 to F12: sends the key's plain or shifted
// command name to the dispatcher, unless the command has a menu item that
// (or whose menu) is disabled. Keys outside 1..12 do nothing.
void run_function_key(int16_t key, bool shift);
// Records a menu pick as the page's capture.
void capture_menu_choice(int16_t menu_id, int16_t item);
// Stores the captured menu item as the current key's shifted or plain pair
// (its command from the menu's dynamic item list, and its item text). False,
// with nothing changed, without a capture or a command behind it.
bool assign_captured_choice(FunctionKeyPageRecord* record, bool shift);
