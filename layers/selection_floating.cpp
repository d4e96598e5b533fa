// layers/selection_floating.cpp: lifting the selection of the canvas or of an
// image floater into a new floating floater.
//
// The lifted pixels go into the new floater first; the source is cleared
// only once an undo step holds it, so a float that cannot be taken back
// changes nothing.
#include "layers/selection_floating.h"

#include <algorithm>
#include <cstring>

#include "brush/stroke_driver_services.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_drops.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/selection_floating_internal.h"
#include "layers/selection_state.h"
#include "media/impasto_settings.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/row_buffer.h"
#include "raster/selection_services.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/token_payload.h"
#include "shapes/paths/path_mask.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/selection_display.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

using selection_floating::move_depth;
using selection_floating::read_canvas_under;

namespace {

// Turns the current selection into a new floater in one undo step. float_selection settles the
// source, clips the rectangle to it, links a new floater as the source's last child, copies the
// colour, opens the step, clears the source unless copying, and fills in the floater's fields. The
// top byte of a floater pixel is its transparency and that of a canvas pixel the selection mask: 0
// is opaque or fully selected, 255 transparent or unselected. Rectangles stay in document
// coordinates until a plane is touched, where the layer's h and v are subtracted.
constexpr uint32_t kTransparent = 0xFF000000u;
constexpr int16_t kMessagesList = 1;
constexpr int16_t kTitlesList = 400;
constexpr int16_t kFloaterSourceName = 115;
// The 10 bytes are two flag bytes and four 16-bit rectangle edges; they must match what
// record_float_selection writes.
constexpr int32_t kFloatTokenLength = kScriptTokenHeaderSize + 10;

// Restores the recording state on every way out of the float.
class RecordingSuppressed {
  public:
    RecordingSuppressed() : saved_(suppress_recording()) {}
    ~RecordingSuppressed() { restore(); }
    // May run twice, once by hand and once from the destructor; both calls write the same saved
    // value.
    void restore() const { set_recording_suppressed(saved_); }
    RecordingSuppressed(const RecordingSuppressed&) = delete;
    RecordingSuppressed& operator=(const RecordingSuppressed&) = delete;

  private:
    uint8_t saved_;
};

FloaterRecord* last_child(FloaterRecord* floater)
{
    // The list is circular with its head inside the parent, so the head's previous link is the
    // last child. In an empty list that link is the head itself, which is not a floater.
    return list_is_empty(&floater->floaters) ? nullptr
                                             : static_cast<FloaterRecord*>(floater->floaters.previous);
}

// Step 2 of a float from a floater: a nested floater is laid into what holds
// it first, so that the float lifts what the user sees. Answers the source
// to float from.
FloaterRecord* merge_nested_source(DocumentRecord* document, FloaterRecord* source)
{
    if (FloaterRecord* child = last_child(source)) {
        (void)drop_floater_into_parent_layer(document, child, 0);
    } else if (drop_floater_into_parent_layer(document, source, 0) && document->current_floater != nullptr) {
        // After a successful drop the float goes on from the floater that is now current. It has
        // to be read before the deselect below; if the drop reports failure, source stays as it
        // was.
        source = document->current_floater;
    }
    deselect_current_floater(document, 0);
    return source;
}

// The rectangle (document coordinates) clamped to the source.
bool clamp_to_source(const FloaterRecord* source, OktRect* rect)
{
    // Clipping works in the source's own coordinates. For a source at h 20, a rectangle from 10 to
    // 40 becomes -10 to 20, is cut to 0 to 20, and returns as 20 to 40.
    OktOffsetRect(rect, int16_t(-source->h), int16_t(-source->v));
    const bool inside = selection_floating::clip_to_layer(source, rect);
    OktOffsetRect(rect, source->h, source->v);
    return inside;
}

// Lifts the rows of `rect` of the source into the new floater: in mask mode
// each pixel is at least as transparent as it is unselected, in rectangle
// mode every lifted pixel is opaque.
bool lift_colour(DocumentRecord* document, FloaterRecord* source, FloaterRecord* floater, const OktRect& rect,
                 bool mask_mode)
{
    const int16_t count = int16_t(rect.right - rect.left);
    // One allocation holds two rows: the pixels being lifted and the canvas mask under them.
    RowBuffer<uint32_t> rows(2 * int32_t(count));
    if (!rows)
        return false;
    uint32_t* row = rows.get();
    uint32_t* canvas = row + count;
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        (void)tile_grid_get_row(&source->color_plane, int16_t(y - source->v), int16_t(rect.left - source->h),
                                count, row);
        // The larger top byte wins: a pixel at 0x40 under a mask byte of 0xC0 is lifted at 0xC0.
        // Parts of a floater beyond the canvas read as 255, so they are lifted fully transparent.
        if (mask_mode) {
            (void)read_canvas_under(document, y, rect.left, count, canvas);
            for (int16_t i = 0; i < count; ++i)
                row[i] = (row[i] & 0x00FFFFFFu) | std::max(row[i] & kTransparent, canvas[i] & kTransparent);
        } else {
            // A canvas pixel carries the mask in its top byte, which must not turn into
            // transparency here.
            for (int16_t i = 0; i < count; ++i)
                row[i] &= 0x00FFFFFFu;
        }
        (void)tile_grid_put_row(&floater->color_plane, int16_t(y - rect.top + floater->content_v),
                                floater->content_h, count, row);
    }
    return true;
}

// The source's depth values go with the lifted pixels; in mask mode each
// moves toward the plane's neutral value as far as it is unselected.
void lift_depth(DocumentRecord* document, FloaterRecord* source, FloaterRecord* floater, const OktRect& rect,
                bool mask_mode)
{
    // Depth is optional: without a source plane, a new plane or a row buffer this returns quietly
    // and the float still succeeds.
    if (!source->third_plane.valid)
        return;
    impasto_depth_plane_init(floater);
    if (!floater->third_plane.valid)
        return;
    const int16_t count = int16_t(rect.right - rect.left);
    RowBuffer<uint32_t> rows(2 * int32_t(count));
    if (!rows)
        return;
    uint32_t* depths = rows.get();
    uint32_t* canvas = depths + count;
    const uint32_t fill = source->third_plane.fill;
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        (void)tile_grid_get_row(&source->third_plane, int16_t(y - source->v), int16_t(rect.left - source->h),
                                count, depths);
        if (mask_mode) {
            (void)read_canvas_under(document, y, rect.left, count, canvas);
            for (int16_t i = 0; i < count; ++i) {
                // m is 0 where fully selected and 255 where unselected; the latter takes the fill
                // exactly.
                const uint32_t m = canvas[i] >> 24;
                depths[i] = m == 255 ? fill : move_depth(depths[i], depths[i], fill, m);
            }
        }
        (void)tile_grid_put_row(&floater->third_plane, int16_t(y - rect.top + floater->content_v),
                                floater->content_h, count, depths);
    }
}

// Step 9: the undo step, then (without copy) the source area cleared. False,
// nothing cleared, when no step could be opened.
bool open_step_and_clear(DocumentRecord* document, FloaterRecord* source, FloaterRecord* floater,
                         const OktRect& rect, bool mask_mode, bool copy)
{
    const bool canvas = source == document;
    OktRect local = rect;
    OktOffsetRect(&local, int16_t(-source->h), int16_t(-source->v));
    // A copy leaves the source's pixels alone, so its step records only the added floater and
    // saves no area.
    if (copy) {
        if (!undo_begin(document, UNDO_LAYER_ADDED, kFloatUndoLabel))
            return false;
    } else {
        const bool opened = canvas ? undo_begin(document, UNDO_PIXELS_LAYER_ADDED, kFloatUndoLabel)
                                   : undo_begin_layer(document, source, 0, kFloatUndoLabel, nullptr);
        if (!opened)
            return false;
        // The pixels must be in the step before the clear below overwrites them. If they cannot be
        // saved, the step just opened is freed again, so no incomplete step stays in the undo
        // list.
        if (!undo_save_area(document, source, local, 0)) {
            undo_record_free(document->undo_list.next);
            return false;
        }
    }
    UndoRecord* record = undo_record_of(document->undo_list.next);
    // undo_begin_layer is not given this kind above, so it is set here for a floater source too.
    record->kind = copy ? UNDO_LAYER_ADDED : UNDO_PIXELS_LAYER_ADDED;
    record->neighbour = floater;
    if (copy)
        return true;
    const uint32_t fill = canvas ? document->paper_color : kTransparent;
    // A floater is cleared through the canvas mask: an opaque pixel under mask byte 128 ends at
    // 255 + ((-255 * 128 + 128) >> 8) = 128, the same transparency its lifted twin gets. The
    // canvas uses the selection blend toward the paper colour instead.
    if (mask_mode)
        clear_canvas_area(source, local, fill, canvas ? 0 : 1, 1);
    else
        layer_fill_rect(source, local, fill, canvas ? 0 : 1, 1);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    return true;
}

// Step 10: the new floater's fields.
void set_floater_fields(DocumentRecord* document, FloaterRecord* source, FloaterRecord* floater,
                        const OktRect& rect, bool mask_mode)
{
    const bool canvas = source == document;
    floater->bounds = rect;
    // The lifted pixels start at content_h, content_v inside the floater's plane, so its origin
    // lies that far up and left of the rectangle. With rect.left 100 and content_h 4, h is 96 and
    // the pixels stay where they were.
    floater->h = int16_t(rect.left - floater->content_h);
    floater->v = int16_t(rect.top - floater->content_v);
    floater->mask_in_use = 1;
    floater->mask_inverted = 0;
    floater->draw_limit_on = 0;
    floater->draw_limit_outside = 0;
    floater->opacity = 0xFFFF;
    floater->composite_method = canvas ? 0 : source->composite_method;
    // Pixels from the canvas add their depth only if the canvas has a depth plane; those from a
    // floater keep its method.
    floater->depth_method =
        canvas ? (document->third_plane.valid ? kDepthAdd : kDepthNone) : source->depth_method;
    floater->marquee_traced = mask_mode ? document->marquee_traced : 0;
    floater->changed = 1;
    if (canvas) {
        name_floated_selection(floater);
    } else {
        uint8_t name[256];
        OktGetIndString(name, kTitlesList, kFloaterSourceName);
        // The string starts with its length byte, which is cut to what the field can hold; the
        // copy then takes that byte as well.
        name[0] = std::min<uint8_t>(name[0], uint8_t(sizeof floater->name - 1));
        std::memcpy(floater->name, name, size_t(name[0]) + 1);
    }
    // These repeat the mask_in_use and mask_inverted values just given to the floater, which is
    // about to become current.
    document->current_masking_transparency = 1;
    document->current_masking_inverted = 0;
    if (mask_mode) {
        copy_selection_paths(&document->paths, &floater->paths);
        FixedPoint offset;
        // Moves the copied paths from document to floater coordinates in 16.16 fixed point, so h
        // and v must be set by now. The document's own paths are not moved, since the floater
        // holds duplicates.
        offset.Set(-int32_t(floater->h) * 0x10000, -int32_t(floater->v) * 0x10000);
        apply_path_transforms(&floater->paths, offset);
        set_mask_mode(kMaskModeOff);
    } else {
        paths_to_floater_mask(document, floater);
        // This rectangle is in the floater's own coordinates and encloses just the lifted pixels.
        floater->marquee_bounds = OktRect{floater->content_v, floater->content_h,
                                          int16_t(floater->content_v + rect.bottom - rect.top),
                                          int16_t(floater->content_h + rect.right - rect.left)};
    }
}

bool float_routine(const CommandCall& call)
{
    DocumentRecord* document = call.document;
    if (document == nullptr)
        return false;
    // The source is chosen before the deselect because float_source looks at current_floater.
    FloaterRecord* source = selection_floating::float_source(document);
    deselect_current_floater(document, 0);
    return float_selection(document, source, document->rect_selection, 0);
}

} // namespace

bool float_selection(DocumentRecord* document, FloaterRecord* source, uint8_t rectangular, uint8_t copy)
{
    if (document == nullptr)
        return false;
    if (source == nullptr)
        source = document;
    // Keeps the merging and deselecting below out of the recording; the whole float is recorded as
    // one token at the end.
    const RecordingSuppressed suppressed;
    if (source != document)
        source = merge_nested_source(document, source);
    // Rectangle mode needs both the request and draw_limit_on switched off. With the limit on,
    // even a rectangular request goes through the mask and uses marquee_bounds.
    const bool mask_mode = !(rectangular && !document->draw_limit_on);
    if (mask_mode)
        ensure_selection_tool();
    OktRect rect = mask_mode ? document->marquee_bounds : document->selection_rect;
    if (!clamp_to_source(source, &rect)) {
        update_menus();
        return false;
    }
    FloaterRecord* floater = layer_new_for_rect(document, rect, kTransparent);
    if (floater == nullptr) {
        (void)alert_message(kAlertFloatFailed);
        update_menus();
        return false;
    }
    // Both lists must be valid empty rings before children or paths are appended through their
    // previous links.
    list_init(&floater->floaters);
    list_init(&floater->paths);
    // Inserting after the head's previous link appends the floater as last child, also when the
    // source has none yet.
    list_insert_after(source->floaters.previous, floater);
    const bool lifted = lift_colour(document, source, floater, rect, mask_mode);
    // The order matters: the colour is read while the source is still whole, and the clear runs
    // only if the lift succeeded.
    if (!lifted || !open_step_and_clear(document, source, floater, rect, mask_mode, copy != 0)) {
        (void)alert_message(lifted ? kAlertFloatFailed : kAlertOutOfMemory);
        set_current_floater(document, nullptr);
        // The floater is already in the source's list, so it must leave that list before it is
        // freed.
        list_unlink(floater);
        (void)free_floater(floater);
        update_menus();
        return false;
    }
    lift_depth(document, source, floater, rect, mask_mode);
    set_floater_fields(document, source, floater, rect, mask_mode);
    set_current_floater(document, floater);
    document->floating_selection = 1;
    document->floating_source_cleared = copy ? 0 : 1;
    layer_update_bounds(floater, 0);
    if (source != document)
        layer_update_bounds(source, 0);
    // Recording has to be back in its former state before the token is written; the destructor
    // would act only on return, too late for it.
    suppressed.restore();
    undo_close_step();
    record_float_selection(rectangular, copy);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    update_menus();
    return true;
}

void name_floated_selection(FloaterRecord* floater)
{
    if (floater == nullptr)
        return;
    uint8_t pattern[256];
    uint8_t name[256];
    OktGetIndString(pattern, kMessagesList, kStringImageFloaterName);
    // A nonzero result means no unique name was made, and the floater's name is left untouched.
    if (make_unique_floater_name(front_document(), pattern, name) != 0)
        return;
    name[0] = std::min<uint8_t>(name[0], uint8_t(sizeof floater->name - 1));
    std::memcpy(floater->name, name, size_t(name[0]) + 1);
}

void copy_selection_paths(const CircularList* from, CircularList* to)
{
    // A null next link means the list was never initialised, so there is no ring to walk.
    if (from == nullptr || to == nullptr || from->next == nullptr)
        return;
    for (const CircularList* path = from->next; path != from; path = path->next) {
        if (!path_is_active(as_path(path)))
            continue;
        if (PathRecord* copy = duplicate_path(as_path(path))) {
            copy->flags &= uint16_t(~kPathSelected);
            // Inserting before the head each time keeps the copies in the order of the originals.
            list_insert_after(to->previous, copy);
        }
    }
}

void record_float_selection(uint8_t rectangular, uint8_t copy)
{
    const DocumentRecord* document = front_document();
    // Without a front document the token is still written, with an all-zero rectangle. In mask
    // mode too it carries selection_rect, not the marquee bounds.
    const OktRect rect = document != nullptr ? document->selection_rect : OktRect{};
    const uint8_t flags[2] = {uint8_t(rectangular != 0), uint8_t(copy != 0)};
    ScriptTokenSink sink(nullptr);
    (void)sink.header(kTokenFloatSelection, 0, kFloatTokenLength);
    (void)sink.put(flags, sizeof flags, kItemBytes);
    for (int16_t value : {rect.top, rect.left, rect.bottom, rect.right})
        (void)sink.word(value);
}

FloaterRecord* selection_floating::float_source(DocumentRecord* document)
{
    FloaterRecord* current = document->current_floater;
    // A current floater of another type is passed over and the canvas is floated instead.
    return current != nullptr && current->type == kFloaterImage ? current : document;
}

void bind_selection_floating_commands()
{
    bind_command_routine("float_selection", float_routine);
}
