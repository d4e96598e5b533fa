// platform/okt_theme.h: theme drawing, with the theme inactive.
//
// The program asks whether "visual styles" are on and takes its classic
// branches when they are not; here they never are, so the look stays the
// same on every machine. The themed parts it still draws (buttons, check
// boxes, radio buttons, tool-bar faces, edit fields, drop-down buttons, the
// size box and wells) come out as flat bevels in one fixed set of colours,
// the same the layer's controls are drawn with. Nothing is cached between
// calls. Drawing goes through the current port, clipped as any drawing is,
// and leaves its pen, colours and patterns as they were.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_quickdraw.h"
#include "platform/okt_types.h"

// Theme classes and their parts.
enum : int16_t {
    kOktThemeButtonClass = 0,    // parts: push button, radio button, check box
    kOktThemeToolBarClass = 1,   // part 1: a tool-bar button face
    kOktThemeScrollBarClass = 2, // part 10: the size box
    kOktThemeComboBoxClass = 3,  // part 2: the drop-down button
    kOktThemeEditClass = 5,      // part 1: the edit field
};
enum : int16_t {
    kOktThemePushButtonPart = 1,
    kOktThemeRadioPart = 2,
    kOktThemeCheckBoxPart = 3,
    kOktThemeToolBarButtonPart = 1,
    kOktThemeSizeBoxPart = 10,
    kOktThemeDropDownPart = 2,
    kOktThemeEditFieldPart = 1,
};
// States: on means checked, selected or toggled on.
enum : int16_t {
    kOktThemeNormal = 1,
    kOktThemeHot = 2,
    kOktThemePressed = 3,
    kOktThemeDisabled = 4,
    kOktThemeOn = 5,
    kOktThemeOnHot = 6,
    kOktThemeOnPressed = 7,
};

// The fixed colours of every bevel, in 8-bit channels (0x00RRGGBB).
enum : uint32_t {
    kOktThemeFace = 0xD8D8D8,        // button faces, the size box
    kOktThemeFaceHot = 0xE8E8E8,     // a face under the mouse
    kOktThemeFacePressed = 0xB0B0B0, // a face held down
    kOktThemeFaceOn = 0xC4C4C4,      // a tool-bar face toggled on
    kOktThemeLight = 0xFFFFFF,       // the lit edge of a bevel, wells and fields
    kOktThemeShadow = 0x808080,      // the shaded edge of a bevel
    kOktThemeFrame = 0x404040,       // outlines
    kOktThemeDisabledFrame = 0xA0A0A0,
    kOktThemeMark = 0x000000, // check marks, dots, arrows and active text
    kOktThemeDisabledMark = 0x909090,
    kOktThemeTrack = 0xC0C0C0,        // scroll-bar tracks
    kOktThemeTrackPressed = 0x909090, // a page part held down
    kOktThemeHotRing = 0x3070C0,      // the outer ring of a well under the mouse
};

// Always false: the program's classic look is the one drawn.
bool OktIsThemeActive();

// Draws `part` of `themeClass` in `state` (1 to 7) over `rect` (local to the
// current port). A class, part or state not listed above draws nothing.
// - push button and tool-bar face: raised with a frame when normal or hot,
//   sunken when pressed or on; a disabled face is flat with a light frame (a
//   tool-bar face has no frame until the mouse is over it or it is on);
// - check box and radio button: a white box or circle framed in the rect, a
//   cross or a dot in it when on, grey when disabled (a disabled part shows
//   no mark);
// - edit field: white inside a shaded frame (a face-coloured inside when
//   disabled);
// - drop-down button: a raised face with a downward triangle;
// - size box: a face with three pairs of diagonal grip lines.
void OktDrawThemePart(int16_t themeClass, int16_t part, int16_t state, const OktRect* rect);

// A sunken two-pixel ring just outside `rect`; with `fill` the inside is
// painted white. States 2 and 6 (the mouse is over it) draw the outer ring in
// kOktThemeHotRing, state 4 draws both rings in the disabled frame colour.
void OktDrawThemeGenericWell(const OktRect* rect, int16_t state, bool fill);

// What a drawing may change in the current port and the theme puts back:
// the pen, the colours and the patterns.
struct OktThemeDrawingState {
    OktPoint pnLoc{};
    OktPoint pnSize{};
    int16_t pnMode = 0;
    OktPattern pnPat{};
    OktPattern fillPat{};
    OktPattern bkPat{};
    OktRGBColor foreColor{};
    OktRGBColor backColor{};
};
// Saves the current port's state into *state; OktSetThemeDrawingState puts a
// saved state back into the current port.
void OktGetThemeDrawingState(OktThemeDrawingState* state);
void OktSetThemeDrawingState(const OktThemeDrawingState* state);

// Drops cached theme data; with nothing ever cached there is nothing to do.
void OktCloseThemeData();
