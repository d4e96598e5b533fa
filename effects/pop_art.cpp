// Pop Art Fill: the curve, the source values, the row operation, the command
// routine and its token.
#include "effects/pop_art.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "effects/effect_frame.h"
#include "effects/screen_sources.h"
#include "layers/channel_list.h"
#include "materials/gradation.h"
#include "mosaic/clone_rows.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "script/command_dispatch.h"

namespace {

PopArtSettings g_pop_art;

// One run's curve, colours, source and row buffers (the operation area's
// width).
struct PopArtRun {
    int32_t c = 0;
    uint32_t color1 = 0, color2 = 0;
    int16_t using_source = kPopArtImageLuminance;
    StrengthSource channel; // the source 5 and on
    FloaterRecord* layer = nullptr;
    std::vector<uint8_t> pattern, values;
    std::vector<uint32_t> source;
};
PopArtRun g_pop_art_run;

// The source values J of a run of pixels: the luminance of the pixels
// themselves, of the gradation over them or of the clone source under them
// (canvas positions), or a channel's value.
void pop_art_values(PopArtRun& run, const uint32_t* pixels, int32_t count, int32_t y, int32_t x)
{
    uint8_t* j = run.values.data();
    const uint32_t* s = pixels;
    const int16_t doc_x = int16_t(x + run.layer->h), doc_y = int16_t(y + run.layer->v);
    switch (run.using_source) {
    case kPopArtImageLuminance:
        break;
    case kPopArtGradation:
    case kPopArtCloneSource:
        // A gradation or clone source that cannot be had writes nothing: 0.
        std::memset(run.source.data(), 0, size_t(count) * sizeof(uint32_t));
        if (run.using_source == kPopArtGradation)
            render_gradation_row(doc_x, doc_y, int16_t(count), run.source.data());
        else
            read_clone_source_row(doc_y, doc_x, int16_t(count), run.source.data());
        s = run.source.data();
        break;
    default:
        (void)strength_source_fill(run.channel, y, x, count, pixels, j, run.source.data());
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        j[i] = uint8_t(screen_luminance(s[i]));
}

void pop_art_row(void* context, uint32_t* pixels, int32_t count, int32_t y, int32_t x, EffectFrameTarget)
{
    PopArtRun& run = *static_cast<PopArtRun*>(context);
    if (size_t(count) > run.values.size()) {
        run.pattern.resize(size_t(count));
        run.values.resize(size_t(count));
        run.source.resize(size_t(count));
    }
    pop_art_values(run, pixels, count, y, x);
    // The pattern lies in the target's own coordinates.
    pop_art_pattern_row(y, x, count, run.pattern.data());
    const uint8_t* k = run.pattern.data();
    const uint8_t* j = run.values.data();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t level = pop_art_level(k[i], j[i], run.c);
        const uint32_t color = level >= 255 ? run.color2
                               : level <= 0
                                   ? run.color1
                                   : mix_colors_dithered(run.color1, run.color2, uint32_t(257 * level));
        pixels[i] = (pixels[i] & 0xFF000000u) | (color & 0x00FFFFFFu);
    }
}

void pop_art_prepare_run(PopArtRun* run, FloaterRecord* layer)
{
    run->c = pop_art_curve(g_pop_art.contrast);
    run->color1 = g_pop_art.color1 & 0x00FFFFFFu;
    run->color2 = g_pop_art.color2 & 0x00FFFFFFu;
    run->using_source = g_pop_art.using_source;
    run->channel = screen_strength_source(g_pop_art.using_source, layer);
    run->layer = layer;
    if (run->using_source == kPopArtGradation && current_gradation_head() == nullptr)
        make_two_color_gradation();
}

void pop_art_adjust(EffectFrame* frame)
{
    pop_art_place_gradation(*frame);
    // A mask channel as the source takes the place of the selection.
    const ChannelNode* channel = screen_strength_source(g_pop_art.using_source, frame->layer).channel;
    if (channel != nullptr && channel->kind != kChannelKindUnused)
        frame->blend = 0;
    pop_art_prepare_run(&g_pop_art_run, frame->layer);
}

} // namespace

PopArtSettings& pop_art_settings()
{
    return g_pop_art;
}

int16_t pop_art_level(uint32_t k, uint32_t j, int32_t c)
{
    // Within 32 bits for a contrast held to 0..4.0: |sum| <= 275, c <= 2^20.
    const int32_t stretched = int32_t(k * 68157u >> 16);
    return int16_t(((stretched + int32_t(j) - 245) * c >> 16) + 128);
}

int32_t pop_art_curve(double contrast)
{
    const double held = std::fmin(std::fmax(contrast, 0.0), kPopArtMostContrast);
    return int32_t(std::trunc(held * held * 65536.0 + 0.5));
}

void pop_art_place_gradation(const EffectFrame& frame)
{
    GradationFillArea& area = gradation_fill_area();
    area.rect = frame.rect;
    if (frame.on_floater)
        OktOffsetRect(&area.rect, frame.layer->h, frame.layer->v);
    area.centre = OktPoint{int16_t((area.rect.top + area.rect.bottom) / 2),
                           int16_t((area.rect.left + area.rect.right) / 2)};
    area.mask = nullptr;
    area.mask_row_bytes = 0;
    if (frame.blend)
        (void)begin_gradation_fill();
    else
        setup_gradation_geometry();
}

void pop_art_preview(const EffectFrame& frame)
{
    PopArtRun run;
    pop_art_prepare_run(&run, frame.layer);
    EffectFrame shown = frame;
    const ChannelNode* channel = run.channel.channel;
    if (channel != nullptr && channel->kind != kChannelKindUnused)
        shown.blend = 0;
    effect_frame_draw_preview(shown, pop_art_row, &run);
}

void pop_art_fill(uint8_t from_script)
{
    // A source that names nothing has no values to give.
    if (from_script && !screen_source_usable(g_pop_art.using_source))
        return;
    // Without a pattern the run does not start; one that fails to load
    // again leaves the last one in use.
    if (!pop_art_load_pattern() && !screen_pattern().bytes)
        return;
    EffectRoad road;
    road.token = kPopArtToken;
    road.progress_title = kPopArtProgressTitle;
    road.operation = pop_art_row;
    road.context = &g_pop_art_run;
    road.dialog = pop_art_dialog;
    road.adjust = pop_art_adjust;
    road.record = pop_art_record;
    road.clip = EffectFrameClip::kLayer;
    (void)run_effect(road, from_script);
    g_pop_art_run = PopArtRun{};
}

void pop_art_record()
{
    (void)pop_art_put(nullptr, g_pop_art);
}

void bind_pop_art_commands()
{
    bind_command_routine("pop_art_fill", [](const CommandCall&) {
        pop_art_fill(0);
        return true;
    });
}
