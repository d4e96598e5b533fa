// script/palette_callback_services.h: stand-ins for the palette callbacks of
// the subsystems that are not built yet (the selectors, lists, dials and
// sliders of art materials, layers, shapes, text, effects, the colour
// mixer, collaboration, the info read-outs, the script list and the brush
// selectors).
//
// Each does nothing a person could take for the feature working: drawing
// draws nothing, a set-up leaves the menu as it is, a range is empty (the
// scroll bar dims), an attach leaves the slider on its own variable and a
// change applies nothing; a click a person makes says the feature is not
// available and counts as handled. The owning subsystem replaces its rows
// of the tables with its own functions.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "script/palette_callbacks.h"
#include "shell/alerts.h"

bool palette_draw_nothing(palette_obj* object, const OktRect& update);
void program_area_draw_nothing(PixelMapHandle picture, const OktRect& rect, int16_t pass);
void masked_picture_nothing(palette_obj* object);
void scroll_range_empty(palette_obj* object, int16_t* minimum, int16_t* total, int16_t* value,
                        int16_t* visible);
void menu_setup_nothing(PopupBinding* menu);
void slider_change_nothing(DialogSlider* slider);
DialogSlider* slider_attach_nothing(DialogSlider* slider);

template <const char* Feature> bool click_not_available(palette_obj*, const OktEventRecord&)
{
    report_not_available(Feature);
    return true;
}
template <const char* Feature> void double_click_not_available()
{
    report_not_available(Feature);
}
template <const char* Feature> void icon_double_click_not_available(int16_t)
{
    report_not_available(Feature);
}

// What the clicks name, one text per feature.
inline constexpr char kWindDirectionFeature[] = "The wind direction dial";
inline constexpr char kLayerListsFeature[] = "The layer list";
inline constexpr char kImageListFeature[] = "The image list";
inline constexpr char kGradAngleFeature[] = "The gradation angle ring";
inline constexpr char kMaterialOriginFeature[] = "Adjusting the art material origin";
inline constexpr char kGradAnimationFeature[] = "Animating the gradation square";
inline constexpr char kColorDialogFeature[] = "Choosing a color in the color dialog";
inline constexpr char kShapeColorsFeature[] = "Choosing shape and mask colors";
inline constexpr char kSelectionListFeature[] = "The selection list";
inline constexpr char kFillSelectorFeature[] = "The fill selector";
inline constexpr char kMixerFeature[] = "The color mixer";
inline constexpr char kBrushTrackerFeature[] = "The brush tracker";
inline constexpr char kCollaborationFeature[] = "Collaboration";
