// shell/clipboard_exchange.h: the framework's door to the system clipboard.
//
// The framework keeps its own scrap of typed items ('TEXT', 'PICT') and calls
// clipboard_viewer_callback to fill it from the system clipboard, to hand its
// items over, to say that the system clipboard changed, and to say that the
// program goes to the background or comes to the front. Text crosses in the
// system set (the backend holds UTF-8); pictures cross as device-independent
// bitmaps (the backend holds them as BMP files), which the scrap keeps behind
// a 10-byte picture head.
//
// A bitmap from the clipboard is outside data: it is checked against its own
// size before anything is read from it (shell/clipboard_exchange_dib.h), and
// one whose width or height does not fit the picture head's 16-bit fields
// (21845 pixels of width, 32767 rows) is refused, as is a damaged one. User-
// interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_scrap.h"
#include "platform/okt_types.h"

// The clipboard record the framework reads (slot 20 of the bound globals).
using ScrapInfo = OktScrapStuff;
extern ScrapInfo scrap_info;

// The callback's operations and the clipboard formats it exchanges.
enum : int32_t {
    kClipImport = 0,
    kClipExport = 1,
    kClipChanged = 2,
    kClipToBackground = 3,
    kClipToFront = 4,
};
enum : int32_t {
    kClipFormatText = 1,   // text in the system set
    kClipFormatBitmap = 2, // a bitmap, taken as 24-bit rows
    kClipFormatDib = 8,    // a device-independent bitmap as it stands
};
// The size stored for an import that found nothing of the type wanted.
constexpr int32_t kClipNoData = -102;
// The picture head in front of a bitmap in the scrap.
constexpr int32_t kClipPictureHeadSize = 10;
// The largest bitmap taken. Format 2 also needs its 24-bit rows, (3w + 3)
// rounded down to a multiple of 4 bytes, to fit in 16 bits.
constexpr int32_t kClipMaxWidth = 21845;
constexpr int32_t kClipMaxHeight = 32767;

// The framework's callback (OktClipboardCallback): operation in the low 16
// bits of `operation`; see the operations below. Any other operation gives the
// low byte of a2 back.
uint8_t clipboard_viewer_callback(int32_t operation, intptr_t a2, void* a3, OktHandle a4, uint32_t a5,
                                  void* a6, int32_t* a7);

// Operation 0: fills `handle` (when not null) with the clipboard's data of
// `format` for the scrap type `type` and stores its size through `size`: 1;
// or stores kClipNoData and gives 0 when the clipboard holds nothing usable of
// that format (a damaged or oversized bitmap included). 'TEXT' is taken from
// format 1 only; any other type from format 8 (the bitmap as it stands) or 2
// (the bitmap redrawn as 24-bit rows), each behind the picture head. Text is
// copied with its terminator; a handle too small for both grows.
uint8_t clipboard_import(int32_t format, OktHandle handle, uint32_t type, int32_t* size);
// Operation 1: hands `*size` bytes of scrap data of `type` to the clipboard:
// 'TEXT' (up to a NUL) as text, 'PICT' (a picture head and a bitmap) as a
// bitmap. 1 when the clipboard was set; 0 for other types, text holding a
// byte the system set leaves undefined, or data that are not a whole bitmap.
// Items exported one after the other stay together on the clipboard until it
// changes.
uint8_t clipboard_export(uint32_t type, const void* data, const int32_t* size);
// Operation 2: the clipboard changed. For formats 2 and 8, when it holds a
// bitmap the format takes, scrap_info takes the size the scrap would need,
// handle and state 1 and one more change; the result is 1 for formats 2 and 8
// (whatever the clipboard holds), 0 for the others, which leave scrap_info.
uint8_t clipboard_changed(int32_t format);
