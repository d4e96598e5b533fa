// media/liquid_ink_layer.h: the liquid-ink layer (layer type 5).
//
// A liquid-ink layer holds ink as a height field. Its third plane is the ink
// volume (32-bit floats, -0.5 where there is no ink), its second plane the
// ink colour the brushes lay (packed pixels, only the low 24 bits used), and
// its colour plane the rendered ink: a contour of the volume at the layer's
// threshold, anti-aliased by marching squares, lit through the front
// picture's impasto lighting when the layer's shading amount is above 0.
// The colour plane is a cache, rewritten by every render.
//
// The brushes of the liquid-ink types lay dabs of volume and colour through
// the soft round dabs (brush/soft_dab.h); the bristle engine lays a line of
// dabs per bristle and stroke segment, the liquid-ink airbrush one dab a drop.
//
// The layer's numbers live in the layer record (FloaterRecord's liquid-ink
// fields, kept by duplication and by the document file's 'LIPR' chunk): the
// threshold, the shading amount, and in the 44 parameter bytes the lighting
// weights (LiquidInkWeights, laid out as below), then a pointer-sized slot
// and a 32-bit value that nothing uses, zero at creation.
//
// User-interface thread only: the work buffers are shared by every layer.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/picture.h"
#include "script/script_registry.h"
#include "toolkit/int_rect.h"

struct BristleInkRecord;
struct BristleState;
struct DabContext;
struct LightingSettings;
using StrokeCursor = DabContext;

// ---- Record

// The lighting weights in the layer's parameter bytes, little-endian as the
// document file keeps them: +0 f32 specular, +4 f32 diffuse, +8 i16 specular,
// +10 i16 diffuse, +12 i16 reflection (12-bit fractions, 4096 = 1.0; the
// three in the order of the impasto settings' picture, shine and reflection).
struct LiquidInkWeights {
    float specular = 0.3f;
    float diffuse = 0.7f;
    int16_t specular12 = 1229;
    int16_t diffuse12 = 2867;
    int16_t reflection12 = 0;
};
constexpr int32_t kLiquidInkWeightsOffset = 0;
constexpr int32_t kLiquidInkWeightsBytes = 14;

// A liquid-ink layer: a raster layer record of type kFloaterLiquidInk. It adds
// no fields: its numbers are the record's liquid-ink fields.
struct LiquidInkLayer : FloaterRecord {
    float threshold() const { return liquid_ink_threshold; }
    float shading_amount() const { return liquid_ink_amount; }
    LiquidInkWeights weights() const;
    void set_weights(const LiquidInkWeights& weights);
};

// The liquid-ink layer record of `layer` when it is one (layer type 5), else
// null (null for null).
LiquidInkLayer* as_liquid_ink_layer(FloaterRecord* layer);
const LiquidInkLayer* as_liquid_ink_layer(const FloaterRecord* layer);

// The ink volume of an empty pixel, and its bits as a plane's fill.
constexpr float kInkVolumeEmpty = -0.5f;
constexpr uint32_t kInkVolumeEmptyBits = 0xBF000000u;
// The fill of the rendered and ink colour planes: fully transparent black.
constexpr uint32_t kInkColorEmpty = 0xFF000000u;

// How far the layer reaches beyond the picture on every side.
constexpr int16_t kLiquidInkMargin = 50;

// The undo label and the script token of "create_new_liquid_ink_layer".
constexpr int16_t kTokenCreateLiquidInkLayer = 308;
// The command row of "New Liquid Ink Layer".
constexpr int16_t kCommandNewLiquidInkLayer = 219;
// The out-of-memory alert.
constexpr int16_t kLiquidInkOutOfMemoryAlert = 11;

// ---- Work buffers

// The work buffer's entries (120000 bytes), allocated once.
constexpr int32_t kLiquidInkWorkEntries = 30000;

// The buffers the render and the soft dab renderers share (so neither is
// re-entrant). Each row buffer holds row_capacity = (widest layer + 1)
// entries: the render's two rolling volume rows and its pixel row; the dab
// renderers use the pixel row for the plane row they change and the mask row
// for the canvas row under it.
struct LiquidInkBuffers {
    float* volume_rows[2] = {nullptr, nullptr};
    uint32_t* row = nullptr;      // pixel row
    uint32_t* mask_row = nullptr; // the canvas row under a dab
    int32_t row_capacity = 0;
    uint32_t* work = nullptr; // the smoothing renderers' planes
    int32_t work_capacity = 0;
};
extern LiquidInkBuffers liquid_ink_buffers;

// Makes the row buffers hold at least layer_width + 1 entries (they only
// grow) and allocates the work buffer once, asking the tile cache for room
// before each allocation. False, the buffers as they were, when memory
// cannot be had or the width is negative.
bool liquid_ink_buffers_alloc(int32_t layer_width);
// Frees every buffer (the process's end, and tests).
void liquid_ink_buffers_free();

// ---- Creating

// Creates a liquid-ink layer over `picture`'s bounds grown by 50 on every
// side, appends it to the picture's layer list and notes it in an object undo
// step labelled 308. A brush-creator scratch picture that already has a
// liquid-ink layer returns that one. Out of memory: alert 11, null.
LiquidInkLayer* liquid_ink_layer_new(DocumentRecord* picture);
// A bare liquid-ink record of `rect`'s size with its origin at the
// rectangle's corner (the picture's bounds when null), planes at their fills,
// the default numbers, not inserted anywhere (duplication, the document
// reader, paste). Null when it cannot be made (nothing is shown).
LiquidInkLayer* liquid_ink_layer_new_for_rect(DocumentRecord* picture, const OktRect* rect);
// "New Liquid Ink Layer" and create_new_liquid_ink_layer: a new layer in the
// front picture, selected as the current layer (`selection_flag` as the
// selection's modifier), the controls refreshed, the picture marked changed
// and token 308 recorded. False when there is no front picture or no memory.
bool liquid_ink_layer_create(int16_t selection_flag = 0);

// ---- Rendering

// Renders `rect` (layer coordinates; the whole layer when null), clipped to
// the layer, from the volume and ink colour into the colour plane. False
// when nothing was rendered (not a liquid-ink layer, no overlap, no buffers).
bool liquid_ink_render(FloaterRecord* layer, const OktRect* rect);
// Renders every liquid-ink layer of `picture`'s tree, groups included.
void liquid_ink_render_all(DocumentRecord* picture);
// liquid_ink_render_all of the front picture (after the lighting changed).
void liquid_ink_render_front();

// t + sign(v - t) x sqrt(|v - t|); the root of a difference below 1e-38 is 0.
float liquid_ink_transform_volume(float v, float t);
// The ink coverage 0..1 of a cell with transformed corners a (top left),
// b (top right), c (bottom left), d (bottom right) at threshold t: marching
// squares with linear edge crossings; a corner is inside when above t.
float liquid_ink_cell_coverage(float a, float b, float c, float d, float t);
// The lit colour (0x00RRGGBB) of ink `color` on the cell with transformed
// corners a, b, c at the layer's shading amount, through `lighting`'s
// ShadePixel and the layer's weights; `color` unchanged without lighting or
// without its light map.
uint32_t liquid_ink_shade_pixel(const LiquidInkLayer& layer, const LightingSettings* lighting, float a,
                                float b, float c, uint32_t color);

// ---- Depositing

// One drop of the liquid-ink airbrush at (x, y) (layer pixels) of `radius`,
// ink colour 0x00RRGGBB, scaled by `volume_factor`, by the current variant's
// liquid-ink type; `touched` (layer coordinates) is set to the dab's box when
// empty, else grown by it. Wrapped painting repeats the dab at each wrapped
// position.
void liquid_ink_deposit_dab(LiquidInkLayer* layer, float x, float y, float radius, uint32_t color,
                            float volume_factor, IntRect* touched);
// The ink dabs of one bristle along its move to the point of `cursor`
// (16.16 layer coordinates), at most kLiquidInkDabsPerCall of them, keeping
// the rest of the distance and the new previous values in `ink`.
void liquid_ink_deposit_bristles(LiquidInkLayer* layer, BristleInkRecord* ink, const StrokeCursor* cursor,
                                 BristleState* bristle, uint32_t base_color, IntRect* touched);
constexpr int32_t kLiquidInkDabsPerCall = 10000;
// The bristle dab size fraction used when the variant's is 0.
constexpr float kLiquidInkBristleFraction = 0.0129852f;

// ---- Converting

// Replaces the layer by an image layer with its rendered pixels, in the
// current undo step; alert 11 and false when the copy cannot be made.
bool liquid_ink_layer_convert(FloaterRecord* layer);

// ---- Small helpers

// Float to 16-bit floor and ceiling, saturated to the 16-bit range (NaN: 0).
int16_t floor_to_short2(float value);
int16_t ceil_to_short2(float value);
// True when the rectangles share no pixel (touching edges share none).
bool rects_disjoint(const OktRect& a, const OktRect& b);
// True when `point` lies outside `rect`; the right and bottom edges are outside.
bool point_outside_rect(const OktPoint& point, const OktRect& rect);

// ---- Script

// create_new_liquid_ink_layer: token 308, no payload; executes
// liquid_ink_layer_create(0).
uint8_t script_create_new_liquid_ink_layer(ScriptOp op, Session* session, ScriptToken* header,
                                           ScriptContext context, int16_t flag);
// Binds the routine of command 219 "New Liquid Ink Layer".
void bind_liquid_ink_layer_commands();
