// script/script_manager_dialog_list.h: what the scripts dialog lists and
// which of its buttons the selection allows.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

// The automatic recording's row shows string 533 of string list 1.
constexpr int16_t kAutomaticRecordingTitle = 533;

// One row of the list: the text shown (counted), the script's own name,
// and its id (first chunk id or entry index).
struct LibraryScript {
    uint8_t shown[256] = {};
    uint8_t name[256] = {};
    int16_t id = -1;
    bool being_written = false; // a session-file entry still open for writing
};

// Orders counted strings byte by byte; a name that is a prefix of another
// comes first.
bool counted_name_less(const uint8_t* a, const uint8_t* b);

// Every script of the open library: the named 'RECS' chunks of a resource
// file, or the used entries of a session file (the automatic recording's
// entry shown as string 533), sorted by the text shown.
std::vector<LibraryScript> collect_library_scripts();

// What the dialog's buttons and size item show for a selection.
struct ManagerButtons {
    bool choose = false;    // item 1
    bool remove = false;    // item 3
    bool info = false;      // item 4
    bool save_text = false; // item 9
    bool show_size = false; // item 11
};
// `selected` is null when nothing is selected; `button_title` the button
// title index the dialog was called with (-1: the plain playing variant).
ManagerButtons manager_buttons(const LibraryScript* selected, bool resource_library, int16_t button_title);
