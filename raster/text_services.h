// raster/text_services.h: the text services the layer-stack samplers call,
// until the text code exists. No text object can be made yet, so text
// floaters draw nothing.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/picture.h"

struct TextObject;

// A text floater (type kFloaterText): the head and the text object it
// renders. The text code will replace this record with its own, which keeps
// the object.
struct TextFloaterRecord : FloaterRecord {
    TextObject* text = nullptr;
};

// Renders the text's glyphs into `pixels` (height rows of width packed
// pixels), blended over what is there, through the 2 x 3 `placement` {a, b,
// c, d, tx, ty} and within `clip` (buffer coordinates). Draws nothing until
// text exists.
void composite_text_row(TextObject* text, const float placement[6], uint32_t* pixels, int16_t height,
                        int16_t width, const OktRect* clip);
