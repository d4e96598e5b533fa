// shapes/vector/shape_edit_commands.h: the script commands of shape editing
// and the recorders the editing operations call once a change is complete.
//
//     curve_move fromx  1.00000 fromy  2.00000 tox  3.00000 toy  4.00000
//     control_point_wing_change delta_x  1.00000 delta_y  0.00000 corner 0 preserve 1 size 12
//       string_data  <the handle's reference, 64 characters a line>
//
// Tokens: the header {id, 0, total length} and the payload items big-endian,
// fixed values as i32 16.16, fractions as i32 2.30 (rotate_shapes' matrix),
// switches as u16 0 or 1. Each token's length is its table's exactly before
// a payload item is read; control_point_wing_change is 22 bytes plus the
// reference's size (at most 100,000,000). A switch read from a token or a
// line is stored as 0 or 1. shape_fill_color and shape_stroke_color (207,
// 208) live in shape_color_tokens.h. User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"
#include "toolkit/fixed_point.h"

struct ShapeRecord;

constexpr int16_t kTokenMakeCompoundPath = 173;
constexpr int16_t kTokenReleaseCompoundPaths = 174;
constexpr int16_t kTokenPenPoint = 189;
constexpr int16_t kTokenControlPointWingChange = 191;
constexpr int16_t kTokenDeleteBack = 192;
constexpr int16_t kTokenCurveMove = 193;
constexpr int16_t kTokenCornerClick = 194;
constexpr int16_t kTokenControlPointMove = 196;
constexpr int16_t kTokenDeleteControlPoints = 197;
constexpr int16_t kTokenControlPointAdd = 198;
constexpr int16_t kTokenControlPointSub = 199;
constexpr int16_t kTokenScissorsClick = 200;
constexpr int16_t kTokenJoin = 201;
constexpr int16_t kTokenDuplicateShapes = 202;
constexpr int16_t kTokenAdjustShapeHandles = 203;
constexpr int16_t kTokenRotateShapes = 204;
constexpr int16_t kTokenSkewShapes = 205;
constexpr int16_t kTokenAveragePoints = 206;

// control_point_wing_change: the fixed part of its length and its largest reference.
constexpr int32_t kWingChangeLeast = 22;
constexpr int32_t kWingChangeReferenceMax = 100000000;
// Reference kinds: the handle leaving the point, the handle arriving at the next one.
constexpr int16_t kWingFirstHandle = 2;
constexpr int16_t kWingSecondHandle = 3;

// The handler of the command with token `Token` (one of the ids above but
// 191): one handler per keyword, as the registry wants.
template <int16_t Token>
uint8_t shape_edit_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t keyword_flag);
uint8_t control_point_wing_change_command(ScriptOp op, Session* session, ScriptToken* header,
                                          ScriptContext context, int16_t keyword_flag);

// ---- the recorders: each writes its token to every open recording

void record_curve_move(FixedPoint from, FixedPoint to);
void record_control_point_move(FixedPoint delta);
void record_join();
void record_make_compound_path();
void record_release_compound_paths();
void record_delete_control_points(bool sever);
void record_duplicate_shapes();
void record_average_points(bool x, bool y);
void record_pen_point(FixedPoint p1, FixedPoint p2);
// The handle (kWingFirstHandle or kWingSecondHandle) of point `index` of
// the outline, dragged by `delta`; nothing is recorded when no reference to
// the handle can be made.
void record_control_point_wing_change(ShapeRecord* outline, int16_t index, int16_t kind, bool corner,
                                      bool preserve, FixedPoint delta);
void record_delete_back();
void record_adjust_shape_handles(bool x_apply, bool y_apply, int32_t x_factor, int32_t y_factor,
                                 FixedPoint anchor);
// The matrix as 2.30 fractions xx, xy, yx, yy.
void record_rotate_shapes(const int32_t matrix[4], FixedPoint anchor);
// The matrix as 16.16 values xx, xy, yx, yy.
void record_skew_shapes(const int32_t matrix[4], FixedPoint anchor);
void record_scissors_click(FixedPoint at);
void record_control_point_add(FixedPoint at);
void record_control_point_sub(FixedPoint at);
void record_corner_click(FixedPoint start, FixedPoint end);

// What a replayed control_point_wing_change does to the handle of point
// `index` (kind 2 or 3) of the outline: the opposite handle follows unless
// the point is a corner (after `corner` toggled it), keeping its length
// with `preserve`, else mirrored. One undo step (label 191); the point
// selection is cleared and the point and handle marked. False, nothing
// changed, when the index is not below the outline's count or the kind is
// neither.
bool apply_wing_change(ShapeRecord* outline, int32_t index, int16_t kind, bool corner, bool preserve,
                       FixedPoint delta);
