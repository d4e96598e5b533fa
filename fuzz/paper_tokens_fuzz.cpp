// fuzz/paper_tokens_fuzz.cpp: the paper choice commands "texture" (token 8)
// and "paper_body" (token 165) from a damaged or hostile script: their
// tokens printed and described (nothing read past a token, a payload whose
// names leave it refused), their text imported and printed back the same,
// and a texture payload that decodes encoding back to its size and names.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens, and the rest read as one texture payload.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "materials/paper_library.h"
#include "script/script_registry.h"
#include "script/session.h"

namespace {

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, [](int16_t id) { return id == kTokenTexture || id == kTokenPaperBody; },
        [op](Session* session, ScriptToken* header) {
            const auto handler = header->id == kTokenTexture ? script_texture : script_paper_body;
            return handler(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

std::string imported(const std::string& text)
{
    return fuzz_imported_text(fuzz_lines_starting(text, {"texture", "paper_body", "  hex_data"}));
}

const FuzzTokenForms kForms{run_tokens, imported};

// The pad bytes after each name are not read: a payload taken encodes
// back to its size, and that decodes to the same names.
void check_texture_payload(const uint8_t* payload, size_t size)
{
    uint8_t library[256], paper[256];
    if (!decode_texture_payload(payload, size, library, paper))
        return;
    const std::vector<uint8_t> again = encode_texture_payload(library, paper);
    uint8_t library_again[256], paper_again[256];
    fuzz_check(again.size() == size &&
                   decode_texture_payload(again.data(), again.size(), library_again, paper_again) &&
                   std::memcmp(library, library_again, size_t(library[0]) + 1) == 0 &&
                   std::memcmp(paper, paper_again, size_t(paper[0]) + 1) == 0,
               "a texture payload taken encodes back to its size and names");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) != 0) {
        const std::string tokens = imported(rest);
        fuzz_check(run_tokens(tokens, kScriptOpDescribe), "the tokens an import made describe");
        fuzz_check_text_round_trip(kForms, tokens, "printed paper choices import as what prints the same");
        return 0;
    }
    for (ScriptOp op : {kScriptOpPrintText, kScriptOpDescribe})
        (void)run_tokens(rest, op);
    const auto* payload = reinterpret_cast<const uint8_t*>(rest.data());
    check_texture_payload(payload, rest.size());
    return 0;
}
