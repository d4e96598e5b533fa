// fuzz/impasto_lighting_token_fuzz.cpp: the impasto_lighting command (token
// 297) from a damaged or hostile script: its token read by every operation
// (nothing read past it; a count beyond the 20 light slots, a length that
// does not match the count or a number that is not finite refused), run on
// a small picture, whose settings then hold at most 20 finite lights; and
// its lines imported and printed back the same.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "media/impasto_commands.h"
#include "media/impasto_settings.h"
#include "raster/picture.h"
#include "script/session.h"
#include "script/text_form_import.h"
#include "shell/front_document.h"

namespace {

void check_settings(const DocumentRecord* picture)
{
    const ImpastoSettings* s = picture->impasto_settings;
    if (s == nullptr)
        return;
    fuzz_check(s->lightCount >= 0 && s->lightCount <= kLightCapacity, "the lights fit their slots");
    fuzz_check(std::isfinite(s->exposure), "the exposure is a number");
    for (int i = 0; i < s->lightCount; ++i)
        fuzz_check(std::isfinite(s->lights[i].brightness) && std::isfinite(s->lights[i].direction[0]) &&
                       std::isfinite(s->lights[i].color[2]),
                   "every light is made of numbers");
}

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, [](int16_t id) { return id == kTokenImpastoLighting; },
        [op](Session* session, ScriptToken* header) {
            const bool ok = script_impasto_lighting(op, session, header, ScriptContext{}, 0) != 0;
            if (op == kScriptOpExecute)
                check_settings(front_document());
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
    static DocumentRecord* const picture = picture_new_default(8, 8, nullptr, 0x00FFFFFF, 0);
    fuzz_check(picture != nullptr, "a picture is made");
    impasto_settings_destroy(picture);
    g_front_document = picture;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) != 0) {
        // Only the command's lines, so that other keywords' rules do not decide what this target sees.
        const std::string tokens = fuzz_imported_text(
            fuzz_lines_starting(rest, {"impasto_lighting", "light", "end_impasto_lighting"}));
        fuzz_check(run_tokens(tokens, kScriptOpDescribe), "the tokens an import made describe");
        fuzz_check(run_tokens(tokens, kScriptOpExecute), "the tokens an import made run");
        fuzz_check_text_round_trip(kForms, tokens,
                                   "a printed impasto_lighting imports as what prints the same");
    } else {
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpExecute, kScriptOpDescribe})
            (void)run_tokens(rest, op);
    }
    g_front_document = nullptr;
    return 0;
}
