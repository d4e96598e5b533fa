// shell/modal_dispatch.h: what modal loops do with the events they leave.
//
// Every dialog, alert, progress window and tracking loop hands the events it
// does not consume to modal_event_dispatch, which keeps the menu bar (menu 1
// without its first item), the palettes and the other windows working while
// it runs. A record's callback runs there with `modal_click_active` set, so
// records must tolerate being called re-entrantly. User-interface thread only.
#pragma once

struct OktEventRecord;
struct OktWindowRecord;

// Called for update events of the front document window.
using ModalUpdateProc = void (*)(OktEventRecord* event);

// Always true. `dialog` is the modal window; `ignored` is not read.
bool modal_event_dispatch(OktEventRecord* event, OktWindowRecord* dialog, void* ignored,
                          ModalUpdateProc update_proc);
// The update procedure of the file dialogs for events of other windows.
void file_dialog_update_proc(OktEventRecord* event);
// The modal loops' update hook: another window's update that the loop's
// filter left (an alert's, say) is drawn as modal_event_dispatch draws it,
// so a document uncovered by a closed dialog does not stay blank.
void modal_update_other_window(OktEventRecord* event);
