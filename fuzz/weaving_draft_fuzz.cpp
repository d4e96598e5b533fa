// fuzz/weaving_draft_fuzz.cpp: the weaving_draft command (token 123) from a
// damaged or hostile script: its token read by every operation (an item
// length past the bytes left, a text without its 0 or a short tie-up
// refused, nothing read past the token), replayed onto the current weave,
// whose texts then fit their slots and whose shafts and treadles stay as
// they were; and its lines imported and printed back the same.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "materials/weave_commands.h"
#include "materials/weave_record.h"
#include "script/session.h"

namespace {

void check_weave()
{
    const WeaveRecord* weave = current_weave();
    if (weave == nullptr)
        return;
    for (const WeaveThreads* side : {&weave->warp, &weave->weft}) {
        fuzz_check(side->pattern.size() < kWeaveTextSlot && side->color_pattern.size() < kWeaveTextSlot,
                   "every text fits its slot with its 0");
        fuzz_check(side->length >= 0 && side->color_length >= 0, "sequence lengths are counts");
    }
    fuzz_check(weave->shafts == 8 && weave->treadles == 8, "a draft changes no loom size");
}

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, [](int16_t id) { return id == kTokenWeavingDraft; },
        [op](Session* session, ScriptToken* header) {
            const bool ok = script_weaving_draft(op, session, header, ScriptContext{}, 0) != 0;
            if (op == kScriptOpExecute)
                check_weave();
            return ok;
        },
        false);
}

const FuzzTokenForms kForms{
    [](const std::string& tokens, ScriptOp op) { return run_tokens(tokens, op); },
    fuzz_imported_text,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    set_current_weave(new_weave());
    fuzz_check(current_weave() != nullptr, "a weave is made");
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) != 0) {
        // Only the command's lines, so that other keywords' rules do not decide what this target sees.
        const std::string tokens = fuzz_imported_text(
            fuzz_lines_starting(rest, {"weaving_draft", "warp_pattern", "weft_pattern", "warp_color_pattern",
                                       "weft_color_pattern", "tieup", "end_weaving_draft"}));
        fuzz_check(run_tokens(tokens, kScriptOpDescribe), "the tokens an import made describe");
        fuzz_check(run_tokens(tokens, kScriptOpExecute), "the tokens an import made run");
        fuzz_check_text_round_trip(kForms, tokens, "a printed weaving_draft imports as what prints the same");
    } else {
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpExecute, kScriptOpDescribe})
            (void)run_tokens(rest, op);
        // The payload alone, as a collaborator might send it.
        WeavingDraft draft;
        if (decode_weaving_draft(data + 1, size - 1, draft)) {
            const std::vector<uint8_t> again = encode_weaving_draft(draft);
            WeavingDraft back;
            fuzz_check(decode_weaving_draft(again.data(), again.size(), back) && back.texts == draft.texts &&
                           back.tieup == draft.tieup,
                       "a read draft writes and reads back the same");
        }
    }
    set_current_weave(nullptr);
    return 0;
}
