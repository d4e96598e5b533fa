// The custom palette cards: their numbers and names, their cells, and
// taking them away again.
#include "palettes/custom_palettes.h"

#include "palettes/custom_palettes_internal.h"
#include "palettes/floating_palette.h"
#include "palettes/palette_records.h"
#include "palettes/palette_states.h"
#include "palettes/palette_table.h"
#include "palettes/score_card_object.h"
#include "platform/okt_resources.h"
#include "platform/plat_program.h"
#include "script/palette_commands.h"
#include "toolkit/counted_string.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using Zemra::Lumarti::Commands::CCustomPalCommand;

namespace {

// Keeps the user-built cards in g_palette_table, where a card's palette_number is its index, and
// finds their cells through the command each button carries. new_custom_palette fills a table
// entry and, when a window is wanted, puts the card into that window's record;
// remove_custom_palettes undoes both. Children are read through custom_palette_command, so those
// without such a command are passed over. After a card joins or leaves a record,
// refresh_custom_palette_window has to run, because it lays the window out again or disposes of
// it.
constexpr uint32_t kCustomCardFlags = 0x8002000;
constexpr int16_t kTitlesList = 400;
constexpr int16_t kDefaultNameText = 74;
constexpr uint8_t kDefaultNameChars = 29;
constexpr OktRect kCardStrip = {0, 0, score_card_object::kStripHeight, 200};

// A free number: the given one when its entry is free, else the table's
// size, and never below 40.
int16_t custom_palette_number(int16_t wanted)
{
    // The negative test comes first, so the cast never sees -1. With a table of 45 entries, 50 is
    // returned as it is, and 42 only when its entry is null. A free number below 40 is accepted
    // too when it is asked for.
    if (wanted >= 0 && (static_cast<size_t>(wanted) >= g_palette_table.size() ||
                        g_palette_table[static_cast<size_t>(wanted)] == nullptr))
        return wanted;
    // Holes are not searched for: with 45 entries and entry 41 null, a request for -1 still gives
    // 45.
    if (g_palette_table.size() >= static_cast<size_t>(kFirstCustomPalette))
        return static_cast<int16_t>(g_palette_table.size());
    return kFirstCustomPalette;
}

void cut_card_name(const uint8_t* name, uint8_t* out)
{
    pstr_copy_to_str31(out, name);
}

} // namespace

std::string custom_palettes_path()
{
    return plat_program_folder() + "/CustomPalettes.pal";
}

void default_custom_palette_name(int16_t number, uint8_t* out)
{
    CountedString text{};
    OktGetIndString(text, kTitlesList, kDefaultNameText);
    // The first byte is the character count, so lowering it cuts the text without moving anything.
    text[0] = std::min(text[0], kDefaultNameChars);
    char suffix[16];
    // Number 40 gives a space and " 1", number 52 gives " 13".
    std::snprintf(suffix, sizeof suffix, " %2d", number - (kFirstCustomPalette - 1));
    CountedString counted_suffix{};
    cstr_to_pstr(suffix, counted_suffix);
    pstr_append(text, counted_suffix);
    cut_card_name(text, out);
}

score_card_object* new_custom_palette(const OktRect& rect, int16_t number, const uint8_t* name,
                                      int16_t content_height, bool with_window)
{
    PaletteRecord* record = nullptr;
    if (with_window)
        record = new_floating_palette({rect.top, rect.left}, {rect.bottom, rect.right});
    // The number must be settled before the title, since the default name contains it and the
    // number asked for may be replaced here.
    number = custom_palette_number(number);
    CountedString31 title{};
    if (name != nullptr)
        cut_card_name(name, title);
    else
        default_custom_palette_name(number, title);
    static constexpr uint8_t kNoStateName[1] = {0};
    auto* card = new score_card_object(number, kCustomCardFlags, record, kCardStrip, title, 0, kNoStateName);
    if (record != nullptr)
        record->objects.insert_first(card);
    // The card repeats its record's number here; -1 stands for no window.
    card->window_id = record != nullptr ? record->palette_number : int16_t(-1);
    card->palette_number = number;
    // The table only grows, and the gap is filled with null so that skipped numbers still count as
    // free: number 50 in a table of 45 leaves 45 to 49 empty.
    if (g_palette_table.size() <= static_cast<size_t>(number))
        g_palette_table.resize(static_cast<size_t>(number) + 1, nullptr);
    g_palette_table[static_cast<size_t>(number)] = card;
    card->content_height = content_height;
    card->smallest_content_height = kCustomContentHeight;
    // Opened as a card, not just marked open, so that it draws its content
    // once a window takes it.
    card->Open(false);
    // A card without a window stops here, with no layout and no menu change. It is already in the
    // table, so existing_custom_palettes finds it.
    if (record == nullptr)
        return card;
    refresh_custom_palette_window(record);
    rebuild_custom_palette_menu();
    update_palette_menu_check(number);
    return card;
}

// The record may be disposed of in here, so a caller must not count on it afterwards.
void refresh_custom_palette_window(PaletteRecord* record)
{
    if (record == nullptr)
        return;
    if (!layout_floating_palette(record, true, true)) {
        dispose_floating_palette(record);
        return;
    }
    invalidate_palette_window(record);
}

CCustomPalCommand* custom_palette_command(const palette_obj* object)
{
    // An object with shares_attached set yields null even when a command hangs on it, so removing
    // such a button does not unbind that command and its cell is not counted.
    if (object == nullptr || object->shares_attached)
        return nullptr;
    return dynamic_cast<CCustomPalCommand*>(object->attached_object);
}

// On false the two outputs are left untouched, so the caller must test the result before reading
// them.
bool custom_palette_cell(const palette_obj* child, int16_t* column, int16_t* row)
{
    const CCustomPalCommand* command = custom_palette_command(child);
    if (command == nullptr)
        return false;
    *column = command->second;
    *row = command->first;
    return true;
}

// Column 3 with count 2 looks for commands starting at 3 or 4; one starting at 5 is outside. A
// card without commands gives true.
bool custom_cells_free(const score_card_object* card, int16_t column, int16_t row, int16_t count)
{
    bool free = true;
    for_each_in_added_order<palette_obj>(card->children, [&](const palette_obj* child) {
        const CCustomPalCommand* command = custom_palette_command(child);
        if (command != nullptr && command->first == row && command->second >= column &&
            command->second < column + count)
            free = false;
    });
    return free;
}

uint32_t custom_palette_last_cell(const score_card_object* card)
{
    bool any = false;
    int16_t last_row = 0;
    int16_t last_column = 0;
    for_each_in_added_order<palette_obj>(card->children, [&](const palette_obj* child) {
        const CCustomPalCommand* command = custom_palette_command(child);
        if (command == nullptr)
            return;
        // The command's width is in `third`: a start at column 2 with width 3 covers up to column
        // 4.
        const auto column = static_cast<int16_t>(command->second + command->third - 1);
        // The row decides and the column only breaks ties. Without `any`, a single command at row
        // 0, column 0 would not beat the zero start values and the card would look empty.
        if (!any || command->first > last_row || (command->first == last_row && column > last_column)) {
            any = true;
            last_row = command->first;
            last_column = column;
        }
    });
    if (!any)
        return 0xFFFFFFFF;
    // Going through uint16_t keeps a negative value's sign bits out of the other half. Last column
    // 4 in row 2 gives 0x00040002.
    return (static_cast<uint32_t>(static_cast<uint16_t>(last_column)) << 16) |
           static_cast<uint16_t>(last_row);
}

// The delete comes last because unlinking, unbinding and forgetting all need the live button.
void remove_custom_palette_button(palette_obj* button)
{
    button->unlink();
    if (CCustomPalCommand* command = custom_palette_command(button))
        command->Unbind(button);
    forget_palette_object(button);
    delete button; // and its command with it
}

void remove_custom_palettes(score_card_object** cards, int count)
{
    for (int i = 0; i < count; ++i) {
        score_card_object* card = cards[i];
        if (card == nullptr)
            continue;
        // The callback deletes the child it is given, so the walk must have its next child in hand
        // before each call.
        for_each_in_added_order<palette_obj>(card->children, remove_custom_palette_button);
        // Read before the card is deleted, since the window is refreshed only once the card is
        // gone.
        PaletteRecord* record = card->owner;
        card->unlink();
        const auto number = static_cast<size_t>(card->palette_number);
        // The entry is cleared only while it still holds this card, so another card under the same
        // number keeps its place.
        if (number < g_palette_table.size() && g_palette_table[number] == card)
            g_palette_table[number] = nullptr;
        delete card;
        cards[i] = nullptr;
        refresh_custom_palette_window(record);
    }
    rebuild_custom_palette_menu();
}

std::vector<score_card_object*> existing_custom_palettes()
{
    std::vector<score_card_object*> cards;
    for (size_t number = kFirstCustomPalette; number < g_palette_table.size(); ++number)
        if (g_palette_table[number] != nullptr)
            cards.push_back(g_palette_table[number]);
    return cards;
}

void remove_unplaced_custom_palettes()
{
    // Collected first, because the removal changes the table and nulls the entries of the array it
    // is given.
    std::vector<score_card_object*> unplaced;
    for (score_card_object* card : existing_custom_palettes())
        if (card->owner == nullptr)
            unplaced.push_back(card);
    remove_custom_palettes(unplaced.data(), static_cast<int>(unplaced.size()));
}
