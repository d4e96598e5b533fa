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
