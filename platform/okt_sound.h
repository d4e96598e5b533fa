// platform/okt_sound.h: the alert sound.
#pragma once
#include <cstdint>

// Rings the backend's bell once (x11: the display's bell; headless: counted
// for OktHeadlessBeepCount). The duration is not used: every bell is the
// system's own. User-interface thread only.
void OktSysBeep(int16_t duration);
