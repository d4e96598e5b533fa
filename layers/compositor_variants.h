// layers/compositor_variants.h: the forms of the row compositor that other
// features need besides composite_row: the layers below a floater (plug-ins,
// cloning), columns (printing), whole rectangles (the clone command, the
// effect preview) and 2 x 2 samples (plug-ins); and the helpers that decide
// which shape and text floaters are turned into pixels before the print path
// draws the others as vectors.
//
// Every form works in the compositor's buffers and depth line cache and
// follows its pass protocol (row_compositor.h): a pass that changes between
// rows and columns starts again with an empty cache. User-interface thread
// only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct TextFloaterRecord;

// ---- Runs ------------------------------------------------------------------------

// composite_row of the canvas and the visible floaters in front of which
// `stop` lies (all when stop is null), without layer masks or rendered copies;
// canvas positions outside its grid read the grid's fill.
void composite_row_below(DocumentRecord* document, const FloaterRecord* stop, int16_t y, int16_t x,
                         int16_t count, uint32_t* destination);
// The composited column x, rows y .. y + count - 1, without layer masks or
// rendered copies (printing). With `marked_only` set, shapes and text are
// drawn only when flagged kFloaterMarked.
void composite_column(DocumentRecord* document, int16_t y, int16_t x, int16_t count, uint32_t* destination,
                      uint8_t marked_only);
// composite_row_below for a column.
void composite_column_below(DocumentRecord* document, const FloaterRecord* stop, int16_t y, int16_t x,
                            int16_t count, uint32_t* destination);
// composite_depth_row for a column: the depth neighbour is the column to the
// left, the extra pixel the one above.
void composite_depth_column(DocumentRecord* document, const FloaterRecord* stop, int16_t y, int16_t x,
                            int16_t count, uint32_t* out);

// ---- Rectangles ------------------------------------------------------------------

// Composites `rect` (picture coordinates) into `buffer`, `rows` rows of
// `width` pixels. False, nothing written, when the rectangle does not fit
// the buffer or is empty.
bool composite_rect(DocumentRecord* document, uint32_t* buffer, int32_t rows, int32_t width,
                    const OktRect& rect);

// An effect's result for the preview: `pixels` laid out like the output
// (rows x width over the rectangle); `layer` set when the effect works on
// `target` (a floater, or the document for the canvas).
struct EffectPreview {
    const uint32_t* pixels = nullptr;
    uint8_t layer = 0;
    FloaterRecord* target = nullptr;
};
// Composites `rect` into `out` with the effect's result in its target's
// place. False, nothing written, when the rectangle does not fit `rows` x
// `width` or is empty.
bool composite_rect_with_effect(DocumentRecord* document, uint32_t* out, int32_t rows, int32_t width,
                                const OktRect& rect, const EffectPreview& effect);
// composite_depth_row for one row of the preview (`row` of its rectangle):
// the target image floater's coverage comes from the effect's transparency
// over the floater's whole plane.
void composite_depth_rect_row(DocumentRecord* document, const OktRect& rect, int32_t width, int32_t row,
                              const EffectPreview& effect, uint32_t* out);

// ---- Samples ---------------------------------------------------------------------

// The 2 x 2 composited neighbourhood of a 16.16 point below `stop` (all when
// null): the pixels at (x, y), (x + 1, y) in `top` and the row below in
// `bottom`, with the point's 15-bit fractions.
struct CompositeSample {
    DocumentRecord* document = nullptr;
    const FloaterRecord* stop = nullptr;
    int32_t x = 0, y = 0; // 16.16
    uint32_t top[2] = {}, bottom[2] = {};
    int32_t fx = 0, fy = 0;
};
// When the document shows its mask, the canvas pixels are the grey of their
// top byte. A tile that cannot be had reads as 0. False for a null request
// or document.
bool sample_composite(CompositeSample* request);

// ---- Flattening ------------------------------------------------------------------

// True when the floater cannot be printed as a vector as it is: hidden, or
// drawn other than plainly opaque (groups never).
bool floater_needs_flattening(const FloaterRecord* floater);
// Marks (kFloaterMarked) the shape and text floaters that must be printed as
// pixels and the image floaters that are not plain rectangles of paths;
// with `drop_shape_caches` frees the shapes' cached layers. The count of
// floaters left unmarked.
int32_t mark_floaters_for_flattening(DocumentRecord* document, bool drop_shape_caches);
int32_t mark_floaters_for_flattening_all(DocumentRecord* document);
// Renders the container's shapes (the marked ones with `marked_only`, hidden
// ones too with `include_hidden`) into their cached layers; a point count of
// 1 is never rendered. The number of shapes rendered; alert 11 once when
// memory is short.
int32_t rasterize_shape_floaters(FloaterRecord* container, bool marked_only, bool include_hidden);
int32_t rasterize_marked_shape_floaters(DocumentRecord* document);
int32_t rasterize_all_shape_floaters(DocumentRecord* document, bool include_hidden);
// Turns a text floater into shape floaters in `target` for the print path,
// leaving no undo step.
void convert_text_floater_to_shapes(TextFloaterRecord* text, FloaterRecord* target);
