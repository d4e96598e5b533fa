// palettes/color_selector_family.cpp: the swatches of the current colour,
// the text colour, the shape colours and the grid-line colours.
#include "palettes/color_selector.h"

#include "color/color_services.h"
#include "color/current_colors.h"
#include "palettes/color_selector_services.h"
#include "script/state_binding.h"
#include "shapes/vector/shape_colors.h"
#include "shell/document_window.h"
#include "shell/grid.h"
#include "shell/render_services.h"

#include <new>

namespace {

constexpr int16_t kStateTextColorSelector = 384;

CMainColorSelector* g_main_color_selector = nullptr;

// The colour of the current slot, or of the primary slot while no slot is current.
uint32_t current_color()
{
    return current_color_slot != nullptr ? *current_color_slot : primary_slot.rgb;
}

} // namespace

void CMainColorSelector::SyncSelection()
{
    // The document-wide colour changes only when the chosen cell is a real entry; otherwise the
    // choice is dropped without a redraw.
    if (TakeChosenColor())
        set_current_color(color(), kColorDrawNow);
}

void CMainColorSelector::Draw(OktWindowRecord* window, const OktRect& rect)
{
    // The inherited colour is only a copy for drawing. Refreshing it at each draw lets the swatch
    // follow changes made elsewhere.
    SetColor(current_color());
    CColorSelector::Draw(window, rect);
}

CMainColorSelector* main_color_selector()
{
    // A failed allocation leaves the pointer null, so the next call tries again. Callers must be
    // ready for null.
    if (g_main_color_selector == nullptr)
        g_main_color_selector = new (std::nothrow) CMainColorSelector();
    return g_main_color_selector;
}

void delete_main_color_selector()
{
    delete g_main_color_selector;
    // Clearing the pointer makes a second delete harmless and lets main_color_selector() build a
    // new swatch later.
    g_main_color_selector = nullptr;
}

void CTextColorSelector::SyncSelection()
{
    if (!TakeChosenColor())
        return;
    // A choice made for the shadow goes to the text layer alone; otherwise it becomes the current
    // colour, which Draw shows when there is no text layer.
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
    // With a text layer, its own colours win: the second for the shadow, the first for the text.
    // Without one, the shadow shows 0 and the text shows the current colour, so the two locals are
    // read only after a true result.
    if (current_text_layer_colors(&first, &second))
        SetColor(shadow ? second : first);
    else
        SetColor(shadow ? 0 : current_color());
    CColorSelector::Draw(window, rect);
}

// The new colour is stored before the redraw, because Draw reads it back through `target_.color`;
// in the other order the objects would show the old one.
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

// Each constructor below supplies a getter, a setter and a state. The getter and setter must
// belong to the same colour, and the state must be the one whose objects show it, or a choice
// would leave a stale swatch. Nothing is read here; the getter first runs at Draw.
CShapeStrokeColorSelector::CShapeStrokeColorSelector()
    : CStoredColorSelector(StoredColorTarget{selected_shapes_stroke_color, set_selected_shapes_stroke_color,
                                             kStatePbShapeStrokeColor})
{
}
CShapeFillColorSelector::CShapeFillColorSelector()
    : CStoredColorSelector(StoredColorTarget{selected_shapes_fill_color, set_selected_shapes_fill_color,
                                             kStatePbShapeFillColor})
{
}
CShapeDefaultStrokeColorSelector::CShapeDefaultStrokeColorSelector()
    : CStoredColorSelector(StoredColorTarget{default_shape_stroke_color, set_default_shape_stroke_color,
                                             kStatePbDefaultShapeStrokeColor})
{
}
CShapeDefaultFillColorSelector::CShapeDefaultFillColorSelector()
    : CStoredColorSelector(StoredColorTarget{default_shape_fill_color, set_default_shape_fill_color,
                                             kStatePbDefaultShapeFillColor})
{
}
// The grid selectors differ from the shape ones only in the routines and state they pass; choosing
// and drawing stay in CStoredColorSelector.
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
