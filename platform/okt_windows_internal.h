// platform/okt_windows_internal.h: what the window sources share.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_regions.h"
#include "platform/okt_windows.h"

// ---- the list (okt_window_list.cpp) ----

// Front to back, hidden windows included.
const std::vector<OktWindowRecord*>& window_order();
// True when `w` is in the list. Callers check before touching a record, so a
// stale pointer is never read.
bool is_live(const OktWindowRecord* w);
// The live window whose port `port` is, or null.
OktWindowRecord* window_of_port(OktPort* port);
// The port the layer draws frames, the desktop and outlines through: the
// whole screen, local = global, its clip set by each drawing.
OktPort* chrome_port();
OktDragWindowHook drag_window_hook();
// Points the layer's ports and every window's port at the screen as it is now.
void refresh_screen_ports();
// A content rectangle clamped to what the layer can address: sizes 0 to
// 16384, top-left -16384 to 16383.
OktRect clamp_content(int32_t top, int32_t left, int32_t height, int32_t width);
OktRect clamp_content(const OktRect& r);

// ---- frames (okt_window_frame.cpp) ----

// The frame a definition draws around the content.
struct FrameStyle {
    int16_t top = 0, left = 0, bottom = 0, right = 0; // margins around the content, shadow included
    int16_t shadow = 0;                               // right and bottom drop shadow, in pixels
    int16_t titleHeight = 0;                          // 0: no title bar
    int16_t boxSide = 0;                              // close and zoom boxes
    int16_t boxInset = 0;                             // from the title bar's top
    int16_t boxEnd = 0;                               // from the title bar's ends
    bool zoomBox = false;
    bool growBox = false;
    int16_t titleFont = 0; // framework font number and size of the title
    int16_t titleSize = 0;
};
const FrameStyle& frame_style(int16_t definition);

OktRect content_rect(const OktWindowRecord* w);   // global
OktRect structure_rect(const OktWindowRecord* w); // global bounds of the frame
// Makes strucRgn and contRgn match a content rectangle.
void set_window_regions(OktWindowRecord* w, const OktRect& content);
// What the layer draws of a window (frame and grow box), global.
void window_decor(const OktWindowRecord* w, OktRegion* out);
// The part of the window at a global point inside its structure.
int16_t window_part(const OktWindowRecord* w, OktPoint global);
// Draws the window's frame clipped to `clip` (global).
void draw_decor(const OktWindowRecord* w, const OktRegion* clip);
// The box of `part` (close or zoom) drawn pressed or not, clipped to what of
// the frame is visible; its global rectangle, empty when the window has none.
OktRect part_box(const OktWindowRecord* w, int16_t part);
void draw_part_box(const OktWindowRecord* w, int16_t part, bool pressed);
// Paints `rgn` (global) in one colour through the chrome port.
void paint_screen_region(const OktRegion* rgn, OktRGBColor color);

// ---- arranging (okt_window_layout.cpp) ----

// One change of the list or of a window's place: made between construction
// and finish(), which recomputes every visible region and brings the screen
// up to date (kept pixels, copied pixels, erased and invalidated exposures,
// redrawn frames and desktop).
class Rearrangement {
  public:
    Rearrangement();
    Rearrangement(const Rearrangement&) = delete;
    Rearrangement& operator=(const Rearrangement&) = delete;

    // `w`'s content moved by (dh, dv) with it: what stays visible is copied.
    void moved(OktWindowRecord* w, int16_t dh, int16_t dv);
    // `w`'s frame looks different: it is drawn whole.
    void reframe(OktWindowRecord* w);
    // `w`'s newly exposed content is erased but not added to its update region.
    void keep_update(OktWindowRecord* w);
    void finish();

  private:
    struct Before {
        OktWindowRecord* w;
        OktRegion content; // visible, the program's (global)
        OktRegion decor;   // visible, the layer's (global)
    };
    std::vector<Before> before_;
    OktRegion desktop_;
    OktWindowRecord* moved_ = nullptr;
    int16_t dh_ = 0, dv_ = 0;
    std::vector<OktWindowRecord*> reframed_;
    OktWindowRecord* keepUpdate_ = nullptr;
};

// Points the window's port at the screen for its current content rectangle.
void aim_port(OktWindowRecord* w);
