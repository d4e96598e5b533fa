// layers/fill_services.h: the area fills that lay a fill source (the current
// colour, gradation, clone source or weave) into a target, until the code
// that renders the sources exists.
//
// Each takes the target (the document or an image floater), the area in the
// target's coordinates, the opacity (0..1), the preview flag and the undo
// label. Not available yet: each tells the user so (not when previewing),
// changes nothing and answers false. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct FloaterRecord;

// The rectangle filled with the source.
bool fill_rect_with_source(FloaterRecord* target, OktRect area, double opacity, uint8_t preview,
                           int16_t label);
// The current mask channel (or the target's top bytes) filled with the
// source; `blend` mixes each new row with the old through the selection.
bool fill_mask_with_source(FloaterRecord* target, OktRect area, double opacity, uint8_t preview,
                           int16_t label, uint8_t blend);
// The source laid through the canvas selection mask: sense 0 where the mask
// byte is low, 1 where it is high.
bool fill_through_selection(FloaterRecord* target, OktRect area, int16_t sense, double opacity,
                            uint8_t preview, int16_t label);
