// mosaic/clone_point_tokens.h: the script tokens that place and move the
// clone points, so that a recorded clone stroke replays from the points it
// was painted with.
//
// Payloads (big-endian, after the 8-byte header), image coordinates in 16.16
// as the click or the drag kept them:
// - clone_click (254), clone_src_add (277), clone_dest_add (278): h, v
//   (32-bit each; total length 16). "clone_click h %.5f v %.5f": the text
//   holds the 16.16 values to five places, which read back to the same
//   values.
// - clone_move (286): list (i16: 0 the source points, 1 the destination
//   points), index (i16, 0 to 3), then the point's new h and v (total 20).
//   "clone_move list %d index %d h %.5f v %.5f".
// Coordinates are held to the 16-bit image range, the list and the index to
// theirs; a token of another length is refused. Playing 254 and 277 places a
// source point, 278 a destination point, as a click does; 286 moves the
// point as its drag does (an index the list does not hold changes nothing).
// User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"
#include "toolkit/fixed_point.h"

constexpr int16_t kTokenCloneClick = 254;
constexpr int16_t kTokenCloneSourceAdd = 277;
constexpr int16_t kTokenCloneDestinationAdd = 278;
constexpr int16_t kTokenCloneMove = 286;
constexpr int32_t kClonePointTokenLength = 16;
constexpr int32_t kCloneMoveTokenLength = 20;
// The 16-bit image range in 16.16.
constexpr int32_t kClonePointFixedMinimum = -32768 * 65536;
constexpr int32_t kClonePointFixedMaximum = 32767 * 65536;

// Records a placed point (token 254, 277 or 278) or a moved one (286).
void record_clone_point(int16_t token, FixedPoint image);
void record_clone_move(bool source, int16_t index, FixedPoint image);

uint8_t script_cmd_clone_click(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t keyword_flag);
uint8_t script_cmd_clone_src_add(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t keyword_flag);
uint8_t script_cmd_clone_dest_add(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t keyword_flag);
uint8_t script_cmd_clone_move(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t keyword_flag);
