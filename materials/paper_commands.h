// materials/paper_commands.h: the paper settings' menu and palette
// commands, their script parameters, and the grain position token.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

struct Session;

constexpr int16_t kTokenGrainPosition = 86;
constexpr int16_t kExtendedGrainInverted = 4;
constexpr int16_t kExtendedPaperScale = 7;
constexpr int16_t kExtendedPaperContrast = 124;
constexpr int16_t kExtendedPaperBrightness = 125;
constexpr int16_t kExtendedDirectionalGrain = 151;

// Token 86 into every recording session.
void record_grain_position(int16_t oper, int16_t row, int16_t column);
// The paper settings as their parameters, in the order a recording starts
// with: inverted, directional, scale, brightness, contrast (null: every
// recording session).
void record_paper_settings(Session* session);

uint8_t script_grain_position(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t keyword_flag);
uint8_t script_scale_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t keyword_flag);
uint8_t script_paper_brightness_slider(ScriptOp op, Session* session, ScriptToken* header,
                                       ScriptContext context, int16_t keyword_flag);
uint8_t script_paper_contrast_slider(ScriptOp op, Session* session, ScriptToken* header,
                                     ScriptContext context, int16_t keyword_flag);
uint8_t script_grain_inverted(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t keyword_flag);
uint8_t script_directional_grain(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t keyword_flag);

// Binds the paper commands' routines under their dispatcher names.
void bind_paper_commands();
