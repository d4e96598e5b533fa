// raster/color_overlay.h: laying the primary colour over the current layer or
// the canvas, with a per-pixel strength from a uniform value, the paper
// grain, the image's or the clone source's luminance, or a mask channel.
//
// The settings live for the run and keep what the last dialog, script or
// replay set. The dialog (17) previews into the effect preview pane; the
// script command "color_overlay" (token 18) replays the settings. One undo
// step per run. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct FloaterRecord;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kColorOverlayToken = 18;
constexpr uint16_t kColorOverlayTokenFlags = 2;
constexpr int32_t kColorOverlayTokenLength = 24; // header, a 12-byte real, two words
constexpr int16_t kDialogColorOverlay = 17;
constexpr int16_t kColorOverlayUndoLabel = 18;
constexpr int16_t kColorOverlayProgressTitle = 46; // string list 1
constexpr int16_t kColorOverlayNoMemory = 11;      // message of string list 1
constexpr int16_t kMenuColorOverlayUsing = 121;
constexpr int16_t kColorOverlayOpacityLabel = 59; // string list 2
constexpr int16_t kColorOverlayOpacityParam = 62; // describe labels
constexpr int16_t kColorOverlayModelParam = 63;

// Where the strength comes from ("using").
constexpr int16_t kOverlayUniform = 1;
constexpr int16_t kOverlayPaperGrain = 2;
constexpr int16_t kOverlayImageLuminance = 3;
constexpr int16_t kOverlayCloneLuminance = 4;
constexpr int16_t kOverlayNothing = 5;      // names no source
constexpr int16_t kOverlayFirstChannel = 6; // channel using - 5 of the channel list

// How the colour is mixed ("model").
constexpr int16_t kOverlayTableBlend = 0; // mix_colors_linear
constexpr int16_t kOverlayDithered = 1;   // mix_colors_dithered, or mix_colors_away when negative

struct ColorOverlaySettings {
    double opacity = 1.0; // -1 .. 1 from the dialog, 0 .. 1 from the text form
    int16_t using_source = kOverlayPaperGrain;
    int16_t model = kOverlayTableBlend;
    OktFixed slider_value = 0;           // the dialog slider, opacity x 65536 rounded
    uint8_t blend_through_selection = 0; // set per run
};
ColorOverlaySettings& color_overlay_settings();

// The 16-bit strength of an opacity: trunc(|opacity| x 65536 + 0.5) limited
// to 0xFFFF; `negative` is set for an opacity below 0.
uint16_t color_overlay_strength(double opacity, bool* negative);
// One row mixed in place toward `color` (top bytes kept): with a null
// coverage every pixel by `strength`, otherwise by (coverage x strength +
// 127) / 255.
void color_overlay_mix_row(uint32_t* row, const uint8_t* coverage, int32_t count, uint32_t color,
                           uint16_t strength, int16_t model, bool negative);

// Overlays primary_color on `rect` (top, left, bottom, right in layer
// pixels) of `layer` with the current opacity and model. In preview it
// works on the effect preview's source copy instead and composes the pane.
// False when it stopped without finishing: no row buffer (message 11), a
// source that names nothing (using 5, a missing channel or one of another
// kind), or the user cancelled (the step is then taken back).
bool color_overlay_render(FloaterRecord* layer, const OktRect& rect, int16_t using_source,
                          uint8_t blend_through_selection, uint8_t preview);
// Runs dialog 17, or with `replaying` applies the current settings directly.
void color_overlay_dialog(uint8_t replaying);
// The preview pane's callback: 3 draws the preview, 4 keeps the slider in step.
void color_overlay_preview_proc(int16_t message);
// The slider's action: takes the slider value as the opacity and redraws.
void color_overlay_apply();
// Records token 18 with the current settings.
void record_color_overlay();
// The script handler of "color_overlay".
uint8_t script_color_overlay(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag);
// Binds the routine "color_overlay_dialog".
void bind_color_overlay_commands();
