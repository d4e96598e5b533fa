// fuzz/drop_shadow_token_fuzz.cpp: the create_drop_shadow command (token
// 130) from a damaged or hostile script: its token read by every operation
// (nothing read past it; a short, long or non-finite token refused), a
// payload that is taken writing back the same bytes, its text lines
// imported and printed back the same, and the kernel of whatever settings
// are taken bounded by the radius and blurring a small layer inside it.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "media/drop_shadow.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "shell/general_prefs.h"

namespace {

// The tile cache the small layer's planes live in, started once.
void start_tile_cache()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/";
    general_prefs().swap_folder[0] = uint8_t(folder.size());
    std::memcpy(general_prefs().swap_folder + 1, folder.data(), folder.size());
    fuzz_check(init_tile_cache(), "the tile cache starts");
}

// Blurring costs the kernel's area per pixel: larger radii are checked by
// their bounds alone.
constexpr float kBlurredRadiusMax = 12.0f;

void check_settings(const DropShadowSettings& settings)
{
    OktRect bounds{};
    const int32_t area = drop_shadow_kernel(settings.radius, settings.angle, settings.thinness, &bounds);
    const int32_t reach = int32_t(std::floor(settings.radius)) + 1;
    fuzz_check(area >= 0, "the area is not negative");
    fuzz_check(bounds.top >= -reach && bounds.bottom <= reach, "the kernel rows lie within the radius");
    fuzz_check(area == 0 || (bounds.top <= bounds.bottom && bounds.left <= bounds.right),
               "bounds hold the area");
    if (area == 0 || settings.radius > kBlurredRadiusMax)
        return;
    FloaterRecord* layer = layer_new_image(6, 7, 0xFF000000u);
    fuzz_check(layer != nullptr, "a small layer is made");
    fuzz_check(
        drop_shadow_render(layer, OktRect{-3, -3, 9, 10}, settings.radius, settings.angle, settings.thinness),
        "the blur of a small layer ends");
    picture_release(layer);
}

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, [](int16_t id) { return id == kDropShadowToken; },
        [op](Session* session, ScriptToken* header) {
            return script_create_drop_shadow(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

std::string imported(const std::string& text)
{
    return fuzz_imported_lines(
        text, [](const char* word) { return fuzz_keyword_handler(word, {"create_drop_shadow"}); });
}

const FuzzTokenForms kForms{run_tokens, imported};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    start_tile_cache();
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) != 0) {
        const std::string tokens = imported(rest);
        fuzz_check(run_tokens(tokens, kScriptOpDescribe), "the tokens an import made describe");
        fuzz_check_text_round_trip(kForms, tokens,
                                   "a printed create_drop_shadow imports as what prints the same");
    } else {
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpDescribe, kScriptOpExecute})
            (void)run_tokens(rest, op);
    }
    // The payload alone: what is taken writes back the same bytes.
    DropShadowSettings settings;
    const auto* payload = reinterpret_cast<const uint8_t*>(rest.data());
    if (drop_shadow_from_payload(payload, rest.size(), &settings)) {
        fuzz_check(drop_shadow_payload(settings) == std::vector<uint8_t>(payload, payload + rest.size()),
                   "a payload taken writes back the same");
        check_settings(settings);
    }
    check_settings(drop_shadow_settings());
    drop_shadow_settings() = DropShadowSettings{};
    return 0;
}
