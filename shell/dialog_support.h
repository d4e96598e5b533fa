// shell/dialog_support.h: the modal-dialog key filter, event handling for
// modeless dialogs, list definitions, group boxes and the floating-point
// control word. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_lists.h"
#include "platform/okt_types.h"

struct OktDialogRecord;
struct OktEventRecord;

// Keeps the framework's standard modal filter (OktGetStdFilterProc) for
// standard_dialog_filter; a start-up step.
void install_standard_dialog_filter();
// The filter nearly every modal loop installs: a key-down (event code 3) gets
// the standard filter's verdict (Return and Enter press the default item,
// Escape and command-period the cancel item, answering true with *item
// set); every other event, auto-key repeats included, is left to the dialog
// (false).
bool standard_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item);
// The item an event of a modal loop hits in `dialog`: the standard filter's
// verdict for a key, else the item OktDialogSelect finds in this dialog; 0
// for none.
int16_t modal_dialog_item_hit(OktDialogRecord* dialog, OktEventRecord* event);

// Handles an event of a modeless dialog for its window object: mouse-downs
// hit items (the last enabled item under the point; a disabled one ends the
// walk; controls are tracked; an edit item becomes active and takes the
// click), key-downs and auto-keys go to the active edit item (Tab moves to
// the next edit item in sight and selects its text), updates redraw the
// items, activates show or hide the edit selection, and every other event
// blinks the caret. True, with *item the item, when an item was hit; a key
// taken by the active edit item counts as a hit of that item.
bool dialog_select_event(const OktEventRecord* event, OktDialogRecord* dialog, int16_t* item);

// Makes list definition `ldef_id` draw through `proc`: lists made with that id
// call the program's procedure for their cells. The definition is a callback
// kept by the list manager; nothing is written into a resource.
void set_list_definition_proc(int16_t ldef_id, OktListDefProc proc);

// Draws an etched group box in the dialog, which becomes the current port:
// frames (top - 1, left, bottom - 1, right) in the bevel shadow colour and
// (top, left + 1, bottom, right + 1) in the bevel light colour. With a title,
// the text of item title_item + 1 is drawn in black on the top edge, its
// middle on the frame, starting 8 pixels right of `left`, with the frame
// broken 2 pixels either side of it (a caption too long for the box ends
// in an ellipsis inside it); the strip the caption lies in is
// erased across the box first, so a shorter caption leaves nothing of a
// longer one. Nothing inside the box is erased: the items there are the
// dialog's. Coordinates are the dialog's; the port's font draws the title.
void draw_dialog_group_box(OktDialogRecord* dialog, OktPoint top_left, OktPoint bottom_right,
                           int16_t title_item, bool with_title);

// The x87 floating-point control word, and loading one; the shell reloads
// the word saved at start after framework calls and plug-ins.
uint16_t fpu_get_control_word();
void fpu_set_control_word(uint16_t word);
