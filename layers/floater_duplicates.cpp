// Duplicating the selected floaters in place, each copy right after the
// floater it copies, as one undo step.
#include "layers/floater_picking.h"

#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "platform/okt_cursors.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"
#include "toolkit/user_abort.h"

namespace {

struct DuplicationRun {
    bool failed = false;
};

// Visitor for each selected floater; after a failure or the user's cancel the visit still runs to
// its end, but the floaters left are passed over.
void duplicate_one(FloaterRecord* floater, void* context)
{
    auto* run = static_cast<DuplicationRun*>(context);
    if (!run->failed && !user_cancelled)
        run->failed = !duplicate_floater_in_place(floater);
}

} // namespace

bool duplicate_floater_in_place(FloaterRecord* floater)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || floater == nullptr)
        return false;
    // The floater's own bounds as destination keep the copy in the same place: the children of a
    // group are shifted by the difference of the two corners, here 0 and 0.
    FloaterRecord* copy = duplicate_floater(floater, &floater->bounds);
    if (copy == nullptr)
        return false;
    list_insert_after(floater, copy);
    (void)undo_note_object_added(copy, nullptr);
    update_dynamic_floaters_above(document, copy);
    // The selection passes to the copy; the current floater and the selection rectangles follow
    // only when the source was the current one.
    floater->selected = 0;
    copy->selected = 1;
    if (document->current_floater == floater) {
        set_current_floater(document, copy);
        document->selection_rect = copy->bounds;
        document->selection_window_rect = picture_rect_to_window_clip(*document, &copy->bounds);
    }
    return true;
}

bool duplicate_selected_floaters_step()
{
    DocumentRecord* document = front_document();
    OktSetCursor(OktGetCursor(kOktWatchCursor));
    (void)undo_begin_objects(kUndoLabelDuplicate);
    // The flag is shared and may still be set from earlier; left so, duplicate_one would skip
    // every floater.
    user_cancelled = 0;
    DuplicationRun run;
    // The visit reads each next node before the copy goes in after the
    // floater, so no copy is copied again.
    for_each_selected_floater(duplicate_one, &run);
    OktSetCursor(OktGetCursor(kOktArrowCursor));
    if (user_cancelled) {
        (void)undo_perform(1);
        return false;
    }
    // A failed copy leaves the ones before it in the document, so the change is marked even when
    // the result is false.
    set_picture_changed(&document->changed, &kPictureChanged);
    return !run.failed;
}

void duplicate_selected_floaters()
{
    DocumentRecord* document = front_document();
    if (!doc_has_current_floater(document))
        return;
    const bool done = duplicate_selected_floaters_step();
    rebuild_channel_list();
    refresh_layer_palettes();
    refresh_floater_list_rows();
    if (done)
        record_floating_duplicate_selection();
}
