// shell/settings_resources.h: the other settings resources of the
// preferences file: saved folders ('SVSF' 0), undo levels ('UNPR' 0) and the
// default attributes of new shapes ('SHPF' 1), and the write-back at quit.
// Every read and write works on the preferences file (prefs_file_refnum),
// made current for the call; the caller's current file is restored after.
// User-interface thread only.
#pragma once
#include <array>
#include <cstdint>

#include "platform/okt_resources.h"

// Makes the preferences file current for its lifetime.
class PrefsFileCurrent {
  public:
    PrefsFileCurrent();
    ~PrefsFileCurrent();
    PrefsFileCurrent(const PrefsFileCurrent&) = delete;
    PrefsFileCurrent& operator=(const PrefsFileCurrent&) = delete;

  private:
    int16_t saved_;
};

// Stores `size` bytes as resource (type, id) of the current file: the
// existing resource's data are replaced (resized when needed), or a new one
// named `name` (counted; empty when null) is added; then the resource is written, let go and the
// file updated. False on a memory or resource-manager error.
bool put_settings_resource(OktResType type, int16_t id, const uint8_t* bytes, int32_t size,
                           const uint8_t* name = nullptr);
// Removes resource (type, id) of the current file when it exists and the
// file lets it go (a protected resource stays).
void remove_settings_resource(OktResType type, int16_t id);

// ---- Saved folders

constexpr int kSavedFoldersSize = 1796;
constexpr int kSavedFolderSlots = 14;
constexpr int kSavedFolderSlotSize = 128;
constexpr uint32_t kSavedFoldersTag = 0x4D4D4D4D; // "MMMM"

enum SavedFolderSlot : int {
    kFolderOpenDocument = 0,
    kFolderSaveDocument = 1,
    kFolderLibraryMover = 3,
    kFolderRemembered = 4,
    kFolderScriptManager = 5,
    kFolderMovies = 6,
    kFolderNozzles = 7,
};

// A remembered folder; `valid` is false for "none".
struct SavedFolder {
    bool valid = false;
    int16_t volume = 0;
    int32_t folder_id = 0;
};
// The folders the shell remembers, by slot.
std::array<SavedFolder, kSavedFolderSlots>& saved_folders();

// Reads 'SVSF' 0: every slot starts as none, slots 3 and 4 as the program
// folder; a resource of 1796 bytes with the tag "MMMM" fills the slots whose
// path fits the slot and resolves to a folder. One with another tag is
// removed and ignored.
void load_saved_folders();
// Writes 'SVSF' 0 (added zero-filled, or resized to 1796 bytes): the tag and
// slots 0, 1, 6, 7, 3, 4, 5 from saved_folders(). False on a resource error.
bool save_saved_folders();

// ---- Undo levels

// The count in use is the undo pool's (undo_levels(), raster/undo).
// Applies the count to the undo pool (undo_set_levels: 1 to 32 taken).
void set_undo_levels(int16_t* count);
void get_undo_levels(int16_t* count);
// The stored byte (unsigned; null when there is none): above 32 gives 32,
// none gives 5; the pool refuses 0.
void load_undo_levels(const uint8_t* stored);
// Reads 'UNPR' 0 through load_undo_levels.
void load_undo_prefs();
// Writes the count in use as 'UNPR' 0 (added when missing). False on an error.
bool save_undo_prefs();

// ---- Shape defaults

constexpr int kShapePrefsSize = 60;
constexpr int16_t kShapePrefsId = 1;
// The stored 60 bytes in machine order.
struct ShapePrefs {
    int32_t word_0 = 6;
    uint32_t attributes = 2; // 6-bit fields at 20..25 and 26..31; bits 1, 2 the style
    uint32_t colors[3] = {0x006060FF, 0x00FF0000, 0x006060FF};
    int32_t word_20 = 0;
    int32_t word_24 = 0;
    int32_t word_28 = 0;
    uint32_t word_32 = 0xFFFFFFFF; // low 16 bits used
    uint32_t word_36 = 0xFFFFFFFF; // low 16 bits used
    int32_t fixed_40 = 0x00070000; // 7.0
    int32_t fixed_44 = 0x00030000; // 3.0
    int16_t half_48 = 1;
    int16_t half_50 = 0; // low nibble of the packed byte
    int16_t half_52 = 0; // high nibble of the packed byte
    int16_t half_54 = 0;
    int32_t word_56 = 0;
};
void encode_shape_prefs(const ShapePrefs& prefs, uint8_t* out);
ShapePrefs decode_shape_prefs(const uint8_t* stored);
// The attribute word cleaned: a field at bits 20..25 or 26..31 of 26 or more
// is cleared; bit 1 is set when bits 1 and 2 are both clear.
uint32_t clean_shape_attributes(uint32_t attributes);

// The shape module's defaults for new shapes as set from a stored record.
struct ShapeDefaults {
    uint32_t attributes = 0;
    int32_t word_24 = 0;
    int32_t word_28 = 0;
    uint16_t low_32 = 0;
    uint16_t low_36 = 0;
    uint8_t packed = 0; // offset 52's low byte x 16 + offset 50's low byte
    int32_t fixed_40 = 0;
    int32_t fixed_44 = 0;
    int16_t half_48 = 0;
};
ShapeDefaults shape_defaults_from(const ShapePrefs& prefs);

// Reads 'SHPF' 1: an exactly 60-byte record sets the shape module's defaults
// (set_shape_defaults); a missing one or one of another size is replaced by
// the defaults, written, and the shape module keeps its own. False when the
// defaults could not be written.
bool load_shape_prefs();

// ---- Quit

// The settings write-back of the quit sequence: palette locations, 'SVSF',
// 'UNPR', the 'QWBI' resources removed, 'PTRP' and the brush library
// preference. False at the first resource error.
bool save_settings_resources();
