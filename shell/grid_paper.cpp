// shell/grid_paper.cpp: the grid renderer of the Grid Paper effect and the
// effect itself, painted a row at a time into the current layer or the
// canvas under a cancellable progress window.
#include "shell/grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// The bands of lines one way across `extent` pixels: line k covers
// [floor(start + k x spacing), + width) clipped to [0, extent). `visit`
// gets each clipped band. A spacing of at most one pixel leaves no gap
// between bands (each is at least one pixel wide), so it is one band over
// everything from the first line on; no usable spacing draws nothing.
template <class Visit>
void for_each_grid_band(double start, float spacing, int32_t width, int32_t extent, Visit visit)
{
    if (!std::isfinite(start) || !std::isfinite(spacing) || spacing <= 0.0f || extent <= 0)
        return;
    if (spacing <= 1.0f) {
        visit(std::max<int32_t>(int32_t(std::max(std::floor(start), 0.0)), 0), extent);
        return;
    }
    for (double d = start; std::floor(d) < double(extent); d += double(spacing)) {
        const double first = std::floor(d);
        const int32_t from = first < 0.0 ? 0 : int32_t(first);
        const double last = first + double(width);
        const int32_t to = last > double(extent) ? extent : int32_t(last);
        if (from < to)
            visit(from, to);
    }
}

// Where the first band that can reach `origin` starts, relative to it.
double first_grid_line(float origin, float offset, float spacing, float thickness)
{
    const double n = std::floor((double(origin) - double(offset)) / double(spacing));
    return n * double(spacing) + double(offset) - double(thickness) * 0.5 - double(origin);
}

// The line width in whole pixels: exact halves go down, at least 1, at most
// `limit` (a band never needs to be wider than what it is drawn into).
int32_t grid_line_width(float thickness, int32_t limit)
{
    if (!std::isfinite(thickness) || thickness < 1.0f)
        return 1;
    const double whole = std::trunc(double(thickness));
    const double w = double(thickness) - 0.5 > whole ? whole + 1.0 : whole;
    return int32_t(std::clamp(w, 1.0, double(std::max(limit, 1))));
}

void fill_grid_span(uint32_t* row, int32_t from, int32_t to, uint32_t value)
{
    std::fill(row + from, row + to, value);
}

// The grid's colour into each pixel, its own top byte kept; through the
// selection's top byte t where the area is not a plain rectangle.
void combine_grid_row(uint32_t* pixels, const uint32_t* grid, int32_t count, bool plain_rectangle)
{
    if (plain_rectangle) {
        for (int32_t x = 0; x < count; ++x)
            pixels[x] = (grid[x] & kGridPaperColourBytes) | (pixels[x] & kGridPaperTopByte);
        return;
    }
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t top = pixels[x] >> 24;
        if (top == 255)
            continue;
        const uint32_t colour = top == 0 ? grid[x] : mix_colors_dithered(pixels[x], grid[x], 65535 - 257 * top);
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
    if (layer->type != kFloaterImage || layer->source_kind != kSourceNone) {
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
        for_each_grid_band(first_grid_line(float(rect.left), settings.offset_x, settings.spacing_x, settings.thickness),
                      settings.spacing_x, grid_line_width(settings.thickness, columns), columns, fill);
    };
    const auto rows_band = [&](auto fill) {
        for_each_grid_band(first_grid_line(float(rect.top), settings.offset_y, settings.spacing_y, settings.thickness),
                      settings.spacing_y, grid_line_width(settings.thickness, rows), rows, fill);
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
    render_grid_rect(grid_paper_settings, buffer, rect);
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
