// shell/dialog_controls.h: the small helpers every dialog of the program and
// of the plug-in libraries shares: the modal mouse-tracking steps that
// sliders, arrows and drag trackers loop on, a dialog's reference pointer
// (where its pop-up bindings or its binder hang), and one-line readers of
// items, events and string widths.
//
// User-interface thread only. Self-contained: it needs only the platform
// layer, so the plug-in libraries can link it as it is.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktControl;
struct OktDialogRecord;
struct OktEventRecord;
struct OktPort;
struct OktWindowRecord;

// The default and cancel buttons of the program's dialogs.
constexpr int16_t kItemOk = 1;
constexpr int16_t kItemCancel = 2;

// What a tracking step reports.
enum : int16_t {
    kTrackMouseUp = 2,
    kTrackMouseMoved = 5,
    kTrackTimedOut = 8,
};

// One tracking step in the local coordinates of `port` (null: the current
// port), which is current during the step and restored after it. The
// pointer at the call is remembered; the step waits (sleeping until input
// arrives) until the button is released, when the mouse-up event is removed
// and *kind is kTrackMouseUp, or the pointer moves, when *kind is
// kTrackMouseMoved. *point is the pointer at the report. An idle hook that
// says stop ends the step as a release.
void wait_mouse_move_or_up(OktPort* port, OktPoint* point, int16_t* kind);

// The same with a time-out in seconds (0: 99999 seconds); the deadline is
// the starting tick plus timeout x 60. Reports kTrackMouseUp (the mouse-up
// event stays queued when bit 0 of `flags` is set), kTrackMouseMoved or, at
// the deadline, kTrackTimedOut. With `modifiers` the modifier keys are read
// afterwards.
constexpr uint16_t kTrackKeepMouseUp = 0x0001;
void wait_mouse_move_or_up_timed(OktPort* port, uint16_t flags, double timeout, OktPoint* point,
                                 uint16_t* modifiers, int16_t* kind);

// A dialog's reference pointer. The window record's own reference value is
// 32 bits wide and cannot hold an address, so the pointer is kept beside
// it, keyed by the window, with what it points to: the newest pop-up
// binding of the dialog's chain, or an owner such as the binder, which
// swaps the chain out while it is installed (see dialog_binder.h). Code that
// walks the chain finds none while an owner is there, so it never takes the
// owner for a binding. Setting a null pointer forgets the window.
enum class RefPointerKind : uint8_t { None, PopupChain, Owner };
struct WindowRefPointer {
    void* pointer = nullptr;
    RefPointerKind kind = RefPointerKind::None;
};
WindowRefPointer window_ref_pointer(const OktWindowRecord* window);
void window_set_ref_pointer(const OktWindowRecord* window, WindowRefPointer ref);
// Sets the reference pointer to null without freeing anything.
void window_clear_ref_con(const OktWindowRecord* window);

// The item's type, handle and rectangle (OktGetDialogItem); outputs may be null.
void get_dialog_item(OktDialogRecord* dialog, int16_t item, int16_t* type, OktHandle* handle, OktRect* box);
// The item's handle alone: the text handle of a text item, the control of a
// control item (dialog_item_control).
OktHandle dialog_item_handle(OktDialogRecord* dialog, int16_t item);
OktControl* dialog_item_control(OktDialogRecord* dialog, int16_t item);
// True when an event of the mask was removed into *event.
bool get_next_event(uint16_t mask, OktEventRecord* event);

// The width in pixels of a counted text in font `font` at `size` points;
// the current port's font and size are restored afterwards.
int16_t string_width_in_font(const uint8_t* text, int16_t font, int16_t size);
// Measures string `index` of string list `list` likewise and keeps the
// widest result so far in measured_string_width_max(), which sizes dialog
// columns; the width is returned.
int16_t measure_indexed_string(int16_t list, int16_t index, int16_t font, int16_t size);
int16_t measured_string_width_max();
void reset_measured_string_width_max();

// The small dialog font (font 3 at 9 points) that pop-up texts use when
// their item is low.
constexpr int16_t kSmallDialogFont = 3;
constexpr int16_t kSmallDialogFontSize = 9;
