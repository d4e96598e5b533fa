// palettes/palette_layout_services.cpp: no floating records or palette-window
// cursors yet.
#include "palettes/palette_layout_services.h"

#include "shell/alerts.h"

void relayout_floating_record(int16_t /*window_id*/) {}

void set_floating_cards_open(int16_t /*window_id*/, bool /*open*/) {}

void bring_floating_card_forward(score_card_object* /*card*/) {}

void drag_floating_card(score_card_object* /*card*/, const OktEventRecord& /*event*/)
{
    report_not_available("Moving palette cards");
}

void update_palette_menu_mark(int16_t /*palette_number*/) {}

bool palette_card_note(int16_t* /*message*/)
{
    return false;
}

const OktCursor* card_move_cursor()
{
    return nullptr;
}

const OktCursor* card_strip_cursor()
{
    return nullptr;
}

void palette_size_drag(palette_obj* /*object*/, const OktEventRecord& /*event*/)
{
    report_not_available("Resizing palettes");
}
