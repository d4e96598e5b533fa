// shapes/vector/shape_selection.cpp: shapes turned into paths, and paths
// into the selection: the rectangle and oval selections, Select All and
// Make Selection.
#include <cstring>

#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_tree.h"
#include "layers/selection_commands.h"
#include "layers/selection_marquee.h"
#include "layers/selection_state.h"
#include "layers/shape_floater.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "shapes/paths/path_curves.h"
#include "shapes/paths/path_mask.h"
#include "shapes/paths/path_record.h"
#include "shapes/paths/path_services.h"
#include "shapes/paths/stroke_outline.h"
#include "shapes/vector/selection_display.h"
#include "shapes/vector/shape_render.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

namespace {

// One outline (no children) as a path with its control points and polygon.
PathRecord* outline_to_path(ShapeRecord* shape)
{
    // An outline without points still yields a path, with flags, name and opacity but no control
    // points, so null means that memory ran out.
    PathRecord* path = new_path_record();
    if (path == nullptr)
        return nullptr;
    path->flags = kPathSelected | kPathControlPoints | kPathActive | kPathBezierClosed;
    if (!(shape->flags & kShapeEvenOddFill))
        path->flags |= kPathWinding;
    path->opacity = 65535;
    set_path_name(path, shape->name);
    const ShapePoint* points = shape_points(shape);
    const int32_t n = points ? shape->point_count : 0;
    if (n > 0) {
        // The lock spans the allocation and the copy, because points is a raw pointer into the
        // shape's own block.
        const bool locked = lock_shape(shape);
        // One entry more than the points is allocated, so that the last segment finds its end
        // without wrapping. Four points make five entries, control[4] repeating control[0], while
        // control_count stays 4.
        path->control_points = OktNewHandle(int32_t(size_t(n + 1) * sizeof(PathControlPoint)));
        if (path->control_points != nullptr) {
            auto* control = reinterpret_cast<PathControlPoint*>(*path->control_points);
            for (int32_t i = 0; i < n; ++i)
                control[i] = {int32_t(points[i].flags), points[i].anchor, points[i].first_control,
                              points[i].second_control}; // the first seven words
            control[n] = control[0];
            path->control_count = int16_t(n);
        }
        unlock_shape(shape, locked);
        // The test waits until the shape is unlocked, so the failing way out does not leave it
        // locked.
        if (path->control_points == nullptr) {
            free_path(path);
            return nullptr;
        }
        (void)flatten_path_curves(path);
    }
    return path;
}

// The shape's own outline becomes the root and its direct child shapes become the root's children.
// It is all or nothing: one child that cannot be converted gives up the whole path.
PathRecord* fill_outline_to_path(ShapeRecord* shape)
{
    PathRecord* path = outline_to_path(shape);
    if (path == nullptr)
        return nullptr;
    CircularList* head = &shape->floaters;
    bool children = false;
    for (CircularList* node = head->next; node != head; node = node->next) {
        auto* child = static_cast<FloaterRecord*>(node);
        if (child->type != kFloaterShape)
            continue;
        PathRecord* hole = outline_to_path(static_cast<ShapeRecord*>(child));
        if (hole == nullptr) {
            free_path(path);
            return nullptr;
        }
        // The list is circular, so inserting after the head's previous node appends, and the paths
        // keep the order of the child shapes.
        list_insert_after(path->children.previous, hole);
        children = true;
    }
    // Orienting is left until the children are linked, since it works on the tree as a whole; a
    // lone outline keeps its direction.
    if (children)
        (void)orient_path_tree(path, 0);
    return path;
}

} // namespace

// A pass other than the fill is taken as the stroke. Bounds are computed last, once the children
// are in place, and the caller owns the result.
PathRecord* shape_to_path(ShapeRecord* shape, int16_t pass)
{
    PathRecord* path = pass == kShapePassFill ? fill_outline_to_path(shape) : stroke_to_path(shape);
    if (path != nullptr)
        compute_path_bounds(path);
    return path;
}

bool shape_to_selection_path(ShapeRecord* shape, int16_t mode, bool keep, bool record)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    // The path is made before anything is changed, so a failure here leaves the shape, the marquee
    // and the selection as they were.
    PathRecord* path = shape_to_path(shape, kShapePassFill);
    if (path == nullptr)
        return false;
    path->flags |= kPathSelected;
    if (mode == 2)
        path->flags |= kPathInverted;
    // The incremental path selection is not recorded yet: `record` asks for nothing.
    (void)record;
    if (mode == 0)
        clear_marquee();
    // The shape's bounds are read here because the next step gives the shape to undo or frees it;
    // it must not be touched after that.
    picture_invalidate_rect(document, shape->bounds);
    if (keep)
        (void)undo_note_object_deleted(shape, nullptr);
    else
        free_shape_floater(shape);
    if (!document->selection_from_paths) {
        // The selection is shown by its marquee: the path goes into the mask now.
        OktRect changed{};
        rasterize_path(document, path, nullptr, &changed);
        // A path that changed no pixels leaves an empty rectangle, and the marquee is then not
        // traced again.
        if (changed.bottom > changed.top && changed.right > changed.left)
            update_selection_marquee(&changed);
        // The mask now holds the result and the path was never linked into the document, so it is
        // freed here.
        free_path(path);
    } else {
        // The document's list takes the path over. It has to be linked before the display is
        // updated, which rebuilds the mask from that list.
        list_insert_after(document->paths.previous, path);
        update_selection_display();
    }
    document->has_selection = 1;
    document->rect_selection = 0;
    update_menus();
    return true;
}

namespace {

// Carried through the walk over the selected layers as its untyped context; left_a_shape decides
// whether the alert is shown at the end.
struct MakeSelection {
    DocumentRecord* document = nullptr;
    bool left_a_shape = false;
};

void convert_selected_shape(FloaterRecord* floater, void* context)
{
    auto& state = *static_cast<MakeSelection*>(context);
    if (floater->type != kFloaterShape)
        return;
    auto* shape = static_cast<ShapeRecord*>(floater);
    // An open shape is refused before a path is made. It and a closed shape whose conversion fails
    // are both left in the document and reported through left_a_shape.
    PathRecord* path = (shape->flags & kShapeOpenPath) ? nullptr : shape_to_path(shape, kShapePassFill);
    if (path == nullptr) {
        state.left_a_shape = true;
        return;
    }
    path->flags |= kPathSelected;
    list_insert_after(state.document->paths.previous, path);
    picture_invalidate_rect(state.document, shape->bounds);
    (void)undo_note_object_deleted(shape, nullptr);
}

} // namespace

bool make_selection()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    // The earlier recording state is kept and put back near the end. There is no return in
    // between, so a new early exit would have to restore it too.
    const uint8_t recording = suppress_recording();
    // One undo step brings the shapes back and the paths as they were.
    if (undo_begin_objects(kLabelMakeSelection) != nullptr)
        (void)undo_keep_paths(document);
    clear_marquee();
    (void)set_marquee_visible(0); // the path outlines, hidden while the shapes go
    MakeSelection state{document, false};
    // Conversion just collects paths in the document's list; the mask is built from them once, by
    // update_selection_display below.
    for_each_selected_floater(convert_selected_shape, &state);
    show_path_outlines();
    rebuild_channel_list();
    set_current_floater(document, nullptr);
    document->has_selection = 0;
    // Cleared before the display is updated, which would otherwise copy the new marquee bounds
    // into selection_rect.
    document->rect_selection = 0;
    (void)set_marquee_visible(1);
    set_mask_mode(kMaskModeOutside);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    document->selection_from_paths = 1;
    update_selection_display();
    update_menus();
    undo_close_step();
    set_recording_suppressed(recording);
    // The alert waits until the undo step is closed and recording is restored. Shapes left behind
    // do not make the command fail.
    if (state.left_a_shape)
        alert_message(kAlertShapesNotConverted);
    // Recording convert_to_selection waits for the selection-path notation.
    return true;
}

// Rebuilds the mask from all the document's paths instead of adding the latest one, so callers
// change the path list first and then call this.
void update_selection_display()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // The old marquee bounds are cleared and invalidated before the marquee is updated, or pixels
    // selected earlier would stay in the mask outside the new outline.
    clear_selection_mask_rect(document, document->marquee_bounds);
    picture_invalidate_rect(document, document->marquee_bounds);
    document->selection_from_paths = 0;
    OktRect changed{};
    make_selection_from_paths(document, &document->paths, &changed);
    // The outline is traced again over the old bounds and the new ones.
    update_selection_marquee(&changed);
    if (document->rect_selection)
        document->selection_rect = document->marquee_bounds;
    // The flag is down while the mask and marquee are rebuilt and raised again here, whatever it
    // was on entry.
    document->selection_from_paths = 1;
    document->marquee_traced = 0;
    document->changed = 1;
    picture_invalidate_rect(document, document->marquee_bounds);
}

void render_paths_into_selection(DocumentRecord* document, const OktRect* rect, int16_t mode)
{
    if (document == nullptr)
        return;
    // Mode 0 starts from a cleared area, other modes draw over the mask as it stands. The
    // rectangle limits the clearing and not the paths drawn afterwards; null clears the whole
    // canvas.
    if (mode == 0) {
        const OktRect canvas{0, 0, document->height, document->width};
        clear_selection_mask_rect(document, rect != nullptr ? *rect : canvas);
    }
    OktRect changed{};
    make_selection_from_paths(document, &document->paths, &changed);
}

void clear_paths(DocumentRecord* document)
{
    // The mask and marquee are not touched, so a caller that wants them to follow must update them
    // itself.
    if (document != nullptr)
        free_path_list(&document->paths);
}

// Searches depth first and stops at the first selected path. The child list must be linked, since
// an empty one is a head pointing to itself, not null.
bool path_tree_is_selected(const PathRecord* path)
{
    if (path->flags & kPathSelected)
        return true;
    const CircularList* head = &path->children;
    for (const CircularList* node = head->next; node != head; node = node->next)
        if (path_tree_is_selected(as_path(node)))
            return true;
    return false;
}
