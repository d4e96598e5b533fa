// fuzz/gradation_tokens_fuzz.cpp: the gradation library's commands and the
// fractal pattern maker's from a damaged or hostile script: "gradation"
// (token 107), "gradation_body" (166), "capture_gradation" (120) and
// "make_fractal_texture" (146) read by every operation (nothing read past a
// token, names that do not fit their token refused), their text lines
// imported and printed back the same, and a played body added to a library
// only as a name in the current library's folder: no file appears outside it.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "materials/fractal_pattern.h"
#include "materials/gradation_library.h"
#include "script/script_registry.h"
#include "script/session.h"

namespace {

constexpr int16_t kFractalToken = 146;

bool ours(int16_t id)
{
    return id == kTokenGradation || id == kTokenGradationBody || id == kTokenCaptureGradation ||
           id == kFractalToken;
}

ScriptHandler handler_of(int16_t id)
{
    switch (id) {
    case kTokenGradation:
        return script_gradation;
    case kTokenGradationBody:
        return script_gradation_body;
    case kTokenCaptureGradation:
        return script_capture_gradation;
    default:
        return script_make_fractal_texture;
    }
}

// Playing a gradation record looks for its library and may ask the user,
// and a fractal token makes a picture: of those only the reading is fuzzed.
bool plays(int16_t id)
{
    return id == kTokenGradationBody || id == kTokenCaptureGradation;
}

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, [op](int16_t id) { return ours(id) && (op != kScriptOpExecute || plays(id)); },
        [op](Session* session, ScriptToken* header) {
            return handler_of(header->id)(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

std::string imported(const std::string& text)
{
    return fuzz_imported_text(fuzz_lines_starting(
        text, {"gradation ", "gradation_body", "hex_data", "capture_gradation", "make_fractal_texture"}));
}

const FuzzTokenForms kForms{run_tokens, imported};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    const std::string tokens = fuzz_command_tokens(
        kForms, data, size, "a printed gradation command imports as what prints the same");
    // Bodies go to the current library's folder, the process's own: never
    // to the folder around it.
    const std::filesystem::path around =
        std::filesystem::path(fuzz_folder_path("x")).parent_path().parent_path();
    const size_t before = fuzz_files_with_extension(around, ".GRD");
    (void)run_tokens(tokens, kScriptOpExecute);
    fuzz_check(fuzz_files_with_extension(around, ".GRD") == before,
               "a played body makes no library outside its folder");
    return 0;
}
