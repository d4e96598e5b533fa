// shell/kernels_services.h: what the grabber calls in parts of the shell
// not built yet. Each stand-in does nothing observable.
#pragma once

struct OktWindowRecord;

// Sets the window's scroll bars from the document's scroll fields. Stand-in:
// the document window's scroll bars are not built yet; does nothing.
void update_scroll_bars(OktWindowRecord* window);
// Makes the grab cursor current. Stand-in: the cursor is not chosen yet;
// does nothing.
void set_grab_cursor();
