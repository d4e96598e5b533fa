// color/color_set_file.h: the one open colour set, its text file (".PCS",
// file type 'PCST') and the converter of older colour-set files ('QWST'
// files with 'ARPL' swatch resources).
//
// The set's swatches live in one relocatable block: `count` entries of 28
// bytes, then a names area of zero-terminated strings that the entries point
// into by byte offset from the start of the block. The block is outside data
// once a file has filled it, so every access here checks an index against the
// count and a name offset (and its terminating zero) against the block size.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/okt_types.h"

// One swatch, 28 bytes in this field order (the block's layout; memory order
// of the machine, never written to a file as bytes).
struct ColorSetEntry {
    int32_t saved_index = 0; // position in the file it was read from (16-bit range); 0 when added here
    uint32_t rgb = 0;        // 0x00RRGGBB
    uint32_t replacement_rgb =
        0;                    // the line's "AR", "AG", "AB" colour; rgb when none; 0xFFFFFFFF when added here
    uint32_t name_offset = 0; // from the start of the block to the name's first byte
    int32_t hue_variability = 0; // 16.16 fraction, 0x10000 = 1.0
    int32_t saturation_variability = 0;
    int32_t value_variability = 0; // jitter of the lightness
};
constexpr std::size_t kColorSetEntryBytes = 28;
static_assert(sizeof(ColorSetEntry) == kColorSetEntryBytes, "the block's entry is 28 bytes");
// The slack the reader adds to a new block beyond its entries and names.
constexpr std::size_t kColorSetBlockSlack = 32;

// Geometry limits of a set (a file outside them is refused).
constexpr int16_t kColorSetMaxRowsCols = 1024;
constexpr int16_t kColorSetMaxSquare = 256;
// A file may ask for at most 16,000 cells (rows x cols x 2 <= 32,000).
constexpr int32_t kColorSetMaxCellBytes = 32000;

// The states the set's controls are bound to.
enum : int {
    kStateColorSetList = 102,
    kStateColorSetColumns = 105,
    kStateColorSetDisplayGrid = 106,
    kStateColorSetDisplayText = 107,
    kStateColorSetLock = 108,
    kStateColorSetName = 109,
    kStateColorSetRows = 110,
    kStateColorSetSortType = 111,
    kStateColorSetSquareHeight = 112,
    kStateColorSetSquareWidth = 113,
};

// Sort types (state 111).
enum : int16_t {
    kColorSetSortSaved = 0,
    kColorSetSortHLS = 1,
    kColorSetSortLHS = 2,
    kColorSetSortSHL = 3,
};

// The geometry a file starts from before its header lines.
struct ColorSetGeometry {
    int16_t rows = 10;
    int16_t cols = 10;
    int16_t width = 36;
    int16_t height = 32;
    int16_t text_height = 18; // 0: names not shown
    int16_t spacing = 2;      // 0: no grid
    friend constexpr bool operator==(const ColorSetGeometry&, const ColorSetGeometry&) = default;
};

struct ColorSet {
    uint8_t name[256] = {}; // counted: the set's file name (state 109)
    int16_t rows = 10;      // state 110
    int16_t cols = 10;      // state 105
    int16_t width = 36;     // state 113
    int16_t height = 32;    // state 112
    int16_t text_height = 18;
    int16_t spacing = 2;
    OktHandle entries = nullptr; // the block; null when there is no set
    int16_t count = 0;
    uint8_t changed = 0; // set by every edit; cleared by saving or discarding
    uint8_t locked = 0;  // state 108: edits are refused while set
    int16_t sort_type = kColorSetSortSaved;

    ColorSetGeometry geometry() const { return {rows, cols, width, height, text_height, spacing}; }
    void set_geometry(const ColorSetGeometry& g);
};

// The one open colour set of the program.
ColorSet& color_set();

// ---- Reading the block (every index and offset checked)

// Entry `index` of the set; false (entry untouched) when index is not in
// 0..count-1 or the block is too small to hold it.
bool color_set_entry(const ColorSet& set, int32_t index, ColorSetEntry* entry);
// Writes entry `index` back; false when it is out of range.
bool color_set_put_entry(ColorSet& set, int32_t index, const ColorSetEntry& entry);
// The name of entry `index`: a pointer into the block, valid until the block
// changes. "" when the index is out of range or the name offset and its
// terminating zero do not both lie inside the block.
const char* color_set_entry_name(const ColorSet& set, int32_t index);

// ---- Editing the block (the set's block rules)

// A new empty set's block: one zeroed entry, an empty names area, count 0.
// False (set unchanged) when memory runs out.
[[nodiscard]] bool color_set_make_empty(ColorSet& set);
// Appends an entry named `name` (C text): the block grows by one entry plus
// the name and its zero, the names area moves up and every name offset grows
// by the entry size. `entry.name_offset` is set here. False (set unchanged)
// when memory runs out or the count would pass 32,767.
[[nodiscard]] bool color_set_append_entry(ColorSet& set, const ColorSetEntry& entry, const char* name);
// Points entry `index` at a copy of `name` appended to the block (the old
// text stays until the set is rebuilt). False (unchanged) when memory runs out
// or the index is out of range.
[[nodiscard]] bool color_set_rename_entry(ColorSet& set, int32_t index, const char* name);
// Removes entry `index`: the later entries and the names area move down by
// one entry, every remaining name offset shrinks by the entry size. False
// when the index is out of range.
bool color_set_remove_entry(ColorSet& set, int32_t index);
// Frees the block: no set.
void color_set_free(ColorSet& set);

// ---- The text file

// Why parsing a colour-set text failed.
enum class ColorSetParseError : uint8_t {
    None,
    Syntax,      // a line that is neither a keyword line nor a colour line, or breaks off
    NoMemory,    // the block could not be allocated (or more than 32,767 colours)
    BadGeometry, // a header value outside its range, or more than 16,000 cells
};

struct ColorSetParseResult {
    ColorSetParseError error = ColorSetParseError::None;
    int32_t line = 0;            // the failing line (from 1) for Syntax and BadGeometry from a line
    ColorSetGeometry geometry{}; // the header values (defaults for absent ones)
    OktHandle entries = nullptr; // owned by the caller on success
    int16_t count = 0;
};

// Parses a whole colour-set text held in memory (`size` bytes, NUL bytes end
// a line's text as they end the line reader's). On success the result owns a
// new block of count x 28 + name bytes + 32 bytes; on failure it holds none.
ColorSetParseResult parse_color_set_text(const char* text, std::size_t size);

// Replaces the open set by the file `name` (counted) in (volume, folder_id);
// with a null name, the open dialog picks the file. Asks to save a changed
// set first unless a script plays back. On a missing named file shows alert
// 605 and tries the default set's name (string 29 of list 3) in the same
// folder. False with the open set unchanged when nothing could be read,
// the user cancelled, or the file is damaged (alert 294 with the line).
bool read_color_set_file(const uint8_t* name, int16_t volume, int32_t folder_id);

// The text the writer puts in a file for the set: the six header lines, then
// one line per entry in the current order (the replacement colour is not
// written).
std::string color_set_file_text(const ColorSet& set);
// Writes the set to (volume, folder_id, name) through a temporary file
// renamed over the target, so that a failed write leaves any old file whole.
// False when the file could not be written.
[[nodiscard]] bool write_color_set_file(const ColorSet& set, const uint8_t* name, int16_t volume,
                                        int32_t folder_id);
// Asks for a file name and writes the open set. True when it was written;
// false on cancel or when it could not be written (the set unchanged then).
bool save_color_set_dialog();
// Before the set is replaced: when it has unsaved changes, stop alert 282
// asks. 1 saves (the save's result is returned), 2 cancels (false), 3
// discards the changes (true). True at once when nothing changed.
bool ask_save_color_set();

// Binds the commands "save_color_set_dialog" (Save Swatch Set...) and
// "convert_old_color_sets" (the developer key that converts older sets).
void bind_color_set_file_commands();

// ---- Older colour sets

// An 'ARPL' resource: 14 swatches of 16 bytes, big-endian.
constexpr std::size_t kOldColorSetSwatches = 14;
constexpr std::size_t kOldColorSetSwatchBytes = 16;
constexpr std::size_t kOldColorSetBytes = kOldColorSetSwatches * kOldColorSetSwatchBytes;
// The output file name for a resource named `resource_name` (counted): the
// name cut to 8 characters, each blank, "." and path separator made "_",
// then ".PCS".
std::string old_color_set_file_name(const uint8_t* resource_name);
// The text file of one 'ARPL' resource; false (text untouched) when the data
// is shorter than 224 bytes.
bool old_color_set_text(const uint8_t* data, std::size_t size, std::string* text);
// Asks for a 'QWST' file and writes a ".PCS" file into the program folder for
// each of its 'ARPL' resources.
void convert_old_color_sets();
