// color/color_mask.h: Color Mask and Color Select, which make a new mask
// channel or the selection from how close each pixel's colour lies to a
// chosen colour in hue, saturation and lightness, and the colour-closeness
// weight tables they share with Adjust Selected Colors.
//
// Closeness is measured separately on the three 12-bit HLS components
// (rgb_to_hls12), each with an extent and a feather (a fraction of the
// extent); a pixel's membership is the product of its three weights. Both
// commands run in dialog 139 with a live preview, or without a dialog from
// the script commands "color_mask" and "color_select" (token 109). One undo
// step per run. User-interface thread only.
#pragma once
#include <array>
#include <cstdint>

#include "platform/okt_types.h"

struct FloaterRecord;
struct HLS12;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kColorMaskToken = 109;
constexpr uint16_t kColorMaskTokenFlags = 2;
constexpr int32_t kColorMaskTokenLength = 38;   // header, six 16.16 values, the colour, invert
constexpr int16_t kColorMaskTokenAuxMask = 1;   // "color_mask"
constexpr int16_t kColorMaskTokenAuxSelect = 0; // "color_select"
constexpr int16_t kDialogColorMask = 139;
constexpr int16_t kCommandColorMask = 66;
constexpr int16_t kCommandColorSelect = 68;
constexpr int16_t kColorMaskTitleList = 400;     // string list of the dialog titles
constexpr int16_t kColorMaskTitleMask = 64;      // "Color Mask"
constexpr int16_t kColorMaskTitleSelect = 65;    // "Color Select"
constexpr int16_t kColorMaskProgressTitle = 356; // string list 1
constexpr int16_t kColorMaskNoMemory = 11;       // message of string list 1
constexpr int16_t kColorMaskUndoLabel = 109;     // the selection's undo step
constexpr int16_t kColorMaskNewMaskUndoKind = 33;
constexpr int16_t kColorMaskNewMaskUndoLabel = 269;
constexpr int16_t kColorMaskUndoFailedAlert = 249;
// Slider labels (string list 2), in item order 4..9.
constexpr int16_t kColorMaskHueExtentLabel = 81;
constexpr int16_t kColorMaskHueFeatherLabel = 94;
constexpr int16_t kColorMaskSatExtentLabel = 82;
constexpr int16_t kColorMaskSatFeatherLabel = 95;
constexpr int16_t kColorMaskLightExtentLabel = 83;
constexpr int16_t kColorMaskLightFeatherLabel = 96;
// Describe labels: the six sliders 214..219, the colour 220, invert 221.
constexpr int16_t kColorMaskFirstSliderParam = 214;
constexpr int16_t kColorMaskColorParam = 220;
constexpr int16_t kColorMaskInvertParam = 221;

// The colour the preview shows masked pixels in ("Mask Color", red).
constexpr uint32_t kColorMaskDisplayColor = 0x00FF0000;

// Dialog 139's items.
constexpr int16_t kColorMaskItemOk = 1;
constexpr int16_t kColorMaskItemCancel = 2;
constexpr int16_t kColorMaskItemPreview = 3;
constexpr int16_t kColorMaskItemHueExtent = 4;
constexpr int16_t kColorMaskItemHueFeather = 5;
constexpr int16_t kColorMaskItemSatExtent = 6;
constexpr int16_t kColorMaskItemSatFeather = 7;
constexpr int16_t kColorMaskItemLightExtent = 8;
constexpr int16_t kColorMaskItemLightFeather = 9;
constexpr int16_t kColorMaskItemInvert = 10;

// ---- The colour-closeness weights

constexpr int32_t kColorWeightEntries = 4096; // indexed by a 12-bit component
constexpr int32_t kColorWeightFull = 65536;   // 1.0 in 16.16

// Weights in 16.16 (65536 = full weight) indexed by a pixel's 12-bit hue,
// saturation and lightness. One set exists at a time, allocated when an
// operation starts and freed when it ends.
struct ColorWeightTables {
    std::array<int32_t, kColorWeightEntries> hue{};
    std::array<int32_t, kColorWeightEntries> saturation{};
    std::array<int32_t, kColorWeightEntries> lightness{};
};

// The allocated set, or null outside an operation.
ColorWeightTables* color_weight_tables();
// Allocates the set (a second call keeps the first); false when memory is short.
bool alloc_color_weights();
void free_color_weights();

// An extent and feather as 16.16 numbers in 12-bit units:
// extent12 = e x 4095 >> 16, feather12 = OktFixMul(f, e) x 4095 >> 16.
struct ColorWeightParams12 {
    int16_t extent = 0, feather = 0;
};
ColorWeightParams12 color_weight_params12(OktFixed extent, OktFixed feather);

// The weight of a distance d with extent a and feather b (12-bit units,
// compared as signed 16-bit numbers): 0 beyond a + b, 65536 inside a - b,
// the smooth step 2t^3 - 3t^2 + 1 between. A feather of 0 gives 65536 up to
// and at the extent and 0 beyond it.
int32_t color_weight_of_distance(int16_t d, int16_t a, int16_t b);

// Fills the allocated set for `color` (0x00RRGGBB); all six in 12-bit units.
// The hue distance wraps around the circle (-2047..2048). Nothing happens
// when no set is allocated.
void build_color_weights(uint32_t color, int16_t hue_extent, int16_t hue_feather, int16_t sat_extent,
                         int16_t sat_feather, int16_t light_extent, int16_t light_feather);
// OktFixMul(OktFixMul(hue[h], saturation[s]), lightness[l]).
int32_t color_weight_membership(const ColorWeightTables& tables, const HLS12& hls);

// ---- Color Mask and Color Select

// Kept for the program run. Extents 0..2, feathers 0..1 (a fraction of the
// extent).
struct ColorMaskSettings {
    double hue_extent = 0.2, hue_feather = 1.0;
    double sat_extent = 1.0, sat_feather = 1.0;
    double light_extent = 1.0, light_feather = 1.0;
    bool invert = false;
    uint32_t color = 0; // the selection colour, 0x00RRGGBB
};
ColorMaskSettings& color_mask_settings();

// The mask byte of a membership w: min(65536 - w, 65535) >> 8 (a matching
// colour 0, a far one 255), or with `invert` min(w, 65535) >> 8.
uint8_t color_mask_byte(int32_t membership, bool invert);
// One row's mask bytes from its pixels through the allocated tables. With
// `keep_transparent` (a layer) a byte is at least the pixel's top byte.
void color_mask_row(const uint32_t* pixels, int32_t count, const ColorWeightTables& tables, bool invert,
                    bool keep_transparent, uint8_t* mask);

// Converts the settings and the selection colour and builds the weights.
void color_mask_set_weights();
// The row engine over `rect` (top, left, bottom, right in the record's
// coordinates) of `layer` (null: the canvas). With `make_selection` the mask
// goes into the selection, else into the current mask channel when it is
// one, else into the selection. In preview it works on the effect preview's
// source copy and composes the pane. False when it stopped without
// finishing: no tables or no rows (message 11) or the user cancelled (the
// abort latch then set); the caller takes back what its step holds.
bool color_mask_apply(FloaterRecord* layer, const OktRect& rect, uint8_t make_selection, uint8_t preview);
// "Color Mask" is (0, 0), "Color Select" (0, 1); the script runs (1, flag).
void color_mask_dialog(uint8_t without_dialog, uint8_t make_selection);
// Records token 109 with the current settings.
void color_mask_record(uint8_t make_selection);
// The script handler of "color_mask" and "color_select".
uint8_t color_mask_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t keyword_flag);
// Binds the routine "color_mask_dialog" (commands 66 and 68).
void bind_color_mask_commands();
