/*
 * Defines the stroke state with start values that name no stroke, document or selection.
 */
#include "brush/brush_services.h"

int32_t g_last_stroke_point[2] = {0, 0};

FloaterRecord* stroke_target_layer = nullptr;
DocumentRecord* stroke_document = nullptr;
StrokeSelection* stroke_selection = nullptr;
uint8_t stroke_pick_up_underlying = 0;
uint8_t stroke_sample_over_white = 0;
