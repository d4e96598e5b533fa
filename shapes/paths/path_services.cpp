/*
 * Carries out the screen and selection side of the path widening commands: redrawing a path's
 * area, clearing a rectangle of the selection mask and turning the marquee display on.
 * invalidate_path_area and show_path_outlines act on the front document and do nothing without
 * one, while clear_selection_mask_rect works on the target it is given.
 */
#include "shapes/paths/path_services.h"

#include <algorithm>
#include <vector>

#include "layers/layers_list_internal.h"
#include "layers/selection_commands.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "raster/tile_rows.h"
#include "raster/view_mapping.h"
#include "shapes/paths/path_record.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/mask_mode.h"
#include "shell/menu_state.h"

void invalidate_path_area(PathRecord* path)
{
    DocumentRecord* document = front_document();
    if (!document || !path || path->bounds.right < path->bounds.left)
        return;
    // Left and top round down, right and bottom round up, so partly covered pixels are included:
    // 1.5 to 2.25 becomes 1 to 3. The clamp keeps the values within 16 bits.
    const OktRect picture{int16_t(std::clamp(path->bounds.top >> 16, -32767, 32767)),
                          int16_t(std::clamp(path->bounds.left >> 16, -32767, 32767)),
                          int16_t(std::clamp((path->bounds.bottom + 0xFFFF) >> 16, -32767, 32767)),
                          int16_t(std::clamp((path->bounds.right + 0xFFFF) >> 16, -32767, 32767))};
    OktRect window = view_picture_rect_to_window_rect(document->transforms, picture);
    // Grown after the mapping, so the margin is one window pixel rather than one picture pixel.
    window.top = int16_t(window.top - 1);
    window.left = int16_t(window.left - 1);
    window.bottom = int16_t(window.bottom + 1);
    window.right = int16_t(window.right + 1);
    invalidate_window_area(document, window);
}

void smooth_selected_paths()
{
    report_not_available("Smooth Selection");
}

void clear_selection_mask_rect(FloaterRecord* target, const OktRect& rect)
{
    const int32_t left = std::max<int32_t>(rect.left, 0),
                  right = std::min<int32_t>(rect.right, target->width);
    const int32_t top = std::max<int32_t>(rect.top, 0),
                  bottom = std::min<int32_t>(rect.bottom, target->height);
    // Must come before the row is built, since a negative width would turn into a huge size_t.
    if (right <= left)
        return;
    const std::vector<uint32_t> unselected(size_t(right - left), 0xFF000000);
    for (int32_t y = top; y < bottom; ++y)
        (void)tile_grid_put_row_mask(&target->color_plane, int16_t(y), int16_t(left), int16_t(right - left),
                                     unselected.data());
}

void record_frisket_selection(bool) {}

void show_path_outlines()
{
    DocumentRecord* document = front_document();
    if (!document)
        return;
    (void)set_marquee_visible(1);
    document->has_selection = 1;
    set_mask_mode_and_record(kMaskModeOutside);
    // Comes last, so that the menus are updated from the new state.
    update_menus();
}

void hide_empty_selection_outline() {}
