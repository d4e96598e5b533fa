// Adjust Selected Colors: the adjustment mixed into each pixel by how close
// its colour lies to the selection colour.
#include <cmath>

#include "color/adjust_colors.h"
#include "color/adjust_colors_internal.h"
#include "color/color_mask.h"

namespace {

// The view only points into the tables' own arrays, so it must not outlive them. Null tables give
// the default view, for which active() is false.
AdjustWeightView adjust_weight_view(const ColorWeightTables* tables)
{
    if (tables == nullptr)
        return AdjustWeightView{};
    return AdjustWeightView{tables->hue.data(), tables->saturation.data(), tables->lightness.data()};
}

OktFixed adjust_settings_fixed(double value)
{
    return OktFixed(std::lround(value * 65536.0));
}

} // namespace

// Null weights adjust the whole row uniformly.
void adjust_colors_row(uint32_t* row, const uint8_t* source, int32_t count, int32_t shift,
                       const AdjustCurves& curves, const ColorWeightTables* weights)
{
    adjust_row_kernel(row, source, count, shift, curves, adjust_weight_view(weights));
}

// Rebuilds the weight tables from the current settings. adjust_selected_colors_apply does not do
// this itself, so a change of colour, extent or feather takes effect only after another call here.
void adjust_selected_set_weights()
{
    const AdjustSelectedColorsSettings& s = adjust_selected_colors_settings();
    // Each extent and feather pair is rounded to 16.16 and converted together.
    const ColorWeightParams12 hue =
        color_weight_params12(adjust_settings_fixed(s.hue_extent), adjust_settings_fixed(s.hue_feather));
    const ColorWeightParams12 saturation = color_weight_params12(adjust_settings_fixed(s.saturation_extent),
                                                                 adjust_settings_fixed(s.saturation_feather));
    const ColorWeightParams12 lightness = color_weight_params12(adjust_settings_fixed(s.lightness_extent),
                                                                adjust_settings_fixed(s.lightness_feather));
    build_color_weights(s.selection_color & 0x00FFFFFFu, hue.extent, hue.feather, saturation.extent,
                        saturation.feather, lightness.extent, lightness.feather);
}

bool adjust_selected_colors_apply(FloaterRecord* layer, const OktRect& rect, int16_t using_source,
                                  uint8_t blend, uint8_t preview)
{
    const ColorWeightTables* tables = color_weight_tables();
    // Without this test a null table would become an inactive view, and every pixel would be
    // adjusted fully instead of by its closeness to the selection colour.
    if (tables == nullptr)
        return false;
    return adjust_apply_rows(layer, rect, using_source, blend, preview, adjust_weight_view(tables));
}
