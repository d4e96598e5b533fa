// platform/okt_startup.h: starting and ending the layer, and its settings.
//
// The program fills a start record and hands it to OktStartup, which opens
// the display backend and the layer's own resource file and keeps the
// record: its frame window receives the native messages (okt_native.h), its
// callbacks are called by the layer's clipboard, resource and print
// services. OktShutdown closes what OktStartup opened; OktExitToShell ends
// the process after it. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktNativeWindow;

// A record the layer refuses for its size or version.
constexpr OktErr kOktParamErr = -50;
// No display backend could be opened (OktOpenBackendFromEnvironment).
constexpr OktErr kOktNoDisplayErr = -2001;

// The program's clipboard callback: operation 0 import, 1 export, 2 the
// clipboard changed, 3 to the background, 4 to the front; the arguments a2
// to a7 are the operation's (a2 a clipboard format or a flag, a3 unused
// here, a4 a handle, a5 a four-character type, a6 data, a7 the address of a
// size). Its result is the operation's.
using OktClipboardCallback = uint8_t (*)(int32_t operation, intptr_t a2, void* a3, OktHandle a4, uint32_t a5,
                                         void* a6, int32_t* a7);
// The program's byte-order converter: direction 1 after reading (file order
// to machine order), 0 before writing; `typeIndex` indexes the start
// record's type table.
using OktResourceConvertCallback = int32_t (*)(int32_t direction, int32_t typeIndex, int32_t length,
                                               void* data);
// The print dialog's hook: called with `before` set just ahead of the job
// dialog and clear just after it.
using OktPrintDialogHook = void (*)(int32_t before, int32_t accepted, int32_t unused, void* printDialog);

constexpr int16_t kOktStartupRecordVersion = 0x0102;
constexpr int kOktResourceTypeCount = 84;

// The start record: the fields the program fills, in their order. `size` is
// checked against the layer's own size of the record.
struct OktStartupRecord {
    int16_t size = sizeof(OktStartupRecord);
    int16_t version = kOktStartupRecordVersion;
    int32_t reserved = 0;
    void* appInstance = nullptr;
    void* resourceLibrary = nullptr;
    OktNativeWindow* frameWindow = nullptr;     // receives the native messages
    OktNativeWindow* mdiClientWindow = nullptr; // the frame's client area
    uint32_t settingsWord = 0;                  // 0x909: bit 0 one frame holding the document windows
    void* accelerators = nullptr;
    void* (*passThrough)(void* pointer, int32_t value) = nullptr;
    void (*noOp)(int32_t value) = nullptr;
    OktClipboardCallback clipboardCallback = nullptr;
    OktResourceConvertCallback resourceCallback = nullptr;
    const uint32_t* resourceTypes = nullptr; // kOktResourceTypeCount codes, then 0
    const char* commandLine = nullptr;
    OktPrintDialogHook printDialogHook = nullptr;
    const char* startupFolder = nullptr;
    const char* mainClassName = nullptr;    // "OKTMainWndClass"
    const char* subClassName = nullptr;     // "OKTSubWndClass"
    const char* subMDIClassName = nullptr;  // "OKTSubMDIWndClass"
    const char* portResourceFile = nullptr; // "OKTPORT.RSR": the layer's resource file, beside the program
    const char* dibName = nullptr;          // "DIB"
    uint8_t reserved2[8] = {};
};

// Opens the display backend (OktOpenBackendFromEnvironment) and the layer's
// resource file named in the record, from the program folder, below the
// files already open (the current resource file stays current); keeps the
// record. kOktNoErr; kOktParamErr for a record of another size or version,
// kOktNoDisplayErr when no display backend opens (nothing is started in
// either case); or, when the resource file is missing or damaged, its
// OktResError, after a message on standard error: the layer then runs
// without its own resources.
OktErr OktStartup(const OktStartupRecord* record);
// The record OktStartup keeps (null before it and after OktShutdown).
const OktStartupRecord* OktStartupRecordInUse();
// The frame window of the record in use (null when none).
OktNativeWindow* OktFrameWindow();

// The program's record of the globals the layer keeps current: its size and
// version are checked; the slots are addresses of the program's globals
// (slot 20: its clipboard information record).
constexpr int kOktSystemGlobalCount = 58;
constexpr int16_t kOktSystemGlobalsVersion = 0x0100;
constexpr int kOktScrapInfoGlobal = 20;
struct OktSystemGlobals {
    int16_t size = sizeof(OktSystemGlobals);
    int16_t version = kOktSystemGlobalsVersion;
    void* globals[kOktSystemGlobalCount] = {};
};
// 0 when bound; 1 for a record of another size, 2 for another version.
int16_t OktBindSystemGlobals(const OktSystemGlobals* record);
// The address bound in slot `index` (null when none).
void* OktBoundSystemGlobal(int index);
// Non-zero when the layer is started and ready for the program's windows.
int32_t OktFinishStartup();

// Closes the layer's resource file (when OktStartup opened it) and the
// display, whose place a fresh headless backend takes; forgets the start
// record, the bound globals, the settings and the posted native messages.
void OktShutdown();
// OktShutdown, then ends the process with status 0.
[[noreturn]] void OktExitToShell();
// The display went away: a message on standard error, OktShutdown, and the
// process ends with status 1.
[[noreturn]] void OktEndAfterLostDisplay();

// The option words (OktSetOptionBits) are kept with the file services
// (okt_files.h); OktDebugStr is in okt_debug.h.

// Parameters by group and id, stored; (1, 49) is the menu-tracking hook the
// menus call, (1, 61) is set around opening the printer.
void OktSetParameter(int16_t group, int16_t id, intptr_t value);
intptr_t OktGetParameter(int16_t group, int16_t id); // 0 when never set
// Marks that the session is ending (the program asks about unsaved work).
void OktSetEndingSession(bool ending);
bool OktEndingSession();
