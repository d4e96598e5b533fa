// shell/kernels_services.h: what the grabber calls in parts of the shell
// not built yet. Each stand-in does nothing observable.
#pragma once

// Makes the grab cursor current. Stand-in: the cursor is not chosen yet;
// does nothing.
void set_grab_cursor();
