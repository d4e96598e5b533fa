// fuzz/pattern_tokens_fuzz.cpp: the pattern commands' tokens from a damaged
// or hostile script: "pattern_change" (163), "pattern_body" (167),
// "check_out_pattern" (302), "pattern_scale_slider" (extended 76),
// "capture_pattern" (128), "define_pattern" (129), "toggle_pattern" (289)
// and "pattern_options" (253). Every operation reads a token whole and never
// past it; text lines import, print and import again the same; the tokens
// that touch no file run with no picture and no library open and change
// nothing they must not (the capture settings stay in their ranges, the
// scale within the slider's). The input is also read as a pattern body: a
// body is taken exactly when its sides are 1..8191 and its size is its
// head's height x width x 4 plus the head, and the layer made from it gives
// back its rows.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens (and the body).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "materials/pattern_capture.h"
#include "materials/pattern_library.h"
#include "raster/picture.h"
#include "script/script_registry.h"
#include "script/script_token.h"
#include "script/session.h"

namespace {

struct PatternToken {
    int16_t id;
    ScriptHandler handler;
    bool runs; // executed here: it opens, creates and asks for no file
};

const PatternToken kTokens[] = {
    {kTokenPatternChange, pattern_change_command, false},
    {kTokenPatternBody, pattern_body_command, false},
    {kTokenCheckOutPattern, check_out_pattern_script_command, true},
    {kTokenCapturePattern, capture_pattern_script_command, true},
    {kTokenDefinePattern, define_pattern_command, true},
    {kTokenTogglePattern, toggle_pattern_command, true},
    {kTokenPatternOptions, pattern_options_command, true},
};

// The handler of a token, the scale slider's for extended 76 (it touches no file).
const PatternToken* token_of(const ScriptToken& header)
{
    static const PatternToken scale{kScriptParam32Token, pattern_scale_slider_command, true};
    if (header.id == kScriptParam32Token)
        return (header.aux & 0xFF) == kExtendedPatternScale ? &scale : nullptr;
    for (const PatternToken& token : kTokens)
        if (token.id == header.id)
            return &token;
    return nullptr;
}

bool is_ours(int16_t id)
{
    if (id == kScriptParam32Token)
        return true;
    for (const PatternToken& token : kTokens)
        if (token.id == id)
            return true;
    return false;
}

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, is_ours,
        [op](Session* session, ScriptToken* header) {
            const PatternToken* token = token_of(*header);
            if (token == nullptr || (op == kScriptOpExecute && !token->runs))
                return session_skip_payload(session, *header) != 0;
            return token->handler(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

// A body's text continues on its "hex_data" lines: the text is imported whole.
const FuzzTokenForms kForms{run_tokens, fuzz_imported_text};

void check_state()
{
    const CaptureSettings& settings = capture_settings();
    fuzz_check(settings.kind >= kPatternTile && settings.kind <= kPatternVerticalShift,
               "the capture kind is 1..3");
    fuzz_check(std::isfinite(settings.fraction) && settings.fraction >= 0.0 && settings.fraction <= 1.0,
               "the capture fraction is 0..1");
    fuzz_check(settings.name[0] <= 31, "the capture name is at most 31 characters");
    fuzz_check(pattern_scale() >= 0x4000 && pattern_scale() <= 0x40000, "the scale is 0.25 .. 4");
    fuzz_check(pattern_shift_fraction() >= 0 && pattern_shift_fraction() <= 0x10000,
               "the shift fraction is 0..1");
}

uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The input as a pattern body.
void check_body(std::span<const uint8_t> body)
{
    FloaterRecord* layer = pattern_layer_from_body(body);
    // Taken exactly when the head's sides are 1..8191 and the rows fill the rest.
    const int64_t height = body.size() >= 8 ? int32_t(be32(body.data())) : 0;
    const int64_t width = body.size() >= 8 ? int32_t(be32(body.data() + 4)) : 0;
    const bool sound = height >= 1 && width >= 1 && height <= kPatternMaxSide && width <= kPatternMaxSide &&
                       kPatternBodyHeadBytes + height * width * 4 == int64_t(body.size());
    fuzz_check((layer != nullptr) == sound, "a body is taken exactly when its size is its head's");
    if (layer == nullptr)
        return;
    fuzz_check(layer->height == height && layer->width == width && layer->wrap_on == 1,
               "the layer has the body's size and its pattern switch on");
    fuzz_check(layer->wrap_kind >= kPatternTile && layer->wrap_kind <= kPatternVerticalShift,
               "the layer's kind is 1..3");
    const std::vector<uint8_t> again = pattern_body_of(layer);
    fuzz_check(again.size() == body.size(), "the layer's body has the same size");
    fuzz_check(std::memcmp(again.data() + kPatternBodyHeadBytes, body.data() + kPatternBodyHeadBytes,
                           body.size() - kPatternBodyHeadBytes) == 0,
               "the layer gives back the body's rows");
    fuzz_check(be32(again.data()) == uint32_t(height) && be32(again.data() + 4) == uint32_t(width),
               "the layer's body has the same height and width");
    FloaterRecord* second = pattern_layer_from_body(again);
    fuzz_check(second != nullptr, "the layer's own body is taken");
    fuzz_check(pattern_body_of(second) == again, "a body made from a layer reads back the same");
    picture_release(second);
    picture_release(layer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    fuzz_start_document_reading(); // the body's layer lives in the tile cache
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) != 0) {
        const std::string tokens = fuzz_imported_text(rest);
        fuzz_check(run_tokens(tokens, kScriptOpDescribe), "the tokens an import made describe");
        fuzz_check(run_tokens(tokens, kScriptOpExecute), "the tokens an import made execute");
        fuzz_check_text_round_trip(kForms, tokens, "a printed pattern token imports as what prints the same");
    } else {
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpDescribe, kScriptOpExecute})
            (void)run_tokens(rest, op);
        check_body(std::span<const uint8_t>(data + 1, size - 1));
    }
    check_state();
    reset_capture_settings();
    return 0;
}
