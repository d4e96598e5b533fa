// The size box of a resizable palette (flag 0x4): the bottom-right square
// as wide and high as the system scroll bars.
#include "palettes/palette_windows.h"

#include <algorithm>

#include "palettes/floating_palette.h"
#include "palettes/palette_colors.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "palettes/palette_window_callbacks.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"

namespace {

// What a card counts for in the smallest size, and the widest floating palette.
constexpr int16_t kSizeBoxCardWidth = 200;
constexpr int16_t kFloatingMaxWidth = 270;
constexpr int16_t kListScrollMinExtraWidth = 202;
constexpr int16_t kListScrollMinExtraHeight = 17;
constexpr int16_t kCompiledSizeMargin = 12;

// OktPoint lists v before h, so the brace initialisers below read height first, then width.
struct SizeLimits {
    OktPoint smallest{}; // h = width, v = height
    OktPoint largest{};
};

bool holds_cards(const PaletteRecord& palette)
{
    return (palette.palette_flags & kPaletteHoldsCards) != 0;
}

// The bottom-right corner of the objects' drawing rectangles.
OktPoint objects_extent(const PaletteRecord& palette)
{
    // Starting from zero, a palette without objects, or with objects only at negative positions,
    // gives an extent of 0.
    OktPoint extent{0, 0};
    for_each_in_added_order<palette_obj>(palette.objects, [&](palette_obj* object) {
        // In a palette of cards the scroll bar is left out, so that it does not hold up the
        // smallest size.
        if (holds_cards(palette) && object->type == kScrollBarObject)
            return;
        // A card counts with a fixed width from its left edge, not with its present right edge: a
        // card at left 4 asks for 204 however wide it is drawn.
        const int16_t right = object->type == kScoreCardObject
                                  ? int16_t(object->draw_rect.left + kSizeBoxCardWidth)
                                  : object->draw_rect.right;
        extent.h = std::max(extent.h, right);
        extent.v = std::max(extent.v, object->draw_rect.bottom);
    });
    return extent;
}

// Works out both limits from the palette's kind: list palettes have a fixed minimum, others one
// taken from their objects; palettes with cards get a maximum from the screen and their content,
// others the palette record's own size.
SizeLimits size_limits(PaletteRecord& palette)
{
    SizeLimits limits;
    const OktRect& port = palette.window->portRect;
    const auto height = int16_t(port.bottom - port.top);
    if ((palette.palette_flags & kPaletteListScroll) != 0) {
        limits.smallest = {int16_t(kPaletteHScrollHeight + kListScrollMinExtraHeight),
                           int16_t(kPaletteVScrollWidth + kListScrollMinExtraWidth)};
    } else {
        limits.smallest = objects_extent(palette);
        if (!holds_cards(palette)) {
            limits.smallest.h = int16_t(limits.smallest.h + kCompiledSizeMargin);
            limits.smallest.v = int16_t(limits.smallest.v + kCompiledSizeMargin);
        }
    }
    if (holds_cards(palette)) {
        const bool scroll = (palette.palette_flags & kPaletteListScroll) != 0;
        limits.largest.h = int16_t(kFloatingMaxWidth + (scroll ? kPaletteVScrollWidth : 0));
        OktRect desktop{};
        OktGetRegionBounds(OktGetGrayRgn(), &desktop);
        int32_t minimum = 0, total = 0, offset = 0, visible = 0;
        floating_palette_scroll_range(&palette, &minimum, &total, &offset, &visible);
        const auto room = int16_t(desktop.bottom - palette.window->contentRect.bottom);
        // The height that would show all the content: the present height plus what is scrolled out
        // of view. With height 300, total 500, visible 280 and 100 free below the window, this is
        // 520, but the room allows only 400, so 400 is the limit.
        const auto needed = int16_t(height + std::max<int32_t>(0, total - visible));
        limits.largest.v = std::min(int16_t(height + std::max<int16_t>(room, 0)), needed);
    } else {
        limits.largest = {palette.height, palette.width};
    }
    // std::clamp in the drag needs a lower limit no greater than the upper one, so the smallest
    // size wins where they cross.
    limits.largest.h = std::max(limits.largest.h, limits.smallest.h);
    limits.largest.v = std::max(limits.largest.v, limits.smallest.v);
    return limits;
}

// Records the size in the current state if there is one, else in the palette. The window is
// resized before the cards are laid out and the scroll bar updated, so that both can work from the
// new size.
void apply_size(PaletteRecord& palette, int16_t width, int16_t height)
{
    if (PaletteStateRecord* state = palette.current_state_record) {
        state->width = width;
        state->height = height;
    } else {
        palette.width = width;
        palette.height = height;
    }
    OktSizeWindow(palette.window, width, height, true);
    if (holds_cards(palette)) {
        (void)layout_floating_palette(&palette, false, true);
        update_palette_scroll_bar(&palette, true);
    }
    // The port is set first because OktInvalRect is given no window.
    OktSetPort(palette.window);
    OktInvalRect(&palette.window->portRect);
}

} // namespace

bool in_palette_size_box(const PaletteRecord& palette, OktPoint local)
{
    if ((palette.palette_flags & kPaletteResizable) == 0 || palette.window == nullptr)
        return false;
    const OktRect& port = palette.window->portRect;
    // The right and bottom edges are exclusive: a point exactly on port.right is outside.
    return local.h >= port.right - kPaletteVScrollWidth && local.h < port.right &&
           local.v >= port.bottom - kPaletteHScrollHeight && local.v < port.bottom;
}

void palette_size_drag(palette_obj* object, const OktEventRecord& event)
{
    OktWindowRecord* window = object == nullptr ? nullptr : object->OwnerWindow();
    PaletteRecord* palette = palette_of_window(window);
    if (palette == nullptr)
        return;
    // Taken once, before the loop, so the limits stay fixed while the window changes size under
    // the mouse.
    const SizeLimits limits = size_limits(*palette);
    const OktRect& port = window->portRect;
    const OktPoint start_size{int16_t(port.bottom - port.top), int16_t(port.right - port.left)};
    OktPoint last = start_size;
    // The event's point is local; the window keeps its top-left meanwhile.
    const OktPoint start_mouse = event.where;
    while (OktStillDown()) {
        OktPoint mouse{};
        OktSetPort(window);
        OktGetMouse(&mouse);
        // Measured from the press, not from the last step, so going past a limit and back leaves
        // no drift. A start height of 300 with the mouse moved 30 down gives 330 before clamping.
        const OktPoint size{
            std::clamp(int16_t(start_size.v + mouse.v - start_mouse.v), limits.smallest.v, limits.largest.v),
            std::clamp(int16_t(start_size.h + mouse.h - start_mouse.h), limits.smallest.h, limits.largest.h)};
        // Skips the layout and redraw while the size is unchanged. A window that starts outside
        // its limits is brought within them on the first turn, even if the mouse has not moved.
        if (size.h == last.h && size.v == last.v)
            continue;
        apply_size(*palette, size.h, size.v);
        // Drawn at once, since this loop handles no update events while the button is down.
        draw_palette_objects(palette, &window->portRect, 0);
        last = size;
    }
}
