// shell/delete_services.cpp: the "not available" answers of delete_services.h.
#include "shell/delete_services.h"

bool mask_selection_clearing_available()
{
    return false;
}
// None of these three bodies reads its arguments, so null pointers do no harm here and the color
// has no effect.
void clear_canvas_area(DocumentRecord*, FloaterRecord*, uint32_t) {}
void clear_selected_area_in_floater(DocumentRecord*, FloaterRecord*) {}
void delete_channel_selection(DocumentRecord*, ChannelNode*) {}

bool canvas_selection_deleting_available()
{
    return false;
}
void delete_canvas_selection(DocumentRecord*, FloaterRecord*) {}
