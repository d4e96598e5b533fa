// Fade: which step it works on, the area and the weight, the tiles mixed in
// place, and the command routine.
#include "effects/fade.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "layers/selection_state.h"
#include "media/liquid_ink_layer.h"
#include "media/watercolor_layer.h"
#include "platform/okt_cursors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "script/token_payload.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/progress.h"
#include "toolkit/circular_list.h"

// Shared by the dialog, the preview and the recording. fade() hands its address to the dialog, and
// fade_record later writes the value that was applied.
int16_t fade_percent = 50;

namespace {

constexpr int16_t kUndoPixelsKind = 1;

// The plane a step's colour snapshot was taken of: a water-colour layer's
// pigment, else the colour plane.
TileGrid* fade_live_plane(FloaterRecord* target)
{
    return target->type == kFloaterWaterColor ? &target->second_plane : &target->color_plane;
}

// Cells lie row by row, and the flag marks those the step kept a copy of. The column and row must
// lie inside the snapshot, as nothing is checked here.
bool fade_cell_saved(const TileGrid& snapshot, int16_t column, int16_t row)
{
    return (snapshot.cells[row * snapshot.columns + column].flags & CELL_IN_UNDO) != 0;
}

} // namespace

UndoRecord* fade_step(DocumentRecord* document)
{
    // The list must be known to hold something before `next` is taken for an undo record.
    if (document == nullptr || list_is_empty(&document->undo_list))
        return nullptr;
    UndoRecord* step = undo_record_of(document->undo_list.next);
    FloaterRecord* target = step->target;
    if (step->kind != kUndoPixelsKind || step->selection_step != 0 || step->mask_record != nullptr ||
        target == nullptr || !step->colour_snapshot.valid || step->colour_snapshot.cells == nullptr)
        return nullptr;
    // After a resize the saved tiles would no longer line up with the layer's pixels.
    if (step->is_layer && (target->height != step->saved_height || target->width != step->saved_width))
        return nullptr;
    // The saved tiles must still fit the plane they are mixed into.
    const TileGrid* live = fade_live_plane(target);
    // A larger live plane is accepted, because the loops run over the snapshot's rows and columns
    // and so stay inside both.
    if (!live->valid || live->columns < step->colour_snapshot.columns ||
        live->rows < step->colour_snapshot.rows)
        return nullptr;
    return step;
}

// Works in whole tiles, so the area can be larger than the pixels that really changed. Fade's
// command stops when this returns false, before a dialog opens.
bool fade_changed_area(const UndoRecord& step, OktRect* area)
{
    const TileGrid& snapshot = step.colour_snapshot;
    OktRect unite{};
    bool any = false;
    for (int16_t row = 0; row < snapshot.rows; ++row)
        for (int16_t column = 0; column < snapshot.columns; ++column) {
            if (!fade_cell_saved(snapshot, column, row))
                continue;
            // The fields run top, left, bottom, right, so the row gives the first value and the
            // column the second.
            const OktRect cell{int16_t(row * kTileSide), int16_t(column * kTileSide),
                               int16_t((row + 1) * kTileSide), int16_t((column + 1) * kTileSide)};
            // The first tile is copied, so that the initial zero rectangle takes no part in the
            // union.
            if (any)
                OktUnionRect(&unite, &cell, &unite);
            else
                unite = cell;
            any = true;
        }
    if (!any)
        return false;
    // A layer's tiles are counted from its own corner, so its offset brings them to canvas
    // coordinates. fade_dialog takes the same offset off again.
    if (step.is_layer)
        OktOffsetRect(&unite, step.target->h, step.target->v);
    const DocumentRecord* document = step.document;
    const OktRect picture{0, 0, document->height, document->width};
    return OktSectRect(&unite, &picture, area);
}

void fade_mix_row(uint32_t* live, const uint32_t* saved, int32_t count, uint32_t weight, bool layer)
{
    if (layer) {
        for (int32_t i = 0; i < count; ++i)
            live[i] = mix_pixels_dithered(live[i], saved[i], weight);
        return;
    }
    // On the canvas the top byte is not colour: a live pixel 0x80rrggbb keeps its 0x80 whatever
    // the saved pixel holds.
    for (int32_t i = 0; i < count; ++i)
        live[i] = (live[i] & 0xFF000000u) | (mix_colors_dithered(live[i], saved[i], weight) & 0x00FFFFFFu);
}

uint32_t fade_weight(double fraction)
{
    const double weight = std::trunc(fraction * 65535.0 + 0.5);
    // Written as a negated comparison so that a NaN also gives 0. Converting a NaN or a negative
    // double to an unsigned integer would be undefined.
    if (!(weight > 0.0))
        return 0;
    return uint32_t(std::min(weight, 65535.0));
}

// Checks the step again itself and does not rely on the caller. The snapshot is only read, never
// written, so repeated fades keep mixing toward the same saved pixels: two at 50 percent leave
// about a quarter of the step's effect.
bool fade_apply(double fraction)
{
    UndoRecord* step = fade_step(g_front_document);
    if (step == nullptr)
        return false;
    const uint32_t weight = fade_weight(fraction);
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
    FloaterRecord* target = step->target;
    TileGrid* live = fade_live_plane(target);
    TileGrid* saved = &step->colour_snapshot;
    int32_t total = 0;
    // Counted beforehand so that progress is measured against the tiles really mixed, not the
    // whole grid.
    for (int16_t row = 0; row < saved->rows; ++row)
        for (int16_t column = 0; column < saved->columns; ++column)
            total += fade_cell_saved(*saved, column, row) ? 1 : 0;
    uint8_t title[256] = {};
    OktGetIndString(title, kGeneralMessagesList, kFadeProgressTitle);
    progress_begin(title);
    // One buffer holds two tile rows, the live one first and the saved one behind it.
    std::vector<uint32_t> rows(size_t(kTileSide) * 2);
    uint32_t* live_row = rows.data();
    uint32_t* saved_row = live_row + kTileSide;
    int32_t done = 0;
    // The breaks below leave just the loop over y; this flag ends the two tile loops around it. A
    // stopped blend still reaches the redraw, so the rows already mixed are shown.
    bool stopped = false;
    for (int16_t row = 0; row < saved->rows && !stopped; ++row)
        for (int16_t column = 0; column < saved->columns && !stopped; ++column) {
            if (!fade_cell_saved(*saved, column, row))
                continue;
            for (int16_t y = int16_t(row * kTileSide); y < (row + 1) * kTileSide; ++y) {
                const int16_t x = int16_t(column * kTileSide);
                if (!tile_grid_get_row(live, y, x, kTileSide, live_row) ||
                    !tile_grid_get_row(saved, y, x, kTileSide, saved_row)) {
                    // A tile that cannot be had ends the blend there.
                    stopped = true;
                    break;
                }
                fade_mix_row(live_row, saved_row, kTileSide, weight, step->is_layer != 0);
                if (!tile_grid_put_row(live, y, x, kTileSide, live_row)) {
                    stopped = true;
                    break;
                }
            }
            // Progress is a 16-bit fraction: 3 of 4 tiles give 49152. The last tile would give
            // 65536, one too many for the type, hence the limit of 0xFFFF.
            ++done;
            // Escape does not stop a fade: the report only shows how far it is.
            (void)progress_update(
                uint16_t(std::min<int64_t>(int64_t(done) * 65536 / std::max(total, 1), 0xFFFF)), 0);
        }
    // For water colour the mix went into the pigment plane, so the layer has to be rendered again
    // before the redraw below can show it.
    if (target->type == kFloaterLiquidInk)
        (void)liquid_ink_render(target, nullptr);
    else if (target->type == kFloaterWaterColor)
        (void)watercolor_render_rect(target, nullptr, 0);
    progress_end();
    DocumentRecord* document = step->document;
    if (OktWindowRecord* window = front_document_window())
        OktSetPort(window);
    // A layer step refreshes from its target upward, while a canvas step invalidates the whole
    // picture.
    if (step->is_layer)
        update_dynamic_floaters_above(document, target);
    else
        picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
    return true;
}

// Cancelling the dialog, or a step that fade_apply refuses, records nothing.
void fade()
{
    UndoRecord* step = fade_step(g_front_document);
    if (step == nullptr)
        return;
    OktRect area{};
    if (!fade_changed_area(*step, &area))
        return;
    if (!fade_dialog(step->document, step->target, area, &fade_percent))
        return;
    // The float 0.01f lies slightly below 0.01, so 50 percent gives the weight 32767 and not
    // 32768; 100 percent still reaches 65535. The preview uses the same expression and so shows
    // the same weights.
    if (fade_apply(fade_percent * double(0.01f)))
        fade_record();
}

void fade_record()
{
    // Length 10 is the word's 2 bytes and the same 8 that token 149 counts beyond its values.
    ScriptTokenSink sink(nullptr);
    (void)(sink.header(kFadeToken, 0, kFadeTokenLength) && sink.word(fade_percent));
}

void bind_fade_commands()
{
    // Reports true even when there was no step to fade, since fade() returns nothing.
    bind_command_routine("fade", [](const CommandCall&) {
        fade();
        return true;
    });
}
