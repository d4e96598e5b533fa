// palettes/floating_palette_layout.cpp: stacking the cards of a floating
// palette, sizing its window to them, and scrolling the column.
#include <algorithm>
#include <optional>
#include <vector>

#include "palettes/floating_palette.h"
#include "palettes/floating_palette_internal.h"
#include "palettes/palette_arrangement.h"
#include "palettes/palette_content.h"
#include "palettes/palette_content_port.h"
#include "palettes/palette_table.h"
#include "palettes/score_card_object.h"
#include "palettes/scroll_bar_object.h"
#include "platform/okt_controls.h"
#include "platform/okt_geometry.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "shell/monitors.h"

namespace {

// The least content height that fitting or shrinking leaves, so a window is not reduced to
// nothing.
constexpr int16_t kSmallestContentHeight = 15;
// Offset changes for one arrow step and one page step in scroll_bar_action.
constexpr int16_t kArrowStep = 10;
constexpr int16_t kPageStep = 20;

int16_t card_height(const score_card_object& card)
{
    // The strip counts even for a closed card. Hidden cards are not treated specially here, so
    // callers that add heights skip them first.
    return int16_t(kCardStripPitch + (card.collapsed == 0 ? card.content_height : 0));
}

OktRect content_of(const PaletteRecord& palette)
{
    // Reads the rectangle as it is now; a copy taken before the window is resized is out of date
    // and has to be fetched again.
    OktRect content{};
    palette_content_rect(&palette, &content);
    return content;
}

// Places every shown card from the top of the column down.
void stack_cards(PaletteRecord* palette, const OktRect& content)
{
    // Scrolling raises the starting point: with the content top at 0 and an offset of 30, the
    // first card starts at -30.
    int32_t y = content.top - floating_palette_scroll_offset(palette);
    const int16_t width = int16_t(content.right - content.left);
    for (score_card_object* card : palette_cards(*palette)) {
        // Done before the hidden test, so hidden cards also take the new width and need no
        // catching up when shown.
        if (card->bounds.right - card->bounds.left != width)
            card->Resize(int16_t(width - (card->bounds.right - card->bounds.left)), 0);
        if (card->shown == 0)
            continue;
        // Cards move by the difference from where they stand, so running the layout again on a
        // settled column moves nothing.
        const int16_t dv = int16_t(y - card->bounds.top);
        const int16_t dh = int16_t(content.left - card->bounds.left);
        if (dv != 0 || dh != 0)
            card->MoveRectsBy(dh, dv);
        if (card->palette_number >= kFirstCustomCardNumber)
            card->LayOut();
        // Read after LayOut, so any height it changes counts in the position of the next card.
        y += card_height(*card);
    }
}

// The global rectangle of the palette's window content.
OktRect global_port(const PaletteRecord& palette)
{
    // A copy of the port rectangle, shifted so that its corner lies at the corner's global place;
    // the window's own rectangle is untouched.
    OktRect rect = palette.window->portRect;
    PalettePortScope scope(palette.window);
    OktPoint top_left{rect.top, rect.left};
    OktLocalToGlobal(&top_left);
    OktOffsetRect(&rect, int16_t(top_left.h - rect.left), int16_t(top_left.v - rect.top));
    return rect;
}

// The monitor holding the point, else the first; the desktop when none is known.
OktRect monitor_of(OktPoint point)
{
    OktRect desk{};
    OktGetRegionBounds(OktGetGrayRgn(), &desk);
    for (int16_t i = 0; i < monitor_count; ++i)
        if (OktPtInRect(point, &monitor_rects[i])) {
            OktRect both{};
            // The monitor is cut to the desktop's bounds, and a monitor wholly outside them gives
            // the desktop instead. A point on no listed monitor also gives the desktop.
            return OktSectRect(&monitor_rects[i], &desk, &both) ? both : desk;
        }
    return desk;
}

OktRect structure_of(const PaletteRecord& palette)
{
    OktRect frame{};
    // The bounds of the whole window with its frame, larger than or equal to the port. Neighbour
    // tests use this rectangle, while moves and sizes use the port's.
    OktGetRegionBounds(palette.window->strucRgn, &frame);
    return frame;
}

bool same_column(const OktRect& a, const OktRect& b)
{
    // One exact edge is enough: frames 100 to 300 and 100 to 260 share a column, but 100 to 300
    // and 101 to 299 do not.
    return a.left == b.left || a.right == b.right;
}

// Calls fn(other, frame) for every other visible palette window whose frame
// stands in this one's column (its left or right edge on this one's).
// Windows meet by their frames, so columns and rooms are measured on them.
template <class Fn> void for_each_in_column(const PaletteRecord& palette, Fn fn)
{
    const OktRect mine = structure_of(palette);
    for_each_in_added_order<PaletteRecord>(g_palette_list, [&](PaletteRecord* other) {
        if (other == &palette || other->window == nullptr || !other->window->visible)
            return;
        const OktRect frame = structure_of(*other);
        if (same_column(frame, mine))
            fn(other, frame);
    });
}

// How far the window may grow down and up (both >= 0), and how far its frame
// reaches over the next window below (0 when it does not).
struct GrowthRoom {
    int32_t below = 0;
    int32_t above = 0;
    int32_t overlap = 0;
};

// For a frame from 100 to 300 on a monitor from 0 to 800, a neighbour starting at 340 and one
// ending at 80 give 40 below and 20 above. If the lower one starts at 280 instead, there is no
// room below and the overlap is 20.
GrowthRoom growth_room(const PaletteRecord& palette)
{
    const OktRect mine = structure_of(palette);
    const OktRect screen = monitor_of(OktPoint{mine.top, mine.left});
    // Starting from the monitor's edges makes them act like neighbours, so a frame running past
    // the bottom of the monitor also counts as overlap.
    int32_t lowest = screen.bottom;
    int32_t highest = screen.top;
    for_each_in_column(palette, [&](PaletteRecord*, const OktRect& frame) {
        // A window that starts at or below this one's top counts as below even when the two
        // overlap. One that starts higher and reaches past this top limits neither direction.
        if (frame.top >= mine.top)
            lowest = std::min<int32_t>(lowest, frame.top);
        else if (frame.bottom <= mine.top)
            highest = std::max<int32_t>(highest, frame.bottom);
    });
    return GrowthRoom{std::max<int32_t>(0, lowest - mine.bottom), std::max<int32_t>(0, mine.top - highest),
                      std::max<int32_t>(0, mine.bottom - lowest)};
}

void move_window_by(PaletteRecord* palette, int16_t dv)
{
    // OktMoveWindow takes the global place of the port's corner, so the current port is measured
    // first and the frame does not enter into it.
    const OktRect me = global_port(*palette);
    OktMoveWindow(palette->window, me.left, int16_t(me.top + dv), false);
}

// Growing by `wanted` past the room below: the visible floating palettes
// below this one in its column move down together, as far as the monitor
// and any other palette below them (a compiled one stays where it is) let
// them, so that a card opened above them shows whole instead of scrolling.
// The distance they moved.
int32_t push_column_below(const PaletteRecord& palette, int32_t wanted)
{
    const OktRect mine = structure_of(palette);
    const OktRect screen = monitor_of(OktPoint{mine.top, mine.left});
    std::vector<PaletteRecord*> below;
    int32_t limit = screen.bottom, lowest = mine.bottom;
    for_each_in_column(palette, [&](PaletteRecord* other, const OktRect& frame) {
        // A window already overlapping this one's bottom is neither pushed nor taken as a limit.
        if (frame.top < mine.bottom)
            return;
        if (is_floating_palette(other)) {
            // The windows are gathered first and moved after the walk, because how far they may go
            // depends on the lowest of them and on the limit.
            below.push_back(other);
            lowest = std::max<int32_t>(lowest, frame.bottom);
        } else {
            limit = std::min<int32_t>(limit, frame.top);
        }
    });
    if (below.empty())
        return 0;
    // With the lowest window ending at 780, a limit of 800 and 50 wanted, they move 20. A compiled
    // palette standing between the floating ones makes the difference negative, and nothing moves.
    const int32_t push = std::min(wanted, std::max<int32_t>(0, limit - lowest));
    if (push <= 0)
        return 0;
    for (PaletteRecord* other : below)
        move_window_by(other, int16_t(push));
    return push;
}

void size_floating_window(PaletteRecord* palette, int16_t width, int16_t height)
{
    // The record's size is the port's, margins included, and is kept equal to the window's by
    // setting both here.
    palette->width = width;
    palette->height = height;
    OktSizeWindow(palette->window, width, height, true);
}

// Scrolls so that the card's strip and content lie in the visible part.
void reveal_card(PaletteRecord* palette, const score_card_object& card)
{
    const OktRect content = content_of(*palette);
    const int32_t offset = floating_palette_scroll_offset(palette);
    // Adding the offset back gives the card's place in the whole column, independent of the
    // scrolling. The card's bounds must be current, so the column is laid out before this is
    // called.
    const int32_t top = card.bounds.top - content.top + offset;
    const int32_t bottom = top + card_height(card);
    const int32_t visible = content.bottom - content.top;
    int32_t wanted = offset;
    if (bottom > offset + visible)
        wanted = bottom - visible;
    // The top wins when the card is taller than the view. With 100 visible, a card at 80 that is
    // 150 high first asks for 130 and then settles at 80, which keeps its strip in sight.
    if (top < wanted)
        wanted = top;
    if (wanted != offset)
        scroll_floating_palette(palette, wanted);
}

int32_t scroll_maximum(const PaletteRecord* palette)
{
    int32_t minimum = 0, total = 0, offset = 0, visible = 0;
    floating_palette_scroll_range(palette, &minimum, &total, &offset, &visible);
    // Cards totalling 120 in a view of 100 can scroll by 20; a column that fits gives 0.
    return std::max<int32_t>(0, total - visible);
}

PaletteRecord* bar_palette(palette_obj* bar)
{
    return bar != nullptr && is_floating_palette(bar->owner) ? bar->owner : nullptr;
}

// The palette whose scroll bar is being tracked.
PaletteRecord* g_tracked_palette = nullptr;

// The scroll bar's arrows and page areas while held.
void scroll_bar_action(OktControl* control, int16_t part)
{
    // The control passes no palette, so floating_palette_scroll_click leaves it in the global
    // while it tracks. Outside a track it is null and nothing happens.
    PaletteRecord* palette = g_tracked_palette;
    if (palette == nullptr)
        return;
    int16_t step = 0;
    switch (part) {
    case kOktInUpButton:
        step = -kArrowStep;
        break;
    case kOktInDownButton:
        step = kArrowStep;
        break;
    case kOktInPageUp:
        step = -kPageStep;
        break;
    case kOktInPageDown:
        step = kPageStep;
        break;
    default:
        return;
    }
    scroll_floating_palette(palette, floating_palette_scroll_offset(palette) + step);
    // The value comes from the offset after clamping, not from the step: at offset 5, an up arrow
    // asks for -5 and the control shows 0.
    OktSetControlValue(control, floating_palette_scroll_offset(palette));
}

} // namespace

// With `fit` the window may be resized to its cards; without it they are stacked in the window as
// it stands. `show` adds a call that positions the window. False means the palette is not a
// floating one or holds no cards.
bool layout_floating_palette(PaletteRecord* palette, bool fit, bool show)
{
    if (!is_floating_palette(palette))
        return false;
    const std::vector<score_card_object*> cards = palette_cards(*palette);
    std::vector<score_card_object*> shown;
    bool any_open = false;
    for (score_card_object* card : cards) {
        if (card->shown == 0)
            continue;
        if (fit && (card->flags & kObjCardRelayout) != 0 && card->palette_number >= kFirstCustomCardNumber)
            card->LayOut();
        shown.push_back(card);
        any_open = any_open || card->collapsed == 0;
    }
    // Kept so that a change in the flags alone is enough to size the window again below, even when
    // width and height stay the same.
    const uint32_t old_flags = palette->palette_flags;
    // The flags are settled before the early returns, so a palette with no cards or with all of
    // them hidden does not keep the open state of its earlier content.
    palette->palette_flags |= kPaletteListScroll;
    if (any_open)
        palette->palette_flags |= kPaletteResizable | kPaletteLayoutA;
    else
        palette->palette_flags &= ~(kPaletteResizable | kPaletteLayoutA);
    if (cards.empty())
        return false;
    // With every card hidden there is nothing to stack or size; the window is just repositioned,
    // whatever `show` says.
    if (shown.empty()) {
        position_floating_palette(palette, false, true);
        return true;
    }
    OktRect content = content_of(*palette);
    int16_t width = int16_t(content.right - content.left);
    int16_t height = int16_t(content.bottom - content.top);
    if (shown.size() == 1) {
        // A single shown card sets the content height from its own rectangle, so there is nothing
        // to scroll and an old offset would push it out of place.
        set_floating_palette_scroll_offset(palette, 0);
        const score_card_object& only = *shown.front();
        height = int16_t(only.draw_rect.bottom - only.draw_rect.top);
        // Takes back the flag set above for an open card when the one shown card is of kind class
        // 3. The change also counts in the comparison with the old flags.
        if (palette_kind_class(only.palette_number) == 3 && only.collapsed == 0)
            palette->palette_flags &= ~kPaletteResizable;
    }
    if (show)
        position_floating_palette(palette, true, true);
    width = std::max(width, kCardWidth);
    const bool size_changed = width != content.right - content.left || height != content.bottom - content.top;
    if (fit && (size_changed || old_flags != palette->palette_flags)) {
        // The width and height so far are the content's, while the window is sized by its port, so
        // the margins are added.
        const OktPoint margins = floating_palette_margins(*palette);
        size_floating_window(palette, int16_t(width + margins.h), int16_t(height + margins.v));
        // The window has just changed size, and stacking against the old rectangle would give the
        // cards the wrong width.
        content = content_of(*palette);
    }
    stack_cards(palette, content);
    invalidate_floating_palette(palette);
    return true;
}

// Describes the column in pixels: the heights of the shown cards, the current offset and the
// height of the view. It reads the window as it is and changes nothing.
void floating_palette_scroll_range(const PaletteRecord* palette, int32_t* minimum, int32_t* total,
                                   int32_t* offset, int32_t* visible)
{
    *minimum = 0;
    int32_t sum = 0;
    for (score_card_object* card : palette_cards(*palette))
        if (card->shown != 0)
            sum += card_height(*card);
    // Shown cards of 80 and 60 total 140, or 139 while kPaletteLayoutA is set. An empty sum stays
    // 0 rather than turning negative.
    if (sum > 0 && (palette->palette_flags & kPaletteLayoutA) != 0)
        sum -= 1;
    *total = sum;
    *offset = floating_palette_scroll_offset(palette);
    const OktRect content = content_of(*palette);
    *visible = content.bottom - content.top;
}

// Makes the window as tall as its column where there is room. Growth goes down first, then pushes
// the palettes below, then moves the window up if no card is to be revealed. What does not fit is
// left to scrolling. `unlimited` grows downward by the full amount without looking at neighbours.
void fit_floating_palette_height(PaletteRecord* palette, score_card_object* reveal, bool unlimited)
{
    if (!is_floating_palette(palette))
        return;
    int32_t minimum = 0, total = 0, offset = 0, visible = 0;
    floating_palette_scroll_range(palette, &minimum, &total, &offset, &visible);
    int32_t change = total - visible;
    int16_t height = palette->window->portRect.bottom - palette->window->portRect.top;
    const int16_t width = int16_t(palette->window->portRect.right - palette->window->portRect.left);
    if (change > 0) {
        const GrowthRoom room = growth_room(*palette);
        // Say 100 is wanted and there is room for 40. If the palettes below can move 30, the
        // window grows by 70 and 30 is left over; if they move the full 100, it grows by 100.
        int32_t down = unlimited ? change : std::min(change, room.below);
        // The palettes below move by the whole growth where they can, so
        // that the gap above them stays as it was.
        if (!unlimited && down < change)
            down = std::min(change, room.below + push_column_below(*palette, change));
        height = int16_t(height + down);
        change -= down;
        // With a card to reveal the window stays put and reveal_card scrolls to it at the end
        // instead.
        if (change > 0 && reveal == nullptr) {
            const int32_t up = std::min(change, room.above);
            if (up > 0) {
                move_window_by(palette, int16_t(-up));
                height = int16_t(height + up);
                // The distance is kept as a negative sum: after moving up 30 and later 10 it is
                // -40. The flag marks that there is a move to undo.
                set_floating_palette_moved_up(palette, int16_t(floating_palette_moved_up(palette) - up));
                palette->palette_flags |= kPaletteMovedUp;
            }
        }
    } else if (change < 0) {
        // With 100 visible and 60 needed, the window loses 40. With 10 needed it loses 85 instead
        // of 90, which leaves the smallest height.
        const int32_t shrink = std::min<int32_t>(-change, visible - kSmallestContentHeight);
        if (shrink > 0)
            height = int16_t(height - shrink);
        if ((palette->palette_flags & kPaletteMovedUp) != 0) {
            const int16_t moved = floating_palette_moved_up(palette);
            // Shrinking takes back the whole upward move: a stored -40 moves the window down 40.
            // Clearing the sum and the flag together keeps it from being undone twice.
            move_window_by(palette, int16_t(-moved));
            set_floating_palette_moved_up(palette, 0);
            palette->palette_flags &= ~kPaletteMovedUp;
        }
    }
    size_floating_window(palette, width, height);
    // Laid out without fitting, since the height has just been decided and a fitting layout could
    // change it again.
    layout_floating_palette(palette, false, false);
    // Comes last because it needs the cards' new places and the window's new height. A card owned
    // by another palette is ignored.
    if (reveal != nullptr && reveal->owner == palette)
        reveal_card(palette, *reveal);
}

// Shrinks the window from the bottom until it clears the next window in its column or the
// monitor's edge. It neither grows nor moves the window, and it leaves the scroll bar to the
// caller.
void fit_floating_palette_to_room(PaletteRecord* palette)
{
    if (!is_floating_palette(palette) || palette->window == nullptr)
        return;
    const int32_t overlap = growth_room(*palette).overlap;
    if (overlap <= 0)
        return;
    const OktRect content = content_of(*palette);
    // With an overlap of 50 and a content height of 40, it shrinks by 25, down to the smallest
    // height, and part of the overlap remains.
    const int32_t shrink = std::min<int32_t>(overlap, content.bottom - content.top - kSmallestContentHeight);
    if (shrink <= 0)
        return;
    const OktRect& port = palette->window->portRect;
    size_floating_window(palette, int16_t(port.right - port.left), int16_t(port.bottom - port.top - shrink));
    layout_floating_palette(palette, false, false);
}

namespace {

// The space left between a placed window and its neighbours, and the most columns
// find_room_to_show tries.
constexpr int16_t kShowGap = 4;
constexpr int kMostColumns = 8;

// The frame of a visible palette window (other than `self`) that overlaps
// `place` and ends lowest, or none.
std::optional<OktRect> lowest_overlapping(const PaletteRecord* self, const OktRect& place)
{
    std::optional<OktRect> found;
    for_each_in_added_order<PaletteRecord>(g_palette_list, [&](PaletteRecord* other) {
        if (other == self || other->window == nullptr || !other->window->visible)
            return;
        const OktRect frame = structure_of(*other);
        OktRect both{};
        // Taking the frame that ends lowest lets free_top_in_column step past several overlapping
        // windows at once.
        if (OktSectRect(&frame, &place, &both) && (!found || frame.bottom > found->bottom))
            found = frame;
    });
    return found;
}

// The first top at or below `top` where a frame of `size` between `left`
// and `left + size.h` overlaps no shown palette window and ends inside the
// monitor.
std::optional<int32_t> free_top_in_column(const PaletteRecord* self, int32_t left, int32_t top, OktPoint size,
                                          const OktRect& screen)
{
    while (top + size.v <= screen.bottom) {
        const OktRect place{int16_t(top), int16_t(left), int16_t(top + size.v), int16_t(left + size.h)};
        const std::optional<OktRect> in_the_way = lowest_overlapping(self, place);
        if (!in_the_way)
            return top;
        // A frame in the way ends below the current top, so the top increases each time and the
        // search ends. A place at 100 blocked by a frame ending at 160 is tried next at 164.
        top = in_the_way->bottom + kShowGap;
    }
    return std::nullopt;
}

} // namespace

// Returns true when the window was moved. It measures for the card as it will be, shown and open,
// so it has to run before the card is changed.
bool find_room_to_show(PaletteRecord* palette, const score_card_object& card)
{
    if (!is_floating_palette(palette) || palette->window == nullptr)
        return false;
    const OktRect frame = structure_of(*palette);
    const OktRect screen = monitor_of(OktPoint{frame.top, frame.left});
    // Starts from the present frame and adds what is still missing: the strip if the card is
    // hidden, the content if it is closed.
    int32_t needed = frame.bottom - frame.top;
    if (card.shown == 0)
        needed += kCardStripPitch;
    if (card.collapsed != 0)
        needed += card.content_height;
    const OktPoint size{int16_t(needed), int16_t(frame.right - frame.left)};
    const OktRect wanted{frame.top, frame.left, int16_t(frame.top + needed), frame.right};
    // The window stays where it is if the larger frame fits on the monitor and overlaps no other
    // visible palette.
    if (wanted.bottom <= screen.bottom && !lowest_overlapping(palette, wanted))
        return false;
    // The columns stand right-aligned with the Tools palette, below it.
    int32_t right = frame.right, top = screen.top;
    // Without a visible Tools palette the search starts at the window's own right edge and the top
    // of its monitor.
    if (const PaletteRecord* tools = palette_by_number(1);
        tools != nullptr && tools->window != nullptr && tools->window->visible) {
        const OktRect column = structure_of(*tools);
        right = column.right;
        top = column.bottom + kShowGap;
    }
    const OktRect port = global_port(*palette);
    for (int column = 0; column < kMostColumns && right - size.h >= screen.left; ++column) {
        const int32_t left = right - size.h;
        if (const std::optional<int32_t> free_top = free_top_in_column(palette, left, top, size, screen)) {
            // The free place is for the frame, but the move is given for the port. If the frame
            // starts at 100 and the port at 104, a frame wanted at 500 needs the port at 504.
            OktMoveWindow(palette->window, int16_t(left + (port.left - frame.left)),
                          int16_t(*free_top + (port.top - frame.top)), false);
            return true;
        }
        // The next column lies to the left: with a right edge of 1000 and a width of 200, the
        // first spans 800 to 1000 and the next 596 to 796.
        right = left - kShowGap;
    }
    // No column had room. A frame that still ends on the monitor stays put, overlapping its
    // neighbour, because lifting it would not help.
    if (wanted.bottom <= screen.bottom)
        return false;
    // Lifts by what hangs over the bottom, but not past the monitor's top: 50 over with the frame
    // 30 from the top lifts 30.
    const int32_t lift = std::min<int32_t>(wanted.bottom - screen.bottom, frame.top - screen.top);
    if (lift <= 0)
        return false;
    move_window_by(palette, int16_t(-lift));
    return true;
}

// Brings the bar's place, range, value and active state in line with the column. Call it after the
// window or the cards have changed size; `keep` also pulls back an offset that is now too large.
void update_palette_scroll_bar(PaletteRecord* palette, bool keep)
{
    if (palette == nullptr || palette->window == nullptr ||
        (palette->palette_flags & kPaletteListScroll) == 0)
        return;
    scroll_bar_object* bar = palette_scroll_bar(*palette);
    if (bar == nullptr)
        return;
    const OktRect content = content_of(*palette);
    // The bar stands just outside the content's right edge, over its full height.
    const OktRect place{content.top, content.right, content.bottom,
                        int16_t(content.right + kPaletteVScrollWidth)};
    // The bar's anchoring moves it rather than sizing it: it is placed outright.
    if (bar->bounds != place || bar->draw_rect != place)
        bar->PlaceAt(place);
    const int32_t maximum = scroll_maximum(palette);
    // Closing cards can leave the offset past the new end, which would show empty space below the
    // last card.
    if (keep && floating_palette_scroll_offset(palette) > maximum)
        scroll_floating_palette(palette, maximum);
    if (OktControl* control = bar->control()) {
        OktSetControlMinimum(control, 0);
        OktSetControlMaximum(control, int16_t(maximum));
        OktSetControlValue(control, floating_palette_scroll_offset(palette));
        // The bar is active just when there is something to scroll.
        OktHiliteControl(control, maximum > 0 ? kOktControlActive : kOktControlInactive);
    }
    palette_invalidate_rect(palette->window, bar->bounds);
}

void scroll_floating_palette(PaletteRecord* palette, int32_t offset)
{
    if (!is_floating_palette(palette))
        return;
    // Callers may pass an offset outside the range, as the arrows and the hand scrolling do; it is
    // held between 0 and the maximum here.
    offset = std::clamp<int32_t>(offset, 0, scroll_maximum(palette));
    const int32_t old = floating_palette_scroll_offset(palette);
    const int16_t distance = int16_t(offset - old);
    if (distance == 0)
        return;
    // The stored offset and the cards' places must change together, because stack_cards works the
    // places out from the offset. Going from 0 to 30 moves the cards up by 30, hidden ones
    // included.
    set_floating_palette_scroll_offset(palette, int16_t(offset));
    for (score_card_object* card : palette_cards(*palette))
        card->MoveRectsBy(0, int16_t(-distance));
    const OktRect content = content_of(*palette);
    PalettePortScope scope(palette->window);
    // A move shorter than the view shifts the pixels already drawn and redraws just the uncovered
    // strip. A longer one leaves nothing to reuse, so the whole content is redrawn, as it is when
    // no region could be made.
    if (std::abs(distance) < content.bottom - content.top) {
        OktRegion* uncovered = OktNewRgn();
        OktScrollRect(&content, 0, int16_t(-distance), uncovered);
        if (uncovered != nullptr) {
            OktInvalRgn(uncovered);
            OktDisposeRgn(uncovered);
            return;
        }
    }
    OktInvalRect(&content);
}

// True means the click was dealt with, even if it hit no part of the control. False means the bar
// belongs to no floating palette or has no control yet.
bool floating_palette_scroll_click(palette_obj* bar, const OktEventRecord& event)
{
    PaletteRecord* palette = bar_palette(bar);
    auto* scroll = static_cast<scroll_bar_object*>(bar);
    // The palette is tested first: a null bar gives a null palette, so `scroll` is not read in
    // that case.
    if (palette == nullptr || scroll->control() == nullptr)
        return false;
    OktControl* control = scroll->control();
    PalettePortScope scope(palette->window);
    OktPoint local = event.where;
    OktGlobalToLocal(&local);
    const int16_t part = OktTestControl(control, local);
    if (part == 0)
        return true;
    // Set before tracking starts, since scroll_bar_action reads it while the button is held, and
    // cleared as soon as tracking ends.
    g_tracked_palette = palette;
    // Arrows and page areas have already scrolled through the action; the thumb is applied once,
    // after release, from the control's value.
    if (OktTrackControl(control, local, scroll_bar_action) == kOktInThumb)
        scroll_floating_palette(palette, OktGetControlValue(control));
    g_tracked_palette = nullptr;
    // Shows the offset actually reached, which may differ from the thumb's value after clamping.
    OktSetControlValue(control, floating_palette_scroll_offset(palette));
    return true;
}

void floating_palette_scroll_values(palette_obj* bar, int16_t* minimum, int16_t* total, int16_t* value,
                                    int16_t* visible)
{
    *minimum = *total = *value = *visible = 0;
    // The outputs are already zero here, so a bar without a floating palette reports an empty
    // range.
    PaletteRecord* palette = bar_palette(bar);
    if (palette == nullptr)
        return;
    // The range is worked out in 32 bits, and the total and visible heights are capped to fit 16:
    // a column of 40000 is reported as 32767 rather than wrapping to a negative number.
    int32_t lo = 0, sum = 0, offset = 0, shown = 0;
    floating_palette_scroll_range(palette, &lo, &sum, &offset, &shown);
    *minimum = int16_t(lo);
    *total = int16_t(std::min<int32_t>(sum, INT16_MAX));
    *value = int16_t(offset);
    *visible = int16_t(std::min<int32_t>(shown, INT16_MAX));
}
