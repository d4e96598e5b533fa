/*
 * Keeps the mask mode in the front document's bytes and publishes it last, once the document
 * already holds the new mode.
 */
#include "raster/selection_services.h"

#include "layers/selection_commands.h"
#include "raster/picture.h"
#include "script/state_binding.h"
#include "shell/front_document.h"

void set_path_mask_visible(uint8_t) {}

void set_mask_mode(int16_t mode)
{
    DocumentRecord* front = front_document();
    if (front == nullptr || mode < kMaskModeOff || mode > kMaskModeOutside)
        return;
    if (mode == kMaskModeOff) {
        // Only the switch is cleared; the selection and the side chosen earlier stay.
        front->draw_limit_on = 0;
    } else {
        front->draw_limit_on = 1;
        front->has_selection = 1;
        front->draw_limit_outside = mode == kMaskModeOutside ? 1 : 0;
        (void)set_marquee_visible(1);
    }
    set_state_value(kMaskModeState, mode, true);
}
