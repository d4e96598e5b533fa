// Negative: the operation area inverted, one xor per pixel word.
#include "color/negative.h"

#include "effects/effect_frame.h"
#include "layers/channel_list.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "toolkit/user_abort.h"

namespace {

// Inverts the operation area of the front picture with an xor whose bits depend on what is being
// edited. The menu routine and the script handler both end in negative, which finds the scope,
// opens the undo step and calls negative_rows. That builds a frame for its target and hands a row
// callback to effect_frame_rows. The undo step has to be open before rows change, and the token is
// recorded only after the rows succeed.
constexpr int16_t kNegativeNoMemory = 11; // message of string list 1

// The bits a target inverts: the transparency, or the three colour bytes
// (for a mask the lowest of them holds its values).
uint32_t negative_bits_of(EffectFrameTarget target)
{
    switch (target) {
    case EffectFrameTarget::kTransparency:
        return kNegativeTopBits;
    case EffectFrameTarget::kColor:
    case EffectFrameTarget::kMask:
        return kNegativeColorBits;
    }
    return kNegativeColorBits;
}

void negative_row_operation(void*, uint32_t* pixels, int32_t count, int32_t, int32_t,
                            EffectFrameTarget target)
{
    negative_row(pixels, count, negative_bits_of(target));
}

} // namespace

// Bits outside the mask stay as they are: 0xFF102030 xor 0x00FFFFFF gives 0xFFEFDFCF, with the top
// byte unchanged. A second pass with the same bits restores the row.
void negative_row(uint32_t* row, int32_t count, uint32_t bits)
{
    // The compiler makes this a vector xor.
    for (int32_t i = 0; i < count; ++i)
        row[i] ^= bits;
}

bool negative_rows(FloaterRecord* target, const OktRect& rect, uint8_t blend)
{
    DocumentRecord* document = g_front_document;
    if (document == nullptr || target == nullptr)
        return false;
    EffectFrame frame;
    frame.document = document;
    frame.layer = target;
    // The document itself stands for the canvas, so a target with another address is a floater.
    frame.on_floater = target != document;
    frame.channel = get_current_channel(document);
    frame.target = effect_frame_target_of(frame.channel);
    // The canvas has no transparency inverted here; its colours are taken instead.
    if (frame.target == EffectFrameTarget::kTransparency && !frame.on_floater)
        frame.target = EffectFrameTarget::kColor;
    frame.rect = rect;
    frame.blend = blend;
    const EffectFrameResult result =
        effect_frame_rows(frame, &negative_row_operation, nullptr, kNegativeProgressTitle);
    // The abort latch is cleared here, so the caller sees a cancel just as false and later work
    // does not start out cancelled.
    if (result == EffectFrameResult::kCancelled)
        user_cancelled = 0;
    return result == EffectFrameResult::kDone;
}

void negative()
{
    DocumentRecord* document = g_front_document;
    if (document == nullptr)
        return;
    EffectFrame frame;
    if (!effect_frame_scope(document, EffectFrameCommit::kAsk, &frame))
        return;
    if (!effect_frame_begin_undo(frame, kNegativeUndoLabel)) {
        alert_message(kNegativeNoMemory);
        return;
    }
    // Remembered so that a failure can tell whether this step is still the newest; freeing
    // whatever is newest after a cancel would lose an earlier step.
    UndoRecord* step = undo_newest_record();
    if (!negative_rows(frame.layer, frame.rect, frame.blend)) {
        // Out of memory before any row: the empty step goes. A cancel took
        // its step back already.
        if (step != nullptr && undo_newest_record() == step)
            undo_record_free(&step->link);
        return;
    }
    effect_frame_finish(frame);
    record_token(kNegativeToken);
}

uint8_t negative_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t)
{
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("negative", negative_command);
        register_script_token(kNegativeToken, negative_command, kNegativeTokenFlags);
        return 1;
    case kScriptOpParseText:
        // The token is stored only when nothing else follows the word on its line, since the
        // command takes no parameters.
        return script_parse_end_of_line(context.text) && session_put_token(session, kNegativeToken);
    case kScriptOpPrintText:
        return session_skip_payload(session, *header) && print_text("negative\n");
    case kScriptOpExecute:
        if (!session_skip_payload(session, *header))
            return 0;
        negative();
        return 1;
    case kScriptOpDescribe:
        return session_skip_payload(session, *header);
    }
    return 1;
}

void bind_negative_commands()
{
    bind_command_routine("negative", [](const CommandCall&) {
        negative();
        return true;
    });
}
