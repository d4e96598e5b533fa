// palettes/palette_states.h: switching a palette's shown state, folding it
// and laying out the Controls bar (lighting linked objects is declared in
// palette_loading.h, where the palette classes find it).
//
// Only the current state's objects (and the palette-level ones) are shown;
// a window is sized by the state's sizes, or the palette's without a state,
// taking the closed height while the palette or state is closed and has
// one. User-interface thread only.
#pragma once
#include <cstdint>

class TQueue;
class palette_obj;
struct PaletteRecord;
struct PaletteStateRecord;

// The Controls bar: its palette number, height and width in every state,
// and the gap between its objects.
constexpr int16_t kControlsPaletteNumber = 3;
constexpr int16_t kControlsBarHeight = 36;
constexpr int16_t kControlsBarWidth = 762;
constexpr int16_t kControlsFirstX = 6;
constexpr int16_t kControlsGap = 6;

// Shows state `number` (0: none) of the palette: hides the current state's
// objects, resizes the window and shows the new state's objects. A number
// the palette has no state of changes nothing. With `bring_to_front` the
// window comes to the front.
void set_palette_state(PaletteRecord* palette, int16_t number, bool bring_to_front);
// Folds the palette to its closed size or opens it again (nothing while no
// palette is loaded).
void toggle_palette_closed_state(PaletteRecord* palette);
// Fits, places and centres every state's objects of the Controls bar from
// left to right.
void layout_controls_palette();
// The window size the palette's current state (or the palette) asks for.
void size_palette_window(PaletteRecord* palette, bool update);
// The palette's state of that number, or null.
PaletteStateRecord* find_palette_state(const PaletteRecord* palette, int16_t number);
// Invalidates the palette's whole window (the current port is kept).
void invalidate_palette_window(const PaletteRecord* palette);
// SetVisible on every object of the list (null: none).
void set_objects_visible(const TQueue* objects, bool visible);
