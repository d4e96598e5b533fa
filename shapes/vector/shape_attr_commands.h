// shapes/vector/shape_attr_commands.h: the script commands that carry shape
// attributes, and the default shape's attributes they and the shape
// preferences set.
//
//     set_shape_attr recordlist 0 0 1 0 0 0 0 0 0 0 0 0 1      token 214
//     stroke_width  2.5
//     shape_name "Outline"
//     end_shape_attributes
//
// Token 214: the header {214, 0, 34 + items}, thirteen u16 presence flags in
// the attribute order of the working set, then each present attribute's
// item (u16 switches, cap and join; u32 colours 0x00RRGGBB; i32 16.16
// width, opacities, miter limit and flatness; the name a counted string
// padded to an even size). Token 227 (set_def_shape_attr, 46 bytes, needs
// no open picture) carries all twelve numeric attributes in that order,
// without flags. Opacities travel as 16.16 (0 to 0x10000) and come back as
// the stored u16 (full opacity 0x0000FFFF).
#pragma once
#include <cstdint>

#include "script/script_registry.h"

struct ShapePrefs;

constexpr int16_t kTokenSetShapeAttr = 214;
constexpr int16_t kTokenSetDefShapeAttr = 227;
constexpr int32_t kSetShapeAttrLeast = 34;
constexpr int32_t kSetDefShapeAttrLength = 46;
constexpr int16_t kLabelSetShapeAttr = 214;
constexpr int16_t kUndoKindShapeAttributes = 32;

// The default shape takes the shape preferences' defaults: the flags word
// cleaned (fill on when neither fill nor stroke is), colours, opacities,
// miter limit, stroke width, flatness and the line style (join in the high
// four bits, cap in the low four).
void load_shape_defaults(const ShapePrefs& prefs);

uint8_t set_shape_attr_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t flag);
uint8_t set_def_shape_attr_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t flag);

// Token 214 from the working set, with the attributes whose `present` byte
// is set, into every open recording.
void record_set_shape_attr(const uint8_t present[13]);
// Token 227 from the working set into every open recording.
void record_set_def_shape_attr();
