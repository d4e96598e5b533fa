// text/text_services.h: the text layer calls of the rest of the program,
// until text layers exist. User-interface thread only.
#pragma once
#include <cstdint>

struct FloaterRecord;

// Frees a text floater record; no text object can be attached yet.
void free_text_layer(FloaterRecord* floater);
// A copy of the text floater, or null: text floaters cannot be copied yet.
FloaterRecord* copy_text_layer(FloaterRecord* floater);

// ---- Text layers into pixels: not available yet (the user is told; false)

struct FloaterRecord;
// Renders a text floater with visible content into two new temporary image
// layers, in compositing order, for a drop into the canvas.
bool render_text_layers(FloaterRecord* text, FloaterRecord** first, FloaterRecord** second);
// Turns the text floater into image layers (`commit` as the default-layer command does).
bool text_to_layers(FloaterRecord* text, int16_t commit);
