// palettes/shaped_shadow_object.cpp: the shaped shadow.
#include "palettes/shaped_shadow_object.h"

#include "palettes/palette_area_internal.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_picture.h"
#include "palettes/palette_records.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/app_startup.h"

namespace {

constexpr OktResType kMaskType = OktFourCC("P3P8");

// The 8-bit mask of `id` from the owner's resource file (the interface file
// without one); null for id -1 and for a mask that is missing or does not
// hold its pixels.
PixelMapHandle fetch_mask(int16_t id, const PaletteRecord* owner)
{
    if (id == -1)
        return nullptr;
    const int16_t file =
        owner != nullptr && owner->resource_file != -1 ? owner->resource_file : interface_res_file;
    const int16_t saved = OktCurResFile();
    OktUseResFile(file);
    const OktHandle resource = OktGet1Resource(kMaskType, id);
    OktUseResFile(saved);
    if (resource == nullptr || *resource == nullptr)
        return nullptr;
    return palette_mask_from_bytes(reinterpret_cast<const uint8_t*>(*resource),
                                   size_t(OktGetHandleSize(resource)));
}

} // namespace

shaped_shadow_object::shaped_shadow_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    mask_id = cursor.s16();
    mask = fetch_mask(mask_id, owner);
}

shaped_shadow_object::shaped_shadow_object(const PaletteLayerSource& source) : palette_obj(source)
{
    // arg1 asks for an empty mask of the layer's size instead of its transparency.
    mask = source.arg1 != 0 ? pixmap8_new(layer_height(source.layer), layer_width(source.layer))
                            : (source.layer == nullptr ? nullptr : layer_mask_to_pixmap8(source.layer));
    compiled_picture.take(mask, kShadowMaskResType);
}

shaped_shadow_object::~shaped_shadow_object()
{
    OktDisposeHandle(mask);
}

void shaped_shadow_object::WritePayload(PaletteWriteCursor& out) const
{
    out.s16(compiled_picture.id_for_writing(mask_id, name));
}

bool shaped_shadow_object::Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass)
{
    OktRect meet{};
    OktRect source{};
    OktRect destination{};
    if (pass != kPassBackground || !OktSectRect(&draw_rect, &clip, &meet) ||
        !area_under_clip(bounds, clip, &source, &destination))
        return false;
    if (mask == nullptr)
        return false;
    pixmap_shade_by_mask8(mask, &source, offscreen, &destination, kShadeWeight);
    return true;
}
