// platform/okt_quickdraw.h: drawing ports and the current port.
//
// A port is the record every drawing call works through. Window and dialog
// records extend it; offscreen ports carry a pixel map of their own. This
// is the port's text state and bounds; the drawing state joins it with the
// display backend.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// Style bits of OktPort::txFace.
enum : uint8_t { kOktBold = 1, kOktItalic = 2, kOktUnderline = 4 };

struct OktPort {
    OktRect portRect{};
    int16_t txFont = 0;  // framework font number (0 = system font)
    uint8_t txFace = 0;  // style bits
    int16_t txSize = 12; // points; 0 means the font's default size
};

// The current port. At start it is the layer's own screen port.
void OktGetPort(OktPort** port);
void OktSetPort(OktPort* port);
OktPort* OktScreenPort();
