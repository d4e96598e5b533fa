// platform/okt_native.h: native messages and the bridges that answer them.
//
// The program keeps the shape of a desktop program with a frame window: the
// layer sends the frame native messages (raw input, the close request, the
// end of the session, activation, drops ...), the frame's window procedure
// handles the few it cares about and passes the framework's part of each to
// a bridge (OktOnKeyMessage, OktOnMouseMessage ...). A bridge does the
// framework side (queues events, keeps activation) and answers non-zero when
// it handled the message. Bridges of messages this system never produces
// (owner drawing, the non-client area, palettes, native menus, minimum and
// maximum sizes, system commands) exist for the program's procedures and
// answer 0, not handled.
//
// Every message first goes to the message filter (OktSetMessageFilter,
// okt_events.h), which may swallow it. The frame is the window named in the
// start record (okt_startup.h); before the program has given one, the layer
// hands each message to its bridge itself, so input reaches the event queue
// from the first poll on.
//
// Messages are sent on the user-interface thread. Other threads post them
// (OktPostNativeMessage); posted messages are delivered, in order, the next
// time the layer takes input (an event poll, OktStillDown).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct OktNativeWindow;

using OktWindowProc = intptr_t (*)(OktNativeWindow* window, uint32_t message, uintptr_t wparam,
                                   intptr_t lparam);

// A window the program gives the layer: its procedure receives the window's
// native messages.
struct OktNativeWindow {
    OktWindowProc proc = nullptr;
    OktNativeWindow* parent = nullptr; // null for the frame
    void* refCon = nullptr;            // the program's
};

struct OktNativeMessage {
    OktNativeWindow* window = nullptr;
    uint32_t message = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
};

// The native messages. Points travel as one word (OktPointToWord: v high,
// h low, global coordinates).
enum : uint32_t {
    kOktMsgSize = 0x0001,             // the screen has a new size: lparam = width | height << 16
    kOktMsgActivate = 0x0002,         // the frame gained (wparam 1) or lost (0) the focus
    kOktMsgActivateApp = 0x0003,      // the application became active (wparam 1) or not (0)
    kOktMsgClose = 0x0004,            // the user asked to close the frame
    kOktMsgQueryEndSession = 0x0005,  // the session ends: a non-zero result lets it end
    kOktMsgEnterIdle = 0x0006,        // a modal loop of the layer waits for input
    kOktMsgClipboardChanged = 0x0007, // another program changed the clipboard
    kOktMsgKeyDown = 0x0010,    // wparam = key code << 8 | character; lparam = modifier word | kOktKeyRepeat
    kOktMsgKeyUp = 0x0011,      // as kOktMsgKeyDown
    kOktMsgMouseMove = 0x0020,  // wparam = modifier word << 16; lparam = point
    kOktMsgButtonDown = 0x0021, // wparam = button (1 left, 3 right) | modifier word << 16; lparam = point
    kOktMsgButtonUp = 0x0022,   // as kOktMsgButtonDown
    kOktMsgMouseWheel =
        0x0023, // wparam = signed turns (positive away from the user) | modifier word << 16; lparam = point
    kOktMsgDropFiles = 0x0030,     // wparam = the drop (OktDropHandle); lparam = point
    kOktMsgUser = 0x0400,          // the program's own messages start here
    kOktMsgHostLookupFirst = 1124, // host look-up replies, 1124..1131
    kOktMsgHostLookupLast = 1131,
    kOktMsgTabletFirst = 0x7FF0, // tablet proximity and packets, 0x7FF0..0x7FFF
    kOktMsgTabletLast = 0x7FFF,
};

// lparam bit of a key-down message sent for a key held down (auto key).
constexpr intptr_t kOktKeyRepeat = intptr_t(1) << 16;

// Sends a message now: the filter, then the window's procedure (null window:
// the frame). The procedure's result; 0 when the filter swallowed the message.
// User-interface thread only.
intptr_t OktSendNativeMessage(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Queues a message for the frame (null window) or a window; any thread.
void OktPostNativeMessage(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Delivers the posted messages, oldest first: how many. The layer calls it
// whenever it takes input.
int32_t OktDeliverPostedMessages();
// Forgets the posted messages not yet delivered and the drops not finished.
void OktResetNativeMessages();

// The files of one drop. The handle of kOktMsgDropFiles stays valid until
// OktDropFinish.
struct OktDropList {
    std::vector<std::string> paths; // UTF-8 POSIX paths
};
using OktDropHandle = OktDropList*;
// Makes a drop list to send with kOktMsgDropFiles.
OktDropHandle OktNewDrop(std::vector<std::string> paths);
// Files in the drop (0 for a null handle).
int32_t OktDropCount(OktDropHandle drop);
// The index-th (0-based) name in the system set (Windows-1252; characters
// with no form there become "?"), cut to `size` - 1 bytes and terminated:
// its length, or 0 when there is no such file or no room.
int32_t OktDropName(OktDropHandle drop, int32_t index, char* out, int32_t size);
void OktDropFinish(OktDropHandle drop);
// Tells the layer that the program reads a drop now. Files dropped on a
// program in the background bring it to the front: the activation the
// program would get from a click is given first.
void OktNoteFilesDropped();

// Bridges of the messages this system produces.
intptr_t OktOnKeyMessage(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t OktOnMouseMessage(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t OktOnActivateMessage(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// The application's activation: to the front (true) or to the background.
intptr_t OktOnActivateApp(bool active);
intptr_t OktOnClipboardChanged();
intptr_t OktOnEnterIdle(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// The default for a child window's messages.
intptr_t OktDefChildWindowProc(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Bridges of messages this system never produces: each answers 0.
intptr_t OktOnNonClientMessage(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t OktOnSysCommand(int16_t isFrame, OktNativeWindow* window, uint32_t command);
intptr_t OktOnChildPaint(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t OktOnOwnerDraw(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t OktOnChildOwnerDraw(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t OktOnInitMenuPopup(void* menu);
intptr_t OktOnChildInitMenuPopup(OktNativeWindow* window, void* menu);
intptr_t OktOnMenuSelect(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t OktOnChildCommand(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t OktOnChildMinMaxInfo(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t OktOnQueryNewPalette(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t OktOnPaletteChanged(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t OktOnSysColorChange();
intptr_t OktOnWinIniChange(intptr_t lparam);
