// Colour overlay: the primary colour mixed into each pixel of a rectangle by
// a strength taken from one of five sources.
#include "raster/color_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/brush_state.h"
#include "platform/okt_cursors.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/layer_rows.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/strength_source.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "shell/alerts.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "shell/progress.h"

namespace {

constexpr uint32_t kOverlayTopByte = 0xFF000000u;
// The settings' source number goes unchanged into the strength_source functions, so both sets of
// constants must keep equal values.
static_assert(kOverlayUniform == kStrengthUniform && kOverlayPaperGrain == kStrengthPaperGrain &&
              kOverlayImageLuminance == kStrengthImageLuminance &&
              kOverlayCloneLuminance == kStrengthCloneLuminance && kOverlayNothing == kStrengthNothing &&
              kOverlayFirstChannel == kStrengthFirstChannel);
// The three buffers of a run, freed on every way out.
class OverlayRows {
  public:
    // A failed allocation leaves its pointer null, so callers must check ok() before using a
    // buffer.
    explicit OverlayRows(int32_t width)
        : row_(reinterpret_cast<uint32_t*>(OktNewPtr(width * 4))),
          kept_(reinterpret_cast<uint32_t*>(OktNewPtr(width * 4))),
          coverage_(reinterpret_cast<uint8_t*>(OktNewPtr(width)))
    {
    }
    ~OverlayRows()
    {
        OktDisposePtr(reinterpret_cast<char*>(row_));
        OktDisposePtr(reinterpret_cast<char*>(kept_));
        OktDisposePtr(reinterpret_cast<char*>(coverage_));
    }
    // A copy would free the same three buffers a second time.
    OverlayRows(const OverlayRows&) = delete;
    OverlayRows& operator=(const OverlayRows&) = delete;
    bool ok() const { return row_ != nullptr && kept_ != nullptr && coverage_ != nullptr; }
    uint32_t* row() const { return row_; }
    uint32_t* kept() const { return kept_; }
    uint8_t* coverage() const { return coverage_; }

  private:
    uint32_t* row_;
    uint32_t* kept_;
    uint8_t* coverage_;
};

void overlay_watch_cursor()
{
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
}

// Works in place, one row at a time: read, derive strengths, mix, optionally blend, write back.
// Returns false when the buffers cannot be had or the run is stopped. The caller must pass a
// non-empty rectangle, since the height is a divisor below.
bool overlay_render_layer(FloaterRecord* layer, const OktRect& rect, const StrengthSource& source,
                          uint8_t blend_through_selection, uint16_t strength, bool negative)
{
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    OverlayRows rows(width);
    if (!rows.ok()) {
        alert_message(kColorOverlayNoMemory);
        return false;
    }
    const ColorOverlaySettings& settings = color_overlay_settings();
    overlay_watch_cursor();
    uint8_t title[256] = {};
    OktGetIndString(title, kGeneralMessagesList, kColorOverlayProgressTitle);
    progress_begin(title);
    bool finished = true;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        uint32_t* row = rows.row();
        (void)tile_grid_get_row(&layer->color_plane, int16_t(y), rect.left, int16_t(width), row);
        const bool covered =
            strength_source_fill(source, y, rect.left, width, row, rows.coverage(), rows.kept());
        // Taken after the strength fill, which is handed this same buffer, and before the mix
        // overwrites the row, so it holds the unmixed pixels for the blend.
        if (blend_through_selection)
            std::memcpy(rows.kept(), row, size_t(width) * 4);
        // Null coverage, passed when the fill returned false, makes the mix use the full strength
        // at every pixel.
        color_overlay_mix_row(row, covered ? rows.coverage() : nullptr, width, primary_color, strength,
                              settings.model, negative);
        if (blend_through_selection)
            (void)layer_blend_row_with_canvas(layer, int16_t(y), rect.left, int16_t(width), row, rows.kept(),
                                              0);
        (void)tile_grid_put_row(&layer->color_plane, int16_t(y), rect.left, int16_t(width), row);
        // Progress runs in 65536ths of the height: row 50 of 200 gives 50 * 65536 / 200 = 16384.
        const uint32_t reached =
            std::min<uint32_t>(uint32_t(y - rect.top) * 65536u / uint32_t(height), 0xFFFF);
        // By this point the current row is already written, so stopping leaves changed rows
        // behind; the undo_perform call after the loop deals with them.
        if (progress_update(uint16_t(reached), 1)) {
            finished = false;
            break;
        }
    }
    progress_end();
    if (!finished)
        (void)undo_perform(0);
    return finished;
}

// The preview: the same mix over the pane's copy of the source.
struct OverlayMix {
    uint16_t strength;
    bool negative;
};

// Only strength and sign travel through the context; the colour and model are read afresh for each
// row. No selection blend happens here.
void overlay_preview_row(void* context, uint32_t* row, const uint8_t* strengths, int32_t count)
{
    const OverlayMix& mix = *static_cast<const OverlayMix*>(context);
    color_overlay_mix_row(row, strengths, count, primary_color, mix.strength, color_overlay_settings().model,
                          mix.negative);
}

} // namespace

// One instance, built on the first call and returned by reference, so a change made through it is
// seen by later renders and previews.
ColorOverlaySettings& color_overlay_settings()
{
    static ColorOverlaySettings settings;
    return settings;
}

// Splits a signed opacity into a 16-bit magnitude and a sign: -0.25 gives 16384 with negative set,
// while 1.0 reaches 65536 and is capped at 65535. The opacity must not be NaN, which would pass
// through the cap into the integer conversion; color_overlay_render checks this first.
uint16_t color_overlay_strength(double opacity, bool* negative)
{
    if (negative != nullptr)
        *negative = opacity < 0.0;
    const double scaled = std::trunc(std::fabs(opacity) * 65536.0 + 0.5);
    return uint16_t(std::min(scaled, 65535.0));
}

void color_overlay_mix_row(uint32_t* row, const uint8_t* coverage, int32_t count, uint32_t color,
                           uint16_t strength, int16_t model, bool negative)
{
    const auto mix = [&](auto mixer) {
        for (int32_t x = 0; x < count; ++x) {
            // Rounds to nearest: coverage 128 with strength 32768 gives 16448, and coverage 255
            // gives back the strength exactly. The largest product, 255 * 65535, fits 32 bits.
            const uint32_t w =
                coverage == nullptr ? strength : (uint32_t(coverage[x]) * strength + 127) / 255;
            // The top byte comes from the old pixel, whatever the mixer returns there.
            row[x] = (mixer(row[x], color, w) & ~kOverlayTopByte) | (row[x] & kOverlayTopByte);
        }
    };
    // The mixer is chosen once per row, not per pixel. The sign matters only to the dithered
    // model; the others mix by magnitude alone.
    if (model == kOverlayDithered) {
        if (negative)
            mix(mix_colors_away);
        else
            mix(mix_colors_dithered);
    } else {
        mix(mix_colors_linear);
    }
}

bool color_overlay_render(FloaterRecord* layer, const OktRect& rect, int16_t using_source,
                          uint8_t blend_through_selection, uint8_t preview)
{
    const ColorOverlaySettings& settings = color_overlay_settings();
    // A source that names nothing, or an opacity that is no number, ends the
    // run before any row changes.
    if (!std::isfinite(settings.opacity) || !strength_source_usable(using_source))
        return false;
    bool negative = false;
    const uint16_t strength = color_overlay_strength(settings.opacity, &negative);
    const StrengthSource source{using_source, strength_source_channel(using_source), layer};
    // The preview leaves before the layer and rectangle checks, so neither needs to be valid for
    // this function's own tests.
    if (preview) {
        OverlayMix mix{strength, negative};
        return strength_preview_rows(source, &overlay_preview_row, &mix);
    }
    if (layer == nullptr || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    return overlay_render_layer(layer, rect, source, blend_through_selection, strength, negative);
}
