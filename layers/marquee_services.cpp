#include "layers/marquee_services.h"

void render_paths_into_selection(DocumentRecord*, const OktRect*, int16_t) {}

void clear_paths(DocumentRecord*) {}

bool document_window_full_screen()
{
    return false;
}
