// Apply Screen: the thresholds, the row operation through the modulation
// source, the command routine and its token.
#include "effects/apply_screen.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "effects/effect_frame.h"
#include "effects/screen_sources.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"

namespace {

ApplyScreenSettings g_screen;

// One run's levels, colours, source and row buffers (the operation area's
// width).
struct ScreenRun {
    int32_t t1 = 0, t2 = 0;
    ApplyScreenSettings colors;
    StrengthSource source;
    std::vector<uint8_t> modulation;
    std::vector<uint32_t> scratch;
};
ScreenRun g_screen_run;

void screen_row(void* context, uint32_t* pixels, int32_t count, int32_t y, int32_t x, EffectFrameTarget)
{
    ScreenRun& run = *static_cast<ScreenRun*>(context);
    if (size_t(count) > run.modulation.size()) {
        run.modulation.resize(size_t(count));
        run.scratch.resize(size_t(count));
    }
    // A clone source that is gone writes nothing: it reads as 0.
    std::memset(run.scratch.data(), 0, size_t(count) * sizeof(uint32_t));
    (void)strength_source_fill(run.source, y, x, count, pixels, run.modulation.data(), run.scratch.data());
    const uint8_t* s = run.modulation.data();
    for (int32_t i = 0; i < count; ++i)
        pixels[i] = screen_pixel(pixels[i], s[i], run.t1, run.t2, run.colors);
}

void screen_prepare_run(ScreenRun* run, FloaterRecord* layer)
{
    run->t1 = screen_threshold_level(g_screen.threshold1);
    run->t2 = screen_threshold_level(g_screen.threshold2);
    run->colors = g_screen;
    for (uint32_t* color : {&run->colors.color1, &run->colors.color2, &run->colors.color3})
        *color &= 0x00FFFFFFu;
    run->source = screen_strength_source(g_screen.using_source, layer);
}

void screen_adjust(EffectFrame* frame)
{
    screen_prepare_run(&g_screen_run, frame->layer);
}

} // namespace

ApplyScreenSettings& apply_screen_settings()
{
    return g_screen;
}

int32_t screen_threshold_level(double threshold)
{
    return int32_t(std::trunc(std::fmin(std::fmax(threshold, 0.0), kScreenMostThreshold) * 255.0 + 0.5));
}

uint32_t screen_pixel(uint32_t pixel, uint32_t s, int32_t t1, int32_t t2, const ApplyScreenSettings& colors)
{
    const int32_t l = int32_t(screen_luminance(pixel) + s);
    const uint32_t color = l > t1 ? colors.color1 : l > t2 ? colors.color2 : colors.color3;
    return (pixel & 0xFF000000u) | color;
}

void apply_screen_preview(const EffectFrame& frame)
{
    ScreenRun run;
    screen_prepare_run(&run, frame.layer);
    effect_frame_draw_preview(frame, screen_row, &run);
}

void apply_screen(uint8_t from_script)
{
    // A source that names nothing has no modulation to give.
    if (from_script && !screen_source_usable(g_screen.using_source))
        return;
    EffectRoad road;
    road.token = kApplyScreenToken;
    road.progress_title = kScreenProgressTitle;
    road.operation = screen_row;
    road.context = &g_screen_run;
    road.dialog = apply_screen_dialog;
    road.adjust = screen_adjust;
    road.record = apply_screen_record;
    road.clip = EffectFrameClip::kLayer;
    (void)run_effect(road, from_script);
    g_screen_run = ScreenRun{};
}

void apply_screen_record()
{
    (void)apply_screen_put(nullptr, g_screen);
}

void bind_apply_screen_commands()
{
    bind_command_routine("apply_screen", [](const CommandCall&) {
        apply_screen(0);
        return true;
    });
}
