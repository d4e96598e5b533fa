// layers/floater_transform_commands.cpp: Free Transform, Commit Transform and
// a new transform given as one undo step.
#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_transform.h"
#include "layers/floater_tree.h"
#include "layers/mask_records.h"
#include "layers/selection_state.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "script/dispatch_services.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/toolbox.h"
#include "toolkit/counted_string.h"

namespace {

// The layer adjuster, which shows a pending transform's handles.
constexpr int16_t kTransformTool = 2;

void finish_transform_change(DocumentRecord* document, FloaterRecord* floater)
{
    set_current_floater(document, floater);
    update_dynamic_floaters_above(document, floater);
}

void refresh_after_transform_step()
{
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    update_menus();
}

// Reports true even when free_transform_command turns the floater down or cannot make the new one.
bool run_free_transform(const CommandCall&)
{
    free_transform_command();
    return true;
}

// The outcome of the commit is dropped: the command counts as run even when there was no pending
// transform.
bool run_commit_transform(const CommandCall&)
{
    DocumentRecord* document = front_document();
    if (document != nullptr)
        (void)commit_floater_transform(document->current_floater);
    return true;
}

} // namespace

// A count of 0 becomes 2, one for the earlier holder and one for this use, while a count of 2
// becomes 3. release_transform_source gives the use back through free_floater.
void retain_transform_source(FloaterRecord* source)
{
    if (source == nullptr)
        return;
    // The holder it had before (the tree or an undo record) is counted from the first use on.
    source->use_count = int16_t((source->use_count > 0 ? source->use_count : 1) + 1);
}

void free_transform_command()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    FloaterRecord* f = document->current_floater;
    // A floater that already has a pending transform is turned down, so this command does not
    // stack one transform on another.
    if (f == nullptr || f->transform_kind != kTransformNone || f->type == kFloaterGroup ||
        f->type == kFloaterShape || f->type == kFloaterText)
        return;
    f->selected = 0;
    // Both the identity map and the new floater's rectangle are taken from these bounds, so they
    // are brought up to date first.
    layer_update_bounds(f, 0);
    const FloaterTransform identity =
        identity_floater_transform(int32_t(f->bounds.left) << 16, int32_t(f->bounds.top) << 16);
    // The transformed floater is made before anything changes: when it
    // cannot be, the floater stays where it is and the user is told.
    FloaterRecord* t = new_transformed_floater(f, nullptr, identity, f->mask_in_use, 0);
    if (t == nullptr) {
        alert_message(kAlertOutOfMemory);
        return;
    }
    // Read before f is taken out of the list, so that t can go into the very place f held.
    CircularList* neighbour = f->previous;
    // The deletion is noted only when an undo step could be opened; if either call fails, the
    // branch below unlinks f by hand.
    const bool noted =
        undo_begin_objects(kUndoLabelFreeTransform) != nullptr && undo_note_object_deleted(f, nullptr);
    list_insert_after(neighbour, t);
    if (noted) {
        (void)undo_note_object_added(t, nullptr);
    } else {
        // Without an undo step the transformed floater is the floater's only holder.
        list_unlink(f);
        // Making t raised the count, from 0 to 2 for example. The list's share goes with the
        // unlinking, which leaves 1 for t.
        --f->use_count;
    }
    // The new floater took only pixels, transform and mask from f, so its name and compositing
    // settings are carried over one by one.
    pstr_copy(t->name, f->name);
    t->composite_method = f->composite_method;
    t->depth_method = f->depth_method;
    t->opacity = f->opacity;
    t->feather_on = f->feather_on;
    t->feather_amount = f->feather_amount;
    set_current_floater(document, t);
    set_tool(kTransformTool);
    // The transform's handles are drawn with the view: its rectangle is
    // drawn again with them (the area grows by the handles' reach).
    picture_invalidate_rect(document, t->bounds);
    // Agrees with the mask_in_use of 1 that new_transformed_floater gives t.
    document->current_masking_transparency = 1;
    document->current_masking_inverted = 0;
    update_dynamic_floaters_above(document, t);
    record_free_transform();
    refresh_after_transform_step();
}

bool commit_floater_transform(FloaterRecord* t)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || t == nullptr || t->type != kFloaterImage ||
        t->transform_kind == kTransformNone)
        return false;
    // The copy is made before the undo step is opened, so a failure here leaves the document as it
    // was. It has to bring the transform along, because the render below reads it from c.
    FloaterRecord* c = duplicate_floater(t, &t->bounds);
    if (c == nullptr)
        return false;
    list_insert_after(t, c);
    const bool undoable = undo_begin_objects(kUndoLabelCommitTransform) != nullptr;
    if (undoable)
        (void)undo_note_object_added(c, nullptr);
    // When the undo step holds t, t keeps its transform and can come back still pending. Otherwise
    // t is unlinked now and freed further down.
    const bool kept = undoable && undo_note_object_deleted(t, nullptr);
    if (!kept)
        list_unlink(t);
    update_dynamic_floaters_above(document, c);
    // Has to be set before the render, which reads it; new_transformed_floater starts a pending
    // transform with nearest-neighbour sampling. If no new planes can be made, c keeps the pixels
    // it was copied with.
    c->transform_interpolation = kTransformBilinear;
    (void)render_pending_transform(c);
    // Must follow the render, which needs the source. Clearing the kind is what makes c a plain
    // image floater.
    release_transform_source(c);
    layer_update_bounds(c, 0);
    // A mask shared with the transform source was dropped by release_transform_source, so a mask
    // found here is c's own to resize.
    if (c->layer_mask != nullptr)
        (void)fit_layer_mask_to_bounds(c, document->bounds);
    // Left until c is rendered and has let go of its source, so t stays whole while c is being
    // finished.
    if (!kept)
        free_floater(t);
    finish_transform_change(document, c);
    record_commit_transform();
    refresh_after_transform_step();
    return true;
}

void apply_set_transform(const FloaterTransform& transform, uint8_t retain, int16_t interpolation)
{
    DocumentRecord* document = front_document();
    FloaterRecord* f = document != nullptr ? document->current_floater : nullptr;
    if (!floater_has_pending_transform(f))
        return;
    // The old transform has to be noted before the next lines overwrite it. Without an undo step
    // the change is still made.
    if (undo_begin_objects(kUndoLabelSetTransform) != nullptr)
        (void)undo_note_transform_state(f);
    f->transform = transform;
    f->transform_retain_mask = retain;
    // Called once while f has its old pixels and bounds and again after the render, since the
    // render can move the bounds.
    update_dynamic_floaters_above(document, f);
    f->mask_in_use = 1;
    f->transform_interpolation = interpolation;
    (void)render_pending_transform(f);
    update_dynamic_floaters_above(document, f);
}

// The run_ wrappers are bound because a command routine takes a CommandCall; both ignore it and
// work on the front document.
void bind_floater_transform_commands()
{
    bind_command_routine("free_transform_command", run_free_transform);
    bind_command_routine("commit_floater_transform", run_commit_transform);
}
