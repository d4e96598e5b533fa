// fuzz/library_body_fuzz.cpp: the body token every library kind records,
// from a damaged or hostile script: stored tokens read by every operation
// (nothing read past a token, lengths bounded before anything is sized by
// them), and text imported, printed and imported again the same.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "materials/library_body.h"
#include "script/script_registry.h"
#include "script/session.h"

namespace {

uint8_t fuzz_body_handler(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t);

bool check_body(const uint8_t*, const uint8_t*, std::span<uint8_t> body)
{
    fuzz_check(body.size() <= size_t(kLibraryBodySizeLimit), "a body is at most 1,000,000 bytes");
    int32_t height = 0, width = 0;
    library_body_picture_size(body, &height, &width);
    if (library_body_size_matches(body, 22))
        fuzz_check(int64_t(height) * width * 4 + 88 == int64_t(body.size()),
                   "a matching body holds every pixel");
    return true;
}

LibraryBodyKind g_kind{0, "fuzz_library_body", 1, 340, 341, nullptr, check_body, fuzz_body_handler};

uint8_t fuzz_body_handler(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return library_body_script_op(g_kind, op, session, header, context);
}

// The body token takes the highest token id nothing else uses.
void register_body_token()
{
    if (g_kind.token != 0)
        return;
    for (int16_t id = 333; id > 0 && g_kind.token == 0; --id) {
        const ScriptTokenEntry* entry = script_token_entry(id);
        if (entry != nullptr && entry->handler == nullptr &&
            (entry->registration_flags & kTokenReserved) == 0)
            g_kind.token = id;
    }
    fuzz_check(g_kind.token != 0, "a token id is free");
    (void)fuzz_body_handler(kScriptOpRegister, nullptr, nullptr, ScriptContext{}, 0);
}

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, [](int16_t id) { return id == g_kind.token; },
        [op](Session* session, ScriptToken* header) {
            return fuzz_body_handler(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

const FuzzTokenForms kForms{run_tokens, fuzz_imported_text};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    register_body_token();
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) != 0) {
        const std::string tokens = fuzz_imported_text(rest);
        fuzz_check(run_tokens(tokens, kScriptOpDescribe), "the tokens an import made describe");
        fuzz_check(run_tokens(tokens, kScriptOpExecute), "the tokens an import made execute");
        fuzz_check_text_round_trip(kForms, tokens, "a printed body imports as what prints the same");
    } else {
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpDescribe, kScriptOpExecute})
            (void)run_tokens(rest, op);
    }
    return 0;
}
