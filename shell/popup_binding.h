// shell/popup_binding.h: pop-up menu items of dialogs bound to a 16-bit
// variable that holds the chosen menu item (1-based).
//
// A bound item is either drawn by the program (a user item: a framed box
// with a drop shadow and the chosen item's text, whose click pops the menu
// up) or a framework-native pop-up control named by the dialog's 'OKTD'
// resource. The bindings of a dialog form a chain hung from the dialog's
// reference pointer (window_ref_pointer, dialog_controls.h), newest first.
// User-interface thread only. Self-contained: the plug-in libraries link it
// as it is.
#pragma once
#include <cstdint>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_menus.h"
#include "platform/okt_types.h"

struct OktEventRecord;

// Mode flags of a binding.
enum : uint8_t {
    kPopupNative = 0x01,     // a framework-native pop-up item
    kPopupCallerMenu = 0x02, // the native item shows a menu the caller owns
};

struct PopupBinding {
    PopupBinding* next = nullptr; // the next older binding of the dialog
    OktDialogRecord* dialog = nullptr;
    int16_t item = -1;
    int16_t label_item = -1; // -1: none
    OktRect item_rect{};
    OktRect label_rect{};
    OktMenuHandle menu = nullptr;
    int16_t* value = nullptr;
    int16_t menu_id = -1; // -1: the menu is not owned by the binding
    uint8_t enabled = 1;
    uint8_t mode = 0;
};

// The 'OKTD' resource type: a dialog's list of native pop-up items (read in
// machine order): a 16-bit count at offset 2, then from offset 4 that many
// 4-byte entries whose first byte is an item number and whose fourth byte
// holds the native flag in bit 0.
constexpr OktResType kNativePopupListType = 0x4F4B5444; // 'OKTD'

// Binds `item` of `dialog` (with `label_item`, -1 for none) to *value,
// reading the 'OKTD' resource `list_id` from resource file `resource_file`
// (made current for the call). Without a menu, the menu `menu_id` is loaded
// (and owned, freed with the binding) unless the id is -1. `draw` (null: the
// default popup_item_draw_proc) becomes the user-item procedure of a drawn
// item. With `mark_checked` the chosen menu item carries the check mark.
// `translate` asks for the menu texts in the system set: resources here
// already store them so, and nothing needs converting.
void dialog_popup_bind(PopupBinding* binding, int16_t resource_file, OktDialogRecord* dialog, int16_t list_id,
                       int16_t item, int16_t label_item, int16_t menu_id, OktMenuHandle menu, int16_t* value,
                       OktUserItemProc draw, bool mark_checked, bool translate);

// The binding of (dialog, item) in the dialog's chain, or null.
PopupBinding* dialog_find_popup(OktDialogRecord* dialog, int16_t item);

// The default user-item procedure: draws the binding of (dialog, item).
void popup_item_draw_proc(OktDialogRecord* dialog, int16_t item);
void popup_item_draw(PopupBinding* binding);
// Pops the menu up on a click; true when the variable changed.
bool popup_item_click(PopupBinding* binding);
void popup_item_enable(PopupBinding* binding);
void popup_item_disable(PopupBinding* binding);
// Brings the item in line with the variable (check mark, native selection) and redraws it.
void popup_item_sync(PopupBinding* binding);
// Only the check mark of popup_item_sync, drawing nothing: for bindings whose
// owner draws the item itself (palette pop-ups).
void popup_item_mark(PopupBinding* binding);
void popup_item_redraw(PopupBinding* binding);
void popup_item_set_menu(PopupBinding* binding, int16_t menu_id, OktMenuHandle menu);
// A user-item procedure that draws nothing.
void popup_item_noop(OktDialogRecord* dialog, int16_t item);
// Frees an owned menu (menu id not -1 and the caller-menu flag clear) and sets the menu id to -1.
void popup_binding_dispose(PopupBinding* binding);
// Frees the menus of every binding of the dialog's chain that belongs to the
// dialog and clears its reference pointer. The binding records are the
// callers'.
void dialog_dispose_popups(OktDialogRecord* dialog);
