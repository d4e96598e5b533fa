// layers/area_fills_preview.cpp: the fill source's swatch in the palettes
// (the draw procedure of the rectangle-program object of state 171).
#include "layers/area_fills.h"

#include <algorithm>
#include <vector>

#include "color/color_palette_controls.h"
#include "color/current_colors.h"
#include "layers/fill_source.h"
#include "materials/gradation.h"
#include "materials/weave_record.h"
#include "mosaic/clone_source.h"
#include "palettes/palette_obj.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/pixel_map_view.h"
#include "raster/pixmap.h"
#include "raster/tile_rows.h"

namespace {

// Paints a small sample of the current fill source into a rectangle of a palette's picture.
// draw_fill_preview picks one painter by source, and the painters reach the pixels through
// LockedPreviewMap, which holds the map's handle locked and refuses rectangles outside it. The
// flat colour and the gradation are passed through the output preview afterwards, while clone and
// weave rows are written as fetched, apart from the clone's top byte. The gradation painter works
// in the shared gradation geometry, so it has to put back what it found there.
constexpr int16_t kGradationSwatchSide = 64;

// The map's pixels, locked for as long as this lives; pixels_at() gives
// null for a rectangle that leaves the map.
class LockedPreviewMap {
  public:
    explicit LockedPreviewMap(PixelMapHandle map) : map_(map)
    {
        // With a null map the view keeps its initial state and nothing is locked, which the
        // destructor mirrors by testing the same handle.
        if (map_ == nullptr)
            return;
        OktHLock(map_);
        pixmap_view(map_, &view_);
    }
    ~LockedPreviewMap()
    {
        if (map_ != nullptr)
            OktHUnlock(map_);
    }
    LockedPreviewMap(const LockedPreviewMap&) = delete;
    LockedPreviewMap& operator=(const LockedPreviewMap&) = delete;

    // Counted in pixels, not bytes, and meaningful once pixels_at() has accepted the map as 32
    // bits deep.
    int32_t stride() const { return view_.rowBytes / 4; }
    uint32_t* pixels_at(const OktRect& rect) const
    {
        // An empty rectangle is refused as well, so a caller with a pointer has at least one pixel
        // to write. With a stride of 100, a rectangle at top 2, left 5 starts at pixel 205.
        if (view_.base == nullptr || view_.depth != 32 || !view_.topDown || rect.top < 0 || rect.left < 0 ||
            rect.bottom > view_.height || rect.right > view_.width || rect.bottom <= rect.top ||
            rect.right <= rect.left)
            return nullptr;
        return static_cast<uint32_t*>(view_.base) + int64_t(rect.top) * stride() + rect.left;
    }

  private:
    PixelMapHandle map_;
    PixelMapView view_{};
};

// Runs the rows just drawn through the output preview when it is on.
void show_through_output_preview(uint32_t* pixels, int32_t stride, int32_t rows, int32_t count)
{
    if (!color_preview_on())
        return;
    // Converting row by row keeps the pixels between the swatch's right edge and the end of the
    // map's row out of the conversion.
    for (int32_t r = 0; r < rows; ++r)
        output_preview_pixels(pixels + int64_t(r) * stride, count);
}

void draw_colour_swatch(PixelMapHandle picture, const OktRect& rect)
{
    pixmap_fill_rect(picture, &rect, primary_slot.rgb & 0x00FFFFFF);
    const LockedPreviewMap map(picture);
    if (uint32_t* pixels = map.pixels_at(rect))
        show_through_output_preview(pixels, map.stride(), rect.bottom - rect.top, rect.right - rect.left);
}

// The gradation over a 64 x 64 square, the middle of it shown.
void draw_gradation_swatch(PixelMapHandle picture, const OktRect& rect)
{
    const int16_t height = int16_t(rect.bottom - rect.top), width = int16_t(rect.right - rect.left);
    // The ramp has to exist before any row is rendered; without it the swatch keeps what the
    // picture already held.
    if (height <= 0 || width <= 0 || !build_gradation_ramp())
        return;
    PixelMapHandle square = pixmap_new(kGradationSwatchSide, kGradationSwatchSide);
    if (square == nullptr)
        return;
    // The swatch borrows the process-wide geometry; every fill sets its own
    // up before it renders.
    GradationFillArea& area = gradation_fill_area();
    // Nothing returns between this copy and the assignment that restores it, so the borrowed
    // geometry is put back even when the square's pixels cannot be reached.
    const GradationFillArea kept = area;
    area = GradationFillArea{};
    area.rect = OktRect{0, 0, kGradationSwatchSide, kGradationSwatchSide};
    area.centre = OktPoint{kGradationSwatchSide / 2, kGradationSwatchSide / 2};
    setup_gradation_geometry();
    {
        // The inner block ends the lock before the square is copied from and disposed of.
        const LockedPreviewMap map(square);
        const int32_t stride = map.stride();
        uint32_t* pixels = map.pixels_at(OktRect{0, 0, kGradationSwatchSide, kGradationSwatchSide});
        for (int16_t y = 0; pixels != nullptr && y < kGradationSwatchSide; ++y) {
            uint32_t* row = pixels + int64_t(y) * stride;
            std::fill_n(row, kGradationSwatchSide, primary_slot.rgb & 0x00FFFFFF);
            render_gradation_row(0, y, kGradationSwatchSide, row);
            for (int16_t x = 0; x < kGradationSwatchSide; ++x)
                row[x] &= 0x00FFFFFF;
        }
        if (pixels != nullptr)
            show_through_output_preview(pixels, stride, kGradationSwatchSide, kGradationSwatchSide);
    }
    area = kept;
    const int16_t rows = std::min(height, kGradationSwatchSide),
                  columns = std::min(width, kGradationSwatchSide);
    // A swatch 20 high takes rows 22 to 41 of the square. One 100 high takes all 64 rows and is
    // drawn 18 rows below its own top.
    const int16_t top = int16_t((kGradationSwatchSide - rows) / 2),
                  left = int16_t((kGradationSwatchSide - columns) / 2);
    const OktRect from{top, left, int16_t(top + rows), int16_t(left + columns)};
    const int16_t to_top = int16_t(rect.top + (height - rows) / 2),
                  to_left = int16_t(rect.left + (width - columns) / 2);
    const OktRect to{to_top, to_left, int16_t(to_top + rows), int16_t(to_left + columns)};
    pixmap_copy_rect(square, &from, picture, &to);
    OktDisposeHandle(square);
}

// The clone source's top-left corner, when it covers the swatch.
void draw_clone_swatch(PixelMapHandle picture, const OktRect& rect)
{
    DocumentRecord* clone = clone_source_document();
    const int16_t height = int16_t(rect.bottom - rect.top), width = int16_t(rect.right - rect.left);
    if (clone == nullptr || clone->width < width || clone->height < height)
        return;
    const LockedPreviewMap map(picture);
    uint32_t* pixels = map.pixels_at(rect);
    if (pixels == nullptr)
        return;
    for (int16_t y = 0; y < height; ++y) {
        uint32_t* row = pixels + int64_t(y) * map.stride();
        if (!tile_grid_get_row(&clone->color_plane, y, 0, width, row))
            continue;
        // The canvas's top byte is its selection, not a transparency.
        for (int16_t x = 0; x < width; ++x)
            row[x] &= 0x00FFFFFF;
    }
}

void draw_weave_swatch(PixelMapHandle picture, const OktRect& rect)
{
    const LockedPreviewMap map(picture);
    uint32_t* pixels = map.pixels_at(rect);
    // The pixels are tested first, so that weave rows are begun only when the matching
    // end_weave_rows() will be reached.
    if (pixels == nullptr || !begin_weave_rows(rect))
        return;
    const int16_t width = int16_t(rect.right - rect.left);
    // Rows are asked for by their position in the picture, while the pointer already stands at the
    // rectangle's corner and so advances by y less the top.
    for (int16_t y = rect.top; y < rect.bottom; ++y)
        get_weave_row(y, rect.left, width, pixels + int64_t(y - rect.top) * map.stride());
    end_weave_rows();
}

} // namespace

void draw_fill_preview(PixelMapHandle picture, const OktRect& rect, int16_t pass)
{
    if (pass != kPassOffscreen || picture == nullptr)
        return;
    switch (get_fill_source()) {
    case kFillSourceColor:
        draw_colour_swatch(picture, rect);
        return;
    case kFillSourceGradation:
        draw_gradation_swatch(picture, rect);
        return;
    case kFillSourceClone:
        draw_clone_swatch(picture, rect);
        return;
    case kFillSourceWeave:
        draw_weave_swatch(picture, rect);
        return;
    default:
        return;
    }
}
