// fileio/document_commands.h: choosing, opening, reverting, saving and
// cloning documents, between the File menu and the document reader and
// writer (fileio/file_routing.h).
//
// Saving in place writes the document's own file in its format; saving
// under a new name asks with the Save As dialog, which also chooses the
// format and its two options. A save that fails offers the dialog again
// until it succeeds or the user cancels; a cancelled dialog leaves the
// document's name, folder and format as they were. Every command that
// succeeds records its script token (fileio/document_script_commands.h).
// User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct OktDialogRecord;
struct OktFileSpec;

// Messages and texts of string list 1.
constexpr int16_t kCloneNameFormat = 5; // also the pattern of names never saved in place
constexpr int16_t kUntitledName = 6;
constexpr int16_t kOpenPrompt = 8;
constexpr int16_t kSaveAsPrompt = 9;
constexpr int16_t kCloneProgressTitle = 23;
constexpr int16_t kAlertUnknownExtension = 139;
constexpr int16_t kAlertNoMemory = 11;
constexpr int16_t kAlertDocumentNotMade = 73;

// The open dialog with the preview, in its older and its newer form.
constexpr int16_t kOpenDialogOlder = 1600, kOpenDialog = 1620;

// What open_document_file answers when asked only to choose a file.
DocumentRecord* chosen_only_marker();

// The Save As choices, kept between dialogs.
struct SaveAsChoices {
    int16_t kind = 1;
    uint8_t uncompressed = 0; // becomes the document's raw-rows option
    uint8_t format_extra = 0; // the TIFF and Photoshop writers' extra-data option
};
SaveAsChoices& save_as_choices();

// Opens a document: with a null spec (or with `choose_only` and an empty
// name) through the Open dialog; with `choose_only` the chosen file is
// copied to *spec and chosen_only_marker() answered. `reuse_front` reads
// the front document's file into it again (Revert). A file already shown in
// a window is brought to the front instead (null). Null when cancelled or
// failed (the user was told).
DocumentRecord* open_document_file(OktFileSpec* spec, bool reuse_front, bool native_only, bool choose_only,
                                   bool path_option, bool do_not_ask, bool clear_mask_bytes);
// Opens a file (the Open dialog without one) and shows it in a window.
bool open_document_and_show(OktFileSpec* spec, bool do_not_ask);

// Save: in place unless `always_ask` or the document was never saved (its
// name is the untitled name or a clone's), else through Save As.
bool save_document(DocumentRecord* document, bool always_ask, bool format_extra);
bool save_document_as(DocumentRecord* document);
// The Save As dialog; false when cancelled (the kind is then as before).
bool save_as_dialog(DocumentRecord* document, bool first_time);
// The Save As dialog's hook: keeps the name's extension and the two option
// check boxes in line with the chosen format.
int16_t save_as_dialog_hook(int16_t item, OktDialogRecord* dialog);

// The two option check boxes of the Save As dialog for a kind: the
// uncompressed option is the user's for native and Photoshop files, off for
// GIF and JPEG and on otherwise; the extra-data option is on for native
// files, the user's for TIFF and Photoshop and off otherwise.
struct SaveAsOptionBoxes {
    bool uncompressed_enabled = false, uncompressed_checked = false;
    bool extra_enabled = false, extra_checked = false;
    friend bool operator==(const SaveAsOptionBoxes&, const SaveAsOptionBoxes&) = default;
};
SaveAsOptionBoxes save_as_option_boxes(int16_t kind, const SaveAsChoices& choices);
// Gives the name the kind's extension (lower case) unless its extension
// already fits the kind.
void fit_name_to_kind(uint8_t* name, int16_t kind);

// Clone (flags 0) or clone_open (flags 0x100, opening `spec`; without a
// spec there is nothing to open and the front document is cloned). Either
// way the front document becomes the clone source.
constexpr int16_t kCloneOpenFlag = 0x100;
void clone_document(int16_t flags, OktFileSpec* spec, bool path_option);
// Binds the command-table routine clone_document (File > Clone) to it, with
// the pick's modifiers as its flags.
void bind_clone_document_command();
// The name a clone of `source_name` gets: string 5 formatted with it, cut
// at 56 characters (a three-letter extension dropped, else at 55) and
// ended with "xxx". `format` is the counted format; `out` holds 256 bytes.
void clone_name_for(const uint8_t* format, const uint8_t* source_name, uint8_t* out);

// ---- Names and kinds

// Removes everything from the last '.' that is not the first character.
void strip_extension(uint8_t* name);
// Appends the kind's extension (".RIF" ..., lower case when asked); a name
// that would pass 255 characters is left as it is.
void append_extension(uint8_t* name, int16_t kind, bool lower_case);
// The kind that the name's extension gives, or -1.
int16_t kind_of_file_name(const uint8_t* name);
bool name_has_kind(const uint8_t* name, int16_t kind);
// 0 when the name matches the pattern (a format holding '%' with an empty
// string put in): a pattern beginning with '%' compares the name's end,
// another its beginning; 1 otherwise. Both counted.
int16_t name_matches_pattern(const uint8_t* pattern, const uint8_t* name);
