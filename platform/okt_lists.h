// platform/okt_lists.h: lists of cells in a window.
//
// A list shows a grid of cells (data rows top..bottom-1, columns
// left..right-1 of its data bounds) in its view rectangle, scrolled by a
// vertical (and optionally a horizontal) scroll bar of okt_controls beside
// the view. Each cell holds bytes (a name, or the program's record) and a
// selected flag. A list definition draws the cells: the layer's own
// definition (id 0) draws a cell's bytes as text in the port's font; the
// program registers its own definitions by id (OktSetListDefProc), and a
// list made with that id calls it.
//
// Coordinates are the local coordinates of the list's window. Cells are
// points: v the row, h the column. The user's clicks (OktLClick) select
// cells: a click selects one cell, shift extends the selection to the
// rectangle of cells from the last click, command (the Ctrl key) turns one
// cell on or off, dragging carries the selection along and scrolls when the
// mouse leaves the view; a second click on the same cell within
// OktGetDblTime ticks is a double click. Selection flags restrict this.
//
// While drawing is on, every change draws at once; while it is off nothing
// is drawn (the caller turns it on and asks for OktLUpdate). Drawing is
// clipped to the view (and the window's clip), each cell to its own
// rectangle; a list draws only while it is active with its selection
// highlighted. Calls save and restore the current port and that port's clip
// and pen location. User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_types.h"

struct OktControl;
struct OktRegion;
struct OktWindowRecord;
struct OktList;

// A cell: v the row, h the column.
using OktCell = OktPoint;

// Messages to a list definition.
enum : int16_t {
    kOktListInitMsg = 0,   // the list was made
    kOktListDrawMsg = 1,   // draw the cell (erasing its rectangle first), highlighted when selected
    kOktListHiliteMsg = 2, // the cell's selection changed to `selected`: show it
    kOktListCloseMsg = 3,  // the list is being disposed
};

// A list definition. The cell rectangle, data and length are given for the
// draw and highlight messages (the data stays valid during the call only);
// the current port is the list's window, clipped to the cell.
using OktListDefProc = void (*)(int16_t message, bool selected, const OktRect* cellRect, OktCell cell,
                                const uint8_t* data, int16_t dataLen, OktList* list);

// Selection flags (OktList::selFlags). The program sets the other bits of
// the classic set (0x40, 0x08, 0x04) only together with kOktLOnlyOne, which
// leaves them nothing to change; they change nothing here.
enum : uint8_t {
    kOktLOnlyOne = 0x80,     // at most one cell is selected
    kOktLNoDisjoint = 0x20,  // command-clicks select as plain clicks
    kOktLNoExtend = 0x10,    // shift-clicks select as plain clicks
    kOktLNoNilHilite = 0x02, // cells without data are never selected by a click
};

// List flags (OktList::listFlags): scroll while a drag leaves the view.
enum : uint8_t { kOktLDoHAutoscroll = 1, kOktLDoVAutoscroll = 2 };

// Ticks between two rows (or columns) a drag outside the view scrolls.
constexpr uint32_t kOktListAutoScrollTicks = 4;

struct OktList {
    OktRect rView{};                 // the cells' area, without the scroll bars
    OktWindowRecord* port = nullptr; // the window the list draws in
    OktPoint cellSize{};             // v height, h width
    OktRect visible{};               // cells: top, left the first shown; bottom, right past the last
    OktControl* vScroll = nullptr;   // the scroll bars, or null
    OktControl* hScroll = nullptr;
    uint8_t selFlags = 0;  // the caller may change them
    uint8_t listFlags = 0; // likewise; autoscrolling starts on for each bar the list has
    bool lActive = true;
    bool drawing = true;
    bool hasGrow = false;
    uint32_t clikTime = 0; // the last click, for double clicks
    OktPoint clikLoc{};
    OktPoint mouseLoc{}; // where the mouse was when the last click ended
    OktCell lastClick{-1, -1};
    intptr_t refCon = 0; // the program's
    OktRect dataBounds{};
    int16_t listDefID = 0;
    OktListDefProc listDefProc = nullptr;

    // Kept by the layer: cell data and flags, row after row.
    std::vector<std::vector<uint8_t>> cells;
    std::vector<uint8_t> selected;
    OktCell anchor{-1, -1}; // where a shift-click extends from
};

// The program's list definition `id` (not 0, the layer's own) is `proc`
// from now on, for the lists made after; null forgets it.
void OktSetListDefProc(int16_t id, OktListDefProc proc);
// The selection flags of the next list made (once).
void OktSetNextListFlags(uint8_t options);

// A list in `window` showing `rView` with `dataBounds` rows and columns of
// cells `cellSize` large (a height of 0 is the window font's line height, a
// width of 0 the view's width shared by the columns), drawn by definition
// `listDefID`, with drawing on or off, and the scroll bars asked for
// (beside the view: right and below; with `hasGrow` they leave the
// 15-pixel corner free). Null when the definition is not registered, the
// bounds are not sane or memory runs out.
OktList* OktLNew(const OktRect* rView, const OktRect* dataBounds, OktPoint cellSize, int16_t listDefID,
                 OktWindowRecord* window, bool drawIt, bool hasGrow, bool scrollHoriz, bool scrollVert);
// Sends the close message, disposes the scroll bars and frees the list.
// Null is ignored.
void OktLDispose(OktList* list);

// Rows and columns. Adding inserts `count` empty, unselected rows before
// `rowNum` (cut to the bounds) and answers where they went; deleting removes
// `count` rows from `rowNum` (count 0: every row).
int16_t OktLAddRow(int16_t count, int16_t rowNum, OktList* list);
int16_t OktLAddColumn(int16_t count, int16_t colNum, OktList* list);
void OktLDelRow(int16_t count, int16_t rowNum, OktList* list);
void OktLDelColumn(int16_t count, int16_t colNum, OktList* list);

// Cell data. Setting replaces the cell's bytes (a length of 0 or less
// empties it); getting copies at most *length bytes and sets *length to the
// number copied (0 for a cell outside the data).
void OktLSetCell(const void* data, int16_t length, OktCell cell, OktList* list);
void OktLGetCell(void* data, int16_t* length, OktCell cell, OktList* list);

// Selection. Setting selects or deselects one cell (whatever the flags).
// Getting with `next` finds the first selected cell at or after *cell, row
// by row, into *cell; without, it tells whether *cell is selected.
void OktLSetSelect(bool select, OktCell cell, OktList* list);
bool OktLGetSelect(bool next, OktCell* cell, OktList* list);

// A mouse-down at `pt` (local) with the event's modifiers: tracks the
// scroll bars, or selects cells as the header says. True on a double click.
bool OktLClick(OktPoint pt, uint16_t modifiers, OktList* list);
// The cell of the last click (-1, -1 when it was on no cell).
OktCell OktLLastClick(const OktList* list);

// Scrolls by rows and columns, no further than the data goes.
void OktLScroll(int16_t dRows, int16_t dCols, OktList* list);
// Scrolls the first selected cell to the top-left of the view when it is
// not wholly in view.
void OktLAutoScroll(OktList* list);

// Draws the cells (and the scroll bars) that meet the region (local; null:
// the whole view), or one cell.
void OktLUpdate(const OktRegion* rgn, OktList* list);
void OktLDraw(OktCell cell, OktList* list);
void OktLSetDrawingMode(bool on, OktList* list);
// Shows (on) or hides the selection's highlight and the scroll bars' activity.
void OktLActivate(bool on, OktList* list);

// The view's new width and height, the scroll bars following; the cells'
// new size. Neither draws.
void OktLSize(int16_t width, int16_t height, OktList* list);
void OktLCellSize(OktPoint cellSize, OktList* list);

// The cell's rectangle (local, wherever it is scrolled), or the empty
// rectangle for a cell outside the data.
void OktLRect(OktRect* r, OktCell cell, const OktList* list);
// The next cell along the row (`hNext`; at the row's end on to the next row
// when `vNext`), or down the column (`vNext` alone): false past the data.
bool OktLNextCell(bool hNext, bool vNext, OktCell* cell, const OktList* list);

// List extension calls.
enum : int16_t {
    kOktListSetCellSize = 1, // data: const OktPoint*, the cell size (OktLCellSize); answers 0
    kOktListTrackDrag = 2,   // data: OktPoint*, in the click's point, out where the mouse went up;
                             // answers 1 when the mouse moved more than 3 pixels from the click
};
// Another mode answers 0 and does nothing.
int32_t OktListExtension(OktList* list, int16_t mode, void* data);
