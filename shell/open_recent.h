// shell/open_recent.h: the Open Recent list: up to five documents last
// opened or saved, kept in the preferences file as 'P6RD' 3 and shown as
// items of the File menu after its fixed items, followed by a separator.
//
// Entry 0 is the most recent. A document already listed keeps its place
// when it is opened or saved again, and opening one through the list never
// reorders it. User-interface thread only.
#pragma once
#include <array>
#include <cstdint>

#include "platform/okt_resources.h"

constexpr OktResType kOpenRecentType = OktFourCC("P6RD");
constexpr int16_t kOpenRecentId = 3;
constexpr int kOpenRecentMax = 5;
constexpr int kOpenRecentPathSize = 128; // a counted string, zero-padded
constexpr int kOpenRecentNameSize = 64;  // a counted string, zero-padded
constexpr int kOpenRecentSize = 962;
// The command name the list's items are bound under.
constexpr const char* kOpenRecentCommand = "Open Recent";

// The list in memory, as it is stored (less the byte order).
struct OpenRecentList {
    int16_t count = 0;
    std::array<std::array<uint8_t, kOpenRecentPathSize>, kOpenRecentMax> folders{};
    std::array<std::array<uint8_t, kOpenRecentNameSize>, kOpenRecentMax> names{};

    friend bool operator==(const OpenRecentList&, const OpenRecentList&) = default;
};

// The stored 962 bytes (big-endian count, the five folders, the five names;
// entries beyond the count written as zeros).
void encode_open_recent(const OpenRecentList& list, uint8_t* out);
// The list of stored bytes: an empty list unless there are exactly 962
// bytes, the count is 1 to 5 and each of the first count names is not empty.
// A counted folder or name longer than its field empties the list as well.
OpenRecentList decode_open_recent(const uint8_t* stored, int32_t size);

// The list as the program holds it.
OpenRecentList& open_recent_list();
// The File menu item after which the entries are inserted: the number of the
// File menu's dynamic items less one when the list was built.
extern int16_t open_recent_base;
// The entry being opened through the list, -1 otherwise.
extern int16_t open_recent_failing_index;

// 'P6RD' 3 of the preferences file, decoded: an empty list when it is
// missing or damaged.
OpenRecentList read_open_recent_list();
// At start-up, while the File menu is built: reads 'P6RD' 3 from the
// preferences file and inserts one item for each entry and, when there is
// one, the separator. Nothing without a File menu in the dynamic table.
void build_open_recent_menu();

// A document was opened or saved at (volume, folder id) under the counted
// `name`. Nothing while a document is opened from the list, or when the
// entry is listed already; otherwise it becomes entry 0 (the oldest of five
// is dropped) and the list is saved. A folder path longer than 127 bytes or
// a name longer than 63 is not listed.
void open_recent_add(int16_t volume, int32_t folder_id, const uint8_t* name);
// Removes entry `index` (0 to count - 1), its item and, with the last
// entry, the separator; the list is saved.
void open_recent_remove(int16_t index);
// Removes the entry that open_recent_failing_index names, when it does.
void open_recent_remove_failed();
// The entry with these 128 path bytes and this counted name (compared as
// the framework compares names), or -1.
int16_t find_open_recent_entry(const uint8_t* folder_path, const uint8_t* name);
// Inserts the item of entry `index` after item open_recent_base + index,
// showing the counted name in display form, bound to "Open Recent".
void add_open_recent_menu_item(const uint8_t* name, int16_t index);
// Writes the list as 'P6RD' 3 of the preferences file. False on a resource
// error.
bool save_open_recent_list();

// The folder path of an entry, as a C text for the file layer; false when
// the entry does not exist.
bool open_recent_entry(int16_t index, uint8_t* folder_path, uint8_t* name);
