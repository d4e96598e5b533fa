#include "shell/key_commands.h"

#include "platform/okt_events.h"
#include "platform/okt_input.h"
#include "platform/okt_text.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/key_commands_internal.h"
#include "shell/loop_services.h"
#include "shell/toolbox.h"

uint8_t developer_keys = 0;

namespace {

// Message 521: this site does not hold the painting floor.
constexpr int16_t kMessageNotYourTurn = 521;

// The key and the key events typed behind it, gathered in one pass.
struct TypedText {
    uint8_t bytes[kTypedTextCapacity] = {};
    int32_t count = 0;
};
TypedText g_typed_text;

uint8_t character_of(const OktEventRecord& event)
{
    return uint8_t(event.message & 0xFF);
}

// Takes the key and every key-down and auto-key event queued behind it, up
// to the buffer's size; what does not fit stays queued for the next pass.
void collect_typed_text(const OktEventRecord& first)
{
    TypedText& typed = g_typed_text;
    typed.count = 0;
    typed.bytes[typed.count++] = character_of(first);
    OktEventRecord next;
    while (typed.count < kTypedTextCapacity && OktGetNextEvent(kOktKeyDownMask | kOktAutoKeyMask, &next))
        typed.bytes[typed.count++] = character_of(next);
}

bool typing_into_text_layer(const DocumentRecord* document, uint8_t character)
{
    if (current_tool != kTextTool || document == nullptr || character == kOktCharFunctionKey ||
        character == kOktCharEnter)
        return false;
    const FloaterRecord* floater = document->current_floater;
    return floater != nullptr && floater->type == kFloaterText && floater->selected != 0;
}

// Hands each typed character to the text being edited.
void type_into_text_layer(const OktEventRecord& event)
{
    collect_typed_text(event);
    const TypedText& typed = g_typed_text;
    const bool shift = (event.modifiers & kOktShiftKey) != 0;
    for (int32_t i = 0; i < typed.count; ++i) {
        const uint8_t byte = typed.bytes[i];
        if (byte == kOktCharBackspace || byte == kOktCharDelete) {
            run_key_routine("text_tool_command_a", "Deleting text", byte);
        } else if (byte == kOktCharEnter || byte == kOktCharReturn) {
            run_key_routine("text_tool_command_c", "Typing text", byte);
        } else if (byte >= kOktCharLeft && byte <= kOktCharDown) {
            run_key_routine(shift ? "text_tool_key" : "text_tool_command_d", "Moving in text", byte);
        } else if (OktCharacterByteType(typed.bytes, int16_t(i), kOktKeyboardScript) == -1) {
            // A lead byte whose second byte was not typed in this pass is dropped.
            if (i + 1 >= typed.count)
                break;
            run_key_routine("text_tool_command_b", "Typing text", (byte << 8) | typed.bytes[i + 1]);
            ++i;
        } else if (byte != 0) {
            run_key_routine("text_tool_command_b", "Typing text", byte);
        }
    }
}

void command_key(DocumentRecord* document, const OktEventRecord& event)
{
    const bool brush_creator = document != nullptr && document->brush_creator_canvas != 0;
    const bool shift = (event.modifiers & kOktShiftKey) != 0;
    const bool option = (event.modifiers & kOktOptionKey) != 0;
    if (shift && !option && !brush_creator) {
        shift_command_key(character_of(event));
    } else {
        (void)document_window_key_char(character_of(event), !brush_creator);
    }
}

// The keys 1, 2 and 3 of the main keyboard typing another character (with
// shift or option) choose the mask display mode.
bool mask_mode_key(const OktEventRecord& event)
{
    const uint8_t code = uint8_t((event.message >> 8) & 0xFF);
    const uint8_t character = character_of(event);
    if (code < kOktKey1 || code > kOktKey3 || (character >= '0' && character <= '3'))
        return false;
    run_key_routine("set_mask_mode_and_redraw", "Choosing the mask display mode", code - kOktKey1);
    return true;
}

} // namespace

void handle_key_down(OktEventRecord* event)
{
    const uint8_t character = character_of(*event);
    const bool function_key = character == kOktCharFunctionKey;
    if (!net_painting_allowed()) {
        if (net_chat_typing != 0 && !function_key) {
            collect_typed_text(*event);
        } else if (character != ' ') {
            (void)alert_message(kMessageNotYourTurn);
        }
        return;
    }
    DocumentRecord* document = front_document();
    if ((event->modifiers & kOktCmdKey) != 0) {
        command_key(document, *event);
        return;
    }
    // An open zoom field and a focused palette field took their keys on the
    // way here (the event loop's key route).
    if (net_chat_typing != 0) {
        collect_typed_text(*event);
        return;
    }
    if (typing_into_text_layer(document, character)) {
        type_into_text_layer(*event);
        return;
    }
    if (document != nullptr && mask_mode_key(*event))
        return;
    single_key_command(document, *event);
}
