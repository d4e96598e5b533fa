// shell/general_prefs_page.h: the general page of the preferences (dialog
// 21) and its option-bits page (dialog 53), both over one working copy of
// the general preferences, and the copy's load and store against
// GeneralPrefs (shell/general_prefs.h). User-interface thread only.
#pragma once
#include <cstdint>

struct GeneralPrefs;
struct OktDialogRecord;
class TQZVolume;

// The working copy the two pages edit. Texts are counted strings; the
// volume name is a C text.
struct GeneralPageRecord {
    // Items 51 to 55: the brush library (GeneralPrefs offset 388), the paper
    // library file (4), the path library file (452), the portfolio library
    // file (516) and the colour-set file (580).
    uint8_t text[5][256] = {};
    // Items 56 to 58: days automatic recordings are kept (1..10), the
    // brush-size step (1..10) and the zoom step in percent above 1.0 (1..100).
    int16_t number[3] = {};
    // Items 22, 23, 24, 25 and 28: bits 0x01, 0x08 and 0x10 of the flags byte,
    // ask before committing (the stored byte inverted), the brush outline.
    uint8_t check[5] = {};
    int16_t unit = 0;           // popup item 36, menu 141: a unit code
    char volume_name[256] = {}; // popup item 34, menu 128: the swap folder's volume
    int16_t cursor_setting = 0; // offset 2: 0, or kind + 1 for kinds 1 to 7; 1 the mode of item 27
    int16_t option_bits = 0;    // offset 68, the option-bits page's word
};

// The pages' record numbers.
enum : int {
    kGeneralTextBrushLibrary = 0,
    kGeneralTextPaperLibrary = 1,
    kGeneralTextPathLibrary = 2,
    kGeneralTextPortfolioLibrary = 3,
    kGeneralTextColorSet = 4,
    kGeneralNumberRecordingDays = 0,
    kGeneralNumberBrushSizeStep = 1,
    kGeneralNumberZoomStep = 2,
};

// Bits of the flags byte (GeneralPrefs offset 1) the page edits, and the
// ones storing keeps; storing clears every other bit.
constexpr uint8_t kGeneralCheckFlagBits[3] = {0x01, 0x08, 0x10};
constexpr uint8_t kGeneralKeptFlagBits = 0x60;

// Bits of the option-bits word (GeneralPrefs offsets 68 and 69, low byte at 68).
enum : int16_t {
    kOptionBitAllMemory = 0x01, // the tile limit is the physical-memory maximum
    kOptionBit2 = 0x02,
    kOptionBit4 = 0x04,
    kOptionBitFramework = 0x20, // framework option 4096
    kOptionBitSimd = 0x40,      // the vector paths, when the processor has them
};
// The framework option bit 0x20 governs (second option word).
constexpr uint32_t kFrameworkOption4096 = 4096;

// Dialogs, menus and items.
constexpr int16_t kGeneralPrefsDialog = 21;
constexpr int16_t kGeneralFlagsDialog = 53;
constexpr int16_t kGeneralPrefsPage = 1;
constexpr int16_t kGeneralFlagsPage = 8;
constexpr int16_t kVolumeMenu = 128;
constexpr int16_t kUnitMenu = 141;
// The volumes the folder pop-up lists are larger than this, or fixed.
constexpr uint64_t kVolumeMinimumBytes = 0x13FFFFF;

enum : int16_t {
    kGeneralItemOk = 1,
    kGeneralItemCancel = 2,
    kGeneralItemFirstTextLabel = 3,   // 3, 5, 7, 9, 11: the labels of items 51 to 55
    kGeneralItemFirstCursorKind = 13, // 13 to 20: cursor kinds 0 to 7
    kGeneralItemLastCursorKind = 20,
    kGeneralItemCursorImage = 21,
    kGeneralItemFirstCheck = 22,  // 22 to 25: checks 1 to 4
    kGeneralItemCursorKinds = 26, // radio: the kinds of items 13 to 20
    kGeneralItemCursorMode1 = 27, // radio: mode 1, hiding items 13 to 21 and 38
    kGeneralItemCheck5 = 28,
    kGeneralItemVolumeLabel = 33,
    kGeneralItemVolumePopup = 34,
    kGeneralItemUnitLabel = 35,
    kGeneralItemUnitPopup = 36,
    kGeneralItemCursorKindsLabel = 38,
    kGeneralItemNumberLabel1 = 39, // 39/41, 42/44 and 45/47 select items 56, 57, 58
    kGeneralItemFirstText = 51,    // 51 to 55
    kGeneralItemFirstNumber = 56,  // 56 to 58
    kGeneralItemPagePopup = 59,
    kGeneralItemFirstSeparator = 61, // 61 to 62
    kGeneralItemLastSeparator = 62,
};
enum : int16_t {
    kFlagsItemOk = 1,
    kFlagsItemCancel = 2,
    kFlagsItemBaseMemory = 3, // radio: bit 0x01 clear
    kFlagsItemAllMemory = 4,  // radio: bit 0x01 set
    kFlagsItemFirstCheck = 5, // 5 to 8: bits 0x02, 0x04, 0x20, 0x40
    kFlagsItemSimd = 8,       // dimmed without SIMD support
    kFlagsItemFirstSeparator = 14,
    kFlagsItemLastSeparator = 15,
    kFlagsItemPagePopup = 16,
};
constexpr int16_t kGeneralFlagsCheckBits[4] = {kOptionBit2, kOptionBit4, kOptionBitFramework, kOptionBitSimd};

// ---- The record against GeneralPrefs

// Fills the record from general_prefs().
void preferences_load_general(GeneralPageRecord* record);
// Writes the record back into general_prefs() (the version byte becomes 9)
// and applies the option bits: the SIMD switch, framework option 4096 and,
// when bit 0x01 changed, the tile-slot limit. The caller saves 'PTRP' 2.
void preferences_store_general(const GeneralPageRecord* record);

// The two halves without side effects, for the store above and for tests.
GeneralPageRecord general_page_record_from(const GeneralPrefs& prefs);
void general_page_record_to(const GeneralPageRecord& record, GeneralPrefs& prefs);

// The zoom step shown (percent above 1.0) for a 16.16 factor, and back:
// (100 v - 99.5) truncated; 1.0 + percent / 100 rounded to 16.16.
int16_t zoom_step_percent(int32_t factor);
int32_t zoom_step_factor(int16_t percent);
// Cursor setting and the radio item of its kind: setting 0 is kind 0, a
// setting s of 2 to 8 is kind s - 1 (1 is the mode of item 27).
int16_t cursor_setting_for_kind(int16_t kind);
int16_t cursor_kind_for_setting(int16_t setting);

// Whether the folder pop-up lists a volume: read-only, CD-ROM and remote
// clear, a root this user may write, and larger than kVolumeMinimumBytes or
// not removable.
bool volume_offered_for_swap(const TQZVolume& volume, bool root_writable);

// ---- The pages: 1..9 the next page, 10 OK, 11 Cancel (also when the
// dialog cannot be opened or the record is null).

int16_t prefs_page_general(GeneralPageRecord* record);
int16_t prefs_page_general_flags(GeneralPageRecord* record);
// The user-item procedure of item 21: the chosen kind's 16 x 16 cursor.
void general_page_draw_cursor(OktDialogRecord* dialog, int16_t item);
