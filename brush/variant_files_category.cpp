// "Save Brush": a new category made from the selected area of the front
// document, its icon resampled from the canvas, holding the current variant.
#include "brush/variant_files.h"

#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/variant_files_internal.h"
#include "brush/variant_selection.h"
#include "layers/operation_scope.h"
#include "raster/picture.h"
#include "raster/resample_rows.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "toolkit/counted_string.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_string.h"

#include <memory>
#include <new>

namespace {

constexpr int16_t kIconSide = 30;

// The selected area of the front document in canvas coordinates, clipped
// to the canvas. False without a document, without a selection (an area
// that is the whole canvas only because nothing is selected does not
// count) or when nothing of it lies on the canvas.
bool selected_canvas_area(DocumentRecord** document_out, OktRect* area)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    uint8_t rect_only = 0, on_floater = 0, whole = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, &whole, 1);
    if (whole != 0)
        return false;
    // The area belongs to the current floater when the operation works on one, otherwise to the
    // document, which is itself a FloaterRecord and so fits the same pointer.
    const FloaterRecord* target = on_floater != 0 && document->current_floater != nullptr
                                      ? document->current_floater
                                      : static_cast<const FloaterRecord*>(document);
    OktRect r = target->operation_rect;
    // A floater's rectangle is relative to the floater, so its h and v are added to reach canvas
    // coordinates: left 10 in a floater at h 50 becomes 60.
    if (target != document) {
        r.left = int16_t(r.left + target->h);
        r.right = int16_t(r.right + target->h);
        r.top = int16_t(r.top + target->v);
        r.bottom = int16_t(r.bottom + target->v);
    }
    if (r.left < 0)
        r.left = 0;
    if (r.top < 0)
        r.top = 0;
    if (r.right > document->width)
        r.right = document->width;
    if (r.bottom > document->height)
        r.bottom = document->height;
    // Right and bottom are exclusive, so equal edges mean an empty area. An area wholly off the
    // canvas ends up empty or reversed after the clipping and is refused here too, before either
    // output is written.
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    *document_out = document;
    *area = r;
    return true;
}

// Reading position for the resampler's source callback. next_row is a canvas row, so it has to
// start at area.top and not at 0.
struct CanvasRows {
    TileGrid* grid;
    OktRect area;
    int16_t next_row;
};

// Hands out one row of the area per call, top to bottom; the caller names no row, so the order
// rests on next_row alone. `row` needs room for the area's full width.
void read_canvas_row(void* context, uint32_t* row)
{
    auto* rows = static_cast<CanvasRows*>(context);
    const int16_t width = int16_t(rows->area.right - rows->area.left);
    // A row the grid cannot deliver is filled with zeros, so the resampler never works on leftover
    // buffer contents.
    if (!tile_grid_get_row_clipped(rows->grid, rows->next_row, rows->area.left, width, row))
        for (int16_t x = 0; x < width; ++x)
            row[x] = 0;
    ++rows->next_row;
}

struct IconRows {
    uint32_t* pixels;
    int16_t next_row;
};

// Stores each finished row below the previous one: with next_row 2 the row starts at pixel 60. The
// buffer holds 30 x 30 pixels, so at most 30 rows may arrive.
int16_t take_icon_row(void* context, const uint32_t* row)
{
    auto* icon = static_cast<IconRows*>(context);
    uint32_t* out = icon->pixels + icon->next_row * kIconSide;
    for (int16_t x = 0; x < kIconSide; ++x)
        out[x] = row[x];
    ++icon->next_row;
    return 0;
}

// An existing folder is left as it is. Failures are not reported here; they show up when the
// variant's files are written into the folder.
void create_category_folder(const uint8_t* name)
{
    TQZString1023 path;
    QZRef<IQZFile> folder;
    new_file_object(folder.Address());
    if (!category_folder_path(name, path) || folder.Get() == nullptr ||
        folder->SetFullPath(path, true) != kQZNoError || folder->Exists())
        return;
    (void)folder->Create();
}

} // namespace

void capture_brush_category()
{
    DocumentRecord* document = nullptr;
    OktRect area{};
    // The area is only tested here, so that the user is not asked for a name in vain;
    // make_category_from_selection works it out again.
    if (!selected_canvas_area(&document, &area)) {
        (void)alert_message(kNoSelectedAreaMessage);
        return;
    }
    CountedString63 name;
    pstr_copy_to_str63(name, current_category_name);
    if (!category_name_dialog(name))
        return;
    // This comes before the save because it creates the folder that the definition goes into.
    make_category_from_selection(name);
    CountedString63 previous_category, previous_variant;
    pstr_copy_to_str63(previous_category, current_category_name);
    pstr_copy_to_str63(previous_variant, current_variant_name);
    // save_variant_files writes into the current category, so the globals have to name the new one
    // before the call. The single variant takes the category's own name.
    pstr_copy_to_str63(current_category_name, name);
    pstr_copy_to_str63(current_variant_name, name);
    clear_variant_icon_cache();
    if (!save_variant_files(name, false)) {
        // Nothing was saved: the selectors keep showing what they showed.
        pstr_copy_to_str63(current_category_name, previous_category);
        pstr_copy_to_str63(current_variant_name, previous_variant);
        return;
    }
    sync_brush_selectors();
    select_brush_category(name);
    refresh_variant_selector();
}

void make_category_from_selection(const uint8_t* name)
{
    DocumentRecord* document = nullptr;
    OktRect area{};
    TQZString1023 icon_path;
    if (!category_icon_path(name, icon_path))
        return;
    // The question is asked only when an icon already exists. Declining keeps that icon but does
    // not stop the command: the folder is still created below.
    const bool keep_icon = library_file_exists(icon_path) &&
                           ask_with_library_word(kReplaceCategoryAlert, nullptr, nullptr) == kDeclineItem;
    if (!keep_icon && selected_canvas_area(&document, &area)) {
        std::unique_ptr<uint32_t[]> icon(new (std::nothrow) uint32_t[kIconSide * kIconSide]);
        if (!icon) {
            (void)alert_message(kOutOfMemoryMessage);
            return;
        }
        CanvasRows source{&document->color_plane, area, area.top};
        IconRows sink{icon.get(), 0};
        // Both sides are scaled independently to 30, so proportions are not kept: an area 300 wide
        // and 150 high shrinks by 10 across and by 5 down. The callbacks' contexts are locals and
        // have to outlive the resample_rows call.
        ResampleRequest request;
        request.source_height = int16_t(area.bottom - area.top);
        request.source_width = int16_t(area.right - area.left);
        request.destination_height = kIconSide;
        request.destination_width = kIconSide;
        request.source = read_canvas_row;
        request.source_context = &source;
        request.sink = take_icon_row;
        request.sink_context = &sink;
        request.element_type = kResamplePackedPixels;
        // Any result but done gives the memory message and leaves before the icon file is touched
        // and before the folder is created.
        if (resample_rows(request) != kResampleDone) {
            (void)alert_message(kOutOfMemoryMessage);
            return;
        }
        (void)write_pixels_jpeg_file(icon_path, icon.get(), kIconSide, kIconSide);
    }
    create_category_folder(name);
}
