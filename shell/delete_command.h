// shell/delete_command.h: the Delete command (the selected layers, or the
// selected pixels of the current layer, the canvas or a mask channel of the
// front document) and the document windows' small script commands:
// "delete"/"delete_btn" (token 49), "delay" (extended parameter 51),
// "view_mask" (token 219). User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

struct DocumentRecord;

constexpr int16_t kTokenDelete = 49;
constexpr int16_t kTokenViewMask = 219;
constexpr int16_t kExtParamDelay = 51;

// Deletes what is selected in `document`: with `with_button` (the layers
// palette's button) only the selected layers; `from_script` as an old
// session plays "delete". One undo step, none when nothing was deleted;
// never recorded itself. True when something was deleted.
bool edit_delete(DocumentRecord* document, bool with_button, bool from_script);
// Token 49 with aux 1 for the button form, 0 for "delete", into every
// recording session.
void record_delete(bool with_button);
// "delay" of `seconds` (extended parameter 51) into every recording session.
void record_delay(int16_t seconds);

uint8_t script_cmd_delete(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t flag);
uint8_t script_cmd_delay(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t flag);
uint8_t script_cmd_view_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t flag);
