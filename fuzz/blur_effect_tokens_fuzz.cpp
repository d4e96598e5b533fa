// fuzz/blur_effect_tokens_fuzz.cpp: the blur effects' tokens
// (variable_blur_concentration 257, image_processor 304) from a damaged or
// hostile script: each read by every operation (nothing read past it; a
// token of another length refused), printed text imported back the same,
// and executed on a small front picture (12 x 16: a radius of 100 reads
// 40,401 pixels for each of its own), whose steps they open must be whole
// and whose settings they leave must stay in their ranges.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <cmath>
#include <cstdint>
#include <string>

#include "effects/image_processor.h"
#include "effects/variable_blur.h"
#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "raster/picture.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"
#include "toolkit/user_abort.h"

namespace {

ScriptHandler handler_of(int16_t id)
{
    return id == kVariableBlurToken     ? variable_blur_concentration_command
           : id == kImageProcessorToken ? image_processor_command
                                        : nullptr;
}

// Depth Of Field runs at most this often an input: a radius of 100 reads
// 40,401 pixels for each of the picture's, seconds under the sanitizers.
constexpr int kMostBlursRun = 2;

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    int blurs = 0;
    return fuzz_each_token(
        bytes, [](int16_t id) { return handler_of(id) != nullptr; },
        [op, &blurs](Session* session, ScriptToken* header) {
            if (op == kScriptOpExecute && header->id == kVariableBlurToken && ++blurs > kMostBlursRun) {
                (void)session_skip_payload(session, *header);
                return true;
            }
            return handler_of(header->id)(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

std::string imported(const std::string& text)
{
    return fuzz_imported_lines(text, [](const char* word) {
        return fuzz_keyword_handler(word, {"variable_blur_concentration", "image_processor"});
    });
}

const FuzzTokenForms kForms{run_tokens, imported};

void check_state()
{
    fuzz_check(ip_operation >= 0 && ip_operation <= 2 && ip_aperture_type >= 0 && ip_aperture_type <= 1,
               "the image processor's operation and aperture pick a dialog");
    fuzz_check(ip_amount >= 0.0f && ip_amount <= 100.0f && ip_highlight >= 0.0f && ip_highlight <= 1.0f &&
                   ip_shadow >= 0.0f && ip_shadow <= 1.0f,
               "the image processor's values are in their ranges");
    const VariableBlurSettings& s = variable_blur_settings();
    fuzz_check(std::isfinite(s.maximum) && std::isfinite(s.minimum), "the blur radii are numbers");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    fuzz_start_document_reading();
    const std::string tokens =
        fuzz_command_tokens(kForms, data, size, "a printed blur effect imports as what prints the same");
    fuzz_execute_on_front_picture(12, 16, tokens, run_tokens, check_state);
    image_processor_reset_settings();
    variable_blur_settings() = VariableBlurSettings{};
    (void)user_abort_requested();
    user_cancelled = 0;
    return 0;
}
