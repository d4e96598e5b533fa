// Posterize: the level table, its row operation and the command routine.
#include "effects/posterize.h"

#include <algorithm>

#include "effects/effect_frame.h"
#include "script/command_dispatch.h"
#include "script/token_payload.h"

// Maps bytes to evenly spaced levels through a 256-entry table, so the row loop does no arithmetic
// on levels. This count is shared with the dialog and the script handler; posterize_prepare turns
// it into the table that the full run reads, while posterize_apply builds a table of its own from
// the count it is given.
int16_t posterize_levels = 8;

namespace {

struct PosterizeTable {
    uint8_t level[256];
};

void posterize_row(void* context, uint32_t* pixels, int32_t count, int32_t, int32_t, EffectFrameTarget target)
{
    const uint8_t* table = static_cast<const PosterizeTable*>(context)->level;
    // Only the top byte is mapped here and the colour bits pass through; the other branch does the
    // reverse.
    if (target == EffectFrameTarget::kTransparency) {
        for (int32_t i = 0; i < count; ++i)
            pixels[i] = uint32_t(table[pixels[i] >> 24]) << 24 | (pixels[i] & 0x00FFFFFFu);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        pixels[i] = (p & 0xFF000000u) | uint32_t(table[(p >> 16) & 0xFF]) << 16 |
                    uint32_t(table[(p >> 8) & 0xFF]) << 8 | table[p & 0xFF];
    }
}

PosterizeTable g_posterize_table;

void posterize_prepare(void* context)
{
    posterize_build_table(static_cast<PosterizeTable*>(context)->level, posterize_levels);
}

} // namespace

void posterize_build_table(uint8_t table[256], int16_t levels)
{
    // At least 2 keeps the divisor l - 1 from being zero. At most 256 keeps entry 255 in the last
    // band, so white stays 255.
    const int32_t l = std::clamp<int32_t>(levels, 2, 256);
    // With 4 levels, entry 100 falls in band 100 * 4 / 256 = 1 and becomes 1 * 255 / 3 = 85.
    for (int32_t i = 0; i < 256; ++i)
        table[i] = uint8_t((i * l / 256) * 255 / (l - 1));
}

void posterize_apply(const EffectFrame& frame, int16_t levels, uint8_t preview)
{
    // A table on the stack leaves g_posterize_table untouched by previews.
    PosterizeTable table;
    posterize_build_table(table.level, levels);
    if (preview)
        effect_frame_draw_preview(frame, posterize_row, &table);
    else
        (void)effect_frame_rows(frame, posterize_row, &table, kPosterizeProgressTitle);
}

void posterize(uint8_t from_script)
{
    EffectRoad road;
    road.token = kPosterizeToken;
    road.progress_title = kPosterizeProgressTitle;
    road.operation = posterize_row;
    road.context = &g_posterize_table;
    road.prepare = posterize_prepare;
    road.dialog = posterize_dialog;
    road.record = posterize_record;
    (void)run_effect(road, from_script);
}

void posterize_record()
{
    ScriptTokenSink sink(nullptr);
    (void)(sink.header(kPosterizeToken, 0, kPosterizeTokenLength) && sink.word(posterize_levels));
}

void bind_posterize_commands()
{
    bind_command_routine("posterize", [](const CommandCall&) {
        posterize(0);
        return true;
    });
}
