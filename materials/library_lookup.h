// materials/library_lookup.h: how a played-back library record finds its
// library (legacy folders for old scripts, the collaboration folder, the
// current folder), the recorded and file-name forms of library names, the
// payload of a choice token that names a library and one of its items, and
// the scale slider token of a library's item (patterns, nozzles).
#pragma once
#include <cstdint>
#include <string>

#include "materials/library_kinds.h"

struct ScriptContext;
struct ScriptPlayer;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

// The alias pairs of string list 3, items 80 + 2k and 81 + 2k, k = 0..12.
constexpr int16_t kLibraryAliasFirst = 80;
constexpr int kLibraryAliasPairs = 13;
constexpr int16_t kLibraryNamesList = 3;

// Recorded form (in place, counted): a name equal to the second name of a
// pair becomes the first.
void library_name_for_recording(uint8_t* name);
// File-name form (in place, counted, 256 bytes): the first name of a pair
// becomes the second, then the extension registered for `file_type` is set.
void library_name_for_playback(uint8_t* name, uint32_t file_type);
// One kind's own alias (list 3/`recorded`, list 3/`file`, e.g. 26 and 27):
// case-ignoring replacement, then for playback the extension of `file_type`.
void library_alias_for_recording(uint8_t* name, int16_t recorded, int16_t file);
void library_alias_for_playback(uint8_t* name, int16_t recorded, int16_t file, uint32_t file_type);

// What a kind gives the lookup.
struct LibraryLookupKind {
    LibraryKind kind;
    // Check mode: the library file `library` in the folder holds a top-level
    // item named `item`.
    bool (*holds)(const uint8_t* library, int16_t volume, int32_t folder_id, const uint8_t* item);
    // The current library's name (counted), volume and folder.
    const uint8_t* (*current_name)();
    LibraryFolderRef (*current_folder)();
    // Opens `library` there as the current library (refreshing the selector
    // and recording unless suppressed); false when it cannot.
    bool (*open)(const uint8_t* library, int16_t volume, int32_t folder_id);
};

enum class LibraryLookupResult : uint8_t {
    Select, // the library is current: select the item
    Skip,   // the user chose to go on without it: end, no change
    Fail,   // the playback-abort flag is set: fail the command
};

// Steps 1 to 4 of the lookup for the library `library` (file-name form)
// and item `item`; `player` may be null (no version, no mapping).
LibraryLookupResult find_library_for_playback(const LibraryLookupKind& kind, const uint8_t* library,
                                              const uint8_t* item, const ScriptPlayer* player);

// ---- The choice token of a library and an item

// Its payload: the library name, then the item name, each counted and
// padded with a zero byte to even; nothing after them.
struct LibraryChoiceForm {
    uint8_t library[256] = {};
    uint8_t item[256] = {};
    int32_t position = 0;     // the session position where the payload starts
    int32_t library_size = 0; // the stored sizes of the two names
    int32_t item_size = 0;
};
// Reads the payload after `header`; false for a payload of another form or
// one longer than two names of 255 characters.
bool read_library_choice(Session* session, const ScriptToken& header, LibraryChoiceForm* form);
// Writes the token `token` with the two names into `session`, or records it
// into every recording session when `session` is null.
bool put_library_choice(Session* session, int16_t token, const uint8_t* library, const uint8_t* item);
// Describes the two names as the byte parameters `library_param` and `item_param`.
void describe_library_choice(const LibraryChoiceForm& form, int16_t library_param, int16_t item_param);

// ---- The item scale slider token

// An extended 32-bit token of the item scale (16.16), 0.25 to 4.0 in steps
// of 0.01, shown as a real number with three decimals.
constexpr int32_t kLibraryScaleSliderMinimum = 0x4000;
constexpr int32_t kLibraryScaleSliderMaximum = 0x40000;
constexpr int32_t kLibraryScaleSliderStep = 655;
constexpr int16_t kLibraryScaleSliderDisplay = 3;

// What differs between the kinds' scale slider tokens.
struct LibraryScaleSliderKind {
    const char* keyword; // "pattern_scale_slider", "nozzle_scale_slider"
    int16_t extended;    // the extended token id
    int16_t scale_label; // the describe descriptor
    // Execute: the played-back scale (mapped, then kept within the slider's
    // range) becomes the kind's scale.
    void (*apply)(int32_t scale);
    // The kind's script handler, registered under `keyword` and `extended`.
    uint8_t (*handler)(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                       int16_t keyword_flag);
};
// The text line: the keyword and the scale with three decimals.
std::string library_scale_slider_line(const char* keyword, int32_t scale);
// The five script operations of a kind's scale slider token.
uint8_t library_scale_slider_op(const LibraryScaleSliderKind& kind, ScriptOp op, Session* session,
                                ScriptToken* header, ScriptContext context);
