// materials/library_dialog.h: the dialog that opens a library file of a
// kind or makes a new one, and the missing-item dialog of playback.
#pragma once
#include <cstdint>

#include "materials/library_kinds.h"

// Dialog templates and items. The open dialog is the layer's template 1624
// (resources/platform/stdfile.rtext): the standard items, then the preview
// box, New and the web-page button. It has no name field.
constexpr int16_t kLibraryOpenDialogId = 1624;
constexpr int16_t kLibraryOpenPreviewItem = 6;
constexpr int16_t kLibraryOpenNewItem = 7;
constexpr int16_t kLibraryOpenWebLinkItem = 8;
constexpr int16_t kLibraryItemNameDialogId = 152;

// Lets the user choose (or, with New, make) a library file of `kind`.
// True with the file in the outputs (`name` counted, 256 bytes); false on
// cancel, on the web-link button and for kinds outside 1..10 (then nothing
// is shown). The volume and folder are written whether or not a file was
// chosen.
bool open_library_dialog(LibraryKind kind, int16_t* volume, int32_t* folder_id, uint8_t* name);
// The New path: a save dialog, then an empty library of the dialog's kind.
bool new_library_file_dialog(int16_t* volume, int32_t* folder_id, uint8_t* name);
// Opens a resource library read/write, else read-only, leaving the current
// resource file as it was; alert message 19 and -1 when neither works.
int16_t open_library_resource_file(const uint8_t* name, int16_t volume, int32_t folder_id);
// The resource file New made in the last dialog, or -1.
int16_t library_dialog_created_file();
// Playback's missing-item dialog: true for button 1, false for button 2 or
// when the dialog cannot be opened. Callers pass variant 0.
bool library_item_name_dialog(int16_t kind, const uint8_t* item_name, int16_t variant);

// The dialog's state, for the hook and for tests.
struct LibraryDialogState {
    LibraryKind kind = 0;
    bool block_kind = false;
    bool web_link = false;
    bool new_file = false;
    bool finished = false;
    bool reentered = false;
    int16_t created_file = -1;
    int16_t preview_volume = 0;
    int32_t preview_folder = 0;
    uint8_t preview_name[256] = {};
};
const LibraryDialogState& library_dialog_state();
