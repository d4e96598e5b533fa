// fuzz/tonal_effect_tokens_fuzz.cpp: the tonal effects' tokens (posterize
// 23, fade 36, equalize 50, new_express_in_image 148,
// adjust_dye_concentration 17, express_texture 149, apply_screen 15, pop_art
// 275, blobs 60) from a damaged or hostile script: each read by every
// operation (nothing read past it; a token of another length refused),
// printed text imported back the same, and executed on a small front
// picture, whose steps they open must be whole and whose settings they leave
// must stay in their ranges. Blobs runs with an Escape waiting, so that the
// largest counts end at the cancel's first look.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <cstdint>
#include <cstring>
#include <string>

#include "effects/apply_screen.h"
#include "effects/blobs.h"
#include "effects/dye_concentration.h"
#include "effects/equalize.h"
#include "effects/express.h"
#include "effects/express_texture.h"
#include "effects/fade.h"
#include "effects/pop_art.h"
#include "effects/posterize.h"
#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"
#include "toolkit/user_abort.h"

namespace {

struct EffectToken {
    int16_t id;
    ScriptHandler handler;
};

const EffectToken kTokens[] = {
    {kPosterizeToken, posterize_command},
    {kFadeToken, fade_command},
    {kEqualizeToken, equalize_command},
    {kExpressInImageToken, new_express_in_image_command},
    {kDyeConcentrationToken, adjust_dye_concentration_command},
    {kExpressTextureToken, express_texture_command},
    {kApplyScreenToken, apply_screen_command},
    {kPopArtToken, pop_art_command},
    {kBlobsToken, blobs_command},
};

const EffectToken* token_of(int16_t id)
{
    for (const EffectToken& token : kTokens)
        if (token.id == id)
            return &token;
    return nullptr;
}

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, [](int16_t id) { return token_of(id) != nullptr; },
        [op](Session* session, ScriptToken* header) {
            if (op == kScriptOpExecute && header->id == kBlobsToken)
                fuzz_check(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true) &&
                               OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, false),
                           "an Escape waits for blobs");
            return token_of(header->id)->handler(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

std::string imported(const std::string& text)
{
    return fuzz_imported_lines(text, [](const char* word) {
        return fuzz_keyword_handler(
            word, {"posterize", "fade", "equalize", "express_texture", "apply_screen", "pop_art", "blobs"});
    });
}

const FuzzTokenForms kForms{run_tokens, imported};

// A 5 x 3 screen pattern as its resource stores it: the big-endian header
// (kind, width, rows, 0, 1, the resolution, 0, the first row's offset),
// then the rows.
bool install_small_pattern()
{
    static const uint8_t kStored[] = {0,   2,  0,  5,   0,   3,   0,  0,  0,   1,   0,  0x48, 0,
                                      0,   0,  0,  0,   0,   0,   0,  0,  22,  0,   60, 120,  180,
                                      240, 30, 90, 150, 210, 255, 15, 75, 135, 195, 225};
    OktHandle resource = OktNewHandle(int32_t(sizeof kStored));
    fuzz_check(resource != nullptr, "a handle for the pattern");
    std::memcpy(*resource, kStored, sizeof kStored);
    return pop_art_install_pattern(resource);
}

void check_state()
{
    fuzz_check(fade_percent >= 0 && fade_percent <= 100, "the fade percentage is 0..100");
    const EqualizeSettings& s = equalize_settings();
    fuzz_check(s.black_point >= 0 && s.black_point <= 255 && s.white_point >= 0 && s.white_point <= 255,
               "the equalize points are levels");
    fuzz_check(s.gamma_width >= 2, "the equalize track has a length to divide by");
    fuzz_check(express_in_image_bias >= 0.0 && express_in_image_bias <= 1.0,
               "the bias lies on the gradation");
    const ExpressTextureSettings& t = express_texture_settings();
    for (double value : {t.thresh1, t.thresh2, t.contrast})
        fuzz_check(value >= 0.0 && value <= kExpressTextureMost, "the texture values are 0..4");
    const ApplyScreenSettings& screen = apply_screen_settings();
    for (double value : {screen.threshold1, screen.threshold2})
        fuzz_check(value >= 0.0 && value <= kScreenMostThreshold, "the screen thresholds are 0..2");
    const PopArtSettings& pop = pop_art_settings();
    fuzz_check(pop.scale >= kPopArtLeastScale && pop.scale <= kPopArtMostScale,
               "the pattern scale is 0.25..2");
    fuzz_check(pop.contrast >= 0.0 && pop.contrast <= kPopArtMostContrast, "the pop art contrast is 0..4");
    const BlobSettings& b = blob_settings();
    fuzz_check(b.n >= 1 && b.subsample >= 1 && b.method >= kBlobsFillClipboard &&
                   b.method <= kBlobsFillCloneSource,
               "the blob counts and method are in their ranges");
    fuzz_check(b.min_size >= float(kBlobsLeastTextSize) && b.max_size <= float(kBlobsMostSize),
               "the blob sizes give a radius to divide by");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    fuzz_start_document_reading();
    const std::string tokens =
        fuzz_command_tokens(kForms, data, size, "a printed tonal effect imports as what prints the same");
    // A pattern for Pop Art Fill, kept when the program's cannot be loaded.
    static bool pattern = false;
    if (!pattern)
        pattern = install_small_pattern();
    fuzz_execute_on_front_picture(20, 30, tokens, run_tokens, check_state);
    posterize_levels = 8;
    fade_percent = 50;
    equalize_settings() = EqualizeSettings{};
    express_in_image_bias = 0.0;
    dye_settings() = DyeSettings{};
    express_texture_settings() = ExpressTextureSettings{};
    apply_screen_settings() = ApplyScreenSettings{};
    pop_art_settings() = PopArtSettings{};
    blob_settings() = BlobSettings{};
    // An Escape no run looked for goes with the input.
    (void)user_abort_requested();
    user_cancelled = 0;
    return 0;
}
