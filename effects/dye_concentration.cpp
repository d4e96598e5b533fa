// Dye Concentration: the weights, the row operation through the modulation
// source, the command routine and its token.
#include "effects/dye_concentration.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "effects/effect_frame.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/strength_source.h"
#include "script/command_dispatch.h"
#include "script/token_payload.h"

namespace {

// Turns two concentrations and a modulation source into weights, then mixes the pixels of a row
// from white by those weights. The settings held here are shared with the dialog and the script
// handler through dye_settings(). For a command, run_effect lets the dialog edit the settings,
// then calls dye_adjust to derive g_dye_run from them, and dye_row reads that run as the rows
// pass. The preview does the same with a run of its own, so dye_prepare_run has to come before
// dye_row on both paths.
DyeSettings g_dye;

// One run's weights, source and row buffers (the operation area's width).
struct DyeRun {
    uint32_t kmax = 8192, kmin = 4096;
    // With a uniform source every colour byte v becomes uniform[v]: the mix
    // from white at kmax, channel by channel. Otherwise a pixel of strength
    // s takes weight[s].
    uint8_t uniform[256] = {};
    uint32_t weight[256] = {};
    StrengthSource source;
    std::vector<uint8_t> strengths;
    std::vector<uint32_t> scratch;
};
DyeRun g_dye_run;

void dye_uniform_row(const uint8_t* table, uint32_t* pixels, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        pixels[i] = (p & 0xFF000000u) | uint32_t(table[(p >> 16) & 0xFF]) << 16 |
                    uint32_t(table[(p >> 8) & 0xFF]) << 8 | table[p & 0xFF];
    }
}

void dye_row(void* context, uint32_t* pixels, int32_t count, int32_t y, int32_t x, EffectFrameTarget)
{
    DyeRun& run = *static_cast<DyeRun*>(context);
    if (run.source.using_source == kStrengthUniform) {
        dye_uniform_row(run.uniform, pixels, count);
        return;
    }
    // The buffers grow to the longest run met and keep that size, because through a selection this
    // is called for pieces of a row of varying length.
    if (size_t(count) > run.strengths.size()) {
        run.strengths.resize(size_t(count));
        run.scratch.resize(size_t(count));
    }
    // A clone source that is gone writes nothing: it reads as 0.
    if (run.source.using_source == kStrengthCloneLuminance)
        std::memset(run.scratch.data(), 0, size_t(count) * sizeof(uint32_t));
    // The source is handed the same pixels that the loop below overwrites, so the strengths are
    // taken first. On false the whole row takes kmax.
    const bool varied =
        strength_source_fill(run.source, y, x, count, pixels, run.strengths.data(), run.scratch.data());
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t k = varied ? run.weight[run.strengths[size_t(i)]] : run.kmax;
        // The top byte stays as read: on the canvas it carries the selection, which the frame
        // still needs after this operation.
        pixels[i] = (pixels[i] & 0xFF000000u) | (mix_colors_linear_x8(0xFFFFFF, pixels[i], k) & 0x00FFFFFFu);
    }
}

void dye_prepare_run(DyeRun* run, FloaterRecord* layer)
{
    run->kmax = dye_weight(g_dye.maximum);
    run->kmin = dye_weight(g_dye.minimum);
    for (uint32_t v = 0; v < 256; ++v) {
        // v sits in the lowest byte, so the cast picks out that one channel's result.
        run->uniform[v] = uint8_t(mix_colors_linear_x8(0xFFFFFF, v, run->kmax));
        run->weight[v] = dye_modulated_weight(v, run->kmax, run->kmin);
    }
    run->source = StrengthSource{};
    run->source.using_source = g_dye.using_source;
    run->source.channel = strength_source_channel(g_dye.using_source);
    run->source.layer = layer;
}

void dye_adjust(EffectFrame* frame)
{
    dye_prepare_run(&g_dye_run, frame->layer);
}

} // namespace

DyeSettings& dye_settings()
{
    return g_dye;
}

uint32_t dye_weight(double concentration)
{
    // Adding 0.5 before truncating rounds to nearest: 1.0 gives trunc(8192.375) = 8192 and 8.0
    // gives trunc(65535.5) = 65535. The concentration must not be negative, as the result is
    // unsigned.
    return uint32_t(std::trunc(concentration * 8191.875 + 0.5));
}

uint32_t dye_modulated_weight(uint32_t s, uint32_t kmax, uint32_t kmin)
{
    // Signed, because the minimum may be set above the maximum and an unsigned difference would
    // wrap. With weights 8192 and 4096, s = 128 gives 524415 / 255 = 2056, plus 4096 = 6152.
    const int64_t range = int64_t(kmax) - int64_t(kmin);
    return uint32_t((int64_t(s) * range + 127) / 255 + int64_t(kmin));
}

void dye_concentration_preview(const EffectFrame& frame)
{
    DyeRun run;
    dye_prepare_run(&run, frame.layer);
    effect_frame_draw_preview(frame, dye_row, &run);
}

void adjust_dye_concentration_dialog(uint8_t from_script)
{
    // A source that names nothing has no modulation to give.
    if (from_script && !strength_source_usable(g_dye.using_source))
        return;
    EffectRoad road;
    road.token = kDyeConcentrationToken;
    road.progress_title = kDyeProgressTitle;
    road.operation = dye_row;
    road.context = &g_dye_run;
    road.dialog = dye_concentration_dialog;
    road.adjust = dye_adjust;
    road.record = dye_concentration_record;
    road.clip = EffectFrameClip::kLayer;
    (void)run_effect(road, from_script);
    // Whatever the outcome, this frees the row buffers and drops the layer pointer, which must not
    // outlive the command.
    g_dye_run = DyeRun{};
}

void dye_concentration_record()
{
    ScriptTokenSink sink(nullptr);
    const double maximum = g_dye.maximum, minimum = g_dye.minimum;
    (void)(sink.header(kDyeConcentrationToken, 0, kDyeConcentrationTokenLength) &&
           sink.put(&maximum, sizeof maximum, kItemDouble) &&
           sink.put(&minimum, sizeof minimum, kItemDouble) && sink.word(g_dye.using_source));
}

void bind_dye_concentration_commands()
{
    bind_command_routine("adjust_dye_concentration_dialog", [](const CommandCall&) {
        adjust_dye_concentration_dialog(0);
        return true;
    });
}
