// shell/general_prefs.h: the general preferences record, kept in the
// preferences file as resource 'PTRP' 2.
//
// The stored form is 674 bytes, big-endian, at the offsets given beside each
// field; the in-memory record holds the same fields in machine order and
// keeps the bytes nobody names, so that a record read and written back is
// byte for byte the one stored. The two bits the tile store reads are kept
// unpacked, by name, out of the bytes that store them. User-interface
// thread only.
#pragma once
#include <cstdint>

constexpr int kGeneralPrefsSize = 674;
constexpr uint8_t kGeneralPrefsVersion = 9;
constexpr int16_t kGeneralPrefsId = 2;

// Bits of `flags` (offset 1).
enum : uint8_t {
    kPrefsFlagBackgroundWritingOff = 0x02, // idle passes write no dirty tiles
    kPrefsFlagReset = 0x04,                // a stored record with it set is replaced by the defaults
};
// Bits of `option_bits` (offset 68).
enum : uint8_t {
    kPrefsOptionLargeTileBudget = 0x01, // the tile limit is the physical-memory maximum
    kPrefsOptionFrameworkOption = 0x20, // framework option value 0x1014 instead of 0x14
    kPrefsOptionUseMmx = 0x40,
};

struct GeneralPrefs {
    uint8_t version = kGeneralPrefsVersion;                        // 0
    uint8_t flags = 1;                                             // 1 (bit 0x02 unpacked below)
    int16_t brush_cursor_kind = 0;                                 // 2: 0 to 8
    char paper_library[64] = {};                                   // 4: C string
    uint8_t option_bits = 0x46;                                    // 68 (bit 0x01 unpacked below)
    uint8_t byte_69 = 0;                                           // 69
    uint8_t pick_up_underlying_color = 0;                          // 70
    uint8_t byte_71 = 1;                                           // 71
    uint8_t bytes_72[60] = {};                                     // 72..131
    uint8_t swap_folder[256] = {};                                 // 132: counted string ending with '/'
    char brush_library[64] = {};                                   // 388
    char path_library[64] = {};                                    // 452
    char portfolio_library[64] = {};                               // 516
    char color_set_file[64] = {};                                  // 580
    int32_t zoom_step = 81920;                                     // 644: 16.16, 1.25
    int16_t new_document_unit = 1;                                 // 648: unit code
    int16_t recording_keep_days = 1;                               // 650
    uint8_t commit_without_asking = 0;                             // 652
    uint8_t tool_tips = 1;                                         // 653
    uint8_t auto_rebuild_dab = 1;                                  // 654
    float brush_size_step = 1.0f;                                  // 655 (stored unaligned)
    uint8_t brush_outline = 1;                                     // 659
    uint8_t auto_select_layer = 0;                                 // 660
    uint8_t preserve_transparency = 0;                             // 661
    uint32_t bit_fields[3] = {0x00000F9D, 0x07FFF800, 0x70000000}; // 662, 666, 670

    // What the tile store reads: bit 0x02 of `flags`, and bit 0x01 of
    // `option_bits` clear (the tile limit is the base count, not the maximum).
    uint8_t background_writing_off = 0;
    uint8_t smaller_tile_budget = 1;
};

// The one record of the running program; until load_general_prefs runs it
// holds make_default_general_prefs().
GeneralPrefs& general_prefs();
// The unit code new documents take (offset 648).
int16_t general_prefs_unit_setting();

// The defaults: the field initialisers above, the library names from items
// 4, 1, 6, 27 and 29 of string list 3 (through the resource chain; empty
// when missing) and the swap folder: $TMPDIR, else /tmp, with a trailing '/'.
GeneralPrefs make_default_general_prefs();

// The stored 674 bytes of a record, and back. decode needs exactly
// kGeneralPrefsSize bytes.
void encode_general_prefs(const GeneralPrefs& prefs, uint8_t* out);
GeneralPrefs decode_general_prefs(const uint8_t* stored);
// Whether stored bytes are taken as they are: exactly 674 bytes, version 9
// or more and the reset flag clear.
bool general_prefs_acceptable(const uint8_t* stored, int32_t size);

// Reads 'PTRP' 2 of the preferences file into
// general_prefs(). An unacceptable or missing one is removed, replaced by the
// defaults and written at once. An accepted one gets auto_rebuild_dab = 1 and
// a recording_keep_days of 0 becomes 1. False when the defaults had to be
// written and could not be.
bool load_general_prefs();
// Writes general_prefs() as 'PTRP' 2 into the preferences file,
// replacing the data or adding the resource (empty name) when it is missing
// or of another size, updates the file and flushes its volume. False on a
// resource-manager error.
bool save_general_prefs();

// The preserve-transparency option: a byte of the general preferences (off
// by default), kept with them at quit. Its setter is the layers' (layers/floater_attributes.h).
uint8_t get_preserve_transparency();
