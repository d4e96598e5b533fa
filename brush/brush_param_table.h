// brush/brush_param_table.h: every brush parameter of the script language
// as one row of data: its extended id, keyword, the variant field it sets,
// its text form, its editor descriptor, the state its controls are bound to
// and the command of its palette control.
//
// One generic set of operations (brush/brush_params.h) works over these
// rows; the few parameters that do more carry a trait bit or a hooks record
// (size and angles, the dab and stroke type, the colour variability, the
// impasto choices and the resaturation taper). The table is constant data,
// built at compile time; it is safe to read from any thread.
#pragma once
#include <cstdint>
#include <span>

#include "brush/variant_record.h"

struct ScriptPlayer;

// The text form of a parameter's value (the first four are the script
// engine's display kinds of print_fixed_line and script_parse_slider).
enum class ParamPrint : uint8_t {
    kPercent = 1, // "%s %d percent"
    kDegrees = 2, // "%s %d degrees"
    kReal = 3,    // "%s %10.5f"
    kWhole = 4,   // "%s %d"
    kChecked,     // "%s checked" / "%s unchecked"
    kNumber,      // "%s %d" of the 16-bit value
};

// What the script editor is told about the value.
enum class ParamDescriptorKind : uint8_t {
    kSlider,       // kind 6: label, minimum, maximum, step (16.16), display kind
    kCheckBox,     // kind 2: label
    kMenuChoice,   // kind 4: menu resource id
    kInteger,      // kind 3: label, display argument 4
    kIntegerRange, // kind 5: label, 0 to 5
};

struct BrushParamDescriptor {
    ParamDescriptorKind kind = ParamDescriptorKind::kSlider;
    int16_t label = 0; // string list 24 index, or the menu id of a menu choice
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 0;
    int16_t display = 0;
};

// Where a parameter's value lands in the current variant.
enum class ParamFieldKind : uint8_t {
    kNone,  // no field (min spread, the direction fan-out)
    kFloat, // float = value / 65536 x factor
    kWhole, // 16-bit = (value + 0x8000) >> 16
    kShort, // 16-bit code
    kLong,  // 32-bit code
    kByte,  // 8-bit code or flag
    kBit32, // one bit of a 32-bit flag word
    kBit16, // one bit of a 16-bit flag word
};

struct ParamField {
    ParamFieldKind kind = ParamFieldKind::kNone;
    float BrushVariant::*f = nullptr;
    int16_t BrushVariant::*s = nullptr;
    int32_t BrushVariant::*l = nullptr;
    uint8_t BrushVariant::*b = nullptr;
    uint32_t BrushVariant::*w = nullptr;
    uint32_t bit = 0;
    float factor = 1.0f;
};

// Behaviour beyond the common pattern, as bits of BrushParamRow::traits.
enum ParamTrait : uint32_t {
    kTraitWhole = 0x0001,          // broadcasts the whole number with set_state_value
    kTraitFixedBroadcast = 0x0002, // whole field, but its set broadcasts the 16.16 value
    kTraitCubicCount = 0x0004,     // also stores the plain count of cubic intermediates
    kTraitPrepare = 0x0008,        // set and record prepare the current engine
    kTraitOutline = 0x0010,        // invalidates the brush outline image
    kTraitDepthWord = 0x0020,      // feeds the engines' impasto depth
    kTraitSmoothingWord = 0x0040,  // feeds the engines' impasto smoothing
    kTraitRecordGrain = 0x0080,    // record ends with set_dab_grain
    kTraitRecordOpacity = 0x0100,  // record ends with set_dab_opacity
    kTraitRecordQuiet = 0x0200,    // record ends without a broadcast
    kTraitRecordRebuild = 0x0400,  // record rebuilds the dab; action refreshes the dab preview
    kTraitFanOut = 0x0800,         // executes as the thirteen direction amounts
    kTraitSource = 0x1000,         // an expression source byte or a nozzle rank
    kTraitValueBroadcast = 0x2000, // a flag broadcast with set_state_value and the token's value
    kTraitCommandOnly = 0x4000,    // the command only records (the slider set the value)
};

// The operations of a parameter whose logic is not the common pattern. Any
// member left null falls back to the generic operation.
struct ParamHooks {
    void (*set)(int32_t value) = nullptr; // continuous: the set operation
    void (*record)() = nullptr;           // continuous: the record operation
    void (*action)() = nullptr;           // continuous: the slider action callback
    // The script execute operation with the token's value (already range
    // checked for continuous parameters); it records what it applied. False
    // stops the playback.
    bool (*execute)(int32_t value, const ScriptPlayer* player) = nullptr;
    // Choice and flag parameters: the palette command's change operation,
    // with the pop-up index or the check box's on/off value.
    void (*change)(int16_t value) = nullptr;
};

constexpr int16_t kNoState = -1;
constexpr int16_t kNoCommand = -1;
constexpr int kBrushParamCount = 127;
constexpr int16_t kBrushParamMaxId = 165;

struct BrushParamRow {
    int16_t id = 0;
    const char* keyword = nullptr;
    ParamField field;
    ParamPrint print = ParamPrint::kReal;
    BrushParamDescriptor descriptor;
    int16_t state = kNoState;
    int16_t second_state = kNoState; // a second state the set broadcasts to
    int16_t command = kNoCommand;
    uint32_t traits = 0;
    const ParamHooks* hooks = nullptr;
    int32_t* slider = nullptr; // the 16.16 slider value; null for choices
    // The range a value from outside (a token, script text, a peer) is
    // clamped to: the slider's range.
    int32_t range_minimum = 0;
    int32_t range_maximum = 0;
    // The keyword lines of this parameter are printed with; `keyword` when null.
    const char* print_keyword = nullptr;

    bool is_continuous() const { return print <= ParamPrint::kWhole; }
    const char* printed_keyword() const { return print_keyword != nullptr ? print_keyword : keyword; }
};

// Every row, in id order.
std::span<const BrushParamRow> brush_param_rows();
// The row of an extended id, or null when the id is not a brush parameter.
const BrushParamRow* brush_param_row(int id);
// The row whose palette control sends `command`, or null.
const BrushParamRow* brush_param_row_for_command(int command);

// The slider range, in the field's own units, of the float variant field at
// byte `offset` of BrushVariant, taken from the first plain parameter that
// sets it (a row without hooks, whose field is the slider value times its
// factor). False when no such parameter sets the field. Readers of brush
// files hold their values to the ranges the sliders and tokens are held to.
bool brush_param_field_range(size_t offset, float* low, float* high);
