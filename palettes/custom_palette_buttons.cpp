// The buttons of custom palettes: one per command, on the card's cells.
#include "palettes/custom_palettes.h"

#include "palettes/custom_palettes_internal.h"
#include "palettes/drop_down_list.h"
#include "palettes/floating_palette.h"
#include "palettes/palette_records.h"
#include "palettes/palette_table.h"
#include "palettes/push_btn_object.h"
#include "palettes/rect_picture_object.h"
#include "palettes/score_card_object.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/pixmap.h"
#include "script/dynamic_menu.h"
#include "script/palette_commands.h"
#include "toolkit/counted_string.h"

#include <algorithm>
#include <cstring>

using Zemra::Lumarti::Commands::CCmdMenuCmd;
using Zemra::Lumarti::Commands::CCustomPalCommand;

namespace {

constexpr uint32_t kMenuButtonFlags = 0x8000a00;
constexpr uint32_t kLibraryButtonFlags = 0x8010a00;
// The order is top, left, bottom, right, so this is a 40 by 40 square. It is only a starting size
// for menu command buttons, which are fitted to their label afterwards.
constexpr OktRect kNewButtonRect = {10, 10, 50, 50};
// A counted string: the leading byte 0x0b is its length, 11, and must be changed together with the
// text.
constexpr uint8_t kUseCommand[] = "\x0bUse Command";
constexpr int16_t kIconFrame = 5;
constexpr uint8_t kMenuLabelChars = 31;
constexpr OktRect kTornOffPaletteRect = {100, 100, 200, 200};

int16_t child_count(const score_card_object* card)
{
    // The callers read this count before adding their button, so the first button on a card is
    // built with 0 and the next with 1.
    int16_t count = 0;
    for_each_in_added_order<palette_obj>(card->children, [&](const palette_obj*) { ++count; });
    return count;
}

void attach_button(score_card_object* card, palette_obj* button, CCustomPalCommand* command)
{
    // Three links are made here: the button refers to its command, the card gets the button as a
    // child, and the command is bound to the button. custom_palette_buttons callers must lay out
    // the card afterwards.
    button->attached_object = command;
    card->AddChild(button);
    command->Bind(button);
}

// The icon on white, 5 pixels in from every side, its top bytes cleared.
PixelMapHandle framed_icon(PixelMapHandle icon)
{
    OktRect bounds{};
    pixmap_get_bounds(icon, &bounds);
    const int16_t height = static_cast<int16_t>(bounds.bottom - bounds.top);
    const int16_t width = static_cast<int16_t>(bounds.right - bounds.left);
    // A 40 by 40 icon gets a 50 by 50 picture. Null is returned when it cannot be made, and
    // add_library_button then gives up the command.
    PixelMapHandle picture = pixmap_new(static_cast<int16_t>(height + 2 * kIconFrame),
                                        static_cast<int16_t>(width + 2 * kIconFrame));
    if (picture == nullptr)
        return nullptr;
    const OktRect whole = {0, 0, static_cast<int16_t>(height + 2 * kIconFrame),
                           static_cast<int16_t>(width + 2 * kIconFrame)};
    // The fill must come before the copy; what the icon does not cover remains as the white frame.
    pixmap_fill_rect(picture, &whole, 0xFFFFFFFF);
    const OktRect source = {0, 0, height, width};
    const OktRect inner = {kIconFrame, kIconFrame, static_cast<int16_t>(kIconFrame + height),
                           static_cast<int16_t>(kIconFrame + width)};
    pixmap_copy_rect(icon, &source, picture, &inner);
    auto* pixels = reinterpret_cast<uint32_t*>(*picture + sizeof(PixelMapHeader));
    // Rows are taken to follow one another without padding, each as wide as the whole picture.
    // With a width of 50, the first icon pixel is at 5 * 50 + 5 = 255.
    const int32_t stride = whole.right;
    // Only the icon's area is changed; the frame keeps the 0xFF top byte it was filled with.
    for (int32_t row = inner.top; row < inner.bottom; ++row)
        for (int32_t column = inner.left; column < inner.right; ++column)
            pixels[row * stride + column] &= 0x00FFFFFF;
    return picture;
}

void relayout_card_window(score_card_object* card)
{
    card->LayOut();
    refresh_custom_palette_window(card->owner);
}

} // namespace

palette_obj* add_menu_command_button(score_card_object* card, CCmdMenuCmd* command)
{
    auto* button = new push_btn_object(child_count(card), kMenuButtonFlags, card->owner, nullptr,
                                       &kNewButtonRect, command->name, command->binding_name);
    pstr_copy_to_str63(button->label_text, command->label);
    attach_button(card, button, command);
    button->FitToContent();
    // After fitting, a button wider than one cell takes two and any other takes one. Two is the
    // limit, however long the label is.
    const int16_t span = (button->bounds.right - button->bounds.left) > score_card_object::kCell ? 2 : 1;
    command->third = span;
    // The right edge is recomputed from the span, so the width is a whole number of cells instead
    // of the fitted width. draw_rect is then copied from bounds so that both agree before the
    // layout.
    button->bounds.right = static_cast<int16_t>(button->bounds.left + span * score_card_object::kCell);
    button->draw_rect = button->bounds;
    relayout_card_window(card);
    return button;
}

palette_obj* add_library_button(score_card_object* card, CCustomPalCommand* command)
{
    PixelMapHandle icon = command->GetIcon();
    PixelMapHandle picture = icon != nullptr ? framed_icon(icon) : nullptr;
    if (picture == nullptr) {
        // This function takes over the command. On failure it deletes it, so a caller must not
        // touch the command after a null result.
        delete command;
        return nullptr;
    }
    OktRect rect{};
    pixmap_get_bounds(picture, &rect);
    // The picture starts just below the card's own bounds, one cell margin in from the left and
    // down.
    OktOffsetRect(&rect, static_cast<int16_t>(card->bounds.left + score_card_object::kCellMargin),
                  static_cast<int16_t>(card->bounds.bottom + score_card_object::kCellMargin));
    auto* button = new rect_picture_object(child_count(card), kLibraryButtonFlags, card->owner, &rect,
                                           picture, kUseCommand);
    pstr_copy_to_str63(button->text, command->label);
    attach_button(card, button, command);
    relayout_card_window(card);
    return button;
}

palette_obj* append_menu_command(score_card_object* card, const uint8_t* name, const uint8_t* label,
                                 const uint8_t* command_name)
{
    if (card == nullptr || name == nullptr || label == nullptr || command_name == nullptr)
        return nullptr;
    auto* command = new CCmdMenuCmd(name, label, command_name);
    const uint32_t last = custom_palette_last_cell(card);
    // The last cell comes packed, row in the low 16 bits and column in the high 16, with
    // 0xFFFFFFFF for none. So 0x00020001 puts the new button at row 1, column 3, right after the
    // last one, and an empty card starts at row 0, column 0.
    command->first = last == 0xFFFFFFFF ? 0 : static_cast<int16_t>(last & 0xFFFF);
    command->second = last == 0xFFFFFFFF ? 0 : static_cast<int16_t>(static_cast<int16_t>(last >> 16) + 1);
    return add_menu_command_button(card, command);
}

void add_menu_item_to_custom_palette(DynamicMenu* menu, int16_t item, score_card_object* card)
{
    // Items count from 1 up to and including menu->count, and the items array is indexed by that
    // same number, not by one less.
    if (menu == nullptr || item < 1 || item > menu->count)
        return;
    if (card == nullptr)
        card = new_custom_palette(kTornOffPaletteRect, -1, nullptr, kCustomContentHeight, true);
    const uint8_t* command_name = menu->items[static_cast<size_t>(item)]->command;
    CountedString label{};
    custom_menu_label(menu->menu, item, command_name, label);
    // Lowering the length byte is enough to cut the label: a text of 40 characters is read as its
    // first 31. The shortened text serves as both name and label.
    label[0] = std::min(label[0], kMenuLabelChars);
    palette_obj* button = append_menu_command(card, label, label, command_name);
    // A null button also gives null here, so the state is set only on a button that was really
    // added.
    if (auto* push = dynamic_cast<push_btn_object*>(button)) {
        // Item 0 stands for the menu as a whole, so a disabled menu disables the button even when
        // the item itself is enabled.
        const bool enabled = OktIsMenuItemEnabled(menu->menu, 0) && OktIsMenuItemEnabled(menu->menu, item);
        push->disabled = enabled ? 0 : 1;
        push->words[0] = push->words[1] = push->words[2] = -1;
    }
    refresh_custom_palette_window(card->owner);
}

void custom_menu_label(OktMenuHandle menu, int16_t item, const uint8_t* command_name, uint8_t* label)
{
    struct FixedLabel {
        const char* command;
        int16_t list;
        int16_t index;
    };
    // These four commands take their label from a string list, whatever their menu item reads at
    // the moment; all others use the item's text.
    static constexpr FixedLabel kFixedLabels[] = {
        {"Last Effect", 400, 111}, {"2nd Last Effect", 400, 112}, {"Undo", 1, 68}, {"Redo", 1, 69}};
    char command[256];
    // strcmp needs a terminated string. The buffer holds the longest counted string, 255
    // characters, and its terminator.
    pstr_to_cstr(command_name, command);
    for (const FixedLabel& fixed : kFixedLabels) {
        if (std::strcmp(command, fixed.command) == 0) {
            OktGetIndString(label, fixed.list, fixed.index);
            return;
        }
    }
    OktGetMenuItemText(menu, item, label);
}

void drop_cell_on_custom_palette(OktPoint global, CDropDownListControl* selector, int16_t cell)
{
    // The 0x8000 bit is the sign bit of a 16-bit cell, so negative cells are refused along with
    // those past the end.
    if (selector == nullptr || (cell & 0x8000) != 0 || cell >= selector->cell_count())
        return;
    // A cell that gives no command makes no palette either.
    CCustomPalCommand* command = selector->MakeCommand(cell);
    if (command == nullptr)
        return;
    int16_t row = 0;
    int16_t column = 0;
    score_card_object* card = custom_palette_at(global, &row, &column);
    if (card == nullptr) {
        // The new palette opens around the drop point, 48 pixels above it and 16 to its left, 200
        // wide. A drop at v 300, h 400 gives top 252, left 384 and right 584.
        const OktRect rect = {static_cast<int16_t>(global.v - 48), static_cast<int16_t>(global.h - 16),
                              static_cast<int16_t>(global.v - 48 + kCustomContentHeight),
                              static_cast<int16_t>(global.h - 16 + 200)};
        card = new_custom_palette(rect, -1, nullptr, kCustomContentHeight, true);
        row = 0;
        column = 0;
    }
    if (card == nullptr) {
        // The command still belongs to this function here, so it is deleted; from
        // add_library_button on, that function is responsible for it.
        delete command;
        return;
    }
    // The cell is stored before the button is added, because adding it lays out the card straight
    // away.
    command->first = row;
    command->second = column;
    command->third = 1;
    add_library_button(card, command);
}

score_card_object* custom_palette_at(OktPoint global, int16_t* row, int16_t* column)
{
    for (score_card_object* card : existing_custom_palettes()) {
        OktWindowRecord* window = card->owner != nullptr ? card->owner->window : nullptr;
        // Palettes without a window, or with a hidden one, cannot be hit.
        if (window == nullptr || !window->visible)
            continue;
        const OktPoint local = OktGlobalToLocalIn(window, global);
        // The area tested reaches below the card's bounds by its content height, so a drop on the
        // cells counts as well as one on the bounds themselves.
        const OktRect whole = {card->bounds.top, card->bounds.left,
                               static_cast<int16_t>(card->bounds.bottom + card->content_height),
                               card->bounds.right};
        if (!OktPtInRect(local, &whole))
            continue;
        *row = static_cast<int16_t>((local.v - card->bounds.top - score_card_object::kCellMargin) /
                                    score_card_object::kCell);
        *column = static_cast<int16_t>((local.h - card->bounds.left - score_card_object::kCellMargin) /
                                       score_card_object::kCell);
        // An occupied cell moves the drop to the right along the same row until a free one is
        // found. The INT16_MAX limit keeps the column from overflowing.
        while (*column < INT16_MAX && !custom_cells_free(card, *column, *row, 1))
            ++*column;
        return card;
    }
    // Without a hit, row and column are not written, so the caller's values stand.
    return nullptr;
}
