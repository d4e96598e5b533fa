/*
 * Answers questions about a document's selection: whether there is one, whether it is a rectangle,
 * whether a point lies in it, and which whole-number steps suit the view's zoom. The queries that
 * take a floater record first pass it through one check that turns anything but a document into
 * null, and then answer false. The answers are worked out afresh from the document's flags and
 * path list, and nothing here changes them, though one function hands out a writable pointer to
 * the selection rectangle.
 */
#include "layers/selection_state.h"

#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/selection_services.h"
#include "raster/view_mapping.h"
#include "shapes/paths/path_record.h"
#include "shapes/vector/selection_display.h"
#include "shell/front_document.h"

namespace {

// The downcast is valid only for an image floater flagged as a document, so both conditions are
// tested before it.
const DocumentRecord* selection_document_of(const FloaterRecord* record)
{
    if (record == nullptr || record->type != kFloaterImage || record->is_document == 0)
        return nullptr;
    return static_cast<const DocumentRecord*>(record);
}

// Each path searches its own nested paths, so the list is walked one level only.
bool any_selection_path_with(const FloaterRecord* record, bool (*has_flag)(const CircularList*))
{
    const DocumentRecord* document = selection_document_of(record);
    if (document == nullptr || document->paths.next == nullptr)
        return false;
    // The list is circular and its head is a member of the document, so the walk ends on coming
    // back to the head. An empty list ends at once.
    for (const CircularList* path = document->paths.next; path != &document->paths; path = path->next) {
        if (has_flag(path))
            return true;
    }
    return false;
}

} // namespace

// Reads the type directly, so the floater must not be null.
bool floater_is_image_like(const FloaterRecord* floater)
{
    return floater->type == kFloaterImage || floater->type == kFloaterWaterColor ||
           floater->type == kFloaterLiquidInk;
}

bool doc_has_current_floater(const FloaterRecord* record)
{
    const DocumentRecord* document = selection_document_of(record);
    return document != nullptr && document->current_floater != nullptr;
}

bool doc_has_active_selection_path(const FloaterRecord* record)
{
    return any_selection_path_with(record,
                                   [](const CircularList* path) { return path_is_active(as_path(path)); });
}

bool doc_has_selected_path(const FloaterRecord* record)
{
    return any_selection_path_with(
        record, [](const CircularList* path) { return path_tree_is_selected(as_path(path)); });
}

bool doc_has_selection(const FloaterRecord* record, uint8_t* is_rect)
{
    if (is_rect != nullptr)
        *is_rect = 0;
    const DocumentRecord* document = selection_document_of(record);
    if (document == nullptr || document->has_selection == 0)
        return false;
    // The rectangle is decided first, so traced marquees and paths matter only without it. When
    // has_selection is set but none of the three holds, the answer is false.
    if (document->rect_selection != 0) {
        if (is_rect != nullptr)
            *is_rect = 1;
        return true;
    }
    return document->marquee_traced != 0 || doc_has_active_selection_path(document);
}

bool selection_is_rectangular(const FloaterRecord* record)
{
    uint8_t is_rect = 0;
    return doc_has_selection(record, &is_rect) && is_rect != 0;
}

// Returns 1 for a rectangle, 2 for active paths and 0 otherwise. The rectangle wins when both are
// present, and a traced marquee without an active path gives 0.
int16_t get_selection_kind()
{
    const DocumentRecord* front = front_document();
    if (front == nullptr)
        return 0;
    if (front->rect_selection != 0)
        return 1;
    if (front->has_selection != 0 && doc_has_active_selection_path(front))
        return 2;
    return 0;
}

bool point_in_selection(DocumentRecord* document, OktPoint window_point, uint8_t* is_rect)
{
    if (is_rect != nullptr)
        *is_rect = 0;
    if (selection_document_of(document) == nullptr)
        return false;
    const OktPoint point = picture_window_to_picture_point(*document, window_point);
    if (document->draw_limit_on != 0 && document->rect_selection != 0) {
        // The mask mode paints through the rectangle itself, so the mask bytes are not consulted.
        if (is_rect != nullptr)
            *is_rect = 1;
        return OktPtInRect(point, &document->selection_rect);
    }
    if (document->has_selection == 0 ||
        (document->marquee_traced == 0 && !doc_has_active_selection_path(document)))
        return false;
    // Off the canvas there is no mask byte: the pixel read would be an edge's.
    if (point.h < 0 || point.v < 0 || point.h >= document->width || point.v >= document->height)
        return false;
    // The mask byte runs backwards: low values are selected, high ones are not.
    return (layer_get_color_pixel(document, point.h, point.v) >> 24) < kSelectedBelow;
}

int16_t view_scale_divisor(const DocumentRecord* document)
{
    if (document->zoom >= 0x10000)
        return 1;
    // Zoom is 16.16 fixed point, so this is 1 / zoom rounded to the nearest integer: a zoom of
    // 0x8000 (one half) gives 0x20000, then 2.
    return int16_t((OktFixDiv(0x10000, document->zoom) + 0x8000) >> 16);
}

int16_t view_zoom_in_step(const DocumentRecord* document)
{
    // Rounds the zoom to the nearest integer: 0x28000 (2.5) plus 0x8000 is 0x30000, so 3.
    if (document->zoom > 0x10000)
        return int16_t((document->zoom + 0x8000) >> 16);
    return 1;
}

bool document_has_pixel_selection(const DocumentRecord* document)
{
    return document != nullptr && document->marquee_traced != 0;
}

// Points into the document itself, so writes through it change the document and it must not
// outlive it.
OktRect* document_selection_rect(DocumentRecord* document)
{
    return document != nullptr ? &document->selection_rect : nullptr;
}
