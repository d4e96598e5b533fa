// brush/variant_diff.h: the changes made to a brush since it was chosen,
// written as the parameter commands that redo them.
//
// A script selects a brush by name, so a replay paints with the brush as it
// is stored. When the current variant has been edited since, the script must
// carry the edits too: emit_variant_differences compares the current variant
// field by field with the stored definition and emits one parameter command
// per difference, always with the current value, in a fixed order that a
// replay follows (the dab's shape first, then one "build" command when the
// shape changed, then the rest).
//
// Every field that has a parameter command of its own takes part, the size
// step, the liquid-ink type, the volumes, random sizes and bristle fractions,
// the minimum feature size, the volume expression and its inversion and the
// wind direction included, so a shared script replays an edited brush as it
// was. Fields without any command (dab flags, pen-control flags, the wet
// flag, the text reader's direction, the jitter strokes byte, the two
// colours, the Grain and BristleModel behaviour bits, the plug-in blocks and
// the brush-control words) cannot be carried.
//
// User-interface thread only.
#pragma once
#include <cstdint>

struct BrushVariant;
struct Session;

// Emitters: each receives the session argument of emit_variant_differences
// unchanged (the recording emitters ignore it).
struct VariantDiffEmitters {
    // An extended 16-bit parameter token (token 6) with `id` and `value`.
    void (*param16)(Session* session, int16_t id, int16_t value) = nullptr;
    // An extended 32-bit parameter token (token 5) with `id` and `value`.
    void (*param32)(Session* session, int16_t id, int32_t value) = nullptr;
    // The command with token id `token_id` carrying `text` (a counted string).
    void (*text)(Session* session, int16_t token_id, const uint8_t* text) = nullptr;
    // The command with token id `token_id` and one 32-bit word (aux 0, 12
    // bytes in all): the wind direction's own token.
    void (*word32)(Session* session, int16_t token_id, int32_t word) = nullptr;
};

// Write into every recording session (through the recorder's fan-out).
extern const VariantDiffEmitters kRecordingDiffEmitters;
// Write into the session passed to emit_variant_differences.
extern const VariantDiffEmitters kSessionDiffEmitters;

// Token ids the differences use besides the extended parameter tokens.
constexpr int16_t kTokenPluginMethod = 287;
constexpr int16_t kTokenWindDirection = 320;
// Extended ids with a meaning of their own here.
constexpr int16_t kExtendedMethod = 3;
constexpr int16_t kExtendedBuild = 33;
// The method sent for a plug-in method whose plug-in brush is not installed.
constexpr int16_t kMethodWithoutPlugin = 2;

// Emits the differences of `current` against `stored`; nothing at all when
// they agree in every compared field. Floats compare by value (a NaN never
// equals). 32-bit values are 16.16: floats are rounded (x 65536 + 0.5,
// toward zero, saturated at the 32-bit limits, NaN as 0) and whole-number
// fields are shifted left by 16; choices, sources and flag bits (0 or 1) go
// as 16-bit values. For a plug-in method the plug-in brush the variant names
// is bound first (bind_current_plugin_brush).
void emit_variant_differences(const BrushVariant& current, Session* session, const BrushVariant& stored,
                              const VariantDiffEmitters& emitters);

// The 16.16 form a float field is sent in (see above).
int32_t variant_diff_fixed(float value);
