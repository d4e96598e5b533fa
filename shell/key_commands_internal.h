// shell/key_commands_internal.h: what the parts of the key handler share.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct OktEventRecord;

// Tools the keys treat apart.
constexpr int16_t kLayerTool = 2;
constexpr int16_t kSelectionTool = 8;
constexpr int16_t kShapeSelectTool = 9, kShapeEditTool = 10;
constexpr int16_t kTextTool = 13;
constexpr int16_t kLayerAdjusterTool = 16; // shows shape points but moves layers

// Runs the routine that a later part of the program binds under its final
// name `routine`, with `value` as its one varying argument; when nobody has
// bound it the user is told that `name` (the command's own name) is not
// available. True when the routine ran and answered true.
bool run_key_routine(const char* routine, const char* name, OktFixed value = 0,
                     DocumentRecord* document = nullptr);

// The single-key commands of an unmodified key.
void single_key_command(DocumentRecord* document, const OktEventRecord& event);

// Opacity by digit (0 means full), brush size by [ (-1) and ] (+1), and
// the arrow-key nudge (`character` 28 to 31).
void opacity_key(uint8_t digit);
void brush_size_key(int direction);
void nudge_key(DocumentRecord* document, uint8_t character, const OktEventRecord& event);
// The brush-size step the preferences give, or 1.0 when it is not a finite
// number above 0.
double brush_size_step();
