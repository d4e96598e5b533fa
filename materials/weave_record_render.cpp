// materials/weave_record_render.cpp: the weave renderer, the row access of
// fills and plug-ins, and the previews (weave_record.h).
#include "materials/weave_record.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "materials/weave_record_internal.h"
#include "palettes/palette_obj.h"
#include "platform/okt_memory.h"
#include "raster/pixel_map_view.h"

namespace {

constexpr uint32_t kNoWeaveFill = 0xFFFFFFFF;

int32_t floor_div(int32_t a, int32_t b)
{
    const int32_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The pitches and the shadow bounds of the shaded fibre.
struct WeaveGeometry {
    int32_t o = 0, l = 0;   // column and row pitch
    int32_t I = 0, K = 0;   // warp width, weft height
    int32_t M = 0, Hs = 0;  // ends of the warp's shadow on the weft and on the background
    int32_t Js = 0, Ls = 0; // ends of the weft's shadow on the warp and below the weft

    explicit WeaveGeometry(const WeaveRecord& w)
        : o(int32_t(w.warp_width) + w.warp_gap), l(int32_t(w.weft_height) + w.weft_gap), I(w.warp_width),
          K(w.weft_height)
    {
        const int32_t H = w.warp_gap, J = w.weft_gap;
        M = std::min(I + H / 3, I + I / 2);
        Hs = std::min(I + 2 * H / 3, 2 * I);
        Js = std::min(K + J / 3, K + K / 2);
        Ls = std::min(K + 2 * J / 3, 2 * K);
    }
};

// What the first part of a cell (dx below b1) shows.
enum class Lead : uint8_t { kRowColor, kWarp, kWarpShade };

// One cell's pixels along a row: [0, b1) the lead colour, [b1, b2) `mid`,
// [b2, pitch) `tail`.
struct CellRecipe {
    Lead lead = Lead::kRowColor;
    uint32_t row_color = 0;
    int32_t b1 = 0, b2 = 0;
    uint32_t mid = 0, tail = 0;
};

CellRecipe recipe(Lead lead, uint32_t row_color, int32_t b1, int32_t b2, uint32_t mid, uint32_t tail,
                  int32_t o)
{
    b1 = std::clamp(b1, 0, o);
    return {lead, row_color, b1, std::clamp(b2, b1, o), mid, tail};
}

// The two recipes of a pixel row at offset dy in its cell row: warp on top
// and weft on top.
struct RowRecipes {
    CellRecipe warp_top, weft_top;
};

RowRecipes row_recipes(const WeaveRecord& w, const WeaveGeometry& g, int32_t dy, uint32_t cf)
{
    const uint32_t cb = w.background, sb = shade_two_thirds(cb), sf = shade_two_thirds(cf);
    const int32_t o = g.o;
    if (w.fiber_type == kWeaveFlat)
        return {recipe(Lead::kWarp, 0, o, o, 0, 0, o), recipe(Lead::kRowColor, cf, o, o, 0, 0, o)};
    RowRecipes r;
    if (dy < g.K)
        r.warp_top = recipe(Lead::kWarp, 0, g.I, g.M, sf, cf, o);
    else if (dy < g.Ls)
        r.warp_top = recipe(Lead::kWarp, 0, g.I, o, sb, sb, o);
    else
        r.warp_top = recipe(Lead::kWarp, 0, g.I, g.Hs, sb, cb, o);
    if (dy < g.K)
        r.weft_top = recipe(Lead::kRowColor, cf, o, o, 0, 0, o);
    else if (dy < g.Js)
        r.weft_top = recipe(Lead::kWarpShade, 0, g.I, o, sb, sb, o);
    else if (dy < g.Ls)
        r.weft_top = recipe(Lead::kWarp, 0, g.I, o, sb, sb, o);
    else
        r.weft_top = recipe(Lead::kWarp, 0, g.I, g.Hs, sb, cb, o);
    return r;
}

// Writes dx from `from` to `to` - 1 of one cell.
inline uint32_t* put_cell(uint32_t* p, int32_t from, int32_t to, uint32_t lead, const CellRecipe& r)
{
    int32_t dx = from;
    for (const int32_t end = std::min(to, r.b1); dx < end; ++dx)
        *p++ = lead;
    for (const int32_t end = std::min(to, r.b2); dx < end; ++dx)
        *p++ = r.mid;
    for (; dx < to; ++dx)
        *p++ = r.tail;
    return p;
}

// The warp colours of one rendering, by colour index.
struct WarpPalette {
    const uint32_t* colors = nullptr;
    int32_t length = 0; // 0: every warp thread takes the background
    uint32_t background = 0;
};

// Renders `count` pixels of pattern row y from pattern column x0 (x0 >= 0).
void render_cells(const WeaveGeometry& g, const WarpPalette& warp, const uint8_t* bits, const RowRecipes& rr,
                  int32_t x0, int32_t count, uint32_t* p)
{
    int32_t c = x0 / g.o;
    int32_t dx = x0 - c * g.o;
    int32_t wc = warp.length > 0 ? c % warp.length : 0;
    for (int32_t left = count; left > 0; ++c) {
        const int32_t to = std::min(g.o, dx + left);
        const CellRecipe& r = bit_is_set(bits, c) ? rr.warp_top : rr.weft_top;
        uint32_t lead = r.row_color;
        if (r.lead != Lead::kRowColor) {
            lead = warp.length == 0 ? warp.background : warp.colors[wc];
            if (r.lead == Lead::kWarpShade)
                lead = shade_two_thirds(lead);
        }
        p = put_cell(p, dx, to, lead, r);
        left -= to - dx;
        dx = 0;
        if (warp.length > 0 && ++wc == warp.length)
            wc = 0;
    }
}

// The row repeats every lcm(warp length, warp colour length) cells: render
// one period and copy it along, doubling the copied run each time.
void render_pattern_row(const WeaveRecord& w, const WeaveGeometry& g, const WarpPalette& warp, int32_t y,
                        int32_t x0, int32_t count, uint32_t* out)
{
    const int32_t r = floor_div(y, g.l);
    if (r < 0 || w.warp.length == 0 || w.weft.length == 0) {
        std::fill_n(out, count, w.background);
        return;
    }
    const uint32_t cf = w.weft.color_length > 0 ? w.weft.colors[r % w.weft.color_length] : w.background;
    const RowRecipes rr = row_recipes(w, g, y - r * g.l, cf);
    const auto* bits =
        reinterpret_cast<const uint8_t*>(w.drawdown.get()) + size_t(r) * size_t(w.words_per_row) * 4;
    // Columns left of the pattern origin lie outside the cloth.
    int32_t lead_in = 0;
    if (x0 < 0) {
        lead_in = std::min(count, -x0);
        std::fill_n(out, lead_in, w.background);
    }
    uint32_t* p = out + lead_in;
    const int32_t n = count - lead_in;
    const int32_t x = x0 + lead_in;
    const int64_t period = int64_t(std::lcm(int32_t(w.warp.length), std::max<int32_t>(warp.length, 1))) * g.o;
    if (period >= n) {
        render_cells(g, warp, bits, rr, x, n, p);
        return;
    }
    render_cells(g, warp, bits, rr, x, int32_t(period), p);
    for (int64_t done = period; done < n; done *= 2)
        std::memcpy(p + done, p, size_t(std::min<int64_t>(done, n - done)) * 4);
}

// Which shaded band a row offset falls in: rows of one cell row in the same
// band are drawn alike.
int32_t row_band(const WeaveRecord& w, const WeaveGeometry& g, int32_t dy)
{
    if (w.fiber_type == kWeaveFlat || dy < g.K)
        return 0;
    return dy < g.Js ? 1 : dy < g.Ls ? 2 : 3;
}

// Grows the thread counts and the drawdown to the cells the area needs.
bool cover_area(WeaveRecord& w, const WeaveGeometry& g, const OktRect& area)
{
    const int32_t rows = floor_div(area.bottom - 1, g.l) + 1;
    const int32_t columns = floor_div(area.right - 1, g.o) + 1;
    if (w.drawdown != nullptr && rows <= w.weft.count && columns <= w.warp.count &&
        w.drawdown_rows == w.weft.count && w.drawdown_columns == w.warp.count)
        return true;
    w.weft.count = int16_t(std::max<int32_t>(w.weft.count, rows));
    w.warp.count = int16_t(std::max<int32_t>(w.warp.count, columns));
    return build_drawdown(w);
}

WarpPalette warp_palette(const WeaveRecord& w)
{
    return {w.warp.colors.get(), w.warp.colors != nullptr ? w.warp.color_length : 0, w.background};
}

struct RowAccess {
    OktRect rect{};
};
RowAccess g_rows;

} // namespace

uint32_t shade_two_thirds(uint32_t pixel)
{
    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return (r * 2 / 3) << 16 | (g * 2 / 3) << 8 | (b * 2 / 3);
}

void render_weave(WeaveRecord& weave, const OktRect& area, uint32_t* out, int32_t stride,
                  const OktRect& placement)
{
    if (out == nullptr || area.bottom <= area.top || area.right <= area.left)
        return;
    if (weave.fiber_type != kWeaveFlat && weave.fiber_type != kWeaveShaded)
        return;
    const WeaveGeometry g(weave);
    if (g.o < 1 || g.l < 1 || !cover_area(weave, g, area))
        return;
    const WarpPalette warp = warp_palette(weave);
    const int32_t count = area.right - area.left;
    const uint32_t* previous = nullptr;
    int32_t previous_row = 0, previous_band = 0;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint32_t* row = out + ptrdiff_t(placement.top + y - area.top) * stride + placement.left;
        const int32_t r = floor_div(y, g.l);
        const int32_t band = row_band(weave, g, y - r * g.l);
        // Rows of one cell row and band are the same pixels.
        if (previous != nullptr && r == previous_row && band == previous_band)
            std::memcpy(row, previous, size_t(count) * 4);
        else
            render_pattern_row(weave, g, warp, y, area.left, count, row);
        previous = row;
        previous_row = r;
        previous_band = band;
    }
}

bool begin_weave_rows(const OktRect& area)
{
    g_rows.rect = area;
    WeaveRecord* w = current_weave();
    if (w == nullptr)
        return false;
    w->warp.count = int16_t(std::clamp<int32_t>(area.right - area.left, 0, INT16_MAX));
    w->weft.count = int16_t(std::clamp<int32_t>(area.bottom - area.top, 0, INT16_MAX));
    return build_drawdown(*w);
}

void get_weave_row(int16_t row, int16_t x, int16_t count, uint32_t* buffer)
{
    WeaveRecord* w = current_weave();
    const OktRect& rect = g_rows.rect;
    const int32_t y = int32_t(row) - rect.top;
    const int32_t left = int32_t(x) - rect.left;
    if (w == nullptr || buffer == nullptr || count <= 0 || y >= rect.bottom - rect.top || y < INT16_MIN ||
        left < INT16_MIN || left + count > INT16_MAX)
        return;
    const OktRect area{int16_t(y), int16_t(left), int16_t(y + 1), int16_t(left + count)};
    render_weave(*w, area, buffer, count, OktRect{0, 0, 1, count});
}

void end_weave_rows()
{
    if (WeaveRecord* w = current_weave())
        w->drawdown.reset();
}

void render_weave_into_pixmap(PixelMapHandle map, const OktRect& rect)
{
    WeaveRecord* w = current_weave();
    if (w == nullptr || map == nullptr)
        return;
    OktHLock(map);
    PixelMapView view{};
    pixmap_view(map, &view);
    if (view.base != nullptr && view.depth == 32 && view.topDown && rect.top >= 0 && rect.left >= 0 &&
        rect.bottom <= view.height && rect.right <= view.width)
        render_weave(*w, rect, static_cast<uint32_t*>(view.base), view.rowBytes / 4, rect);
    OktHUnlock(map);
}

void draw_weave_preview(PixelMapHandle picture, const OktRect&, int16_t operation)
{
    if (operation != kPassOffscreen || picture == nullptr)
        return;
    OktRect bounds{};
    pixmap_get_bounds(picture, &bounds);
    const OktRect whole{0, 0, int16_t(bounds.bottom - bounds.top), int16_t(bounds.right - bounds.left)};
    if (current_weave() == nullptr)
        pixmap_fill_rect(picture, &whole, kNoWeaveFill);
    else
        render_weave_into_pixmap(picture, whole);
}
