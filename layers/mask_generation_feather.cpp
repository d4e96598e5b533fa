// layers/mask_generation_feather.cpp: Feather Mask and Feather Select.
#include "layers/mask_generation_internal.h"

#include "effects/area_filter.h"

#include "layers/channel_list.h"
#include "layers/marquee_services.h"
#include "layers/selection_marquee.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shapes/vector/selection_display.h"
#include "shell/front_document.h"
#include "toolkit/user_abort.h"

namespace {

void mark_feather_target_changed(DocumentRecord* document)
{
    const uint8_t changed = kPictureChanged;
    set_picture_changed(&document->changed, &changed);
}

// A filter that stopped: a cancel undoes its step, anything else closes it.
bool filtered(bool done)
{
    // On success the step stays open, because the caller still has work to do under it and closes
    // it itself.
    if (done)
        return true;
    if (user_cancelled != 0)
        (void)undo_perform(1);
    else
        undo_close_step();
    // Cleared only after the test above has read it, so that the next command does not take this
    // cancel for its own.
    user_cancelled = 0;
    return false;
}

} // namespace

void feather_current_channel(uint8_t non_interactive, uint8_t selection)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    feather_channel(document->current_channel, non_interactive, selection);
}

// Softens the selection first when asked to, then the current mask if there is one. Declining the
// radius returns before an undo step is opened.
void feather_channel(ChannelNode*, uint8_t non_interactive, uint8_t selection)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    if (!non_interactive && !ask_feather_radius(&feather_radius, selection))
        return;
    const bool on_mask = current_channel_is_mask(document);
    const OktRect picture{0, 0, document->height, document->width};
    if (selection) {
        // The step keeps what the filter may soften, beyond the selection's bounds.
        OktRect area = document->marquee_bounds;
        // The step must be opened on the wider reach before the filter runs, since softened edges
        // spread outside the marquee bounds.
        const OktRect reach = area_filter_reach(area, feather_radius, document->height, document->width);
        if (!undo_begin_canvas_with_paths(document, &reach, kTokenFeather))
            return;
        clear_paths(document);
        if (!filtered(area_filter_into_selection(&area, feather_radius, document, 0, 0)))
            return;
        // A softened selection is no longer exactly its rectangle. selection_is_shaped tests this
        // flag to decide whether new mask values are mixed through the selection.
        document->rect_selection = 0;
        picture_invalidate_rect(document, picture);
        update_selection_marquee(&area);
        mark_feather_target_changed(document);
        // With a mask current, control goes on to soften it too, so closing and recording wait
        // until the end and the feather is recorded once.
        if (!on_mask) {
            undo_close_step();
            record_feather(1);
            return;
        }
    }
    if (!on_mask)
        return;
    if (!undo_begin_canvas_area_ex(document, &picture, 1, kTokenFeather))
        return;
    OktRect softened = picture;
    if (!filtered(area_filter_mask(document, &softened, feather_radius)))
        return;
    undo_close_step();
    mark_feather_target_changed(document);
    picture_invalidate_rect(document, picture);
    record_feather(selection);
}
