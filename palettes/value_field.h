// palettes/value_field.h: what the slider's value box and the edit-text
// field share: the number a typed text stands for under a display kind, the
// arrow-key step, and the one-line edit record they type into.
//
// Values are 16.16 fixed point. Display kinds are those of the slider
// display procedures: 1 degrees of a value in radians, 2 twice e to the
// value, 3 to 5 reals, 6 a whole number, 7 a percentage, 8 and 9 e to the
// value, 10 a percentage of value - 1.0, 11 whole pixels; -1 none.
// User-interface thread only (the edit record).
#pragma once
#include <cstdint>
#include <optional>

#include "palettes/palette_colors.h"
#include "platform/okt_types.h"

struct OktEditRecord;

// Palette labels and value texts are drawn and measured in this label size.
constexpr int16_t kValueFieldLabelKind = 6;

// Sets the current port's foreground to `color` (0xRRGGBB), its background white.
void set_field_colors(uint32_t color);

// The slider's rule: the real `x` typed into a slider's value box as the
// 16.16 value of `kind`. Nothing for a kind without a value box (outside 1 to
// 11), a non-finite x, and for the logarithmic kinds a logarithm of zero or
// less or a result outside 16.16 (the slider then keeps its value); the
// other kinds hold a result beyond 16.16 to its nearest limit, which the
// slider's range then takes in.
std::optional<OktFixed> slider_typed_value(int16_t kind, double x);

// The edit text's rule: a counted text as the 16.16 value of `kind`, held
// to [minimum, maximum]. Only the leading run of digits and decimal points
// counts, so a sign or a unit ends the number ("-5" is 0, "12%" is 12); a
// text without a number, and a logarithm of zero or less, read as 0 before
// the range holds it.
OktFixed edit_text_typed_value(int16_t kind, const uint8_t* text, OktFixed minimum, OktFixed maximum);

// The value one arrow-key step from `value`: up adds the step and stops at
// the maximum, down subtracts it and stops at the minimum. No overflow.
OktFixed stepped_value(OktFixed value, OktFixed step, bool up, OktFixed minimum, OktFixed maximum);

// Arrow keys as their event messages carry them (key code and character).
constexpr uint32_t kUpArrowMessage = 0x7E1E;
constexpr uint32_t kDownArrowMessage = 0x7D1F;

// A one-line, centred, self-scrolling edit record in the current port:
// the view is `view`, the destination `view` grown by `dest_outset` on every
// side, in font `font` at `size`; when a line is lower than the view both
// rectangles move down by half the difference. Null when memory runs out.
OktEditRecord* new_value_edit_record(const OktRect& view, int16_t dest_outset, int16_t font, int16_t size);
// Puts the record's view at `view` and its destination `dest_outset`
// around it, centred vertically as new_value_edit_record does.
void place_edit_record(OktEditRecord* record, const OktRect& view, int16_t dest_outset);
// Moves the record's view and destination rectangles.
void offset_edit_record(OktEditRecord* record, int16_t dh, int16_t dv);
// Replaces the record's text by the counted text; with `select_all` the
// whole of it is selected, else the caret is at its start. Nothing for a
// null record.
void set_edit_record_text(OktEditRecord* record, const uint8_t* text, bool select_all);
// The record's text as a counted string (cut to 255 characters).
void edit_record_text(const OktEditRecord* record, uint8_t* out);

struct OktPort;
struct OktRegion;
struct OktWindowRecord;
