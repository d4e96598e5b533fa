// layers/marquee_services.h: what the marquee asks of the document windows
// that do not exist yet.
//
// There is no full-screen mode yet, so no window is in it. It goes when the
// code that owns it is built. User-interface thread only.
#pragma once

// True while the front document window is in full-screen mode (never yet).
bool document_window_full_screen();
