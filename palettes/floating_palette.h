// palettes/floating_palette.h: floating palettes, the palette windows made at
// run time that stack palette cards from top to bottom with a scroll bar
// along their right edge.
//
// A floating palette is a PaletteRecord with flags 0x1 (holds cards) and
// 0x2 (scroll column); 0x4 and 0x10 while a shown card is open (size box and
// its strip); 0x20 while the growth rule keeps the window moved up. Its
// objects are its cards (type 28) and one scroll bar. Cards are never freed
// here: g_palette_table keeps them. Rectangles are local to the palette's
// window unless said otherwise. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_events.h"
#include "platform/okt_types.h"

class palette_obj;
struct OktWindowRecord;
struct PaletteRecord;
class score_card_object;

// Each card takes this much of the column while closed.
constexpr int16_t kCardStripPitch = 17;
// Cards are at least this wide.
constexpr int16_t kCardWidth = 200;
// The first number a floating palette takes in the palette window table.
constexpr int16_t kFirstFloatingPaletteNumber = 6;
// Remembered upward move of the growth rule (header offset 142).
constexpr uint32_t kPaletteMovedUp = 0x20;

// One card as the saved palette locations and the standard layout keep it
// (10 bytes stored: number 32-bit, open, shown, menu id, content height).
struct PaletteCardRow {
    int32_t palette_number = 0; // 0 ends the rows
    uint8_t open = 0;
    uint8_t shown = 0;
    int16_t menu_id = -1;       // of the card's title menu, -1 none
    int16_t content_height = 0; // 0: the state's own height
    friend constexpr bool operator==(const PaletteCardRow&, const PaletteCardRow&) = default;
};
constexpr size_t kPaletteCardRowSize = 10;
// A palette entry has room for this many rows, the ending row included.
constexpr size_t kMaxPaletteCardRows = 40;

// What make_floating_palette makes a card from.
struct PaletteCardDescriptor {
    int16_t source_palette = 4; // the compiled palette whose state the card shows
    int16_t palette_number = 0;
    int16_t picture_id = -1;
    int16_t menu_id = -1;
    uint8_t title[64]{}; // C string; empty: the state's name
    uint8_t open = 0;
    uint8_t shown = 0;
    int16_t content_height = 0;
};

// A new empty floating palette over the global rectangle, shown, at the
// first free number from 6; null (after an alert) when it cannot be made.
PaletteRecord* new_floating_palette(OktPoint top_left, OktPoint bottom_right);
// A floating palette under `saved_number`'s saved entry holding the cards of
// `descriptors` (at most kMaxPaletteCardRows), appended to the palette
// window table; null when it cannot be made.
PaletteRecord* make_floating_palette(int16_t saved_number, size_t count,
                                     const PaletteCardDescriptor* descriptors);
// Removes the palette from the table and the palette list, with its window
// and window object, and frees it. Its cards stay in g_palette_table.
void dispose_floating_palette(PaletteRecord* palette);
// Shows or hides the window (the shown byte follows); with `update` the
// window object's shown flags follow too.
void position_floating_palette(PaletteRecord* palette, bool show, bool update);

// Moves the card of `palette_number` into the palette (from wherever it is)
// or makes it from state `palette_number` of `source`; `y` is where the next
// card starts and advances past it. Null when no such state exists.
score_card_object* add_palette_card(PaletteRecord* palette, PaletteRecord* source, int16_t palette_number,
                                    int16_t picture_id, const uint8_t* title, int16_t menu_id, bool open,
                                    bool shown, int16_t content_height, int16_t* y);
// Moves the existing cards named by the rows (up to a 0 row or `max_rows`)
// to the end of the palette, in row order, opened and shown as they say.
void place_palette_cards(PaletteRecord* palette, const PaletteCardRow* rows, size_t max_rows);
// Writes one row per card of the palette in order, then a 0 row, into
// `capacity` rows (the ending row always fits: cards beyond are left out).
// Answers the number of card rows written.
size_t store_palette_cards(const PaletteRecord* palette, PaletteCardRow* rows, size_t capacity);

// Lays the cards out top to bottom; `fit` sizes the window to them, `show`
// shows it. False when the palette has no card at all.
bool layout_floating_palette(PaletteRecord* palette, bool fit, bool show);
// Grows or shrinks the window to its cards within the growth room, or
// without limit; scrolls `reveal` (may be null) into view.
void fit_floating_palette_height(PaletteRecord* palette, score_card_object* reveal, bool unlimited);
// Shrinks a palette whose frame reaches over the next window below it in
// its column (one placed where the layout puts it) so that it ends there;
// its cards scroll.
void fit_floating_palette_to_room(PaletteRecord* palette);
// Before a hidden palette shows `card` open: when the place it needs (its
// frame grown by the card) is under another shown palette window or past the
// monitor's bottom, moves it to the first free place of a column, from the
// Tools palette's column leftwards; where there is none, it stays, lifted
// above the monitor's bottom. True when it moved.
bool find_room_to_show(PaletteRecord* palette, const score_card_object& card);
// Places the scroll bar and sets its range; `keep` scrolls back into range.
void update_palette_scroll_bar(PaletteRecord* palette, bool keep);
// The scroll measures: minimum 0, the column's total height, the offset and
// the visible height.
void floating_palette_scroll_range(const PaletteRecord* palette, int32_t* minimum, int32_t* total,
                                   int32_t* offset, int32_t* visible);
// Scrolls the card column so that `offset` pixels are above the content.
void scroll_floating_palette(PaletteRecord* palette, int32_t offset);
// The procedures of the column's scroll bar (its state "Palette Scroll"):
// the arrows step 10 pixels, the page areas 20, the thumb tracks freely.
bool floating_palette_scroll_click(palette_obj* bar, const OktEventRecord& event);
void floating_palette_scroll_values(palette_obj* bar, int16_t* minimum, int16_t* total, int16_t* value,
                                    int16_t* visible);
// The scroll offset (header offset 128).
int16_t floating_palette_scroll_offset(const PaletteRecord* palette);
void set_floating_palette_scroll_offset(PaletteRecord* palette, int16_t offset);

// Moves the card by dragging its title strip: into another floating palette,
// or onto empty screen into a new one.
void drag_palette_card(PaletteRecord* palette, score_card_object* card, const OktEventRecord& event);
// Scrolls the column by dragging the content (an option-click).
void drag_scroll_floating_palette(PaletteRecord* palette, const OktEventRecord& event);

// The card title actions: each lays the palette out, fits it (revealing
// `card`) and updates the scroll bar.
void open_only_palette_card(PaletteRecord* palette, score_card_object* card);
void open_all_palette_cards(PaletteRecord* palette);
void close_all_palette_cards(PaletteRecord* palette);

// Hosts a compiled palette inside another window, its objects moved by
// `offset`.
void set_switching_palette_panel(PaletteRecord* palette, OktWindowRecord* host, OktPoint offset);
