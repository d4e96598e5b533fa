// brush/brush_library.h: the brush library on disk.
//
// A library is a folder of the brushes folder, a category is a folder of a
// library and a variant is a set of files in a category named after it:
//   brushes folder/                       (beside the program, or the user's
//     Pre-Built Brush File                 configuration folder when the
//     <library>/                           program folder is not writable)
//       <category>.jpg                    category icon, 30 x 30
//       <category>/
//         CategoryData.xml                the category's last used variant
//         <variant>.xml, c_<variant>.xml  definition, the user's changed copy
//         <variant>.jpg .nib .stk         captured dab, dab and stroke preview
// Names are counted strings. Category and variant names are held in the
// program's character set and converted to the file system's as each path
// is built; library names go into paths as they are.
//
// Names come from file names, category data, old brush files and scripts:
// every path builder refuses a name that is not confined (see
// item_name_is_confined), so no name can reach outside its folder.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

class TQZString;
struct BrushVariant;

// ---- The current library (counted strings; sizes are the fields' bytes)

extern uint8_t current_library_name[64];  // the open library's folder name, at most 63
extern uint8_t current_category_name[64]; // the category the category drop-down shows
extern uint8_t current_variant_name[68];  // the variant the variant drop-down shows
extern int16_t current_variant_index;     // one-based in the sorted variant list; 0 none
extern uint8_t loaded_category_name[32];  // where the current variant was loaded from
extern uint8_t loaded_variant_name[32];

// ---- Names

// The longest name a person types for a category or variant, and the limit
// names from old brush files and scripts are held to.
constexpr uint8_t kItemNameMaxChars = 23;
constexpr uint8_t kLibraryNameMaxChars = 63;
constexpr uint8_t kLoadedNameMaxChars = 31;

// The typed-name rule: every '/' becomes '-', then at most 23 characters.
void cut_item_name(uint8_t* name);
// True when the counted name can be one component of a path: not empty,
// not "." or "..", no '/', '\\' or ':' (all separators to the file layer)
// and no control character.
bool item_name_is_confined(const uint8_t* name);
// Cuts `name` to `field` characters, then answers item_name_is_confined.
// The one check for names that come from outside before they are stored.
[[nodiscard]] bool confine_item_name(uint8_t* name, uint8_t field);

// The library name for `name`: cut at its last '.' with " Brushes"
// appended when it has one, then at most 23 characters. "Old Set.brs"
// gives "Old Set Brushes".
void normalize_library_name(const uint8_t* name, uint8_t* out);

// Converts a counted string in place: direction 1 file system to program,
// 0 program to file system.
void convert_pstring_charset(uint8_t* name, int16_t direction);

// ---- Paths (folders end with '/')
// Each sets `out` and returns true, or empties it and returns false when a
// name is refused. The forms without a library use current_library_name.

bool brushes_folder_path(TQZString& out);
bool prebuilt_brush_file_path(TQZString& out);
bool library_folder_path(const uint8_t* library, TQZString& out);
bool library_folder_path(TQZString& out);
bool category_folder_path(const uint8_t* library, const uint8_t* category, TQZString& out);
bool category_folder_path(const uint8_t* category, TQZString& out);
bool category_data_path(const uint8_t* library, const uint8_t* category, TQZString& out);
bool category_data_path(const uint8_t* category, TQZString& out);
bool variant_file_path(const uint8_t* library, const uint8_t* category, const uint8_t* variant,
                       TQZString& out);
bool variant_file_path(const uint8_t* category, const uint8_t* variant, TQZString& out);
bool changed_variant_file_path(const uint8_t* library, const uint8_t* category, const uint8_t* variant,
                               TQZString& out);
bool changed_variant_file_path(const uint8_t* category, const uint8_t* variant, TQZString& out);
bool captured_dab_image_path(const uint8_t* library, const uint8_t* category, const uint8_t* variant,
                             TQZString& out);
bool captured_dab_image_path(const uint8_t* category, const uint8_t* variant, TQZString& out);
bool category_icon_path(const uint8_t* library, const uint8_t* category, TQZString& out);
bool category_icon_path(const uint8_t* category, TQZString& out);
bool dab_preview_path(const uint8_t* library, const uint8_t* category, const uint8_t* variant,
                      TQZString& out);
bool dab_preview_path(const uint8_t* category, const uint8_t* variant, TQZString& out);
bool stroke_preview_path(const uint8_t* library, const uint8_t* category, const uint8_t* variant,
                         TQZString& out);
bool stroke_preview_path(const uint8_t* category, const uint8_t* variant, TQZString& out);

// ---- Listing and files of the current library

// The variants of `category`: a framework pointer block of `*count`
// pointers, each to a counted string in a pointer block of its own, sorted
// by OktCompareString. A file counts when it is not a folder, ends in
// ".xml" (case matters), does not begin with "c_" and is not
// "CategoryData.xml". Null with a count of 0 when there are none or memory
// ran out. Free with free_variant_list.
uint8_t** list_category_variants(const uint8_t* category, int16_t* count);
void free_variant_list(uint8_t** names, int16_t count);

// The definition file (not the changed copy) exists.
bool variant_file_exists(const uint8_t* library, const uint8_t* category, const uint8_t* variant);
// Reads the changed copy, else the definition, into `variant`. False, with
// `variant` unchanged, when neither can be opened read-write or read.
[[nodiscard]] bool read_variant_file(const uint8_t* category, const uint8_t* variant_name,
                                     BrushVariant& variant);
// Writes `variant` as XML to `path` (a temporary file renamed over the old),
// first storing the current colours into it when its SaveColors bit is set.
[[nodiscard]] bool write_variant_file(BrushVariant& variant, const TQZString& path);

// The category's remembered variant (its category data) into `name`
// (32 bytes); false, `name` unchanged, when there is none.
[[nodiscard]] bool read_category_current_variant(const uint8_t* category, uint8_t* name);
[[nodiscard]] bool write_category_current_variant(const uint8_t* category, const uint8_t* name);
// The two-letters-a-byte encoding of the current-variant attribute: "abc"
// <-> "gbgcgd". Decoding keeps whole pairs only (an odd last letter is lost).
void encode_category_variant_name(const uint8_t* name, uint8_t* encoded);
void decode_category_variant_name(const uint8_t* encoded, uint8_t* name);

// Reads the JPEG at `path` as 8-bit grey pixels (a handle the caller owns),
// after making room in the tile cache (message 11 when it cannot). False
// with nothing set when there is no image.
[[nodiscard]] bool read_captured_dab_image(const TQZString& path, int32_t* height, int32_t* width,
                                           OktHandle* pixels);
// Write a JPEG at `path`: `rows` grey bytes a pixel, or 32-bit pixels. Each
// makes room in the tile cache first (message 11) and shows message 21 when
// the file cannot be made; the old file is replaced only by a complete one.
[[nodiscard]] bool write_grey_jpeg_file(const TQZString& path, const uint8_t* pixels, int32_t height,
                                        int32_t width);
[[nodiscard]] bool write_pixels_jpeg_file(const TQZString& path, const uint32_t* pixels, int32_t height,
                                          int32_t width);

// ---- Library operations

// Opens the library normalize_library_name makes of `name` (counted): it
// must hold a category whose first variant can be opened for writing.
// Offers the import when the brushes folder or the library is missing
// (message 117); messages 143, 628 and 152 when it is not usable. False
// leaves current_library_name unchanged.
bool open_brush_library(const uint8_t* name);
// "Open Brush Library": dialog 541 lists the libraries.
void select_brush_library_dialog();
// "Import Brush Library": asks for an old single-file library and makes a
// new library folder of it; its name into `out_name` (64 bytes) when not
// null. False when cancelled or the file cannot be read.
bool import_old_brush_library(uint8_t* out_name);
// Opens the library the general preferences name when it is not the
// current one, then empties the category cell cache and refreshes the
// selectors.
void restore_brush_library_from_prefs();
// Quit: the current library's name into the general preferences.
void save_brush_library_preference();

// Binds "Open Brush Library" and "Import Brush Library" to their routines.
void bind_brush_library_commands();

// Inverts the four 2-pixel bars just outside `rect` in the current port.
void frame_rect_2px(const OktRect* rect);
