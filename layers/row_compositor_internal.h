// layers/row_compositor_internal.h: what the compositor's files share: the
// part of a run a floater covers, plane reads that stay inside their plane,
// the layer mask applied to a run, and the depth line cache of the impasto
// stage. Private to layers/row_compositor*.cpp, layers/composite_*.cpp and
// layers/compositor_variants*.cpp.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct LayerMaskRecord;
struct ShapeRecord;
struct TextFloaterRecord;
struct TileGrid;

namespace compositor {

// Which way a run goes: along row y from column x, or down column x from
// row y. Columns serve printing; everything else composites rows.
enum class RunAxis : uint8_t { kRow, kColumn };

// `count` pixels from (y, x) along `axis`.
struct PixelRun {
    int32_t y = 0, x = 0, count = 0;
    RunAxis axis = RunAxis::kRow;

    // The picture rectangle the run covers.
    OktRect rect() const
    {
        return axis == RunAxis::kRow ? OktRect{int16_t(y), int16_t(x), int16_t(y + 1), int16_t(x + count)}
                                     : OktRect{int16_t(y), int16_t(x), int16_t(y + count), int16_t(x + 1)};
    }
};

// The part of a run that a floater covers: `length` pixels from `offset` in
// the destination, read from plane position `start` along the run, in plane
// row (row runs) or plane column (column runs) `fixed`.
struct FloaterRun {
    int32_t offset = 0;
    int32_t start = 0;
    int32_t length = 0;
    int32_t fixed = 0;
};

// False when the floater covers nothing of the run: a row or column outside
// its bounds, or positions wholly beside them or before its planes.
bool clip_floater_run(const FloaterRecord& floater, const PixelRun& run, FloaterRun* part);
// The same for any picture rectangle of a plane whose origin is (h, v).
bool clip_run(const OktRect& bounds, int32_t h, int32_t v, const PixelRun& run, FloaterRun* part);

// Reads a run of a 32-bit plane in plane coordinates; positions outside the
// plane read its fill.
void read_plane_run(TileGrid* plane, const PixelRun& run, uint32_t* out);
inline void read_plane_run(TileGrid* plane, int32_t y, int32_t x, int32_t count, uint32_t* out)
{
    read_plane_run(plane, PixelRun{y, x, count}, out);
}
// Reads the part of a floater's plane that `part` says, along `axis`.
void read_floater_run(TileGrid* plane, RunAxis axis, const FloaterRun& part, uint32_t* out);

// A shape's fill, then its stroke, over the part of the run its bounds
// cover. For colours (`depth_mode` 0) each side comes from its rendered
// layer when the shape keeps one, through that layer's row blender; else it
// is drawn by the shapes code when the side is on. With `depth_mode` set the
// shapes code lays the coverage of the sides that are on into a depth row.
void composite_shape_run(ShapeRecord* shape, const PixelRun& run, uint32_t* destination, uint8_t depth_mode);
// A text floater drawn over the part of the run its bounds cover.
void composite_text_run(TextFloaterRecord* text, const PixelRun& run, uint32_t* destination);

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

// What one form of the compositor draws over the canvas: the visible
// floaters before `stop` (all for null), with or without layer masks and
// rendered copies, shapes and text only when marked with `marked_only`.
struct CompositeForm {
    const FloaterRecord* stop = nullptr;
    bool layer_masks = true;
    uint8_t marked_only = 0;
};
// Image, plug-in, water-colour and liquid-ink floaters: drawn from their own
// colour plane through their row blender.
bool draws_own_pixels(int16_t type);
// One such floater blended over the part of the run it covers (its layer
// mask too when the form applies masks and the run is a row).
void composite_image_run(FloaterRecord* floater, const CompositeForm& form, const PixelRun& run,
                         uint32_t* destination);

// The canvas run, then every floater of the form over it, then the impasto
// lighting by the depth below the form's stop floater, for a run of any
// length (in pieces of kCompositeRunMax). Makes the buffers; does nothing
// without them or for count <= 0.
void composite_long_run(DocumentRecord* document, const CompositeForm& form, const PixelRun& run,
                        uint32_t* destination);

// True when the document shows impasto lighting: a depth plane, impasto
// settings, and the display flag set.
bool impasto_lit(const DocumentRecord* document);

// Forgets the depth lines held in rows C and D.
void empty_depth_cache();

// Where the coverage of one image floater's depth comes from instead of its
// own pixels (the effect preview's result): `replace` overwrites the
// transparency bytes of the floater pixels `part` read of `run` with its own
// where it has them.
struct DepthCoverage {
    const FloaterRecord* floater = nullptr;
    void (*replace_bytes)(const DepthCoverage& self, const PixelRun& run, const FloaterRun& part,
                          uint32_t* pixels) = nullptr;
    const void* context = nullptr;

    void replace(const PixelRun& run, const FloaterRun& part, uint32_t* pixels) const
    {
        replace_bytes(*this, run, part, pixels);
    }
};

// The combined depth of a run (composite_depth_row for any axis); with
// `coverage`, its floater is covered as it says, over its whole plane.
void composite_depth_run(DocumentRecord* document, const FloaterRecord* stop, const PixelRun& run,
                         uint32_t* out, const DepthCoverage* coverage);

// Builds one depth line (`line`, in picture coordinates) into `out`; `layer`
// is the builder's own key (a layer, or the stop floater of a combined depth).
using DepthLineBuilder = void (*)(DocumentRecord* document, const FloaterRecord* layer, const PixelRun& line,
                                  uint32_t* out);

// The combined depth below `stop` as a line builder.
void combined_depth_line(DocumentRecord* document, const FloaterRecord* stop, const PixelRun& line,
                         uint32_t* out);

// The impasto lighting of a run whose colours are `colours`: builds the depth
// lines of the run and of the line before it (row y - 1 for a row, column
// x - 1 for a column), each with the pixel before the run when there is one,
// with `build` (reusing the line the previous call left when it is that line
// of the same document, key, axis and positions), turns them into lit
// colours in row A, and gives the depth line of the run lined up with it
// (its top bytes are the shading coverage). The document must be impasto_lit.
const uint32_t* light_run(DocumentRecord* document, const FloaterRecord* layer, DepthLineBuilder build,
                          const PixelRun& run, const uint32_t* colours);

// Lights the composited run by the depth lines `build` makes: lit where the
// shading coverage is full, mixed by it where partial.
void light_composited_run(DocumentRecord* document, const FloaterRecord* key, DepthLineBuilder build,
                          const PixelRun& run, uint32_t* destination);
// Lights the composited run by the document's combined depth below `stop`.
void light_impasto_run(DocumentRecord* document, const FloaterRecord* stop, const PixelRun& run,
                       uint32_t* destination);

} // namespace compositor
