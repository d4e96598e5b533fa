// Trimming and expanding the current floater, and rebuilding a floater's
// mask from its paths.
#include "layers/canvas_size.h"
#include "layers/floater_arrangement.h"
#include "layers/floater_picking.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/selection_services.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "shapes/paths/path_record.h"
#include "shapes/vector/selection_display.h"
#include "shell/alerts.h"
#include "shell/front_document.h"

namespace {

// A path of the floater's own list (path groups searched) selected for editing.
bool has_frisket_path(FloaterRecord* floater)
{
    CircularList* head = &floater->paths;
    if (list_is_empty(head))
        return false;
    for (CircularList* node = head->next; node != head; node = node->next)
        if (path_tree_is_selected(as_path(node)))
            return true;
    return false;
}

} // namespace

void trim_floater()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->current_floater == nullptr ||
        document->current_floater->type == kFloaterShape)
        return;
    if (!undo_begin(document, UNDO_CANVAS_SIZE, kTokenTrim)) {
        alert_message(kAlertTrimNoUndo);
        return;
    }
    if (!trim_floater_tree(document->current_floater)) {
        // Nothing was trimmed: the step would only take back nothing.
        undo_record_free(document->undo_list.next);
        return;
    }
    record_trim_token();
}

void expand_floater()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->current_floater == nullptr)
        return;
    if (!change_canvas_size(true, 0, 0, 0, 0))
        return;
    set_picture_changed(&document->changed, &kPictureChanged);
    publish_selected_floaters_bounds(false);
}

void restore_floater_frisket(FloaterRecord* floater)
{
    if (floater == nullptr)
        return;
    if (!has_frisket_path(floater)) {
        alert_message(kAlertNoFrisketPath);
        return;
    }
    // Rendering paths into a mask belongs to the path code.
    report_not_available("Restore Mask From Paths");
}
