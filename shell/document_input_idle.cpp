// shell/document_input_idle.cpp: the tracking operations of a document
// window while the button is held and at its release.
#include "brush/brush_tool.h"
#include "color/dropper.h"
#include "layers/magic_wand.h"
#include "layers/paint_bucket.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/document_input.h"
#include "shell/document_input_internal.h"
#include "shell/grabber.h"
#include "shell/input_services.h"
#include "shell/window_object.h"

namespace {

// A tracking operation that ends itself when the button is found up during
// an idle step: the event becomes the release and the tracking byte is
// cleared.
void end_on_release(WindowObject* object, OktEventRecord* event, void (*end)())
{
    event->what = kOktMouseUp;
    end();
    set_tracking_byte(object, false);
}

void end_grabbing()
{
    grabber_end();
}

void end_path_tracking()
{
    path_tool_idle();
    path_tool_tracking = 0;
}

} // namespace

bool interaction_in_progress()
{
    return dropper_tracking || brush_tracking || path_tool_tracking || bucket_fill_pending || wand_tracking;
}

int16_t document_idle(WindowObject* object, OktEventRecord* event)
{
    if (grabber_active()) {
        if (OktStillDown())
            grabber_track();
        else
            end_on_release(object, event, end_grabbing);
    } else if (dropper_tracking) {
        // A release that never reached the window must not leave it picking
        // (and ignoring every later click): the pick ends as the grabber does.
        if (OktStillDown())
            dropper_track();
        else
            end_on_release(object, event, dropper_mouse_up);
    } else if (brush_tracking) {
        brush_tool_track_mouse();
    } else if (path_tool_tracking) {
        path_tool_update_cursor();
    } else if (bucket_fill_pending) {
        if (OktStillDown())
            paint_bucket_idle_feedback(event);
        else
            end_on_release(object, event, finish_pending_bucket_fill);
    } else if (wand_tracking) {
        magic_wand_idle_feedback(event);
    } else if (clone_source_point_drag) {
        drag_clone_source_point();
    } else if (clone_destination_point_drag) {
        drag_clone_destination_point();
    }
    return 0;
}

void document_mouse_up(WindowObject* object, OktEventRecord* event)
{
    DocumentRecord* document = static_cast<DocumentWindowObject*>(object)->document;
    if (document != nullptr && document->brush_creator_canvas && document->brush_creator_handler != nullptr) {
        const OktPoint global = event->where;
        event->where = OktGlobalToLocalIn(object->window, global);
        brush_creator_handler_mouse_up(document->brush_creator_handler, event);
        event->where = global;
    }
    if (object->wants_idle && brush_creator_tracker_exists())
        track_current_variant();
    if (grabber_active())
        end_grabbing();
    else if (dropper_tracking)
        dropper_mouse_up();
    else if (brush_tracking)
        brush_tool_track_until_release();
    else if (path_tool_tracking)
        end_path_tracking();
    else if (bucket_fill_pending)
        finish_pending_bucket_fill();
    else if (wand_tracking)
        magic_wand_mouse_up(event);
    else if (clone_source_point_drag)
        end_clone_source_point_drag();
    else if (clone_destination_point_drag)
        end_clone_destination_point_drag();
    set_tracking_byte(object, false);
}
