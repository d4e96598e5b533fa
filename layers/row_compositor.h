// layers/row_compositor.h: the picture as the user sees it, built one run of
// pixels at a time from a document's canvas and its floater tree.
//
// Nothing composited is kept: display, printing, flat saving, previews,
// cloning and export ask for rows here. composite_row reads the canvas run,
// blends every visible floater over it in stacking order through its own row
// blender (raster/row_blenders.h), and lights the result by the paint depth
// when the document shows impasto.
//
// Pass protocol: composite_reset_row_cache, then any number of calls on one
// document, then composite_end. The depth line cache remembers the document
// it was built for, so a call on another document never reuses its lines.
//
// Everything works in one set of row buffers made once by
// init_compositor_buffers; nothing is allocated per row. The buffers, the
// cache, the selected row blender and the floater walk are process-wide: the
// compositor is not re-entrant, and a caller that composites from inside its
// own floater walk saves that walk first. User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct FloaterRecord;

// The longest run a call composites at once (pictures are at most 16382
// pixels on a side); longer runs are done in pieces of this length.
constexpr int16_t kCompositeRunMax = 16384;
// Depth rows hold one pixel more: the left neighbour of the run.
constexpr int32_t kCompositeDepthRowPixels = kCompositeRunMax + 1;
// The layer-mask byte row.
constexpr int32_t kCompositeMaskRowBytes = 65538;

// What the view shows around the picture, and what read_composited_rows
// gives for positions outside it: opaque grey.
constexpr uint32_t kOutsidePicturePixel = 0x00606060;

// FloaterRecord.flags: the floater is drawn as pixels when vectors are
// printed (composite_row with marked_only).
constexpr uint32_t kFloaterMarked = 0x100;

// The compositor's rows. `block` holds four rows back to back: row A of
// kCompositeRunMax pixels (the floater run being blended), then rows B, C and
// D of kCompositeDepthRowPixels each (B the depth compositor's colour row, C
// and D the two depth lines of the impasto stage). `current_depth` and
// `previous_depth` point at C and D, swapping after each lit row.
struct CompositorBuffers {
    uint32_t* block = nullptr;
    uint8_t* mask_row = nullptr; // kCompositeMaskRowBytes
    uint32_t* current_depth = nullptr;
    uint32_t* previous_depth = nullptr;

    uint32_t* row_a() const { return block; }
    uint32_t* row_b() const { return block + kCompositeRunMax; }
};
extern CompositorBuffers g_compositor_buffers;

// Makes the buffers once; true when they exist (also on later calls). False
// when memory is short, with nothing kept.
[[nodiscard]] bool init_compositor_buffers();

// Row `index` (0 = A .. 3 = D) for a borrower between compositing calls (the
// layer writers, thumbnails, the selection), or null when the buffers cannot
// be had. Lending rows C or D empties the depth line cache, whose lines they
// hold.
uint32_t* compositor_borrow_row(int16_t index);

// Starts a pass: empties the depth line cache. Always true.
bool composite_reset_row_cache();
// The same in the shape of a row callback; the arguments are not used.
bool composite_reset_row_cache_cb(void* context, int32_t first, int32_t count);
// Ends a pass; nothing is left to undo.
void composite_end();

// Writes `count` composited pixels of row `y` from column `x` into
// `destination`. With `marked_only` set, shape and text floaters are drawn
// only when flagged kFloaterMarked. The run is not clipped to the picture:
// the caller keeps it inside. Does nothing without buffers or for count <= 0.
void composite_row(DocumentRecord* document, int16_t y, int16_t x, int16_t count, uint32_t* destination,
                   uint8_t marked_only);

// True while composite_row is producing a row: its rows and its floater
// walk are in use, so nothing that borrows them may run (thumbnails wait).
bool composite_row_in_progress();

// composite_row for any run: a row above or below the picture, or a run
// wholly beside it, reads kOutsidePicturePixel; otherwise the parts left and
// right of the picture do and the rest is composited.
void read_composited_rows(DocumentRecord* document, int16_t y, int16_t x, int16_t count,
                          uint32_t* destination);

// The combined paint depth of a run (low 24 bits, neutral 0x080000) with the
// shading coverage in the top byte (255 shade fully): the canvas depth, then
// each visible floater below `stop` (all for null) by its depth method and
// its coverage. Does nothing without buffers or for a count outside
// 1 .. kCompositeRunMax.
void composite_depth_row(DocumentRecord* document, const FloaterRecord* stop, int16_t y, int16_t x,
                         int16_t count, uint32_t* out);

// One layer's own colour run (the canvas when `layer` is the document), lit
// by that layer's depth alone when the document shows impasto, every pixel
// keeping its own top byte; what the native file writers store.
void read_floater_row_for_export(DocumentRecord* document, FloaterRecord* layer, int16_t y, int16_t x,
                                 int16_t count, uint32_t* out);
