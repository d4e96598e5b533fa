// shapes/vector/shape_render.h: drawing shape layers.
//
// A shape is scan-converted on demand, one pass (0 the fill, 1 the stroke)
// at a time, into rows or blocks of 32-bit 0xTTRRGGBB pixels (top byte
// transparency, 0 opaque): the compositing of layers asks for rows, previews
// for opaque blocks, the window view for blocks through its own transform.
// Commands turn a shape into image layers for good, or into a selection
// path. The 8192-byte colour row of the span writer is made once at start
// and shared, so rendering never allocates. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/pixel_map_view.h"
#include "shapes/vector/shape_record.h"

struct OriginAffine;
struct PathRecord;

// The colour row: 2048 pixels.
constexpr int32_t kShapeColorRowPixels = 2048;
constexpr int16_t kShapePassFill = 0;
constexpr int16_t kShapePassStroke = 1;
// The undo label of Make Selection, and the alert of shapes it left.
constexpr int16_t kLabelMakeSelection = 175;
constexpr int16_t kAlertShapesNotConverted = 541;

// What the span writer draws into for one render call.
struct ShapeSpanTarget {
    PixelMapView view;       // the clipped destination pixels
    uint32_t colour = 0;     // 0x00RRGGBB of the pass
    uint8_t opaque_mode = 0; // colour and coverage as whole pixels
    uint8_t mask_mode = 0;   // coverage into the transparency byte only
    uint32_t* colour_row = nullptr;
    int16_t colour_row_filled = 0; // leading pixels already holding the colour
    int16_t method = 0;            // the pass's compositing method
    int32_t opacity = 0;           // 16.16; the u16 65535 taken as 0x10000
};

// Allocates the colour row when it is missing; false when it cannot.
bool init_shape_tables();
void free_shape_tables();
// The shared colour row of kShapeColorRowPixels pixels; null before init_shape_tables.
uint32_t* shape_colour_row();

// Renders one pass of the shape into a top-down block of height rows of
// width pixels: `area` (picture pixels) reduced by the integer `scale` lands
// at `origin` (block pixels). The compositing calls it with both modes off;
// previews with opaque mode; layer tiles with mask mode.
void composite_shape_row(ShapeRecord* shape, const OktRect& area, int16_t scale, uint32_t* pixels,
                         int16_t height, int16_t width, const OktRect& origin, int16_t pass,
                         uint8_t mask_mode, uint8_t opaque_mode);
// The same through the caller's picture-to-window transform, whose output is
// first moved by the origin's left and top; both modes off.
void render_shape_tile(ShapeRecord* shape, const OriginAffine& transform, uint32_t* pixels, int16_t height,
                       int16_t width, const OktRect& origin, int16_t pass);
// Lays `count` 16.16 coverages (0 to 0x10000) into row `row` of the target
// from column `x`, by its mode.
void write_shape_span(ShapeSpanTarget& target, int32_t row, int32_t x, int32_t count,
                      const int32_t* coverages);

// New image layers over the shape's frame holding its rendered fill and
// stroke (each null when the pass is not drawn); false, both null, when
// nothing is drawn or a layer cannot be made.
[[nodiscard]] bool render_shape_into_layers(ShapeRecord* shape, FloaterRecord** fill_layer,
                                            FloaterRecord** stroke_layer);
// Renders one pass into every tile of the layer its bounds touch; stops at a
// tile it cannot have for writing.
void render_shape_into_layer_tiles(ShapeRecord* shape, FloaterRecord* layer, int16_t pass);
// As render_shape_into_layers, each layer carrying the shape's layer mask,
// for a drop into the canvas.
bool render_shape_layers(ShapeRecord* shape, FloaterRecord** fill_layer, FloaterRecord** stroke_layer);
// Replaces the shape by an image layer of its pixels (undoable); false, the
// shape kept, when it draws nothing or memory runs out.
bool rasterize_shape(ShapeRecord* shape);

// The fill outline (pass 0) or the stroke outline (pass 1) as a path, or
// null when memory runs out.
PathRecord* shape_to_path(ShapeRecord* shape, int16_t pass);
// Turns the shape into a selection path of `mode` (0 new, 1 add, 2
// subtract); the shape is removed (undoably when `keep`). False when the
// outline cannot be converted.
bool shape_to_selection_path(ShapeRecord* shape, int16_t mode, bool keep, bool record);
// "Make Selection": the selected closed shapes become selection paths; alert
// 541 names the ones left. False without a front document.
bool make_selection();

// Binds Make Selection and the Widen, Contract, Border and Smooth selection
// commands to their routines; a start-up step.
void bind_shape_commands();
