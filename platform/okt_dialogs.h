// platform/okt_dialogs.h: dialog texts, dialog events and the modal loop.
//
// The dialogs themselves and their items are in okt_dialog_mgr.h. Texts are
// counted strings of the system set (Windows-1252). User-interface thread
// only.
#pragma once
#include <cstdint>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_types.h"

struct OktEventRecord;

// Item texts ------------------------------------------------------------------

// Replaces the text held by an item's text handle (OktGetDialogItem) by the
// counted string. The handle is resized to the text's length; when that
// fails the item keeps its old text. When the handle is a static or edit
// item of a live dialog the item shows the new text at once (an edit item
// with its caret at the end); any other handle just takes the text.
void OktSetDialogItemText(OktHandle item, const uint8_t* text);
// Copies the text (at most 255 characters) into a counted string.
void OktGetDialogItemText(OktHandle item, uint8_t* text);
// Makes edit item `item` the active one and selects [start, end) of its text
// (each cut to the text: 0 and 32767 select all of it). Nothing for an item
// that is no edit text or is hidden.
void OktSelectDialogItemText(OktDialogRecord* dialog, int16_t item, int16_t start, int16_t end);

// The texts that replace ^0, ^1, ^2 and ^3 in static texts as they are drawn
// and in edit texts of dialogs made afterwards. A null text is empty.
void OktParamText(const uint8_t* text0, const uint8_t* text1, const uint8_t* text2, const uint8_t* text3);

// Events ----------------------------------------------------------------------

// Whether the event is a dialog's: an update or activate event of a dialog
// window, or, while a dialog is the front window, a null or key event, or a
// mouse-down in its content.
bool OktIsDialogEvent(const OktEventRecord* event);

// Handles a dialog's event (OktIsDialogEvent) and sets *dialog to the dialog.
// True, with *item the item (1-based), when an enabled item was hit:
// - mouse-down: the items under the point are taken in list order; a
//   disabled one ends the walk; a control is tracked (an inactive one is
//   not), and hit when released inside; an edit text becomes the active one
//   and takes the click (shift extends the selection); any other item is
//   hit. The walk goes on after edit texts and other items, so the last item
//   under the point is the one reported.
// - key-down and auto-key, with an active edit item: Tab selects the whole
//   text of the next edit item in sight (in list order, wrapping round),
//   command-X, -C and -V cut, copy and paste through the clipboard, other
//   keys go to the edit record; the (new) active item is hit. Other keys
//   held with the command key type nothing and hit nothing.
// - update: draws the items in the update region between OktBeginUpdate and
//   OktEndUpdate; activate: shows or hides the active edit item's selection;
//   null events blink its caret. None of these hits an item.
// False, with *item left alone, for everything else (*dialog null when the
// event is no dialog's).
bool OktDialogSelect(const OktEventRecord* event, OktDialogRecord** dialog, int16_t* item);

// A modal filter sees each event before the dialog does; answering true
// with *item set ends OktModalDialog with that item.
using OktModalFilterProc = bool (*)(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item);

// The standard filter: a key-down of Return or Enter presses the dialog's
// default item (aDefItem), Escape or command-"." its cancel item
// (cancelItem), unless that item is a control that is inactive or the item
// does not exist.
void OktGetStdFilterProc(OktModalFilterProc* proc);

// Runs the front window, which must be a dialog, until an enabled item is
// hit, and answers it in *item. Each event goes to `filter` (null: none),
// then to the standard filter, then to the dialog (OktDialogSelect); events
// of other windows the filter leaves are dropped. A filter may answer the
// update events of other windows (between OktBeginUpdate and OktEndUpdate);
// one it leaves goes to the modal update hook (OktSetModalUpdateHook), so a
// window uncovered while the dialog runs is drawn again at once. Once an
// update stays unanswered, the loop stops asking for other windows'
// updates, which then wait for the program's event loop after the dialog,
// so an unanswered update can neither spin the loop nor be lost. The loop
// waits through OktWaitForInput, so a headless test drives it from the idle
// hook; when the hook says stop the loop ends as if cancelled, with the
// cancel item. With no dialog in front *item is 0 at once.
void OktModalDialog(OktModalFilterProc filter, int16_t* item);

// The program's drawing of another window's update event during a modal
// loop (it brackets its drawing with OktBeginUpdate and OktEndUpdate); null
// (the start) leaves those updates to the loop's filter alone.
using OktModalUpdateHook = void (*)(OktEventRecord* event);
void OktSetModalUpdateHook(OktModalUpdateHook hook);
