// shell/navigation_services.h: what the view navigation asks of the document
// windows, the view renderer, the grabber and the masks until those exist.
// Each stands in for its final name and does nothing observable or answers
// "nothing there"; the chrome buttons a user clicks on purpose say "not
// available". User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct OktControl;
struct OktRegion;
struct OktWindowRecord;

// ---- chrome buttons
// The chrome shows the key picture button (no 'PKEY' picture is shipped yet: false).
bool key_picture_present();
// Pushes the primary colour into the colour controls (no palettes yet: nothing).
void refresh_color_controls(int16_t which, int16_t flags);
