// raster/picture_changed.cpp: the changed flag and the thumbnails it makes stale.
#include "raster/picture_changed.h"

#include "layers/group_collapse.h"
#include "layers/layer_services.h"
#include "palettes/thumbnail.h"
#include "raster/picture.h"
#include "shell/front_document.h"

uint8_t g_thumbnails_stale = 0;

namespace {

// Marks the selected layers of the document's top level changed, their
// rendered copies stale, and drops their thumbnails.
void mark_selected_layers(DocumentRecord* document)
{
    ThumbnailCache* cache = document->thumbnail_cache;
    for (CircularList* node = document->floaters.next; node != &document->floaters; node = node->next) {
        auto* layer = static_cast<FloaterRecord*>(node);
        if (!layer->selected)
            continue;
        layer->changed = 1;
        mark_floater_rendering_stale(layer);
        if (cache != nullptr)
            cache->Invalidate(layer);
    }
}

} // namespace

uint8_t* set_picture_changed(uint8_t* flag, const uint8_t* value)
{
    *flag = *value;
    DocumentRecord* document = front_document();
    if (document == nullptr || *value == 0)
        return flag;
    g_thumbnails_stale = 1;
    ThumbnailCache* cache = document->thumbnail_cache;
    if (cache != nullptr)
        cache->InvalidateComposite();
    // A mask being edited: only its thumbnails are stale.
    if (const ChannelNode* channel = get_current_channel(document);
        channel != nullptr && channel->kind >= 2 && channel->kind <= 4 && channel->mask != nullptr) {
        if (cache != nullptr)
            cache->Invalidate(channel->mask);
        return flag;
    }
    if (document->current_floater == nullptr) {
        if (cache != nullptr)
            cache->Invalidate(document);
        return flag;
    }
    mark_selected_layers(document);
    return flag;
}
