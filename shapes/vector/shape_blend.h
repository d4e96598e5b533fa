// shapes/vector/shape_blend.h: the blend between two selected shapes (or two
// groups of them): a group of intermediate shapes that morph the outline,
// the colours, the opacities and the stroke width of one into the other.
//
//     blend perspective  1.00000 count 10 ramp_kind 1 color_space 1 arc_length 1 align_starts 1
//
// Token 209, 22 bytes big-endian: the header {209, 0, 22}, the perspective as
// a 32-bit float, then count, ramp kind, colour space, arc length and align
// starts as u16. Factors are 16.16 (0 the first shape, 0x10000 the second);
// the geometry moves by the ramped factor, colours and opacities by the
// linear one. User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"
#include "shapes/shape_point.h"

struct DocumentRecord;
struct FloaterRecord;
struct ShapeRecord;

constexpr int16_t kTokenBlend = 209;
constexpr int32_t kBlendTokenLength = 22;
constexpr int16_t kLabelBlend = 209;
constexpr int16_t kDialogBlend = 303;
// The blend group's name: this text of string list 25, then the counter.
constexpr int16_t kBlendNameList = 25;
constexpr int16_t kBlendNameItem = 15;

constexpr int16_t kBlendLeastCount = 1, kBlendMostCount = 100;
constexpr double kBlendLeastPerspective = 0.01, kBlendMostPerspective = 100.0;

enum : int16_t { kRampLinear = 1, kRampEaseIn = 2, kRampEaseOut = 3, kRampEaseInOut = 4 };
enum : int16_t { kBlendRgb = 1, kBlendHueUp = 2, kBlendHueDown = 3 };

struct BlendSettings {
    int16_t count = 10;       // 1 to 100 intermediate shapes
    double perspective = 1.0; // 0.01 to 100: above 1 bunches the steps toward the second shape
    int16_t ramp_kind = kRampLinear;
    int16_t color_space = kBlendRgb;
    uint8_t arc_length = 1;   // the outlines are first matched point for point by arc length
    uint8_t align_starts = 1; // closed outlines first start at their lowest point
};
// The settings of the run: replaced by the dialog and by every played token.
BlendSettings& blend_settings();

// check_blend_selection's answers.
enum : int16_t { kBlendPossible = 0, kBlendTooFew = 1, kBlendMismatch = 2 };

// ---- the engine

// The 16.16 geometry factor of the step at x (0 to 1): perspective, then the ramp.
int32_t blend_ramp(double x, const BlendSettings& settings);
// a toward b (0x00RRGGBB) by the 16.16 factor in the colour space (1 RGB,
// 2 HLS with the hue rising, 3 with it falling; hues wrap); 0 for another space.
uint32_t lerp_color(uint32_t a, uint32_t b, int32_t factor, int16_t color_space);
uint16_t lerp_opacity(uint16_t a, uint16_t b, int32_t factor);
// Moves the copy `c` toward `target` (the same structure): points by the
// geometry factor, colours, opacities and width by the linear one. Only the
// points both outlines have are moved; the copy's bounds are recomputed.
void interpolate_shape(FloaterRecord* c, FloaterRecord* target, int32_t geometry, int32_t linear,
                       int16_t color_space);
// Both shapes, or both groups, alike: open or closed, the same number of
// child outlines or children, each pair alike in turn. Point counts do not count.
bool blend_structures_match(const FloaterRecord* a, const FloaterRecord* b);

// The chord length of a point's flattened segment (1/16 pixel), in pixels.
double segment_arc_length(const ShapePoint& point, const ShapePoint& next);
// The sum over the outline's segments.
double shape_arc_length(ShapeRecord* shape);
// Each closed outline of the layer (groups entered) starts at its lowest
// point: the points rotated, a segment split where the lowest point lies
// inside one, the middle of a flat bottom edge taken when anchor 0 is on it.
void align_path_starts(FloaterRecord* layer);
// Splits segments of both layers' outlines (children and group members
// pairwise) until their points lie at equal fractions of the arc length.
void match_arc_length(FloaterRecord* first, FloaterRecord* second);

// ---- the command

// kBlendPossible with a front document whose selected items (walked from the
// top, expanded unselected groups entered) lie at one depth and match in
// structure, the first a shape or a group; kBlendTooFew, kBlendMismatch.
int16_t check_blend_selection();
// The group of intermediate steps from `first` (the lower layer) to `second`,
// unlinked, its first child nearest `first`; null (message 11 shown) when
// memory runs out.
FloaterRecord* blend_pair(DocumentRecord* document, FloaterRecord* first, FloaterRecord* second,
                          const BlendSettings& settings);
// A group below each upper layer of every pair of neighbouring selected
// items, as one undo step (label 209) that notes each group added.
void blend_selected_shapes(const BlendSettings& settings);
// Dialog 303: the settings stored on OK (true); false on Cancel.
bool blend_dialog();
// The command: the dialog, the blend and its token recorded.
void blend();

uint8_t blend_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                      int16_t flag);
// Token 209 from the settings into every open recording.
void record_blend(const BlendSettings& settings);
// Effects > Blend… under its routine name.
void bind_blend_commands();
