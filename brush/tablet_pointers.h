// brush/tablet_pointers.h: each tablet pointer keeps its own tool, colours
// and brush variant.
//
// When a pointer comes into proximity the state of the pointer that was in
// use is saved into its record and the newcomer's record is applied; a
// pointer seen for the first time gets a record with the shipped variant of
// its kind (string list 29) or, when the list names none, what is in use.
// Records live until the program ends; at most 100 are kept.
// User-interface thread only (the frame window's message procedure).
#pragma once
#include <cstdint>

#include "toolkit/pen_tablet.h"

// The most pointers that get a record; later ones use the current state.
constexpr int32_t kMaxPointerRecords = 100;

struct PointerVariantRecord {
    int16_t tool = 1;                                // 1..25, 1 the brush tool
    int16_t sub_tool = 0;                            // index within the tool's group
    uint32_t primary_color = 0, secondary_color = 0; // 0x00RRGGBB
    uint8_t library_name[64] = {};                   // counted strings
    uint8_t category_name[64] = {};
    uint8_t variant_name[68] = {};
    TabletProximity proximity; // identifies the pointer: kind, physical id, type
};

// The frame window's handler of the tablet's proximity message: event 1 a
// pointer entered (switch to its state), 2 it left (save its state).
void switch_variant_for_tablet_pointer(const TabletProximity& proximity);
// The current tool, sub-tool, colours and library, category and variant
// names into the record.
void save_pointer_state(PointerVariantRecord& record);
// The record's tool, sub-tool and colours made current; for the brush tool
// also its variant, selected by name without reports.
void apply_pointer_state(const PointerVariantRecord& record);

// The table, oldest first, and the active record (null: none).
int32_t pointer_record_count();
const PointerVariantRecord* pointer_record(int32_t index);
const PointerVariantRecord* active_pointer_record();
// Forgets every record (tests).
void reset_pointer_records();
