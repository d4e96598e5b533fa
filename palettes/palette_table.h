// palettes/palette_table.h: the palette cards by number, the commands that
// show and hide them, and their Window menu items.
//
// Numbers 1 to 39 are the standard cards (each shows state n of compiled
// palette 4), 40 and up custom palette cards; a null slot is a free number.
// The table keeps every card for the program's life. User-interface thread
// only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct PaletteRecord;
class score_card_object;

extern std::vector<score_card_object*> g_palette_table;

constexpr int16_t kLastStandardCardNumber = 39;
constexpr int16_t kFirstCustomCardNumber = 40;
// The compiled palette the standard cards are made from.
constexpr int16_t kCardSourcePalette = 4;
// The compact colour card, in the place of card 1 in compact-colours mode.
constexpr int16_t kCompactColorCard = 7;

// A standard card with a Toggle command and a Window menu item.
struct StandardPaletteEntry {
    int16_t number;
    int16_t item_state; // command item state 124..141
};
std::span<const StandardPaletteEntry> standard_palette_entries();

// The card of a number, or null (outside the table too).
score_card_object* get_floating_palette_record(int32_t number);
// Stores the card at its number, growing the table with null slots.
void set_palette_table_card(int32_t number, score_card_object* card);
// Whether a number read from outside may name a card: 1..39, or a custom
// number that has a card.
bool palette_card_number_ok(int32_t number);

// Shows (and, with `open`, opens) or hides the card, its window following.
void show_floating_palette(score_card_object* card, bool show, bool open);
// The Toggle commands: shows the card when it or its window is hidden,
// else hides it.
void toggle_floating_palette(int16_t number);
// The Launch commands.
void launch_art_material_palette(int16_t number, bool show, bool open);
// Binds the Toggle, Launch, Standard Colors and Compact Colors commands.
void bind_floating_palette_commands();

// The check mark of one card's menu item; of every card.
void update_palette_menu_check(int16_t number);
void update_palette_menu_checks();
// The check marks of the cards of a floating palette.
void refresh_floating_palette(const PaletteRecord* palette);
// The Window menu text of item state 124..141 (string list 400): "hide"
// while the card shows in a visible window, "show" otherwise. Empty outside.
void palette_menu_item_text(int16_t item_state, uint8_t* text);
