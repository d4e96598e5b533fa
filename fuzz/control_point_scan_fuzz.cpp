// fuzz/control_point_scan_fuzz.cpp: the control_point_scan command (token
// 255) from a damaged or hostile script: every operation on its tokens (a
// token with any payload refused, nothing read past it) and its text lines
// imported and printed back the same.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "shapes/vector/shape_point_selection.h"

namespace {

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, [](int16_t id) { return id == kControlPointScanToken; },
        [op](Session* session, ScriptToken* header) {
            return control_point_scan_command(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

std::string imported(const std::string& text)
{
    return fuzz_imported_lines(
        text, [](const char* word) { return fuzz_keyword_handler(word, {"control_point_scan"}); });
}

const FuzzTokenForms kForms{run_tokens, imported};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) != 0) {
        const std::string tokens = imported(rest);
        fuzz_check(run_tokens(tokens, kScriptOpDescribe), "the tokens an import made describe");
        fuzz_check_text_round_trip(kForms, tokens,
                                   "a printed control_point_scan imports as what prints the same");
    } else {
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpDescribe, kScriptOpExecute})
            (void)run_tokens(rest, op);
    }
    return 0;
}
