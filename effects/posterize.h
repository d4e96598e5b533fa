// effects/posterize.h: Posterize, every colour byte (or the layer's
// transparency, or a mask channel's value) reduced to a number of evenly
// spaced levels, on the effect frame: dialog 68 with its preview, undo step
// 23, token 23 ("posterize levels N"). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct EffectFrame;
struct FloaterRecord;
struct OktDialogRecord;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kPosterizeToken = 23; // also the undo step's label
constexpr uint16_t kPosterizeTokenFlags = 2;
constexpr int32_t kPosterizeTokenLength = 10;
constexpr int16_t kDialogPosterize = 68;
constexpr int16_t kPosterizeItemLevels = 4;
constexpr int16_t kPosterizeProgressTitle = 168; // string of list 1
constexpr int16_t kPosterizeAlertList = 10;
constexpr int16_t kPosterizeTooFewAlert = 15;
constexpr int16_t kPosterizeTooManyAlert = 16;
constexpr int16_t kPosterizeParamLabel = 232;
constexpr int16_t kPosterizeDialogMinimum = 2;
constexpr int16_t kPosterizeDialogMaximum = 128;
constexpr int16_t kPosterizeTextMinimum = 1;
constexpr int16_t kPosterizeTextMaximum = 255;

// The number of levels (8 at start), kept for the rest of the run.
extern int16_t posterize_levels;

// Entry i = ((i x L) div 256) x 255 div (L - 1); a level count below 2 is
// taken as 2 (one level has no spacing), above 256 as 256.
void posterize_build_table(uint8_t table[256], int16_t levels);
// The row loop of the frame over `rect` of `frame`'s target with the level
// mapping: the colour bytes, or the top byte for the transparency channel.
// With `preview` the rows go into the open preview pane instead.
void posterize_apply(const EffectFrame& frame, int16_t levels, uint8_t preview);
// The command routine of "Posterize": dialog 68 from the menu
// (from_script 0), posterize_levels as they are from a script (1).
void posterize(uint8_t from_script);
// Dialog 68 over the frame's target; true for OK with the levels stored.
bool posterize_dialog(const EffectFrame& frame);
// Records token 23 with posterize_levels.
void posterize_record();
// The script handler of "posterize".
uint8_t posterize_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t keyword_flag);
// Binds the routine "posterize".
void bind_posterize_commands();
