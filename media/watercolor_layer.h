// media/watercolor_layer.h: the water-colour layer: its record, its four
// planes, the two tables between 8-bit colour and pigment density, the shared
// scratch rows, and the operations on a whole layer.
//
// A water-colour layer is a FloaterRecord of type kFloaterWaterColor whose
// head carries a dry flag (water_color_dry: 1 when nothing inside the wet
// rectangle holds water) and a wet rectangle (water_color_wet_rect: layer
// pixels, bottom and right exclusive, the only area that may hold water).
// Its planes, each as high and as wide as the layer:
//   color_plane   packed pixels, fill 0xFFFFFFFF: the rendered colour, the only
//                 plane compositing, thumbnails and other file formats see
//   second_plane  water, 32-bit float, fill 0: a pixel is wet above 0
//   third_plane   dry pigment (settled into the paper), pigment words, fill 0
//   fourth_plane  wet pigment (carried by the water), pigment words, fill 0
//
// A pigment word holds three optical densities of 10 bits: red in bits 20 to
// 29, green in bits 10 to 19, blue in bits 0 to 9, bits 30 and 31 zero. A
// density d lets through 10^(-3d/1024) of the light; densities add when
// pigments mix and every sum is clamped to 0 .. 1023.
//
// The tables and the scratch rows are process-wide and touched only by the
// user-interface thread.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/picture.h"

#include "script/script_registry.h"

struct DocumentRecord;
struct TileVisit;
struct TileVisitRequest;

// The layer record: a FloaterRecord of type 4. The dry flag and the wet
// rectangle live in the shared head, so every generic copy of a layer
// carries them; the record adds no field of its own.
struct WaterColorLayer : FloaterRecord {};
static_assert(sizeof(WaterColorLayer) == sizeof(FloaterRecord));

// The layer's record, or null when `layer` is not a water-colour layer.
inline WaterColorLayer* as_watercolor_layer(FloaterRecord* layer)
{
    return layer != nullptr && layer->type == kFloaterWaterColor ? static_cast<WaterColorLayer*>(layer)
                                                                 : nullptr;
}

// ---- pigment words ----------------------------------------------------------

constexpr uint32_t kPigmentChannelMax = 1023;
constexpr uint32_t kPigmentChannelMask = 0x3FF;
constexpr int kPigmentRedShift = 20;
constexpr int kPigmentGreenShift = 10;

// Packs three densities, each clamped to 0 .. 1023.
constexpr uint32_t pack_pigment10(int32_t red, int32_t green, int32_t blue)
{
    auto clamp = [](int32_t d) { return uint32_t(d < 0 ? 0 : d > 1023 ? 1023 : d); };
    return clamp(red) << kPigmentRedShift | clamp(green) << kPigmentGreenShift | clamp(blue);
}
// The channels of a pigment word, through their 10-bit masks (so a word read
// from outside never yields a density above 1023).
constexpr uint32_t pigment_red(uint32_t word)
{
    return (word >> kPigmentRedShift) & kPigmentChannelMask;
}
constexpr uint32_t pigment_green(uint32_t word)
{
    return (word >> kPigmentGreenShift) & kPigmentChannelMask;
}
constexpr uint32_t pigment_blue(uint32_t word)
{
    return word & kPigmentChannelMask;
}
// Channel by channel sum of two pigment words, each clamped at 1023.
constexpr uint32_t pigment_add(uint32_t a, uint32_t b)
{
    return pack_pigment10(int32_t(pigment_red(a) + pigment_red(b)),
                          int32_t(pigment_green(a) + pigment_green(b)),
                          int32_t(pigment_blue(a) + pigment_blue(b)));
}

// ---- conversion tables ------------------------------------------------------

constexpr int kWaterColorDensityEntries = 256;
constexpr int kWaterColorColorEntries = 10000;
// The largest index the colour table is read at: two clamped channels.
constexpr int kWaterColorColorIndexMax = 2046;

// Density of an 8-bit colour channel value: entry 0 is 1024, entry v is
// trunc(-log10(v / 255) x 1024 / 3 + 0.5).
extern int16_t g_watercolor_density_table[kWaterColorDensityEntries];
// Colour channel of a density sum i: trunc(clamp(255 x 10^(-3i/1024), 0, 255) + 0.5).
extern uint8_t g_watercolor_color_table[kWaterColorColorEntries];
// Builds both tables on first use; true once they are built.
bool watercolor_tables_init();

// ---- scratch rows -----------------------------------------------------------

// Shared by every water-colour layer; grown on demand, never shrunk.
struct WaterColorRows {
    int16_t capacity = 0;      // pixels
    uint8_t* bytes = nullptr;  // one byte row
    uint32_t* words = nullptr; // first 32-bit row
    uint32_t* words2 = nullptr;
    float* floats = nullptr;
};
extern WaterColorRows g_watercolor_rows;

// Makes the rows at least `width` long. On failure the rows are freed, the
// capacity is 0, the out-of-memory alert shows, and the result is false.
bool watercolor_rows_alloc(int16_t width);
// Fits the rows to the layer's width, builds the tables, clears the float row
// and the first 32-bit row to 0 and sets the second 32-bit row to all ones.
bool watercolor_rows_reset(const FloaterRecord* layer);

// ---- layers ------------------------------------------------------------------

// Margin of a layer made over the whole picture, on every side.
constexpr int16_t kWaterColorMargin = 50;
// Script tokens.
constexpr int16_t kTokenCreateNewWaterColorLayer = 307;
constexpr int16_t kTokenDryWaterColorLayer = 321;
constexpr int16_t kTokenWetEntireWaterColorLayer = 322;
constexpr int16_t kTokenLoadBackgroundIntoWaterColorLayer = 323;
// (324, diffuse_water_color_layer, is media/watercolor_diffusion.h's kTokenDiffuseWaterColorLayer.)
// Commands.
constexpr int16_t kCommandDryWaterColorLayer = 117;
constexpr int16_t kCommandLiftCanvasToWaterColorLayer = 178;
constexpr int16_t kCommandWetEntireWaterColorLayer = 602;
constexpr int16_t kCommandWetPaint = 603;
// Layers palette icons: dry, and the first of the 14 icons a wet layer cycles through.
constexpr int16_t kWaterColorIconDry = 132;
constexpr int16_t kWaterColorIconWetFirst = 144;
constexpr int16_t kWaterColorIconWetCount = 14;

// True for a water-colour layer record.
inline bool is_watercolor_layer(const FloaterRecord* layer)
{
    return layer != nullptr && layer->type == kFloaterWaterColor;
}
// True for a water-colour layer that is not dry.
bool watercolor_layer_is_wet(const FloaterRecord* layer);

// A layer over the whole picture with a 50-pixel margin, named from string
// list 631, linked after the document's last layer and noted as added in a new
// undo step (label 307) once its four planes exist. Null (alert 11 on memory)
// without a document or when a plane cannot be made. In the brush creator's
// preview document an existing water-colour layer is returned instead.
WaterColorLayer* watercolor_layer_new(DocumentRecord* document);
// A bare, unlinked, unnamed layer for `rect` (document coordinates; the
// document's bounds when null), origin at its top-left corner, dry. The
// caller links it.
WaterColorLayer* watercolor_layer_new_for_rect(DocumentRecord* document, const OktRect* rect);
// "Wet Paint" and token 307: a new layer in the front document, selected
// (select_floater's last argument set exactly when `flag` is 0), recorded.
void watercolor_layer_create(int16_t flag);

// Renders the pigment of `rect` (layer coordinates; the layer's bounds when
// null) into the colour plane, saving the colour tiles under the wet
// rectangle first when `save_undo` is set. False only when the scratch rows
// cannot be had.
bool watercolor_render_rect(FloaterRecord* layer, const OktRect* rect, uint8_t save_undo);

// Command 117 and token 321: settles all wet pigment of the current layer.
void watercolor_dry_layer();
// Command 602 and token 322: lifts all settled pigment back into water.
void watercolor_wet_entire_layer();
// Command 178 and token 323: adds the canvas colours to the layer's dry
// pigment and whitens the canvas (a layer is created first when needed).
void watercolor_load_background(uint8_t with_undo);
// Replaces the layer by an image layer holding its colour; true when done.
bool watercolor_layer_convert(FloaterRecord* layer);

// Plane numbers of watercolor_save_plane_for_undo.
constexpr int16_t kWaterColorSaveColor = 0;
constexpr int16_t kWaterColorSaveWater = 1;
constexpr int16_t kWaterColorSaveWetPigment = 3;
constexpr int16_t kWaterColorSaveDryPigment = 4;
// Tile callback (brush/tile_driver.h): saves the visited tile of
// `visit.main_grid` into the newest undo record before it is written. The
// plane number is the int16_t `request.user` points at.
void watercolor_save_plane_for_undo(const TileVisitRequest& request, const TileVisit& visit);
// Saves every tile of one plane under `rect` (layer coordinates) through
// watercolor_save_plane_for_undo.
void watercolor_save_plane_under(FloaterRecord* layer, const OktRect& rect, int16_t plane);

// Refreshes the layer's icon in the layers palette (132 dry, else 144 to 157
// by the ticks); draws only when the icon changed.
void watercolor_layer_update_icon(FloaterRecord* layer);

// Binds the dispatcher rows of commands 117, 178, 602 and 603.
void bind_watercolor_layer_commands();

// Script handlers of tokens 307, 321, 322, 323 and 324.
uint8_t script_cmd_create_new_water_color_layer(ScriptOp op, Session* session, ScriptToken* header,
                                                ScriptContext context, int16_t flag);
uint8_t script_cmd_dry_water_color_layer(ScriptOp op, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t flag);
uint8_t script_cmd_wet_entire_water_color_layer(ScriptOp op, Session* session, ScriptToken* header,
                                                ScriptContext context, int16_t flag);
uint8_t script_cmd_load_background_into_water_color_layer(ScriptOp op, Session* session, ScriptToken* header,
                                                          ScriptContext context, int16_t flag);
uint8_t script_cmd_diffuse_water_color_layer(ScriptOp op, Session* session, ScriptToken* header,
                                             ScriptContext context, int16_t flag);
