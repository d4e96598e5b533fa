// layers/numeric_transform.h: a floater transform given by numbers.
//
// Two conversions between a FloaterTransform's forward matrix and four
// numbers (horizontal and vertical scale, rotation angle, slant) serve the
// Set Transform dialog (66) and the duplicate transform, the global
// transform that Duplicate Shape applies to each copy and that the script
// command set_duplicate_transform (token 228) sets. User-interface thread
// only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

struct FloaterRecord;
struct FloaterTransform;

constexpr int16_t kDialogSetTransform = 66;
constexpr int16_t kCommandSetTransform = 475;
constexpr int16_t kSetTransformUndoLabel = 183;

constexpr int16_t kTokenSetDuplicateTransform = 228;
constexpr uint16_t kSetDuplicateTransformFlags = 2;
// The header, four 12-byte reals and two 16.16 scales.
constexpr int32_t kSetDuplicateTransformLength = 64;

// Describe labels of token 228's parameters.
constexpr int16_t kDuplicateHOffsetLabel = 172;
constexpr int16_t kDuplicateVOffsetLabel = 173;
constexpr int16_t kDuplicateHScaleLabel = 372;
constexpr int16_t kDuplicateVScaleLabel = 373;
constexpr int16_t kDuplicateSlantLabel = 371;
constexpr int16_t kDuplicateAngleLabel = 264;

constexpr OktFixed kHalfPiFixed = 102944; // pi / 2 in 16.16
constexpr OktFixed kPiFixed = 205888;     // pi in 16.16
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// The dialog's limits: scales in percent, the slant refused from 80 to 90
// degrees inclusive (its cosine too close to 0).
constexpr double kSetTransformScaleMinimum = 1.0;
constexpr double kSetTransformScaleMaximum = 1000.0;
constexpr double kSetTransformSlantRefusedLow = 80.0;
constexpr double kSetTransformSlantRefusedHigh = 90.0;

// The script's clamps of token 228.
constexpr double kDuplicateScaleMinimum = 0.01;
constexpr double kDuplicateScaleMaximum = 10.0;
constexpr double kDuplicateSlantLimit = 90.0;
constexpr double kDuplicateAngleLimit = 360.0;

// Four 16.16 numbers: both scales (1.0 is unscaled), the angle and the slant
// in radians. Angle 0 and slant 0 with both scales 1.0 is the identity.
struct TransformParameters {
    int32_t h_scale = 0x10000;
    int32_t v_scale = 0x10000;
    int32_t angle = 0;
    int32_t slant = 0;
};

// The transform Duplicate Shape applies to each copy: identity matrices,
// source point (0, 0), `dest_x` and `dest_y` the offsets of a copy (100
// pixels each at start). Kept for the program's run, never saved.
extern FloaterTransform g_duplicate_transform;

// The forward matrix as (h_scale, v_scale, angle, slant). A matrix whose x
// axis maps to nothing (h_scale 0) gives angle, v_scale and slant 0.
void transform_to_angle_and_scale(const FloaterTransform& transform, TransformParameters* out);
// Writes the forward matrix of the four numbers and, unless it is singular,
// the backward one. The source and destination points stay as they were. A
// slant whose cosine is 0 leaves both matrices as they were.
void angle_and_scale_to_transform(const TransformParameters& parameters, FloaterTransform* transform);

// ---- the Set Transform dialog (66)

// What the dialog shows and edits.
struct SetTransformFields {
    TransformParameters parameters;
    uint8_t constrain = 0;     // item 5: the two scales change together
    uint8_t retain_mask = 0;   // item 8
    int16_t interpolation = 0; // 0 item 9 (nearest), 1 item 10 (bilinear)
};

// The fields of a transformed floater's transform (false for anything that
// is not one: no floater, a group, a shape, no pending transform).
bool set_transform_fields_of(const FloaterRecord* floater, SetTransformFields* out);
// The text an edit field shows: "%7.1f" of the value in percent (items 3
// and 4) or in degrees (items 6 and 7), with the locale's decimal point.
void set_transform_item_value(const SetTransformFields& fields, int16_t item, double* out);
// A value typed into item 3, 4, 6 or 7 while the dialog is open: a scale
// from 1 to 1000 percent (the other follows under constrain), any angle, a
// slant outside 80..90. False when the value is ignored.
bool set_transform_item_edited(SetTransformFields* fields, int16_t item, double value);
// False for a slant of 80 to 90 degrees inclusive (its cosine too close to 0).
bool set_transform_slant_allowed(double degrees);
// The source whose bounds the dialog shows and turns about: level 0 of the
// pyramid or the transform source; null for anything else.
FloaterRecord* set_transform_source_of(const FloaterRecord* floater);
// Gives the floater the fields' transform as one undo step (label 183),
// keeping the centre of its source where it was on screen, renders it again
// and records set_transform. False when the floater is no transformed
// floater or no step can be had.
bool apply_set_transform_fields(FloaterRecord* floater, const SetTransformFields& fields);
// The Set Transform command: true when a new transform was applied.
bool set_transform_dialog();

// ---- the duplicate transform's script command

// Records token 228 into every open recording; the offsets, slant and angle
// in pixels and degrees, the scales in 16.16.
void record_set_duplicate_transform(double h_offset, double v_offset, int32_t h_scale, int32_t v_scale,
                                    double slant, double angle);
// Sets g_duplicate_transform from the six values (offsets in pixels, scales
// in 16.16, slant and angle in degrees): false, the transform unchanged,
// when an offset or a real is not finite or leaves the 16.16 range.
bool set_duplicate_transform(double h_offset, double v_offset, int32_t h_scale, int32_t v_scale, double slant,
                             double angle);
uint8_t script_cmd_set_duplicate_transform(ScriptOp op, Session* session, ScriptToken* header,
                                           ScriptContext context, int16_t flag);

// Binds the command-table routine "set_transform_dialog".
void bind_numeric_transform_commands();
