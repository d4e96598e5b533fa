// shell/grabber.h: scrolling the front document view by hand (the grabber),
// with its click-to-centre rule, and scrolling a view by an amount.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct OktEventRecord;
struct OktWindowRecord;

// A press of the grabber that moves less than this many pixels on both axes
// and lasts less than kGrabberClickTicks centres the picture.
constexpr int16_t kGrabberClickPixels = 3;
constexpr uint32_t kGrabberClickTicks = 30;

// The click rule: a press from `start` to `last` lasting `elapsed_ticks`.
bool grabber_is_click(OktPoint start, OktPoint last, uint32_t elapsed_ticks);

// Starts grabbing at a mouse-down in the front document window (its point
// local to that window, as the window's click callback receives it).
void grabber_begin(const OktEventRecord& event);
// While grabbing: scrolls the front view so the picture follows the pointer.
void grabber_track();
// Ends grabbing; true when the press was a click that centred the picture.
bool grabber_end();
// True between grabber_begin and grabber_end.
bool grabber_active();

// Scrolls the front view so that the picture's centre is at the window's
// centre, and redraws the whole window.
void center_view();

// Scrolls the view of `document` in `window` by (dh, dv) window pixels, each
// axis clamped to the scroll extent; moves what stays visible and asks for
// the rest to be redrawn.
void scroll_view_by(OktWindowRecord* window, DocumentRecord* document, int32_t dh, int32_t dv);
