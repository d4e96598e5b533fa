// palettes/palette_compiler_internal.h: what the compiler's writers and the
// compiler constructors of the object classes share.
#pragma once
#include <cstdint>

#include "platform/okt_resources.h"
#include "raster/pixmap.h"

struct FloaterRecord;

constexpr OktResType kPaletteLayerPictureType = OktFourCC("P3PC");
constexpr OktResType kShadowMaskResType = OktFourCC("P3P8");

// Removes resource (type, id) from the current file, its data never loaded.
void remove_resource_of(OktResType type, int16_t id);
// write_palette_picture for any picture type ('P3PC', the shadows' 'P3P8').
int16_t write_picture_resource(OktResType type, OktHandle picture, int16_t id, const uint8_t* name);

// Marks the picture an object took from its layer (the object keeps owning
// it), which is stored with every write of its palette under the picture
// counter's next id. Objects read from a palette have none and write their
// stored ids.
class CompiledPicture {
  public:
    void take(PixelMapHandle map, OktResType type = kPaletteLayerPictureType)
    {
        map_ = map;
        type_ = type;
    }
    // The id to store: `stored_id` without a picture, else, while a palette
    // resource is written, the id the picture is written under now into the
    // current resource file (-1 while a stream is only packed).
    int16_t id_for_writing(int16_t stored_id, const uint8_t* name) const;

  private:
    PixelMapHandle map_ = nullptr;
    OktResType type_ = kPaletteLayerPictureType;
};

// While one lives, pictures taken from layers are written with the palette
// stream being packed.
class PictureWritingScope {
  public:
    PictureWritingScope();
    ~PictureWritingScope();
    PictureWritingScope(const PictureWritingScope&) = delete;
    PictureWritingScope& operator=(const PictureWritingScope&) = delete;
};

// The size of the layer's bounds; 0 without a layer.
int16_t layer_width(const FloaterRecord* layer);
int16_t layer_height(const FloaterRecord* layer);

struct PaletteLayerSource;
class palette_obj;

// The object of the source's type code built by its class's compiler
// constructor; null for a code without a class or when memory runs out.
palette_obj* construct_compiled_object(const PaletteLayerSource& source);

// The layer's pixels under its bounds, or null (message 11 of string list 1
// when `required`: a picture button whose layer gives no picture).
PixelMapHandle layer_picture(const PaletteLayerSource& source, bool required);
