// shell/view_kernels.h: the row kernels that turn one source tile of a
// picture plane into window pixels of a view band, the onion-skin tile
// blenders of the frame-stack view and the reduced-tile kernels.
//
// A view band is a block of 32-bit window pixels, row-major with no padding,
// covering a window rectangle. The kernels walk a window rectangle inside the
// band a row at a time: each window pixel takes the nearest source pixel (the
// integer parts of its 16.16 source coordinates), stepping through the source
// with the view's window-to-picture steps, so the loops have no division.
// User-interface thread only: the colour modes use the process-wide row
// blender and depth method.
#pragma once
#include <cstdint>

#include "color/color_tables.h"
#include "platform/okt_types.h"
#include "raster/lighting.h"
#include "toolkit/fixed_point.h"
#include "toolkit/fixed_transform.h"

// How a run of window pixels is produced from a source tile. Modes 0-4 and
// 11-13 go through draw_view_rows, modes 5-10 through draw_mask_rows.
enum class ViewDrawMode : int16_t {
    kCopy = 0,                 // colour tile: the nearest source pixel
    kCheckerboard = 1,         // no source: 8 x 8 window squares of 0xFFFFFF / 0xCCCCCC
    kDisplayTables = 2,        // colour tile through the red, green and blue display tables
    kFloater = 3,              // floater tile (+ layer-mask rows) blended by g_row_blender
    kFloaterDisplayTables = 4, // as 3 through the display tables, no layer mask
    kMaskGrey = 5,             // mask byte m as grey
    kMaskGreyTable = 6,        // the alpha table of m as grey
    kMaskBlend = 7,            // m in all four bytes, blended by g_row_blender
    kMaskBlendTable = 8,       // the alpha table of m as grey, blended by g_row_blender
    kMaskOverlay = 9,          // band towards a colour where m != 255
    kMaskTint = 10,            // band towards a colour where m != 0
    kHeightAdd = 11,           // height words added into a height band
    kHeightMethod = 12,        // height words (+ colours) through g_depth_method
    kImpastoLight = 13,        // the colour band lit from a height band
};

// The colour correction's display tables: red, green, blue and the fourth
// (alpha) table, each indexed by a byte.
using DisplayTables = ColorCorrectionTables;

// Source change per window pixel along a row (du_dx, dv_dx) and per window
// row (du_dy, dv_dy), 16.16; u is the source column, v the source row.
struct ViewSteps {
    int32_t du_dx = 0x10000, dv_dx = 0, du_dy = 0, dv_dy = 0x10000;
};
// The steps of a window-to-picture transform (its matrix a, b, c, d).
ViewSteps view_steps(const FixedTransform& window_to_picture);

// ---- span clipping

// The loop form of a clipped span.
enum class SpanKind : int16_t {
    kGeneral = 0,        // both coordinates step
    kRowConstant = 1,    // dv = 0: one source row for the whole run
    kColumnConstant = 2, // du = 0: one source column for the whole run
};

struct ClippedSpan {
    int32_t first = 0;    // first window pixel inside the source
    int32_t count = 0;    // pixels from there
    int32_t u = 0, v = 0; // 16.16 source coordinates at `first`
    SpanKind kind = SpanKind::kGeneral;
};

// Clips the window run first .. end - 1, whose source coordinates start at
// (u0, v0) and step by (du, dv) per pixel, to the source bounds
// umin <= u < umax, vmin <= v < vmax (all 16.16). False when no pixel of the
// run lies inside; otherwise fills `out`. Every pixel of the clipped span
// lies inside the bounds.
bool clip_view_span(int32_t first, int32_t end, int32_t u0, int32_t v0, int32_t du, int32_t dv, int32_t umin,
                    int32_t vmin, int32_t umax, int32_t vmax, ClippedSpan* out);

// ---- the row walks

// The impasto lighting of mode 13.
struct ImpastoLight {
    const LightingSettings* lighting = nullptr; // lights prepared
    SurfaceParameters surface;                  // the three light settings of the impasto record
    float gain = 0;                             // impasto_gain of the record's amount and depth factor
    ReflectionSource reflection;                // the picture the surface mirrors (the clone source)
};
// amount x depth factor x 0.01.
float impasto_gain(int16_t amount, float depth_factor);

// One call of draw_view_rows or draw_mask_rows.
struct ViewRows {
    ViewDrawMode mode = ViewDrawMode::kCopy;
    ViewSteps steps;
    OktRect window;   // the window rectangle to draw; inside band_rect
    FixedPoint start; // 16.16 picture position of window's top-left pixel

    // The source: 32-bit words (colour, height), or mask bytes (modes 5-10).
    // `source_origin` is the picture position (h, v) of its first pixel,
    // `source_rect` its valid part relative to that origin, `source_stride`
    // the distance between rows in pixels (mask bytes for a mask source).
    const void* source = nullptr;
    OktPoint source_origin;
    int32_t source_stride = 0;
    OktRect source_rect;

    uint32_t* band = nullptr; // the band's pixels, band_rect's width a row
    OktRect band_rect;        // window rectangle of the band

    // Modes 3, 4, 7, 8, 11 and 12: scratch rows of at least the window
    // rectangle's width; the second for mode 12 with a colour source, and
    // for modes 3 and 4 to let an enlarged view's rows repeat the blend of
    // the row above (optional there).
    uint32_t* scratch = nullptr;
    uint32_t* scratch2 = nullptr;

    const DisplayTables* tables = nullptr; // modes 2, 4, 6, 8
    // Mode 3: the layer mask, laid out like the source (source row r starts
    // 960 x r bytes in); null without a layer mask.
    const uint8_t* mask_rows = nullptr;
    // Mode 12: the colour words beside the heights, laid out like the source.
    const uint32_t* colour_source = nullptr;
    const ImpastoLight* light = nullptr; // mode 13
    uint32_t colour = 0;                 // modes 9, 10
    uint16_t opacity = 0;                // modes 9, 10
};

// Draws modes 0-4 and 11-13.
void draw_view_rows(const ViewRows& rows);
// Draws modes 5-10.
void draw_mask_rows(const ViewRows& rows);

// ---- onion skins

// Blends the current frame's tile with the tiles of `earlier` frames (one for
// two frames, up to four for five) over `rect` (tile pixels), taking every
// step-th pixel of every step-th row: tile pixel (r, c) goes to output pixel
// (r / step, c / step) of an output with `output_stride` pixels a row, so at
// step 1 the output stands for the tile. Two frames average the two tiles
// per byte; three to five add the earlier frames' words, which the frame
// stack keeps pre-divided, to the current frame's halves.
using OnionBlender = void (*)(const uint32_t* current, const uint32_t* const* earlier, uint32_t* output,
                              int32_t output_stride, int32_t step, const OktRect& rect);
void onion_blend_2(const uint32_t* current, const uint32_t* const* earlier, uint32_t* output,
                   int32_t output_stride, int32_t step, const OktRect& rect);
void onion_blend_3(const uint32_t* current, const uint32_t* const* earlier, uint32_t* output,
                   int32_t output_stride, int32_t step, const OktRect& rect);
void onion_blend_4(const uint32_t* current, const uint32_t* const* earlier, uint32_t* output,
                   int32_t output_stride, int32_t step, const OktRect& rect);
void onion_blend_5(const uint32_t* current, const uint32_t* const* earlier, uint32_t* output,
                   int32_t output_stride, int32_t step, const OktRect& rect);
// The blender for 2 to 5 frames shown; null for any other count.
OnionBlender onion_blender(int16_t frames);

// ---- reduced tiles

// Copies every step-th pixel of every step-th row of a 240 x 240 tile into a
// (240 / step)-square block.
void subsample_tile(const uint32_t* tile, uint32_t* output, int32_t step);

// What a reduced-tile kernel reads.
struct ReducedTileCell {
    const uint32_t* tiles[2] = {}; // the second only for the averaging kernels
    const DisplayTables* tables = nullptr;
    uint32_t paper = 0xFFFFFF;
};
// Writes every step-th pixel of every step-th row of `rect` (tile pixels)
// into an output block whose first pixel is the rectangle's first.
using ReducedTileKernel = void (*)(const ReducedTileCell& cell, uint32_t* output, int32_t source_stride,
                                   int32_t output_stride, int32_t step, const OktRect& rect);

enum class ReducedSource : uint8_t { kOneTile, kTwoTilesAveraged };
enum class ReducedColour : uint8_t {
    kRaw,
    kTables,
    kTablesOverRaw, // translated, mixed towards the untranslated pixel by 257t
    kTopByteGrey,
    kTopByteGreyTable,
};
// How the paper enters, by the pixel's top byte t (P the paper colour, w the
// paper's weight): A t=0 P, else w = 0xFFFF - 257t; B t=0 w = 0x8000, else
// w = 32895 - 129t; C t=255 P, else w = 257t; D t=255 w = 0x8000, else
// w = 129t. A keeps the pixel at t=255, B too; C and D keep it at t=0.
enum class PaperRule : uint8_t { kNone, kA, kB, kC, kD };

struct ReducedTileKind {
    ReducedSource source;
    ReducedColour colour;
    PaperRule paper;
};
constexpr int kReducedTileKernelCount = 16;
// The sixteen kinds, in their fixed order.
extern const ReducedTileKind kReducedTileKinds[kReducedTileKernelCount];
// The kernel of kind `index` (0 .. 15); null outside.
ReducedTileKernel reduced_tile_kernel(int index);

// ---- row mixers

// a[i] moves towards b[i] by `weight` (0 .. 0xFFFF) with mix_colors_dithered;
// the result's top byte is 0, or a[i]'s own in the keep-alpha form.
void mix_rows_dithered(uint32_t* a, const uint32_t* b, int32_t count, uint32_t weight);
void mix_rows_dithered_keep_alpha(uint32_t* a, const uint32_t* b, int32_t count, uint32_t weight);
