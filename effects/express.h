// effects/express.h: Express In Image, every pixel's colour replaced by the
// current gradation's colour at the pixel's luminance, shifted along the
// gradation by a bias, on the effect frame: dialog 38 with its preview and
// bias slider, undo step 148, token 148 ("new_express_in_image bias B").
// The colour plane always changes, whatever channel is current.
// User-interface thread only.
#pragma once
#include <cstdint>

struct EffectFrame;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kExpressInImageToken = 148; // also the undo step's label
constexpr uint16_t kExpressInImageTokenFlags = 2;
constexpr int32_t kExpressInImageTokenLength = 20; // header, one extended
constexpr int16_t kDialogExpressInImage = 38;
constexpr int16_t kExpressInImageItemBias = 4;
constexpr int16_t kExpressProgressTitle = 112; // string of list 1
constexpr int16_t kExpressBiasLabel = 101;     // string of list 2
constexpr int16_t kExpressBiasParamLabel = 134;

// The bias along the gradation, 0.0 to 1.0 (0 at start).
extern double express_in_image_bias;

// The ramp entry (0 to 4096) of a pixel's luminance shifted by `offset`
// (16.16 of the bias): L = (30 r + 59 g + 11 b) x 65536 div 25500, moved by
// the offset modulo 65536 when it is not 0, then divided by 16.
uint32_t express_ramp_index(uint32_t pixel, uint32_t offset);
// The command routine of "Express In Image": the gradation made and its
// ramp built, dialog 38 from the menu (from_script 0), the bias as it is
// from a script (1).
void express_in_image(uint8_t from_script);
// Dialog 38 over the frame's target; true for OK with the bias stored.
bool express_in_image_dialog(const EffectFrame& frame);
// The frame's rows through the ramp with the current bias, into the open
// preview pane.
void express_in_image_preview(const EffectFrame& frame);
// Records token 148 with the bias.
void express_in_image_record();
// The script handler of "new_express_in_image".
uint8_t new_express_in_image_command(ScriptOp operation, Session* session, ScriptToken* header,
                                     ScriptContext context, int16_t keyword_flag);
// Binds the routine "express_in_image" (the menu's Express In Image).
void bind_express_commands();
