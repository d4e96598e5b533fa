// Placing an opened picture: its flattening into one image layer, the
// placement's transform, and the transformed floater that joins the front
// document as one undo step.
#include "layers/place_file.h"

#include <algorithm>
#include <cstring>

#include "brush/brush_library.h"
#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_transform.h"
#include "layers/floater_tree.h"
#include "layers/mask_records.h"
#include "layers/row_compositor.h"
#include "layers/selection_state.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/toolbox.h"

namespace {

constexpr int16_t kPlaceAfterTool = 2; // the layer adjuster
constexpr uint32_t kPlaceOutsideFill = 0xFF000000u;

// The first user mask of the picture's own list, or null.
MaskRecord* place_first_user_mask(DocumentRecord* picture)
{
    if (list_is_empty(&picture->user_masks))
        return nullptr;
    return static_cast<MaskRecord*>(picture->user_masks.next);
}

// Flattens the picture into its canvas: every row composited when it has
// floaters or a depth plane, else read as it is; each top byte becomes the
// mask's value (retain) or 0 (opaque). The floaters and the depth plane go
// afterwards. False when the row buffer or the compositing pass cannot be had.
bool place_flatten_picture(DocumentRecord* picture, MaskRecord* mask)
{
    const int16_t width = picture->width;
    uint32_t* row = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(width) * 4));
    if (row == nullptr)
        return false;
    const bool composite = !list_is_empty(&picture->floaters) || picture->third_plane.valid != 0;
    if (composite && !composite_reset_row_cache()) {
        OktDisposePtr(row);
        return false;
    }
    bool done = true;
    for (int16_t y = 0; done && y < picture->height; ++y) {
        if (composite)
            composite_row(picture, y, 0, width, row, 0);
        else
            done = tile_grid_get_row(&picture->color_plane, y, 0, width, row);
        if (mask != nullptr)
            done = done && tile_grid_get_byte_row_to_lane(&mask->mask_pixels, y, 0, width, row, 3, 0);
        else
            for (int16_t x = 0; x < width; ++x)
                row[x] &= 0x00FFFFFFu;
        done = done && tile_grid_put_row(&picture->color_plane, y, 0, width, row);
    }
    if (composite) {
        composite_end();
        while (!list_is_empty(&picture->floaters)) {
            CircularList* child = picture->floaters.next;
            list_unlink(child);
            (void)free_floater(static_cast<FloaterRecord*>(child));
        }
        picture->current_floater = nullptr;
        tile_grid_free(&picture->third_plane);
    }
    OktDisposePtr(row);
    picture->color_plane.fill = kPlaceOutsideFill;
    return done;
}

void place_out_of_memory(DocumentRecord* picture)
{
    (void)alert_message(kAlertOutOfMemory);
    picture_release(picture);
}

// The flattened picture made into the placed floater of the front document.
bool place_flattened_picture(DocumentRecord* document, const FloaterTransform& transform,
                             DocumentRecord* picture, bool retain, bool pyramid);

} // namespace

int32_t place_initial_scale(int32_t view_width, int32_t view_height, int32_t picture_width,
                            int32_t picture_height)
{
    if (picture_width <= 0 || picture_height <= 0)
        return 0x10000;
    // OktFixRatio's quotient, worked in 64 bits: a far zoomed-out view can
    // show more picture pixels than 16 bits hold.
    auto ratio = [](int64_t n, int64_t d) { return (n << 16) / d; };
    const int64_t across = ratio(9 * int64_t(view_width) / 10, picture_width);
    const int64_t down = ratio(9 * int64_t(view_height) / 10, picture_height);
    return int32_t(std::clamp<int64_t>(std::min(across, down), 0, 0x10000));
}

void make_place_transform(FloaterTransform* out, OktPoint window_point, int32_t h_scale, int32_t v_scale,
                          OktRect frame)
{
    DocumentRecord* document = front_document();
    const OktPoint corner{int16_t(window_point.v + frame.top), int16_t(window_point.h + frame.left)};
    FixedPoint d{};
    if (document != nullptr)
        d = picture_window_point_to_fixed(*document, corner);
    FloaterTransform transform{};
    transform.forwards_xx = h_scale;
    transform.forwards_yy = v_scale;
    transform.backwards_xx = OktFixDiv(0x10000, h_scale);
    transform.backwards_yy = OktFixDiv(0x10000, v_scale);
    transform.dest_x = d.x;
    transform.dest_y = d.y;
    *out = transform;
}

bool place_picture_into_document(const FloaterTransform& transform, DocumentRecord* picture, bool retain,
                                 bool pyramid, const uint8_t* path)
{
    DocumentRecord* document = front_document();
    if (picture == nullptr)
        return false;
    if (document == nullptr || document == picture) {
        if (document != picture)
            picture_release(picture);
        return false;
    }
    MaskRecord* mask = retain ? place_first_user_mask(picture) : nullptr;
    retain = mask != nullptr;
    if (!place_flatten_picture(picture, mask)) {
        place_out_of_memory(picture);
        return false;
    }
    // Only the place token is recorded, whatever the steps below record.
    const uint8_t suppressed = suppress_recording();
    const bool placed = place_flattened_picture(document, transform, picture, retain, pyramid);
    set_recording_suppressed(suppressed);
    if (placed && document->current_floater != nullptr)
        record_place(path, document->current_floater->transform, retain, pyramid);
    return placed;
}

namespace {

bool place_flattened_picture(DocumentRecord* document, const FloaterTransform& transform,
                             DocumentRecord* picture, bool retain, bool pyramid)
{
    if (document->window != nullptr)
        OktSetPort(document->window);
    if (document->current_floater != nullptr)
        deselect_current_floater(document, 0);
    FloaterRecord* layer = copy_floater_to_image_layer(picture);
    if (layer == nullptr) {
        place_out_of_memory(picture);
        return false;
    }
    FloaterRecord* placed =
        new_transformed_floater(layer, nullptr, transform, uint8_t(retain ? 1 : 0), uint8_t(pyramid ? 1 : 0));
    if (placed == nullptr) {
        // Nothing holds the layer yet: it goes with the picture.
        (void)free_floater(layer);
        place_out_of_memory(picture);
        return false;
    }
    // The placed floater is the layer's only holder: it is in no tree and no
    // undo record, which taking the first use counts as a holder already.
    --layer->use_count;
    const uint8_t length = std::min<uint8_t>(picture->file_name[0], 31);
    placed->name[0] = length;
    std::memcpy(placed->name + 1, picture->file_name + 1, length);
    picture_release(picture);

    placed->mask_in_use = 1;
    (void)undo_begin_objects(kPlaceUndoLabel);
    list_insert_after(document->floaters.previous, placed);
    (void)undo_note_object_added(placed, nullptr);
    undo_close_step();
    convert_pstring_charset(placed->name, 1);
    placed->composite_method = 0;
    placed->depth_method = 0;
    placed->opacity = 0xFFFF;
    placed->feather_on = 0;
    placed->feather_amount = 0;

    set_current_floater(document, placed);
    document->current_masking_transparency = 1;
    document->current_masking_inverted = 0;
    update_dynamic_floaters_above(document, placed);
    picture_invalidate_rect(document, placed->bounds);
    set_tool(kPlaceAfterTool);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    update_menus();
    return true;
}

} // namespace
