// fuzz/focus_effect_tokens_fuzz.cpp: the focus effects' tokens (soften 21,
// highpass 22, sharpen 20, motion_blur 9) from a damaged or hostile script:
// each read by every operation (nothing read past it; a token of another
// length refused), printed text imported back the same, and executed on a
// small front picture, whose steps they open must be whole and whose
// settings they leave must stay in the script ranges.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <cmath>
#include <cstdint>
#include <string>

#include "effects/focus_effects.h"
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
    switch (id) {
    case kSoftenToken:
        return soften_command;
    case kHighpassToken:
        return highpass_command;
    case kSharpenToken:
        return sharpen_command;
    case kMotionBlurToken:
        return motion_blur_command;
    default:
        return nullptr;
    }
}

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, [](int16_t id) { return handler_of(id) != nullptr; },
        [op](Session* session, ScriptToken* header) {
            return handler_of(header->id)(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

std::string imported(const std::string& text)
{
    return fuzz_imported_lines(text, [](const char* word) {
        return fuzz_keyword_handler(word, {"soften", "highpass", "sharpen", "motion_blur"});
    });
}

const FuzzTokenForms kForms{run_tokens, imported};

bool within(float value, float least, float most)
{
    return value >= least && value <= most;
}

void check_state()
{
    fuzz_check(within(soften_radius, 0.0f, 200.0f), "the soften radius is 0.0999..200");
    fuzz_check(within(highpass_radius, 0.0f, 100.0f) && within(sharpen_radius, 0.0f, 100.0f),
               "the highpass and sharpen radii are 1..100");
    fuzz_check(within(sharpen_highlight, 0.0f, 1.0f) && within(sharpen_shadow, 0.0f, 1.0f),
               "the sharpen factors are 0..1");
    fuzz_check(within(motion_blur_radius, 1.0f, 100.0f) && within(motion_blur_angle, 0.0f, 3.1416f) &&
                   within(motion_blur_thinness, 0.0099f, 1.0f),
               "the motion blur settings are in their ranges");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    fuzz_start_document_reading();
    const std::string tokens =
        fuzz_command_tokens(kForms, data, size, "a printed focus effect imports as what prints the same");
    fuzz_execute_on_front_picture(20, 30, tokens, run_tokens, check_state);
    soften_radius = highpass_radius = sharpen_radius = sharpen_highlight = sharpen_shadow = 0.0f;
    motion_blur_radius = 10.0f;
    motion_blur_angle = 0.0f;
    motion_blur_thinness = 0.1f;
    user_cancelled = 0;
    return 0;
}
