// color/negative.h: the Negative command.
//
// Inverts the operation area of the front picture: the colours of the canvas
// or the current image layer (xor 0x00FFFFFF), the layer's transparency when
// it is the current channel (xor 0xFF000000), or a mask channel's values. One
// undo step (label 24) in the colour commands' frame; records "negative"
// (token 24, no parameters). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct FloaterRecord;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kNegativeToken = 24;
constexpr uint16_t kNegativeTokenFlags = 2; // needs a picture
constexpr int32_t kNegativeTokenLength = 8;
constexpr int16_t kNegativeUndoLabel = 24;
constexpr int16_t kNegativeProgressTitle = 172; // string list 1
constexpr uint32_t kNegativeColorBits = 0x00FFFFFFu;
constexpr uint32_t kNegativeTopBits = 0xFF000000u;

// Every word of the row xor `bits`.
void negative_row(uint32_t* row, int32_t count, uint32_t bits);

// The command: nothing without a front document or on a group.
void negative();
// Inverts `rect` (target coordinates) of `target`, which is the front
// document or its current floater, as its current channel says, mixing
// through the selection when `blend`; the undo step must be open. False when
// memory ran out (message 11) or the user cancelled (the change is taken back
// and the abort latch cleared).
bool negative_rows(FloaterRecord* target, const OktRect& rect, uint8_t blend);
// The script handler of "negative".
uint8_t negative_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t keyword_flag);
// Binds the routine of the command table's "negative".
void bind_negative_commands();
