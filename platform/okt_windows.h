// platform/okt_windows.h: windows, the window list and the desktop.
//
// Every window draws straight into the screen framebuffer (okt_screen.h):
// there is no backing store. A window record extends the drawing port; its
// pixel map is a view of the screen placed so that local (0, 0) is the
// top-left of the window's content (moving or resizing keeps it there), and
// its visible region is the part of the content that no window in front
// covers, below the menu bar. The layer draws each window's frame (title
// bar, close, zoom and grow boxes) and the desktop; the program draws the
// content when update events ask for it.
//
// Whenever the list changes (a window is made, disposed, shown, hidden,
// moved, resized or reordered) the visible regions are recomputed at once:
// pixels that stay visible are kept (a moved window's are copied along),
// newly exposed content is erased to the window's background colour and
// added to its update region, newly exposed frames are redrawn and newly
// exposed desktop is erased to the desktop colour.
//
// Update and activate events are not queued: the list answers them on demand
// through the event layer's window event source. Their message is the
// window's native handle (OktGetWindowHWND), never a pointer, so an event
// that outlives its window names no window: OktWindowFromHWND answers null.
//
// Floating windows (definitions 48 and 1993) always stay in front of
// document windows (definition 8); other windows go exactly where asked.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_quickdraw.h"
#include "platform/okt_types.h"

struct OktRegion;

// Window definitions: the frame and the parts a window has.
enum : int16_t {
    kOktPlainBoxProc = 1,         // a 1-pixel frame, no title bar
    kOktPopUpProc = 3,            // no frame at all (tool tips, pop-up lists)
    kOktMovableDialogProc = 5,    // a dialog's frame: a title bar without boxes
    kOktDocumentProc = 8,         // title bar with close and zoom boxes, grow box
    kOktFloatingProc = 48,        // floating palette: small title bar, close and zoom boxes
    kOktDockedPaletteProc = 1993, // a palette that can dock; floats like 48
};

// Window kinds: negative for system windows, 2 for dialogs, positive for the
// program's own windows (new windows get kOktUserKind).
enum : int16_t { kOktDialogKind = 2, kOktUserKind = 8 };

// Parts of the screen, as OktFindWindow names them.
enum : int16_t {
    kOktInDesk = 0,
    kOktInMenuBar = 1,
    kOktInSysWindow = 2,
    kOktInContent = 3,
    kOktInDrag = 4,
    kOktInGrow = 5,
    kOktInGoAway = 6,
    kOktInZoomIn = 7,  // the window is zoomed: the box returns it to its user state
    kOktInZoomOut = 8, // the window is in its user state: the box zooms it out
};

// The colour of the desktop, where no window covers the screen.
constexpr OktRGBColor kOktDesktopColor{0x7070, 0x8080, 0x9090};

// OktGetWindowBounds and OktSetWindowBounds region code: the content.
constexpr int16_t kOktContentRgn = 33;

// OktDragGrayRgn axis constraints.
enum : int16_t { kOktNoConstraint = 0, kOktHAxisOnly = 1, kOktVAxisOnly = 2 };

// OktDragGrayRgn's answer when the mouse went up outside the slop rectangle.
constexpr uint32_t kOktDragCancelled = 0x80008000u;

// The window's native handle: an opaque number of the layer's own, never 0
// for a live window and never reused within a run.
using OktNativeHandle = uint32_t;

struct OktWindowRecord : OktPort {
    int16_t windowKind = kOktUserKind;
    int16_t procID = kOktDocumentProc; // the window definition
    bool visible = false;
    bool hilited = false;
    bool goAwayFlag = false;        // has a close box
    OktRegion* strucRgn = nullptr;  // global: the frame and the content
    OktRegion* contRgn = nullptr;   // global: the content
    OktRegion* updateRgn = nullptr; // local: what the next update event covers
    uint8_t titleText[256] = {};    // counted string, system set
    int32_t refCon = 0;
    OktWindowRecord* nextWindow = nullptr; // the window behind, visible or not
    // Global content rectangles the zoom box switches between. stdState
    // starts as the desktop less the frame; the program may set it.
    OktRect userState{};
    OktRect stdState{};

    // Kept by the layer; callers leave these alone.
    OktRect contentRect{};           // global, also when it holds no pixel
    OktRegion* visStruc = nullptr;   // global: the visible part of strucRgn
    OktRegion* savedVis = nullptr;   // the visible region outside an update
    OktRegion* updateArea = nullptr; // local: what the running update may draw
    OktNativeHandle native = 0;
    uint32_t userData = 0;
    bool inUpdate = false;
    bool ownsStorage = false; // made by the layer, freed when disposed
};

// Where OktNewCWindow places a window: in front of every window.
inline OktWindowRecord* const kOktInFront = reinterpret_cast<OktWindowRecord*>(intptr_t(-1));

// Makes a window whose content covers `bounds` (global) and links it in
// front of everything (kOktInFront), behind every window (null) or behind
// `behind`. `storage`, when not null, is caller memory of at least
// sizeof(OktWindowRecord) for the record (the caller frees it after
// OktDisposeWindow); otherwise the layer allocates it. A visible window is
// drawn at once and its whole content becomes its update region. Null when
// memory runs out.
OktWindowRecord* OktNewCWindow(void* storage, const OktRect* bounds, const uint8_t* title, bool visible,
                               int16_t definition, OktWindowRecord* behind, bool goAwayFlag, int32_t refCon);
// Takes the window off the screen and the list and frees it. Its pending
// update and activate events go with it. Null is ignored.
void OktDisposeWindow(OktWindowRecord* w);

// The front-most visible window, or null.
OktWindowRecord* OktFrontWindow();
// The window behind `w` in the list (visible or not); null: the front of the list.
OktWindowRecord* OktNextWindow(OktWindowRecord* w);

// Brings `w` to the front (behind the floating windows when it is a document
// window) and makes it the active window: the window that was active is
// unhighlighted and gets a deactivate event, `w` is highlighted and gets an
// activate event. Floating and pop-up windows are never the active window;
// selecting them only reorders.
void OktSelectWindow(OktWindowRecord* w);
// Reorders only: no highlighting, no activate events.
void OktBringToFront(OktWindowRecord* w);
// Moves `w` behind `behind` (null: behind every window). When `w` was the
// active window, the window now in front of the others becomes active.
void OktSendBehind(OktWindowRecord* w, OktWindowRecord* behind);

// Showing and hiding change which window is active when the window is or
// becomes the front-most one that can be; OktShowHide never does.
void OktShowWindow(OktWindowRecord* w);
void OktHideWindow(OktWindowRecord* w);
void OktShowHide(OktWindowRecord* w, bool show);
// Redraws the frame highlighted or not.
void OktHiliteWindow(OktWindowRecord* w, bool on);
// Highlights (on) or unhighlights the window and gives it an activate or
// deactivate event, without reordering.
void OktActivateWindow(OktWindowRecord* w, bool on);

// (h, v) becomes the global top-left of the content. `front` also selects it.
void OktMoveWindow(OktWindowRecord* w, int16_t h, int16_t v, bool front);
// Resizes the content keeping its top-left. With `update` the newly exposed
// content joins the update region; it is erased either way.
void OktSizeWindow(OktWindowRecord* w, int16_t width, int16_t height, bool update);
// Region kOktContentRgn only: the content's global rectangle. False, leaving
// `r` alone, for any other region code.
bool OktGetWindowBounds(OktWindowRecord* w, int16_t region, OktRect* r);
bool OktSetWindowBounds(OktWindowRecord* w, int16_t region, const OktRect* r);

// The part of the screen under the global point, and the window there (null
// for the desktop and the menu bar). A window's frame outside its title bar
// answers kOktInDesk with the window. The close, zoom and grow boxes answer
// only while the window is highlighted (else the title bar or content does).
int16_t OktFindWindow(OktPoint global, OktWindowRecord** w);

// The drag hook sees the window's frame rectangle (global) that the drag
// proposes, with the mouse, and may change it (snapping); it is called once
// more with `ended` set, the rectangle being where the window will go.
using OktDragWindowHook = void (*)(OktRect* proposed, OktPoint mouse, bool ended);
void OktSetDragWindowHook(OktDragWindowHook hook); // null removes it

// The action procedure runs on every pass while OktDragGrayRgn tracks.
using OktDragAction = void (*)();
// Drags a grey outline of `rgn` from `start` while the button stays down;
// all are in the current port's local coordinates and the outline draws
// through the current port, exclusive-or, so drawing it again erases it
// exactly. The mouse is kept inside `limit`; with the mouse outside `slop`
// the outline disappears. Answers (dv << 16) | (dh & 0xFFFF), or
// kOktDragCancelled when released outside `slop`.
uint32_t OktDragGrayRgn(const OktRegion* rgn, OktPoint start, const OktRect* limit, const OktRect* slop,
                        int16_t axis, OktDragAction action);
// Selects `w`, drags the outline of its frame from the global `start` within
// `limit` (global; also the slop rectangle) and moves it where the drag
// hook's last rectangle lies; released outside `limit` it stays.
void OktDragWindow(OktWindowRecord* w, OktPoint start, const OktRect* limit);
// Tracks the grow box from the global `start` with an outline of the new
// size and answers the content size (height << 16) | width, 0 when it is
// unchanged. `sizeLimits` holds the smallest width (left) and height (top)
// and the largest width (right) and height (bottom). Does not resize.
uint32_t OktGrowWindow(OktWindowRecord* w, OktPoint start, const OktRect* sizeLimits);
// kOktInZoomOut moves the window to stdState, remembering its place in
// userState; kOktInZoomIn moves it back to userState. `front` also selects it.
void OktZoomWindow(OktWindowRecord* w, int16_t part, bool front);
// Track the close box, or the zoom box (part kOktInZoomIn or kOktInZoomOut),
// while the button is held, shown pressed while the mouse is inside: true
// when released inside.
//
// The tracking calls (drags, grow, boxes) poll the event layer until the
// button goes up and leave the mouse-up queued for the program.
bool OktTrackGoAway(OktWindowRecord* w, OktPoint start);
bool OktTrackBox(OktWindowRecord* w, OktPoint start, int16_t part);

// Between these, the window's visible region is its visible part of the
// update region it had at OktBeginUpdate, and its update region is empty
// (what is invalidated while drawing waits for the next update).
void OktBeginUpdate(OktWindowRecord* w);
void OktEndUpdate(OktWindowRecord* w);
// The current port's window: add to (inval) or take from (valid) its update
// region, in local coordinates. Nothing when the current port is no window.
void OktInvalRect(const OktRect* r);
void OktValidRect(const OktRect* r);
void OktInvalRgn(const OktRegion* rgn);
void OktValidRgn(const OktRegion* rgn);
// Frames and desktop are redrawn with every change; what is left is to show
// the screen's changed area, which this does at once.
void OktFlushUpdates();

// The title as a counted string of the system set; `out` holds 256 bytes.
void OktGetWTitle(OktWindowRecord* w, uint8_t* out);
void OktSetWTitle(OktWindowRecord* w, const uint8_t* title);
int32_t OktGetWRefCon(OktWindowRecord* w);
void OktSetWRefCon(OktWindowRecord* w, int32_t refCon);
int16_t OktGetWindowKind(OktWindowRecord* w);

// The desktop port: it covers the whole screen with local (0, 0) at the
// screen's top-left.
void OktGetWMgrPort(OktPort** port);
// Rows at the top of the screen that belong to the menu bar.
int16_t OktGetMBarHeight();
// The desktop: the screen below the menu bar (global).
const OktRegion* OktGetGrayRgn();

OktNativeHandle OktGetWindowHWND(OktWindowRecord* w);
// The live window of a native handle, or null (also for the message of an
// update or activate event whose window was disposed).
OktWindowRecord* OktWindowFromHWND(OktNativeHandle native);
bool OktIsDialogWindow(OktNativeHandle native);
// The word a program keeps with a native window; 0 until set and for
// handles of no live window (setting one of those does nothing).
void plat_set_window_user_data(OktNativeHandle native, uint32_t value);
uint32_t plat_get_window_user_data(OktNativeHandle native);

// The layer calls this after the screen framebuffer was made anew (another
// backend, a new size): window ports take the new pixels, the desktop and
// every window are redrawn and their whole content becomes their update region.
void OktWindowsScreenChanged();

// Test hook: disposes every window, forgets the drag hook and pending
// activations, and paints the desktop over the screen below the menu bar.
void OktHeadlessResetWindows();
