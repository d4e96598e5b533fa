// Resizing the front document: every plane owner of its tree resampled to
// the new size, each change kept in one entry of the resize step.
#include "raster/resize_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "brush/brushtool_services.h"
#include "effects/annotations.h"
#include "layers/channel_list.h"
#include "layers/floater_tree.h"
#include "layers/group_collapse.h"
#include "layers/mask_records.h"
#include "layers/selection_state.h"
#include "platform/okt_cursors.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/resample_rows.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "script/recording.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"
#include "shell/alerts.h"
#include "shell/cursor_feedback.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/progress.h"
#include "toolkit/circular_list.h"

namespace {

constexpr int16_t kResizeMaskLane = 3;

void resize_busy_cursor()
{
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
}
constexpr int32_t kResizePointWords = 10; // words of one shape point

// A plane of a resize and where its new grid is made.
struct ResizePlane {
    TileGrid* live;  // the owner's plane
    TileGrid* fresh; // the entry's grid at the new size
    int16_t element_type;
    uint8_t cubic;
    uint8_t bytes; // an 8-bit mask plane (through lane 3)
};

UndoLayerEntry* resize_new_entry(UndoRecord& record)
{
    UndoLayerEntry* entry = undo_layer_entry_new(int32_t(sizeof(UndoLayerEntry)));
    if (entry == nullptr)
        return nullptr;
    if (record.layer_entries.next == nullptr)
        list_init(&record.layer_entries);
    return entry;
}

// A new entry for a plane owner of the new size, or null after the alert
// that says why (a side outside 1..32767, or no memory).
UndoLayerEntry* resize_entry_for(UndoRecord& record, int32_t new_height, int32_t new_width)
{
    if (new_height < 1 || new_width < 1 || new_height > kResizeLargestSide ||
        new_width > kResizeLargestSide) {
        alert_message(kAlertResizeNoGrid);
        return nullptr;
    }
    UndoLayerEntry* entry = resize_new_entry(record);
    if (entry == nullptr)
        alert_message(kAlertResizeNoStep);
    return entry;
}

void resize_append_entry(UndoRecord& record, UndoLayerEntry* entry)
{
    list_insert_after(record.layer_entries.previous, &entry->link);
}

// Resamples every plane of `planes` into its fresh grid under one progress
// window, plane k running from k / n to (k + 1) / n. False on the first
// failure or a cancel.
bool resize_resample_planes(ResizePlane* planes, int count, int16_t old_height, int16_t old_width,
                            int16_t new_height, int16_t new_width)
{
    uint8_t title[256] = {};
    OktGetIndString(title, kGeneralMessagesList, kResizeProgressTitle);
    progress_begin(title);
    bool done = true;
    for (int k = 0; k < count && done; ++k) {
        ResizePlane& plane = planes[k];
        ResizeRowContext source{plane.live, old_height, old_width, 0, 0, 0, 0.0f, 0.0f};
        ResizeRowContext sink{plane.fresh,
                              new_height,
                              new_width,
                              0,
                              0,
                              0,
                              float(k) / float(count),
                              1.0f / (float(count) * float(new_height))};
        ResampleRequest request;
        request.cubic = plane.cubic;
        request.source_height = old_height;
        request.source_width = old_width;
        request.destination_height = new_height;
        request.destination_width = new_width;
        request.source = plane.bytes ? resize_read_byte_row : resize_read_plane_row;
        request.source_context = &source;
        request.sink = plane.bytes ? resize_write_byte_row : resize_write_plane_row;
        request.sink_context = &sink;
        request.cancel = 1;
        request.element_type = plane.element_type;
        request.low = plane.live->range_min;
        request.high = plane.live->range_max;
        done = resample_rows(request) == kResampleDone;
    }
    progress_end();
    return done;
}

// Exchanges a plane with the entry's grid; each side's resident tiles are
// then repointed at the record that holds them.
void resize_exchange(TileGrid& live, void* owner, TileGrid& kept, DocumentRecord* document)
{
    std::swap(live, kept);
    tile_grid_set_owner(&live, owner);
    tile_grid_set_owner(&kept, document);
}

// A mask plane (a user mask at the owner's size, or a layer mask over its
// own rectangle) resampled into a new 8-bit grid and exchanged with the
// mask's, the old plane and size kept in a new entry of the step.
bool resize_mask(UndoRecord& record, FloaterRecord* owner, MaskRecord* mask, int16_t old_height,
                 int16_t old_width, double factor, uint32_t fill)
{
    const int32_t new_height = resize_scaled_side(factor, old_height);
    const int32_t new_width = resize_scaled_side(factor, old_width);
    UndoLayerEntry* entry = resize_entry_for(record, new_height, new_width);
    if (entry == nullptr)
        return false;
    entry->layer = owner;
    entry->mask = mask;
    TileGrid& live = mask->mask_pixels;
    record.building = 1;
    const bool made = tile_grid_init(&entry->colour, mask, int16_t((new_width + 3) / 4), int16_t(new_height),
                                     fill, live.element_type, live.in_use, live.range_min, live.range_max);
    record.building = 0;
    if (!made) {
        undo_layer_entry_discard(entry);
        alert_message(kAlertResizeNoGrid);
        return false;
    }
    ResizePlane plane{&live, &entry->colour, kResampleTopByte, 1, 1};
    if (!resize_resample_planes(&plane, 1, old_height, old_width, int16_t(new_height), int16_t(new_width))) {
        undo_layer_entry_discard(entry);
        return false;
    }
    resize_exchange(live, mask, entry->colour, record.document);
    entry->height = old_height;
    entry->width = old_width;
    resize_append_entry(record, entry);
    return true;
}

// A layer mask follows its floater: its plane over GetBounds is resampled,
// the old position words and fit bounds kept for the exchange, and the
// record rescaled.
bool resize_layer_mask(UndoRecord& record, FloaterRecord* owner, double factor)
{
    auto* mask = static_cast<LayerMaskRecord*>(owner->layer_mask);
    if (mask == nullptr)
        return true;
    const OktRect bounds = mask->GetBounds();
    const OktRect rect = mask->layer_mask_rect;
    const OktRect fit = mask->layer_mask_fit_bounds;
    if (!resize_mask(record, owner, mask, int16_t(bounds.bottom - bounds.top),
                     int16_t(bounds.right - bounds.left), factor,
                     uint32_t(mask->layer_mask_fill) * 0x01010101u))
        return false;
    auto* entry = reinterpret_cast<UndoLayerEntry*>(record.layer_entries.previous);
    entry->bounds = fit;
    entry->mask_position_v = int32_t((uint32_t(uint16_t(rect.top)) << 16) | uint16_t(rect.left));
    entry->mask_position_h = int32_t((uint32_t(uint16_t(rect.bottom)) << 16) | uint16_t(rect.right));
    discard_floater_rendering(owner);
    mask->Resize(factor);
    return true;
}

// The owner's annotations as they were go into the entry (for undo); the
// live ones are scaled from the old size to the new.
void resize_keep_annotations(FloaterRecord& owner, UndoLayerEntry& entry)
{
    if (!list_is_empty(&owner.annotations)) {
        if (entry.annotations.next == nullptr)
            list_init(&entry.annotations);
        for (CircularList* node = owner.annotations.next; node != &owner.annotations; node = node->next) {
            char* copy = OktNewPtr(int32_t(sizeof(AnnotationRecord)));
            if (copy == nullptr)
                continue;
            std::memcpy(copy, node, sizeof(AnnotationRecord));
            list_insert_after(entry.annotations.previous, reinterpret_cast<CircularList*>(copy));
        }
    }
    scale_annotations(&owner, entry.height, entry.width, owner.height, owner.width);
}

// The planes of a raster owner (steps 3 to 5 of a resize): a new entry with
// grids at the new size, everything resampled, then exchanged.
bool resize_owner_planes(UndoRecord& record, FloaterRecord& owner, double factor)
{
    const int32_t new_height = resize_scaled_side(factor, owner.height);
    const int32_t new_width = resize_scaled_side(factor, owner.width);
    UndoLayerEntry* entry = resize_entry_for(record, new_height, new_width);
    if (entry == nullptr)
        return false;
    entry->layer = &owner;
    entry->selection_rect = owner.selection_rect;
    entry->bounds = owner.bounds;
    entry->origin_h = owner.h;
    entry->origin_v = owner.v;
    entry->height = int16_t(new_height);
    entry->width = int16_t(new_width);

    // Colour first, then the third, second and fourth planes the owner has.
    const uint8_t extra_cubic = owner.type == kFloaterWaterColor ? 0 : 1;
    ResizePlane planes[4];
    int count = 0;
    planes[count++] = {&owner.color_plane, &entry->colour, kResamplePackedPixels, 1, 0};
    if (owner.third_plane.valid)
        planes[count++] = {&owner.third_plane, &entry->third, int16_t(owner.third_plane.element_type),
                           extra_cubic, 0};
    if (owner.second_plane.valid)
        planes[count++] = {&owner.second_plane, &entry->second, int16_t(owner.second_plane.element_type),
                           extra_cubic, 0};
    if (owner.fourth_plane.valid)
        planes[count++] = {&owner.fourth_plane, &entry->fourth, int16_t(owner.fourth_plane.element_type),
                           extra_cubic, 0};

    resize_busy_cursor();
    record.building = 1;
    bool made = true;
    for (int k = 0; k < count && made; ++k)
        made = tile_grid_init_like(planes[k].fresh, &owner, int16_t(new_width), int16_t(new_height),
                                   planes[k].live);
    record.building = 0;
    if (!made) {
        undo_layer_entry_discard(entry);
        OktInitCursor();
        alert_message(kAlertResizeNoGrid);
        return false;
    }
    if (!resize_resample_planes(planes, count, owner.height, owner.width, int16_t(new_height),
                                int16_t(new_width))) {
        undo_layer_entry_discard(entry);
        OktInitCursor();
        return false;
    }
    for (int k = 0; k < count; ++k)
        resize_exchange(*planes[k].live, &owner, *planes[k].fresh, record.document);
    std::swap(owner.height, entry->height);
    std::swap(owner.width, entry->width);
    OktInitCursor();

    // Annotations, the mosaic and the paths are kept as they were for the
    // exchange; their own code scales the live ones.
    resize_keep_annotations(owner, *entry);
    if (&owner == record.document) {
        DocumentRecord& document = *record.document;
        entry->mosaic_a = document.mosaic_value_a;
        entry->mosaic_b = document.mosaic_value_b;
        const OktFixed fixed = resize_factor_fixed(factor);
        document.mosaic_value_a = OktFixMul(document.mosaic_value_a, fixed);
        document.mosaic_value_b = OktFixMul(document.mosaic_value_b, fixed);
    }
    if (owner.paths.next != nullptr)
        copy_path_list(&entry->paths, &owner.paths);
    resize_append_entry(record, entry);
    return true;
}

bool resize_user_masks(UndoRecord& record, FloaterRecord& owner, int16_t old_height, int16_t old_width,
                       double factor)
{
    for (MaskRecord* mask : user_masks_of(&owner))
        if (!resize_mask(record, &owner, mask, old_height, old_width, factor, mask->mask_pixels.fill))
            return false;
    return true;
}

bool resize_children(FloaterRecord& owner, double factor)
{
    if (owner.floaters.next == nullptr)
        return true;
    for (CircularList* node = owner.floaters.next; node != &owner.floaters; node = node->next)
        if (!resize_document(static_cast<FloaterRecord*>(node), factor))
            return false;
    return true;
}

void resize_finish_document(DocumentRecord& document, int16_t old_height, int16_t old_width)
{
    document.bounds = OktRect{0, 0, document.height, document.width};
    picture_pad_edge_tiles(&document);
    refresh_window_after_resize(&document, old_height, old_width);
    update_menus();
}

void resize_finish_layer(FloaterRecord& layer, double factor)
{
    layer.h = int16_t(resize_scaled_side(factor, layer.h));
    layer.v = int16_t(resize_scaled_side(factor, layer.v));
    layer_update_bounds(&layer, 0);
}

// A shape keeps its points in the step and scales them; its child shapes
// follow; a text layer only changes its type size (the text code's).
bool resize_shape_or_text(UndoRecord& record, FloaterRecord& owner, double factor)
{
    if (owner.type == kFloaterShape) {
        auto& shape = static_cast<ShapeRecord&>(owner);
        if (!undo_note_shape_points(&shape)) {
            alert_message(kAlertResizeNoStep);
            return false;
        }
        shape_scale_points(&shape, resize_factor_fixed(factor));
        if (!resize_children(owner, factor))
            return false;
    }
    return resize_layer_mask(record, &owner, factor);
}

bool resize_any_side_out_of_range(const FloaterRecord& owner, double factor)
{
    const bool raster =
        owner.type != kFloaterGroup && owner.type != kFloaterShape && owner.type != kFloaterText;
    if (raster) {
        const int32_t h = resize_scaled_side(factor, owner.height);
        const int32_t w = resize_scaled_side(factor, owner.width);
        if (h < 1 || w < 1 || h > kResizeLargestSide || w > kResizeLargestSide)
            return true;
    }
    if (owner.floaters.next == nullptr)
        return false;
    for (const CircularList* node = owner.floaters.next; node != &owner.floaters; node = node->next)
        if (resize_any_side_out_of_range(*static_cast<const FloaterRecord*>(node), factor))
            return true;
    return false;
}

// Top-level plug-in layers and image layers with a pending transform are
// made plain image layers first; false when the user declines.
bool resize_commit_top_layers(DocumentRecord& document)
{
    if (document.floaters.next == nullptr)
        return true;
    for (CircularList* node = document.floaters.next; node != &document.floaters;) {
        auto* layer = static_cast<FloaterRecord*>(node);
        node = node->next;
        const bool pending = layer->type == kFloaterImage && layer->transform_kind != kTransformNone;
        if ((layer->type == kFloaterPlugin || pending) && !confirm_commit_layer(layer))
            return false;
    }
    return true;
}

// Marquee bounds scaled (top and left truncated, bottom and right rounded),
// grown by 2 and clamped to the picture.
void resize_scale_marquee(DocumentRecord& document, double factor)
{
    OktRect& r = document.marquee_bounds;
    r.top = int16_t(std::trunc(factor * r.top));
    r.left = int16_t(std::trunc(factor * r.left));
    r.bottom = int16_t(resize_scaled_side(factor, r.bottom));
    r.right = int16_t(resize_scaled_side(factor, r.right));
    OktInsetRect(&r, -2, -2);
    r.top = std::max<int16_t>(r.top, 0);
    r.left = std::max<int16_t>(r.left, 0);
    r.bottom = std::min<int16_t>(r.bottom, document.height);
    r.right = std::min<int16_t>(r.right, document.width);
}

} // namespace

int32_t resize_scaled_side(double factor, int32_t side)
{
    const double scaled = factor * double(side) + 0.5;
    if (!(scaled > -2147483648.0 && scaled < 2147483647.0))
        return scaled > 0 ? INT32_MAX : INT32_MIN;
    return int32_t(std::trunc(scaled));
}

OktFixed resize_factor_fixed(double factor)
{
    return OktFixed(resize_scaled_side(factor, 65536));
}

void resize_read_plane_row(void* context, uint32_t* row)
{
    auto& c = *static_cast<ResizeRowContext*>(context);
    const int32_t y = std::min<int32_t>(c.first_row + c.count, c.first_row + c.rows - 1);
    (void)tile_grid_get_row(c.grid, int16_t(y), c.first_column, c.width, row);
    ++c.count;
}

// The sink reports its progress; a cancel asked for there stops the plane.
static int16_t resize_report_row(ResizeRowContext& c)
{
    ++c.count;
    const double reached = std::clamp(double(c.count) * c.progress_step + c.progress_start, 0.0, 1.0);
    return progress_update(uint16_t(std::trunc(reached * 65535.0 + 0.5)), 1) ? 1 : 0;
}

int16_t resize_write_plane_row(void* context, const uint32_t* row)
{
    auto& c = *static_cast<ResizeRowContext*>(context);
    (void)tile_grid_put_row(c.grid, int16_t(c.first_row + c.count), c.first_column, c.width, row);
    return resize_report_row(c);
}

void resize_read_byte_row(void* context, uint32_t* row)
{
    auto& c = *static_cast<ResizeRowContext*>(context);
    const int32_t y = std::min<int32_t>(c.first_row + c.count, c.first_row + c.rows - 1);
    (void)tile_grid_get_byte_row_to_lane(c.grid, int16_t(y), c.first_column, c.width, row, kResizeMaskLane,
                                         0);
    ++c.count;
}

int16_t resize_write_byte_row(void* context, const uint32_t* row)
{
    auto& c = *static_cast<ResizeRowContext*>(context);
    (void)tile_grid_put_byte_row_from_lane(c.grid, int16_t(c.first_row + c.count), c.first_column, c.width,
                                           row, kResizeMaskLane, 0);
    return resize_report_row(c);
}

void shape_scale_point_words(int32_t* words, int16_t count, OktFixed factor)
{
    if (words == nullptr || count <= 0)
        return;
    for (int32_t point = 0; point < count; ++point)
        for (int32_t word = 1; word <= 6; ++word) {
            int32_t& v = words[point * kResizePointWords + word];
            v = OktFixMul(v, factor);
        }
    std::memcpy(words + int32_t(count) * kResizePointWords, words, kResizePointWords * sizeof(int32_t));
}

void shape_scale_points(ShapeRecord* shape, OktFixed factor)
{
    if (shape == nullptr || shape->points == nullptr || shape->point_count <= 0)
        return;
    // The handle must hold count + 1 points; a shorter one is left alone.
    const int32_t needed = (int32_t(shape->point_count) + 1) * kResizePointWords * int32_t(sizeof(int32_t));
    if (OktGetHandleSize(shape->points) < needed)
        return;
    OktHLock(shape->points);
    shape_scale_point_words(reinterpret_cast<int32_t*>(*shape->points), shape->point_count, factor);
    OktHUnlock(shape->points);
    compute_shape_bounds(shape);
}

bool resize_document(FloaterRecord* owner, double factor)
{
    UndoRecord* record = undo_newest_record();
    if (owner == nullptr || record == nullptr || record->document == nullptr)
        return false;
    if (owner->type == kFloaterShape || owner->type == kFloaterText)
        return resize_shape_or_text(*record, *owner, factor);
    const int16_t old_height = owner->height, old_width = owner->width;
    if (owner->type != kFloaterGroup) {
        if (!resize_owner_planes(*record, *owner, factor))
            return false;
        if (!resize_user_masks(*record, *owner, old_height, old_width, factor))
            return false;
        if (!resize_layer_mask(*record, owner, factor))
            return false;
    }
    if (!resize_children(*owner, factor))
        return false;
    if (owner == record->document)
        resize_finish_document(*record->document, old_height, old_width);
    else if (owner->type == kFloaterGroup)
        compute_group_bounds(owner);
    else
        resize_finish_layer(*owner, factor);
    return true;
}

bool resize_document_command(double factor)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || !std::isfinite(factor))
        return false;
    if (resize_any_side_out_of_range(*document, factor)) {
        alert_message(kAlertResizeTooLarge);
        return false;
    }
    if (!resize_commit_top_layers(*document))
        return false;
    const uint8_t changed = document->changed;
    const float resolution = document->resolution;
    const uint8_t recording = suppress_recording();
    clear_brush_cursor_if_brush_tool();
    deselect_current_floater(document, 0);
    if (ChannelNode* first = get_channel_by_row(document, 0))
        select_channel(document, first);
    deselect(document);
    if (!undo_begin(document, UNDO_RESIZE, kResizeUndoLabel)) {
        alert_message(kAlertResizeNoStep);
        set_recording_suppressed(recording);
        return false;
    }
    undo_newest_record()->saved_resolution = resolution;
    const bool done = resize_document(document, factor);
    if (done) {
        document->changed = 1;
        if (document->selection_from_paths || document_has_pixel_selection(document))
            resize_scale_marquee(*document, factor);
    } else {
        document->resolution = resolution;
        document->changed = changed;
    }
    set_recording_suppressed(recording);
    update_menus();
    return done;
}
