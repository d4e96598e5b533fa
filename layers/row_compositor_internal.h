// layers/row_compositor_internal.h: what the compositor's files share: the
// part of a run a floater covers, plane reads that stay inside their plane,
// the layer mask applied to a run, and the depth line cache of the impasto
// stage. Private to layers/row_compositor*.cpp and layers/composite_*.cpp.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct FloaterRecord;
struct LayerMaskRecord;
struct ShapeFloaterRecord;
struct TextFloaterRecord;
struct TileGrid;

namespace compositor {

// The part of a run (row y, columns x .. x + count - 1) that a floater
// covers: `length` pixels from `offset` in the destination, read from column
// `start` of the floater's planes (row y - origin).
struct FloaterRun {
    int32_t offset = 0;
    int32_t start = 0;
    int32_t length = 0;
};

// False when the floater covers nothing of the run: a row outside its bounds,
// or columns wholly beside them or left of its planes.
bool clip_floater_run(const FloaterRecord& floater, int32_t y, int32_t x, int32_t count, FloaterRun* run);

// A shape's fill, then its stroke, over the part of the run its bounds
// cover. For colours (`depth_mode` 0) each side comes from its rendered
// layer when the shape keeps one, through that layer's row blender; else it
// is drawn by the shapes code when the side is on. With `depth_mode` set the
// shapes code lays the coverage of the sides that are on into a depth row.
void composite_shape_run(ShapeFloaterRecord* shape, int32_t y, int32_t x, int32_t count,
                         uint32_t* destination, uint8_t depth_mode);
// A text floater drawn over the part of the run its bounds cover.
void composite_text_run(TextFloaterRecord* text, int32_t y, int32_t x, int32_t count, uint32_t* destination);

// Reads a run of a 32-bit plane; positions outside the plane read its fill.
void read_plane_run(TileGrid* plane, int32_t y, int32_t x, int32_t count, uint32_t* out);

// Scales the transparency of `count` pixels by the mask values at picture
// row y from picture column `column`: a pixel with transparency t below 255
// takes 255 - (((255 - t) x m) >> 8); its colour stays. `bytes` is scratch of
// at least `count` bytes.
void apply_layer_mask(LayerMaskRecord& mask, int32_t y, int32_t column, int32_t count, uint32_t* pixels,
                      uint8_t* bytes);

// The floater compositing draws in F's place: its rendered copy when it has
// an applied layer mask and a current copy, else F itself (marking F stale
// when the copy is missing).
FloaterRecord* floater_to_draw(FloaterRecord* floater);

// True when the document shows impasto lighting: a depth plane, impasto
// settings, and the display flag set.
bool impasto_lit(const DocumentRecord* document);

// Forgets the depth lines held in rows C and D.
void empty_depth_cache();

// Builds one depth line of `count` pixels from column x of row y into `out`.
using DepthLineBuilder = void (*)(DocumentRecord* document, FloaterRecord* layer, int32_t y, int32_t x,
                                  int32_t count, uint32_t* out);

// The impasto lighting of a run whose colours are `colours`: builds the depth
// lines of rows y - 1 and y over columns x - 1 (when x > 0) .. x + count - 1
// with `build` (reusing the line the previous call left when it is row y - 1
// of the same document, layer and columns), turns them into lit colours in
// row A, and gives the depth line of row y lined up with the run (its top
// bytes are the shading coverage). The document must be impasto_lit.
const uint32_t* light_run(DocumentRecord* document, FloaterRecord* layer, DepthLineBuilder build, int32_t y,
                          int32_t x, int32_t count, const uint32_t* colours);

// Lights `count` composited pixels of row y from column x by the document's
// combined depth.
void light_impasto_run(DocumentRecord* document, int32_t y, int32_t x, int32_t count, uint32_t* destination);

} // namespace compositor
