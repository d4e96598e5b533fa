// palettes/context_menu_masks.cpp: what the layer-mask and mask-list context
// menus do with the current layer's layer mask and the current channel.
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "palettes/context_menu.h"
#include "palettes/context_menu_internal.h"
#include "raster/picture.h"
#include "shell/front_document.h"

namespace {

// Both are entries of string list kContextMenuTitlesList.
constexpr int16_t kEnableLayerMaskText = 210;
constexpr int16_t kDisableLayerMaskText = 209;

} // namespace

void select_layer_mask_channel()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // When no such channel is found, the current channel stays as it was.
    if (ChannelNode* node = find_channel_by_kind_index(kChannelKindLayerMask, 1))
        select_channel(document, node);
}

void menu_text_layer_state(OktMenuHandle menu, int16_t item)
{
    const DocumentRecord* document = front_document();
    const FloaterRecord* floater = document != nullptr ? document->current_floater : nullptr;
    // The cast relies on layer_mask pointing to a LayerMaskRecord whenever it is not null.
    const auto* mask =
        floater != nullptr ? static_cast<const LayerMaskRecord*>(floater->layer_mask) : nullptr;
    // A missing document, floater or mask counts as not disabled, so the item then reads "Disable
    // Layer Mask". The text names what a pick will do, not the present state.
    const bool disabled = mask != nullptr && mask->layer_mask_enabled == 0;
    set_menu_item_text_from_list(menu, item, kContextMenuTitlesList,
                                 disabled ? kEnableLayerMaskText : kDisableLayerMaskText);
}

void CMaskListPContextMenu::HandleCommand()
{
    duplicate_mask_dialog();
}
