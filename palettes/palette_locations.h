// palettes/palette_locations.h: where the palettes stand, saved and
// restored: the palette-locations record, kept per screen size as 'PLOC'
// and as the user's named layouts 'PLYT', the standard layout used when none
// is saved, the palette-layout menu and its Save and Remove dialogs.
//
// The record is big-endian in the preferences file and is read and written
// field by field; one is used only at version 6 and a length of exactly
// 34 + 420 x its count. Rectangles are global. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/okt_resources.h"
#include "platform/okt_types.h"

struct PaletteRecord;

constexpr uint16_t kPaletteLocationsVersion = 6;
constexpr size_t kLocationsHeaderSize = 34;
constexpr size_t kPaletteEntrySize = 420;
constexpr size_t kPaletteCardRowSize = 10;
// The card rows of an entry fill 400 bytes: 39 cards and the ending row.
constexpr int kPaletteCardRowSlots = 40;
constexpr int kPaletteSavedCardLimit = kPaletteCardRowSlots - 1;

constexpr OktResType kPaletteLocationsType = OktFourCC("PLOC");
constexpr OktResType kPaletteLayoutType = OktFourCC("PLYT");
constexpr int16_t kFirstPaletteLayoutId = 10000;
constexpr int16_t kLastPaletteLayoutId = 10999;
// A layout's companion lives 1000 above it; ids from here are companions.
constexpr int16_t kPaletteLayoutCompanionBase = 11000;
constexpr int16_t kPaletteLayoutCompanionOffset = 1000;
constexpr int kPaletteLayoutLimit = 16;
// The menu rebuild looks at this many 'PLYT' resources.
constexpr int kPaletteLayoutScanLimit = 33;

// Messages of string list 1, caution alert 217, dialogs 518 and 519.
constexpr int16_t kReservedLayoutNameMessage = 595;
constexpr int16_t kLayoutNameTooLongMessage = 596;
constexpr int16_t kTooManyLayoutsMessage = 598;
constexpr int16_t kReplaceLayoutAlert = 217;
constexpr int16_t kRemoveLayoutDialog = 518;
constexpr int16_t kLayoutNameDialog = 519;
// The longest layout name.
constexpr int kLayoutNameLimit = 63;

// Entry kinds.
constexpr int16_t kCompiledPaletteEntry = 0;
constexpr int16_t kFloatingPaletteEntry = 1;

// One card of a floating palette, in order; number 0 ends the rows.
struct PaletteCardRow {
    int32_t palette_number = 0;
    uint8_t open = 0;
    uint8_t shown = 0;
    int16_t menu_id = -1;       // of the card's title menu; -1 none
    int16_t content_height = 0; // 0: the state's own height
};

struct PaletteLocationEntry {
    int16_t palette_number = 0;
    int16_t kind = kCompiledPaletteEntry;
    uint8_t closed = 0;
    uint8_t reserved_5 = 0;
    uint8_t shown = 0;
    uint8_t shown_before_hide = 0;
    int16_t state = 0;
    OktRect content{};
    PaletteCardRow rows[kPaletteCardRowSlots]{}; // floating entries only
    int16_t scroll_offset = 0;                   // floating entries only
};

struct PaletteLocationsHeader {
    uint16_t version = kPaletteLocationsVersion;
    uint16_t count = 0;
    OktRect frame{};     // all 0 when the frame was maximised
    OktRect color_set{}; // relative to the window-manager port's origin
    uint8_t color_set_shown = 0;
    uint8_t reserved_21 = 0;
    OktRect frame_stack{}; // its top-left, and that point plus (100, 100)
    uint8_t palettes_hidden = 0;
    uint8_t compact_colors = 0;
    uint16_t reserved_32 = 0;
};

struct PaletteLocations {
    PaletteLocationsHeader header;
    std::vector<PaletteLocationEntry> entries; // header.count of them
};

// ---- The record's bytes

// The stored bytes of `record` (its count taken from the entries); the card
// rows of an entry end at the first 0 row, and at most 39 cards are written
// before the ending row.
std::vector<uint8_t> encode_palette_locations(const PaletteLocations& record);
// Reads stored bytes: false, `out` untouched, unless version 6 and exactly
// 34 + 420 x count bytes.
[[nodiscard]] bool decode_palette_locations(const uint8_t* bytes, size_t size, PaletteLocations* out);
// The 420 bytes of one entry, and back.
void encode_palette_entry(const PaletteLocationEntry& entry, uint8_t* out);
PaletteLocationEntry decode_palette_entry(const uint8_t* bytes);
// How many card rows precede the ending row (at most 40 when none ends them).
int palette_card_row_count(const PaletteLocationEntry& entry);

// Whether a locations handle may be used: null, or a valid record.
bool palette_state_ok(OktHandle handle);

// ---- Saving

// Saves where every palette stands as resource (type, id) of the
// preferences file, named `name` (counted; null: no name), with the colour
// cards in their standard arrangement. Nothing with no palette or with the
// frame minimised.
void save_palette_locations(int16_t id, const uint8_t* name, OktResType type);
// The record of the palettes, the frame and the neighbouring windows now.
void fill_palette_locations(PaletteLocations* record);

// ---- The record kept at start

// Reads 'PLOC' `id` of the current file and keeps it when it is valid; a
// rejected one is removed. True when one is kept.
bool load_saved_palette_locations(int16_t id);
// Makes the standard layout the kept record.
void init_standard_palette_layout();
// The standard layout's record (the cascade of palettes 1 to 3, then one
// floating entry per group of the standard table, from number 6).
PaletteLocations standard_palette_layout();
// Forgets the kept record.
void free_saved_palette_locations();

// The kept entry of palette `number` into `entry` (420 bytes); true when a
// record is kept, whether or not the number was found.
bool saved_palette_entry(int16_t number, uint8_t* entry);
// The kept entry's rectangle of `number`, moved by the window-manager port's
// origin; true when found.
bool saved_palette_position(int16_t number, OktRect* rect);
// The kept record's 34 header bytes; true when a record is kept.
bool saved_locations_header(uint8_t* header);
// The kept frame rectangle, colour-set window and frame-stack window; each
// false when no record is kept.
bool get_palette_state_rect(OktRect* frame);
bool get_saved_palette_state(OktRect* color_set, bool* shown);
bool get_palette_state_value(OktRect* frame_stack);

// ---- Applying

// The standard docked arrangement: each group of the standard table in the
// floating palette of number 6, 7, ... (made when missing).
void dock_palettes_layout();
// Moves, sizes and shows the palettes as the record in `handle` says, and
// frees the handle; a rejected record is removed from its file. Null: nothing.
void apply_palette_locations(OktHandle handle);
// Applies resource (type, id) of the preferences file; false when missing.
bool get_app_resource(OktResType type, int16_t id);

// ---- Layouts and their menu

// Applies the layout named by item `item` of the layouts in the menu (1 the
// first saved layout).
void load_palette_layout(int16_t item);
// The menu's saved-layout items: one per 'PLYT' below 11000, bound to
// "Clean Up Palettes".
void rebuild_palette_layout_menu();
int16_t palette_layout_count();
// Asks for a name and saves the palettes as a new layout.
void save_palette_layout();
// Dialog 518: removes the layout the user picks.
void remove_palette_layout();
// Dialog 519 for the counted `name` (in and out, 64 bytes); mode 0 or 1
// picks the titles. True when the user accepted a name.
bool palette_name_dialog(uint8_t* name, int16_t mode);
