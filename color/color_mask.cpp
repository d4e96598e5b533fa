// Color Mask and Color Select: the closeness weights and the row engine.
#include "color/color_mask.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "layers/channel_list.h"
#include "layers/mask_generation_internal.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "shell/progress.h"

namespace {

// Turns the distance of each pixel's colour from a chosen colour into mask bytes and writes them
// to the selection, a mask channel or the preview pane. alloc_color_weights has to come first,
// then color_mask_set_weights to fill the three tables from the settings, then color_mask_apply,
// and free_color_weights at the end. Per pixel the work is three table look-ups and two
// multiplications, since all distance and feather arithmetic is done while the tables are built.
// color_mask_row serves both the real run and the preview, so the two agree on the mask.
constexpr int16_t kMaskChannelLane = 3;

// Owns the single set of tables; null means that no operation holds one, and both the builder and
// color_mask_apply test for that.
std::unique_ptr<ColorWeightTables> g_color_weights;

// OktFixMul for two weights (0 .. 65536): the product cannot leave 32
// bits, so the framework's rounding (a x b + 0x8000) >> 16 is all there is
// to it, inline in the row loop.
inline int32_t weight_fix_mul(int32_t a, int32_t b)
{
    // The 64-bit step is needed because 65536 x 65536 is 2^32; after the shift the result is back
    // within 0..65536. Two half weights, 32768 x 32768, give 16384.
    return int32_t((int64_t(a) * b + 0x8000) >> 16);
}

// The row loop with the two choices made once per row.
template <bool Invert, bool KeepTransparent>
void mask_row_as(const uint32_t* __restrict pixels, int32_t count, const ColorWeightTables& tables,
                 uint8_t* __restrict mask)
{
    // The tables are indexed without a clamp, so this loop depends on the 0..4095 range of the
    // conversion. The restrict qualifiers also require that mask and pixels do not overlap.
    for (int32_t x = 0; x < count; ++x) {
        HLS12 hls;
        rgb_to_hls12(pixels[x], &hls);
        // rgb_to_hls12 gives each field in 0 .. 4095.
        const int32_t w = weight_fix_mul(
            weight_fix_mul(tables.hue[size_t(hls.hue)], tables.saturation[size_t(hls.saturation)]),
            tables.lightness[size_t(hls.lightness)]);
        uint8_t value = color_mask_byte(w, Invert);
        // Taking the larger byte keeps a layer's transparent parts masked even where the colour
        // matches: a mask byte of 40 under a top byte of 200 becomes 200.
        if constexpr (KeepTransparent)
            value = std::max(value, uint8_t(pixels[x] >> 24));
        mask[x] = value;
    }
}

// A double setting as the 16.16 value its slider holds.
OktFixed setting_as_fixed(double value)
{
    // NaN would pass through the clamp below unchanged and has no meaningful integer value, so it
    // and the infinities become 0.
    if (!std::isfinite(value))
        return 0;
    // The limit of 32767 keeps the scaled number inside 32 bits. A setting of 0.2 gives 13107.
    return OktFixed(std::lround(std::clamp(value, -32767.0, 32767.0) * 65536.0));
}

// The rows of one run, freed on every way out.
struct MaskRunRows {
    std::unique_ptr<uint32_t[]> pixels;
    std::unique_ptr<uint32_t[]> canvas;
    std::unique_ptr<uint8_t[]> mask;

    // At least one element is requested even for a width of zero or less. If one allocation fails
    // the result is false, and the rows already obtained are freed with the struct.
    bool allocate(int32_t width)
    {
        const size_t n = size_t(std::max(width, 1));
        pixels.reset(new (std::nothrow) uint32_t[n]);
        canvas.reset(new (std::nothrow) uint32_t[n]);
        mask.reset(new (std::nothrow) uint8_t[n]);
        return pixels && canvas && mask;
    }
};

// Where the mask bytes of a run go.
enum class MaskDestination : uint8_t {
    kCanvasSelection, // the top bytes of the canvas pixels under the record
    kMaskChannel,     // the current mask channel's 8-bit plane
};

// Describes one run for the row writers. The document and record pointers are borrowed, and
// `plane` has meaning when the destination is the mask channel.
struct MaskRun {
    DocumentRecord* document = nullptr;
    FloaterRecord* record = nullptr; // the document itself for the canvas
    OktRect rect{};
    MaskDestination destination = MaskDestination::kCanvasSelection;
    MaskPlane plane;
    bool invert = false;
    bool on_layer = false;
};

// `count` mask bytes of record row `y` from record column `x` into the top
// bytes of the canvas under them (clipped to the canvas).
void write_selection_row(const MaskRun& run, MaskRunRows& rows, int32_t y, int32_t x, int32_t count)
{
    DocumentRecord* document = run.document;
    // A layer's rows and columns are relative to its own corner, so its offset is added to reach
    // canvas positions; for the canvas itself both systems coincide.
    const int32_t cy = y + (run.on_layer ? run.record->v : 0);
    const int32_t cx = x + (run.on_layer ? run.record->h : 0);
    if (cy < 0 || cy >= document->height)
        return;
    const int32_t from = std::max<int32_t>(cx, 0), to = std::min<int32_t>(cx + count, document->width);
    if (from >= to)
        return;
    const int16_t n = int16_t(to - from);
    // The mask pointer skips what was clipped on the left. With cx = -10, 100 bytes and a canvas
    // 50 wide, from is 0, to is 50, and reading starts at mask byte 10.
    const uint8_t* mask = rows.mask.get() + (from - cx);
    uint32_t* canvas = rows.canvas.get();
    for (int16_t i = 0; i < n; ++i)
        canvas[i] = uint32_t(mask[i]) << 24;
    (void)tile_grid_put_row_mask(&document->color_plane, int16_t(cy), int16_t(from), n, canvas);
}

// The same into the current mask channel at its picture position.
void write_channel_row(const MaskRun& run, MaskRunRows& rows, int32_t y, int32_t x, int32_t count)
{
    const int32_t py = y + (run.on_layer ? run.record->v : 0);
    const int32_t px = x + (run.on_layer ? run.record->h : 0);
    const MaskPlane& plane = run.plane;
    // The plane has its own origin in the picture, so the position is first taken to picture
    // coordinates and then made relative to the plane's top and left. Clipping is against the
    // plane's bounds, not the canvas.
    const int32_t my = py - plane.top;
    const int32_t from = std::max<int32_t>(px, plane.left);
    const int32_t to = std::min<int32_t>(px + count, plane.left + plane.width);
    if (my < 0 || my >= plane.height || from >= to)
        return;
    const int16_t n = int16_t(to - from);
    const uint8_t* mask = rows.mask.get() + (from - px);
    // The canvas row serves as scratch space: each byte is placed in the top lane of a word, the
    // lane that kMaskChannelLane selects.
    uint32_t* lane = rows.canvas.get();
    for (int16_t i = 0; i < n; ++i)
        lane[i] = uint32_t(mask[i]) << 24;
    (void)tile_grid_put_byte_row_from_lane(plane.grid, int16_t(my), int16_t(from - plane.left), n, lane,
                                           kMaskChannelLane, 0);
}

bool run_mask_rows(const MaskRun& run, const ColorWeightTables& tables, MaskRunRows& rows)
{
    const int32_t width = run.rect.right - run.rect.left;
    const int32_t height = run.rect.bottom - run.rect.top;
    uint8_t title[256] = {};
    OktGetIndString(title, kGeneralMessagesList, kColorMaskProgressTitle);
    progress_begin(title);
    bool finished = true;
    for (int32_t y = run.rect.top; y < run.rect.bottom; ++y) {
        uint32_t* pixels = rows.pixels.get();
        (void)tile_grid_get_row(&run.record->color_plane, int16_t(y), run.rect.left, int16_t(width), pixels);
        // Passing on_layer as keep_transparent means that top bytes raise the mask for layers but
        // have no influence on the canvas.
        color_mask_row(pixels, width, tables, run.invert, run.on_layer, rows.mask.get());
        if (run.destination == MaskDestination::kMaskChannel)
            write_channel_row(run, rows, y, run.rect.left, width);
        else
            write_selection_row(run, rows, y, run.rect.left, width);
        // Progress runs over 16 bits, so the last row's 65536 is capped at 65535. With four rows
        // the steps are 16384, 32768, 49152 and 65535. The division needs a non-empty rectangle,
        // which color_mask_apply checks beforehand.
        const uint32_t reached =
            std::min<uint32_t>(uint32_t(y - run.rect.top + 1) * 65536u / uint32_t(height), 0xFFFF);
        // A cancel stops after the current row has been written. Finished rows stay in the
        // destination, and the false result tells the caller to undo them.
        if (progress_update(uint16_t(reached), 1)) {
            finished = false;
            break;
        }
    }
    progress_end();
    return finished;
}

// The preview: the pane's source rows shown through the mask colour.
bool run_mask_preview(const ColorWeightTables& tables, bool invert, bool on_layer)
{
    uint32_t* pixels = effect_preview_load_source();
    if (pixels == nullptr)
        return false;
    const OktRect visible = effect_preview_visible_rect();
    const int32_t width = visible.right - visible.left;
    std::unique_ptr<uint8_t[]> mask(new (std::nothrow) uint8_t[size_t(std::max(width, 1))]);
    if (!mask) {
        alert_message(kColorMaskNoMemory);
        return false;
    }
    uint32_t* row = pixels;
    int32_t filled = 0;
    for (int32_t y = visible.top; y < visible.bottom; ++y, ++filled) {
        color_mask_row(row, width, tables, invert, on_layer, mask.get());
        // Since 255 x 257 is 65535, the byte covers the whole weight range exactly: mask 0 gives
        // 65535 and leaves the pixel's colour, mask 255 gives 0 and shows the mask colour.
        for (int32_t x = 0; x < width; ++x)
            row[x] = mix_colors_dithered(row[x], kColorMaskDisplayColor, 65535u - uint32_t(mask[x]) * 257u);
        // The pointer advances by what the finish call returns, not by the width, so after the
        // loop `row` stands behind the last finished row, where the compose call expects it
        // together with the row count.
        row += effect_preview_finish_row(row, width);
    }
    effect_preview_compose(row, filled);
    return true;
}

} // namespace

ColorWeightTables* color_weight_tables()
{
    return g_color_weights.get();
}

bool alloc_color_weights()
{
    // Tables that already exist keep their contents, so a repeated call does not disturb weights
    // in use.
    if (!g_color_weights)
        g_color_weights.reset(new (std::nothrow) ColorWeightTables);
    return g_color_weights != nullptr;
}

void free_color_weights()
{
    g_color_weights.reset();
}

ColorWeightParams12 color_weight_params12(OktFixed extent, OktFixed feather)
{
    ColorWeightParams12 params;
    // The product is formed in 64 bits before the shift. An extent of 1.0 gives 4095, and 0.2
    // (13107) gives 818.
    params.extent = int16_t((int64_t(extent) * 4095) >> 16);
    // The feather is scaled by the extent first, so the same setting widens the soft edge as the
    // extent grows: 0.5 with an extent of 1.0 gives 2047.
    params.feather = int16_t((int64_t(OktFixMul(feather, extent)) * 4095) >> 16);
    return params;
}

int32_t color_weight_of_distance(int16_t d, int16_t a, int16_t b)
{
    // The sums are formed in 32 bits so that they cannot wrap. When the feather equals the extent,
    // inner is 0 and the falloff begins right at the chosen colour.
    const int32_t outer = int32_t(a) + b, inner = int32_t(a) - b;
    if (d > outer || d < -outer)
        return 0;
    if (d < inner && d > -inner)
        return kColorWeightFull;
    // With no feather the ratio below would be 0 / 0 at |d| = a: the edge
    // belongs to the extent.
    if (b == 0)
        return kColorWeightFull;
    // t runs from 0 at |d| = a - b to 1 at |d| = a + b. With a = 100 and b = 50, a distance of 100
    // gives t = 32768, t2 = 16384, t3 = 8192 and a weight of 32768; at 150 the weight reaches 0.
    const int32_t t = OktFixRatio(int16_t(b + std::abs(int32_t(d)) - a), int16_t(2 * b));
    const int32_t t2 = weight_fix_mul(t, t);
    const int32_t t3 = weight_fix_mul(t, t2);
    return 2 * t3 - 3 * t2 + kColorWeightFull;
}

void build_color_weights(uint32_t color, int16_t hue_extent, int16_t hue_feather, int16_t sat_extent,
                         int16_t sat_feather, int16_t light_extent, int16_t light_feather)
{
    ColorWeightTables* tables = color_weight_tables();
    if (tables == nullptr)
        return;
    HLS12 hls;
    // The top byte is stripped so that just the colour enters the conversion.
    rgb_to_hls12(color & 0x00FFFFFFu, &hls);
    for (int32_t i = 0; i < kColorWeightEntries; ++i) {
        // The mask takes the shorter way round the circle: for entry 10 and a hue of 4090 the
        // difference of -4080 becomes 16. Saturation and lightness below have ends rather than a
        // wrap and use the plain difference.
        const int16_t dh = int16_t(((i - hls.hue + 2047) & 0xFFF) - 2047);
        tables->hue[size_t(i)] = color_weight_of_distance(dh, hue_extent, hue_feather);
        tables->saturation[size_t(i)] =
            color_weight_of_distance(int16_t(i - hls.saturation), sat_extent, sat_feather);
        tables->lightness[size_t(i)] =
            color_weight_of_distance(int16_t(i - hls.lightness), light_extent, light_feather);
    }
}

int32_t color_weight_membership(const ColorWeightTables& tables, const HLS12& hls)
{
    // Here the components come from the caller, so they are clamped to the tables, unlike in the
    // row loop, which converts the pixels itself.
    const auto at = [](int16_t v) { return size_t(std::clamp<int16_t>(v, 0, kColorWeightEntries - 1)); };
    return weight_fix_mul(weight_fix_mul(tables.hue[at(hls.hue)], tables.saturation[at(hls.saturation)]),
                          tables.lightness[at(hls.lightness)]);
}

ColorMaskSettings& color_mask_settings()
{
    // Created on the first call and then shared: callers get a reference, so a change made through
    // it is seen by the next color_mask_set_weights.
    static ColorMaskSettings settings;
    return settings;
}

uint8_t color_mask_byte(int32_t membership, bool invert)
{
    const int32_t value = invert ? membership : kColorWeightFull - membership;
    // The clamp matters at full scale: 65536 >> 8 is 256, which would wrap to 0 in a byte, so it
    // is held to 65535 and gives 255. A half weight of 32768 gives 128 either way.
    return uint8_t(std::clamp<int32_t>(value, 0, 65535) >> 8);
}

void color_mask_row(const uint32_t* pixels, int32_t count, const ColorWeightTables& tables, bool invert,
                    bool keep_transparent, uint8_t* mask)
{
    using RowFn = void (*)(const uint32_t*, int32_t, const ColorWeightTables&, uint8_t*);
    // The first index is invert and the second keep_transparent, in the same order as the template
    // arguments; swapping either would silently pick the wrong loop.
    constexpr RowFn kRowFns[2][2] = {{&mask_row_as<false, false>, &mask_row_as<false, true>},
                                     {&mask_row_as<true, false>, &mask_row_as<true, true>}};
    kRowFns[invert ? 1 : 0][keep_transparent ? 1 : 0](pixels, count, tables, mask);
}

void color_mask_set_weights()
{
    // Has to run again after a change of settings, because the row loop sees the tables alone.
    // Before alloc_color_weights it has no effect.
    const ColorMaskSettings& s = color_mask_settings();
    const ColorWeightParams12 hue =
        color_weight_params12(setting_as_fixed(s.hue_extent), setting_as_fixed(s.hue_feather));
    const ColorWeightParams12 sat =
        color_weight_params12(setting_as_fixed(s.sat_extent), setting_as_fixed(s.sat_feather));
    const ColorWeightParams12 light =
        color_weight_params12(setting_as_fixed(s.light_extent), setting_as_fixed(s.light_feather));
    build_color_weights(s.color, hue.extent, hue.feather, sat.extent, sat.feather, light.extent,
                        light.feather);
}

bool color_mask_apply(FloaterRecord* layer, const OktRect& rect, uint8_t make_selection, uint8_t preview)
{
    const ColorWeightTables* tables = color_weight_tables();
    DocumentRecord* document = front_document();
    if (tables == nullptr || document == nullptr)
        return false;
    const bool invert = color_mask_settings().invert;
    FloaterRecord* record = layer != nullptr ? layer : document;
    // Comparing the pointers also treats a caller that passes the document itself as `layer` as
    // working on the canvas.
    const bool on_layer = record != static_cast<FloaterRecord*>(document);
    // The preview leaves before `rect` is looked at, since it takes its area from the pane, and it
    // ignores make_selection.
    if (preview)
        return run_mask_preview(*tables, invert, on_layer);
    const int32_t width = rect.right - rect.left;
    // An empty rectangle counts as finished, so the caller does not take it for a failure or a
    // cancel.
    if (width <= 0 || rect.bottom <= rect.top)
        return true;
    MaskRunRows rows;
    if (!rows.allocate(width)) {
        alert_message(kColorMaskNoMemory);
        return false;
    }
    MaskRun run;
    run.document = document;
    run.record = record;
    run.rect = rect;
    run.invert = invert;
    run.on_layer = on_layer;
    // The plane is looked up when no selection was asked for. If there is no current mask channel,
    // the destination keeps its default and the mask goes to the selection.
    if (!make_selection && current_mask_plane(document, &run.plane))
        run.destination = MaskDestination::kMaskChannel;
    return run_mask_rows(run, *tables, rows);
}
