// palettes/palette_window_callbacks.h: what the palette windows and the main
// loop ask of the palette objects.
//
// The palette-window kind of window object draws, routes clicks and sets the
// cursor through the callbacks here; the main loop's idle pass clears the hot
// object the mouse has left and blinks the focused field's caret. A window
// that belongs to no palette of the palette list gets nothing done.
// User-interface thread only.
#pragma once
#include "platform/okt_types.h"

class palette_obj;
struct OktEventRecord;
struct OktWindowRecord;
struct PaletteRecord;
struct WindowObject;

// The callbacks of the palette-window kind (the event's point is local).
// update: the objects over the bounding box of the region being updated;
// click: the click routed to the objects, the typed zoom applied when one
// took it; cursor: the cursor of the object under the mouse, or the arrow,
// and the hot object moved to it.
void palette_window_update(WindowObject* object, OktEventRecord* event);
void palette_window_click(WindowObject* object, OktEventRecord* event);
void palette_window_cursor(WindowObject* object, OktEventRecord* event);

// Idle: forgets the hot object when the mouse (the event's global point) has
// left its hit area or its window is hidden, and invalidates it.
void palette_hover_idle(OktEventRecord* event);
// Idle: the caret of the focused field's text record.
void palette_text_caret_idle();
// A key-down or auto-key for the focused field: Return and Enter commit it,
// a function key is left to the program's keys, any other key goes to the
// field's HandleKey. True when the field took it; false with no field.
bool palette_focused_field_key(const OktEventRecord& event);

// The palette of the list whose window this is, or null.
PaletteRecord* palette_of_window(const OktWindowRecord* window);
// The object under `local` in the list the palette shows now (its current
// state's, or its base list without a state record), front first, as
// FindObjectAt finds it; null when none.
palette_obj* palette_object_at(const PaletteRecord& palette, OktPoint local);
// With visual styles only: an object with flag 0x10000 under the mouse
// becomes the hot one, the previous one and it drawn at once.
void track_hot_object(palette_obj* object);
