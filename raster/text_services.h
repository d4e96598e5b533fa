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

// How a text object is drawn, as the layer code reads it: whether it has any
// text, its two opacities (1.0 full), the second opacity's flag (0 off, 1 on,
// 2 on as an effect), and the two effects' modes and amounts.
struct TextLook {
    uint8_t has_text = 0;
    float opacity = 1.0f;
    float second_opacity = 1.0f;
    int16_t second_opacity_flag = 0;
    int16_t effect_mode[2] = {};
    float effect_amount[2] = {};
};
// Fills `out` from the text object; false when it cannot say (no text object
// exists yet: always false).
bool text_object_look(const TextObject* text, TextLook* out);
// Selects all of the text object's text (no text object exists yet: nothing).
void select_all_text(TextObject* text);
// Converts the text object into shape floaters in `target`; false when it
// cannot (text is not available yet: always false, nothing made).
bool text_to_shapes(TextObject* text, FloaterRecord* target);
