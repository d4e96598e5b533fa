// fuzz/weave_tokens_fuzz.cpp: the weave library's records from a damaged or
// hostile script: "weaving" (token 108) and "weave_body" (168) read by
// every operation (nothing read past a token, names that do not fit their
// token refused), their text lines imported and printed back the same, and
// a played body stored only at exactly 6,420 bytes and only as a name in
// the current library's folder: no file appears outside it.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "materials/weave_library.h"
#include "script/script_registry.h"
#include "script/session.h"

namespace {

bool ours(int16_t id)
{
    return id == kTokenWeaving || id == kTokenWeaveBody;
}

ScriptHandler handler_of(int16_t id)
{
    return id == kTokenWeaving ? script_weaving : script_weave_body;
}

// Playing a weaving record looks for its library and may ask the user: of
// it only the reading is fuzzed.
bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, [op](int16_t id) { return ours(id) && (op != kScriptOpExecute || id == kTokenWeaveBody); },
        [op](Session* session, ScriptToken* header) {
            return handler_of(header->id)(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

std::string imported(const std::string& text)
{
    return fuzz_imported_text(fuzz_lines_starting(text, {"weaving ", "weave_body", "hex_data"}));
}

const FuzzTokenForms kForms{run_tokens, imported};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    const std::string tokens =
        fuzz_command_tokens(kForms, data, size, "a printed weave command imports as what prints the same");
    const std::filesystem::path around =
        std::filesystem::path(fuzz_folder_path("x")).parent_path().parent_path();
    const size_t before = fuzz_files_with_extension(around, ".WEV");
    (void)run_tokens(tokens, kScriptOpExecute);
    fuzz_check(fuzz_files_with_extension(around, ".WEV") == before,
               "a played body makes no library outside its folder");
    return 0;
}
