// materials/gradation.h: the current gradation, its 8,192-entry colour ramp,
// and its geometry over a fill: linear along a direction, angular around a
// centre, radial outward from it, or spiral.
//
// Rendering never interpolates: every pixel is one lookup in the prebuilt
// ramp (entries 0 to 4,096 used; 4,097 onward repeat the end colour), with
// angles and distances from the fixed-point tables of angle_tables.h and the
// linear type advancing by one addition per pixel. The ramp and the geometry
// are process-wide; one fill at a time uses them. User-interface thread only.
#pragma once
#include <cstdint>

#include "materials/gradation_record.h"
#include "platform/okt_types.h"

struct Session;

// State ids the gradation broadcasts to ("Fill Preview" is the colours').
constexpr int kStateCurrentGrad = 129;
constexpr int kStateLinearGrad = 130;
constexpr int kStateFillWith = 171;
constexpr int kStateGradAngle = 192;
constexpr int kStateGradName = 195;
constexpr int kStateGradOrder = 196;
constexpr int kStateGradPreview = 197;
constexpr int kStateGradType = 199;

constexpr int kGradationRampEntries = 8192;
constexpr int kGradationRampEnd = 4096; // the entry of position 1.0

// The area a fill lays the gradation over, set by the fill code before it
// sets the geometry up: the fill rectangle and the centre (canvas
// coordinates) and, for the paint bucket, its one-bit fill mask: rows of the
// rectangle, `mask_row_bytes` apart, bit 0x80 >> (x & 7) of byte x >> 3 for
// column rect.left + x.
struct GradationFillArea {
    OktRect rect{};
    OktPoint centre{}; // v = row, h = column
    const uint8_t* mask = nullptr;
    int32_t mask_row_bytes = 0;
};
GradationFillArea& gradation_fill_area();

// ---- The current gradation

// Makes `record` (a handle in machine order, taken over) the current
// gradation under the counted name `name`. A spirality of 0 becomes 1.0,
// also in the record. False, and nothing changes, for a record that does not
// hold what its head says (the handle is then disposed).
bool choose_gradation(OktHandle record, const uint8_t* name);
// Puts `record` (machine order, taken over) in place of the current record,
// keeping the name and settings: the gradation editor's store. False, and
// the handle disposed, for a record that does not hold what its head says
// or without a current gradation.
bool replace_current_gradation_record(OktHandle record);
// A copy of the current record (machine order, the caller's), or null.
OktHandle gradation_current_record_copy();
// The current record's head, or null when no gradation is current.
const GradationHead* current_gradation_head();
const uint8_t* current_gradation_name();
int16_t current_gradation_type();
int32_t current_gradation_angle();
int32_t current_gradation_spirality();
void set_current_gradation_angle(int32_t angle);
void set_current_gradation_spirality(int32_t spirality);
// The gradation flag: set when a gradation is chosen or its angle moved,
// cleared when its ramp is rebuilt. Save Grad is enabled while it is set.
bool gradation_flag();
// Marks the ramp for rebuilding (a change of gradation, type or order).
void mark_gradation_ramp_changed();
// Set whenever the ramp was rebuilt (read and cleared by the output preview).
extern uint8_t gradation_ramp_rebuilt;

// Makes the two-point gradation between the current colours current, unless it is.
void make_two_color_gradation();
// After a current-colour change: the two-point gradation's stored colours
// follow and its ramp is rebuilt at the next use.
void update_two_color_gradation();

// The type and the order stored in the current record (the type also as the
// current type), with nothing else following; nothing without a record.
void store_gradation_type(int16_t type);
void store_gradation_order(int16_t order);
// The commands "Set Grad Type" and "Set Grad Order" (the control's value):
// stored, the controls updated and the options recorded.
void set_gradation_type(int16_t type);
void set_gradation_order(int16_t order);
// Pushes the angle, type and order to their controls.
void refresh_gradation_controls();

// ---- Colours

// The current gradation's colour at `t` (16.16, 0 to 0x10000) after its order.
uint32_t gradation_color_at(int32_t t);
// The same at `a` without the order (the gradation editor's bar).
uint32_t gradation_color_at_unordered(int32_t a);
// Builds the ramp when it is out of date; false when no gradation is current,
// its colours are not available, or the ramp cannot be allocated.
bool build_gradation_ramp();
// The ramp as last built, or null.
const uint32_t* gradation_ramp();

// ---- Geometry and rows

// The geometry over the four corners of the fill rectangle.
void setup_gradation_geometry();
// The geometry over the visible pixels of the fill target (the front
// document's current layer, or its canvas) inside the fill rectangle; false
// without memory for one row or without a front document.
bool begin_gradation_fill();
// The geometry over the set pixels of the paint bucket's fill mask.
void setup_gradation_geometry_for_bucket();
// Writes `count` pixels of the gradation starting at (column, row); nothing
// when the ramp cannot be had.
void render_gradation_row(int16_t column, int16_t row, int16_t count, uint32_t* pixels);
