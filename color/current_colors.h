// color/current_colors.h: the two current colours, the primary ("Current
// Color") and the secondary ("Background Color").
//
// Each lives in a ColorSlot holding the colour both as packed HLS and as
// RGB; after every operation here one of the two is the conversion of the
// other. One slot is the active one, which the colour controls show and set.
// The paint colours the brushes deposit (brush/brush_state.h) follow the
// slots, converted to printable colours while printable colours only is on.
// Every change is broadcast to the bound palette controls by state id and,
// where said, recorded as a colour token. User-interface thread only.
#pragma once
#include <cstdint>

struct ColorSlot {
    uint32_t hls = 0; // hue bits 24-31, saturation 16-23, lightness 8-15, 0 in 0-7
    uint32_t rgb = 0; // 0x00RRGGBB
};

extern ColorSlot primary_slot;
extern ColorSlot secondary_slot;
// The active slot's two words; both point into the same slot. Null until
// init_color_slots runs.
extern uint32_t* current_color_slot_hls;
extern uint32_t* current_color_slot;

// The redraw modes handed to the broadcasts.
constexpr int16_t kColorDrawNow = 0;
constexpr int16_t kColorInvalidate = 1;

// The colour read-out modes.
constexpr int16_t kColorInfoHsvPercent = 0;
constexpr int16_t kColorInfoRgb = 1;
constexpr int16_t kColorInfoHex = 2;

// The targets of apply_current_color.
constexpr int16_t kApplyByActiveSlot = 0;
constexpr int16_t kApplyPrimary = 1;
constexpr int16_t kApplySecondary = 2;

// ---- Start-up

// The primary slot active and black, the paint colours black and white.
void init_color_slots();
// init_color_slots, then the colour given to every user of it (after the
// palettes are loaded).
void init_current_colors();

// ---- Setting colours

// Stores an RGB (or packed HLS) colour in the active slot, derives the other
// form, updates its paint colour, the controls, the engines, the text layer
// and the two-point gradation, and records a colour token.
void set_current_color(uint32_t rgb, int16_t mode);
void set_current_color_hls(uint32_t hls, int16_t mode);
// Re-derives the active slot's HLS from its RGB and gives its colour to the
// paint colour `target` chooses (the slot itself is unchanged), without recording.
void apply_current_color(int16_t target);
// Both slots at once (a brush variant bringing its colours): the secondary,
// then the primary, each set and recorded; the active slot stays as it was.
void set_primary_and_secondary_colors(uint32_t primary_rgb, uint32_t secondary_rgb);
// Stores a colour in one slot directly (the colour token's playback): the
// slot's two forms and its paint colour. No broadcast, no recording.
void store_slot_color(bool primary, uint32_t rgb);
// Exchanges the two slots and the two paint colours; the active slot stays
// the same slot. Records both colours.
void swap_colors();

// ---- The active slot

bool primary_slot_active();
// Makes the primary (or secondary) slot the active one, as a click on its
// swatch does; nothing when it already is.
void select_color_slot(bool primary);
// The slot's colour after the system colour chooser (a second click on its
// swatch): a confirmed different colour is stored in the slot, which becomes
// the active one. False when the user cancelled or kept the colour.
bool choose_slot_color(bool primary);

// ---- Printable colours only

bool printable_colors_only();
// Stores the requested flag, converting the paint colours (on) or restoring
// them from their slots (off). Turning it on needs the separation tables:
// when they cannot be loaded, message 11 and false, the flag unchanged.
bool set_printable_colors_only(bool on);

// ---- Variability and the mask grey

// The colour through the current variant's colour variability, when active.
uint32_t vary_color(uint32_t rgb);
// The primary slot's colour, varied, and grey while a mask is edited.
uint32_t varied_current_color();
// The grey a colour shows as while the front document's current channel is a
// mask: the blue byte in all three channels. Other colours unchanged.
uint32_t mask_channel_grey(uint32_t rgb);
// The colour effects paint with as a pixel: the paint colour (top byte 0),
// grey while a mask is edited. There is no output preview to pass it through.
uint32_t current_paint_pixel();
