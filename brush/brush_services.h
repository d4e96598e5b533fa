// brush/brush_services.h: the brush engine's state that undo steps keep and
// exchange and that the stroke-source sampler reads, until the brush engine
// exists. The stroke globals are plain variables that the brush engine sets
// when a stroke starts; until then they name no stroke.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct FloaterRecord;

// The last stroke point (16.16 h, v): the anchor of straight-line strokes.
extern int32_t g_last_stroke_point[2];

// The selection in force for a stroke: kind 1 the canvas selection, 2 to 4 a
// mask (user mask or layer-mask channel) whose record `mask` holds its plane.
struct StrokeSelection {
    int32_t kind = 1;
    void* mask = nullptr;
};

// The picture (canvas or layer) the current stroke paints into, or null.
extern FloaterRecord* stroke_target_layer;
// The document of the current stroke, or null.
extern DocumentRecord* stroke_document;
// The selection in force for the current stroke, or null.
extern StrokeSelection* stroke_selection;
// Set when the target is a layer and its pick-up-underlying-colour option is on.
extern uint8_t stroke_pick_up_underlying;
// Set when the target is a layer and preserve transparency is off.
extern uint8_t stroke_sample_over_white;
