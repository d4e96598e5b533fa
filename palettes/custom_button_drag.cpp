// The shift-drag that moves a button within its custom-palette card or
// takes it out of the card.
#include "palettes/button_internal.h"

#include "palettes/custom_palette_services.h"
#include "palettes/score_card_object.h"
#include "platform/okt_events.h"
#include "platform/okt_windows.h"
#include "script/command_binding.h"
#include "script/state_binding.h"
#include "shell/drag_outline.h"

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
    set_custom_command_cell(command, -1, -1);
    const auto row =
        static_cast<int16_t>((drop.v - card.draw_rect.top - kCustomCardMargin) / kCustomCellPitch);
    auto column = static_cast<int16_t>((drop.h - card.draw_rect.left - kCustomCardMargin) / kCustomCellPitch);
    while (column < INT16_MAX && !custom_cells_free(&card, column, row, 1))
        ++column;
    set_custom_command_cell(command, row, column);
    relayout_custom_card(&card);
    invalidate_custom_card(card, card.draw_rect);
}

void remove_from_custom_card(palette_obj& button, CCustomPalCommand* command)
{
    button.unlink();
    if (hot_object() == &button)
        set_hot_object(nullptr);
    if (const uint8_t* menu_command = custom_menu_command_name(command)) {
        command_binding_by_name(kUnbindCommand, nullptr, 0, &button, menu_command, nullptr);
        bind_state_object_by_name(false, menu_command, &button);
    }
    delete &button; // and its command with it
}

} // namespace

CustomClick custom_button_click(palette_obj& button, const OktEventRecord& event)
{
    CCustomPalCommand* command = custom_palette_command(button.attached_object);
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
        remove_from_custom_card(button, command);
    return CustomClick::kHandled;
}
