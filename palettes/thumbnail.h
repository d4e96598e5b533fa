// palettes/thumbnail.h: the small pictures of layers, the canvas, masks and
// the composited document that the list palettes and the document
// information box show, and the per-document cache that keeps them.
//
// A thumbnail renders its source one picture row at a time at the front
// document's size and samples the rows it needs (nearest neighbour) down to
// a requested largest dimension. Layers and masks are placed where they lie
// within the canvas, over a checkerboard for the layer kinds.
//
// A returned pixel map stays owned by its thumbnail: draw it at once; it is
// freed when the thumbnail is invalidated, rebuilt at another size or the
// cache is cleared. The layer kinds share the compositor's scratch rows, so
// nothing is built while a composited row is in progress (Build answers
// null then). User-interface thread only.
#pragma once
#include <cstdint>
#include <map>

struct DocumentRecord;
struct FloaterRecord;
struct OktPixMap;

class CThumbnail {
  public:
    explicit CThumbnail(void* source) : source(source) {}
    CThumbnail(const CThumbnail&) = delete;
    CThumbnail& operator=(const CThumbnail&) = delete;

    // Puts the background under thumbnail row `row` into the source-row
    // buffer before the row is rendered: the 4 x 4 checkerboard here.
    virtual void FillBackgroundRow(int32_t row, int32_t thumb_width, int32_t source_width, double step,
                                   uint32_t* buffer);
    // Frees the pixel map.
    virtual ~CThumbnail();
    // Writes `count` pixels of source row `y` from canvas column `x` into `buffer`.
    virtual void RenderRow(int16_t y, int16_t x, int16_t count, uint32_t* buffer) = 0;

    // The thumbnail at largest dimension `size`, rendered unless it already
    // was at that size; null for a size below 1, no front document, a busy
    // compositor or too little memory (message 11 when the pixels cannot be had).
    OktPixMap* Build(int32_t size);

    OktPixMap* pixmap = nullptr; // the rendered thumbnail; null until built
    int32_t size = 0;            // the size it was last built at
    void* source = nullptr;      // a DocumentRecord, a FloaterRecord or a mask record
};

// The composited document (no background of its own).
class CDocumentThumbnail : public CThumbnail {
  public:
    using CThumbnail::CThumbnail;
    void FillBackgroundRow(int32_t, int32_t, int32_t, double, uint32_t*) override {}
    void RenderRow(int16_t y, int16_t x, int16_t count, uint32_t* buffer) override;
};

// The canvas colour plane's rows as stored, top bytes included.
class CCanvasThumbnail : public CThumbnail {
  public:
    using CThumbnail::CThumbnail;
    void FillBackgroundRow(int32_t, int32_t, int32_t, double, uint32_t*) override {}
    void RenderRow(int16_t y, int16_t x, int16_t count, uint32_t* buffer) override;
};

// A layer over the checkerboard: the row is clipped to the layer's bounds
// and the part inside rendered by the kind.
class CLayerThumbnailBase : public CThumbnail {
  public:
    using CThumbnail::CThumbnail;
    void RenderRow(int16_t y, int16_t x, int16_t count, uint32_t* buffer) override;
    // Renders `clipped` pixels of canvas row `y` from canvas column
    // `x + index`, which are layer row `layer_row`, layer column
    // `layer_column`, into buffer[index ...].
    virtual void RenderContentRow(int16_t y, int16_t x, int16_t count, int16_t layer_row,
                                  int16_t layer_column, int16_t clipped, int16_t index, uint32_t* buffer) = 0;

  protected:
    FloaterRecord* layer() const { return static_cast<FloaterRecord*>(source); }
};

// Image, plug-in, water-colour and liquid-ink layers: the colour row blended
// normally at full opacity.
class CLayerThumbnail : public CLayerThumbnailBase {
  public:
    using CLayerThumbnailBase::CLayerThumbnailBase;
    void RenderContentRow(int16_t y, int16_t x, int16_t count, int16_t layer_row, int16_t layer_column,
                          int16_t clipped, int16_t index, uint32_t* buffer) override;
};

// Shape layers: the fill, then the stroke, normal method, full opacity.
class CShapeThumbnail : public CLayerThumbnailBase {
  public:
    using CLayerThumbnailBase::CLayerThumbnailBase;
    void RenderContentRow(int16_t y, int16_t x, int16_t count, int16_t layer_row, int16_t layer_column,
                          int16_t clipped, int16_t index, uint32_t* buffer) override;
};

// Text layers: the text at full opacity with the normal method.
class CTextThumbnail : public CLayerThumbnailBase {
  public:
    using CLayerThumbnailBase::CLayerThumbnailBase;
    void RenderContentRow(int16_t y, int16_t x, int16_t count, int16_t layer_row, int16_t layer_column,
                          int16_t clipped, int16_t index, uint32_t* buffer) override;
};

// Masks: their 8-bit values as opaque grey (no background).
class CMaskThumbnail : public CThumbnail {
  public:
    using CThumbnail::CThumbnail;
    void FillBackgroundRow(int32_t, int32_t, int32_t, double, uint32_t*) override {}
};

// A user mask, at its place in the canvas.
class CUserMaskThumbnail : public CMaskThumbnail {
  public:
    using CMaskThumbnail::CMaskThumbnail;
    void RenderRow(int16_t y, int16_t x, int16_t count, uint32_t* buffer) override;
};

// A layer mask, offset by the mask's origin.
class CLayerMaskThumbnail : public CMaskThumbnail {
  public:
    using CMaskThumbnail::CMaskThumbnail;
    void RenderRow(int16_t y, int16_t x, int16_t count, uint32_t* buffer) override;
};

// One document's thumbnails, by object and size. Owns every thumbnail in it.
class ThumbnailCache {
  public:
    ThumbnailCache();
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;
    ~ThumbnailCache();

    // The thumbnail of a layer, or of the canvas when the record is the
    // document itself; null for null, a group layer or a failed build.
    OktPixMap* GetLayerThumbnail(FloaterRecord* layer, int16_t size);
    OktPixMap* GetUserMaskThumbnail(void* mask, int16_t size);
    OktPixMap* GetLayerMaskThumbnail(void* mask, int16_t size);
    // The composited document.
    OktPixMap* GetDocumentThumbnail(DocumentRecord* document, int16_t size);
    // True when the object is not null and no thumbnail of it at that size is held.
    bool NeedsThumbnail(const void* object, int16_t size) const;
    // True when no composited-document thumbnail at that size is held.
    bool NeedsDocumentThumbnail(int16_t size) const;

    // Deletes every thumbnail of the object (all sizes); an unknown one is ignored.
    void Invalidate(const void* object);
    // Deletes every composited-document thumbnail.
    void InvalidateComposite();
    // Deletes every thumbnail of both maps.
    void Clear();

    CThumbnail* Lookup(const void* object, int16_t size) const;
    // Takes ownership of the thumbnail.
    void Insert(CThumbnail* thumbnail, const void* object, int16_t size);

    std::map<const void*, std::map<int16_t, CThumbnail*>> objects;
    std::map<int16_t, CDocumentThumbnail*> composites;

  private:
    // Lookup, else make (null: none) and Insert; then Build.
    template <class Make> OktPixMap* get_object_thumbnail(void* object, int16_t size, Make make);
};

// A new, empty cache for a document, or null when memory runs out.
ThumbnailCache* new_thumbnail_cache();
// Frees the cache and its thumbnails; null is ignored.
void dispose_thumbnail_cache(ThumbnailCache* cache);
// Drops an object about to be freed (a layer or a mask record) from every
// live cache, key and thumbnails, so that a record made later at the same
// address starts without any; null is ignored.
void forget_thumbnails_of(const void* object);
