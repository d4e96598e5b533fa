// layers/layer_adjuster_internal.h: the drag of the layer adjuster after its
// mouse-down has picked and selected the floaters.
#pragma once
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_types.h"
#include "platform/okt_windows.h"

struct DocumentRecord;

// Makes the port current for its lifetime and restores the previous one.
class AdjusterPortScope {
  public:
    explicit AdjusterPortScope(OktPort* port)
    {
        OktGetPort(&saved_);
        OktSetPort(port);
    }
    ~AdjusterPortScope() { OktSetPort(saved_); }
    AdjusterPortScope(const AdjusterPortScope&) = delete;
    AdjusterPortScope& operator=(const AdjusterPortScope&) = delete;

  private:
    OktPort* saved_ = nullptr;
};

// Feedback drawn by inverting, so that drawing it again erases it: for its
// lifetime `window` is the current port, clipped to `clip` (window
// coordinates), with a normal pen in XOR mode; at the end the pen is made
// normal again and the previous port comes back. The clip is left as it is.
class XorFeedbackScope {
  public:
    XorFeedbackScope(OktPort* window, const OktRect& clip) : port_(window)
    {
        OktClipRect(&clip);
        OktPenNormal();
        OktPenMode(kOktPatXor);
    }
    ~XorFeedbackScope() { OktPenNormal(); }
    XorFeedbackScope(const XorFeedbackScope&) = delete;
    XorFeedbackScope& operator=(const XorFeedbackScope&) = delete;

  private:
    AdjusterPortScope port_;
};

// Tracks the drag from the window point `anchor` until the release, showing
// the selected floaters displaced (`old_area` their bounds, picture
// coordinates) or, over another document window, an outline there. The
// displacement at the release, in picture pixels; (0, 0) when the pointer
// never left the slop zone.
OktPoint track_floater_drag(DocumentRecord* document, OktPoint anchor, const OktRect& old_area);
// The release: over another document window the floaters are copied there;
// otherwise a non-zero displacement moves the selected floaters (noted for
// undo unless `copied`, which the duplication's own step takes back) and is
// recorded. True when something moved or was copied.
bool finish_floater_drag(DocumentRecord* document, OktPoint delta, const OktRect& old_area, bool copied);
// Redraws the picture area grown by the drag's margin.
void redraw_drag_area(DocumentRecord* document, const OktRect& area);
