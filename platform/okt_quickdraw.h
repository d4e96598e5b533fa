// platform/okt_quickdraw.h: drawing ports, patterns and shapes.
//
// A port is the record every drawing call works through: where its pixels
// are (its pixel map, whose bounds place the port's local coordinates on the
// pixels), its rectangle, visible and clip regions, pen, colours and text
// state. Window and dialog records extend it; offscreen ports draw into a
// pixel map of the caller's. The pen calls are in okt_pen.h, the colour
// calls in okt_colors.h. User-interface thread only.
//
// Every drawing call works on the current port and touches only the pixels
// inside its port rectangle, visible region, clip region and pixel-map
// bounds (cut to as many pixels a row as the row bytes hold). Shapes are
// exact pixel sets (okt_raster.h): a rectangle (top, left, bottom, right)
// covers the rows top..bottom-1 and columns left..right-1. Drawing writes
// 32-bit pixel maps only (a port on a map of another depth draws nothing),
// changes only the 24 colour bits of a pixel (the top byte stays), and marks
// what it changed on the screen when the map is the screen's.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_pixmaps.h"
#include "platform/okt_types.h"

struct OktRegion;
struct OktPolygon;
struct OktRgnRecording;
struct OktCQDProcs;

// Style bits of OktPort::txFace.
enum : uint8_t { kOktBold = 1, kOktItalic = 2, kOktUnderline = 4 };

// Pen and transfer modes. Pattern bits of 1 stand for the foreground colour
// and bits of 0 for the background colour.
enum : int16_t {
    kOktPatCopy = 8,    // the pattern's colours replace the pixel
    kOktPatXor = 10,    // the 24 colour bits are inverted where the pattern bit is 1
    kOktNotPatXor = 14, // ... where the pattern bit is 0
    kOktAdMin = 39,     // per-channel minimum of the pattern's colour and the pixel
};

// An 8 x 8 one-bit pattern, row 0 first, most significant bit leftmost.
// Patterns are aligned to the pixel map: pixel (x, y) of a map takes bit
// (x - bounds.left) mod 8 of row (y - bounds.top) mod 8, so patterns of
// neighbouring windows on the screen meet seamlessly.
struct OktPattern {
    uint8_t pat[8] = {};
    friend constexpr bool operator==(const OktPattern&, const OktPattern&) = default;
};

constexpr OktPattern kOktBlackPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr OktPattern kOktWhitePat{{0, 0, 0, 0, 0, 0, 0, 0}};
constexpr OktPattern kOktGrayPat{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};

// The clip of a new port and of "no clipping": wide open.
constexpr OktRect kOktWideOpenRect{-32767, -32767, 32767, 32767};

struct OktPort {
    OktPixMap* portPixMap = nullptr; // where the port draws; null: nowhere
    OktRect portRect{};              // local coordinates
    OktRegion* visRgn = nullptr;     // made by OktOpenPort; local coordinates; null: no limit
    OktRegion* clipRgn = nullptr;    // likewise; wide open at first
    OktPattern bkPat{};
    OktPattern pnPat = kOktBlackPat;
    OktPattern fillPat = kOktBlackPat;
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
    // The record OktOpenPort points portPixMap at: a view of the screen
    // framebuffer. OktGetPortPixMap keeps its base address and size in step
    // with the framebuffer; its bounds' top-left places the port on the screen.
    OktPixMap screenView{};
    // Outlines being recorded between OktOpenRgn and OktCloseRgn (the port's),
    // and the polygon being recorded between OktOpenPoly and OktClosePoly (its
    // caller's).
    OktRgnRecording* rgnSave = nullptr;
    OktPolygon* polySave = nullptr;
    // The port's own drawing procedures (okt_pictures.h); null: the standard ones.
    OktCQDProcs* grafProcs = nullptr;
};

// The current port. At start it is the layer's own screen port, which draws
// into the whole screen framebuffer (and stays valid across OktScreenReset).
void OktGetPort(OktPort** port);
void OktSetPort(OktPort* port); // null selects the screen port
OktPort* OktScreenPort();

// Ports. OktOpenPort makes the visible and clip regions (false when memory
// runs out, the port then left closed), initialises the port and makes it
// the current port. OktInitPort gives the port a view of the whole screen
// (portRect and visRgn the screen's bounds), a wide-open clip, a normal pen
// at (0, 0), black on white, a white background pattern and the system
// font. OktClosePort frees the regions and an open region recording, and
// leaves the screen port current if the port was; the record itself is the
// caller's. The colour variants are the same calls: every port here is a
// colour port.
[[nodiscard]] bool OktOpenPort(OktPort* port);
void OktInitPort(OktPort* port);
void OktClosePort(OktPort* port);
[[nodiscard]] bool OktOpenCPort(OktPort* port);
void OktCloseCPort(OktPort* port);

// The pixel map `port` draws into, or null. A screen view (portPixMap ==
// &port->screenView) is refreshed from the framebuffer first.
OktPixMap* OktGetPortPixMap(OktPort* port);

// Moves the current port's local coordinates so that the port rectangle's
// top-left becomes (h, v): the port rectangle, the pixel map's bounds and
// the visible region move; the clip region keeps its local coordinates and
// the pixels stay where they are.
void OktSetOrigin(int16_t h, int16_t v);
// Sets the current port rectangle's width and height, keeping its top-left.
void OktPortSize(int16_t width, int16_t height);
// Places the current port so that its rectangle's top-left lies at the
// global point (leftGlobal, topGlobal): moves the pixel map's bounds.
void OktMovePortTo(int16_t leftGlobal, int16_t topGlobal);

// The clip region of the current port: set to a rectangle, copied out, set
// from a copy. A port without a clip region gets one.
void OktClipRect(const OktRect* r);
void OktGetClip(OktRegion* rgn);
void OktSetClip(const OktRegion* rgn);

// Global (screen) and local coordinates of the current port: a point's
// global position is its local one minus the top-left of the port's pixel
// map bounds.
void OktGlobalToLocal(OktPoint* pt);
// The local point of `port` at a global point, the current port left as it is.
OktPoint OktGlobalToLocalIn(OktPort* port, OktPoint global);
void OktLocalToGlobal(OktPoint* pt);

// A fresh seed for a colour table the program builds: a counter, never the
// same value twice in a run.
int32_t OktGetCTSeed();

// Pattern `index` (1-based) of the 'PAT#' resource `listId` (a big-endian
// count followed by 8 bytes a pattern), searched through the resource
// chain. `pat` is left as it was when the list or the pattern is missing.
void OktGetIndPattern(OktPattern* pat, int16_t listId, int16_t index);

// Shapes, drawn in the current port. Frame: the outline, the pen's width
// and height thick, inside the shape, with the pen's pattern and mode.
// Paint: the whole shape with the pen's pattern and mode. Erase: the
// background pattern, copied. Invert: every colour bit inverted. Fill: the
// given pattern, copied. Nothing is drawn while the pen is hidden (between
// OktOpenRgn and OktCloseRgn the frames are recorded instead).
// Ovals are inscribed in their rectangle; round rectangles have corners cut
// by ovals ovalWidth x ovalHeight (clamped to the rectangle's size).
void OktFrameRect(const OktRect* r);
void OktPaintRect(const OktRect* r);
void OktEraseRect(const OktRect* r);
void OktInvertRect(const OktRect* r);
void OktFillRect(const OktRect* r, const OktPattern* pat);
void OktFrameOval(const OktRect* r);
void OktPaintOval(const OktRect* r);
void OktEraseOval(const OktRect* r);
void OktInvertOval(const OktRect* r);
void OktFrameRoundRect(const OktRect* r, int16_t ovalWidth, int16_t ovalHeight);
void OktPaintRoundRect(const OktRect* r, int16_t ovalWidth, int16_t ovalHeight);
// Regions, in local coordinates. The frame is the region minus the region
// inset by the pen size.
void OktFrameRgn(const OktRegion* rgn);
void OktPaintRgn(const OktRegion* rgn);
void OktEraseRgn(const OktRegion* rgn);
void OktInvertRgn(const OktRegion* rgn);
void OktFillRgn(const OktRegion* rgn, const OktPattern* pat);

// A polygon: the points its lines join, in local coordinates.
struct OktPolygon {
    OktRect polyBBox{}; // the points' smallest (top, left) and largest (bottom, right) coordinates
    std::vector<OktPoint> polyPoints;
};
// Starts recording a polygon in the current port: until OktClosePoly the pen
// is hidden and each OktLineTo/OktLine adds its end point (the first also
// adds the pen location). Null when memory runs out or a polygon is open.
OktPolygon* OktOpenPoly();
void OktClosePoly();
void OktKillPoly(OktPolygon* poly); // null is ignored
// Frames the lines joining consecutive points with the pen (not closing the
// polygon unless its last point repeats the first); paints the polygon's
// inside by the even-odd rule (okt_raster.h).
void OktFramePoly(const OktPolygon* poly);
void OktPaintPoly(const OktPolygon* poly);

// Starts recording outlines into a region in the current port: until
// OktCloseRgn the pen is hidden and each framed rectangle, oval, round
// rectangle, region and polygon, and each line, adds its outline. The
// region closed is the even-odd inside of the outlines: a framed shape adds
// its pixels (a second frame of the same shape takes them away again), and
// lines bound areas as a painted polygon's edges do. Does nothing when a
// region is open already.
void OktOpenRgn();
// Stores the recorded region into `dst` (emptied when no region was open)
// and shows the pen again.
void OktCloseRgn(OktRegion* dst);

// Moves the pixels inside r (with the visible and clip regions) by dh, dv
// and erases what they uncover; `updateRgn` (may be null) receives the
// uncovered part in local coordinates: the pixels of that area that now
// show nothing valid, including those whose source was not visible.
void OktScrollRect(const OktRect* r, int16_t dh, int16_t dv, OktRegion* updateRgn);
