// layers/fill_source.cpp: the fill source setting and its rows.
#include "layers/fill_source.h"

#include "layers/fill_engine.h"
#include "materials/gradation.h"
#include "materials/weave_record.h"
#include "mosaic/clone_rows.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "toolkit/block_fill.h"

int16_t fill_source = kFillSourceColor;

void set_fill_source(int16_t value)
{
    fill_source = value;
    set_state_value(kStateFillSource, value, true);
    redraw_state_objects(kStateFillPreview, true);
    redraw_state_objects(kStateFillSelector, true);
}

int16_t get_fill_source()
{
    return fill_source;
}

namespace {

bool reads_at_document(FillSourcePlace place, int16_t source)
{
    return source >= 0 && source < 8 && (place.at_document & fill_source_bit(source)) != 0;
}

} // namespace

bool begin_fill_source(int16_t source, OktRect area, FillSourcePlace place)
{
    switch (source) {
    case kFillSourceGradation:
        // With no gradation chosen yet the fill lays the two-colour one of
        // the current colours; without a ramp the rows keep the fill colour
        // (render_gradation_row writes nothing then).
        if (current_gradation_head() == nullptr)
            make_two_color_gradation();
        (void)build_gradation_ramp();
        return true;
    case kFillSourceWeave:
        if (reads_at_document(place, source)) {
            area.top = int16_t(area.top + place.dv);
            area.bottom = int16_t(area.bottom + place.dv);
            area.left = int16_t(area.left + place.dh);
            area.right = int16_t(area.right + place.dh);
        }
        return begin_weave_rows(area);
    default:
        return true;
    }
}

void end_fill_source(int16_t source)
{
    if (source == kFillSourceWeave)
        end_weave_rows();
}

void alert_fill_source_failed(int16_t source)
{
    // Without a current weave the rows never had a chance: say so rather
    // than blame memory.
    constexpr int16_t kNoWeaveMessage = 720;
    (void)alert_message(source == kFillSourceWeave && current_weave() == nullptr ? kNoWeaveMessage
                                                                                 : kFillMemoryMessage);
}

void render_fill_source_row(int16_t source, int16_t x, int16_t y, int16_t count, uint32_t* buffer,
                            FillSourcePlace place)
{
    if (count <= 0)
        return;
    // Every source starts from the colour, so a pixel a reader leaves alone
    // (no clone source, no ramp) never shows stale memory.
    fill_longs(buffer, count, fill_state.fill_color);
    if (reads_at_document(place, source)) {
        x = int16_t(x + place.dh);
        y = int16_t(y + place.dv);
    }
    switch (source) {
    case kFillSourceGradation:
        render_gradation_row(x, y, count, buffer);
        return;
    case kFillSourceClone:
        read_clone_source_row(y, x, count, buffer);
        return;
    case kFillSourceWeave:
        get_weave_row(y, x, count, buffer);
        return;
    default:
        return;
    }
}
