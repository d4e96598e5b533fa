// palettes/custom_palettes.h: the palettes the user builds from menu commands
// and library items, their menu and their file.
//
// A custom palette is one card at palette number 40 or above in the palette
// table, shown in a floating palette window. Its buttons each own one command
// object and sit on the card's 44-pixel cells at the row and column the
// command keeps. All custom palettes are written to "CustomPalettes.pal"
// beside the program at quit and read back at start. User-interface thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/okt_types.h"

class CDropDownListControl;
class TQZiostream;
class palette_obj;
class score_card_object;
struct DynamicMenu;

namespace Zemra::Lumarti::Commands {
class CCustomPalCommand;
class CCmdMenuCmd;
} // namespace Zemra::Lumarti::Commands

// The first palette number of a custom palette.
constexpr int16_t kFirstCustomPalette = 40;
// Content height of a new palette, and the smallest any may have.
constexpr int16_t kCustomContentHeight = 64;

// The full path of "CustomPalettes.pal" in the program's folder.
std::string custom_palettes_path();

// Makes a card: number -1 asks for a new one, a null name for the default
// name; `rect` is the first rectangle of its floating window when one is made.
score_card_object* new_custom_palette(const OktRect& rect, int16_t number, const uint8_t* name,
                                      int16_t content_height, bool with_window);
// Adds a push button for the command, which the button then owns.
palette_obj* add_menu_command_button(score_card_object* card, Zemra::Lumarti::Commands::CCmdMenuCmd* command);
// Adds a picture button for a library command, which the button then owns;
// a command without an icon is deleted and nothing is added (null).
palette_obj* add_library_button(score_card_object* card,
                                Zemra::Lumarti::Commands::CCustomPalCommand* command);
// A menu-command button after the card's last cell; null when an argument is missing.
palette_obj* append_menu_command(score_card_object* card, const uint8_t* name, const uint8_t* label,
                                 const uint8_t* command_name);

// True when no command of the card starts in `row` at a column within
// [column, column + count).
bool custom_cells_free(const score_card_object* card, int16_t column, int16_t row, int16_t count);
// Row (low 16 bits) and last covered column (high 16 bits) of the card's last
// command; 0xFFFFFFFF with none.
uint32_t custom_palette_last_cell(const score_card_object* card);
// The custom-palette command a palette object carries, or null.
Zemra::Lumarti::Commands::CCustomPalCommand* custom_palette_command(const palette_obj* object);
// The cell of a child that carries a custom-palette command: true with its
// column and row; false for every other child.
bool custom_palette_cell(const palette_obj* child, int16_t* column, int16_t* row);

// A selector cell dragged out and released at the global point (bit 0x8000
// of the cell: the current one).
void drop_cell_on_custom_palette(OktPoint global, CDropDownListControl* selector, int16_t cell);
// Adds the menu item as a button, to a new palette when no card is given.
void add_menu_item_to_custom_palette(DynamicMenu* menu, int16_t item, score_card_object* card);
// Rebuilds the custom palette items at the end of the palettes menu.
void rebuild_custom_palette_menu();

// The palette's block (number -1 unless `keep_number`); a card without a
// shown window record is not written.
void write_custom_palette(const score_card_object* card, TQZiostream& out, bool keep_number);
// At quit: every custom palette, to "CustomPalettes.pal".
void save_custom_palettes();
// The given palettes, without their numbers, to `path`; false when it cannot be written.
bool export_custom_palettes(const char* path, score_card_object* const* cards, int count);
// Reads the palettes of `path` with windows (an import), or of
// "CustomPalettes.pal" without windows when `path` is null.
void load_custom_palettes(const char* path);
// Reads palette blocks from the stream until one does not read.
void read_custom_palettes(TQZiostream& in, bool with_windows);
// Removes the given cards (null entries skipped) and nulls the entries.
void remove_custom_palettes(score_card_object** cards, int count);
// Removes every custom card that no window shows (after start-up placing).
void remove_unplaced_custom_palettes();

// "Tear Off Menu": the dialog that makes a menu item a palette button.
void custom_palette_tear_off_menu();
// "Custom Palette Organizer": rename, remove, import and export palettes.
void custom_palette_organizer();
// Binds the custom palette commands to the dispatcher.
void bind_custom_palette_commands();
