// palettes/context_menu_lists.cpp: the menus of the layers, mask and script
// lists. They act on the front document's current floater or channel.
#include "layers/floater_creation.h"
#include "layers/layer_adjuster.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "palettes/context_menu.h"
#include "palettes/context_menu_internal.h"
#include "palettes/context_menu_services.h"
#include "platform/okt_events.h"
#include "raster/picture.h"
#include "script/script_list.h"
#include "shell/front_document.h"
#include "shell/input_services.h"
#include "toolkit/circular_list.h"

namespace {

// The front document when its floater list is not empty.
DocumentRecord* front_document_with_floaters()
{
    DocumentRecord* document = front_document();
    return document != nullptr && !list_is_empty(&document->floaters) ? document : nullptr;
}

} // namespace

// ---- The layers list

OktMenuHandle CLayerListPContextMenu::BuildMenu(const OktEventRecord*)
{
    // menu_ is assigned even when loading fails, so it is null then and the caller gets null as
    // well.
    menu_ = load_context_menu(kLayerListContextMenuId);
    if (menu_ == nullptr)
        return nullptr;
    // Without a front document, or with an empty floater list, the six command items go off
    // together and no enable rule is asked. Items 2 and 7 are left as they were loaded in either
    // case.
    if (front_document_with_floaters() == nullptr) {
        enable_menu_items(menu_, {1, 3, 4, 5, 6, 8}, false);
        return menu_;
    }
    // rules_hold wants a non-zero answer from every rule in its list, so one failing rule is
    // enough to disable the item.
    enable_menu_item(menu_, 1, rules_hold({4, 32}));
    enable_menu_item(menu_, 3, rules_hold({32, 118}));
    enable_menu_item(menu_, 4, rules_hold({4, 32, 118}));
    enable_menu_item(menu_, 5, rules_hold({40, 3}));
    enable_menu_item(menu_, 6, rules_hold({2, 32, 38, 41, 76}));
    // Three rules must hold and three must not: if rule 46, 39 or 33 answers non-zero, the item is
    // disabled even while 2, 32 and 117 all hold.
    enable_menu_item(menu_, 8, rules_hold({2, 32, 117}) && no_rule_holds({46, 39, 33}));
    return menu_;
}

void CLayerListPContextMenu::Execute(const OktEventRecord* event, int16_t item)
{
    DocumentRecord* document = front_document();
    switch (item) {
    case 1:
        if (document != nullptr)
            run_menu_command("Floater Attributes");
        return;
    case 3: {
        // The event arrives as const, while the drag takes a pointer it could write through, so it
        // gets a copy of its own and the caller's record stays unchanged.
        OktEventRecord drag = *event;
        (void)drag_floater_or_selection(&drag, 1, 1, 0);
        return;
    }
    case 4:
        (void)delete_current_layer_item(true);
        return;
    case 8:
        // The menu may have been built earlier, so the document and its current floater are tested
        // again before the floater pointer is handed on.
        if (document != nullptr && doc_has_current_floater(document))
            layer_list_delete_item(document, document->current_floater);
        return;
    default:
        // An item in neither the cases nor the table runs nothing: run_item_command answers false,
        // and that answer is ignored here.
        run_item_command({{5, "Convert To Default Layer"}, {6, "Revert To Original"}}, item);
        return;
    }
}

// ---- The layer mask of a layers list row

void CLayerListPLayerMaskContextMenu::Prepare(OktMenuHandle menu)
{
    const DocumentRecord* document = front_document_with_floaters();
    // The order of the tests matters: the document is checked before its floater, and the floater
    // before its layer_mask is read.
    const bool has_mask = document != nullptr && doc_has_current_floater(document) &&
                          document->current_floater->layer_mask != nullptr;
    enable_menu_items(menu, {1, 3, 4, 5}, has_mask);
    // The text depends on the mask's state, so it is set only when there is a mask; otherwise item
    // 3 keeps its text and is merely disabled.
    if (has_mask)
        menu_text_layer_state(menu, 3);
}

void CLayerListPLayerMaskContextMenu::Execute(const OktEventRecord*, int16_t item)
{
    if (item == 1)
        select_layer_mask_channel();
    else
        run_item_command({{3, "Layer Mask Enable"}, {4, "Layer Mask Delete"}, {5, "Layer Mask Apply"}}, item);
}

// ---- The mask list

void CMaskListPContextMenu::Prepare(OktMenuHandle menu)
{
    DocumentRecord* document = front_document();
    const ChannelNode* node = document != nullptr ? get_current_channel(document) : nullptr;
    // Zero stands for three cases at once: no front document, no current channel, and a current
    // channel whose kind is itself 0. All of them disable every command of the menu.
    const int32_t type = node != nullptr ? node->kind : 0;
    switch (type) {
    case 0:
        enable_menu_items(menu, {1, 2, 4, 5, 7, 9}, false);
        return;
    // These two kinds change nothing, so the items keep the state they had when the menu was
    // handed in.
    case 2:
    case 3:
        return;
    case 4:
        enable_menu_item(menu, 9, false);
        return;
    // Any other kind, kind 1 and negative values included, loses items 2 and 9 but keeps 1, 4, 5
    // and 7.
    default:
        enable_menu_items(menu, {2, 9}, false);
        return;
    }
}

void CMaskListPContextMenu::Execute(const OktEventRecord*, int16_t item)
{
    // Item 1 goes through HandleCommand, which opens the duplicate dialog directly; the other
    // items go by name through the dispatcher.
    if (item == 1)
        HandleCommand();
    else
        run_item_command({{2, "Delete Mask"},
                          {4, "Clear Mask"},
                          {5, "Invert Mask"},
                          {7, "Feather Mask"},
                          {9, "Mask Attributes"}},
                         item);
}

// ---- The script list

void CScriptListPContextMenu::Prepare(OktMenuHandle menu)
{
    // One rule governs four items together, so they are always enabled or disabled as a set; items
    // 3 and 6 each follow a rule of their own.
    enable_menu_items(menu, {1, 2, 4, 7}, rules_hold({56}));
    enable_menu_item(menu, 3, rules_hold({57}));
    enable_menu_item(menu, 6, rules_hold({55}));
}

void CScriptListPContextMenu::Execute(const OktEventRecord*, int16_t item)
{
    // Item 7 calls the script list directly and therefore has no entry in the command table below.
    if (item == 7)
        script_list_select_item();
    else
        run_item_command({{1, "Cut Script List Item"},
                          {2, "Copy Script List Item"},
                          {3, "Paste Script List Item"},
                          {4, "Clear Script List Item"},
                          {6, "Select All Script List Items"}},
                         item);
}
