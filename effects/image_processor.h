// effects/image_processor.h: the command behind "Soften", "Sharpen" and
// "Highpass": the three operations with one dialog each (534, 535, 536) and
// two apertures, the step-doubling blur engine (type 0, effects/
// blur_engine.h) or the elliptical aperture filter (type 1). Sharpen with
// type 0 may be limited to chosen colour channels. Undo steps 21, 20, 22;
// token 304 ("image_processor operation ... sharpen_blue ..."). User-
// interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct EffectFrame;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kImageProcessorToken = 304;
constexpr uint16_t kImageProcessorTokenFlags = 2;
constexpr uint16_t kImageProcessorRunFlags = 2;
constexpr int32_t kImageProcessorTokenLength = 30;
constexpr int16_t kImageProcessorSoften = 0;
constexpr int16_t kImageProcessorSharpen = 1;
constexpr int16_t kImageProcessorHighpass = 2;
constexpr int16_t kImageProcessorBlurEngine = 0;
constexpr int16_t kImageProcessorAperture = 1;
constexpr int16_t kImageProcessorItemAmount = 4;
constexpr int16_t kImageProcessorItemEngine = 5;
constexpr int16_t kImageProcessorItemAperture = 6;
constexpr int16_t kImageProcessorItemHighlight = 7;
constexpr int16_t kImageProcessorItemShadow = 8;
constexpr int16_t kImageProcessorItemRed = 9;         // 10 green, 11 blue
constexpr int16_t kImageProcessorProgressTitle = 608; // string of list 1
constexpr int16_t kImageProcessorAmountLabel = 159;   // strings of list 2
constexpr int16_t kImageProcessorHighlightLabel = 163;
constexpr int16_t kImageProcessorShadowLabel = 164;
constexpr float kImageProcessorMostAmount = 100.0f;

// The settings, shared by the three commands and kept for the whole run.
extern int16_t ip_operation;     // 0 soften, 1 sharpen, 2 highpass
extern int16_t ip_aperture_type; // 0 blur engine, 1 elliptical aperture
extern float ip_amount;          // the radius in pixels, 0 .. 100
extern float ip_highlight;       // 0 .. 1
extern float ip_shadow;          // 0 .. 1
extern uint8_t ip_sharpen_red, ip_sharpen_green, ip_sharpen_blue;
// Back to the values at start: 0, 0, 3.0, 1.0, 1.0, 1, 1, 1.
void image_processor_reset_settings();

// The dialog of an operation (534, 535, 536) and its undo step's label (21,
// 20, 22).
int16_t image_processor_dialog_id(int16_t operation);
int16_t image_processor_undo_label(int16_t operation);

// The command routine: the dialog of `operation` from the menu (from_script
// 0), the settings as they are from a script (1).
void image_processor(int16_t operation, uint8_t from_script);
// The operation over the frame's target within `rect`, with its undo step
// open (not preview) or into the open preview pane with the picture left
// exactly as it was (preview). False only when the aperture filter failed;
// a cancel leaves user_cancelled set.
uint8_t image_processor_apply(const EffectFrame& frame, const OktRect& rect, uint8_t preview);
// The dialog of ip_operation over the frame's target; true for OK with the
// settings stored, false with them as they were.
bool image_processor_dialog(const EffectFrame& frame);
// Binds the routine "focus_effect_dialog" (operation from the row).
void bind_image_processor_commands();
// Records token 304 from the settings.
void image_processor_record();
// The script handler of "image_processor".
uint8_t image_processor_command(ScriptOp operation, Session* session, ScriptToken* header,
                                ScriptContext context, int16_t keyword_flag);
