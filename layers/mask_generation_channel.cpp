// layers/mask_generation_channel.cpp: where the current channel's mask
// values live, for the commands that write them.
#include "layers/mask_generation_internal.h"

#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "raster/picture.h"

// Resolves a channel node to the grid that stores its mask values and to the rectangle the grid
// covers in picture coordinates. Callers can subtract the plane's left and top from a picture
// position to find the grid cell. Nothing is allocated or changed here; the plane only points into
// the node's mask record.
bool current_mask_plane(DocumentRecord* document, MaskPlane* out)
{
    return channel_mask_plane(document, document != nullptr ? document->current_channel : nullptr, out);
}

bool channel_mask_plane(DocumentRecord* document, const ChannelNode* node, MaskPlane* out)
{
    *out = MaskPlane{};
    if (document == nullptr || node == nullptr || node->mask == nullptr)
        return false;
    auto* mask = static_cast<MaskRecord*>(node->mask);
    out->kind = int32_t(node->kind);
    out->mask = mask;
    out->grid = &mask->mask_pixels;
    switch (node->kind) {
    // The kind, mask and grid are already filled in when this returns false, so callers must go by
    // the result, not by the fields.
    case kChannelKindComposite:
    case kChannelKindUnused:
        return false;
    case kChannelKindDocumentMask:
        out->width = document->width;
        out->height = document->height;
        break;
    case kChannelKindFloaterMask: {
        // A floater's own mask covers the floater, from its origin.
        const FloaterRecord* owner = node->owner != nullptr ? node->owner : document->current_floater;
        if (owner == nullptr)
            return false;
        out->left = owner->h;
        out->top = owner->v;
        out->width = owner->width;
        out->height = owner->height;
        break;
    }
    case kChannelKindLayerMask: {
        const OktRect bounds = static_cast<LayerMaskRecord*>(mask)->GetBounds();
        out->left = bounds.left;
        out->top = bounds.top;
        out->width = bounds.right - bounds.left;
        out->height = bounds.bottom - bounds.top;
        break;
    }
    }
    return out->grid->valid != 0 && out->width > 0 && out->height > 0;
}

bool current_channel_is_mask(const DocumentRecord* document)
{
    const ChannelNode* node = document != nullptr ? document->current_channel : nullptr;
    // The range test holds only while the document mask is the lowest and the layer mask the
    // highest of the mask kinds.
    return node != nullptr && node->kind >= kChannelKindDocumentMask && node->kind <= kChannelKindLayerMask;
}
