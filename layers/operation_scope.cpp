#include "layers/operation_scope.h"

#include "layers/floater_drops.h"
#include "layers/layer_services.h"
#include "layers/operation_scope_internal.h"
#include "layers/selection_state.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "raster/view_mapping.h"

namespace {

// The outputs, written together at each way out.
struct OperationScopeBytes {
    uint8_t rect_only = 0, on_floater = 0, on_mask_channel = 0, whole_layer = 0;
};

bool scope_traced_or_path_selection(const DocumentRecord* document)
{
    return document->has_selection != 0 &&
           (document->marquee_traced != 0 || doc_has_active_selection_path(document));
}

bool scope_rect_selection_active(const DocumentRecord* document)
{
    return document->has_selection != 0 && document->rect_selection != 0;
}

// Maps selection_rect into the window; whether anything of it is visible.
bool compute_selection_window_rect(DocumentRecord* document)
{
    document->selection_window_rect = picture_rect_to_window_clip(*document, &document->selection_rect);
    return !OktEmptyRect(&document->selection_window_rect);
}

bool holds_child_floaters(const FloaterRecord* floater)
{
    // A record made outside the picture constructors may leave its child list zeroed.
    return floater->floaters.next != nullptr && floater->floaters.next != &floater->floaters;
}

// Image operations act on one image layer: a nested image floater is first
// dropped into the floater that holds it. The current floater afterwards.
FloaterRecord* flatten_nested_image(DocumentRecord* document, FloaterRecord* floater)
{
    if (floater->type != kFloaterImage)
        return floater;
    FloaterRecord* dropped =
        holds_child_floaters(floater) ? static_cast<FloaterRecord*>(floater->floaters.previous) : floater;
    if (!drop_floater_into_parent_layer(document, dropped, 0))
        return floater;
    return document->current_floater;
}

// The operation rectangle in the floater's coordinates, copied into an image-like floater's own.
void set_floater_operation_rect(DocumentRecord* document, FloaterRecord* floater, OktRect picture_rect)
{
    OktOffsetRect(&picture_rect, int16_t(-floater->h), int16_t(-floater->v));
    document->operation_rect = picture_rect;
    if (floater_is_image_like(floater))
        floater->operation_rect = picture_rect;
}

bool scope_on_floater(DocumentRecord* document, FloaterRecord* floater, int32_t channel_kind,
                      OperationScopeBytes& scope)
{
    scope.on_floater = 1;
    if (channel_kind == kChannelFloaterMask || channel_kind == kChannelLayerMask)
        scope.on_mask_channel = 1;
    if (scope_rect_selection_active(document)) {
        set_floater_operation_rect(document, floater, document->selection_rect);
        scope.rect_only = 1;
        return true;
    }
    if (scope_traced_or_path_selection(document)) {
        document->selection_rect = document->marquee_bounds;
        set_floater_operation_rect(document, floater, document->selection_rect);
        return compute_selection_window_rect(document);
    }
    document->selection_rect = floater->bounds;
    set_floater_operation_rect(document, floater, floater->bounds);
    const bool visible = compute_selection_window_rect(document);
    scope.rect_only = 1;
    // A masked floater with a transform pending is rendered through its mask,
    // so an operation may not assume it covers the whole layer.
    const bool pending_masked_transform =
        floater->layer_mask != nullptr && floater->transform_kind > kTransformNone;
    scope.whole_layer = floater->type == kFloaterImage && !pending_masked_transform ? 1 : 0;
    return visible;
}

// The canvas scoped by its selection: true, with the result in `result`, when
// there is a selection to scope by.
bool scope_on_canvas_selection(DocumentRecord* document, OperationScopeBytes& scope, bool& result)
{
    if (scope_rect_selection_active(document)) {
        document->operation_rect = document->selection_rect;
        scope.rect_only = 1;
        result = true;
        return true;
    }
    if (scope_traced_or_path_selection(document)) {
        document->selection_rect = document->operation_rect = document->marquee_bounds;
        result = compute_selection_window_rect(document);
        return true;
    }
    return false;
}

bool scope_whole_canvas(DocumentRecord* document, OperationScopeBytes& scope)
{
    scope.whole_layer = 1;
    document->selection_rect = document->operation_rect = OktRect{0, 0, document->height, document->width};
    scope.rect_only = 1;
    return compute_selection_window_rect(document);
}

bool scope_of(DocumentRecord* document, int32_t channel_kind, uint8_t keep_nested, OperationScopeBytes& scope)
{
    bool result = false;
    if (channel_kind == kChannelDocumentMask) {
        scope.on_mask_channel = 1;
        if (scope_on_canvas_selection(document, scope, result))
            return result;
        return scope_whole_canvas(document, scope);
    }
    if (FloaterRecord* floater = document->current_floater) {
        if (keep_nested == 0)
            floater = flatten_nested_image(document, floater);
        if (floater != nullptr)
            return scope_on_floater(document, floater, channel_kind, scope);
    }
    if (scope_on_canvas_selection(document, scope, result))
        return result;
    return scope_whole_canvas(document, scope);
}

} // namespace

bool compute_operation_area_for_channel(DocumentRecord* document, int32_t channel_kind, uint8_t* rect_only,
                                        uint8_t* on_floater, uint8_t* on_mask_channel, uint8_t* whole_layer,
                                        uint8_t keep_nested)
{
    OperationScopeBytes scope;
    const bool result = document != nullptr && document->type == kFloaterImage &&
                        document->is_document != 0 && scope_of(document, channel_kind, keep_nested, scope);
    *rect_only = scope.rect_only;
    *on_floater = scope.on_floater;
    if (on_mask_channel != nullptr)
        *on_mask_channel = scope.on_mask_channel;
    if (whole_layer != nullptr)
        *whole_layer = scope.whole_layer;
    return result;
}

bool compute_operation_area(DocumentRecord* document, uint8_t* rect_only, uint8_t* on_floater,
                            uint8_t* on_mask_channel, uint8_t* whole_layer, uint8_t keep_nested)
{
    // A record that is not a document has no channel list to read.
    const bool is_document = document != nullptr && document->is_document != 0;
    const ChannelNode* channel = is_document ? get_current_channel(document) : nullptr;
    const int32_t kind = channel != nullptr ? channel->kind : kChannelComposite;
    return compute_operation_area_for_channel(document, kind, rect_only, on_floater, on_mask_channel,
                                              whole_layer, keep_nested);
}
