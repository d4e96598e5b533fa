// media/impasto_commands.h: the script commands of impasto relief:
// clear_impasto (token 299), impasto_toggle (298) and impasto_lighting
// (297), and the menu routines of Clear Impasto and Canvas Toggle Impasto.
//
// impasto_lighting carries the weights, the exposure and the lights:
//   amount i16, picture i16, shine i16, reflection i16 (12-bit fractions),
//   exposure f32, light count i16, then per light brightness f32,
//   concentration i16, direction x, y, z f32, red, green, blue f32.
// Its text form prints picture, shine and refl in percent (0 .. 100) and
// parses them back into 12-bit fractions, so that a printed token parses
// back to itself. A light count outside 0 .. 20 is refused.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

struct ImpastoSettings;

uint8_t script_clear_impasto(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag);
uint8_t script_impasto_toggle(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t keyword_flag);
uint8_t script_impasto_lighting(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                int16_t keyword_flag);

// The payload of token 297 (after the 8-byte header).
constexpr int32_t kImpastoLightingFixedBytes = 14;
constexpr int32_t kImpastoLightingLightBytes = 30;

// The weights, exposure and lights token 297 carries.
struct ImpastoLightingValues {
    int16_t amount = 0, picture = 0, shine = 0, reflection = 0;
    float exposure = 0.0f;
    int16_t count = 0;
    struct Light {
        float brightness = 0.0f;
        int16_t concentration = 0;
        float direction[3] = {};
        float color[3] = {};
    } lights[20];
};
// The values of the settings.
ImpastoLightingValues impasto_lighting_values(const ImpastoSettings& settings);
// Stores the values into the settings (each light's reserved word 0).
void impasto_apply_lighting_values(const ImpastoLightingValues& values, ImpastoSettings* settings);
// Binds the menu routines impasto_clear (row 57) and impasto_ensure (the
// first step of row 159).
void bind_impasto_commands();
