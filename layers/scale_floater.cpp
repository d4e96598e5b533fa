// layers/scale_floater.cpp: the Scale command, the scaling of the selected
// floaters about one centre, and the resized copy of an image floater made
// through the row resampler.
#include "layers/scale_floater.h"

#include <algorithm>
#include <cmath>

#include "brush/brushtool_services.h"
#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_groups.h"
#include "layers/floater_transform.h"
#include "layers/floater_tree.h"
#include "layers/operation_scope.h"
#include "layers/selection_floating.h"
#include "layers/selection_state.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/resample_rows.h"
#include "raster/resize_image.h"
#include "raster/row_buffer.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_record.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/progress.h"
#include "toolkit/circular_list.h"

// Scales floaters by the percentages in g_scale_percent, pixels through the cubic row resampler
// and shapes point by point. scale_selection_command makes sure there is a floater to work on and
// opens the dialog, while apply_scale_to_selected turns the percentages into 16.16 factors, picks
// the centre and opens one undo step around the whole selection. Image floaters are not changed in
// place: resize_image_floater builds a resized copy and scale_image_floater swaps it into the
// list, recursing through groups. Shapes keep their records and have their points moved. Both
// branches read g_scale_centre, so its factors and position must be set before any floater is
// visited.
ScalePercent g_scale_percent;
// x and y are a 16.16 position in document coordinates; fx and fy are 16.16 factors, 0x10000
// meaning 100 percent.
ScaleCentre g_scale_centre;

namespace {

// Black with a top byte of 255, which is full transparency here, so whatever the resampled rows do
// not reach in a new layer shows nothing.
constexpr uint32_t kScaleTransparent = 0xFF000000u;

// Floaters that must become plain image floaters before they are scaled.
bool scale_needs_commit(const FloaterRecord* floater)
{
    switch (floater->type) {
    case kFloaterPlugin:
    case kFloaterText:
    case kFloaterLiquidInk:
    case kFloaterWaterColor:
        return true;
    default:
        // Types not listed above, plain images included, need the commit only while a transform is
        // still pending on them.
        return floater_has_pending_transform(floater);
    }
}

// Rounds to the nearest 16.16 step: 50 gives 32768.5, cut to 0x8000. A percentage that is not
// finite, is negative or does not fit in 31 bits falls back to 0x10000, which leaves the size
// unchanged.
OktFixed percent_to_fixed(float percent)
{
    const double f = double(percent) * 0.01 * 65536.0 + 0.5;
    if (!std::isfinite(f) || f < 0.0 || f > 2147483647.0)
        return 0x10000;
    return OktFixed(f);
}

// The destination of a resampled plane: each row is put across the grid's
// whole width (the grid's fill beside the resampled part), so that every
// tile row the rows cover from its start is claimed without being filled
// first.
struct ClaimingRowSink {
    TileGrid* grid = nullptr;
    int16_t first_row = 0, rows = 0, first_column = 0, columns = 0, grid_width = 0;
    // Rows received so far; it gives both the next plane row and the progress.
    int16_t count = 0;
    uint32_t* wide = nullptr; // grid_width elements
    float progress_start = 0.0f, progress_step = 0.0f;
};

// Row sink for resample_rows. It relies on rows arriving from top to bottom, since the row number
// comes from the count and not from the caller.
int16_t put_claimed_row(void* context, const uint32_t* row)
{
    auto& c = *static_cast<ClaimingRowSink*>(context);
    const int16_t y = int16_t(c.first_row + c.count);
    // A band is claimed only when a row opens a tile row. If first_row lies inside a tile, the
    // rows up to the next multiple of kTileSide are put without a claim. The last band is
    // shortened to the rows that remain.
    if (y % kTileSide == 0)
        (void)tile_grid_claim_band(c.grid, y, c.grid_width,
                                   int16_t(std::min<int32_t>(kTileSide, c.first_row + c.rows - y)));
    // Only the resampled columns are overwritten; the elements on either side keep the grid fill
    // that resample_plane put there once.
    std::copy(row, row + c.columns, c.wide + c.first_column);
    (void)tile_grid_put_row(c.grid, y, 0, c.grid_width, c.wide);
    ++c.count;
    const double reached = std::clamp(double(c.count) * c.progress_step + c.progress_start, 0.0, 1.0);
    // The progress call's answer is passed back as the sink's result, so the user's wish to stop
    // can reach the resampler.
    return progress_update(uint16_t(std::trunc(reached * 65535.0 + 0.5)), 1) ? 1 : 0;
}

// Resamples one plane of `from` over `area` (document coordinates) into
// `to` over `target`.
bool resample_plane(FloaterRecord* from, TileGrid* from_grid, const OktRect& area, FloaterRecord* to,
                    TileGrid* to_grid, const OktRect& target, float progress_start, float progress_span)
{
    // Both rectangles are in document coordinates; subtracting each floater's h and v below turns
    // them into positions in its own planes.
    const int16_t rows = int16_t(area.bottom - area.top), columns = int16_t(area.right - area.left);
    const int16_t new_rows = int16_t(target.bottom - target.top),
                  new_columns = int16_t(target.right - target.left);
    ResizeRowContext source;
    source.grid = from_grid;
    source.rows = rows;
    source.width = columns;
    source.first_column = int16_t(area.left - from->h);
    source.first_row = int16_t(area.top - from->v);
    // Narrow rows go in as they are: putting them across the whole width
    // would write more than claiming saves.
    ResizeRowContext narrow;
    narrow.grid = to_grid;
    narrow.rows = new_rows;
    narrow.width = new_columns;
    narrow.first_column = int16_t(target.left - to->h);
    narrow.first_row = int16_t(target.top - to->v);
    narrow.progress_start = progress_start;
    narrow.progress_step = new_rows > 0 ? progress_span / float(new_rows) : 0.0f;
    // Whole-width rows are used when the resampled part fills at least half of the grid: in a grid
    // 300 wide, 150 columns are claimed and 149 go in as narrow rows.
    const bool claim = 2 * int32_t(new_columns) >= to->width;
    // Without claiming, a single element is still allocated, so the null test below means only
    // that memory ran short.
    RowBuffer<uint32_t> wide(claim ? std::max<int32_t>(to->width, 1) : 1);
    if (!wide)
        return false;
    std::fill(wide.get(), wide.get() + (claim ? to->width : 1), to_grid->fill);
    ClaimingRowSink sink;
    sink.grid = to_grid;
    sink.rows = new_rows;
    sink.columns = new_columns;
    sink.grid_width = to->width;
    sink.wide = wide.get();
    sink.first_column = int16_t(target.left - to->h);
    sink.first_row = int16_t(target.top - to->v);
    sink.progress_start = progress_start;
    sink.progress_step = new_rows > 0 ? progress_span / float(new_rows) : 0.0f;
    ResampleRequest request;
    request.cubic = 1;
    request.source_height = rows;
    request.source_width = columns;
    request.destination_height = new_rows;
    request.destination_width = new_columns;
    request.source = resize_read_plane_row;
    // The request holds plain pointers to source, sink, narrow and wide, all of which live on this
    // stack frame; resample_rows has to finish with them before returning.
    request.source_context = &source;
    request.sink = claim ? put_claimed_row : resize_write_plane_row;
    request.sink_context = claim ? static_cast<void*>(&sink) : static_cast<void*>(&narrow);
    request.cancel = 1;
    request.element_type = int16_t(from_grid->element_type);
    // The value limits come from the source plane, as cubic weights can overshoot the range of the
    // samples they combine.
    request.low = from_grid->range_min;
    request.high = from_grid->range_max;
    return resample_rows(request) == kResampleDone;
}

// Gives up the half-made copy, if there is one, shows the alert and returns null, so that a caller
// can end with a single return statement.
FloaterRecord* fail_resize(FloaterRecord* made, int16_t alert)
{
    if (made != nullptr)
        release_floater(made);
    (void)alert_message(alert);
    return nullptr;
}

// The centre of a floater's integer bounds in 16.16.
FixedPoint bounds_centre(const OktRect& r)
{
    // Multiplying before halving keeps the half pixel: left 10 and right 21 give 31 x 32768 =
    // 1015808, which is 15.5 in 16.16.
    return FixedPoint{int32_t((int32_t(r.left) + r.right) * 65536 / 2),
                      int32_t((int32_t(r.top) + r.bottom) * 65536 / 2)};
}

// The result is dropped, so one child that cannot be scaled does not stop its siblings.
void scale_child(FloaterRecord* child, void* context)
{
    (void)scale_image_floater(static_cast<DocumentRecord*>(context), child);
}

void scale_selected_visit(FloaterRecord* floater, void* context)
{
    (void)scale_image_floater(static_cast<DocumentRecord*>(context), floater);
}

// The sum of the selected shapes' and groups' centres, in pixels: a shape's
// from its 16.16 bounds, a group's from its integer bounds.
struct ShapeCentres {
    double x = 0, y = 0;
    int32_t count = 0;
};

void add_shape_centre(FloaterRecord* floater, void* context)
{
    auto* sum = static_cast<ShapeCentres*>(context);
    if (floater->type == kFloaterShape) {
        // The extent is 16.16, so it is divided down to pixels to match the group branch: edges
        // 65536 and 196608 give a centre of 2.0.
        const IntRect& e = static_cast<const ShapeRecord*>(floater)->extent;
        sum->x += (double(e.left) + e.right) / 2 / 65536;
        sum->y += (double(e.top) + e.bottom) / 2 / 65536;
    } else if (floater->type == kFloaterGroup) {
        sum->x += (double(floater->bounds.left) + floater->bounds.right) / 2;
        sum->y += (double(floater->bounds.top) + floater->bounds.bottom) / 2;
    } else {
        // Other types leave before the count is raised and so do not pull the mean.
        return;
    }
    ++sum->count;
}

void scale_shape_point(FixedPoint* point)
{
    scale_point_about_centre(&point->x, &point->y);
}

// The dynamic floaters above are updated on both sides of the transform, once while the shape has
// its old geometry and once with the new.
void scale_shape_visit(FloaterRecord* floater, void* context)
{
    auto* document = static_cast<DocumentRecord*>(context);
    update_dynamic_floaters_above(document, floater);
    transform_shape_tree(floater, scale_shape_point);
    update_dynamic_floaters_above(document, floater);
}

// Scales the selected shapes point by point about the mean of their centres.
bool scale_selected_shapes(DocumentRecord* document)
{
    // Each shape or group weighs the same whatever its size: centres at 10 and 30 give 20, stored
    // as 1310720. Only x and y are set here; the factors must already be in place.
    ShapeCentres sum;
    for_each_selected_floater(add_shape_centre, &sum);
    // Leaves before the division by the count and before an undo step is opened.
    if (sum.count == 0)
        return false;
    g_scale_centre.x = int32_t(std::lround(sum.x / sum.count * 65536));
    g_scale_centre.y = int32_t(std::lround(sum.y / sum.count * 65536));
    if (undo_begin_objects(kScaleUndoLabel) == nullptr) {
        (void)alert_message(kAlertScaleFailed);
        return false;
    }
    for_each_selected_floater(scale_shape_visit, document);
    undo_close_step();
    return true;
}

// N takes what G carried that scaling does not change.
void take_attributes(const FloaterRecord* from, FloaterRecord* to)
{
    // The path list is circular, so a head that points to itself is as empty as one that was never
    // linked.
    const bool has_paths = from->paths.next != nullptr && from->paths.next != &from->paths;
    if (!from->mask_in_use && !has_paths) {
        // The transparent margin of the resized layer must not cover what lies below.
        to->mask_in_use = 1;
        to->mask_inverted = from->mask_inverted;
        to->background_masking_on = 0;
        to->background_masking_inverted = 0;
    } else {
        // A floater that already used a mask or has paths keeps its own masking choices instead of
        // having the mask forced on.
        to->mask_in_use = from->mask_in_use;
        to->mask_inverted = from->mask_inverted;
        to->background_masking_on = from->background_masking_on;
        to->background_masking_inverted = from->background_masking_inverted;
    }
    to->opacity = from->opacity;
    to->feather_on = from->feather_on;
    to->feather_amount = from->feather_amount;
    to->composite_method = from->composite_method;
    to->depth_method = from->depth_method;
    to->mask_built = from->mask_built;
    for (size_t i = 0; i < sizeof from->name; ++i)
        to->name[i] = from->name[i];
}

void refresh_bounds_visit(FloaterRecord* floater, void*)
{
    // Only bounds marked dirty are recomputed; other types are left alone.
    if (floater->type == kFloaterImage && floater->bounds_dirty)
        layer_update_bounds(floater, 0);
}

} // namespace

void refresh_selected_bounds()
{
    for_each_selected_floater(refresh_bounds_visit, nullptr);
}

// Rounds the scaled side to the nearest pixel and refuses anything outside 1 to kScaleLargestSide,
// leaving *out untouched. 101 x 0.5 gives 51; 1 x 0.4 gives 0.9 after the half is added and is
// refused. The range test comes before the cast, so the conversion cannot overflow.
bool scale_new_side(int32_t side, double factor, int32_t* out)
{
    const double scaled = double(side) * factor + 0.5;
    if (!std::isfinite(scaled) || scaled < 1.0 || scaled >= double(kScaleLargestSide) + 1.0)
        return false;
    *out = int32_t(scaled);
    return true;
}

// Keeps the centre fixed and scales the distance from it: with centre 100 and factor 0.5, a point
// at 140 lands on 120.
void scale_point_about_centre(int32_t* x, int32_t* y)
{
    *x = g_scale_centre.x + OktFixMul(*x - g_scale_centre.x, g_scale_centre.fx);
    *y = g_scale_centre.y + OktFixMul(*y - g_scale_centre.y, g_scale_centre.fy);
}

// Builds a resized copy of the area inside the floater's bounds, around roughly the same centre.
// The copy is not linked into any list and belongs to the caller. Null means failure, with the
// alert already shown except for a null floater.
FloaterRecord* resize_image_floater(FloaterRecord* floater, double fx, double fy)
{
    DocumentRecord* document = front_document();
    if (floater == nullptr)
        return nullptr;
    const OktRect old = floater->bounds;
    floater->content_h = int16_t(old.left - floater->h);
    floater->content_v = int16_t(old.top - floater->v);
    const int32_t width = old.right - old.left, height = old.bottom - old.top;
    int32_t new_width = 0, new_height = 0;
    if (!scale_new_side(width, fx, &new_width) || !scale_new_side(height, fy, &new_height))
        return fail_resize(nullptr, kAlertScaleNoLayer);
    // Half of the growth goes to each side: left 10 and width 100 scaled to 150 give left -15. An
    // odd difference is cut toward zero, and scale_image_floater corrects the position afterwards.
    const int32_t left = old.left - (new_width - width) / 2, top = old.top - (new_height - height) / 2;
    // Rectangle edges are 16-bit, so the range is tested while the values are still 32-bit.
    if (left < -32768 || top < -32768 || left + new_width > 32767 || top + new_height > 32767)
        return fail_resize(nullptr, kAlertScaleNoLayer);
    const OktRect rect{int16_t(top), int16_t(left), int16_t(top + new_height), int16_t(left + new_width)};
    // The fourth plane is dropped rather than resampled; only the colour, third and second planes
    // are carried over.
    if (floater->fourth_plane.valid)
        tile_grid_free(&floater->fourth_plane);

    FloaterRecord* made = layer_new_for_rect(document, rect, kScaleTransparent);
    if (made == nullptr)
        return fail_resize(nullptr, kAlertScaleNoLayer);
    TileGrid* const planes[2][2] = {{&floater->third_plane, &made->third_plane},
                                    {&floater->second_plane, &made->second_plane}};
    // Planes are made before the progress display opens, so a failure here has nothing to close.
    // The copy gets only the planes that the source has.
    for (const auto& pair : planes)
        if (pair[0]->valid && !tile_grid_init_like(pair[1], made, made->width, made->height, pair[0]))
            return fail_resize(made, kAlertScaleNoLayer);

    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kScaleProgressTitle);
    progress_begin(title);
    // Progress is shared equally between planes: with all three present, each takes one third.
    const int planes_to_do = 1 + (floater->third_plane.valid ? 1 : 0) + (floater->second_plane.valid ? 1 : 0);
    const float span = 1.0f / float(planes_to_do);
    bool done =
        resample_plane(floater, &floater->color_plane, old, made, &made->color_plane, rect, 0.0f, span);
    float start = span;
    for (const auto& pair : planes) {
        // After a failed or stopped plane the remaining ones are skipped, and control still
        // reaches progress_end.
        if (!done || !pair[0]->valid)
            continue;
        done = resample_plane(floater, pair[0], old, made, pair[1], rect, start, span);
        start += span;
    }
    progress_end();
    if (!done)
        return fail_resize(made, kAlertScaleFailed);

    const bool has_paths = floater->paths.next != nullptr && floater->paths.next != &floater->paths;
    if (has_paths) {
        copy_path_list(&made->paths, &floater->paths);
        made->feather_on = floater->feather_on;
        made->feather_amount = floater->feather_amount;
    }
    made->painted_mask = 1;
    made->mask_built = 0;
    // The marked rectangle is kept in plane coordinates, hence the shift by the copy's origin.
    made->marked_rect = rect;
    OktOffsetRect(&made->marked_rect, int16_t(-made->h), int16_t(-made->v));
    made->bounds = rect;
    layer_update_bounds(made, 0);
    if (floater->type == kFloaterWaterColor)
        made->type = kFloaterWaterColor;
    return made;
}

// Replaces an image floater by its resized copy, or does so for each child of a group. Types that
// are neither count as handled and stay unchanged; false means a null argument or a copy that
// could not be made, in which case the floater stays in the list.
bool scale_image_floater(DocumentRecord* document, FloaterRecord* floater)
{
    if (document == nullptr || floater == nullptr)
        return false;
    if (floater->type == kFloaterGroup) {
        (void)undo_note_group(floater);
        CircularList* head = &floater->floaters;
        for (CircularList* node = head->next; node != head;) {
            CircularList* following = node->next; // the child is replaced
            scale_child(static_cast<FloaterRecord*>(node), document);
            node = following;
        }
        // The group's bounds depend on its children, so they are computed after the last one has
        // been replaced.
        compute_group_bounds(floater);
        // Each replaced child made itself current, so the group is made current again.
        set_current_floater(document, floater);
        update_dynamic_floaters_above(document, floater);
        return true;
    }
    if (floater->type != kFloaterImage)
        return true;
    update_dynamic_floaters_above(document, floater);
    ensure_selection_tool();
    const OktFixed fx = g_scale_centre.fx, fy = g_scale_centre.fy;
    FloaterRecord* made =
        resize_image_floater(floater, double(g_scale_percent.h) * 0.01, double(g_scale_percent.v) * 0.01);
    if (made == nullptr)
        return false;
    made->selected = floater->selected;
    // The neighbour is read before the deletion is noted, so the copy can take the same place in
    // the stacking order. The old record is still read below for its bounds and attributes and
    // must stay alive until then.
    CircularList* previous = floater->previous;
    (void)undo_note_object_deleted(floater, nullptr);
    list_insert_after(previous, made);
    (void)undo_note_object_added(made, nullptr);

    // The copy's centre goes where the floater's centre goes under the scaling.
    const FixedPoint g = bounds_centre(floater->bounds), n = bounds_centre(made->bounds);
    // For a child whose centre is 140 in a group centred on 100, 50 percent puts the target at
    // 120; the copy was made around 140, so it moves by about -20. A floater scaled about its own
    // centre moves only by the rounding left over. 64-bit sums keep the differences from
    // overflowing.
    const int64_t dx = int64_t(OktFixMul(g.x - g_scale_centre.x, fx)) + g_scale_centre.x - n.x;
    const int64_t dy = int64_t(OktFixMul(g.y - g_scale_centre.y, fy)) + g_scale_centre.y - n.y;
    // Adding half a pixel before the shift rounds to the nearest whole pixel, for negative moves
    // too.
    const int16_t move_x = int16_t((dx + 0x8000) >> 16), move_y = int16_t((dy + 0x8000) >> 16);
    // The plane origin and the bounds must move by the same amount, or the bounds would no longer
    // frame the pixels.
    made->h = int16_t(made->h + move_x);
    made->v = int16_t(made->v + move_y);
    OktOffsetRect(&made->bounds, move_x, move_y);
    layer_trim_current(made);

    take_attributes(floater, made);
    set_current_floater(document, made);
    update_dynamic_floaters_above(document, made);
    return true;
}

// The current floater alone decides the branch: image floaters, or groups of only those, are
// scaled about its centre, and shapes about the mean of the selection. Any other kind ends without
// a change.
void apply_scale_to_selected()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->current_floater == nullptr)
        return;
    FloaterRecord* current = document->current_floater;
    // Must come before the centre is taken, which would otherwise be worked out from outdated
    // bounds.
    refresh_selected_bounds();
    g_scale_centre.fx = percent_to_fixed(g_scale_percent.h);
    g_scale_centre.fy = percent_to_fixed(g_scale_percent.v);
    if (current->type == kFloaterImage || group_contains_only_image_floaters(current)) {
        const FixedPoint c = bounds_centre(current->bounds);
        g_scale_centre.x = c.x;
        g_scale_centre.y = c.y;
        if (undo_begin_objects(kScaleUndoLabel) == nullptr) {
            (void)alert_message(kAlertScaleFailed);
            return;
        }
        // The walk may replace the very floater that `current` points to, so `current` is not read
        // again after this.
        for_each_selected_floater(scale_selected_visit, document);
        undo_close_step();
        // The copies stand in the list where the floaters stood.
        refresh_floater_list_rows();
        picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
    } else if (current->type == kFloaterShape || group_contains_only_shapes(current)) {
        if (!scale_selected_shapes(document))
            return;
    } else {
        return;
    }
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
}

void scale_selection_command()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    uint8_t rect_only = 0, on_floater = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 0);
    // Remembers whether this command floated the selection, so that backing out undoes only its
    // own step.
    bool floated = false;
    if (!on_floater) {
        if (!float_selection(document, document, document->rect_selection, 0))
            return;
        picture_invalidate_rect(document, document->selection_rect);
        update_menus();
        floated = true;
    }
    FloaterRecord* current = document->current_floater;
    // A confirmation is asked for only when the current floater must become a plain image first;
    // refusing it also keeps the dialog from opening.
    const bool declined = current != nullptr && scale_needs_commit(current) && !confirm_commit_layer(current);
    // A floater that existed before the command is left as it is when the user backs out.
    if ((declined || !scale_dialog()) && floated)
        (void)undo_perform(1);
}

namespace {

// Reports the command as handled even when the user cancelled it.
bool scale_selection_routine(const CommandCall&)
{
    scale_selection_command();
    return true;
}

} // namespace

void bind_scale_floater_commands()
{
    bind_command_routine("scale_selection_command", scale_selection_routine);
}
