// platform/okt_quickdraw.h: drawing ports and the current port.
//
// A port is the record every drawing call works through: where its pixels
// are (its pixel map, whose bounds place the port's local coordinates on the
// pixels), its rectangle, visible and clip regions, pen, colours and text
// state. Window and dialog records extend it; offscreen ports draw into a
// pixel map of the caller's. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_pixmaps.h"
#include "platform/okt_types.h"

struct OktRegion;

// Style bits of OktPort::txFace.
enum : uint8_t { kOktBold = 1, kOktItalic = 2, kOktUnderline = 4 };

// Pen and transfer modes.
enum : int16_t {
    kOktPatCopy = 8,
    kOktPatXor = 10,
    kOktNotPatXor = 14,
    kOktAdMin = 39, // per-channel minimum of pen colour and destination
};

// An 8 x 8 one-bit pattern, row 0 first, most significant bit leftmost.
struct OktPattern {
    uint8_t pat[8] = {};
    friend constexpr bool operator==(const OktPattern&, const OktPattern&) = default;
};

struct OktPort {
    OktPixMap* portPixMap = nullptr; // where the port draws; null: nowhere
    OktRect portRect{};              // local coordinates
    OktRegion* visRgn = nullptr;     // made by OktOpenPort; local coordinates
    OktRegion* clipRgn = nullptr;    // likewise; wide open at first
    OktPattern bkPat{};
    OktPattern pnPat{};
    OktPattern fillPat{};
    OktPoint pnLoc{};
    OktPoint pnSize{1, 1}; // v = height, h = width
    int16_t pnMode = kOktPatCopy;
    int16_t pnVis = 0;  // < 0 hides the pen
    int16_t txFont = 0; // framework font number (0 = system font)
    uint8_t txFace = 0; // style bits
    int16_t txMode = 1;
    int16_t txSize = 12;                            // points; 0 means the font's default size
    OktRGBColor rgbFgColor{};                       // black
    OktRGBColor rgbBkColor{0xFFFF, 0xFFFF, 0xFFFF}; // white
};

// The current port. At start it is the layer's own screen port.
void OktGetPort(OktPort** port);
void OktSetPort(OktPort* port);
OktPort* OktScreenPort();

// Global (screen) and local coordinates of the current port: a point's
// global position is its local one minus the top-left of the port's pixel
// map bounds.
void OktGlobalToLocal(OktPoint* pt);
void OktLocalToGlobal(OktPoint* pt);
