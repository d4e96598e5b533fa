// palettes/palette_table.cpp: the cards by number, showing and hiding them,
// their Window menu items and the commands bound to them.
#include "palettes/palette_table.h"

#include <cstdio>

#include "palettes/floating_palette.h"
#include "palettes/floating_palette_internal.h"
#include "palettes/palette_arrangement.h"
#include "palettes/palette_loading.h"
#include "palettes/score_card_object.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "script/dispatch_services.h"
#include "shell/alerts.h"
#include "shell/window_object.h"

// Indexed by the card number itself, so slot 0 stays null: set_palette_table_card refuses numbers
// below 1. The size is one more than the highest number stored so far.
std::vector<score_card_object*> g_palette_table;

namespace {

// The item states run from 124 to 141 without a gap, but the card numbers follow no order, so both
// lookups below search the whole list. Card 7, the compact colour card, has no entry.
constexpr StandardPaletteEntry kStandardPalettes[] = {
    {1, 124},  {2, 125}, {9, 126}, {8, 127}, {10, 128}, {11, 129}, {30, 130}, {31, 131}, {37, 132},
    {38, 133}, {3, 134}, {4, 135}, {5, 136}, {6, 137},  {35, 138}, {34, 139}, {36, 140}, {32, 141},
};
constexpr int16_t kFirstItemState = 124;
constexpr int16_t kLastItemState = 141;
constexpr int16_t kMenuTextList = 400;
constexpr int16_t kCustomPaletteMenu = 200;

// Both the card's own flag and its window count. A card marked as shown in a hidden window is
// therefore not showing, and a toggle shows it instead of hiding it.
bool card_shows(const score_card_object& card)
{
    const PaletteRecord* palette = card_palette(card);
    return card.shown != 0 && palette != nullptr && palette->window->visible;
}

// The number a Toggle row works on: its argument, or the inline row's value.
int16_t toggle_number(const CommandCall& call)
{
    if (call.row.family == CommandFamily::kInline)
        return int16_t(call.value);
    int number = 0;
    // Arguments that do not start with a number give 0, which is no card's number, so
    // card_or_not_available then reports it.
    return std::sscanf(call.row.arguments, "%d", &number) == 1 ? int16_t(number) : int16_t(0);
}

// A card whose panel the program does not have yet says so.
bool card_or_not_available(int32_t number)
{
    if (get_floating_palette_record(number) != nullptr)
        return true;
    report_not_available("This palette");
    return false;
}

// The result is true with or without a card, because a missing one has already been reported.
bool bound_toggle(const CommandCall& call)
{
    const int16_t number = toggle_number(call);
    if (card_or_not_available(number))
        toggle_floating_palette(number);
    return true;
}

bool bound_launch(const CommandCall& call)
{
    // The second and third arguments may be left out and then count as 1: "5" shows and opens card
    // 5, "5, 0" hides it. Without a first number the && stops early, so nothing is launched and
    // nothing reported.
    int number = 0, show = 1, open = 1;
    if (std::sscanf(call.row.arguments, "%d, %d, %d", &number, &show, &open) >= 1 &&
        card_or_not_available(number))
        launch_art_material_palette(int16_t(number), show != 0, open != 0);
    return true;
}

// Both colour cards are needed for either command.
bool colour_cards_or_not_available()
{
    if (get_floating_palette_record(1) != nullptr &&
        get_floating_palette_record(kCompactColorCard) != nullptr)
        return true;
    report_not_available("Switching the colour palettes");
    return false;
}

bool bound_standard_colors(const CommandCall& /*call*/)
{
    if (colour_cards_or_not_available())
        use_standard_colors_palette();
    return true;
}

bool bound_compact_colors(const CommandCall& /*call*/)
{
    if (colour_cards_or_not_available())
        use_compact_colors_palette();
    return true;
}

} // namespace

std::span<const StandardPaletteEntry> standard_palette_entries()
{
    return kStandardPalettes;
}

// The test for numbers below 1 comes before the cast to size_t, which would turn a negative number
// into a huge index.
score_card_object* get_floating_palette_record(int32_t number)
{
    if (number < 1 || size_t(number) >= g_palette_table.size())
        return nullptr;
    return g_palette_table[size_t(number)];
}

void set_palette_table_card(int32_t number, score_card_object* card)
{
    if (number < 1)
        return;
    // Storing card 42 in a table of 10 slots resizes it to 43, with slots 10 to 41 null. An
    // earlier card at the same number is replaced, not deleted.
    if (g_palette_table.size() <= size_t(number))
        g_palette_table.resize(size_t(number) + 1, nullptr);
    g_palette_table[size_t(number)] = card;
}

// A standard number passes even while its slot is empty, so a caller still has to expect null from
// get_floating_palette_record.
bool palette_card_number_ok(int32_t number)
{
    if (number >= 1 && number <= kLastStandardCardNumber)
        return true;
    return number >= kFirstCustomCardNumber && get_floating_palette_record(number) != nullptr;
}

// Showing works from the outside in: the window is placed and made visible, brought to the front,
// and then the card itself is shown and, if asked, opened. Hiding goes through the card's Hide
// alone. A card without a palette cannot be shown, and then just its menu item is updated.
void show_floating_palette(score_card_object* card, bool show, bool open)
{
    if (card == nullptr)
        return;
    PaletteRecord* palette = card_palette(*card);
    if (show && palette != nullptr) {
        if (!palette->window->visible) {
            // Room is looked for while the window is still hidden, so it does not appear in one
            // place and then jump to another.
            find_room_to_show(palette, *card);
            auto* object = static_cast<FloatingWindowObject*>(window_object_from_window(palette->window));
            if (object != nullptr) {
                // The window object's two flags, the window and the palette record each hold their
                // own note of being shown, so they are set together here.
                object->shown = object->was_shown = 1;
                OktShowWindow(palette->window);
                palette->shown = 1;
            } else {
                position_floating_palette(palette, true, true);
            }
        }
        OktBringToFront(palette->window);
        // Making the window visible can change the marks of the other cards in it, so all of them
        // are refreshed. This card's own flag may still change in Show or Hide, which is why its
        // mark is set once more at the end.
        refresh_floating_palette(palette);
        card->Show(true);
        if (open)
            card->Open(true);
    } else if (!show) {
        card->Hide(true);
    }
    update_palette_menu_check(card->palette_number);
}

void toggle_floating_palette(int16_t number)
{
    score_card_object* card = get_floating_palette_record(number);
    if (card == nullptr)
        return;
    // The open argument matters just when the toggle shows the card; the hiding branch ignores it.
    show_floating_palette(card, !card_shows(*card), true);
}

void launch_art_material_palette(int16_t number, bool show, bool open)
{
    show_floating_palette(get_floating_palette_record(number), show, open);
}

void update_palette_menu_check(int16_t number)
{
    if (number < kFirstCustomCardNumber) {
        // A standard card's item state is set to 0 whether or not the card shows. The difference
        // is told by the item's wording, which palette_menu_item_text picks.
        for (const StandardPaletteEntry& entry : kStandardPalettes)
            if (entry.number == number)
                set_command_item_state(entry.item_state, 0);
        return;
    }
    const score_card_object* card = get_floating_palette_record(number);
    const DispatchServices& services = dispatch_services();
    if (card == nullptr || services.first_custom_palette_item == nullptr)
        return;
    // Custom cards take menu items in number order, with free numbers skipped. With cards 40, 42
    // and 45, card 45 has two cards below it and gets the first custom item plus 2. The menu must
    // be built in the same order, or the mark lands on another card's item.
    int16_t item = services.first_custom_palette_item();
    for (int32_t lower = kFirstCustomCardNumber; lower < number; ++lower)
        if (get_floating_palette_record(lower) != nullptr)
            ++item;
    OktCheckMenuItem(OktGetMenuHandle(kCustomPaletteMenu), item, card_shows(*card));
}

void update_palette_menu_checks()
{
    // Covers the standard items straight from their state range, so they are reset even where no
    // card has been stored.
    for (int16_t state = kFirstItemState; state <= kLastItemState; ++state)
        set_command_item_state(state, 0);
    for (size_t n = kFirstCustomCardNumber; n < g_palette_table.size(); ++n)
        if (g_palette_table[n] != nullptr)
            update_palette_menu_check(int16_t(n));
}

void refresh_floating_palette(const PaletteRecord* palette)
{
    if (palette == nullptr)
        return;
    for (score_card_object* card : palette_cards(*palette))
        update_palette_menu_check(card->palette_number);
}

void palette_menu_item_text(int16_t item_state, uint8_t* text)
{
    text[0] = 0;
    if (item_state < kFirstItemState || item_state > kLastItemState)
        return;
    // Stays 0 when no entry matches; the lookup then gives null and the text is the one for a
    // hidden card.
    int16_t number = 0;
    for (const StandardPaletteEntry& entry : kStandardPalettes)
        if (entry.item_state == item_state)
            number = entry.number;
    const score_card_object* card = get_floating_palette_record(number);
    const bool shows = card != nullptr && card_shows(*card);
    // The list holds two strings for each item, the "show" text first. State 124 gives 2 * 124 -
    // 88 = 160 to show and 161 to hide; state 141 gives 194 and 195.
    OktGetIndString(text, kMenuTextList, int16_t(2 * item_state - (shows ? 87 : 88)));
}

// The routines are bound by name, so renaming one of these strings also means changing whatever
// looks it up.
void bind_floating_palette_commands()
{
    bind_command_routine("toggle_floating_palette", bound_toggle);
    bind_command_routine("launch_art_material_palette", bound_launch);
    bind_command_routine("use_standard_colors_palette", bound_standard_colors);
    bind_command_routine("use_compact_colors_palette", bound_compact_colors);
}
