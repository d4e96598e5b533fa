// shapes/vector/shape_color_tokens.h: the script commands that give the
// selected shapes the default stroke or fill colour:
//     shape_fill_color        token 207, no payload
//     shape_stroke_color      token 208, no payload
// Each is one undo step (labels 207 and 208) and records itself again.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

constexpr int16_t kTokenShapeFillColor = 207;
constexpr int16_t kTokenShapeStrokeColor = 208;

uint8_t script_cmd_shape_fill_color(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t flag);
uint8_t script_cmd_shape_stroke_color(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t flag);
void record_shape_fill_color();
void record_shape_stroke_color();
