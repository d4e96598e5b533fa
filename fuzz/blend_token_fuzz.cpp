// fuzz/blend_token_fuzz.cpp: the blend command (token 209) from a damaged or
// hostile script: every operation on its tokens (a length other than 22, or
// a perspective that is not a number, refused; nothing read past the token),
// replayed over a small picture whose two selected shapes may or may not
// match (a mismatch blends nothing; the settings always lie in the text's
// ranges), and its lines imported and printed back the same.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens. Bit 1 opens the upper shape's outline, so the two do not match.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "layers/floater_tree.h"
#include "layers/shape_floater.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "script/session.h"
#include "shapes/vector/shape_blend.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace {

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, [](int16_t id) { return id == kTokenBlend; },
        [op](Session* session, ScriptToken* header) {
            return blend_command(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

std::string imported(const std::string& text)
{
    return fuzz_imported_lines(text, [](const char* word) { return fuzz_keyword_handler(word, {"blend"}); });
}

const FuzzTokenForms kForms{run_tokens, imported};

void check_settings()
{
    const BlendSettings& s = blend_settings();
    fuzz_check(std::isfinite(s.perspective) && s.perspective >= kBlendLeastPerspective &&
                   s.perspective <= kBlendMostPerspective,
               "the perspective lies in 0.01 to 100");
    fuzz_check(s.count >= kBlendLeastCount && s.count <= kBlendMostCount, "the count lies in 1 to 100");
    fuzz_check(s.ramp_kind >= kRampLinear && s.ramp_kind <= kRampEaseInOut && s.color_space >= kBlendRgb &&
                   s.color_space <= kBlendHueDown && s.arc_length <= 1 && s.align_starts <= 1,
               "the choices are in their ranges");
}

// A small picture with a selected rectangle below a selected oval.
DocumentRecord* make_front_picture(bool mismatched)
{
    static bool pool = false;
    if (!pool)
        pool = undo_pool_init();
    init_default_shape_attributes();
    DocumentRecord* document = picture_new_default(30, 40, nullptr, 0x00FFFFFFu, 0);
    fuzz_check(document != nullptr, "a small picture is made");
    g_front_document = document;
    const OktRect rects[2] = {{2, 3, 12, 15}, {14, 18, 28, 38}};
    const int16_t kinds[2] = {kShapeKindRectangle, kShapeKindOval};
    for (int i = 0; i < 2; ++i) {
        ShapeRecord* shape = new_shape_floater(document, rects[i], kinds[i], 4, -1);
        fuzz_check(shape != nullptr, "a shape is made");
        shape->selected = 1;
        if (i == 1 && mismatched)
            shape->flags |= kShapeOpenPath;
        list_insert_after(document->floaters.previous, shape);
    }
    return document;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    const std::string tokens =
        fuzz_command_tokens(kForms, data, size, "a printed blend imports as what prints the same");
    const bool mismatched = (data[0] & 2) != 0;
    DocumentRecord* document = make_front_picture(mismatched);
    const int32_t layers = list_count(&document->floaters);
    (void)run_tokens(tokens, kScriptOpExecute);
    check_settings();
    if (mismatched)
        fuzz_check(list_count(&document->floaters) == layers, "a mismatched selection blends nothing");
    g_front_document = nullptr;
    picture_release(document);
    blend_settings() = BlendSettings{};
    return 0;
}
