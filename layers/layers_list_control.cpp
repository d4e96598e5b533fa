// layers/layers_list_control.cpp: the Layers palette's list control: its
// measures, the one-row redraws others ask for, the idle refresh and the
// list's scroll bar.
#include "layers/layers_list.h"

#include <algorithm>

#include "layers/layer_rows.h"
#include "layers/layers_list_internal.h"
#include "palettes/floating_palette_internal.h"
#include "palettes/palette_content_port.h"
#include "palettes/palette_table.h"
#include "palettes/quickdraw_rect_object.h"
#include "palettes/score_card_object.h"
#include "palettes/scroll_bar_object.h"
#include "palettes/thumbnail.h"
#include "platform/okt_controls.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/state_binding.h"
#include "shell/front_document.h"
#include "toolkit/system_services.h"

namespace {

// May be null, which both callers check. The static cast relies on the object bound to this state
// being a quickdraw_rect_object.
quickdraw_rect_object* list_area()
{
    return static_cast<quickdraw_rect_object*>(find_bound_object_kind20(kLayersListState));
}

// The rectangle the base's Draw hands its rows: the area less its right
// and bottom frame lines.
OktRect rows_rect(const palette_obj& area)
{
    OktRect rect = area.bounds;
    --rect.right;
    --rect.bottom;
    return rect;
}

// Scrolling by parts and by position both end here, so the limits are applied in one place. The
// position is stored in the document, which lets each document keep its own.
void set_first_visible_row(int32_t first)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    const int32_t maximum = count_layer_rows(document) + 1;
    first = std::clamp(first, 0, maximum);
    // Stops a scroll that is already at its limit from redrawing the list over and over.
    if (first == document->layers_list_first_row)
        return;
    document->layers_list_first_row = int16_t(first);
    redraw_state_objects(kLayersListState, true);
}

int16_t first_visible_row()
{
    DocumentRecord* document = front_document();
    return document != nullptr ? document->layers_list_first_row : int16_t(0);
}

// The page areas move by the smaller of the visible rows less one and half
// the rows, at least 2.
void scroll_action(OktControl*, int16_t part)
{
    const int32_t visible = layer_list_visible_rows();
    const int32_t maximum = count_layer_rows(front_document()) + 1;
    // With 8 visible rows and a maximum of 20 the page is min(7, 10) = 7, which keeps one old row
    // in view. With a maximum of 6 it is 3, and with 2 visible rows the lower limit raises 1 to 2.
    const int32_t page = std::max<int32_t>(2, std::min(visible - 1, maximum / 2));
    set_first_visible_row(first_visible_row() + list_scroll_step(part, page));
}

// Widens the result to the 32-bit type wanted of the scroll bar's callback.
int32_t first_row_of_front()
{
    return first_visible_row();
}

} // namespace

// Null when the palette area isn't there or its buddy is some other kind of object, so callers
// must check.
CFloThumbList* layers_list_control()
{
    quickdraw_rect_object* area = list_area();
    return area != nullptr ? dynamic_cast<CFloThumbList*>(area->buddy) : nullptr;
}

int16_t CFloThumbList::RowHeight()
{
    return layer_row_height(get_thumb_list_settings().LayerThumbSize());
}

int16_t CFloThumbList::FirstVisibleRow()
{
    return first_visible_row();
}

// One more than count_layer_rows, because that count is itself the last valid index: a count of 4
// means rows 0 to 4, five in all.
int16_t CFloThumbList::RowCount()
{
    DocumentRecord* document = front_document();
    return document != nullptr ? int16_t(count_layer_rows(document) + 1) : int16_t(0);
}

// Compares what DrawRow last recorded for the row with the floater's present state, and only if
// they agree asks whether a thumbnail is out of date.
bool CFloThumbList::RowNeedsDrawing(int16_t row)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    FloaterRecord* floater = floater_at_row(row);
    ThumbnailCache* cache = document->thumbnail_cache;
    // Without a floater or a cache there is nothing to compare, so the row counts as needing a
    // redraw each time.
    if (floater == nullptr || cache == nullptr)
        return true;
    // Rows past the end were painted blank: what they showed before is gone.
    drawn_rows_.resize(std::min(drawn_rows_.size(), size_t(RowCount())));
    // The size test comes first because it guards the index; a row beyond the record has not been
    // drawn since the record was cut.
    if (size_t(row) >= drawn_rows_.size() || !(drawn_rows_[size_t(row)] == shown_by(floater)))
        return true;
    // Groups show a fixed picture instead of a cached thumbnail, so a matching record settles the
    // matter.
    if (floater->type == kFloaterGroup && !floater->is_document)
        return false;
    const int16_t size = get_thumb_list_settings().LayerThumbSize();
    return cache->NeedsThumbnail(floater, size) || cache->NeedsThumbnail(floater->layer_mask, size);
}

void CFloThumbList::SetVisibleHeight(int16_t height)
{
    if (height == g_layer_list_height)
        return;
    g_layer_list_height = height;
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    const int16_t visible = layer_list_visible_rows();
    const int16_t rows = int16_t(count_layer_rows(document) + 1);
    // Avoids blank space at the bottom when the list grows. With 10 rows, first row 6 and 6 now
    // visible, only 4 would be filled, so the first row becomes 4. If all rows fit, it becomes 0.
    if (rows - document->layers_list_first_row < visible)
        document->layers_list_first_row = int16_t(std::max(0, rows - visible));
}

bool CFloThumbList::ItemNameAt(const OktRect& rect, OktPoint point, CountedString& name)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || !OktPtInRect(point, &rect))
        return false;
    const int16_t row = int16_t(FirstVisibleRow() + (point.v - rect.top) / RowHeight());
    // Must precede the lookup: blank space below the last row has no floater to read.
    if (row >= RowCount())
        return false;
    FloaterRecord* floater = floater_at_row(row);
    // The canvas row takes its title from the string list. Other names carry their length in byte
    // 0, so a name of 3 letters copies 4 bytes.
    if (floater->is_document)
        OktGetIndString(name, kLayerListTitles, kCanvasRowName);
    else
        std::copy(floater->name, floater->name + floater->name[0] + 1, name);
    return name[0] != 0;
}

// The row number alone decides what is drawn; the floater argument is unused. Callers without the
// control at hand pass null and it is looked up.
void draw_layer_row(CFloThumbList* list, FloaterRecord*, int16_t row)
{
    quickdraw_rect_object* area = list_area();
    if (area == nullptr)
        return;
    if (list == nullptr)
        list = dynamic_cast<CFloThumbList*>(area->buddy);
    OktWindowRecord* window = area->OwnerWindow();
    if (list == nullptr || window == nullptr || !window->visible)
        return;
    const int16_t first = list->FirstVisibleRow();
    const int16_t visible = layer_list_visible_rows();
    // Allows one row beyond the visible count, for a row cut off at the bottom. With first row 2
    // and 5 visible, rows 2 to 7 pass.
    if (row < first || row >= first + visible + 1)
        return;
    const OktRect rect = rows_rect(*area);
    OktPort* port = window;
    ClipState clip;
    // Clipping to the list keeps that cut-off row from painting over what lies below it.
    clip_region_save(clip, rect, &port);
    list->DrawRow(row, rect, port);
    clip_region_restore(clip);
}

void draw_layer_row_thumbnail(OktPort* port, const OktRect& rect, int16_t picture, int16_t row)
{
    CFloThumbList* list = layers_list_control();
    if (list == nullptr || port == nullptr)
        return;
    // In force for this one draw. It shows only on a water color row at icon size; the reset to -1
    // at the end brings back the usual picture.
    list->watercolor_icon_override = picture;
    ClipState clip;
    clip_region_save(clip, rect, &port);
    list->DrawRow(row, rect, port);
    clip_region_restore(clip);
    list->watercolor_icon_override = -1;
}

void idle_refresh_layers_palette()
{
    refresh_thumb_list_palette(kLayersPaletteRecord, kLayersListState);
}

bool layers_list_scroll_click(palette_obj* object, const OktEventRecord& event)
{
    return track_list_scroll_bar(object, event, scroll_action, set_first_visible_row, first_row_of_front);
}

void layers_list_scroll_values(palette_obj*, int16_t* minimum, int16_t* total, int16_t* value,
                               int16_t* visible)
{
    *minimum = 0;
    DocumentRecord* document = front_document();
    *total = document != nullptr ? int16_t(count_layer_rows(document) + 1) : int16_t(0);
    *value = first_visible_row();
    *visible = layer_list_visible_rows();
}
