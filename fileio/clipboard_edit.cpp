// Cut and Clear: the selected area, or the current layer, copied first (Cut)
// and then cleared or removed as one undo step.
#include "fileio/clipboard.h"

#include "fileio/clipboard_internal.h"
#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_drops.h"
#include "layers/operation_scope.h"
#include "layers/selection_floating.h"
#include "layers/selection_state.h"
#include "palettes/context_menu_services.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/row_buffer.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shapes/vector/pen_tool.h"
#include "shell/alerts.h"
#include "shell/delete_command.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/menu_state.h"
#include "shell/progress.h"
#include "shell/toolbox.h"

using namespace clipboard_detail;

namespace {

constexpr int16_t kLabelCut = 37;
constexpr int16_t kLabelClear = 41;
constexpr int32_t kFirstMaskChannel = 2, kLastMaskChannel = 4;
// The tools that decide what Clear removes from a shape layer.
constexpr int16_t kToolShapePoints = 5, kToolSelectionPaths = 8, kToolShapePointsToo = 9,
                  kToolShapePointsAlso = 10, kToolText = 13, kToolControlPoints = 14,
                  kToolControlPointsToo = 25;

// An undo step closed on every way out.
class Step {
  public:
    explicit Step(bool opened) : opened_(opened) {}
    ~Step()
    {
        if (opened_)
            undo_close_step();
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

  private:
    bool opened_;
};

// Where the selected area lies: the canvas or the current floater, the
// rectangle in that target's coordinates, and whether it is a plain one.
struct Area {
    DocumentRecord* document;
    FloaterRecord* target;
    OktRect rect;
    bool plain_rect;
    bool on_canvas() const { return target == document; }
};

Area selected_area(DocumentRecord* document)
{
    uint8_t rect_only = 0, on_floater = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 1);
    FloaterRecord* current = document->current_floater;
    FloaterRecord* target = on_floater && current != nullptr ? current : document;
    const OktRect rect = target == document ? document->operation_rect : target->operation_rect;
    return Area{document, target, rect, rect_only != 0};
}

// The selected part of the area cleared to `fill`: a plain rectangle whole,
// any other selection through the canvas mask.
void clear_area(const Area& a, uint32_t fill, bool whole_pixel)
{
    if (a.plain_rect)
        layer_fill_rect(a.target, a.rect, fill, whole_pixel ? 1 : 0, 1);
    else
        clear_canvas_area(a.target, a.rect, fill, a.on_canvas() ? 0 : 1, 1);
}

// Steps 3 and 4 of Cut and Clear on a selection: one undo step on the
// area, cleared to the paper colour on the canvas or under preserve
// transparency, else to transparency.
void clear_selection(const Area& a, int16_t label)
{
    DocumentRecord* document = a.document;
    const bool to_paper = a.on_canvas() || get_preserve_transparency() != 0;
    {
        const Step step(a.on_canvas() ? undo_begin_canvas_area(document, &a.rect, label)
                                      : undo_begin_layer_area(document, &a.rect, label));
        clear_area(a, to_paper ? document->paper_color : kTransparent, !to_paper);
        if (!a.on_canvas())
            layer_update_bounds(a.target, 0);
    }
    deselect(document);
    show_change(document);
}

// Cut without a selection on a water-colour or liquid-ink layer: the whole
// layer made transparent.
void clear_whole_layer(DocumentRecord* document, FloaterRecord* layer)
{
    const OktRect all{0, 0, layer->height, layer->width};
    {
        const Step step(undo_begin_layer_area(document, &all, kLabelCut));
        layer_fill_rect(layer, all, kTransparent, 1, 1);
        layer_update_bounds(layer, 0);
    }
    show_change(document);
}

// Cut of a shape, plug-in, text or group layer: it leaves the document.
void remove_layer(DocumentRecord* document, FloaterRecord* layer)
{
    update_dynamic_floaters_above(document, layer);
    remove_floater(document, layer, true);
    deselect_current_floater(document, 0);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    show_change(document);
}

bool cut_what_is_selected(DocumentRecord* document)
{
    FloaterRecord* current = document->current_floater;
    if (doc_has_selection(document, nullptr)) {
        const Area a = selected_area(document);
        if (!a.on_canvas() && a.target->type != kFloaterImage)
            return false;
        if (!copy_command())
            return false;
        clear_selection(a, kLabelCut);
        return true;
    }
    if (current == nullptr || current->type == kFloaterImage || !copy_command())
        return false;
    if (current->type == kFloaterWaterColor || current->type == kFloaterLiquidInk)
        clear_whole_layer(document, current);
    else
        remove_layer(document, current);
    return true;
}

ChannelNode* current_mask_channel(DocumentRecord* document)
{
    ChannelNode* channel = get_current_channel(document);
    const int32_t kind = channel != nullptr ? int32_t(channel->kind) : 0;
    return kind >= kFirstMaskChannel && kind <= kLastMaskChannel ? channel : nullptr;
}

// Step 5 of Clear: without a selection, what the current tool has selected
// on a shape layer, else the Delete command.
void clear_by_tool(DocumentRecord* document, FloaterRecord* current)
{
    if (current != nullptr)
        update_dynamic_floaters_above(document, current);
    if (current != nullptr && current->type == kFloaterShape) {
        switch (current_tool) {
        case kToolControlPoints:
        case kToolControlPointsToo:
            delete_control_points(true);
            return;
        case kToolShapePoints:
        case kToolShapePointsToo:
        case kToolShapePointsAlso:
            if (!delete_path_end_point())
                delete_control_points(true);
            return;
        case kToolSelectionPaths:
            report_not_available("Removing the selection paths");
            return;
        default:
            break;
        }
    }
    (void)edit_delete(document, false, false);
    if (current_tool == kToolText) {
        rebuild_channel_list();
        update_ui_for_current_floater(1);
    }
}

} // namespace

void cut_command()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    bool cut = false;
    {
        const RecordingPaused paused;
        cut = cut_what_is_selected(document);
    }
    update_menus();
    if (cut)
        record_token(kTokenCut);
}

void clear_command()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    {
        const RecordingPaused paused;
        if (ChannelNode* channel = current_mask_channel(document)) {
            clear_channel_rect(channel, OktRect{0, 0, document->height, document->width});
            redraw_document_fully(document);
            update_menus();
            return;
        }
        FloaterRecord* current = document->current_floater;
        const bool selection = doc_has_selection(document, nullptr);
        const Area a = selection ? selected_area(document) : Area{};
        if (selection && (a.on_canvas() || pixel_layer_kind(a.target))) {
            clear_selection(a, kLabelClear);
        } else {
            clear_by_tool(document, current);
        }
    }
    update_menus();
    record_token(kTokenClear);
}

void delete_canvas_selection(FloaterRecord* picture, OktRect rect, uint8_t with_progress)
{
    const OktRect all{0, 0, picture->height, picture->width};
    if (!OktSectRect(&rect, &all, &rect))
        return;
    const int16_t width = int16_t(rect.right - rect.left);
    RowBuffer<uint32_t> row(width);
    if (!row) {
        (void)alert_message(kAlertClipboardOutOfMemory);
        return;
    }
    show_watch_cursor();
    if (with_progress) {
        uint8_t title[256];
        OktGetIndString(title, kMessagesList, kStringClearingProgress);
        progress_begin(title);
    }
    const int32_t rows = int32_t(rect.bottom) - rect.top;
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        (void)tile_grid_get_row(&picture->color_plane, y, rect.left, width, row.get());
        for (int16_t x = 0; x < width; ++x)
            row.get()[x] |= kTransparent;
        (void)tile_grid_put_row(&picture->color_plane, y, rect.left, width, row.get());
        if (with_progress)
            (void)progress_update(uint16_t(int64_t(y - rect.top + 1) * 0xFFFF / rows), 0);
    }
    if (with_progress)
        progress_end();
}
