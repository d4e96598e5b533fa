// The shift-drag that moves a button within its custom-palette card or
// takes it out of the card.
#include "palettes/button_internal.h"

#include "palettes/custom_palettes.h"
#include "palettes/custom_palettes_internal.h"
#include "palettes/score_card_object.h"
#include "platform/okt_events.h"
#include "platform/okt_windows.h"
#include "script/palette_commands.h"
#include "shell/drag_outline.h"

using Zemra::Lumarti::Commands::CCustomPalCommand;

namespace {

// The outline starts once the mouse leaves the 10-pixel square around the click.
constexpr int16_t kCustomDragSlopHalf = 5;
// The card's cell grid: a 10-pixel margin, then cells 44 pixels apart.
constexpr int16_t kCustomCardMargin = 10;
constexpr int16_t kCustomCellPitch = 44;

void invalidate_custom_card(const palette_obj& object, const OktRect& rect)
{
    OktWindowRecord* window = object.OwnerWindow();
    if (window == nullptr)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(window);
    OktInvalRect(&rect);
    OktSetPort(saved);
}

void place_in_custom_card(score_card_object& card, CCustomPalCommand* command, OktPoint drop)
{
    // Out of its cell first, so that its own cell counts as free.
    command->first = -1;
    command->second = -1;
    const auto row =
        static_cast<int16_t>((drop.v - card.draw_rect.top - kCustomCardMargin) / kCustomCellPitch);
    auto column = static_cast<int16_t>((drop.h - card.draw_rect.left - kCustomCardMargin) / kCustomCellPitch);
    while (column < INT16_MAX && !custom_cells_free(&card, column, row, 1))
        ++column;
    command->first = row;
    command->second = column;
    card.LayOut();
    invalidate_custom_card(card, card.draw_rect);
}

} // namespace

CustomClick custom_button_click(palette_obj& button, const OktEventRecord& event)
{
    CCustomPalCommand* command = custom_palette_command(&button);
    score_card_object* card = button.container;
    if (command == nullptr || card == nullptr)
        return CustomClick::kOrdinary;
    if (plugin_dialog_mode)
        return CustomClick::kHandled;
    if ((event.modifiers & kOktShiftKey) == 0)
        return CustomClick::kOrdinary;
    set_button_port(button);
    OktPoint start = event.where;
    OktGlobalToLocal(&start);
    OktPoint offset{};
    if (!drag_outline_rect_at(button.draw_rect, start, kCustomDragSlopHalf, &offset, nullptr))
        return CustomClick::kShiftNotDragged;
    invalidate_custom_card(*card, card->draw_rect);
    const OktPoint drop{static_cast<int16_t>(start.v + offset.v), static_cast<int16_t>(start.h + offset.h)};
    if (OktPtInRect(drop, &card->draw_rect))
        place_in_custom_card(*card, command, drop);
    else
        remove_custom_palette_button(&button);
    return CustomClick::kHandled;
}
