// fuzz/load_nozzle_token_fuzz.cpp: the load_nozzle command (token 114) from
// a damaged or hostile script: its counted name read by every operation
// (nothing read past the token, a count that does not fill it refused), its
// text lines imported and printed back the same, and no name with a folder
// part (a '/' or '\', "." or "..", a NUL) ever handed on to be opened.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "media/hose_commands.h"
#include "media/nozzle.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/token_payload.h"
#include "shell/alerts.h"
#include "toolkit/be_io.h"

namespace {

bool name_has_folder_part(const uint8_t* counted)
{
    const std::string name(reinterpret_cast<const char*>(counted + 1), counted[0]);
    return name.empty() || name == "." || name == ".." ||
           name.find_first_of(std::string("/\\\0", 3)) != std::string::npos;
}

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, [](int16_t id) { return id == kLoadNozzleToken; },
        [op](Session* session, ScriptToken* header) {
            return script_load_nozzle(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

std::string imported(const std::string& text)
{
    return fuzz_imported_lines(text,
                               [](const char* word) { return fuzz_keyword_handler(word, {"load_nozzle"}); });
}

const FuzzTokenForms kForms{run_tokens, imported};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    const std::string tokens =
        fuzz_command_tokens(kForms, data, size, "a printed load_nozzle imports as what prints the same");
    std::vector<std::string> refused_names;
    (void)fuzz_each_token(
        tokens, [](int16_t id) { return id == kLoadNozzleToken; },
        [&refused_names](Session* session, ScriptToken* header) {
            ScriptTokenPayload<256> payload;
            uint8_t name[256] = {};
            if (!payload.read(session, *header) ||
                !load_nozzle_name_from_payload(payload.bytes, size_t(payload.size), name))
                return false;
            fuzz_check(nozzle_file_name_is_plain(name) == !name_has_folder_part(name),
                       "a name is plain exactly when it has no folder part");
            if (!nozzle_file_name_is_plain(name))
                refused_names.emplace_back(reinterpret_cast<const char*>(payload.bytes),
                                           size_t(payload.size));
            return true;
        },
        false);
    // Execution opens files: only the tokens whose names must be refused
    // run, and each fails with nothing looked for (no alert).
    for (const std::string& payload : refused_names) {
        std::string token(8, '\0');
        store_be16(&token[0], uint16_t(kLoadNozzleToken));
        store_be32(&token[4], uint32_t(8 + payload.size()));
        token += payload;
        clear_alert_log();
        fuzz_check(!run_tokens(token, kScriptOpExecute), "a name with a folder part is refused");
        fuzz_check(alert_log().empty(), "nothing was looked for");
    }
    return 0;
}
