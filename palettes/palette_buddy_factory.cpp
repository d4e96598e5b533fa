// palettes/palette_buddy_factory.cpp: the control a hosted area gets, by its
// state.
#include "palettes/list_buddy.h"

#include <string>

#include "palettes/quickdraw_rect_object.h"
#include "script/state_names.h"

namespace {

// States whose areas host a list buddy.
constexpr int kSelectionListState = 379;
constexpr int kImageListState = 381;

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
    // The layers and mask lists (182, 212) and the tracker (382) are not
    // built yet: those areas keep their state's own drawing.
    switch (state_id_from_name(name.c_str())) {
    case kSelectionListState:
        return new_list_buddy<CSelectionBuddy>();
    case kImageListState:
        return new_list_buddy<CImageListBuddy>();
    default:
        return nullptr;
    }
}
