// brush/brush_state_controls_internal.h: the rows of the brush control
// refresh: the state each row reaches, the variant value it pushes and the
// kind of brush it applies to. User-interface thread only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace brush_controls {

// What a row pushes to its state.
enum class Shows : uint8_t {
    Nothing,
    Fixed,      // a float field, scaled, by the refresh conversion (set_state_fixed)
    WholeFixed, // a 16-bit whole number as 16.16 (set_state_fixed)
    Number,     // an integer field minus the row's bias (set_state_value)
    Flag,       // an integer field's bit, or the field not zero (set_state_flag)
    FlagValue,  // the same as a 16-bit value (set_state_value)
    Derived,    // a value worked out by the row's function (set_state_fixed)
    DerivedNumber,
    Step, // the row's step function, no state of its own
};

// When a row's control is enabled. Unchanged leaves its enable state alone.
enum class When : uint8_t {
    Unchanged,
    Never,
    Static,
    Shaped,
    Jitter,
    Grain,
    StaticNotHose,
    Resaturation,
    Bleed,
    Feature,
    Flow,
    Depth,
    LiquidInk,
    Hose,
    NotHose,
    MultiOrRake,
    StaticBristleDab,
    SizeRange,
    SizeStep,
    Tip,
    Spacing,
    StaticBleed,
    WaterColor,
    RakeStatic,
    WetMethod,
    BrushSource,
    DirectionRank,
    Count,
};

using Conditions = std::array<bool, std::size_t(When::Count)>;

constexpr uint16_t kNoSource = 0xFFFF;

struct ControlRow {
    int16_t state = -1;
    Shows shows = Shows::Nothing;
    When when = When::Unchanged;
    uint16_t offset = 0;               // the field in BrushVariant
    uint8_t width = 0;                 // integer fields: 1, 2 or 4 bytes
    int8_t bias = 0;                   // Number: subtracted from the field
    uint32_t mask = 0;                 // Flag: the bit; 0 means the whole field
    float scale = 1.0f;                // Fixed: the factor applied before the conversion
    uint16_t angle_source = kNoSource; // direction rows: the source byte that must be Angle
    bool only_when_enabled = false;    // the value is pushed only while the control applies
    int32_t (*derived)() = nullptr;
    void (*step)(const Conditions&) = nullptr;
};

// The rows in the order the controls are refreshed.
std::span<const ControlRow> control_rows();

} // namespace brush_controls
