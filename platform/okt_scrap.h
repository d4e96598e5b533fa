// platform/okt_scrap.h: the scrap, the framework's door to the system
// clipboard, and the clipboard's plain text.
//
// The scrap holds typed items ('TEXT', 'PICT'). Putting an item keeps it here
// and hands it to the program's clipboard callback (okt_startup.h), which
// passes it on to the system clipboard; getting an item takes the one put
// since the scrap was last emptied, else asks the callback for the system
// clipboard's: text as text (format 1), pictures as 24-bit bitmaps behind a
// picture head (format 2), the picture form OktDrawPicture plays. The change
// count lives in the clipboard record the program binds (slot
// kOktScrapInfoGlobal), which the callback also advances when another program
// changes the clipboard; without one the layer keeps its own record. The
// whole scrap stays in memory: loading and unloading change nothing.
//
// The plain-text calls (OktSystemClipboard*) serve text editing: they keep one
// text in memory, apart from the scrap. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"

// Scrap results besides kOktNoErr and kOktMemFull.
constexpr int32_t kOktNoScrapErr = -100; // the system clipboard did not take the item
constexpr int32_t kOktNoTypeErr = -102;  // no item of the type

// The clipboard record: the size of the system clipboard's picture as the
// scrap would hold it, whether it holds data (handle and state 1), and the
// count of changes seen, which every emptying of the scrap advances too.
struct OktScrapStuff {
    int32_t scrap_size = 0;   // bytes
    int32_t handle = 0;       // 1 once the clipboard is known to hold data
    int16_t change_count = 0; // grows by one at each change seen
    int16_t state = 0;        // 1 once the clipboard is known to hold data
};

// The bound clipboard record, else the layer's own.
OktScrapStuff* OktInfoScrap();
// Empties the scrap's own items and advances the change count: kOktNoErr.
int32_t OktZeroScrap();
// Keeps `length` bytes of `source` as the item of `type` (replacing one of
// the type) and hands them to the clipboard callback. kOktNoErr; kOktMemFull
// (nothing kept) when the memory cannot be had; kOktNoScrapErr, the item kept,
// when there is no callback or it refused the item; kOktParamErr for a
// negative length or a null source.
int32_t OktPutScrap(int32_t length, uint32_t type, const void* source);
// The size of the item of `type`, or kOktNoTypeErr when there is none (or
// kOktMemFull when `dest` cannot grow). With `dest` not null the item is
// copied into it, resized to the size (text from the system clipboard also
// keeps its terminator past that size). *offset, when given, becomes 0.
int32_t OktGetScrap(OktHandle dest, uint32_t type, int32_t* offset);
// kOktNoErr: the scrap is always in memory.
int32_t OktLoadScrap();
int32_t OktUnloadScrap();

// Replaces the clipboard's content with `length` bytes of text. False, with
// the clipboard unchanged, when the memory cannot be had.
bool OktSystemClipboardPutText(const char* text, size_t length);
bool OktSystemClipboardHasText();
// A new handle holding the clipboard's text (no NUL), which the caller
// disposes; null when the clipboard holds no text or the memory cannot be had.
OktHandle OktSystemClipboardGetText();
// Empties the clipboard (tests; the program only ever replaces its content).
void OktSystemClipboardClear();
// Forgets the scrap's own items (tests), the change count left as it is.
void OktScrapForgetItems();
