// color/spot_color.cpp: Spot Color's colour distance, its engine over the
// float grids, the new layer's name and note, and the parameters' ranges.
#include "color/spot_color.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/float_grid.h"
#include "raster/float_grid_smooth.h"
#include "raster/layer_rows.h"
#include "raster/level_masks.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/effect_preview.h"
#include "shell/progress.h"

namespace {

// Finds how far pixels lie from colour 1 and turns the close ones into coverage of colour 2.
// spot_color_render drives the passes over one grid whose 32-bit cells change meaning on the way:
// source pixels, float distances, smoothed distances, then result pixels. The result goes into a
// layer in a final run, or is mixed into the preview pane. The passes have to keep this order, as
// each reads what the one before left. Runs share the current parameters, the kernel progress
// scale and offset, and a cancel latch that is reset when a final run starts.
constexpr float kSpotTwoPi = 6.283185307179586f;
// The toe of the L*a*b* curve.
constexpr float kSpotLabEpsilon = 0.008856f;
// The passes of a final run, each a fifth of the progress.
constexpr int kSpotPasses = 5;
constexpr float kSpotPassShare = 1.0f / float(kSpotPasses);

// The linear branch replaces the cube root near black, where the root gets very steep. The two
// meet at the limit: at t = 0.008856 both give about 0.2069.
float spot_lab_f(float t)
{
    return t > kSpotLabEpsilon ? std::cbrt(t) : 7.787f * t + 0.13793f;
}

// Takes the shorter way round the hue circle: 0.95 and 0.05 differ by 0.9, which becomes -0.1 and
// returns 0.1. Both hues must be fractions of a turn.
float spot_hue_difference(float a, float b)
{
    float d = a - b;
    if (d > 0.5f)
        d -= 1.0f;
    else if (d < -0.5f)
        d += 1.0f;
    return std::fabs(d);
}

// The rows come from OktNewPtr, so they must go back through OktDisposePtr and not through
// delete[].
struct SpotPtrDeleter {
    void operator()(void* p) const { OktDisposePtr(p); }
};
using SpotRow = std::unique_ptr<uint32_t[], SpotPtrDeleter>;
// Asks for at least one cell, so a zero count is no zero-byte request. The result is empty when
// memory runs out, and the caller has to test it.
SpotRow spot_new_row(int32_t count)
{
    return SpotRow(reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(sizeof(uint32_t)) * std::max(count, 1))));
}

// A tile grid freed on every way out.
struct SpotGrid {
    TileGrid grid{};
    // Set from the result of tile_grid_init, so the destructor leaves alone a grid that was never
    // set up.
    bool made = false;
    ~SpotGrid()
    {
        if (made)
            tile_grid_free(&grid);
    }
};

// The run's progress: a fifth per pass, the cancel request latched.
bool g_spot_cancelled = false;
// Once a cancel is seen, the answer stays 1 until the next final run resets the latch. A pass that
// ignores the return value therefore still has its cancel noticed when it ends.
uint8_t spot_progress(float fraction)
{
    if (kernel_progress(fraction) != 0)
        g_spot_cancelled = true;
    return g_spot_cancelled ? 1 : 0;
}
// Passes report their own fraction from 0 to 1, so the offset must move on between them: after two
// passes it stands at 0.4.
void spot_next_pass()
{
    kernel_progress_offset += kSpotPassShare;
}

// The source pixels into the first grid's area: the canvas, or the pane's
// rows in the preview.
bool spot_load_source(DocumentRecord* document, TileGrid* grid, const OktRect& area, const uint32_t* pane,
                      int32_t pane_step, GridProgress progress)
{
    // No pane means a final run, which reads the canvas. Otherwise `pane` must already point at
    // the pixel for the area's top left corner, and `pane_step` counts pixels, not bytes.
    if (pane == nullptr)
        return grid_copy_rect(&document->color_plane, grid, area, progress, 0);
    const int16_t width = int16_t(area.right - area.left);
    bool moved = true;
    // The &= keeps copying after a row fails, yet one failure is enough to make the result false.
    for (int16_t y = area.top; y < area.bottom; ++y)
        moved &= tile_grid_put_row(grid, y, area.left, width, pane + int32_t(y - area.top) * pane_step);
    return moved;
}

// Replaces the pixels in the grid by their distances, one row at a time through `row`, which must
// hold the area's width. A row that cannot be read is passed over and makes the result false.
bool spot_distance_pass(TileGrid* grid, const OktRect& area, const SpotColorReference& reference,
                        uint32_t* row, GridProgress progress)
{
    const int16_t width = int16_t(area.right - area.left);
    bool moved = true;
    for (int16_t y = area.top; y < area.bottom; ++y) {
        if (!tile_grid_get_row(grid, y, area.left, width, row)) {
            moved = false;
            continue;
        }
        spot_color_distance_row(reference, row, width);
        moved &= tile_grid_put_row(grid, y, area.left, width, row);
        // The answer is not needed here, because a cancel is latched and checked after the pass.
        // The added 1 counts the row just done: the 25th of 50 rows reports 0.5.
        if (progress != nullptr)
            progress(float(y - area.top + 1) / float(area.bottom - area.top));
    }
    return moved;
}

// Step 5 of a final run: the result rows into the target layer.
bool spot_write_layer(TileGrid* grid, FloaterRecord* target, const OktRect& area, uint8_t blend,
                      uint32_t* row, uint32_t* kept)
{
    const int16_t width = int16_t(area.right - area.left);
    // The grid uses picture coordinates and the layer its own: with the area's left at 120 and the
    // layer's h at 100, writing starts at layer column 20.
    const int16_t x = int16_t(area.left - target->h);
    bool moved = true;
    for (int16_t y = area.top; y < area.bottom; ++y) {
        const int16_t layer_y = int16_t(y - target->v);
        if (!tile_grid_get_row(grid, y, area.left, width, row)) {
            moved = false;
            continue;
        }
        // The result's coverage is its transparency byte: the selection
        // weighs all four bytes.
        if (blend && tile_grid_get_row(&target->color_plane, layer_y, x, width, kept))
            (void)layer_blend_row_with_canvas(target, layer_y, x, width, row, kept, 1);
        moved &= tile_grid_put_row(&target->color_plane, layer_y, x, width, row);
        // A cancel leaves at once, with the rows above already written to the layer.
        if (spot_progress(float(y - area.top + 1) / float(area.bottom - area.top)) != 0)
            return false;
    }
    return moved;
}

// Step 5 of a preview: the pane's rows moved toward colour 2.
void spot_write_preview(TileGrid* grid, const OktRect& area, uint8_t blend, uint32_t* pane, uint32_t* row,
                        uint32_t* kept, uint32_t color2)
{
    FloaterRecord* layer = nullptr;
    OktRect visible{};
    // Supplies the layer and the corner in its coordinates that the blender needs; without a layer
    // the mixed row stays unblended.
    effect_preview_visible_rect(&layer, &visible);
    const int16_t width = int16_t(area.right - area.left);
    uint32_t* out = pane;
    int32_t filled = 0;
    for (int16_t y = area.top; y < area.bottom; ++y, ++filled) {
        if (tile_grid_get_row(grid, y, area.left, width, row)) {
            // The mix below overwrites the pane's row, so the source has to be saved first for the
            // blend.
            if (blend)
                std::memcpy(kept, out, size_t(width) * sizeof(uint32_t));
            spot_color_preview_mix_row(row, out, width, color2);
            if (blend && layer != nullptr)
                (void)layer_blend_row_with_canvas(layer, int16_t(y - area.top + visible.top),
                                                  int16_t(visible.left), width, out, kept, 0);
        }
        // The step comes from the call, and it is taken even when the grid row could not be read,
        // so later rows still land in their own place.
        out += effect_preview_finish_row(out, width);
    }
    effect_preview_compose(out, filled);
}

} // namespace

SpotColorParams& spot_color_params()
{
    static SpotColorParams params;
    return params;
}

// Works from the low 24 bits, so a pixel's transparency has no influence. White has y = 1 and so
// L* = 100, with a* and b* close to 0.
SpotLab spot_color_rgb_to_lab(uint32_t rgb)
{
    const float r = float((rgb >> 16) & 0xFF) / 255.0f;
    const float g = float((rgb >> 8) & 0xFF) / 255.0f;
    const float b = float(rgb & 0xFF) / 255.0f;
    // ITU-R BT.709 primaries, D65; divided by the reference white.
    const float x = (0.412453f * r + 0.357580f * g + 0.180423f * b) * 1.05244f;
    const float y = 0.212671f * r + 0.715160f * g + 0.072169f * b;
    const float z = (0.019334f * r + 0.119193f * g + 0.950227f * b) * 0.919553f;
    const float fx = spot_lab_f(x), fy = spot_lab_f(y), fz = spot_lab_f(z);
    SpotLab lab;
    // Both forms give about 8 at the limit, so lightness has no jump there.
    lab.l = y > kSpotLabEpsilon ? 116.0f * fy - 16.0f : 903.3f * y;
    lab.a = 500.0f * (fx - fy);
    lab.b = 200.0f * (fy - fz);
    return lab;
}

// atan2 answers from minus half a turn to half a turn, so negative angles get a full turn added:
// a* = 0, b* = -1 gives -0.25 and then 0.75. A pure grey with both at 0 gives hue 0.
float spot_color_lab_hue(const SpotLab& lab)
{
    float angle = std::atan2(lab.b, lab.a);
    if (angle < 0.0f)
        angle += kSpotTwoPi;
    return angle / kSpotTwoPi;
}

float spot_color_lab_chroma(const SpotLab& lab)
{
    return std::sqrt(lab.a * lab.a + lab.b * lab.b);
}

// Colour 1 is converted once here, so a run over many pixels does not repeat it.
SpotColorReference spot_color_reference(const SpotColorParams& params)
{
    SpotColorReference reference;
    reference.lab = spot_color_rgb_to_lab(params.color1);
    reference.hue = spot_color_lab_hue(reference.lab);
    reference.chroma = spot_color_lab_chroma(reference.lab);
    reference.dist_weighting = params.dist_weighting;
    reference.hue_weighting = params.hue_weighting;
    reference.sat_weighting = params.sat_weighting;
    reference.lum_weighting = params.lum_weighting;
    return reference;
}

// The distance is a sum of weighted terms that is not divided by the weightings, so the threshold
// is scaled by their sum instead. With the defaults the level is 1 x 0.28, which is a plain L*a*b*
// distance of 28.
float spot_color_level(const SpotColorParams& params)
{
    return (params.lum_weighting + params.sat_weighting + params.hue_weighting + params.dist_weighting) *
           params.threshold;
}

// The factor 0.01 brings the L*a*b* terms near the scale of the hue term, which is a fraction
// already. With the distance weighting alone at 1, differences of 3, 4 and 0 give 5 x 0.01 = 0.05.
float spot_color_distance(const SpotColorReference& reference, uint32_t pixel)
{
    const SpotLab v = spot_color_rgb_to_lab(pixel);
    const SpotLab& c = reference.lab;
    float d = 0.0f;
    if (reference.dist_weighting != 0.0f) {
        const float dl = v.l - c.l, da = v.a - c.a, db = v.b - c.b;
        d += reference.dist_weighting * std::sqrt(dl * dl + da * da + db * db) * 0.01f;
    }
    // Skipping an unused term also saves the arctangent for the pixel.
    if (reference.hue_weighting != 0.0f)
        d += reference.hue_weighting * spot_hue_difference(spot_color_lab_hue(v), reference.hue);
    if (reference.sat_weighting != 0.0f)
        d += reference.sat_weighting * std::fabs(spot_color_lab_chroma(v) - reference.chroma) * 0.01f;
    if (reference.lum_weighting != 0.0f)
        d += reference.lum_weighting * std::fabs(v.l - c.l) * 0.01f;
    return d;
}

// Builds a new reference on every call, which suits single pixels; for rows, make one reference
// and use spot_color_distance_row.
float spot_color_pixel_distance(uint32_t pixel)
{
    return spot_color_distance(spot_color_reference(spot_color_params()), pixel);
}

void spot_color_distance_row(const SpotColorReference& reference, uint32_t* row, int32_t count)
{
    // Neighbouring pixels often repeat: the last one's distance serves again.
    uint32_t last = 0;
    // Worked out for pixel 0 to match the starting `last`, so a row that begins with black gets a
    // right distance without a special case.
    uint32_t last_distance = std::bit_cast<uint32_t>(spot_color_distance(reference, 0));
    for (int32_t x = 0; x < count; ++x) {
        // Without the mask, equal colours with different transparency would count as different
        // pixels and be worked out again.
        const uint32_t pixel = row[x] & 0x00FFFFFFu;
        if (pixel != last) {
            last = pixel;
            last_distance = std::bit_cast<uint32_t>(spot_color_distance(reference, pixel));
        }
        row[x] = last_distance;
    }
}

// The top byte of a result is its transparency: 255 leaves the source alone, 0 moves it furthest.
// As the weight is at most 255 of 256, colour 2 is not quite reached: from 0 toward 200 gives 200
// x 255 / 256 = 199. The source's own top byte is kept.
void spot_color_preview_mix_row(const uint32_t* result, uint32_t* source, int32_t count, uint32_t color2)
{
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t top = result[x] >> 24;
        if (top >= 255)
            continue;
        const uint32_t w = 255 - top;
        const uint32_t s = source[x];
        uint32_t mixed = s & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            // Signed, because the difference is negative when colour 2 is the darker one in this
            // channel.
            const int32_t from = int32_t((s >> shift) & 0xFF);
            const int32_t to = int32_t((color2 >> shift) & 0xFF);
            mixed |= uint32_t(from + (to - from) * int32_t(w) / 256) << shift;
        }
        source[x] = mixed;
    }
}

// Lightness and saturation are tested before hue, since a very dark, very light or greyish colour
// has a hue that says little. The hue limits rise, so each test relies on the ones above: hue 100
// with saturation 200 and lightness 128 passes 64 and stops below 108, as red.
int16_t spot_color_name_string(uint32_t color2)
{
    const uint32_t hls = rgb_to_hls(color2 & 0x00FFFFFFu);
    const uint32_t hue = hls >> 24;
    const uint32_t saturation = (hls >> 16) & 0xFF;
    const uint32_t lightness = (hls >> 8) & 0xFF;
    if (lightness < 25)
        return kSpotNameBlack;
    if (lightness >= 231)
        return kSpotNameWhite;
    if (saturation < 50)
        return kSpotNameGrey;
    if (hue < 23)
        return kSpotNameBlue;
    if (hue < 64)
        return kSpotNameViolet;
    if (hue < 108)
        return kSpotNameRed;
    if (hue < 151)
        return kSpotNameYellow;
    if (hue < 192)
        return kSpotNameGreen;
    if (hue < 235)
        return kSpotNameCyan;
    // The hue scale is a circle that starts within blue, so its upper end is blue too.
    return kSpotNameBlue;
}

int spot_color_text_form(const SpotColorParams& p, char* out, std::size_t size)
{
    return std::snprintf(
        out, size,
        "spot_color edge %8.5f threshold %8.5f dist_weighting %8.5f hue_weighting %8.5f sat_weighting %8.5f "
        "lum_weighting %8.5f red1 %d green1 %d blue1 %d red2 %d green2 %d blue2 %d\n",
        double(p.edge), double(p.threshold), double(p.dist_weighting), double(p.hue_weighting),
        double(p.sat_weighting), double(p.lum_weighting), int((p.color1 >> 16) & 0xFF),
        int((p.color1 >> 8) & 0xFF), int(p.color1 & 0xFF), int((p.color2 >> 16) & 0xFF),
        int((p.color2 >> 8) & 0xFF), int(p.color2 & 0xFF));
}

void spot_color_note(const SpotColorParams& p, uint8_t* out)
{
    // The bounded format cuts the text to 255 characters.
    char text[256];
    const int n = spot_color_text_form(p, text, sizeof text);
    // snprintf returns the length it wanted, which can exceed the buffer: 300 is cut to 255, the
    // most a length byte can hold. A format error gives an empty note.
    const size_t length = n < 0 ? 0 : std::min<size_t>(size_t(n), 255);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, text, length);
}

bool spot_color_params_from_token(const float (&floats)[6], uint32_t color1, uint32_t color2,
                                  SpotColorParams* out)
{
    // Tested before clamping, because a NaN compares false with both limits and would come through
    // std::clamp unchanged.
    for (float v : floats)
        if (!std::isfinite(v))
            return false;
    // The floats are taken in token order: edge, threshold, then the distance, hue, saturation and
    // lightness weightings.
    SpotColorParams p;
    p.edge = std::clamp(floats[0], 0.0f, 100.0f);
    p.threshold = std::clamp(floats[1], 0.0f, 3.0f);
    p.dist_weighting = std::clamp(floats[2], 0.0f, 1.0f);
    p.hue_weighting = std::clamp(floats[3], 0.0f, 1.0f);
    p.sat_weighting = std::clamp(floats[4], 0.0f, 1.0f);
    p.lum_weighting = std::clamp(floats[5], 0.0f, 1.0f);
    p.color1 = color1 & 0x00FFFFFFu;
    p.color2 = color2 & 0x00FFFFFFu;
    *out = p;
    return true;
}

bool spot_color_render(DocumentRecord* document, FloaterRecord* target, const OktRect& area, uint8_t blend,
                       uint8_t preview)
{
    if (document == nullptr || (!preview && target == nullptr))
        return false;
    const SpotColorParams& params = spot_color_params();
    const float level = spot_color_level(params);
    // The preview runs over the rows the pane shows.
    uint32_t* pane = nullptr;
    OktRect rect = area;
    if (preview) {
        pane = effect_preview_load_source();
        if (pane == nullptr)
            return false;
        // A preview ignores the caller's area and takes the part the pane shows.
        rect = effect_preview_visible_rect();
    }
    const OktRect picture{0, 0, document->height, document->width};
    OktRect clipped{std::max(rect.top, picture.top), std::max(rect.left, picture.left),
                    std::min(rect.bottom, picture.bottom), std::min(rect.right, picture.right)};
    // Nothing of the area lies in the picture. A final run counts that as success with nothing to
    // draw; a preview still composes its pane but reports false.
    if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) {
        if (preview)
            effect_preview_compose(pane, 0);
        return !preview;
    }
    const int32_t width = clipped.right - clipped.left;
    const int32_t pane_step = preview ? effect_preview_state().row_length : 0;
    // Moves to the pixel of the clipped corner, which needs the unclipped `rect` and so must come
    // before it is replaced. If the pane began 4 columns left of the picture, the pointer would
    // move on by 4.
    if (preview)
        pane += int32_t(clipped.top - rect.top) * pane_step + (clipped.left - rect.left);
    rect = clipped;

    // Two float grids as large as the picture, with their size worked out
    // wide so that no product can wrap.
    const size_t cells = size_t(document->width) * size_t(document->height);
    SpotGrid first, second;
    first.made = cells > 0 && tile_grid_init(&first.grid, nullptr, document->width, document->height, 0,
                                             kElementFloat, 1, 0.0, 0.0);
    second.made = first.made && tile_grid_init(&second.grid, nullptr, document->width, document->height, 0,
                                               kElementFloat, 1, 0.0, 0.0);
    SpotRow row = spot_new_row(width);
    SpotRow kept = spot_new_row(width);
    // Checked before the progress window opens, so this return has no window to close. The grids
    // and rows that were made are freed by their owners.
    if (!second.made || !row || !kept) {
        (void)alert_message(kSpotColorNoMemoryAlert);
        if (preview)
            effect_preview_compose(pane, 0);
        return false;
    }
    const SpotColorReference reference = spot_color_reference(params);

    // Stays null in a preview, so its passes neither report progress nor ask for a cancel.
    GridProgress progress = nullptr;
    if (!preview) {
        uint8_t title[256] = {};
        OktGetIndString(title, kGeneralMessagesList, kSpotColorProgressTitle);
        progress_begin(title);
        // Scale, offset and latch are shared, so they are set afresh before the first pass; a
        // latch left from a cancelled run would stop this one at once.
        kernel_progress_scale = kSpotPassShare;
        kernel_progress_offset = 0.0f;
        g_spot_cancelled = false;
        progress = spot_progress;
    }
    GridSmoother smoother;
    smoother.Clear();
    // Runs between passes: it moves the offset on and reports 0 there, which also asks for a
    // cancel once more. A preview just goes on.
    const auto pass_done = [&] {
        if (preview)
            return true;
        spot_next_pass();
        return !g_spot_cancelled && spot_progress(0.0f) == 0;
    };
    // The && chain stops at the first failure or cancel, so no pass works on a grid the previous
    // one left incomplete. The second grid serves the smoother; the level map reads the first
    // again.
    bool done = spot_load_source(document, &first.grid, rect, pane, pane_step, progress) && pass_done() &&
                spot_distance_pass(&first.grid, rect, reference, row.get(), progress) && pass_done() &&
                smooth_grid_to_radius(smoother, &first.grid, &second.grid, rect, params.edge, progress) &&
                pass_done() && float_grid_level_map_ex(&first.grid, rect, level, params.color2, progress) &&
                pass_done();
    // Done whether or not the passes succeeded. The callback is global and must not stay set once
    // this run is over.
    smoother.Free();
    smooth_progress_callback = nullptr;
    if (preview) {
        if (done)
            spot_write_preview(&first.grid, rect, blend, pane, row.get(), kept.get(), params.color2);
        else
            effect_preview_compose(pane, 0);
        return done;
    }
    if (done)
        done = spot_write_layer(&first.grid, target, rect, blend, row.get(), kept.get());
    // Final runs reach this line after success, failure and cancel alike, so the window opened
    // above is closed each time.
    progress_end();
    return done && !g_spot_cancelled;
}
