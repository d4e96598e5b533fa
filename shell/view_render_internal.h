// shell/view_render_internal.h: what the view renderer's files share: the
// band context, the tile walk and the tile reader.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/view_mapping.h"
#include "shell/view_kernels.h"
#include "toolkit/fixed_point.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktRegion;
struct TileGrid;
struct TileSlot;

namespace view_render {

constexpr int32_t kUnitRotation[4] = {0x10000, 0, 0, 0x10000};

// Where a band lies and how window pixels map to the picture.
struct BandContext {
    uint32_t* band = nullptr;
    OktRect band_rect; // window rectangle of the band
    const ViewTransforms* view = nullptr;
    ViewSteps steps;
    FixedPoint window_zero;    // 16.16 picture position of window pixel (0, 0)
    bool check_visible = true; // tiles must meet g_view_visible_rgn (window bands only)
    OktRegion* pending = nullptr;
    bool interrupted = false;

    BandContext(uint32_t* pixels, const OktRect& rect, const ViewTransforms& transforms);
    // The 16.16 picture position of window pixel (x, y).
    FixedPoint picture_at(int32_t x, int32_t y) const;
    // Every band pixel's nearest picture pixel lies in (0, 0, height, width).
    bool inside_picture(int16_t height, int16_t width) const;
    // The band's rectangle mapped to the picture, clipped to (0, 0, height, width); false when empty.
    bool picture_area(int16_t height, int16_t width, OktRect* area) const;
};

// A tile's pixels held for drawing: a resident tile locked while the next one
// of the row is fetched, or a uniform cell read as one row repeated.
class HeldTile {
  public:
    HeldTile() = default;
    HeldTile(const HeldTile&) = delete;
    HeldTile& operator=(const HeldTile&) = delete;
    ~HeldTile() { release(); }

    // Holds tile (column, row) of the grid and fetches (next_column, row)
    // when next_column >= 0. A uniform cell is read as one row with stride 0
    // unless `whole` asks for a tile buffer. False when the tile cannot be had.
    bool hold(TileGrid* grid, int16_t column, int16_t row, int16_t next_column, bool whole = false);
    void release();
    const uint32_t* pixels() const { return pixels_; }
    int32_t stride() const { return stride_; }

  private:
    TileSlot* slot_ = nullptr;
    uint32_t locked_before_ = 0;
    const uint32_t* pixels_ = nullptr;
    int32_t stride_ = 0;
    uint32_t uniform_row_[240] = {};
};

// Visits the tiles of a plane that meet `area` (picture coordinates), the
// plane's element (0, 0) lying at picture position `offset`: for each, the
// tile's picture rectangle within the area and its window rectangle (grown
// by one pixel, within the band) go to `draw` unless the tile misses the
// band or the visible region; with interruption, undrawn window areas go to
// the pending region instead.
using TileDrawFn = void (*)(void* context, int16_t column, int16_t row, const OktRect& picture_rect,
                            const OktRect& window_rect);
void walk_band_tiles(BandContext& band, const TileGrid& plane, OktPoint offset, const OktRect& area,
                     TileDrawFn draw, void* context);

// Draws window_rect of the band from a source whose element (0, 0) lies at
// picture position `origin`, in pieces no wider than the scratch rows.
void draw_tile_rows(const BandContext& band, ViewRows rows, const OktRect& window_rect);

// The floater's area in the picture: its bounds, moved by the drag offset when it is selected.
OktRect floater_area(const FloaterRecord* floater, bool selected, OktPoint* offset);

// A shape floater drawn into a band (colours or heights): its fill, then its
// stroke, each when the floater's flags turn it on.
void render_shape_floater(FloaterRecord* shape, const BandContext& band);

// The floater's layer mask is the document's current channel.
bool layer_mask_shown_as_channel(DocumentRecord* document, const FloaterRecord* floater);

} // namespace view_render

// The impasto pass over one band; the height buffer has `height_pixels` words.
bool light_band_impasto(DocumentRecord* document, uint32_t* band, const OktRect& band_rect, uint32_t* heights,
                        int32_t height_pixels, const ViewTransforms& unit_view, bool interrupted,
                        OktRegion* pending);
// The impasto lighting of the document's impasto settings; false when its light map cannot be had.
bool impasto_light_for(const DocumentRecord* document, ImpastoLight* light);
// Each band pixel becomes the per-byte average of itself and the clone pixel.
void blend_tracing_paper(uint32_t* band, const uint32_t* clone, int32_t count);
