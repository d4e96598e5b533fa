// platform/okt_controls.h: controls in windows: buttons, check boxes, radio
// buttons, scroll bars, separators, small tabs and pop-up menus.
//
// A control belongs to one window (or dialog) and lives in that window's
// control list until it is disposed, or until the window's controls are
// killed. Its rectangle is in the window's local coordinates. Controls draw
// through the window's port with the theme's flat bevels (okt_theme.h), in
// the port's text font, size and face, clipped to their rectangle, and leave
// the current port, its pen and its colours as they found them.
//
// Highlight: 0 active, 255 inactive (drawn dimmed; clicks find no part),
// any other value shows that part pressed. Values are always held within
// minimum..maximum.
//
// The tracking calls poll the event layer (OktStillDown, OktGetMouse) until
// the button goes up and leave the mouse-up queued, so the headless idle
// hook drives them in tests. User-interface thread only.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/okt_menus.h"
#include "platform/okt_types.h"
#include "platform/okt_windows.h"

struct OktControl;

// Control definitions (the kind argument of OktNewControl, the procID of a
// 'CNTL' resource).
enum : int16_t {
    kOktPushButProc = 0,      // push button
    kOktCheckBoxProc = 1,     // check box with its title at the right
    kOktRadioButProc = 2,     // radio button with its title at the right
    kOktScrollBarProc = 16,   // vertical when taller than wide
    kOktBevelButtonProc = 33, // a button showing the 'ICON' whose id is its maximum
    kOktSmallTabsProc = 129,  // a row of tabs over a pane; value = the tab selected
    kOktSeparatorProc = 144,  // an etched line; clicks pass through it
    kOktPushButtonProc = 368, // push button (the newer number)
    kOktPopupMenuProc = 1008, // pop-up menu: minimum = menu id, maximum = title width at creation
};

// Part codes.
enum : int16_t {
    kOktNoPart = 0,
    kOktInMenu = 2, // a pop-up's menu
    kOktInButton = 10,
    kOktInCheckBox = 11, // check boxes and radio buttons
    kOktInUpButton = 20,
    kOktInDownButton = 21,
    kOktInPageUp = 22,
    kOktInPageDown = 23,
    kOktInThumb = 129,
    // Small tabs answer the tab's number, 1 to the maximum.
};

enum : uint8_t { kOktControlActive = 0, kOktControlInactive = 255 };

// Called while the button is held in a part other than the thumb: once at the
// press, then again 33 ticks later and every 3 ticks after that, each time the
// mouse is in the part pressed (with that part). It may change the control's
// value; the part under the mouse is found again after each call, so a page
// part stops repeating once the thumb reaches the mouse.
using OktControlActionProc = void (*)(OktControl* control, int16_t part);

struct OktControl {
    OktWindowRecord* owner = nullptr;
    OktRect bounds{}; // local to the owner
    bool visible = false;
    uint8_t hilite = kOktControlActive;
    int16_t value = 0;
    int16_t minimum = 0;
    int16_t maximum = 0;
    int16_t procID = kOktPushButProc;
    int32_t refCon = 0;
    OktControlActionProc action = nullptr; // used when tracking is given none
    uint8_t title[256] = {};               // counted string, system set

    // Kept by the layer; callers use the calls below.
    OktNativeHandle ownerNative = 0;
    OktMenuHandle popupMenu = nullptr;                 // pop-ups
    bool popupOwnsMenu = false;                        // pop-ups: the menu was made for it and goes with it
    int16_t popupTitleWidth = 0;                       // pop-ups: the title's column, 0 none
    std::vector<std::array<uint8_t, 256>> tabTitles{}; // small tabs, by tab number - 1
};

// Makes a control in `owner`'s list. The value is held within min..max (a
// maximum below the minimum is taken as the minimum). A visible control is
// drawn at once. Pop-ups take `min` as their menu id and `max` as the width
// of their title's column (0: the title is not shown); they then run from
// 1 to their menu's item count, starting at 1. Their menu is the installed
// menu of that id (OktGetMenuHandle); when none is, the pop-up makes it from
// the 'MENU' resource of that id, installs it among the hierarchical and
// pop-up menus and disposes it with itself. Null when the definition is none
// of the above, the owner is no live window or memory runs out.
OktControl* OktNewControl(OktWindowRecord* owner, const OktRect* bounds, const uint8_t* title, bool visible,
                          int16_t value, int16_t min, int16_t max, int16_t procID, int32_t refCon);
// The same from the 'CNTL' resource `id` (bounds, value, visible, filler,
// max, min, procID, refCon, title; big-endian), searched through the
// resource chain. Null as above, and when the resource is missing or damaged:
// shorter than its fields, a title running past its end, an upside-down
// rectangle or an unknown definition.
OktControl* OktGetNewControl(int16_t id, OktWindowRecord* owner);
// Erases a visible control, invalidates its rectangle and frees it. Calls
// with a control that is null or already disposed are ignored, here and in
// every call below.
void OktDisposeControl(OktControl* control);
// Disposes every control of the window (a window's disposal needs this
// first).
void OktKillControls(OktWindowRecord* owner);

// Draws every visible control of the window, oldest first.
void OktDrawControls(OktWindowRecord* owner);
void OktDraw1Control(OktControl* control);
// Showing draws the control; hiding erases its rectangle and invalidates it
// so that what lies under it is drawn again. OktSetControlVisibility only
// draws or erases when `draw` is set.
void OktShowControl(OktControl* control);
void OktHideControl(OktControl* control);
void OktSetControlVisibility(OktControl* control, bool visible, bool draw);
// 0 active, 255 inactive, another value shows that part pressed; redraws
// when it changes. Values outside 0 to 255 are ignored.
void OktHiliteControl(OktControl* control, int16_t state);

// The setters hold the value within minimum..maximum (a new maximum below the
// minimum is taken as the minimum, a new minimum above the maximum as the
// maximum) and redraw when the value or the range changed.
int16_t OktGetControlValue(const OktControl* control);
void OktSetControlValue(OktControl* control, int16_t value);
int16_t OktGetControlMinimum(const OktControl* control);
void OktSetControlMinimum(OktControl* control, int16_t min);
int16_t OktGetControlMaximum(const OktControl* control);
void OktSetControlMaximum(OktControl* control, int16_t max);

// The title, a counted string of the system set (`title` holds 256 bytes).
void OktGetControlTitle(const OktControl* control, uint8_t* title);
void OktSetControlTitle(OktControl* control, const uint8_t* title);
int32_t OktGetControlReference(const OktControl* control);
void OktSetControlReference(OktControl* control, int32_t refCon);
OktControlActionProc OktGetControlAction(const OktControl* control);
void OktSetControlAction(OktControl* control, OktControlActionProc action);

// Moving and sizing erase and invalidate the old place of a visible control
// and draw it at the new one. (h, v) is the new top-left.
void OktMoveControl(OktControl* control, int16_t h, int16_t v);
void OktSizeControl(OktControl* control, int16_t width, int16_t height);
void OktGetControlBounds(const OktControl* control, OktRect* bounds);

// Small tabs: tag 'tabi' for `part` (the tab's number, 1 to the maximum)
// gives the tab's title: `size` bytes holding two 16-bit words (not used)
// and a counted string, which must fit in them. kOktControlDataNotSupported
// for another tag, kind, tab number or a size that cannot hold the title.
constexpr OktErr kOktControlDataNotSupported = -30582;
constexpr uint32_t kOktTabInfoTag = 0x74616269; // 'tabi'
OktErr OktSetControlData(OktControl* control, int16_t part, uint32_t tag, int32_t size, const void* data);

// The part of the control at the local point: 0 when it is hidden, inactive,
// or the point lies in no part (a scroll bar whose maximum does not exceed
// its minimum has no parts).
int16_t OktTestControl(const OktControl* control, OktPoint local);
// The front-most visible control of the window whose rectangle holds the
// local point and which answers a part there (a separator lets the point
// through): its part, with *control set. An inactive control there answers 0
// and still sets *control. Otherwise 0 and a null *control.
int16_t OktFindControl(OktPoint local, OktWindowRecord* window, OktControl** control);

// Follows a press at the local point `start` until the button goes up and
// answers the part it was released in, 0 when the press hit no part, the
// control is inactive, or the mouse left the part pressed. While the mouse
// is in that part the part shows pressed. `action` (null: the control's own)
// runs as described at OktControlActionProc.
// - scroll-bar thumb: the thumb follows the mouse along the bar and, at the
//   release, the value becomes the one of the thumb's position; the answer is
//   kOktInThumb wherever the mouse is, and the action is not called;
// - small tabs: released in a tab, the value becomes its number;
// - pop-up: its menu pops up over the field with the current item there
//   (OktPopUpMenuSelect); an item of that menu chosen becomes the value and
//   answers kOktInMenu, no choice answers 0.
// Buttons, check boxes and radio buttons do not change their value: the
// program decides what a click means.
int16_t OktTrackControl(OktControl* control, OktPoint start, OktControlActionProc action);
// The same for the newer definitions; the modifiers change nothing.
int16_t OktHandleControlClick(OktControl* control, OktPoint start, uint16_t modifiers,
                              OktControlActionProc action);

// Points a pop-up at `menu` (the caller's; a menu the pop-up made is
// disposed): its range becomes 1 to the item count and its value `value`,
// held in that range. Nothing for other kinds.
void OktSetControlPopupMenu(OktControl* control, OktMenuHandle menu, int16_t value);

// Test hook: forgets every control.
void OktHeadlessResetControls();
