// shell/prefs_options.h: the options page of the preferences (dialog 16)
// with its record, kept in the preferences file as the first 'PSTS'
// resource, and the undo levels page (dialog 56). User-interface thread only.
#pragma once
#include <cstdint>
#include <span>

#include "platform/okt_resources.h"

// Five 16-bit options, stored big-endian in that order (10 bytes).
struct PrefsOptions {
    int16_t option[5] = {1, 1, 1, 0, 0};
    friend constexpr bool operator==(const PrefsOptions&, const PrefsOptions&) = default;
};

constexpr OktResType kPrefsOptionsType = OktFourCC("PSTS");
constexpr int kPrefsOptionsBytes = 10;

void encode_prefs_options(const PrefsOptions& options, uint8_t (&out)[kPrefsOptionsBytes]);
// True, with *out set, for at least 10 bytes (the first 10 are read); false
// leaves *out alone.
[[nodiscard]] bool decode_prefs_options(std::span<const uint8_t> stored, PrefsOptions* out);

// Reads the first 'PSTS' resource of the preferences file, whatever its id;
// the defaults (1, 1, 1, 0, 0) when there is none or it is short.
void prefs_load_psts(PrefsOptions* options);
// Writes the options as a new 'PSTS' resource named "PSTS" with a fresh
// unique id, then removes the one that was first before; the caller's
// current resource file is restored. False when the new one could not be
// added or written (the old one then stays).
bool prefs_save_psts(const PrefsOptions* options);

// Dialogs and items.
constexpr int16_t kPrefsOptionsDialog = 16;
constexpr int16_t kPrefsOptionsPage = 9;
constexpr int16_t kUndoPrefsDialog = 56;
constexpr int16_t kUndoPrefsPage = 4;
enum : int16_t {
    kOptionsItemOk = 1,
    kOptionsItemCancel = 2,
    kOptionsItemOption5On = 9,   // radio: option 5 is 1
    kOptionsItemOption5Off = 10, // radio: option 5 is 0
    kOptionsItemPagePopup = 11,
    kOptionsItemFirstSeparator = 12,
    kOptionsItemLastSeparator = 13,
};
// Check boxes of options 1 to 4.
constexpr int16_t kOptionsCheckItems[4] = {3, 5, 6, 7};
enum : int16_t {
    kUndoItemOk = 1,
    kUndoItemCancel = 2,
    kUndoItemLevels = 3,
    kUndoItemFirstSeparator = 7,
    kUndoItemPagePopup = 8,
    kUndoItemLastSeparator = 9,
};

// The pages: 1..9 the next page, 10 OK, 11 Cancel (also when the dialog
// cannot be opened or the record is null).
int16_t prefs_page_options_psts(PrefsOptions* options);
// Edits a count of undo levels; a number outside 1..32 beeps and keeps the
// page open on OK, and keeps the old count on a page change.
int16_t prefs_page_undo(int16_t* levels);
