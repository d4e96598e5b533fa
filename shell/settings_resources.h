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
// The shape preferences ('SHPF' 1), in machine order; the defaults are
// those of a record made when the resource is missing or mis-sized.
struct ShapePrefs {
    // 0x1 fill new open shapes, 0x2 stroke them, 0x4 fill shapes when closed,
    // 0x8 stroke them, 0x10 large point marks.
    int32_t new_shape_switches = 6;
    // The flags word of new shapes: 0x2 filled, 0x4 stroked, 0x8 even-odd,
    // the fill and stroke methods in bits 20-25 and 26-31.
    uint32_t default_flags = 2;
    uint32_t outline_color = 0x006060FF; // outlines and unselected anchors, 0x00RRGGBB
    uint32_t selected_point_color = 0x00FF0000;
    uint32_t handle_color = 0x006060FF;
    int32_t reserved_20 = 0;
    uint32_t fill_color = 0;
    uint32_t stroke_color = 0;
    int32_t fill_opacity = -1; // the low 16 bits are the opacity; -1 is full
    int32_t stroke_opacity = -1;
    int32_t miter_limit = 0x00070000; // 16.16
    int32_t stroke_width = 0x00030000;
    int16_t flatness = 1;
    int16_t cap_style = 0;
    int16_t join_style = 0;
    int16_t reserved_54 = 0;
    int32_t reserved_56 = 0;
};
void encode_shape_prefs(const ShapePrefs& prefs, uint8_t* out);
ShapePrefs decode_shape_prefs(const uint8_t* stored);
// A flags word with a fill or stroke method of 26 or more (past the table)
// cleared to 0.
uint32_t clear_unknown_shape_methods(uint32_t flags);
// The default flags cleaned: unknown methods cleared, and bit 0x2 set when
// neither 0x2 nor 0x4 is.
uint32_t clean_shape_attributes(uint32_t attributes);

// Reads 'SHPF' 1: an exactly 60-byte record becomes the shape preferences
// and the default shape's attributes (load_shape_defaults); a missing one
// or one of another size is replaced by the defaults, written, and the
// default shape keeps its own. False when the defaults could not be
// written.
bool load_shape_prefs();

// ---- Quit

// The settings write-back of the quit sequence: palette locations, 'SVSF',
// 'UNPR', the 'QWBI' resources removed, 'PTRP' and the brush library
// preference. False at the first resource error.
bool save_settings_resources();
