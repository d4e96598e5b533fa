// Express Texture: the constants and level of a pixel, the row operation
// through the texture source, the command routine and its token.
#include "effects/express_texture.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <immintrin.h>

#include "effects/effect_frame.h"
#include "effects/express.h"
#include "effects/screen_sources.h"
#include "layers/channel_list.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "script/command_dispatch.h"

namespace {

// The current settings, reached from outside through express_texture_settings() and turned into
// integer constants at the start of each run or preview.
ExpressTextureSettings g_express_texture;

// One run's constants, source and row buffers (the operation area's width).
struct ExpressTextureRun {
    ExpressTextureConstants k;
    StrengthSource source;
    // Under a mask channel the rows carry the mask: a source that reads the
    // colour (the image's luminance, the transparency) reads it itself.
    bool reads_colour = false;
    std::vector<uint8_t> texture;
    std::vector<uint32_t> scratch, colour;
};
ExpressTextureRun g_express_texture_run;

// Holds the value to the allowed range and rounds to the nearest integer: 0.5 at scale 255 is
// 127.5 and gives 128. A NaN comes out as 0, because fmax returns its other argument.
int32_t fixed_of(double value, double scale)
{
    return int32_t(std::trunc(scale * std::fmin(std::fmax(value, 0.0), kExpressTextureMost) + 0.5));
}

// Each pixel the grey level of its texture value over its luminance, four
// at a time; the top byte stays.
void express_texture_grey_row(uint32_t* pixels, const uint8_t* t, int32_t count,
                              const ExpressTextureConstants& k)
{
    const __m128i t1 = _mm_set1_epi32(k.t1), k2 = _mm_set1_epi32(k.k2), k3 = _mm_set1_epi32(k.k3);
    const __m128i mid = _mm_set1_epi32(128), most = _mm_set1_epi32(255), grey = _mm_set1_epi32(0x010101);
    const __m128i top = _mm_set1_epi32(int32_t(0xFF000000u));
    int32_t i = 0;
    // Four pixels at a time with the same integer steps as express_texture_level, which also
    // handles the remaining pixels below. A change to one formula must be made in the other, or
    // the last pixels of a row would differ from the rest. The instructions used need SSE4.1.
    for (; i + 4 <= count; i += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i p = _mm_loadu_si128(at);
        int32_t four = 0;
        // Copies exactly four texture bytes, so the load needs no alignment and does not read
        // beyond the row.
        std::memcpy(&four, t + i, 4);
        const __m128i texture =
            _mm_srai_epi32(_mm_mullo_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)), k2), 16);
        const __m128i sum = _mm_sub_epi32(_mm_add_epi32(texture, screen_luminance4(p)), t1);
        __m128i v = _mm_add_epi32(_mm_srai_epi32(_mm_mullo_epi32(sum, k3), 16), mid);
        v = _mm_min_epi32(_mm_max_epi32(v, _mm_setzero_si128()), most);
        // Multiplying by 0x010101 repeats the level in the three colour bytes, and the top byte is
        // taken over from the old pixel.
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(p, top), _mm_mullo_epi32(v, grey)));
    }
    for (; i < count; ++i)
        pixels[i] = (pixels[i] & 0xFF000000u) |
                    express_texture_level(t[i], screen_luminance(pixels[i]), k) * 0x010101u;
}

void express_texture_row(void* context, uint32_t* pixels, int32_t count, int32_t y, int32_t x,
                         EffectFrameTarget target)
{
    ExpressTextureRun& run = *static_cast<ExpressTextureRun*>(context);
    // The three buffers are always resized together, so testing one is enough. They only grow, and
    // later rows of the same width reuse them.
    if (size_t(count) > run.texture.size()) {
        run.texture.resize(size_t(count));
        run.scratch.resize(size_t(count));
        run.colour.resize(size_t(count));
    }
    // The source reads its colours from the row as it stands; pixels is written only after the
    // texture has been filled, so source and result do not mix.
    const uint32_t* colour = pixels;
    if (target == EffectFrameTarget::kMask && run.reads_colour) {
        (void)tile_grid_get_row(&run.source.layer->color_plane, int16_t(y), int16_t(x), int16_t(count),
                                run.colour.data());
        colour = run.colour.data();
    }
    // A clone source that is gone writes nothing: it reads as 0.
    if (run.source.using_source == kStrengthCloneLuminance)
        std::memset(run.scratch.data(), 0, size_t(count) * sizeof(uint32_t));
    (void)strength_source_fill(run.source, y, x, count, colour, run.texture.data(), run.scratch.data());
    const uint8_t* t = run.texture.data();
    const ExpressTextureConstants k = run.k;
    // The target decides which byte serves as the base and is replaced: the luminance and all
    // three colour bytes, the top byte for the transparency, or the lowest byte for a mask. The
    // other bytes stay.
    switch (target) {
    case EffectFrameTarget::kColor:
        express_texture_grey_row(pixels, t, count, k);
        return;
    case EffectFrameTarget::kTransparency:
        for (int32_t i = 0; i < count; ++i)
            pixels[i] = (pixels[i] & 0x00FFFFFFu) | uint32_t(express_texture_level(t[i], pixels[i] >> 24, k))
                                                        << 24;
        return;
    case EffectFrameTarget::kMask:
        for (int32_t i = 0; i < count; ++i)
            pixels[i] = (pixels[i] & 0xFFFFFF00u) | express_texture_level(t[i], pixels[i] & 0xFF, k);
        return;
    }
}

// Shared by the preview and the real run, so both work from the same constants and source. It
// needs the frame because the source is looked up for the frame's layer.
void express_texture_prepare_run(ExpressTextureRun* run, const EffectFrame& frame)
{
    run->k = express_texture_constants(g_express_texture);
    run->source = screen_strength_source(g_express_texture.using_source, frame.layer);
    // The channel is tested for null before its kind is read, as a source need not have one.
    run->reads_colour = run->source.using_source == kStrengthImageLuminance ||
                        (run->source.channel != nullptr && run->source.channel->kind == kChannelKindUnused);
}

void express_texture_adjust(EffectFrame* frame)
{
    express_texture_prepare_run(&g_express_texture_run, *frame);
}

} // namespace

ExpressTextureSettings& express_texture_settings()
{
    return g_express_texture;
}

ExpressTextureConstants express_texture_constants(const ExpressTextureSettings& s)
{
    ExpressTextureConstants k;
    k.t1 = fixed_of(s.thresh1, 255.0);
    k.k2 = fixed_of(s.thresh2, 65536.0);
    // The contrast squared: trunc(65536 x c x c + 0.5).
    const double contrast = std::fmin(std::fmax(s.contrast, 0.0), kExpressTextureMost);
    // A contrast of 1.0 gives 65536, which leaves differences as they are; 2.0 gives 262144 and
    // makes them four times as large.
    k.k3 = int32_t(std::trunc(65536.0 * contrast * contrast + 0.5));
    return k;
}

uint8_t express_texture_level(uint32_t t, uint32_t base, const ExpressTextureConstants& k)
{
    // Within 32 bits for values held to 0..4.0: |sum| <= 1275, k3 <= 2^20.
    const int32_t texture = int32_t(t) * k.k2 >> 16;
    // The distance from the threshold is scaled and centred on 128. With t1 128 and k2 and k3 both
    // 65536, texture 100 over base 60 gives 32 and level 160. With k3 262144 the same pixel
    // reaches 256 and is held to 255.
    const int32_t v = ((texture + int32_t(base) - k.t1) * k.k3 >> 16) + 128;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

void express_texture_preview(const EffectFrame& frame)
{
    // A local run keeps the preview's buffers and source apart from g_express_texture_run, and
    // they are freed on return.
    ExpressTextureRun run;
    express_texture_prepare_run(&run, frame);
    effect_frame_draw_preview(frame, express_texture_row, &run);
}

void express_texture_dialog(uint8_t from_script)
{
    // A source that names nothing has no texture to give.
    if (from_script && !screen_source_usable(g_express_texture.using_source))
        return;
    EffectRoad road;
    road.token = kExpressTextureToken;
    road.progress_title = kExpressProgressTitle;
    road.operation = express_texture_row;
    road.context = &g_express_texture_run;
    road.dialog = express_texture_run_dialog;
    // The run is set up through adjust, which is passed the frame, because the source depends on
    // the frame's layer.
    road.adjust = express_texture_adjust;
    road.record = express_texture_record;
    (void)run_effect(road, from_script);
    // Frees the row buffers and drops the source's pointers, so that nothing in the global refers
    // to this picture's layers after the run.
    g_express_texture_run = ExpressTextureRun{};
}

void express_texture_record()
{
    (void)express_texture_put(nullptr, g_express_texture);
}

void bind_express_texture_commands()
{
    bind_command_routine("express_texture_dialog", [](const CommandCall&) {
        express_texture_dialog(0);
        return true;
    });
}
