// platform/okt_textedit.h: edit records, one- and multi-line editable text.
//
// An edit record holds a text of the system set (Windows-1252) in a handle,
// lays it out in lines, draws it into its port in the record's font, and
// edits it from clicks and keys: a blinking caret, selection by click,
// shift-click, drag and double-click (a word), arrows (shift extends),
// backspace, forward delete, typing that replaces the selection, and cut,
// copy and paste through the system clipboard (okt_scrap.h).
//
// Coordinates are the local coordinates of the record's port. Text is laid
// out from the destination rectangle's top-left; only the part inside the
// view rectangle is drawn. A multi-line record wraps lines at the
// destination's width (at spaces where it can, inside a word where one word
// is wider) and breaks them after a Return (13); a one-line record keeps all
// its text on one line and scrolls it sideways. With automatic scrolling on,
// every edit, click and arrow scrolls the text so that the caret (the moving
// end of the selection) stays in view.
//
// Drawing erases the view rectangle to the port's background colour and
// draws the text in its foreground colour, clipped to the view rectangle
// and the port's clip; an active record inverts its selection, or shows its
// caret, which OktTEIdle turns on and off every 32 ticks. An inactive record
// shows neither.
//
// Offsets count bytes from the start of the text, 0..teLength; a selection
// is [selStart, selEnd). Calls that change the record draw what changed at
// once; OktTESetText and OktTECalText leave drawing to the caller
// (OktTEUpdate or an update event). Each call saves and restores the current
// port and that port's clip, pen and font.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_types.h"

struct OktPort;

// Justification (OktTESetAlignment).
enum : int16_t { kOktTEJustLeft = 0, kOktTEJustCenter = 1, kOktTEJustRight = -1 };

// Lines of OktTENew.
enum OktTELines : uint8_t { kOktTEOneLine, kOktTEMultiLine };

// The most text a record holds: offsets are 16-bit.
constexpr int16_t kOktTEMaxText = 32767;

// Ticks between two changes of the caret.
constexpr uint32_t kOktCaretTicks = 32;

struct OktEditRecord {
    // The caller may set these (OktTECalText after changing the text handle,
    // the font or the destination's width).
    OktRect destRect{};        // layout: lines start at its left, the first at its top
    OktRect viewRect{};        // what shows
    OktPort* inPort = nullptr; // where the record draws; the current port at OktTENew
    int16_t txFont = 0;        // framework font number, size and style bits: the
    int16_t txSize = 0;        // port's at OktTENew
    uint8_t txFace = 0;        //
    int16_t just = kOktTEJustLeft;
    OktHandle hText = nullptr;         // the text, teLength bytes; the record's (OktTEDispose frees it)
    int16_t maxLength = kOktTEMaxText; // typing beyond it beeps; OktTESetMaxLength
    bool oneLine = false;
    bool autoView = false;

    // Kept by the layer; read them, change them only through the calls.
    int16_t teLength = 0;
    int16_t selStart = 0, selEnd = 0;
    int16_t lineHeight = 0; // pixels from one line to the next
    int16_t fontAscent = 0; // from a line's top to its baseline
    int16_t nLines = 1;
    std::vector<int16_t> lineStarts; // nLines + 1 offsets; the last is teLength
    bool active = false;
    bool caretShown = false;
    uint32_t caretTime = 0;      // tick of the caret's last change
    int16_t anchor = 0;          // the end of the selection that extending keeps
    int16_t scrollH = 0;         // how far the text is scrolled: left
    int16_t scrollV = 0;         // and up, in pixels
    uint32_t clickTime = 0;      // the last mouse-down, for double clicks
    OktPoint clickLoc{};         //
    bool clickValid = false;     //
    std::vector<int16_t> widths; // the advance of each of the 256 bytes in the record's font
};

// A record with an empty text in the current port and its font, left
// justified, inactive, automatic scrolling off. Null when memory runs out.
OktEditRecord* OktTENew(const OktRect* destRect, const OktRect* viewRect, OktTELines lines);
// Frees the record and its text handle (a caller that lent the record a
// handle of its own takes it back first by setting hText to null). Null is
// ignored.
void OktTEDispose(OktEditRecord* te);

// Replaces the text by `length` bytes, keeping at most maxLength of them;
// line breaks (CR LF, LF) become Return, and spaces in a one-line record.
// The caret goes to the end and the text is scrolled back to its start.
// False, with the record unchanged, when the memory cannot be had.
bool OktTESetText(const void* text, int32_t length, OktEditRecord* te);
// Takes teLength from the text handle's size (at most maxLength; a longer
// handle is cut), the line height and ascent from the record's font, and
// lays the lines out again; the selection is kept inside the text.
void OktTECalText(OktEditRecord* te);
// The longest text the record takes by typing, pasting and OktTESetText,
// 0..kOktTEMaxText; the text it holds stays as it is.
void OktTESetMaxLength(int16_t maxLength, OktEditRecord* te);
// These take effect from the next drawing and the next edit; another value
// than the three justifications is left justification.
void OktTESetAlignment(int16_t just, OktEditRecord* te);
void OktTEAutoView(bool on, OktEditRecord* te);

// Selects [start, end) (in either order, each cut to the text); `start` is
// the anchor that shift-clicks and shift-arrows extend from.
void OktTESetSelect(int32_t start, int32_t end, OktEditRecord* te);

// Shows and hides the selection and caret. Activation shows the caret at once.
void OktTEActivate(OktEditRecord* te);
void OktTEDeactivate(OktEditRecord* te);
// Turns the caret of an active record with an empty selection on or off
// when kOktCaretTicks have passed since its last change.
void OktTEIdle(OktEditRecord* te);

// Redraws the part of the record inside `r` (local), erasing it first.
void OktTEUpdate(const OktRect* r, OktEditRecord* te);

// A mouse-down at `pt` (local): places the caret at the nearest character
// boundary, or with `extend` moves the selection's free end there; a second
// click within OktGetDblTime ticks and 2 pixels selects the word (or the run
// of spaces, or the single other character) under it. While the button
// stays down (OktStillDown) the selection follows the mouse, scrolling the
// text when the mouse is outside the view and automatic scrolling is on.
void OktTEClick(OktPoint pt, bool extend, OktEditRecord* te);

// One key: a character of the system set replaces the selection; backspace
// (8) and delete (127) remove the selection, or the character before or after
// the caret; the arrows (28-31) move the caret, extending the selection with
// the shift key (kOktShiftKey in `modifiers`); Return (13) breaks the line of
// a multi-line record. Other control characters and keys held with the
// command key change nothing. A character that would make the text longer
// than maxLength is refused with a beep.
void OktTEKey(uint8_t ch, uint16_t modifiers, OktEditRecord* te);

// The clipboard. Copy puts the selection there (an empty selection leaves
// the clipboard alone); cut also removes it; paste replaces the selection by
// the clipboard's text (line breaks as OktTESetText takes them; what does not
// fit in maxLength is dropped with a beep). False when the clipboard refused
// the text (cut then keeps the selection), or paste found no text there or
// no room for any of it.
bool OktTECopy(OktEditRecord* te);
bool OktTECut(OktEditRecord* te);
bool OktTEPaste(OktEditRecord* te);
