// palettes/palette_loading.h: building palettes from their compiled 'P3PA'
// resources, and the windows they live in.
//
// A 'P3PA' stream is read front to back: the 146-byte header, the palette's
// radio groups (154 bytes each), its objects (76-byte header and the class
// payload each), then each state: its 120-byte record, its groups and its
// objects. Every count, record and payload is checked against the bytes left
// before it is read, and the stream must end exactly after the last state; a
// damaged stream ends the palette with message 11. A palette read so far
// stays in the palette list and the window table with the objects it got,
// and gets no window object. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/pixmap.h"
#include "shell/window_object.h"

class palette_obj;
struct OktWindowRecord;
struct PaletteReadCursor;
struct PaletteRecord;
struct PaletteStateRecord;

// Message 11 of string list 1: a palette record or object could not be had.
constexpr int16_t kPaletteLoadFailedMessage = 11;
// Window definitions of palette windows.
constexpr int16_t kDockedPaletteDefinition = 1993;
constexpr int16_t kFloatingPaletteDefinition = 48;

// The window object of a palette window (kind kWindowKindPalette).
struct PaletteWindowObject : DialogWindowObject {
    PaletteRecord* palette = nullptr; // not owned: palettes live to the end of the run
};

// The index-th (1-based) 'P3PA' resource of `file`: the palette record, or
// null (message 11 for a damaged or short stream or a palette number below
// 1; "Custom palettes are dead" for a file other than the interface
// resource file, before any window is made). The current resource file is
// restored.
PaletteRecord* load_palette_resource(int16_t file, int16_t index);
// The same from the resource's bytes already in memory; `file` is the file
// they came from.
PaletteRecord* load_palette_from_bytes(const uint8_t* bytes, size_t size, int16_t file);
// One object from the cursor (its owner, state record and radio groups are
// the level being read): null after message 11 when the type code has no
// class or the header and payload are not all there. Type 8 with flag
// 0x1000 builds an edit text from the slider payload.
palette_obj* load_palette_object(PaletteReadCursor& cursor);
// The stored payload length of a type code (type 8 whatever its flags), or
// -1 for a code without a class.
int32_t palette_payload_size(int16_t type);

// A palette window: an untitled colour window with a close box in front of
// all, docked (definition 1993) or floating (48), activated, sized and
// moved to `rect` (global).
OktWindowRecord* new_palette_window(const OktRect& rect, bool visible, bool docked);
// Gives a loaded palette its window object; `shown` and `shown_before_hide`
// are the window object's two shown flags.
PaletteWindowObject* attach_palette_window_object(PaletteRecord* palette, bool shown, bool shown_before_hide);

// Lights (on) or unlights every object of the state's list whose link key
// is `key`; a colour rectangle also takes `value` as its split position (on)
// or -1. With `redraw`, when one matched and the state shows, their draw
// rects are drawn at once. Key -1 does nothing.
void highlight_linked_objects(PaletteStateRecord* state, int16_t key, int16_t value, bool on, bool redraw);
// The palette widget picture 'P3BB' `id` (1 to 4) the start-up keeps,
// converted, or null; not the caller's.
PixelMapHandle palette_widget_picture(int16_t id);

// Unbinds and deletes every object, group and state of a palette record that
// is in no list, and the record; its window goes too. Null is ignored.
void free_palette_record(PaletteRecord* palette);
