// Paste (centred, in place, or at a recorded place) and Paste Into New
// Picture.
#include "fileio/clipboard.h"

#include <algorithm>
#include <cstring>

#include "fileio/clipboard_internal.h"
#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_drops.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "media/impasto_settings.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/row_buffer.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "script/token_payload.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/selection_display.h"
#include "shell/alerts.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/new_document_settings.h"
#include "shell/progress.h"
#include "shell/toolbox.h"

using namespace clipboard_detail;

namespace {

// Pastes a copy of the clipboard layer into the front document, or blends that layer over the
// paper colour into a new document. paste_command works out the target point, duplicates the clip,
// links the copy into the layer tree, moves it into position and then opens an undo step.
// paste_into_new_picture fills pixels, depth and paths before a window is opened on the result.
// Both start from clipboard_picture, which keeps its own layer, and both write their script token
// only after the work has succeeded.
constexpr int16_t kLabelPaste = 39;
constexpr int16_t kLayerTool = 2;
constexpr int16_t kTitlesList = 400;
constexpr int16_t kStringPastedInLayer = 115;

// Accepts a null floater and answers null, so place_in_tree can ask before it knows whether there
// is a current layer.
FloaterRecord* container_of(DocumentRecord* document, FloaterRecord* floater)
{
    return floater != nullptr ? find_floater_parent(document, floater) : nullptr;
}

void set_layer_name(FloaterRecord* layer, int16_t list, int16_t index)
{
    uint8_t name[256];
    OktGetIndString(name, list, index);
    // The first byte is the length of the string. Capping it at the field size less one leaves
    // room for that byte, and the copy then moves length + 1 bytes.
    name[0] = std::min<uint8_t>(name[0], uint8_t(sizeof layer->name - 1));
    std::memcpy(layer->name, name, size_t(name[0]) + 1);
}

// Step 7: into the image layer that holds the current one, or after the
// current layer (at the end without one), the canvas made current.
void place_in_tree(DocumentRecord* document, FloaterRecord* layer)
{
    FloaterRecord* current = document->current_floater;
    FloaterRecord* parent = container_of(document, current);
    // All three layers must be image layers. The test against the document sends a top-level
    // current layer to the ordinary insertion below.
    if (current != nullptr && parent != nullptr && parent != document && parent->type == kFloaterImage &&
        current->type == kFloaterImage && layer->type == kFloaterImage) {
        set_layer_name(layer, kTitlesList, kStringPastedInLayer);
        list_insert_after(current, layer);
        (void)drop_floater_into_parent_layer(document, current, 0);
        set_current_floater(document, nullptr);
        return;
    }
    // The old current layer was saved in `current` at the top, so clearing the document's pointer
    // here does not lose the insertion point.
    set_current_floater(document, nullptr);
    if (current != nullptr)
        list_insert_after(current, layer);
    else
        list_insert_after(document->floaters.previous, layer);
}

// Writes left before top, the order in which read_paste takes them back. It must run after
// recording has been restored.
void record_paste_at(int16_t left, int16_t top)
{
    ScriptTokenSink sink(nullptr);
    (void)sink.header(kTokenPaste, 0, kPasteAtLength);
    (void)sink.word(left);
    (void)sink.word(top);
}

// Water colour and liquid ink layers are turned down even when their third plane is valid, so only
// their blended colour reaches the new picture.
bool has_depth_to_copy(const FloaterRecord* layer)
{
    return layer->third_plane.valid && layer->type != kFloaterWaterColor && layer->type != kFloaterLiquidInk;
}

// Steps 3 and 4: the layer's rows over the paper colour, and its depth.
bool fill_new_picture(FloaterRecord* layer, DocumentRecord* picture, uint32_t paper)
{
    const int16_t width = picture->width, height = picture->height;
    // One allocation serves as two rows: the first `width` words receive the finished row, the
    // second half is working space for the blend.
    RowBuffer<uint32_t> rows(2 * int32_t(width));
    if (!rows)
        return false;
    const bool depth = has_depth_to_copy(layer);
    uint8_t title[256];
    OktGetIndString(title, kMessagesList, kStringImportProgress);
    progress_begin(title);
    // With depth to copy, both passes share one progress scale. For a height of 100, steps is 200:
    // the colour pass ends at 100 * 65535 / 200 = 32767 and the depth pass at 65535. The products
    // are 64-bit because a tall picture would overflow 32 bits.
    const int32_t steps = depth ? 2 * int32_t(height) : height;
    {
        const LayerBlender blender(layer);
        for (int16_t y = 0; y < height; ++y) {
            blend_over_paper(layer, y, width, paper, rows.get(), rows.get() + width, true);
            (void)tile_grid_put_row(&picture->color_plane, y, 0, width, rows.get());
            (void)progress_update(uint16_t(int64_t(y + 1) * 0xFFFF / steps), 0);
        }
    }
    // Depth is optional: if the new picture cannot get a depth plane, or the layer's plane holds
    // another element type, the rows are skipped and the function still succeeds with the colours
    // alone.
    if (depth && impasto_ensure(picture) && picture->third_plane.valid &&
        layer->third_plane.element_type == kDepthElementType) {
        for (int16_t y = 0; y < height; ++y) {
            (void)tile_grid_get_row(&layer->third_plane, y, 0, width, rows.get());
            (void)tile_grid_put_row(&picture->third_plane, y, 0, width, rows.get());
            (void)progress_update(uint16_t(int64_t(height + y + 1) * 0xFFFF / steps), 0);
        }
        picture->depth_method = kDepthAdd;
    }
    progress_end();
    return true;
}

void copy_paths(const FloaterRecord* from, DocumentRecord* to)
{
    // The list is circular with its head inside the record, so the walk ends on returning to the
    // head. Each copy goes after the current last entry, which keeps the order. A path that cannot
    // be duplicated is left out and the others still follow.
    for (const CircularList* path = from->paths.next; path != nullptr && path != &from->paths;
         path = path->next) {
        if (PathRecord* copy = duplicate_path(as_path(path)))
            list_insert_after(to->paths.previous, copy);
    }
}

} // namespace

// A nonzero at_position takes precedence over paste_in_place; left and top matter only then. False
// means that no layer was added.
bool paste_command(uint8_t at_position, int16_t left, int16_t top)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    RecordingPaused paused;
    FloaterRecord* clip = clipboard_picture;
    if (clip == nullptr) {
        paused.restore();
        update_menus();
        return false;
    }
    show_watch_cursor();
    // A group's bounds are worked out afresh first, because the size and the target below are
    // derived from them.
    if (clip->type == kFloaterGroup)
        compute_group_bounds(clip);
    const int16_t width = int16_t(clip->bounds.right - clip->bounds.left);
    const int16_t height = int16_t(clip->bounds.bottom - clip->bounds.top);
    // OktPoint takes the vertical coordinate first, hence top before left.
    OktPoint target{top, left};
    if (!at_position && paste_in_place) {
        target = OktPoint{clip->bounds.top, clip->bounds.left};
    } else if (!at_position) {
        // picture_origin is 16.16 fixed point, and adding 0x8000 rounds to the nearest pixel:
        // 100.5 becomes 101. A clip 51 wide then gets its left edge at 101 - 25 = 76.
        const int32_t cx = (document->picture_origin.x + 0x8000) >> 16;
        const int32_t cy = (document->picture_origin.y + 0x8000) >> 16;
        target = OktPoint{int16_t(cy - height / 2), int16_t(cx - width / 2)};
    }
    // The result is ignored, so the paste goes on even if the document cannot get a depth plane.
    if (clip->third_plane.valid && clip->third_plane.element_type == kDepthElementType &&
        clip->depth_method != kDepthNone)
        (void)impasto_ensure(document);
    FloaterRecord* layer = duplicate_floater(clip, nullptr);
    if (layer == nullptr) {
        paused.restore();
        show_arrow_cursor();
        update_menus();
        return false;
    }
    // This comes before the copy is marked and linked, so the pasted layer ends up as the selected
    // one.
    deselect_all_floaters(document);
    layer->selected = 1;
    name_new_floater(layer);
    place_in_tree(document, layer);
    // Must follow place_in_tree, which leaves the document without a current layer.
    set_current_floater(document, layer);
    // The move below is a difference from the copy's bounds, so a group needs them up to date. A
    // copy whose left is 10 and whose target is 76 moves by 66.
    if (layer->type == kFloaterGroup)
        compute_group_bounds(layer);
    (void)offset_floater(layer, int16_t(target.h - layer->bounds.left),
                         int16_t(target.v - layer->bounds.top));
    // The layer is already linked and moved when the step is recorded. If no step can be opened,
    // the paste still stands.
    if (undo_begin(document, UNDO_LAYER_ADDED, kLabelPaste)) {
        undo_record_of(document->undo_list.next)->neighbour = layer;
        undo_close_step();
    }
    update_dynamic_floaters_above(document, layer);
    deselect(document);
    set_tool(kLayerTool);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    show_change(document);
    show_arrow_cursor();
    // Recording has to be back on before the paste token is written below.
    paused.restore();
    update_menus();
    // The computed target is recorded, not the arguments, so a centred paste replays at the same
    // place whatever the view shows then.
    record_paste_at(target.h, target.v);
    return true;
}

bool paste_into_new_picture()
{
    // An empty clipboard or a layer that is not of a pixel kind is refused without an alert.
    FloaterRecord* clip = clipboard_picture;
    if (clip == nullptr || !pixel_layer_kind(clip))
        return false;
    show_watch_cursor();
    const int16_t width = int16_t(clip->bounds.right - clip->bounds.left);
    const int16_t height = int16_t(clip->bounds.bottom - clip->bounds.top);
    const OktFileSpec file = next_untitled_file_spec();
    const uint32_t paper = new_paper_pixel();
    // Empty bounds give a null picture, which takes the same failure path and alert as a lack of
    // memory.
    DocumentRecord* picture =
        width > 0 && height > 0
            ? new_document_record(width, height, clip->resolution, clip->unit_codes[0], clip->unit_codes[1],
                                  clip->unit_codes[2], paper, &file, 1)
            : nullptr;
    if (picture == nullptr || !fill_new_picture(clip, picture, paper)) {
        picture_release(picture);
        show_arrow_cursor();
        (void)alert_message(kAlertClipboardImportMemory);
        return false;
    }
    picture->resolution = clip->resolution;
    std::copy(std::begin(clip->unit_codes), std::end(clip->unit_codes), picture->unit_codes);
    picture->paper_color = paper;
    // The rectangle covers the whole picture, but both selection flags are cleared, so nothing
    // starts out selected.
    picture->selection_rect = OktRect{0, 0, height, width};
    picture->has_selection = 0;
    picture->rect_selection = 0;
    copy_paths(clip, picture);
    if (!open_document_window(picture)) {
        show_arrow_cursor();
        return false;
    }
    // The paths were copied before the window opened; they are turned into a selection only now,
    // and only if there are some.
    if (!list_is_empty(&picture->paths))
        render_paths_into_selection(picture, nullptr, 1);
    picture->changed = 1;
    show_arrow_cursor();
    update_menus();
    record_token(kTokenPasteIntoNewPicture);
    return true;
}
