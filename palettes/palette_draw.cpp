#include "palettes/palette_obj.h"

// The host drawing lands with the palette windows; until then an object's
// immediate redraw is left to the window's next update.
void draw_palette_objects(PaletteRecord*, const OktRect*, int16_t) {}
