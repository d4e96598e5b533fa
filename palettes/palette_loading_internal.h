// palettes/palette_loading_internal.h: what the palette loader and the
// palette start-up share.
#pragma once
#include <cstdint>

#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "platform/okt_types.h"
#include "shell/res_file_scope.h"

class TQueue;
struct PaletteRecord;

constexpr OktResType kPaletteResType = OktFourCC("P3PA");

// Writes what changed in the resource file and flushes its volume (the
// program folder's, the default one).
inline void update_and_flush(int16_t file)
{
    OktUpdateResFile(file);
    OktParamBlock pb;
    pb.volume = 0;
    (void)OktPBFlushVolSync(&pb);
}

// The palette's window rectangle (global): at its saved location when the
// saved locations have one, else at (0, 0) until it is placed; the header's
// size either way.
OktRect palette_window_rect(const PaletteRecord& palette);
// Places every palette the saved locations do not know, frame and all, on
// the desktop, clear of its top-left where documents open: the Tools palette
// in the top-right corner, the Brushes palette to its left, the Controls bar
// along the bottom at the right, any other in the middle.
void place_palettes_by_default();

// Unbinds, unlinks and deletes every object of the list; every group of the
// list.
void free_palette_objects(TQueue& list);
void free_palette_groups(TQueue& list);
