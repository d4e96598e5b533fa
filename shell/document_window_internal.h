// shell/document_window_internal.h: what the document window files share.
#pragma once
#include <cstdint>

// The chrome's text: font 4 at 9 points.
constexpr int16_t kChromeFont = 4, kChromeFontSize = 9;

struct DocumentRecord;
struct OktControl;
struct OktWindowRecord;

// Refills the window menu's document slots from the open documents.
void rebuild_window_menu_documents();
// Invalidates the window's whole port (its content), whatever port is current.
void invalidate_whole_window(OktWindowRecord* window);
// Hides or shows the window's two scroll bars.
void show_scroll_bars(OktWindowRecord* window, bool show);
// The display-mode button's picture by the document's flags (20 normal, 21
// frame stack, 22 pattern).
int16_t display_mode_picture(const DocumentRecord& document);
// Whether the 'PKEY' picture button is shown (the resource exists).
bool key_picture_exists();
// Remembers the window's scroll bars when they are made; nulls forget them.
void remember_scroll_bars(OktWindowRecord* window, OktControl* horizontal, OktControl* vertical);
