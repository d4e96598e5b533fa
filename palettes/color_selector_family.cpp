// palettes/color_selector_family.cpp: the swatches of the current colour,
// the text colour, the shape colours and the grid-line colours.
#include "palettes/color_selector.h"

#include "color/color_services.h"
#include "color/current_colors.h"
#include "palettes/color_selector_services.h"
#include "script/state_binding.h"
#include "shell/document_window.h"
#include "shell/grid.h"
#include "shell/render_services.h"

#include <new>

namespace {

constexpr int16_t kStateTextColorSelector = 384;

CMainColorSelector* g_main_color_selector = nullptr;

uint32_t current_color()
{
    return current_color_slot != nullptr ? *current_color_slot : primary_slot.rgb;
}

template <ShapeColor Which> uint32_t stored_shape_color()
{
    return shape_color(Which);
}
template <ShapeColor Which> void store_shape_color(uint32_t color)
{
    set_shape_color(Which, color);
}

template <ShapeColor Which> constexpr StoredColorTarget shape_target(int16_t state)
{
    return StoredColorTarget{&stored_shape_color<Which>, &store_shape_color<Which>, state};
}

} // namespace

void CMainColorSelector::SyncSelection()
{
    if (TakeChosenColor())
        set_current_color(color(), kColorDrawNow);
}

void CMainColorSelector::Draw(OktWindowRecord* window, const OktRect& rect)
{
    SetColor(current_color());
    CColorSelector::Draw(window, rect);
}

CMainColorSelector* main_color_selector()
{
    if (g_main_color_selector == nullptr)
        g_main_color_selector = new (std::nothrow) CMainColorSelector();
    return g_main_color_selector;
}

void delete_main_color_selector()
{
    delete g_main_color_selector;
    g_main_color_selector = nullptr;
}

void CTextColorSelector::SyncSelection()
{
    if (!TakeChosenColor())
        return;
    if (text_settings_for_shadow())
        set_text_layer_color(color(), kColorDrawNow);
    else
        set_current_color(color(), kColorDrawNow);
    redraw_state_objects(kStateTextColorSelector, true);
}

void CTextColorSelector::Draw(OktWindowRecord* window, const OktRect& rect)
{
    const bool shadow = text_settings_for_shadow();
    uint32_t first = 0, second = 0;
    if (current_text_layer_colors(&first, &second))
        SetColor(shadow ? second : first);
    else
        SetColor(shadow ? 0 : current_color());
    CColorSelector::Draw(window, rect);
}

void CStoredColorSelector::SyncSelection()
{
    if (!TakeChosenColor())
        return;
    target_.set(color());
    redraw_state_objects(target_.state, true);
}

void CStoredColorSelector::Draw(OktWindowRecord* window, const OktRect& rect)
{
    SetColor(target_.color());
    CColorSelector::Draw(window, rect);
}

CShapeStrokeColorSelector::CShapeStrokeColorSelector()
    : CStoredColorSelector(shape_target<ShapeColor::kSelectedStroke>(373))
{
}
CShapeFillColorSelector::CShapeFillColorSelector()
    : CStoredColorSelector(shape_target<ShapeColor::kSelectedFill>(374))
{
}
CShapeDefaultStrokeColorSelector::CShapeDefaultStrokeColorSelector()
    : CStoredColorSelector(shape_target<ShapeColor::kDefaultStroke>(377))
{
}
CShapeDefaultFillColorSelector::CShapeDefaultFillColorSelector()
    : CStoredColorSelector(shape_target<ShapeColor::kDefaultFill>(378))
{
}
CGridVerticalColorSelector::CGridVerticalColorSelector()
    : CStoredColorSelector(
          StoredColorTarget{&get_grid_vertical_color, &set_grid_vertical_color, kStateGridVerticalColor})
{
}
CGridHorizontalColorSelector::CGridHorizontalColorSelector()
    : CStoredColorSelector(StoredColorTarget{&get_grid_horizontal_color, &set_grid_horizontal_color,
                                             kStateGridHorizontalColor})
{
}
