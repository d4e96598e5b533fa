// effects/express_texture.h: Express Texture, every pixel turned into a grey
// level from its own luminance and a texture value of a chosen source (the
// paper grain, the image's luminance, the clone source's, or a channel;
// effects/screen_sources.h) through a threshold, a texture weight and a
// contrast. On the effect frame: dialog 22 with its preview, three sliders
// and the source pop-up (menu 123), undo step 149, token 149. With a mask
// channel current the level goes into the mask, with a layer's
// transparency into its transparency. User-interface thread only.
#pragma once
#include <cstdint>

struct EffectFrame;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kExpressTextureToken = 149; // also the undo step's label
constexpr uint16_t kExpressTextureTokenFlags = 2;
constexpr int32_t kExpressTextureTokenLength = 46; // a word and three extendeds
constexpr int16_t kDialogExpressTexture = 22;
constexpr int16_t kExpressTextureItemThresh1 = 4;
constexpr int16_t kExpressTextureItemThresh2 = 5;
constexpr int16_t kExpressTextureItemContrast = 6;
constexpr int16_t kExpressTextureItemUsingLabel = 7;
constexpr int16_t kExpressTextureItemUsing = 8;
constexpr int16_t kExpressTextureUsingMenu = 123;
constexpr int16_t kExpressTextureThresh1Label = 97; // strings of list 2
constexpr int16_t kExpressTextureThresh2Label = 98;
constexpr int16_t kExpressTextureContrastLabel = 99;
constexpr int16_t kExpressTextureThresh1Param = 180; // labels of list 24
constexpr int16_t kExpressTextureThresh2Param = 181;
constexpr int16_t kExpressTextureContrastParam = 182;
constexpr double kExpressTextureMost = 4.0; // of each of the three values

struct ExpressTextureSettings {
    int16_t using_source = 1;
    double thresh1 = 1.1;
    double thresh2 = 0.8;
    double contrast = 3.0;
};
ExpressTextureSettings& express_texture_settings();

// The integers of one run: t1 = trunc(255 x thresh1 + 0.5),
// k2 = trunc(65536 x thresh2 + 0.5), k3 = trunc(65536 x contrast^2 + 0.5).
struct ExpressTextureConstants {
    int32_t t1 = 0, k2 = 0, k3 = 0;
};
ExpressTextureConstants express_texture_constants(const ExpressTextureSettings& s);
// The level of texture value `t` over `base` (a luminance, a mask value or
// a transparency): ((((t x k2) >> 16) + base - t1) x k3 >> 16) + 128,
// shifts arithmetic, clamped to 0..255.
uint8_t express_texture_level(uint32_t t, uint32_t base, const ExpressTextureConstants& k);

// The command routine of "Express Texture": dialog 22 from the menu
// (from_script 0), the settings as they are from a script (1). A source
// that names nothing (4, or a channel that is missing or holds no values)
// changes and records nothing.
void express_texture_dialog(uint8_t from_script);
// Dialog 22 over the frame's target; true for OK with the settings stored.
bool express_texture_run_dialog(const EffectFrame& frame);
// The frame's rows with the current settings into the open preview pane.
void express_texture_preview(const EffectFrame& frame);
// Token 149 of `s` into `session`, or into every open recording with none.
bool express_texture_put(Session* session, const ExpressTextureSettings& s);
// Records token 149 with the current settings.
void express_texture_record();
// The script handler of "express_texture".
uint8_t express_texture_command(ScriptOp operation, Session* session, ScriptToken* header,
                                ScriptContext context, int16_t keyword_flag);
// Binds the routine "express_texture_dialog" (the menu's Express Texture).
void bind_express_texture_commands();
