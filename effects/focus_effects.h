// effects/focus_effects.h: soften, highpass, sharpen and motion blur on the
// aperture filter.
//
// "Motion Blur" runs from the menu through dialog 103 (radius, angle and
// thinness sliders beside the preview) and from its token 9; soften (21),
// highpass (22) and sharpen (20) are reached only from scripts, with no
// dialog. Each opens one undo step labelled with its token id, records its
// token after a finished run, and grows a layer's area where the blur may
// spread past it. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct EffectFrame;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kSharpenToken = 20;
constexpr int16_t kSoftenToken = 21;
constexpr int16_t kHighpassToken = 22;
constexpr int16_t kMotionBlurToken = 9;
constexpr uint16_t kFocusTokenFlags = 2;
constexpr int16_t kDialogFocus = 103;
constexpr int16_t kFocusItemPreview = 3;
constexpr int16_t kFocusItemRadius = 4;
constexpr int16_t kFocusItemAngle = 5;
constexpr int16_t kFocusItemThinness = 6;
// Slider labels of string list 2.
constexpr int16_t kFocusRadiusLabel = 56;
constexpr int16_t kFocusAngleLabel = 67;
constexpr int16_t kFocusThinnessLabel = 68;

// The settings (never saved). Soften, highpass and sharpen are loaded from
// their token before every run.
extern float soften_radius;
extern float highpass_radius;
extern float sharpen_radius, sharpen_highlight, sharpen_shadow;
extern float motion_blur_radius, motion_blur_angle, motion_blur_thinness; // 10, 0, 0.1 at start

// The command routines: the three script-only effects run from their
// settings; motion_blur opens dialog 103 from the menu (from_script 0).
void soften_effect(uint8_t from_script);
void highpass_effect(uint8_t from_script);
void sharpen_effect(uint8_t from_script);
void motion_blur(uint8_t from_script);

// Dialog 103 over `frame`: true for OK with the three values stored;
// Cancel restores the settings as they were when it opened.
bool focus_dialog(const EffectFrame& frame, float* radius, float* angle, float* thinness,
                  uint8_t blend_with_selection);

// Record each token from the current settings.
void soften_record();
void highpass_record();
void sharpen_record();
void motion_blur_record();

// The script handlers.
uint8_t soften_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                       int16_t keyword_flag);
uint8_t highpass_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t keyword_flag);
uint8_t sharpen_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t keyword_flag);
uint8_t motion_blur_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t keyword_flag);

// Binds "motion_blur".
void bind_focus_effects_commands();
