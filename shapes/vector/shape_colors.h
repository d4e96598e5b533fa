// shapes/vector/shape_colors.h: the stroke and fill colours and switches that
// the property bar and the colour selectors show: those of new shapes (the
// defaults) and those of the selected shapes, the routing of the primary
// and secondary colours to them, the shape preferences resource, and the
// commands behind the property bar's shape controls.
//
// The default colours are the default shape's. For the pen tools (9, 10) the
// default switches are the new-shape switches of the shape preferences; for
// the rectangle and oval tools (11, 12) the filled and stroked bits of the
// default shape. User-interface thread only.
#pragma once
#include <cstdint>

struct FloaterRecord;

// Palette states.
constexpr int kStateShapeFillOn = 306;
constexpr int kStatePbShapeStroke = 371;
constexpr int kStatePbShapeFill = 372;
constexpr int kStatePbShapeStrokeColor = 373;
constexpr int kStatePbShapeFillColor = 374;
constexpr int kStatePbDefaultShapeStroke = 375;
constexpr int kStatePbDefaultShapeFill = 376;
constexpr int kStatePbDefaultShapeStrokeColor = 377;
constexpr int kStatePbDefaultShapeFillColor = 378;

// Undo labels of the double clicks on the palette's shape colour buttons.
constexpr int16_t kLabelShapeFillColor = 207;
constexpr int16_t kLabelShapeStrokeColor = 208;

// The drawing tools the switches belong to.
constexpr int16_t kPenShapeTool = 9;
constexpr int16_t kQuickCurveShapeTool = 10;

// The new-shape switches of the shape preferences.
constexpr int32_t kFillNewOpenShapes = 0x1;
constexpr int32_t kStrokeNewOpenShapes = 0x2;
constexpr int32_t kFillClosedShapes = 0x4;
constexpr int32_t kStrokeClosedShapes = 0x8;
constexpr int32_t kLargePointMarks = 0x10;

void set_default_shape_stroke_color(uint32_t color);
void set_default_shape_fill_color(uint32_t color);
uint32_t default_shape_stroke_color();
uint32_t default_shape_fill_color();

// Stores the selection colour and, with a front document, gives it to every
// selected shape (members of selected groups too), rebounding and redrawing
// each; then redraws state 373 or 374.
void set_selected_shapes_stroke_color(uint32_t color);
void set_selected_shapes_fill_color(uint32_t color);
uint32_t selected_shapes_stroke_color();
uint32_t selected_shapes_fill_color();
// Stores the switch and, with a front document, sets or clears the stroked
// (filled) bit of every selected shape, rebounding and redrawing each; then
// sets state 371 (306). No undo step.
void set_selected_shapes_stroke_on(uint8_t on);
void set_selected_shapes_fill_on(uint8_t on);

// The default switches of the current drawing tool, shown in states 375
// and 376; other tools change nothing.
void set_default_stroke_switch(uint8_t on);
void set_default_fill_switch(uint8_t on);
// Whether the current tool's new shapes are stroked and filled by default.
bool default_stroke_switch(int16_t tool);
bool default_fill_switch(int16_t tool);

// The colour palette's primary (secondary) colour changed: the default
// stroke (fill) colour for tools 9 to 12, the selected shapes' for tools 14
// to 18 and 25, nothing for other tools.
void apply_primary_color_to_shapes(uint32_t color);
void apply_secondary_color_to_shapes(uint32_t color);

// States 371 to 374 from one shape layer or, without one, from the selected
// shapes of the front document; disabled when no shape is gathered.
void update_shape_palette(FloaterRecord* layer);
// States 375 and 376 for `tool`, and states 377 and 378 redrawn.
void shape_tool_palette_state(int16_t tool);
// The default colours from the current primary and secondary colours, and
// the current tool's default switches reset (pen tools: stroke only,
// rectangle and oval: fill only).
void reset_shape_tool();

// The click callbacks of the "Set Shape Fill Color" and "Set Shape Stroke
// Color" buttons: a double click gives every selected shape the default
// colour as one undo step and records it. Always true.
bool apply_default_fill_on_double_click();
bool apply_default_stroke_on_double_click();
// The per-shape step of those double clicks and of the replay of
// shape_stroke_color (shape_fill_color): the attributes kept in the open
// undo step, the default colour given, and the plug-in layers above a
// stroked (filled) shape refreshed.
void give_default_stroke_color(FloaterRecord* layer, void* context);
void give_default_fill_color(FloaterRecord* layer, void* context);
// Gives the default stroke (fill) colour to every selected shape of the
// front document as one undo step (label 208 or 207) and records
// shape_stroke_color (shape_fill_color).
void give_default_shape_color_to_selection(bool stroke);

// Writes the shape preferences as resource 'SHPF' 1 of the preferences
// file; stops quietly when that cannot be done.
void save_shape_preferences();

// Binds the routines of the property bar's shape commands.
void bind_shape_color_commands();
