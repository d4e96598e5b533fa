// Express In Image: the ramp index of a pixel, the row operation, the
// command routine and its token.
#include "effects/express.h"

#include <cmath>

#include "effects/effect_frame.h"
#include "materials/gradation.h"
#include "script/command_dispatch.h"
#include "script/token_payload.h"

// The one copy of the bias that the dialog, the script handler, the row operation's preparation
// and the recorded token all use.
double express_in_image_bias = 0.0;

namespace {

struct ExpressRun {
    const uint32_t* ramp = nullptr;
    uint32_t offset = 0;
};
ExpressRun g_express_run;

// Replaces the three colour bytes and keeps the top byte of each pixel. The ramp pointer must be
// set by express_prepare first.
void express_row(void* context, uint32_t* pixels, int32_t count, int32_t, int32_t, EffectFrameTarget)
{
    const ExpressRun& run = *static_cast<const ExpressRun*>(context);
    for (int32_t i = 0; i < count; ++i)
        pixels[i] =
            (pixels[i] & 0xFF000000u) | (run.ramp[express_ramp_index(pixels[i], run.offset)] & 0x00FFFFFFu);
}

void express_prepare(void* context)
{
    auto* run = static_cast<ExpressRun*>(context);
    run->ramp = gradation_ramp();
    // Adding 0.5 before the cut rounds to the nearest step: 0.3 gives 19660.8 and so 19661, and
    // 1.0 gives 65536.
    run->offset = uint32_t(std::trunc(65536.0 * express_in_image_bias + 0.5));
}

// A gradation to express with: the current one, or the two-point one
// between the current colours; its ramp built.
bool express_ramp_ready()
{
    if (current_gradation_head() == nullptr)
        make_two_color_gradation();
    // The order matters: the head is tested again in case none could be made, and the ramp is
    // asked for only after it has been built.
    return current_gradation_head() != nullptr && build_gradation_ramp() && gradation_ramp() != nullptr;
}

} // namespace

uint32_t express_ramp_index(uint32_t pixel, uint32_t offset)
{
    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    // The largest product, 25500 * 65536, fits in 32 bits. Grey 128 gives 32896, entry 2056; with
    // an offset of 16384 it becomes 49280, entry 3080. White without an offset gives 65536, entry
    // 4096, so the ramp needs 4097 entries.
    uint32_t l = (30 * r + 59 * g + 11 * b) * 65536 / 25500;
    if (offset != 0)
        l = (l + offset) % 65536;
    return l / 16;
}

void express_in_image_preview(const EffectFrame& frame)
{
    // A run of its own, prepared anew at each call, so the preview takes up a changed bias and
    // leaves g_express_run alone.
    ExpressRun run;
    express_prepare(&run);
    effect_frame_draw_preview(frame, express_row, &run);
}

void express_in_image(uint8_t from_script)
{
    if (!express_ramp_ready())
        return;
    EffectRoad road;
    road.token = kExpressInImageToken;
    road.progress_title = kExpressProgressTitle;
    road.operation = express_row;
    road.context = &g_express_run;
    road.prepare = express_prepare;
    road.dialog = express_in_image_dialog;
    road.clip = EffectFrameClip::kLayer;
    road.record = express_in_image_record;
    (void)run_effect(road, from_script);
}

void express_in_image_record()
{
    ScriptTokenSink sink(nullptr);
    const double bias = express_in_image_bias;
    (void)(sink.header(kExpressInImageToken, 0, kExpressInImageTokenLength) &&
           sink.put(&bias, sizeof bias, kItemDouble));
}

void bind_express_commands()
{
    bind_command_routine("express_in_image", [](const CommandCall&) {
        express_in_image(0);
        return true;
    });
}
