// Inverting the selection: every mask byte of the canvas XORed with 0xFF, a
// row at a time, with progress and cancel.
#include "layers/selection_commands.h"

#include <algorithm>

#include "layers/marquee_services.h"
#include "layers/selection_commands_internal.h"
#include "layers/selection_marquee.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/selection_services.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "shapes/vector/selection_display.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/progress.h"
#include "toolkit/user_abort.h"

namespace {

constexpr uint32_t kMaskByte = 0xFF000000u;
constexpr int16_t kProgressTitleList = 1;

void invert_row(TileGrid* plane, int16_t y, int16_t width)
{
    // In place in the tiles: one pass over the plane's bytes.
    (void)tile_grid_xor_row(plane, y, 0, width, kMaskByte);
}

void finish_inverted(DocumentRecord* document)
{
    update_selection_marquee(nullptr);
    document->rect_selection = 0;
    // Inverting where nothing was selected (a script, the shortcut) makes
    // the inverted mask the selection, shown, as it is after a mask command.
    if (document->marquee_traced && !document->has_selection)
        set_mask_mode(kMaskModeOutside);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    if (!list_is_empty(&document->paths))
        clear_paths(document);
    picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
    record_token(kTokenInvertSelection);
    update_menus();
}

} // namespace

int16_t invert_mask_rows(TileGrid* plane, int16_t height, int16_t width)
{
    uint8_t title[256];
    OktGetIndString(title, kProgressTitleList, kInvertProgressTitle);
    progress_begin(title);
    double done = 0.0;
    int16_t y = 0;
    while (y < height) {
        invert_row(plane, y++, width);
        done = std::clamp(done + 1.0 / height, 0.0, 1.0);
        if (progress_update(uint16_t(done * 0xFFFF + 0.5), 1))
            break;
    }
    progress_end();
    return y;
}

// The menu update takes no refresh argument here: it always redraws the bar.
void invert_selection(uint8_t)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    const bool stepped = undo_begin_canvas_with_paths(document, nullptr, kLabelInvertSelection);
    if (user_cancelled) {
        user_cancelled = 0;
        return;
    }
    TileGrid* plane = &document->color_plane;
    const int16_t done = invert_mask_rows(plane, document->height, document->width);
    user_cancelled = 0;
    if (done == document->height) {
        finish_inverted(document);
    } else if (stepped) {
        (void)undo_perform(1);
    } else {
        // Without undo the stopped rows are put back by inverting them again.
        for (int16_t y = 0; y < done; ++y)
            invert_row(plane, y, document->width);
    }
}
