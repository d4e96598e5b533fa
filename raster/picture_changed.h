// raster/picture_changed.h: the setter of a picture's changed flag that every
// picture-changing command calls, and the flag that asks for the thumbnail
// displays to be refreshed. User-interface thread only.
#pragma once
#include <cstdint>

// Set when a picture of the front document changed; the main event loop
// refreshes the thumbnail displays on idle while it is set, then clears it.
extern uint8_t g_thumbnails_stale;

// The value commands pass to mark a picture changed.
inline constexpr uint8_t kPictureChanged = 1;

// Stores *value in *flag (a picture record's changed flag) and returns flag.
// A non-zero value with a front document also marks the thumbnails stale and
// drops the composited-document thumbnails and those of what changed: the
// current channel's mask when a mask is being edited, else every selected
// top-level layer (marked changed itself, its rendered copy stale), or the
// canvas's when no layer is current.
uint8_t* set_picture_changed(uint8_t* flag, const uint8_t* value);
