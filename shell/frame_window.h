// shell/frame_window.h: the frame window's and the document windows' native
// message procedures, and the files dropped on them.
//
// The layer sends the frame its native messages (platform/okt_native.h): raw
// input, activation, the close request, the end of the session, drops. The
// frame's procedure hands the framework's part of each to its bridge and
// handles the few the program cares about itself: quitting, drops, the files
// a second copy of the program hands over, the stop message and the
// tablet's and the host look-up's private messages. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_files.h"
#include "platform/okt_native.h"

// Any code stops the program by sending (or posting) this to the frame: the
// main loop ends at the top of its next pass and the program ends normally.
constexpr uint32_t kMsgStopProgram = kOktMsgUser + 1;
constexpr uint32_t kMsgNoOp = kOktMsgUser + 2;
// Posted by the single-instance listener when a later copy handed over its
// file names (shell/single_instance.h).
constexpr uint32_t kMsgHandedFiles = kOktMsgUser + 3;

// One dropped file waiting to be opened.
struct DroppedFileNode {
    DroppedFileNode* next = nullptr;
    OktFileReply reply;
};

// ---- State of the frame
extern int32_t close_command_seen;
extern int32_t app_activation_in_progress; // 1 while the application's activation is handled
extern int32_t modal_paint_busy;           // guards the document repaint during modal loops
extern DroppedFileNode* dropped_files_queue;
extern int32_t dropped_files_busy; // non-zero while the queue is drained

intptr_t frame_window_proc(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// The document windows' procedure; the two entry points pass the MDI-child
// flag 0 (plain document windows) and 1 (document windows inside the frame).
intptr_t document_window_proc(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                              int mdi_child);
intptr_t document_window_proc_plain(OktNativeWindow* window, uint32_t message, uintptr_t wparam,
                                    intptr_t lparam);
intptr_t document_window_proc_mdi(OktNativeWindow* window, uint32_t message, uintptr_t wparam,
                                  intptr_t lparam);

// Opens the files of a drop (document_flag 1 from document windows, 0 from
// the frame; both open the same way). Each name that resolves to a file is
// pushed on dropped_files_queue (a name of three characters or more wrapped
// in double quotes loses them); the drop is finished; then, unless a drain
// further up the stack is running, the queue is drained from the front into
// queue_open_file. The files of one drop therefore open from the last name
// to the first; a drop arriving while an earlier one opens is opened by the
// running drain first.
void handle_dropped_files(OktNativeWindow* window, OktDropHandle drop, int16_t document_flag);

// The quit request of the close box and the end of the session: true when
// quitting goes ahead.
bool frame_close_request();

// Enables or greys the last menu of the menu bar (the Window menu) and
// redraws the bar; nothing when the menu is not in the bar.
void enable_window_menu(bool enable);

// Records the script command "auto_playback" (token 72) with `value`.
void record_auto_playback(int32_t value);
