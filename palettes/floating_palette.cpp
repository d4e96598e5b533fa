// palettes/floating_palette.cpp: making, disposing and showing floating
// palettes, and the card walks the other floating palette files share.
#include "palettes/floating_palette.h"
#include "palettes/palette_locations.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "palettes/floating_palette_internal.h"
#include "palettes/palette_content.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_states.h"
#include "palettes/palette_table.h"
#include "palettes/score_card_object.h"
#include "palettes/scroll_bar_object.h"
#include "platform/okt_menus.h"
#include "platform/okt_windows.h"
#include "shell/alerts.h"
#include "shell/window_object.h"

// Pascal string: the leading byte 0x0E is 14, the length of "Palette Scroll", so the two have to
// change together. The hex escape ends at the P, which is no hex digit.
const uint8_t kPaletteScrollName[] = "\x0EPalette Scroll";

namespace {

constexpr int16_t kFloatingClosedHeight = 160;
constexpr int16_t kFloatingPaletteMenu = 185;
// Header offsets 128 (scroll offset) and 142 (the growth rule's move) sit in
// the record's reserved bytes.
constexpr size_t kScrollOffsetByte = 2;
// Counted from the start of reserved_138, not from the header: 138 + 4 gives 142, just as 126 + 2
// gives 128 for the scroll offset.
constexpr size_t kMovedUpByte = 4;

// The record has no window and no table slot yet, so until store_in_window_table runs a caller can
// drop it with a plain delete. Null after an alert when memory runs out.
PaletteRecord* new_floating_record()
{
    auto* palette = new (std::nothrow) PaletteRecord;
    if (palette == nullptr) {
        alert_text("no memory for palette record");
        return nullptr;
    }
    palette->palette_number = -1;
    palette->reserved_16 = -1;
    palette->palette_flags = kPaletteHoldsCards | kPaletteListScroll;
    palette->resource_file = -1;
    return palette;
}

// Stores the palette at `number` of the window table, growing it.
void store_in_window_table(PaletteRecord* palette, size_t number)
{
    // Growing fills the gap with null slots: with 4 entries and number 6 the table becomes 7 long,
    // and 4 and 5 stay empty.
    if (g_palette_window_table.size() <= number)
        g_palette_window_table.resize(number + 1, nullptr);
    // Whatever was in the slot is overwritten, so callers pass a null slot or one past the end.
    g_palette_window_table[number] = palette;
    palette->palette_number = int16_t(number);
    g_palette_list.insert_first(palette);
}

// Reuses the lowest slot from kFirstFloatingPaletteNumber on that a removed palette left null.
size_t first_free_floating_number()
{
    for (size_t n = kFirstFloatingPaletteNumber; n < g_palette_window_table.size(); ++n)
        if (g_palette_window_table[n] == nullptr)
            return n;
    // No gap: with 3 entries the answer is 6, with 9 entries it is 9. The table may be shorter
    // than the number; store_in_window_table grows it.
    return std::max<size_t>(g_palette_window_table.size(), kFirstFloatingPaletteNumber);
}

// A 16-bit field kept in the record's reserved header bytes (machine order).
int16_t header_word(const uint8_t* at)
{
    int16_t value = 0;
    // Copied bytewise because the field lies in a byte array, which promises no int16_t alignment.
    std::memcpy(&value, at, sizeof value);
    return value;
}

void set_header_word(uint8_t* at, int16_t value)
{
    std::memcpy(at, &value, sizeof value);
}

bool add_scroll_bar(PaletteRecord* palette, const OktRect& rect)
{
    // The count is taken before the bar is inserted, so the bar's first argument equals the number
    // of objects added ahead of it.
    auto* bar = new (std::nothrow)
        scroll_bar_object(palette_object_count(*palette), palette, rect, kPaletteScrollName);
    if (bar == nullptr)
        return false;
    palette->objects.insert_first(bar);
    return true;
}

// On false the palette is already in the window table and still belongs to the caller, who has to
// take it down.
bool attach_floating_window_object(PaletteRecord* palette, bool shown, bool shown_before_hide)
{
    PaletteWindowObject* object = attach_palette_window_object(palette, shown, shown_before_hide);
    if (object == nullptr) {
        alert_text("insufficient memory to create compiled interface object");
        return false;
    }
    object->menu = OktGetMenuHandle(kFloatingPaletteMenu);
    return true;
}

// The window rectangle of a saved entry: the saved one, or a default one at
// (0, 0) to be fitted later (the standard layout keeps zeros).
bool saved_window_rect(const PaletteLocationEntry& entry, bool found, OktRect* rect)
{
    const OktRect& r = entry.content;
    // Four equal sides mean that no rectangle was saved, as in 0, 0, 0, 0. On false *rect is left
    // alone, so the caller's default size survives.
    if (!found || (r.top == r.left && r.left == r.bottom && r.bottom == r.right))
        return false;
    *rect = r;
    return true;
}

} // namespace

bool is_floating_palette(const PaletteRecord* palette)
{
    // A record whose window isn't made yet doesn't count as floating, even with the card flag set.
    return palette != nullptr && palette->window != nullptr &&
           (palette->palette_flags & kPaletteHoldsCards) != 0;
}

// The result is a separate list of borrowed pointers, so a caller can unlink cards while going
// through it, as dispose_floating_palette does.
std::vector<score_card_object*> palette_cards(const PaletteRecord& palette)
{
    std::vector<score_card_object*> cards;
    for_each_in_added_order<palette_obj>(palette.objects, [&](palette_obj* object) {
        if (object->type == kScoreCardObject)
            cards.push_back(static_cast<score_card_object*>(object));
    });
    return cards;
}

scroll_bar_object* palette_scroll_bar(const PaletteRecord& palette)
{
    scroll_bar_object* bar = nullptr;
    for_each_in_added_order<palette_obj>(palette.objects, [&](palette_obj* object) {
        // The type value is what makes the cast valid. The walk can't stop early, so the null test
        // keeps the first bar found.
        if (object->type == kScrollBarObject && bar == nullptr)
            bar = static_cast<scroll_bar_object*>(object);
    });
    return bar;
}

int16_t palette_object_count(const PaletteRecord& palette)
{
    int16_t count = 0;
    for_each_in_added_order<palette_obj>(palette.objects, [&](palette_obj*) { ++count; });
    return count;
}

// Rebuilds the whole list, because it is only ever filled at its head. With A, B, C in added order
// and X to go before B, the order becomes A, X, B, C. The object must not be in this list already,
// or it would be collected twice.
void insert_object_before(TQueue& list, palette_obj* object, const palette_obj* before)
{
    std::vector<palette_obj*> order;
    for_each_in_added_order<palette_obj>(list, [&](palette_obj* node) {
        if (node == before)
            order.push_back(object);
        order.push_back(node);
    });
    // Reached without the object when `before` is null or not in the list; it then goes last.
    if (std::find(order.begin(), order.end(), object) == order.end())
        order.push_back(object);
    // All nodes come out before the first goes back, so no old link is mixed with the new order.
    for (palette_obj* node : order)
        node->unlink();
    // Inserting each at the head in turn leaves the last one in front, which
    // for_each_in_added_order reads back as the order collected above.
    for (palette_obj* node : order)
        list.insert_first(node);
}

// Null also when the card's owner is a palette that isn't floating or has no window.
PaletteRecord* card_palette(const score_card_object& card)
{
    return is_floating_palette(card.owner) ? card.owner : nullptr;
}

int16_t floating_palette_scroll_offset(const PaletteRecord* palette)
{
    return header_word(palette->reserved_126 + kScrollOffsetByte);
}

void set_floating_palette_scroll_offset(PaletteRecord* palette, int16_t offset)
{
    set_header_word(palette->reserved_126 + kScrollOffsetByte, offset);
}

int16_t floating_palette_moved_up(const PaletteRecord* palette)
{
    return header_word(palette->reserved_138 + kMovedUpByte);
}

void set_floating_palette_moved_up(PaletteRecord* palette, int16_t moved)
{
    set_header_word(palette->reserved_138 + kMovedUpByte, moved);
}

// Works in a fixed order: record, window, table slot, scroll bar, window object, and only then the
// window is shown, so a failure on the way leaves nothing on screen.
PaletteRecord* new_floating_palette(OktPoint top_left, OktPoint bottom_right)
{
    PaletteRecord* palette = new_floating_record();
    if (palette == nullptr)
        return nullptr;
    palette->closed_width = palette->width = int16_t(bottom_right.h - top_left.h);
    palette->closed_height = kFloatingClosedHeight;
    palette->height = int16_t(bottom_right.v - top_left.v);
    const OktRect rect{top_left.v, top_left.h, bottom_right.v, bottom_right.h};
    palette->window = new_palette_window(rect, false, false);
    if (palette->window == nullptr) {
        // Not in the table or the palette list yet, so deleting the record is enough. After
        // store_in_window_table the failure paths use free_palette_record instead.
        delete palette;
        return nullptr;
    }
    store_in_window_table(palette, first_free_floating_number());
    const OktRect port = palette->window->portRect;
    // In top, left, bottom, right order. For a port 200 wide and 300 high from 0, 0 this is -1,
    // 190, 290, 201: one pixel over the top and right edges, with 10 left free at the bottom.
    const OktRect bar{int16_t(port.top - 1), int16_t(port.right - 10), int16_t(port.bottom - 10),
                      int16_t(port.right + 1)};
    if (!add_scroll_bar(palette, bar)) {
        free_palette_record(palette);
        return nullptr;
    }
    OktSizeWindow(palette->window, palette->width, palette->height, false);
    invalidate_palette_window(palette);
    if (!attach_floating_window_object(palette, true, true)) {
        free_palette_record(palette);
        return nullptr;
    }
    OktShowWindow(palette->window);
    palette->shown = 1;
    return palette;
}

PaletteRecord* make_floating_palette(int16_t saved_number, size_t count,
                                     const PaletteCardDescriptor* descriptors)
{
    // Also bounds the height below: 40 strips of 17 plus 1 are 681, well inside 16 bits.
    count = std::min<size_t>(count, kMaxPaletteCardRows);
    PaletteRecord* palette = new_floating_record();
    if (palette == nullptr)
        return nullptr;
    palette->shown = 1;
    // Starts with every card closed: three cards take 3 * 17 + 1 = 52 pixels plus the strip at the
    // bottom. The layout at the end corrects this for open cards.
    palette->height = palette->closed_height =
        int16_t(kCardStripPitch * int16_t(count) + 1 + kPaletteHScrollHeight);
    palette->width = palette->closed_width = int16_t(kCardWidth + 2 + kPaletteVScrollWidth);
    uint8_t bytes[kPaletteEntrySize]{};
    const bool kept = saved_palette_entry(saved_number, bytes);
    const PaletteLocationEntry entry = decode_palette_entry(bytes);
    // An entry counts only if it carries the number asked for; `bytes` starts as zeros, so
    // decoding is defined even when nothing was kept.
    const bool found = kept && entry.palette_number == saved_number;
    OktRect rect{0, 0, palette->height, palette->width};
    const bool placed = saved_window_rect(entry, found, &rect);
    if (placed) {
        // The height gets one pixel more than the rectangle, the width doesn't: top 100 and bottom
        // 300 give 201. The closed sizes keep their computed values.
        palette->height = int16_t(rect.bottom - rect.top + 1);
        palette->width = int16_t(rect.right - rect.left);
    }
    palette->window = new_palette_window(rect, false, false);
    if (palette->window == nullptr) {
        delete palette;
        return nullptr;
    }
    // Appends instead of filling a gap as new_floating_palette does: with 8 entries and slot 6
    // empty, the number is still 8.
    store_in_window_table(palette,
                          std::max<size_t>(g_palette_window_table.size(), kFirstFloatingPaletteNumber));
    // Shared by all the calls below: each card starts where the one before it moved this to.
    int16_t y = 0;
    PaletteRecord* source = palette_by_number(kCardSourcePalette);
    for (size_t i = 0; i < count; ++i) {
        const PaletteCardDescriptor& d = descriptors[i];
        PaletteRecord* from =
            d.source_palette == kCardSourcePalette ? source : palette_by_number(d.source_palette);
        add_palette_card(palette, from, d.palette_number, d.picture_id, d.title, d.menu_id, d.open != 0,
                         d.shown != 0, d.content_height, &y);
        // One open card is enough, whatever its shown byte says.
        if (d.open != 0)
            palette->palette_flags |= kPaletteLayoutA;
    }
    const OktRect port = palette->window->portRect;
    const OktRect bar{port.top, int16_t(port.right - kPaletteVScrollWidth),
                      int16_t(port.bottom - kPaletteHScrollHeight), port.right};
    if (!add_scroll_bar(palette, bar)) {
        // Cards may be in the palette by now, so they have to be unlinked before the record goes;
        // free_palette_record alone doesn't do that step here.
        dispose_floating_palette(palette);
        return nullptr;
    }
    OktSizeWindow(palette->window, palette->width, palette->height, false);
    invalidate_palette_window(palette);
    // Hangs on `found`, not `placed`: an entry without a usable rectangle still decides whether
    // the palette is shown.
    const bool shown = found ? entry.shown != 0 : true;
    const bool shown_before = found ? entry.shown_before_hide != 0 : true;
    if (!attach_floating_window_object(palette, shown, shown_before)) {
        dispose_floating_palette(palette);
        return nullptr;
    }
    if (shown)
        OktShowWindow(palette->window);
    // A saved rectangle keeps its size; only a palette without one is sized to its cards, here and
    // in the next step.
    layout_floating_palette(palette, !placed, false);
    if (!placed)
        fit_floating_palette_height(palette, nullptr, false);
    // Last, because the range depends on the final window height and card layout.
    update_palette_scroll_bar(palette, true);
    return palette;
}

void dispose_floating_palette(PaletteRecord* palette)
{
    if (palette == nullptr)
        return;
    if (palette->window != nullptr)
        OktHideWindow(palette->window);
    // The cards live on in the card table.
    for (score_card_object* card : palette_cards(*palette))
        card->unlink();
    // Has to follow the loop, since until then the cards are still in this palette's object list.
    free_palette_record(palette);
}

void position_floating_palette(PaletteRecord* palette, bool show, bool update)
{
    if (palette == nullptr || palette->window == nullptr)
        return;
    // Compared with the window itself, so a repeated call neither shows nor hides again and leaves
    // the shown byte as it is.
    const bool was_visible = palette->window->visible;
    if (was_visible != show) {
        if (show)
            OktShowWindow(palette->window);
        else
            OktHideWindow(palette->window);
        palette->shown = show ? 1 : 0;
    }
    if (!update)
        return;
    if (auto* object = static_cast<PaletteWindowObject*>(window_object_from_window(palette->window))) {
        // The old state is saved before it is replaced. Hiding a shown palette gives was_shown 1
        // and shown 0; a second hide with `update` makes both 0, and the earlier state is lost.
        object->was_shown = object->shown;
        object->shown = show ? 1 : 0;
    }
}

// What the window needs beyond its content, vertical first: a port 300 by 200 around content 280
// by 185 gives v 20 and h 15. The palette must have a window.
OktPoint floating_palette_margins(const PaletteRecord& palette)
{
    OktRect content{};
    palette_content_rect(&palette, &content);
    const OktRect port = palette.window->portRect;
    return OktPoint{int16_t((port.bottom - port.top) - (content.bottom - content.top)),
                    int16_t((port.right - port.left) - (content.right - content.left))};
}

void invalidate_floating_palette(PaletteRecord* palette)
{
    invalidate_palette_window(palette);
}

void set_switching_palette_panel(PaletteRecord* palette, OktWindowRecord* host, OktPoint offset)
{
    if (palette == nullptr || host == nullptr)
        return;
    // Set before the objects move, because SetOwner hands them the palette and they take its
    // window from there.
    palette->window = host;
    const OktRect port = host->portRect;
    const auto width = int16_t(port.right - port.left);
    const auto height = int16_t(port.bottom - port.top);
    palette->width = width;
    palette->height = height;
    // SetOwner gives the objects that keep a control, an edit record or a
    // menu binding of their own that window the host.
    const auto move = [&](palette_obj* object) {
        // The offset is added to the current place, so a second call with the same offset shifts
        // everything again.
        object->MoveRectsBy(offset.h, offset.v);
        object->SetOwner(palette);
    };
    for_each_in_added_order<palette_obj>(palette->objects, move);
    // States keep object lists of their own, so each gets the host's size and the same move, not
    // just the one on view.
    for_each_in_added_order<PaletteStateRecord>(palette->states, [&](PaletteStateRecord* state) {
        state->width = width;
        state->height = height;
        for_each_in_added_order<palette_obj>(state->objects, move);
    });
}
