// shell/view_render.h: drawing a document into its window.
//
// render_document_view is the one path by which pictures become visible: it
// composites the canvas and the visible floaters of a document tile by tile
// at the view's zoom and rotation into a 32-bit band buffer, adds the
// optional passes (impasto lighting, tracing paper, the grid, the text-path
// overlay, the output preview) and copies each finished band into the window.
// It reads pictures only; it never changes a tile.
//
// The band buffer, its pixmap, the scratch rows, the visible-region copy and
// the drag offset are single process-wide globals: the renderer is not
// re-entrant (a plug-in called from it must not draw a view). User-interface
// thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktPixMap;
struct OktRegion;
struct TileGrid;
struct ViewTransforms;

// ---- Band buffer ----------------------------------------------------------------

// Pixels in the band buffer (1 MB), allocated once on first use and never freed.
constexpr int32_t kViewBandCapacity = 0x40000;
// Bytes asked of the tile cache before the band buffer is allocated.
constexpr int32_t kViewBandRoomBytes = 0x100000;

extern uint32_t* g_view_band_buffer;
extern int32_t g_view_band_capacity;  // 0 until the buffer exists
extern OktPixMap* g_view_band_pixmap; // no pixels of its own; pointed at the buffer per call
extern OktRegion* g_view_visible_rgn; // the window's visible region for the current call

// Rows of one band of a `width` x `height` window rectangle: all of them when
// they fit in `capacity` pixels, else capacity / width; halved (arithmetic
// shift) when a second buffer must share the capacity (`shared`: impasto or
// tracing paper) and either the band is not the whole height or the capacity
// does not hold two copies (capacity / width <= 2 x height).
int32_t view_band_height(int32_t width, int32_t height, int32_t capacity, bool shared);

// ---- Scratch rows -------------------------------------------------------------

// Scratch rows widths: a colour band, a height band.
constexpr int32_t kColourBandRowWidth = 480;
constexpr int32_t kHeightBandRowWidth = 960;

// Four scratch rows of `width` pixels each in one block of 16 x width bytes.
struct CompositeRows {
    uint32_t* block = nullptr; // null while none could be had
    int32_t width = 0;

    uint32_t* row(int32_t index) const { return block + index * width; }
};
extern CompositeRows g_composite_rows;

// (Re)allocates g_composite_rows for at least `width` pixels a row; a block
// already wide enough is kept. The old block is freed first; on failure both
// fields are zero and false is returned.
bool alloc_render_rows(int32_t width);

// ---- Drag offset ----------------------------------------------------------------

// Added to the bounds and origin of every selected floater (and of every
// floater inside a selected group) while floaters are dragged; the drag code
// sets it to (kFloaterDragHidden, kFloaterDragHidden) to move them out of sight.
extern OktPoint g_floater_drag_offset;
constexpr int16_t kFloaterDragHidden = 16000;

// ---- Rendering --------------------------------------------------------------------

// Draws the picture rectangle `rect` (null: the whole view) of the document
// into its window. With a pending region, drawing stops at the first tile
// where text typing waits, and the window areas left undrawn are added to
// the region. True when drawing was interrupted or the scratch rows could
// not be had; false otherwise, also when the band buffer cannot be had
// (then nothing is drawn).
bool render_document_view(DocumentRecord* document, const OktRect* rect, OktRegion* pending);

// What the view shows around the picture: the background colour of the
// document's window, which its margins are erased with (white without a
// window), as 0x00RRGGBB.
uint32_t view_surround_colour(const DocumentRecord* document);

// Fills one band (window rectangle `band_rect`, buffer rows of its width)
// with the composited picture of `source` (the document itself, or the clone
// source for tracing paper) drawn through `view`, over the surround colour
// where the band reaches beyond the picture. Returns the interrupted
// flag (true also when the scratch rows cannot be had).
bool compose_view_band(DocumentRecord* document, uint32_t* band, const OktRect& band_rect,
                       const ViewTransforms& view, bool interrupted, OktRegion* pending,
                       DocumentRecord* source);

// Fills a height band (picture rectangle `rect`, one word per picture pixel,
// rows of its width) with the composited impasto heights of `source`.
bool compose_height_band(DocumentRecord* document, uint32_t* heights, const OktRect& rect,
                         const ViewTransforms& view, bool interrupted, OktRegion* pending,
                         DocumentRecord* source);

// Draws the shown grid (plain or perspective) into a band.
void draw_grid_into_band(DocumentRecord* document, uint32_t* band, const OktRect& band_rect);

// After the bands: the document window's overlays over `rect` (window
// coordinates: the part the render drew), except when the document has an
// auxiliary record whose third word is zero.
void draw_view_overlays(DocumentRecord* document, const OktRect& rect);

// ---- Plane helpers ----------------------------------------------------------------

// Replaces every value v of the first `rows` rows and `columns` mask columns
// of a packed 8-bit mask plane by 255 - v, tile by tile. Null does nothing.
void invert_mask_plane(TileGrid* plane, int16_t rows, int16_t columns);

// The 240-pixel tiles that `rect` (null: the whole layer), clipped to the
// layer, touches, with a margin of one tile on each axis:
// (columns touched + 1) x (rows touched + 1). 0 when nothing is left.
int16_t count_tiles_in_rect(const FloaterRecord* layer, const OktRect* rect);
