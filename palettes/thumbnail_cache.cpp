// palettes/thumbnail_cache.cpp: a document's thumbnails, made on first
// request and kept until what they show changes.
#include "palettes/thumbnail.h"

#include <algorithm>
#include <new>
#include <vector>

#include "raster/picture.h"

namespace {

// The map holds owning raw pointers, so each thumbnail is deleted before the clear; afterwards no
// lookup can reach a deleted one.
template <class Map> void delete_all(Map& map)
{
    for (auto& [key, thumbnail] : map)
        delete thumbnail;
    map.clear();
}

// The thumbnail kind a layer record shows as, made for it; null for a group
// layer or when memory runs out.
CThumbnail* new_layer_thumbnail(FloaterRecord* layer)
{
    // Tested before the type, so a document record gets a canvas thumbnail whatever its type says.
    if (layer->is_document != 0)
        return new (std::nothrow) CCanvasThumbnail(layer);
    switch (layer->type) {
    case kFloaterGroup:
        return nullptr;
    case kFloaterShape:
        return new (std::nothrow) CShapeThumbnail(layer);
    case kFloaterText:
        return new (std::nothrow) CTextThumbnail(layer);
    default:
        return new (std::nothrow) CLayerThumbnail(layer);
    }
}

// Every cache that exists, for forget_thumbnails_of. Never destroyed, so a
// document released while the process ends still finds it.
std::vector<ThumbnailCache*>& live_caches()
{
    static auto* caches = new std::vector<ThumbnailCache*>;
    return *caches;
}

template <class Kind> CThumbnail* new_mask_thumbnail(void* mask)
{
    return new (std::nothrow) Kind(mask);
}

} // namespace

ThumbnailCache::ThumbnailCache()
{
    // Registers the cache so that forget_thumbnails_of can reach it; the destructor must take it
    // out again, or that walk would follow a dangling pointer.
    live_caches().push_back(this);
}

ThumbnailCache::~ThumbnailCache()
{
    Clear();
    std::erase(live_caches(), this);
}

// An entry is keyed by object address and size together. `make` runs only on a miss, and its
// result is stored before Build, so the cache owns the thumbnail even if Build gives null. A null
// from `make` is not stored, so a group layer is asked about afresh each time.
template <class Make> OktPixMap* ThumbnailCache::get_object_thumbnail(void* object, int16_t size, Make make)
{
    if (object == nullptr)
        return nullptr;
    CThumbnail* thumbnail = Lookup(object, size);
    if (thumbnail == nullptr) {
        thumbnail = make(object);
        if (thumbnail == nullptr)
            return nullptr;
        Insert(thumbnail, object, size);
    }
    return thumbnail->Build(size);
}

OktPixMap* ThumbnailCache::GetLayerThumbnail(FloaterRecord* layer, int16_t size)
{
    return get_object_thumbnail(
        layer, size, [](void* object) { return new_layer_thumbnail(static_cast<FloaterRecord*>(object)); });
}

OktPixMap* ThumbnailCache::GetUserMaskThumbnail(void* mask, int16_t size)
{
    return get_object_thumbnail(mask, size, new_mask_thumbnail<CUserMaskThumbnail>);
}

OktPixMap* ThumbnailCache::GetLayerMaskThumbnail(void* mask, int16_t size)
{
    return get_object_thumbnail(mask, size, new_mask_thumbnail<CLayerMaskThumbnail>);
}

OktPixMap* ThumbnailCache::GetDocumentThumbnail(DocumentRecord* document, int16_t size)
{
    // Composites are keyed by size alone, so one cache must serve one document. A hit is answered
    // before the null check, so `document` matters only on a miss.
    if (auto found = composites.find(size); found != composites.end())
        return found->second->Build(size);
    if (document == nullptr)
        return nullptr;
    auto* thumbnail = new (std::nothrow) CDocumentThumbnail(document);
    if (thumbnail == nullptr)
        return nullptr;
    composites.emplace(size, thumbnail);
    return thumbnail->Build(size);
}

bool ThumbnailCache::NeedsThumbnail(const void* object, int16_t size) const
{
    return object != nullptr && Lookup(object, size) == nullptr;
}

bool ThumbnailCache::NeedsDocumentThumbnail(int16_t size) const
{
    return composites.find(size) == composites.end();
}

CThumbnail* ThumbnailCache::Lookup(const void* object, int16_t size) const
{
    // Uses find rather than operator[], so asking about an unknown object adds no empty entry.
    const auto inner = objects.find(object);
    if (inner == objects.end())
        return nullptr;
    const auto found = inner->second.find(size);
    return found == inner->second.end() ? nullptr : found->second;
}

void ThumbnailCache::Insert(CThumbnail* thumbnail, const void* object, int16_t size)
{
    // operator[] creates missing levels with a null pointer, which is harmless to delete. The
    // comparison keeps a thumbnail inserted twice under the same key from being destroyed.
    CThumbnail*& slot = objects[object][size];
    if (slot != thumbnail)
        delete slot;
    slot = thumbnail;
}

void ThumbnailCache::Invalidate(const void* object)
{
    if (auto inner = objects.find(object); inner != objects.end())
        delete_all(inner->second);
}

void ThumbnailCache::InvalidateComposite()
{
    delete_all(composites);
}

void ThumbnailCache::Clear()
{
    // Clearing `objects` alone would free the maps but leak the thumbnails they point to.
    for (auto& [object, inner] : objects)
        delete_all(inner);
    objects.clear();
    InvalidateComposite();
}

ThumbnailCache* new_thumbnail_cache()
{
    return new (std::nothrow) ThumbnailCache;
}

void dispose_thumbnail_cache(ThumbnailCache* cache)
{
    delete cache;
}

void forget_thumbnails_of(const void* object)
{
    if (object == nullptr)
        return;
    for (ThumbnailCache* cache : live_caches()) {
        // Invalidate must come first, as it deletes the thumbnails but leaves an empty inner map
        // under the key. The erase then drops the key itself, so a later object at the same
        // address starts with nothing cached.
        cache->Invalidate(object);
        cache->objects.erase(object);
    }
}
