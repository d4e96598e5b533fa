// Apply Screen: the thresholds, the row operation through the modulation
// source, the command routine and its token.
#include "effects/apply_screen.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <immintrin.h>

#include "effects/effect_frame.h"
#include "effects/screen_sources.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"

namespace {

// Reduces rows of pixels to three flat colours by comparing luminance plus modulation with two
// levels. The settings in g_screen, handed out for writing by apply_screen_settings, are turned by
// screen_prepare_run into a ScreenRun, and screen_row reads that run instead of the settings. A
// preview prepares a run of its own, while apply_screen passes run_effect the shared one, which
// screen_adjust fills and the end of the command clears. A run must be prepared before its first
// row, since its levels start at 0.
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
    // The buffers grow together and do not shrink between rows, so testing the size of one is
    // enough for both.
    if (size_t(count) > run.modulation.size()) {
        run.modulation.resize(size_t(count));
        run.scratch.resize(size_t(count));
    }
    // A clone source that is gone writes nothing: it reads as 0.
    if (run.source.using_source == kStrengthCloneLuminance)
        std::memset(run.scratch.data(), 0, size_t(count) * sizeof(uint32_t));
    (void)strength_source_fill(run.source, y, x, count, pixels, run.modulation.data(), run.scratch.data());
    const uint8_t* s = run.modulation.data();
    // Four pixels at a time: L against both levels, the colour chosen by the
    // two masks.
    const __m128i t1 = _mm_set1_epi32(run.t1), t2 = _mm_set1_epi32(run.t2);
    const __m128i c1 = _mm_set1_epi32(int32_t(run.colors.color1)),
                  c2 = _mm_set1_epi32(int32_t(run.colors.color2)),
                  c3 = _mm_set1_epi32(int32_t(run.colors.color3));
    const __m128i top = _mm_set1_epi32(int32_t(0xFF000000u));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i p = _mm_loadu_si128(at);
        int32_t four = 0;
        // Copies just four modulation bytes, which the loop condition keeps inside the row, before
        // they are widened to 32-bit lanes.
        std::memcpy(&four, s + i, 4);
        const __m128i l = _mm_add_epi32(screen_luminance4(p), _mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)));
        const __m128i color =
            _mm_blendv_epi8(_mm_blendv_epi8(c3, c2, _mm_cmpgt_epi32(l, t2)), c1, _mm_cmpgt_epi32(l, t1));
        // The OR works only because screen_prepare_run has cleared the colours' top bytes; a stray
        // bit there would alter the pixel's transparency.
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(p, top), color));
    }
    // The last zero to three pixels go through the scalar form: with a count of 10, the loop above
    // takes 0 to 7 and this one 8 and 9. Both must choose colours alike.
    for (; i < count; ++i)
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
    // Replaces levels, colours and source but leaves the row buffers, so they can be reused.
    screen_prepare_run(&g_screen_run, frame->layer);
}

} // namespace

ApplyScreenSettings& apply_screen_settings()
{
    return g_screen;
}

int32_t screen_threshold_level(double threshold)
{
    // fmax turns a NaN into 0 before the conversion to an integer. 0.8 gives trunc(204.5) = 204;
    // 2.0 gives 510, the sum of two full bytes, which no pixel can exceed.
    return int32_t(std::trunc(std::fmin(std::fmax(threshold, 0.0), kScreenMostThreshold) * 255.0 + 0.5));
}

uint32_t screen_pixel(uint32_t pixel, uint32_t s, int32_t t1, int32_t t2, const ApplyScreenSettings& colors)
{
    const int32_t l = int32_t(screen_luminance(pixel) + s);
    // The first level is tested first, so if t1 lies below t2, colour 2 is never chosen.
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
    // Frees the row buffers and drops the source, so nothing tied to the finished run's layer
    // stays behind in the global.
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
