// palettes/palette_buddy_factory.cpp: the control a hosted area gets, by its
// state.
#include "palettes/list_buddy.h"

#include <string>

#include "layers/channel_list_control.h"
#include "layers/layers_list.h"
#include "palettes/color_selector.h"
#include "palettes/quickdraw_rect_object.h"
#include "script/state_names.h"

namespace {

// States whose areas host a list buddy.
constexpr int kSelectionListState = 379;
constexpr int kImageListState = 381;

// A colour selector hands the area its buddy part.
template <class Selector> CPalettedBuddy* new_color_selector()
{
    return static_cast<CPalettedBuddy*>(new Selector);
}

template <class Buddy> CPalettedBuddy* new_list_buddy()
{
    auto* buddy = new Buddy;
    buddy->LoadViewMode();
    buddy->Refresh();
    return buddy;
}

} // namespace

CPalettedBuddy* make_palette_buddy(quickdraw_rect_object* host)
{
    if (host == nullptr)
        return nullptr;
    const std::string name(reinterpret_cast<const char*>(host->state_name + 1), host->state_name[0]);
    // The tracker (382) is not built yet: its area keeps its state's own drawing.
    switch (state_id_from_name(name.c_str())) {
    case kLayersListState:
        return new CFloThumbList;
    case kChannelListState:
        return new CMaskThumbList;
    case kSelectionListState:
        return new_list_buddy<CSelectionBuddy>();
    case kImageListState:
        return new_list_buddy<CImageListBuddy>();
    case 373: // "PB Shape Stroke Color"
        return new_color_selector<CShapeStrokeColorSelector>();
    case 374: // "PB Shape Fill Color"
        return new_color_selector<CShapeFillColorSelector>();
    case 377: // "PB Default Shape Stroke Color"
        return new_color_selector<CShapeDefaultStrokeColorSelector>();
    case 378: // "PB Default Shape Fill Color"
        return new_color_selector<CShapeDefaultFillColorSelector>();
    case 384: // "PB Text Color Selector"
        return new_color_selector<CTextColorSelector>();
    case 385: // "Color Bucket Tool"
        return new_color_selector<CColorSelector>();
    case 388: // "Grid Vertical Color"
        return new_color_selector<CGridVerticalColorSelector>();
    case 389: // "Grid Horizontal Color"
        return new_color_selector<CGridHorizontalColorSelector>();
    default:
        return nullptr;
    }
}
