// palettes/floating_palette_cards.cpp: cards made from palette states, moved
// between floating palettes, and kept as card rows.
#include <algorithm>
#include <cstring>
#include <new>

#include "palettes/floating_palette.h"
#include "palettes/floating_palette_internal.h"
#include "palettes/palette_arrangement.h"
#include "palettes/palette_content.h"
#include "palettes/palette_states.h"
#include "palettes/palette_table.h"
#include "palettes/score_card_object.h"
#include "platform/okt_menus.h"

namespace {

// The card and every child of it take `palette` as their owner.
void give_card_owner(score_card_object* card, PaletteRecord* palette)
{
    // The card names its palette twice, by pointer and by number, so both change together;
    // updating one alone would leave the two in disagreement.
    card->owner = palette;
    card->window_id = palette->palette_number;
    for_each_in_added_order<palette_obj>(card->children,
                                         [&](palette_obj* child) { child->SetOwner(palette); });
}

// Moves the state's objects and radio groups into the card (closed: held
// with their tops from 0), each hidden while the card is.
void move_state_into_card(score_card_object* card, PaletteStateRecord* state, PaletteRecord* palette)
{
    // The state's objects are placed from a left edge of 0, so adding the card's left edge puts
    // them inside it: with the card at 12, an object at 5 goes to 17.
    const int16_t dh = card->bounds.left;
    for_each_in_added_order<palette_obj>(state->objects, [&](palette_obj* object) {
        // The object leaves the state's list before it enters the card's, so the walk has to allow
        // the entry being visited to be unlinked.
        object->unlink();
        card->children.insert_first(object);
        object->MoveRectsBy(dh, 0);
        object->state_record = nullptr;
        object->container = card;
        object->state = score_card_object::kChildHidden;
        object->SetOwner(palette);
        object->SetVisible(false);
    });
    for_each_in_added_order<TQueue>(state->groups, [&](TQueue* group) {
        group->unlink();
        card->second_list.insert_first(group);
    });
    // The panel states hold only their content: all of it is the card's.
    card->content_height = card->smallest_content_height = state->height;
}

// Returns null, with nothing moved, when there is no source, no state of that number or no memory
// for the card. Otherwise the state's objects are moved rather than copied, so one state can
// furnish its content to one card. The result is linked into the palette with its children hidden;
// opening it is left to the caller.
score_card_object* make_state_card(PaletteRecord* palette, PaletteRecord* source, int16_t number,
                                   int16_t picture_id, const uint8_t* title, int16_t menu_id, int16_t y)
{
    PaletteStateRecord* state = source != nullptr ? find_palette_state(source, number) : nullptr;
    if (state == nullptr)
        return nullptr;
    OktRect content{};
    palette_content_rect(palette, &content);
    const OktRect strip{int16_t(y + 1), content.left, int16_t(y + 1 + kCardStripPitch),
                        int16_t(content.left + kCardWidth)};
    // Holds a counted string: a length byte and up to 255 characters. A null or empty title falls
    // back to the state's own name, copied with its length byte, so a name of 5 characters copies
    // 6 bytes.
    uint8_t name[256]{};
    if (title != nullptr && title[0] != 0)
        cstr_to_pstr(reinterpret_cast<const char*>(title), name);
    else
        std::memcpy(name, state->name, state->name[0] + 1u);
    static const uint8_t kNoStateName[1] = {0};
    // The object count is taken before the card is linked, so a palette that already holds three
    // objects passes 3.
    auto* card = new (std::nothrow) score_card_object(palette_object_count(*palette), kObjClickable, palette,
                                                      strip, name, picture_id, kNoStateName);
    if (card == nullptr)
        return nullptr;
    card->palette_number = number;
    card->window_id = palette->palette_number;
    card->menu_id = menu_id;
    // The menu is fetched here when an id was given and the constructor has not set one already.
    if (menu_id != -1 && card->menu == nullptr)
        card->menu = OktGetMenuHandle(menu_id);
    palette->objects.insert_first(card);
    move_state_into_card(card, state, palette);
    return card;
}

} // namespace

// The old owner is read first because the comparison below needs it, and the card is unlinked
// first because insert_object_before takes an unlinked object. Passing the card itself as `before`
// puts it last, since it is no longer in the list by then. Neither palette is laid out here;
// callers do that.
void adopt_card(PaletteRecord* palette, score_card_object* card, const score_card_object* before)
{
    PaletteRecord* old_palette = card->owner;
    card->unlink();
    insert_object_before(palette->objects, card, before);
    if (old_palette != palette)
        give_card_owner(card, palette);
}

// A card that already exists under this number is moved to the end of the palette, and its
// picture, title and menu arguments go unused; otherwise one is built from the source's state at
// `*y`. A null result leaves `*y` as it was.
score_card_object* add_palette_card(PaletteRecord* palette, PaletteRecord* source, int16_t palette_number,
                                    int16_t picture_id, const uint8_t* title, int16_t menu_id, bool open,
                                    bool shown, int16_t content_height, int16_t* y)
{
    score_card_object* card = get_floating_palette_record(palette_number);
    if (card != nullptr) {
        adopt_card(palette, card, nullptr);
        if (palette_number >= kFirstCustomCardNumber) {
            card->LayOut();
            if (!open)
                card->Close(false);
        }
    } else {
        card = make_state_card(palette, source, palette_number, picture_id, title, menu_id, *y);
        if (card == nullptr)
            return nullptr;
        if (open)
            card->Open(false);
        if (!shown)
            card->Hide(false);
    }
    *y = int16_t(*y + kCardStripPitch + (open ? card->content_height : 0));
    OktRect content{};
    palette_content_rect(palette, &content);
    int16_t dv = 0;
    // A requested height counts when it is positive and above the card's smallest height. With a
    // smallest height of 50 and a current one of 80, asking for 70 gives -10, while asking for 40
    // leaves the height alone.
    if (content_height > 0 && content_height != card->content_height &&
        card->smallest_content_height < content_height)
        dv = int16_t(content_height - card->content_height);
    // Brings the card to the palette's content width, whatever width it was made with or had in
    // its former palette.
    const int16_t dh = int16_t((content.right - content.left) - (card->bounds.right - card->bounds.left));
    if (dh != 0 || dv != 0)
        card->Resize(dh, dv);
    set_palette_table_card(palette_number, card);
    return card;
}

// Rows end at the first palette number 0 or after `max_rows`. Each card found goes to the end of
// the palette, so the placed cards follow row order, after those that no row names: A, B, C with
// rows B, A becomes C, B, A.
void place_palette_cards(PaletteRecord* palette, const PaletteCardRow* rows, size_t max_rows)
{
    // Cleared first, then set again by the first row that is both shown and open, so a flag from
    // the earlier arrangement does not linger.
    palette->palette_flags &= ~kPaletteLayoutA;
    for (size_t i = 0; i < max_rows && rows[i].palette_number != 0; ++i) {
        const PaletteCardRow& row = rows[i];
        if (!palette_card_number_ok(row.palette_number))
            continue;
        score_card_object* card = get_floating_palette_record(row.palette_number);
        if (card == nullptr)
            continue;
        adopt_card(palette, card, nullptr);
        if (row.open != 0)
            card->Open(false);
        else
            card->Close(false);
        if (row.shown != 0)
            card->Show(false);
        else
            card->Hide(false);
        if (row.shown != 0 && row.open != 0)
            palette->palette_flags |= kPaletteLayoutA;
    }
}

// Writes the rows in the form place_palette_cards reads and returns their number without the end
// row. The content height is stored for closed cards too.
size_t store_palette_cards(const PaletteRecord* palette, PaletteCardRow* rows, size_t capacity)
{
    if (capacity == 0)
        return 0;
    size_t written = 0;
    for (score_card_object* card : palette_cards(*palette)) {
        // One place is kept for the end row, so a capacity of 4 stores at most three cards and
        // drops the rest.
        if (written + 1 >= capacity)
            break;
        rows[written++] =
            PaletteCardRow{card->palette_number, uint8_t(card->collapsed == 0 ? 1 : 0),
                           uint8_t(card->shown != 0 ? 1 : 0), card->menu_id, card->content_height};
    }
    // The zero palette number in this row is what stops the reading loop.
    rows[written] = PaletteCardRow{};
    return written;
}

namespace {

// Opens or closes the palette's cards by `open_card`, then lays it out
// without fitting and fits it revealing `reveal`.
template <class OpenCard>
void set_cards_open(PaletteRecord* palette, score_card_object* reveal, OpenCard&& open_card)
{
    if (!is_floating_palette(palette))
        return;
    // Hidden cards are opened and closed as well, so they have the new state when they are shown
    // later.
    for (score_card_object* card : palette_cards(*palette)) {
        if (open_card(card))
            card->Open(false);
        else
            card->Close(false);
    }
    // The layout has to come before the fit: it sets or clears kPaletteLayoutA from the open
    // cards, and the fit's total height depends on that flag.
    layout_floating_palette(palette, false, false);
    fit_floating_palette_height(palette, reveal, false);
    update_palette_scroll_bar(palette, true);
    invalidate_floating_palette(palette);
}

} // namespace

// Passing the card as `reveal` makes the fit scroll to it instead of moving the window up. A null
// card, or one from another palette, closes every card here.
void open_only_palette_card(PaletteRecord* palette, score_card_object* card)
{
    set_cards_open(palette, card, [card](score_card_object* c) { return c == card; });
}

void open_all_palette_cards(PaletteRecord* palette)
{
    set_cards_open(palette, nullptr, [](score_card_object*) { return true; });
}

void close_all_palette_cards(PaletteRecord* palette)
{
    set_cards_open(palette, nullptr, [](score_card_object*) { return false; });
}

// Unlike set_cards_open this lays out with fitting, so the window also takes the width and
// single-card height the layout asks for before its height is fitted to the column.
void refit_floating_palette(PaletteRecord* palette, score_card_object* reveal, bool show)
{
    if (!is_floating_palette(palette))
        return;
    layout_floating_palette(palette, true, show);
    fit_floating_palette_height(palette, reveal, false);
    update_palette_scroll_bar(palette, true);
    invalidate_floating_palette(palette);
}

// The palette may be disposed here, so a caller must not use the pointer afterwards.
void settle_left_palette(PaletteRecord* palette)
{
    if (!is_floating_palette(palette))
        return;
    // Hidden cards count, so a palette left with nothing but hidden cards is kept.
    if (palette_cards(*palette).empty()) {
        dispose_floating_palette(palette);
        return;
    }
    refit_floating_palette(palette, nullptr, false);
}
