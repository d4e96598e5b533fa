// brush/brush_state.h: the state derived from the current variant that the
// brush engine shares: its start-up, the paint colours the dab procedures
// deposit, the colour the dab engines paint with, the dab's grain and opacity
// factors, the method predicates and caution flags, the dab area, the dab
// work buffers, and the refresh that pushes a newly current variant into the
// brush controls (brush_state_controls.cpp).
//
// The current-colour code (color/current_colors.h) decides the colours and
// writes them here; the brush code only reads them. User-interface thread only.
#pragma once
#include "brush/stroke_state.h"
#include "platform/okt_types.h"

#include <cstdint>

// ---- Start-up

// Starts the brush state once, during the application's start-up: the rake
// angle table, the dither tables, the bristle table, the engine context and
// the 19 dab engines, the start values of current_variant, its paint
// procedures, the stroke point buffer and the saved-strokes menu. False when
// a table or buffer the brushes cannot do without could not be had; start-up
// then stops.
bool brush_state_init();

// ---- The current dab

// The area of the current dab in square pixels: pi r^2 x thinness, where r is
// the radius scaled by the profile (0.25 for Cusp, 0.5 for Cubic and Linear,
// 0.75 for Rounded, 1 otherwise).
double dab_area();
// The current variant's profile (DabProfile), as a 16-bit value.
int16_t current_brush_profile();

// The primary and secondary paint colours, 0x00RRGGBB: the current colours,
// or their printable equivalents while printable colours only is on. They are
// the first two words of the paint record.
inline uint32_t& primary_color = dab_paint_record.primary_color;
inline uint32_t& secondary_color = dab_paint_record.secondary_color;

void set_paint_color(uint32_t rgb);
void set_secondary_paint_color(uint32_t rgb);

// The dab engines' context colour: the primary slot's colour as the user
// chose it (never the printable equivalent); 0 until it is first set.
uint32_t engine_context_color();
// Copies the primary slot's colour into the engines' context and, when the
// current variant's dab type is 4 to 22 and an engine is current, prepares
// that engine again so its bristles take the new colour.
void set_engine_color();

// ---- The dab's grain and opacity factors

// Stores the dab's grain amount (16.16, 0..1.0) in the paint record with its
// derived forms: a x 16447, x 516, x 258 and x 257, each rounded (+ 0x8000 >> 16),
// and the 16-bit fraction (a itself below 1.0, else 0xFFFF).
void set_dab_grain(int32_t grain);
// The same for the dab's opacity.
void set_dab_opacity(int32_t opacity);

// ---- Method predicates

// True when the current variant paints by building density: the stroke type
// is not the image hose, the dab is static (or Rendered with the
// PatternOpacity source), and the method is 3, 6, 9, 10, 19 to 24 or 35 to 37.
bool method_is_subtractive();
// True when the current variant's method lays paper grain into the dab.
bool current_method_uses_grain();

// The brush caution icon's two flags: the method builds density
// (subtractive), or lays colour over what is there (cover).
extern bool method_caution_subtractive;
extern bool method_caution_cover;
// Recomputes both flags from the current variant. The image hose and the
// dynamic dabs (Rendered only with the PatternOpacity source) cover; a static
// dab (or a Rendered dab with another source) goes by its method.
void update_method_caution_flags();

// ---- Dab work buffers

// The per-stroke scratch that the colour-well, directional-grain, clone and
// drop procedures use, sized from the built dab. A block whose allocation
// failed is null.
struct DabWorkBuffers {
    int32_t width = 0;                // largest mask width w (the row length of the planes)
    int32_t height = 0;               // largest mask height h
    int32_t bounds_width = 0;         // width bw of the union rectangle of the masks
    int32_t bounds_height = 0;        // its height bh
    uint32_t* plane_a = nullptr;      // w x h pixels
    uint32_t* plane_b = nullptr;      // w x h pixels
    uint8_t* row_table = nullptr;     // 16 x h + 8 bytes
    uint8_t* row_bytes = nullptr;     // h bytes
    uint32_t* bounds_planes[4] = {};  // bw x bh words each
    uint8_t* bordered_mask = nullptr; // (w + 2) x (h + 2) bytes
    uint8_t* mask = nullptr;          // w x h bytes
};
extern const DabWorkBuffers& dab_work_buffers;

// (Re)allocates the work buffers for a dab table whose largest mask is
// largest_width x largest_height and whose masks, centred on the origin, fit
// in bounds. Every old block is freed first. Called after every dab build and
// whenever a pre-built brush is loaded.
void alloc_dab_work_buffers(int32_t largest_width, int32_t largest_height, OktRect bounds);

// False when a static dab of the current variant (not an image hose) cannot
// paint because a work plane its installed dab procedure needs is missing:
// plane A for the directional-grain and clone procedures, plane B for the
// directional-grain procedure while the stroke reads a separate mask plane.
// The stroke code then shows message 11 of string list 1 and paints nothing.
bool brush_work_buffers_ready();
// The message the stroke code shows when brush_work_buffers_ready is false.
constexpr int16_t kWorkBuffersMissingMessage = 11;

// ---- The brush controls

// Makes the current variant the one the brush engine paints with (its
// parameter values, paint procedures, dab engine and expression sources, the
// caution icon and method controls), then pushes each of its values into the
// brush controls and enables exactly the controls that apply to its kind of
// brush. Called whenever a variant becomes current.
void refresh_brush_controls();

// ---- Slider texts

// The text of an integer-valued slider: the 16.16 value rounded to the
// nearest whole number. `with_unit` is not used.
void format_fixed_as_integer(OktFixed value, uint8_t* text, bool with_unit = false);
// The text of an angle slider: the 16.16 radians in whole degrees (180 /
// 3.1416015625, rounded), three wide without the unit, or through the
// localized degrees format with it; leading blanks are removed.
void format_angle_degrees(OktFixed value, uint8_t* text, bool with_unit);
