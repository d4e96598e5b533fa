// shell/grid_paper.cpp: the grid renderer of the Grid Paper effect and the
// effect itself, painted a row at a time into the current layer or the
// canvas under a cancellable progress window.
#include "shell/grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <limits>
#include <vector>

#include "brush/brushtool_services.h"
#include "layers/operation_scope.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/pixel_colour.h"
#include "raster/row_buffer.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/progress.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kGridPaperUndoLabel = 74;
constexpr int16_t kGridPaperTitle = 47;
constexpr int16_t kGridPaperNoMemory = 11;
constexpr uint32_t kGridPaperTopByte = 0xFF000000u;
constexpr uint32_t kGridPaperColourBytes = 0x00FFFFFFu;
constexpr int32_t kGridWidestLine = 1 << 20;

// The bands of lines one way across `extent` pixels: line k covers
// [floor(start + k x spacing), + width) clipped to [0, extent). `visit`
// gets each clipped band. Bands that leave no gap between them (a spacing
// of at most one pixel, or lines wider than it) are one band over
// everything from the first line on; no usable spacing draws nothing.
template <class Visit>
void for_each_grid_band(double start, float spacing, int32_t width, int32_t extent, Visit visit)
{
    if (!std::isfinite(start) || !std::isfinite(spacing) || spacing <= 0.0f || extent <= 0)
        return;
    const double s = spacing;
    // Line 0 starts within a spacing and half a line before the edge; a
    // start anywhere else means the reals lost their precision.
    if (start > 1.0 || start < -(s + double(kGridWidestLine)))
        return;
    if (spacing <= 1.0f || double(width) >= std::floor(s) + 1.0) {
        visit(std::max(int32_t(std::floor(start)), 0), extent);
        return;
    }
    // Here a line is narrower than the spacing: a few steps reach the edge,
    // and at most one line starts in each `spacing` after it.
    for (double d = start; std::floor(d) < double(extent); d += s) {
        const double first = std::floor(d);
        const double last = first + double(width);
        const int32_t from = first < 0.0 ? 0 : int32_t(first);
        const int32_t to = last > double(extent) ? extent : last < 0.0 ? 0 : int32_t(last);
        if (from < to)
            visit(from, to);
    }
}

// Where the first band that can reach `origin` starts, relative to it (not
// a number when the spacing is not usable). The thickness that places the
// lines is held to the widest line drawn.
double first_grid_line(float origin, float offset, float spacing, float thickness)
{
    if (!std::isfinite(spacing) || spacing <= 0.0f || !std::isfinite(offset))
        return std::numeric_limits<double>::quiet_NaN();
    const double placing = std::clamp(double(thickness), 0.0, double(kGridWidestLine));
    const double n = std::floor((double(origin) - double(offset)) / double(spacing));
    return n * double(spacing) + double(offset) - placing * 0.5 - double(origin);
}

// The line width in whole pixels: exact halves go down, at least 1. Widths
// past any canvas are held there (the bands are clipped anyway).
int32_t grid_line_width(float thickness)
{
    if (!std::isfinite(thickness) || thickness < 1.0f)
        return 1;
    const double whole = std::trunc(double(thickness));
    const double w = double(thickness) - 0.5 > whole ? whole + 1.0 : whole;
    return int32_t(std::min(w, double(kGridWidestLine)));
}

void fill_grid_span(uint32_t* row, int32_t from, int32_t to, uint32_t value)
{
    std::fill(row + from, row + to, value);
}

// The grid's colour into each pixel, its own top byte kept; through the
// selection's top byte t where the area is not a plain rectangle.
void combine_grid_row(uint32_t* __restrict pixels, const uint32_t* __restrict grid, int32_t count,
                      bool plain_rectangle)
{
    if (plain_rectangle) {
        // Four pixels at a time; the scalar loop finishes the row.
        const __m128i colour_bytes = _mm_set1_epi32(int32_t(kGridPaperColourBytes));
        int32_t x = 0;
        for (; x + 4 <= count; x += 4) {
            const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
            const __m128i line = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grid + x));
            const __m128i mixed =
                _mm_or_si128(_mm_and_si128(line, colour_bytes), _mm_andnot_si128(colour_bytes, own));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + x), mixed);
        }
        for (; x < count; ++x)
            pixels[x] = (grid[x] & kGridPaperColourBytes) | (pixels[x] & kGridPaperTopByte);
        return;
    }
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t top = pixels[x] >> 24;
        if (top == 255)
            continue;
        const uint32_t colour =
            top == 0 ? grid[x] : mix_colors_dithered(pixels[x], grid[x], 65535 - 257 * top);
        pixels[x] = (colour & kGridPaperColourBytes) | (pixels[x] & kGridPaperTopByte);
    }
}

// Where the effect paints and how.
struct GridPaperTarget {
    FloaterRecord* target = nullptr; // the canvas (the document) or an image layer
    OktRect rect{};                  // in the target's coordinates
    bool plain_rectangle = false;
    bool on_layer = false;
};

bool find_grid_paper_target(DocumentRecord* document, bool from_script, GridPaperTarget* out)
{
    uint8_t rect_only = 0, on_floater = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 0);
    out->plain_rectangle = rect_only != 0;
    out->on_layer = on_floater != 0;
    if (!out->on_layer) {
        out->target = document;
        out->rect = document->operation_rect;
        return true;
    }
    FloaterRecord* layer = document->current_floater;
    if (layer == nullptr || layer->type == kFloaterGroup)
        return false;
    if (layer->type != kFloaterImage || layer->transform_kind != kTransformNone) {
        const bool committed = from_script ? commit_layers_to_image(layer) : confirm_commit_layer(layer);
        layer = document->current_floater;
        if (!committed || layer == nullptr || layer->type != kFloaterImage)
            return false;
    }
    out->target = layer;
    out->rect = layer->operation_rect;
    return true;
}

// The progress window of one run.
class GridPaperProgress {
  public:
    GridPaperProgress()
    {
        uint8_t title[256] = {};
        OktGetIndString(title, kGeneralMessagesList, kGridPaperTitle);
        progress_begin(title);
    }
    ~GridPaperProgress() { progress_end(); }
    GridPaperProgress(const GridPaperProgress&) = delete;
    GridPaperProgress& operator=(const GridPaperProgress&) = delete;

    // False when the user asked to stop.
    bool advance(int32_t done, int32_t total) const
    {
        const int64_t fraction = (int64_t(done) << 16) / std::max(total, 1);
        return !progress_update(uint16_t(std::min<int64_t>(fraction, 0xFFFF)), 1);
    }
};

// Paints the rows; false when the user cancelled.
bool paint_grid_paper_rows(const GridPaperTarget& where, uint32_t* pixels, uint32_t* grid)
{
    const GridPaperProgress progress;
    const OktRect& rect = where.rect;
    const int16_t count = int16_t(rect.right - rect.left);
    const int32_t height = rect.bottom - rect.top;
    TileGrid* plane = &where.target->color_plane;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        if (tile_grid_get_row(plane, int16_t(y), rect.left, count, pixels)) {
            // Transparent paper draws only the lines: the rest keeps the target's colours.
            if (grid_paper_settings.transparent != 0)
                std::copy(pixels, pixels + count, grid);
            render_grid_paper_row(where.target->v + y, where.target->h + rect.left, count, grid);
            combine_grid_row(pixels, grid, count, where.plain_rectangle);
            (void)tile_grid_put_row(plane, int16_t(y), rect.left, count, pixels);
        }
        if (!progress.advance(y + 1 - rect.top, height))
            return false;
    }
    return true;
}

// The two rows of a Grid Paper run that do not depend on y, for the
// settings, left edge and width they were drawn for.
struct GridRowCache {
    GridSettings key;
    int32_t x = 0, count = -1;
    std::vector<uint32_t> background, columns;

    bool holds(const GridSettings& s, int32_t at, int32_t width) const
    {
        return at == x && width == count && s.offset_x == key.offset_x && s.offset_y == key.offset_y &&
               s.spacing_x == key.spacing_x && s.spacing_y == key.spacing_y && s.thickness == key.thickness &&
               s.line_color == key.line_color && s.background_color == key.background_color;
    }
    void fill(const GridSettings& s, int32_t at, int32_t width)
    {
        key = s;
        x = at;
        count = width;
        background.assign(size_t(width), s.background_color & kGridPaperColourBytes);
        columns.resize(size_t(width));
        GridSettings vertical = s;
        vertical.kind = kGridVertical;
        // Row 0: only the columns are drawn for this kind.
        render_grid_rect(vertical, columns.data(), OktRect{0, int16_t(at), 1, int16_t(at + width)});
    }
};

GridRowCache& grid_row_cache()
{
    static GridRowCache cache;
    return cache;
}

} // namespace

void render_grid_rect(const GridSettings& settings, uint32_t* buffer, const OktRect& rect)
{
    const int32_t columns = rect.right - rect.left;
    const int32_t rows = rect.bottom - rect.top;
    if (buffer == nullptr || columns <= 0 || rows <= 0)
        return;
    const size_t total = size_t(columns) * size_t(rows);
    if (settings.transparent == 0)
        std::fill(buffer, buffer + total, settings.background_color & kGridPaperColourBytes);
    const int16_t kind = settings.kind;
    if (kind < kGridLines || kind > kGridDots || !std::isfinite(settings.thickness))
        return;
    const uint32_t colour = settings.line_color & kGridPaperColourBytes;
    const auto row_at = [&](int32_t r) { return buffer + size_t(r) * size_t(columns); };
    const auto columns_band = [&](auto fill) {
        for_each_grid_band(
            first_grid_line(float(rect.left), settings.offset_x, settings.spacing_x, settings.thickness),
            settings.spacing_x, grid_line_width(settings.thickness), columns, fill);
    };
    const auto rows_band = [&](auto fill) {
        for_each_grid_band(
            first_grid_line(float(rect.top), settings.offset_y, settings.spacing_y, settings.thickness),
            settings.spacing_y, grid_line_width(settings.thickness), rows, fill);
    };
    if (kind == kGridLines || kind == kGridVertical)
        columns_band([&](int32_t from, int32_t to) {
            for (int32_t r = 0; r < rows; ++r)
                fill_grid_span(row_at(r), from, to, colour);
        });
    if (kind == kGridLines || kind == kGridHorizontal)
        rows_band([&](int32_t from, int32_t to) {
            for (int32_t r = from; r < to; ++r)
                fill_grid_span(row_at(r), 0, columns, colour);
        });
    if (kind == kGridDots)
        rows_band([&](int32_t top, int32_t bottom) {
            columns_band([&](int32_t from, int32_t to) {
                for (int32_t r = top; r < bottom; ++r)
                    fill_grid_span(row_at(r), from, to, colour);
            });
        });
}

void render_grid_paper_row(int32_t y, int32_t x, int32_t count, uint32_t* buffer)
{
    // Canvas positions are 16-bit; a row reaching outside them is not drawn.
    if (count <= 0 || y < -32768 || y >= 32767 || x < -32768 || int64_t(x) + count > 32767)
        return;
    const OktRect rect{int16_t(y), int16_t(x), int16_t(y + 1), int16_t(x + count)};
    const GridSettings& settings = grid_paper_settings;
    const int16_t kind = settings.kind;
    if (settings.transparent != 0 || kind < kGridLines || kind > kGridDots ||
        !std::isfinite(settings.thickness)) {
        render_grid_rect(settings, buffer, rect);
        return;
    }
    // Every row of the effect is one of three: the background, the
    // background with the vertical lines, or all line. The first two are
    // drawn once for the run and copied.
    GridRowCache& cache = grid_row_cache();
    if (!cache.holds(settings, x, count))
        cache.fill(settings, x, count);
    bool in_band = false;
    for_each_grid_band(first_grid_line(float(y), settings.offset_y, settings.spacing_y, settings.thickness),
                       settings.spacing_y, grid_line_width(settings.thickness), 1,
                       [&](int32_t, int32_t) { in_band = true; });
    const uint32_t* from = nullptr;
    switch (kind) {
    case kGridLines:
        from = in_band ? nullptr : cache.columns.data();
        break;
    case kGridVertical:
        from = cache.columns.data();
        break;
    case kGridHorizontal:
        from = in_band ? nullptr : cache.background.data();
        break;
    case kGridDots:
        from = in_band ? cache.columns.data() : cache.background.data();
        break;
    }
    if (from == nullptr)
        std::fill(buffer, buffer + count, settings.line_color & kGridPaperColourBytes);
    else
        std::memcpy(buffer, from, size_t(count) * sizeof *buffer);
}

void apply_grid_paper(bool from_script)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    if (!from_script && !grid_options_dialog(&grid_paper_settings))
        return;
    GridPaperTarget where;
    if (!find_grid_paper_target(document, from_script, &where))
        return;
    const int32_t width = where.rect.right - where.rect.left;
    if (width <= 0 || where.rect.bottom <= where.rect.top)
        return;
    RowBuffer<uint32_t> rows(2 * width);
    if (!rows) {
        (void)alert_message(kGridPaperNoMemory);
        return;
    }
    const bool opened = where.on_layer ? undo_begin_layer_area(document, &where.rect, kGridPaperUndoLabel)
                                       : undo_begin_canvas_area(document, &where.rect, kGridPaperUndoLabel);
    if (!opened) {
        (void)alert_message(kGridPaperNoMemory);
        return;
    }
    if (!paint_grid_paper_rows(where, rows.get(), rows.get() + width)) {
        // The partial change is taken back, with nothing left to redo.
        (void)undo_perform(1);
        user_cancelled = 0;
        return;
    }
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    undo_close_step();
    OktRect changed = where.rect;
    if (where.on_layer)
        OktOffsetRect(&changed, where.target->h, where.target->v);
    picture_invalidate_rect(document, changed);
    update_menus();
    record_grid_paper(grid_paper_settings);
}
