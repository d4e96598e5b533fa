// shell/rulers.h: the two rulers of a document window, their origin and
// units, snapping to their ticks, and the 'RULR' payload.
//
// The horizontal ruler runs along the top of the window's port, the
// vertical one down its left side, each kRulerBand (15) pixels deep, with a
// 15 x 15 corner box where they meet; the 15 pixels at the right and the
// bottom of the port belong to the scroll bars. Everything here works on the
// front document unless a document is passed, and does nothing when that is
// null. User-interface thread only: the program-wide values are plain globals.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

struct DocumentRecord;
struct OktEventRecord;

// ---- resources of the localized library
constexpr int16_t kGuideOptionsDialogId = 142;
constexpr int16_t kRulerUnitsDialogId = 149;
constexpr int16_t kDeleteAllGuidesAlertId = 143;
constexpr int16_t kRulerUnitsMenuId = 136;
constexpr int16_t kRulerUnitNamesList = 6; // entry = unit kind
constexpr int16_t kCornerBoxPictureId = 149;
constexpr int16_t kVerticalGuideCursorId = 149;   // dragging a vertical guide
constexpr int16_t kHorizontalGuideCursorId = 150; // dragging a horizontal guide
constexpr int16_t kRulerOriginCursorId = 216;
// Entries of string list 1.
constexpr int16_t kShowRulersText = 481, kHideRulersText = 482;
constexpr int16_t kShowGuidesText = 483, kHideGuidesText = 484;
constexpr int16_t kVerticalGuideText = 493, kHorizontalGuideText = 494, kGuideColorPrompt = 495;
// Command items whose state follows the settings.
constexpr int kRulersCommandItem = 85;
constexpr int kSnapToGuidesCommandItem = 89;
constexpr int kGuidesCommandItem = 90;
// The command indexes of the Show/Hide Rulers and Show/Hide Guides items, whose texts follow the settings.
constexpr int16_t kRulersMenuTextIndex = 87;
constexpr int16_t kGuidesMenuTextIndex = 90;

// The option modifier bit that turns a click in the horizontal ruler into the units dialog.
constexpr uint16_t kRulerUnitsModifier = 0x0800;
// A press in the corner box moves the origin only after this many ticks.
constexpr uint32_t kOriginDragDelayTicks = 30;
// The smallest major interval the scale grows to, in screen pixels.
constexpr double kRulerMinimumMajorPixels = 24.0;
// 'RULR' payload size.
constexpr int32_t kRulerPayloadSize = 14;

// ---- program-wide values
extern uint32_t last_ruler_click_time;  // ticks of the last mouse-down in the rulers
extern OktPoint last_ruler_click_point; // its window point
extern uint8_t guide_xor_shown;         // the dragged guide is on screen in exclusive-or
extern uint8_t origin_xor_shown;        // the origin crosshair is on screen in exclusive-or
// The major and minor tick spacings in picture pixels, and the minor
// intervals per major one, of the last ruler (interval) drawn. The major
// spacing stays 0 and the count may be 0 (pixels at under 10 screen pixels):
// readers never divide by them unchecked.
extern double ruler_major_spacing;
extern double ruler_minor_spacing; // 1.0 at first
extern int16_t ruler_minor_count;

// ---- window geometry (from the window's port rectangle)
OktRect horizontal_ruler_strip(const OktRect& port);
OktRect vertical_ruler_strip(const OktRect& port);
OktRect ruler_corner_box(const OktRect& port);

// ---- scale
// The major step of a ruler: `step` in ruler units, `major` (M) in picture
// pixels and `screen` (s) in screen pixels. The step grows by the zoom factor
// until s reaches 24 screen pixels; at a zoom of exactly 1.0 it stays. A
// resolution of 0, a zoom of 0 or a non-finite result gives `drawable` false:
// such a ruler draws no ticks.
struct RulerScale {
    double step = 0.0, major = 0.0, screen = 0.0;
    bool drawable = false;
};
RulerScale ruler_scale(double resolution, int16_t unit, int32_t zoom);
// The unit kind's base major step: 50, 1, 2, 36, 6 for kinds 1..5, else 1.
double ruler_base_step(int16_t unit);

// ---- drawing (callers draw only while the rulers are shown)
// Both strips, then the corner box with picture 149.
void draw_rulers(DocumentRecord* document);
// Erases the strip, draws its inner border and the ruler.
void draw_ruler_strip(DocumentRecord* document, const OktRect& strip, bool horizontal);
// Ticks, labels and guide markers of one ruler; leaves ruler_major_spacing,
// ruler_minor_spacing and ruler_minor_count as the ruler found them.
void draw_ruler(DocumentRecord* document, bool horizontal, const OktRect& strip);
// One major tick at trunc(start) across the strip and the minor ticks of one
// major interval towards `next` (window coordinates); sets ruler_minor_count.
void draw_ruler_interval(DocumentRecord* document, double start, double next, int16_t near_edge,
                         int16_t far_edge, bool horizontal, int16_t unit, bool backward);
// A counted string along the ruler (vertical: one character a line).
void draw_ruler_label(const uint8_t* text, int16_t x, int16_t y, bool horizontal);
// numerator/denominator in the small font.
void draw_ruler_fraction(int16_t numerator, int16_t denominator, int16_t x, int16_t y, bool horizontal);
// Picture pixels to screen pixels at the front document's zoom (1.0 without one).
double ruler_zoomed_length(double length);
// The minor spacing in picture pixels for a major spacing M of `unit`.
double ruler_subdivision(double major, int16_t unit);
// The rulers' bands and the guides of a window being updated or brought to the front.
void refresh_rulers_and_guides(DocumentRecord* document);

// ---- snapping
// Moves a 16.16 picture point to a ruler tick (see the spacings above);
// nothing unless the rulers are shown and snap to their ticks.
void snap_to_ruler_ticks(FixedPoint* point);

// ---- the mouse in the ruler bands and the corner box
void ruler_click(OktEventRecord* event);
// True when a click at (time, point) doubles the last ruler click: within the
// double-click interval and at most 2 pixels away on each axis.
bool ruler_double_click(uint32_t time, OktPoint point);
void set_ruler_origin(OktPoint window_point);
void draw_origin_crosshair();

// ---- dialogs and commands
void ruler_units_dialog();
void toggle_rulers();
void toggle_snap_to_rulers();
void toggle_guides();
void toggle_snap_to_guides();
// The show/hide menu item texts (counted strings of up to 255 characters).
void rulers_menu_text(uint8_t* out);
void guides_menu_text(uint8_t* out);

// ---- the 'RULR' payload (14 bytes)
// The handles of the 'RULR' and 'GUID' converters hold machine order: the
// chunk layer turns them to file order as it writes them and back as it
// reads them (shell/resource_byte_order.h). On disk 'RULR' is: shown, snap,
// unit (big-endian 16 bits), origin x and y (big-endian 16.16), guides
// shown, snap to guides.
constexpr uint32_t kChunkTypeRulers = 0x52554C52; // 'RULR'
constexpr uint32_t kChunkTypeGuides = 0x47554944; // 'GUID'
// A new 14-byte handle, or null when memory is short (then no chunk is written).
OktHandle ruler_settings_to_handle(const DocumentRecord* document);
// Copies a payload back; one shorter than 14 bytes is ignored. The unit is
// taken as it is: a kind outside 1..5 draws with a step of 1.
void ruler_settings_from_handle(DocumentRecord* document, OktHandle handle);
// A payload built in file order turned to machine order in place.
void payload_to_machine_order(uint32_t type, OktHandle handle);
// And machine-order bytes of a payload back to file order.
void payload_to_file_order(uint32_t type, void* data, int32_t length);

// Binds the rulers' and guides' commands (toggles and the units dialog) to the dispatcher.
void bind_ruler_commands();
