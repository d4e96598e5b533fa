// palettes/floating_palette_drag.cpp: moving a card by its title to another
// place, another floating palette or a new one, and scrolling a column by
// hand.
#include <algorithm>

#include "palettes/floating_palette.h"
#include "palettes/floating_palette_internal.h"
#include "palettes/palette_colors.h"
#include "palettes/palette_content_port.h"
#include "palettes/score_card_object.h"
#include "platform/okt_cursors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "shell/cursor_feedback.h"

namespace {

// Where a dragged card would go: above or below `card` of `palette`.
struct DropTarget {
    // Null when the point is over no floating palette. A palette with a null card means the point
    // is over the palette but on none of its shown cards, and a drop there does nothing.
    PaletteRecord* palette = nullptr;
    score_card_object* card = nullptr;
    bool above = false;
    // Lets follow_drop_target tell whether the mark has to move. Below one card and above the next
    // are different targets, even where both name the same gap.
    friend bool operator==(const DropTarget&, const DropTarget&) = default;
};

// Asks for the window at the point, then looks for the floating palette that owns it; any other
// window gives null. is_floating_palette is tested before `window->visible` because it requires a
// window, which keeps a null window from being read.
PaletteRecord* floating_palette_at(OktPoint global)
{
    OktWindowRecord* window = nullptr;
    OktFindWindow(global, &window);
    PaletteRecord* found = nullptr;
    for_each_in_added_order<PaletteRecord>(g_palette_list, [&](PaletteRecord* palette) {
        if (palette->window == window && is_floating_palette(palette) && window->visible)
            found = palette;
    });
    return found;
}

OktPoint to_local(OktWindowRecord* window, OktPoint global)
{
    // The conversion works in the current port, so the window's port is made current just for this
    // call.
    PalettePortScope scope(window);
    OktGlobalToLocal(&global);
    return global;
}

DropTarget drop_target_at(OktPoint global)
{
    DropTarget target;
    target.palette = floating_palette_at(global);
    if (target.palette == nullptr)
        return target;
    const OktPoint local = to_local(target.palette->window, global);
    for (score_card_object* card : palette_cards(*target.palette)) {
        if (card->shown == 0 || !OktPtInRect(local, &card->draw_rect))
            continue;
        target.card = card;
        // The card's middle decides: with a top of 40 and a bottom of 100, a point at 69 means
        // above and one at 70 means below.
        target.above = local.v < (card->draw_rect.top + card->draw_rect.bottom) / 2;
    }
    return target;
}

// The 2-pixel inverted bar that marks the gap; drawing it again erases it.
void invert_gap_mark(const DropTarget& target)
{
    if (target.card == nullptr)
        return;
    // The bar straddles the edge, so an edge at 100 inverts rows 99 and 100. Erasing relies on the
    // card's rectangle being the same at both calls.
    const OktRect& r = target.card->draw_rect;
    const int16_t edge = target.above ? r.top : r.bottom;
    const OktRect bar{int16_t(edge - 1), r.left, int16_t(edge + 1), r.right};
    PalettePortScope scope(target.palette->window);
    OktInvertRect(&bar);
}

// The drag callback takes no arguments, so the current mark and the dragged card's window are
// passed through these two globals. They hold values just while drag_palette_card tracks the
// mouse.
DropTarget g_marked;
OktWindowRecord* g_drag_window = nullptr;

// Runs during the drag. The mouse is read in the drag window's coordinates and made global,
// because the target may be in another window.
void follow_drop_target()
{
    OktPoint mouse{};
    {
        PalettePortScope scope(g_drag_window);
        OktGetMouse(&mouse);
        OktLocalToGlobal(&mouse);
    }
    const DropTarget now = drop_target_at(mouse);
    if (now == g_marked)
        return;
    // The old mark is inverted back before the new one is drawn, so one mark at most stands on the
    // screen.
    invert_gap_mark(g_marked);
    g_marked = now;
    invert_gap_mark(g_marked);
}

// The desktop in the window's local coordinates.
OktRect local_desktop(OktWindowRecord* window)
{
    OktRect desk{};
    OktGetRegionBounds(OktGetGrayRgn(), &desk);
    const OktPoint top_left = to_local(window, OktPoint{desk.top, desk.left});
    // With the desktop at 0, 0 and the window's origin at 200 down and 300 across, the corner
    // becomes -200, -300 and the rectangle shifts by that much, keeping its size.
    OktOffsetRect(&desk, int16_t(top_left.h - desk.left), int16_t(top_left.v - desk.top));
    return desk;
}

// Whether dropping above or below `target` leaves the card where it is.
bool drop_keeps_place(const PaletteRecord* palette, const score_card_object* card, const DropTarget& target)
{
    if (target.card == card)
        return true;
    if (target.palette != palette)
        return false;
    // Both cards must be in the palette, as the iterators are stepped. In A, B, C, dragging A to
    // above B or B to below A changes nothing. Hidden cards count as places too.
    const std::vector<score_card_object*> cards = palette_cards(*palette);
    const auto at = std::find(cards.begin(), cards.end(), card);
    const auto to = std::find(cards.begin(), cards.end(), target.card);
    return (target.above && to == at + 1) || (!target.above && to + 1 == at);
}

// The card that follows `card` in its palette, or null.
const score_card_object* next_card(const PaletteRecord& palette, const score_card_object* card)
{
    const std::vector<score_card_object*> cards = palette_cards(palette);
    const auto at = std::find(cards.begin(), cards.end(), card);
    return at == cards.end() || at + 1 == cards.end() ? nullptr : *(at + 1);
}

void move_card_to(PaletteRecord* from, score_card_object* card, PaletteRecord* to,
                  const score_card_object* before)
{
    // The card moves first, since settle_left_palette checks whether the old palette is now empty.
    // That call may dispose `from`, so nothing after it touches it.
    adopt_card(to, card, before);
    if (from != to)
        settle_left_palette(from);
    refit_floating_palette(to, card, true);
}

} // namespace

void drag_palette_card(PaletteRecord* palette, score_card_object* card, const OktEventRecord& event)
{
    if (!is_floating_palette(palette) || card == nullptr)
        return;
    OktRegion* outline = OktNewRgn();
    if (outline == nullptr)
        return;
    // The outline is in the window's local coordinates, so the start point and the limit are
    // converted to match.
    OktRectRgn(outline, &card->draw_rect);
    const OktPoint start = to_local(palette->window, event.where);
    const OktRect limit = local_desktop(palette->window);
    uint32_t moved = kOktDragCancelled;
    {
        PalettePortScope scope(palette->window);
        g_drag_window = palette->window;
        g_marked = DropTarget{};
        moved = OktDragGrayRgn(outline, start, &limit, &limit, 0, follow_drop_target);
        // Takes off the last mark before the globals are cleared, whether the drag ended in a drop
        // or was cancelled.
        invert_gap_mark(g_marked);
        g_marked = DropTarget{};
        g_drag_window = nullptr;
    }
    OktDisposeRgn(outline);
    if (moved == kOktDragCancelled)
        return;
    // The result packs the horizontal move in the low 16 bits and the vertical one in the high 16.
    // The casts restore the signs: 0xFFF60014 is 20 across and 10 up.
    const int16_t dh = int16_t(moved & 0xFFFF);
    const int16_t dv = int16_t(moved >> 16);
    if (dh == 0 && dv == 0)
        return;
    const OktPoint drop{int16_t(event.where.v + dv), int16_t(event.where.h + dh)};
    const DropTarget target = drop_target_at(drop);
    if (target.palette != nullptr) {
        if (target.card == nullptr || drop_keeps_place(palette, card, target))
            return;
        // Dropping below the last card gives null, which puts the card at the end. The next card
        // cannot be the dragged one, because drop_keeps_place has already returned for that case.
        const score_card_object* before =
            target.above ? target.card : next_card(*target.palette, target.card);
        move_card_to(palette, card, target.palette, before);
        return;
    }
    // Onto no floating palette: a new one where the outline was let go.
    OktRect placed = card->draw_rect;
    OktOffsetRect(&placed, dh, dv);
    OktPoint top_left{placed.top, placed.left};
    {
        // The corner is converted while the old palette's window still exists; the move below may
        // dispose it.
        PalettePortScope scope(palette->window);
        OktLocalToGlobal(&top_left);
    }
    const OktPoint bottom_right{
        int16_t(top_left.v + (placed.bottom - placed.top)),
        int16_t(top_left.h + (placed.right - placed.left) + 2 + kPaletteVScrollWidth)};
    // The new window is as tall as the card and wide enough for the card and the scroll bar. If it
    // cannot be made, the card stays where it was.
    PaletteRecord* fresh = new_floating_palette(top_left, bottom_right);
    if (fresh == nullptr)
        return;
    move_card_to(palette, card, fresh, nullptr);
}

void drag_scroll_floating_palette(PaletteRecord* palette, const OktEventRecord& event)
{
    if (!is_floating_palette(palette))
        return;
    set_grab_cursor();
    PalettePortScope scope(palette->window);
    OktPoint last = event.where;
    OktGlobalToLocal(&last);
    while (OktStillDown()) {
        OktPoint now{};
        OktGetMouse(&now);
        if (now.v != last.v) {
            // The column follows the hand: moving from 120 up to 110 adds 10 to the offset.
            scroll_floating_palette(palette, floating_palette_scroll_offset(palette) + (last.v - now.v));
            update_palette_scroll_bar(palette, false);
            // Updated even when the scroll stopped at an end, so turning back scrolls at once
            // without first retracing the extra distance.
            last = now;
        }
    }
    OktInitCursor();
}
