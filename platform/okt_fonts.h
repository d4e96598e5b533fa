// platform/okt_fonts.h: the current port's font and text measurement.
//
// Framework font numbers map to outline fonts found through fontconfig:
// 0 the system font ("System"), 1 the application font ("Application"),
// 3 and 4 the dialog fonts ("Dialog", "Dialog Values"), 21 the large display
// font ("Display"). Texts are counted strings in the system set
// (Windows-1252). Widths are whole pixels, the advances text is drawn with.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// The number of the framework font called `name` (a counted string, exact
// case), or 0 when no framework font has that name. 0 is also the system
// font's number, so callers that keep a table of their own treat 0 as unknown.
void OktGetFNum(const uint8_t* name, int16_t* number);

// Set the current port's font number, size in points (0: the font's default) and style bits.
// Unknown font numbers measure as the system font; a negative size as the default.
// Bold and italic pick the family's matching style; underline does not change widths.
void OktTextFont(int16_t font);
void OktTextSize(int16_t size);
void OktTextFace(uint8_t face);

// Width in pixels of a counted string, or of one character (the low byte of ch), in the
// current port's font: the sum of hinted advances at points x 96 / 72 pixels, no kerning,
// clamped to 32767. Both answer 0 when fontconfig finds no font at all; the project's
// set-up installs the fonts, so only a broken machine sees that.
int16_t OktStringWidth(const uint8_t* text);
int16_t OktCharWidth(int16_t ch);

// Width of `count` bytes of text starting at text + first, measured as
// OktStringWidth does; 0 for a negative first or count.
int16_t OktTextWidth(const void* text, int16_t first, int16_t count);

struct OktFontInfo {
    int16_t ascent = 0;  // pixels above the baseline
    int16_t descent = 0; // pixels below it
    int16_t widMax = 0;  // widest advance
    int16_t leading = 0; // extra space between lines
};
// The current port's font's metrics at its size; all 0 when no font is found.
void OktGetFontInfo(OktFontInfo* info);

// Text transfer modes of OktTextMode. Or is the default; copy draws as or (the
// glyphs' coverage over what is there); xor inverts the destination where the
// glyphs' coverage is at least half; bic draws in the background colour.
// Other values draw as or.
enum : int16_t { kOktTextCopy = 0, kOktTextOr = 1, kOktTextXor = 2, kOktTextBic = 3 };
void OktTextMode(int16_t mode);

// Draw text with its baseline's left end at the current port's pen, in the
// port's font and foreground colour, and move the pen right by the text's
// width (the width OktStringWidth gives, also when nothing could be drawn;
// the pen stops at the 16-bit edge). Glyphs are rendered with 8-bit coverage
// blended into the port's pixel map, clipped to the port rectangle, the
// visible and clip regions and the pixel map. As every drawing call, text
// draws into 32-bit pixel maps only and changes only the colour bits of a
// pixel; a port without such a map only moves its pen.
void OktDrawString(const uint8_t* text);
void OktDrawText(const void* text, int16_t first, int16_t count);
void OktDrawChar(int16_t ch);

// Where OktTruncString shortens a string.
enum : int16_t { kOktTruncEnd = 0 };
// Shortens the counted string to fit `width` pixels in the current port's
// font when it is wider: characters go from the end and the ellipsis (0x85)
// is appended; when not even the ellipsis fits, the string becomes empty.
// True when the string was shortened. Only truncation at the end is offered;
// other `where` values truncate at the end too.
bool OktTruncString(int16_t width, uint8_t* text, int16_t where);
