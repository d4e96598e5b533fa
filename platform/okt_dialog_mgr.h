// platform/okt_dialog_mgr.h: dialogs, their items and their drawing.
//
// A dialog is a window of kind kOktDialogKind whose content the layer draws
// from an item list: buttons, check boxes and radio buttons (controls of
// okt_controls.h), control items made from 'CNTL' resources, static texts,
// edit texts (edit records of okt_textedit.h), icons ('ICON'), pictures
// ('PICT') and user items that a procedure of the program draws. Dialogs
// are made from a 'DLOG' resource and the 'DITL' it names (layouts in
// okt_dialog_templates.h). Items are numbered from 1 in their list order;
// rectangles are in the dialog's local coordinates. An item whose left edge
// is kOktHiddenItemLeft or more lies out of sight: it is neither drawn nor
// hit (OktHideDialogItem moves an item there by adding kOktHideItemOffset to
// its left and right edges, OktShowDialogItem brings it back).
//
// Texts are counted strings of the system set (Windows-1252). Static texts
// are drawn with ^0 to ^3 replaced by the texts of OktParamText as they are
// when drawn; edit texts take the replacement once, when the dialog is made.
// Static texts wrap at spaces inside their rectangle and are cut at its
// edges, however long the text. An edit text is an edit record
// (okt_textedit.h) inside a frame 3 pixels outside its rectangle: one line
// scrolled sideways when the rectangle is lower than two lines, wrapped
// lines otherwise; it holds at most 255 characters, all that
// OktGetDialogItemText gives back. The dialog's events and the modal loop
// are in okt_dialogs.h, alerts in okt_alerts.h. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_menus.h"
#include "platform/okt_types.h"
#include "platform/okt_windows.h"

struct OktDialogItems; // the layer's item list

// Item kinds (the type of an item is its kind, plus kOktItemDisable when the
// dialog never reports it as hit).
enum : int16_t {
    kOktUserItem = 0,
    kOktButtonItem = 4,
    kOktCheckBoxItem = 5,
    kOktRadioButtonItem = 6,
    kOktControlItem = 7, // a control made from the 'CNTL' resource the item names
    kOktStaticTextItem = 8,
    kOktEditTextItem = 16,
    kOktIconItem = 32,
    kOktPictureItem = 64,
    kOktItemDisable = 128,
};

// Items at or right of this left edge are hidden; hiding adds the offset.
constexpr int16_t kOktHiddenItemLeft = 8192;
constexpr int16_t kOktHideItemOffset = 16384;

struct OktDialogRecord;
// A user item's drawing procedure: called with the dialog as current port
// whenever the dialog draws the item.
using OktUserItemProc = void (*)(OktDialogRecord* dialog, int16_t item);

struct OktDialogRecord : OktWindowRecord {
    // Kept by the layer; callers read them.
    OktDialogItems* items = nullptr;
    int16_t editField = -1; // the active edit item, 0-based; -1: none
    // The items the standard filter presses for Return and Enter, and for
    // Escape and command-".": 1 and 2, or 2 and 1 for an alert whose stage
    // makes its second item the default.
    int16_t aDefItem = 1;
    int16_t cancelItem = 2;
};

// Where OktGetNewDialog places a dialog: in front of every window.
inline OktDialogRecord* const kOktDialogInFront = reinterpret_cast<OktDialogRecord*>(intptr_t(-1));

// The dialog of 'DLOG' `id` and the 'DITL' it names, searched through the
// resource chain, placed in front of every window (kOktDialogInFront), behind
// every window (null) or behind `behind`. `storage`, when not null, is caller
// memory of at least sizeof(OktDialogRecord) (the caller frees it after
// OktDisposeDialog); otherwise the layer allocates the record. The dialog
// opens with its first enabled edit item active and all its text selected.
// A visible dialog is drawn through its first update event. Null when a
// resource is missing (OktResError tells which error), damaged, or when
// memory runs out.
OktDialogRecord* OktGetNewDialog(int16_t id, void* storage, OktDialogRecord* behind);
// Disposes the items (controls, edit records, texts), closes the window and
// frees the record when the layer allocated it. Null is ignored.
void OktDisposeDialog(OktDialogRecord* dialog);

// Item `item` (1-based): its type, its handle and its rectangle. The handle
// is the text of static and edit items, the control of kinds 4 to 7, the
// 'ICON' or 'PICT' resource of icon and picture items (null when missing;
// its resource file must stay open while the dialog lives),
// and the drawing procedure of a user item (reinterpret_cast back to
// OktUserItemProc; null until one is set). Type 0, a null handle and an
// empty rectangle when there is no such item. Outputs may be null.
void OktGetDialogItem(OktDialogRecord* dialog, int16_t item, int16_t* type, OktHandle* handle, OktRect* box);
// Changes the item's type and rectangle. For a user item (kind 0 in `type`)
// `handle` becomes its drawing procedure; other kinds keep the text, control
// or resource the layer made for them and ignore `handle`. A control or edit
// text moves with its rectangle. Nothing for an item that does not exist.
void OktSetDialogItem(OktDialogRecord* dialog, int16_t item, int16_t type, OktHandle handle,
                      const OktRect* box);
// The same with the procedure typed.
void OktSetDialogItem(OktDialogRecord* dialog, int16_t item, int16_t type, OktUserItemProc proc,
                      const OktRect* box);

// Move the item out of sight and back (see the top); hiding an item that is
// hidden, or showing one that is not, changes nothing. The area it leaves
// is erased, and a shown item is drawn.
void OktHideDialogItem(OktDialogRecord* dialog, int16_t item);
void OktShowDialogItem(OktDialogRecord* dialog, int16_t item);

// Binds a native pop-up item (a control item whose control is a pop-up) to
// `menu`, the caller's, with `value` chosen; nothing for other items.
void OktSetPopupItemMenu(OktDialogRecord* dialog, int16_t item, OktMenuHandle menu, int16_t value);

// The port the dialog draws through: the dialog itself.
OktPort* OktGetDialogPort(OktDialogRecord* dialog);

// Draws every item in sight. The layer's items stand above the dialog's
// surface, where user items draw: user items are drawn first, then the
// controls, then the texts, icons and pictures, so a user item that erases
// its area (a frame round fields) never wipes the items in it; a user item
// drawn again on its own (OktShowDialogItem) has the items over it drawn
// again after it. OktUpdateDialog draws those whose rectangle meets `rgn`
// (local); callers answering an update event pass the visible region
// between OktBeginUpdate and OktEndUpdate.
void OktDrawDialog(OktDialogRecord* dialog);
void OktUpdateDialog(OktDialogRecord* dialog, const OktRegion* rgn);
