// palettes/palette_records.h: a palette in memory: its record, its states
// and its radio groups, as the compiled 'P3PA' stream describes them.
//
// The stored layouts are fixed (146-byte palette header, 120-byte state
// record, 154-byte radio group record, big-endian); these records hold the
// same fields in machine order with the run-time ones filled in, and chain
// their members through TQueue lists in stored order. User-interface thread
// only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/okt_types.h"
#include "toolkit/counted_string.h"
#include "toolkit/tqueue.h"

class palette_obj;
struct OktWindowRecord;

constexpr size_t kPaletteHeaderSize = 146;
constexpr size_t kPaletteStateRecordSize = 120;
constexpr size_t kRadioGroupRecordSize = 154;

// Group flags.
enum : uint16_t {
    kGroupMade = 0x0001,
    kGroupSwitch = 0x2000,       // a switch group: a flyout of alternatives
    kGroupRadioButtons = 0x8000, // members are radio buttons
};

// Palette flags (run time; compiled palettes have 0).
enum : uint32_t {
    kPaletteHoldsCards = 0x01,
    kPaletteListScroll = 0x02,
    kPaletteResizable = 0x04,
    kPaletteFoldable = 0x08,
    kPaletteLayoutA = 0x10,
    kPaletteLayoutB = 0x20,
};

struct RadioGroupRecord : TQueue {
    int16_t selected_index = -1; // the current value; for a switch group the current member's id
    int16_t first_member_id = -1;
    int16_t member_count = 0;
    uint16_t group_flags = kGroupMade;
    palette_obj* selected_member = nullptr;
    uint32_t reserved_20 = 0;
    int16_t group_number = 0; // must be -1 for an icon group's icons to react
    CountedString63 command_name{};
    CountedString63 reserved_name{};

    bool holds_id(int16_t id) const { return id >= first_member_id && id < first_member_id + member_count; }
};

struct PaletteRecord;

struct PaletteStateRecord : TQueue {
    int16_t number = 0;
    TQueue groups;  // RadioGroupRecord, stored order
    TQueue objects; // palette_obj, stored order
    PaletteRecord* owner = nullptr;
    int16_t reserved_36 = 0;
    CountedString63 name{};
    int16_t closed_width = 0;
    int16_t width = 0;
    int16_t closed_height = 0;
    int16_t height = 0;
    uint8_t reserved_110[6]{};
    uint8_t closed = 0;
    uint8_t reserved_117 = 0;
    int16_t reserved_118 = 0;
};

struct PaletteRecord : TQueue {
    int16_t palette_number = 0;
    uint8_t modified = 0;
    uint8_t reserved_11[2]{};
    uint8_t shown = 0;
    uint8_t closed = 0;
    uint8_t reserved_15 = 0;
    int16_t reserved_16 = 0;
    uint32_t palette_flags = 0;
    TQueue objects; // palette-level objects, stored order
    TQueue states;  // PaletteStateRecord, stored order
    TQueue groups;  // RadioGroupRecord, stored order
    int16_t current_state = 0;
    PaletteStateRecord* current_state_record = nullptr;
    OktWindowRecord* window = nullptr;
    uint8_t name[60]{}; // counted, at most 59 characters
    uint8_t reserved_126[4]{};
    int16_t closed_width = 0;
    int16_t width = 0;
    int16_t closed_height = 0;
    int16_t height = 0;
    uint8_t reserved_138[6]{};
    int16_t resource_file = -1;

    // The objects shown now: the current state's list, or null.
    TQueue* current_objects() const
    {
        return current_state_record == nullptr ? nullptr : &current_state_record->objects;
    }
};

// Palettes by number (1 to 4 compiled, 6 and up palette groups); empty
// slots are null. Storing beyond the end appends null slots first.
extern std::vector<PaletteRecord*> g_palette_window_table;
// Every palette record, in the order of creation.
extern TQueue g_palette_list;

// The palette of a number, or null.
PaletteRecord* palette_by_number(int number);
