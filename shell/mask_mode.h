// shell/mask_mode.h: choosing the front document's mask mode (painting
// everywhere, outside the selection or inside it) from the document window:
// the keys 1 to 3, the pop-up over the window's first chrome button, and the
// script command that records and replays the choice.
//
// The mode itself is set_mask_mode's (raster/selection_services.h).
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

constexpr int16_t kTokenFrisketDrawMode = 28;
// The pop-up's geometry: three cells side by side, as wide as this, in a
// window this high; the pictures they show.
constexpr int16_t kMaskModeCellWidth = 52;
constexpr int16_t kMaskModePopupWidth = 158;
constexpr int16_t kMaskModePopupHeight = 54;
constexpr int16_t kFirstMaskModePicture = 7;

// set_mask_mode, then the front window drawn again.
void set_mask_mode_and_redraw(int16_t mode);
// set_mask_mode, then the choice recorded ("frisket_draw_mode").
void set_mask_mode_and_record(int16_t mode);
// The cell (0 to 2) under a point of the pop-up, in its own coordinates.
int16_t mask_mode_cell_at(OktPoint local);
// The pop-up over the first chrome button of the front window: the cell the
// mouse is released on becomes the mode (recorded); `mode` is unused.
void mask_mode_popup(int16_t mode);

// The routine the mode keys run ("set_mask_mode_and_redraw").
void bind_mask_mode_commands();

uint8_t script_cmd_frisket_draw_mode(ScriptOp op, Session* session, ScriptToken* header,
                                     ScriptContext context, int16_t arg);
