// color/color_tokens.h: the script commands of the current colours:
// "color" and "background_color" (token 7, aux 1 the primary, aux 0 the
// secondary, one RGB word), "set_paper_color" (token 294) and
// "printable_colors_only" (extended 77). User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

struct Session;

constexpr int16_t kTokenColor = 7;
constexpr int16_t kTokenSetPaperColor = 294;
constexpr int16_t kExtendedPrintableColorsOnly = 77;

// Bit 0: a primary colour token was recorded; bit 1: a secondary one.
extern uint16_t color_recording_state;

// Token 7 into every recording session, setting the slot's bit of
// color_recording_state.
void record_current_color(bool primary, uint32_t rgb);
// Token 7 into one session.
void record_color_command(Session* session, bool primary, uint32_t rgb);
// Token 294 into every recording session.
void record_paper_color(uint32_t rgb);

uint8_t script_color(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                     int16_t keyword_flag);
uint8_t script_set_paper_color(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t keyword_flag);
uint8_t script_printable_colors_only(ScriptOp op, Session* session, ScriptToken* header,
                                     ScriptContext context, int16_t keyword_flag);
