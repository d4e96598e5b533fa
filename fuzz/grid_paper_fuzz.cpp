// fuzz/grid_paper_fuzz.cpp: the grid_paper command (token 74) from a damaged
// or hostile script: its token read by every operation (nothing read past
// it, a short or non-finite token refused), its two text lines imported and
// printed back the same, and whatever settings a token carries rendered
// into a small buffer, which must end and stay inside it.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens. Byte 1 (when present) chooses the rendered rectangle's corner.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_import.h"
#include "shell/grid.h"

namespace {

constexpr int16_t kRenderSide = 24;

// Renders the settings into a buffer with a guard on each side.
void render_guarded(const GridSettings& settings, uint8_t corner)
{
    constexpr uint32_t kGuard = 0xDEADBEEFu;
    std::vector<uint32_t> buffer(size_t(kRenderSide) * kRenderSide + 2, kGuard);
    const int16_t left = int16_t((corner & 0x0F) * 2000 - 16000);
    const int16_t top = int16_t((corner >> 4) * 2000 - 16000);
    render_grid_rect(settings, buffer.data() + 1,
                     OktRect{top, left, int16_t(top + kRenderSide), int16_t(left + kRenderSide)});
    fuzz_check(buffer.front() == kGuard && buffer.back() == kGuard, "the renderer stays inside its buffer");
}

// Runs `op` over every grid_paper token of the bytes; false when one refused.
bool run_tokens(const std::string& bytes, ScriptOp op, uint8_t corner)
{
    return fuzz_each_token(
        bytes, [](int16_t id) { return id == kTokenGridPaper; },
        [op, corner](Session* session, ScriptToken* header) {
            const bool ok = script_cmd_grid_paper(op, session, header, ScriptContext{}, 0) != 0;
            if (op == kScriptOpExecute && ok)
                render_guarded(grid_paper_settings, corner);
            return ok;
        },
        false);
}

const FuzzTokenForms kForms{
    [](const std::string& tokens, ScriptOp op) { return run_tokens(tokens, op, 0); },
    fuzz_imported_text,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    reset_grid_settings();
    const uint8_t corner = size > 1 ? data[1] : 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) != 0) {
        // Only the grid_paper lines, so that other keywords' rules do not decide what this target sees.
        const std::string tokens = fuzz_imported_text(fuzz_lines_starting(rest, {"grid_paper"}));
        fuzz_check(run_tokens(tokens, kScriptOpDescribe, corner), "the tokens an import made describe");
        (void)run_tokens(tokens, kScriptOpExecute, corner);
        fuzz_check_text_round_trip(kForms, tokens, "a printed grid_paper imports as what prints the same");
    } else {
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpExecute, kScriptOpDescribe})
            (void)run_tokens(rest, op, corner);
    }
    reset_grid_settings();
    return 0;
}
