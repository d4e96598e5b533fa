// color/adjust_colors.h: Adjust Colors and Adjust Selected Colors.
//
// Both turn the hue and reshape the saturation and lightness of every pixel
// of the target in 12-bit HLS; the selected form does so only as far as a
// pixel's colour lies close to a chosen colour (the colour-closeness weights
// of color_mask.h). The strength may vary per pixel with a source ("using"):
// uniform, the paper grain, the image's or the clone source's luminance, or a
// channel of the document.
//
// The settings live for the program run. The two curve tables (and, for the
// selected form, the weight tables) live for one operation: allocated when
// the command starts, freed when it ends. Dialogs 137 and 138 preview into the
// effect preview pane; the script commands "adjust_colors" (token 110) and
// "adjust_selected_colors" (token 111) replay the settings. One undo step per
// run. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct ColorWeightTables;
struct FloaterRecord;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kAdjustColorsToken = 110;
constexpr int16_t kAdjustSelectedColorsToken = 111;
constexpr uint16_t kAdjustColorsTokenFlags = 2;
constexpr int32_t kAdjustColorsTokenLength = 22;         // header, three 16.16 values, using
constexpr int32_t kAdjustSelectedColorsTokenLength = 50; // header, nine 16.16 values, colour, using
constexpr int16_t kDialogAdjustColors = 137;
constexpr int16_t kDialogAdjustSelectedColors = 138;
constexpr int16_t kAdjustColorsUndoLabel = 110;
constexpr int16_t kAdjustSelectedColorsUndoLabel = 111;
constexpr int16_t kAdjustColorsProgressTitle = 252; // string list 1
constexpr int16_t kAdjustColorsNoMemory = 11;       // message of string list 1
constexpr int16_t kMenuAdjustColorsUsing = 121;
constexpr int16_t kMenuAdjustSelectedColorsUsing = 122;
// Slider labels, string list 2.
constexpr int16_t kAdjustHueShiftLabel = 78;
constexpr int16_t kAdjustSaturationLabel = 79;
constexpr int16_t kAdjustValueLabel = 80;
// Describe labels of the script parameters.
constexpr int16_t kAdjustHueShiftParam = 222;
constexpr int16_t kAdjustSaturationParam = 223;
constexpr int16_t kAdjustValueParam = 224;

// Slider ranges, 16.16: the hue shift is a fraction of a full turn, the
// saturation and value limit is about ln 1/4.
constexpr OktFixed kAdjustHueShiftLimit = 32768;
constexpr OktFixed kAdjustSaturationLimit = 90832;

// Where the strength comes from ("using"); 6 and above name channel
// (using - 5) of the document's channel list. 0, 5, a missing channel, and 4
// without a clone source act as uniform.
constexpr int16_t kAdjustUniform = 1;
constexpr int16_t kAdjustPaperGrain = 2;
constexpr int16_t kAdjustImageLuminance = 3;
constexpr int16_t kAdjustCloneLuminance = 4;
constexpr int16_t kAdjustChannel = 5; // what a valid channel source becomes inside a run
constexpr int16_t kAdjustFirstChannel = 6;

constexpr int32_t kAdjustCurveEntries = 4096;

struct AdjustColorsSettings {
    double hue_shift = 0.0;  // -0.5 .. 0.5 of a full turn
    double saturation = 0.0; // -1.386 .. 1.386
    double value = 0.0;      // the same range; acts on the lightness
    int16_t using_source = kAdjustUniform;
};

struct AdjustSelectedColorsSettings {
    double hue_shift = 0.0;
    double saturation = 0.0;
    double value = 0.0;
    double hue_extent = 0.2; // extents 0 .. 2, feathers 0 .. 1 (a fraction of the extent)
    double hue_feather = 0.1;
    double saturation_extent = 1.0;
    double saturation_feather = 0.5;
    double lightness_extent = 1.0;
    double lightness_feather = 0.5;
    int16_t using_source = kAdjustUniform;
    uint32_t selection_color = 0; // 0x00RRGGBB
};

AdjustColorsSettings& adjust_colors_settings();
AdjustSelectedColorsSettings& adjust_selected_colors_settings();

// The slider values of the operation under way: the settings x 65536,
// rounded. The curve builders read them.
struct AdjustSliderValues {
    OktFixed hue_shift = 0;
    OktFixed saturation = 0;
    OktFixed value = 0;
};
AdjustSliderValues& adjust_slider_values();

// The two curves of one operation, each 4096 entries 0..4095.
struct AdjustCurves {
    uint16_t saturation[kAdjustCurveEntries];
    uint16_t lightness[kAdjustCurveEntries];
};
// Allocates the operation's curves (identity); false when memory is short.
[[nodiscard]] bool adjust_alloc_curves();
void adjust_free_curves();
// The operation's curves, or null outside an operation.
AdjustCurves* adjust_curves();

// The curves as pure functions of a slider value (16.16, clamped to
// -90832..90832 first): saturation reduces linearly to grey below 0 and
// follows a power curve above; lightness is a power curve both ways.
void adjust_saturation_curve(OktFixed v, uint16_t* curve);
void adjust_lightness_curve(OktFixed v, uint16_t* curve);
// The operation's curves from the slider values; nothing without curves.
void adjust_build_saturation_curve();
void adjust_build_lightness_curve();
void adjust_identity_curves();

// The using value a run works with: 0, 5, a channel that does not exist, and
// 4 while there is no clone source give 1.
int16_t adjust_validate_using(int16_t using_source);

// The hue step of a hue shift slider value: at most 65535, may be negative.
int32_t adjust_hue_shift_step(OktFixed hue_shift);

// One row adjusted in place (the top bytes kept). `source` null means
// uniform; otherwise one strength byte per pixel. `weights` null adjusts
// every pixel fully; otherwise each pixel is mixed from its unadjusted colour
// toward the adjusted one by its closeness weight.
void adjust_colors_row(uint32_t* row, const uint8_t* source, int32_t count, int32_t shift,
                       const AdjustCurves& curves, const ColorWeightTables* weights);

// The row engines over `rect` (top, left, bottom, right in the layer's own
// coordinates) of `layer`. `blend` mixes each adjusted row with the
// unadjusted one through the selection. In preview they work on the effect
// preview's copy of the source and compose the pane. False when they stopped
// without finishing: no curves or rows (message 11), a channel that cannot
// give a strength, or the user cancelled (the step is then taken back).
bool adjust_colors_apply(FloaterRecord* layer, const OktRect& rect, int16_t using_source, uint8_t blend,
                         uint8_t preview);
bool adjust_selected_colors_apply(FloaterRecord* layer, const OktRect& rect, int16_t using_source,
                                  uint8_t blend, uint8_t preview);

// Converts the selected-colours settings into 12-bit extents and feathers and
// builds the weight tables around the selection colour.
void adjust_selected_set_weights();

// The commands: with `without_dialog` set they run on the stored settings.
void adjust_colors(uint8_t without_dialog);
void adjust_selected_colors(uint8_t without_dialog);

// Record tokens 110 and 111 from the settings.
void adjust_colors_record();
void adjust_selected_colors_record();

// The script handlers of "adjust_colors" and "adjust_selected_colors".
uint8_t adjust_colors_command(ScriptOp operation, Session* session, ScriptToken* header,
                              ScriptContext context, int16_t keyword_flag);
uint8_t adjust_selected_colors_command(ScriptOp operation, Session* session, ScriptToken* header,
                                       ScriptContext context, int16_t keyword_flag);

// Binds the routines "adjust_colors" and "adjust_selected_colors".
void bind_adjust_colors_commands();
