// platform/okt_scrap.h: the system clipboard's text.
//
// Texts are in the system set (Windows-1252). The headless backend keeps the
// clipboard in memory; the x11 backend will map it to the CLIPBOARD selection.
// Putting text replaces whatever the clipboard held. User-interface thread only.
#pragma once
#include <cstddef>

#include "platform/okt_types.h"

// Replaces the clipboard's content with `length` bytes of text. False, with
// the clipboard unchanged, when the memory cannot be had.
bool OktSystemClipboardPutText(const char* text, size_t length);
bool OktSystemClipboardHasText();
// A new handle holding the clipboard's text (no NUL), which the caller
// disposes; null when the clipboard holds no text or the memory cannot be had.
OktHandle OktSystemClipboardGetText();
// Empties the clipboard (tests; the program only ever replaces its content).
void OktSystemClipboardClear();
