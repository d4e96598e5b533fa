// palettes/palette_arrangement.cpp: the floating palettes brought back from
// the saved locations, and the standard and compact colour cards.
#include "palettes/palette_arrangement.h"

#include <algorithm>

#include "palettes/floating_palette.h"
#include "palettes/floating_palette_internal.h"
#include "palettes/palette_locations.h"
#include "palettes/palette_locations_internal.h"
#include "palettes/palette_records.h"
#include "palettes/palette_table.h"
#include "palettes/score_card_object.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "script/command_binding.h"
#include "shell/general_prefs.h"

namespace {

constexpr int16_t kStandardColorsItemState = 62;
constexpr int16_t kCompactColorsItemState = 63;
constexpr int16_t kStandardColorCard = 1;
// Saved floating palettes are numbered from 6 and reuse free numbers, so
// their numbers stay close to the entry count; look this far beyond it.
constexpr int32_t kSavedNumberSlack = 64;
constexpr int16_t kColumnGap = 4;

// The descriptors of an entry's card rows, up to its ending row.
size_t entry_descriptors(const PaletteLocationEntry& entry, PaletteCardDescriptor* out)
{
    size_t count = 0;
    for (const PaletteCardRow& row : entry.rows) {
        if (row.palette_number == 0)
            break;
        // A row with a number that is not accepted is skipped without ending the list, so the
        // count can be smaller than the number of rows used. `out` needs room for every row.
        if (!palette_card_number_ok(row.palette_number))
            continue;
        PaletteCardDescriptor& d = out[count++];
        d = PaletteCardDescriptor{};
        d.source_palette = kCardSourcePalette;
        d.palette_number = int16_t(row.palette_number);
        d.menu_id = row.menu_id;
        d.open = row.open;
        d.shown = row.shown;
        d.content_height = row.content_height;
    }
    return count;
}

// Card 1 and card 7 change places; `palette` is laid out again around them.
void relay_after_swap(PaletteRecord* palette, bool fit)
{
    // The cards are laid out first, because the height fit and the scroll bar work from the
    // result; the redraw is requested last.
    layout_floating_palette(palette, fit, true);
    if (fit) {
        fit_floating_palette_height(palette, nullptr, false);
        update_palette_scroll_bar(palette, true);
    }
    invalidate_floating_palette(palette);
}

// Gives null both when the card is the last one and when the palette does not hold it.
const score_card_object* card_after(const PaletteRecord& palette, const score_card_object* card)
{
    const std::vector<score_card_object*> cards = palette_cards(palette);
    const auto at = std::find(cards.begin(), cards.end(), card);
    return at == cards.end() || at + 1 == cards.end() ? nullptr : *(at + 1);
}

// A palette the saved locations give no place stands in a column below the
// Tools palette, right-aligned with it, below the last one placed there that
// shows; `next_top` is where the next frame starts.
void place_in_column(PaletteRecord* palette, int16_t* next_top)
{
    const PaletteRecord* tools = palette_by_number(1);
    // A null palette is accepted, so callers can pass on the result of a failed
    // make_floating_palette.
    if (palette == nullptr || tools == nullptr || tools->window == nullptr)
        return;
    OktRect column{}, frame{};
    OktGetRegionBounds(tools->window->strucRgn, &column);
    OktGetRegionBounds(palette->window->strucRgn, &frame);
    const OktRect& content = palette->window->contentRect;
    // 0 means that nothing has been placed yet, so the column starts just under the Tools frame.
    if (*next_top == 0)
        *next_top = int16_t(column.bottom + kColumnGap);
    // The window is moved by its content corner, so the frame's left border is added back. With
    // the column's right edge at 200, a frame 100 wide and a border of 3, the content goes to 103
    // and the frame spans 100 to 200.
    const int16_t left = int16_t(column.right - (frame.right - frame.left) + (content.left - frame.left));
    const int16_t top = int16_t(*next_top + (content.top - frame.top));
    OktMoveWindow(palette->window, left, top, false);
    // A hidden palette takes no room: the next one gets the same top.
    if (palette->window->visible)
        *next_top = int16_t(*next_top + (frame.bottom - frame.top) + kColumnGap);
}

PaletteCardDescriptor row_descriptor(const PaletteCardRow& row)
{
    PaletteCardDescriptor d{};
    d.source_palette = kCardSourcePalette;
    d.palette_number = int16_t(row.palette_number);
    d.menu_id = row.menu_id;
    d.open = row.open;
    d.shown = row.shown;
    d.content_height = row.content_height;
    return d;
}

void relay_grown_palette(PaletteRecord* palette)
{
    layout_floating_palette(palette, false, false);
    fit_floating_palette_height(palette, nullptr, false);
    update_palette_scroll_bar(palette, true);
    invalidate_floating_palette(palette);
}

// A layout saved before a standard card existed names no row for it, and the
// card would never be made: it joins the palette that holds the rest of its
// standard group, or a palette of its own when none of the group was placed,
// open and shown as the standard layout has it.
void place_missing_standard_cards(int16_t* next_top)
{
    PaletteRecord* source = palette_by_number(kCardSourcePalette);
    for (const std::vector<PaletteCardRow>& group : standard_layout_groups()) {
        PaletteRecord* home = nullptr;
        std::vector<PaletteCardDescriptor> missing;
        for (const PaletteCardRow& row : group) {
            if (const score_card_object* card = get_floating_palette_record(int16_t(row.palette_number))) {
                // The first card of the group that is found decides the home, even if later ones
                // stand in other palettes.
                if (home == nullptr)
                    home = card_palette(*card);
            } else {
                missing.push_back(row_descriptor(row));
            }
        }
        if (missing.empty() || source == nullptr)
            continue;
        if (home == nullptr) {
            PaletteRecord* palette = make_floating_palette(0, missing.size(), missing.data());
            // A palette that ended up without cards is removed instead of being left as an empty
            // window.
            if (palette != nullptr && palette_cards(*palette).empty())
                dispose_floating_palette(palette);
            else
                place_in_column(palette, next_top);
            continue;
        }
        // One running value is handed to every add_palette_card call for this home, so it must not
        // be reset between cards.
        int16_t y = 0;
        for (const PaletteCardDescriptor& d : missing) {
            if (add_palette_card(home, source, d.palette_number, d.picture_id, d.title, d.menu_id,
                                 d.open != 0, d.shown != 0, d.content_height, &y) != nullptr &&
                d.open != 0)
                home->palette_flags |= kPaletteLayoutA;
        }
        relay_grown_palette(home);
    }
}

} // namespace

void fit_floating_palettes_to_room()
{
    for (size_t n = kFirstFloatingPaletteNumber; n < g_palette_window_table.size(); ++n) {
        PaletteRecord* palette = g_palette_window_table[n];
        if (palette == nullptr || palette->window == nullptr || !palette->window->visible)
            continue;
        fit_floating_palette_to_room(palette);
        update_palette_scroll_bar(palette, true);
        invalidate_floating_palette(palette);
    }
}

bool compact_colors_mode()
{
    return (general_prefs().flags & kCompactColorsMode) != 0;
}

void restore_palette_groups()
{
    uint8_t header_bytes[kLocationsHeaderSize]{};
    if (!saved_locations_header(header_bytes))
        return;
    // The entry count, stored big-endian at offset 2.
    const int32_t count = (header_bytes[2] << 8) | header_bytes[3];
    // With 10 saved entries and a first number of 6, the search runs up to 6 + 10 + 64 = 80.
    const int32_t last = kFirstFloatingPaletteNumber + count + kSavedNumberSlack;
    int16_t next_top = 0;
    for (int32_t number = kFirstFloatingPaletteNumber; number <= last; ++number) {
        uint8_t bytes[kPaletteEntrySize]{};
        saved_palette_entry(int16_t(number), bytes);
        const PaletteLocationEntry entry = decode_palette_entry(bytes);
        // The lookup's result is not tested; an entry counts only if it carries the number that
        // was asked for.
        if (entry.palette_number != number || entry.kind == kCompiledPaletteEntry)
            continue;
        PaletteCardDescriptor descriptors[kMaxPaletteCardRows];
        const size_t cards = entry_descriptors(entry, descriptors);
        if (cards == 0)
            continue;
        PaletteRecord* palette = make_floating_palette(int16_t(number), cards, descriptors);
        // None of its cards could be made (no such panel): no empty window.
        if (palette != nullptr && palette_cards(*palette).empty()) {
            dispose_floating_palette(palette);
            continue;
        }
        const OktRect& r = entry.content;
        // Four equal sides, such as all zero, mean that no place was saved. Only these palettes go
        // into the column.
        if (r.top == r.left && r.left == r.bottom && r.bottom == r.right)
            place_in_column(palette, &next_top);
    }
    // A missing card can be told only once every saved palette has been made. Passing on next_top
    // continues the same column below the palettes already placed.
    place_missing_standard_cards(&next_top);
    // Done last because the swap needs both cards to exist. It is called directly because
    // use_compact_colors_palette gives up when the preference bit is already set, as it is here.
    if (compact_colors_mode())
        swap_colour_cards(true);
}

bool swap_colour_cards(bool fit)
{
    score_card_object* a = get_floating_palette_record(kStandardColorCard);
    score_card_object* b = get_floating_palette_record(kCompactColorCard);
    if (a == nullptr || b == nullptr || card_palette(*a) == nullptr || card_palette(*b) == nullptr)
        return false;
    // Both homes are noted before either card moves, since the moves change which palette holds
    // which card.
    PaletteRecord* pa = card_palette(*a);
    PaletteRecord* pb = card_palette(*b);
    adopt_card(pa, b, card_after(*pa, a));
    // Read again after b has left, so the list holds only the cards that remain in its old
    // palette.
    const std::vector<score_card_object*> rest = palette_cards(*pb);
    adopt_card(pb, a, rest.empty() ? nullptr : rest.front());
    // The numbers and the table entries change together, so each number keeps naming the card that
    // now has its role. That is why the same function serves for switching in both directions.
    a->palette_number = kCompactColorCard;
    b->palette_number = kStandardColorCard;
    set_palette_table_card(kCompactColorCard, a);
    set_palette_table_card(kStandardColorCard, b);
    // When both cards share one palette, b keeps its open and shown state and the palette is laid
    // out just once, at the end.
    if (pa != pb) {
        b->Show(false);
        b->Open(false);
        relay_after_swap(pa, fit);
    }
    // The card that gives up the standard place is hidden and closed in either case, before its
    // new palette is laid out.
    a->Hide(false);
    a->Close(false);
    relay_after_swap(pb, fit);
    return true;
}

bool use_compact_colors_palette()
{
    GeneralPrefs& prefs = general_prefs();
    // The test order matters: the swap runs only when the mode is not compact yet, and the
    // preferences and item states change only after it succeeds.
    if ((prefs.flags & kCompactColorsMode) != 0 || !swap_colour_cards(true))
        return false;
    // Sets one colour bit, clears the other and keeps the rest: 0x41 becomes 0x21.
    prefs.flags = uint8_t((prefs.flags | kCompactColorsMode) & ~kColorsModeOther);
    set_command_item_state(kCompactColorsItemState, 1);
    set_command_item_state(kStandardColorsItemState, 0);
    return true;
}

bool use_standard_colors_palette()
{
    GeneralPrefs& prefs = general_prefs();
    // Either colour bit allows the switch. With both clear the standard mode is already on and the
    // cards stay where they are.
    if ((prefs.flags & (kCompactColorsMode | kColorsModeOther)) == 0 || !swap_colour_cards(true))
        return false;
    prefs.flags = uint8_t(prefs.flags & ~(kCompactColorsMode | kColorsModeOther));
    set_command_item_state(kStandardColorsItemState, 1);
    set_command_item_state(kCompactColorsItemState, 0);
    return true;
}

int palette_kind_class(int32_t palette_number)
{
    // Tested before the switch, so every custom card is list-like whatever its number.
    if (palette_number >= kFirstCustomCardNumber)
        return 1;
    switch (palette_number) {
    case 9:
    case 30:
    case 31:
    case 32:
    case 38:
        return 1;
    case 34:
    case 35:
        return 2;
    default:
        return 3;
    }
}

bool palette_kind_stretches(int32_t palette_number)
{
    // Classes 1 and 2 both stretch, so card 34 does as well as the list-like ones; only the
    // fixed-size class does not.
    return palette_kind_class(palette_number) != 3;
}
