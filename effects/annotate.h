// effects/annotate.h: the Annotate command (dialog 119), the show/hide
// toggle and the `annotation` script command (token 87).
//
// While the Annotate dialog is open, a drag in the front document window
// draws a line from a spot to where its label should sit and adds an
// annotation, a click on a label selects it, Delete or Backspace removes the
// selected one (neither recorded nor undoable), and the space bar zooms and
// scrolls as the grabber does. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

struct DocumentRecord;
struct FloaterRecord;

constexpr int16_t kAnnotateDialog = 119;
// String list 1: the toggle's text while annotations are hidden, and shown.
constexpr int16_t kShowAnnotationsText = 498;
constexpr int16_t kHideAnnotationsText = 499;

// The toggle's index among the menu items whose text follows a state.
constexpr int16_t kAnnotationsMenuTextIndex = 95;

void annotate();
// Shows or hides every annotation and redraws the front window.
void toggle_annotations();
// The toggle's menu item text (a counted string).
void annotation_menu_text(uint8_t* text);
// The layer a new annotation from the canvas point `source` belongs to: the
// topmost image layer that shows a pixel there (its bounds, opacity and
// masking say so), else the canvas.
FloaterRecord* annotation_owner_at(DocumentRecord* document, OktPoint source);
uint8_t annotation_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t flag);
// Binds the Annotate and Toggle Annotations commands.
void bind_annotation_commands();
