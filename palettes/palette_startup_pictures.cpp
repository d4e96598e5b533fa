// The pictures the start-up takes from the interface resource file: the
// background pattern rebuilt in the button-face colour and written back,
// and the widget pictures.
#include "palettes/palette_startup.h"

#include <cstring>
#include <vector>

#include "palettes/palette_drawing.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_loading_internal.h"
#include "palettes/palette_picture.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_theme.h"
#include "raster/pixmap.h"
#include "raster/tile_store.h"
#include "shell/app_startup.h"

OktHandle g_palette_widget_pictures[kWidgetPictureCount]{};
PaletteWidgetSizes g_palette_widget_sizes;

namespace {

constexpr OktResType kPatternResType = OktFourCC("P3BP");
constexpr OktResType kMarkerResType = OktFourCC("STR ");
constexpr size_t kPatternHeaderSize = 14;
// The pattern handle: an OktRect, the pixels, then its kind and two values.
constexpr size_t kPatternTrailerSize = 9;

// 'P3BB' 1 to 4 converted for drawing.
PixelMapHandle g_widget_maps[kWidgetSliderThumb + 1]{};

uint16_t be16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

void put_be16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void put_be32(uint8_t* p, uint32_t v)
{
    put_be16(p, uint16_t(v >> 16));
    put_be16(p + 2, uint16_t(v));
}

void add_background_marker()
{
    if (OktHandle marker = OktGet1Resource(kMarkerResType, kBackgroundMarkerId)) {
        (void)marker;
        return;
    }
    OktHandle marker = OktNewHandle(2);
    if (marker == nullptr)
        return;
    (*marker)[0] = 1;
    (*marker)[1] = 1;
    static const uint8_t kMarkerName[] = "\037Use system background (Windows)";
    OktAddResource(marker, kMarkerResType, kBackgroundMarkerId, kMarkerName);
    if (OktResError() != kOktNoErr)
        OktDisposeHandle(marker); // a read-only file takes nothing
}

// The pattern handle of `height` x `width` face-coloured pixels with the
// kind and the two values after them; null when memory cannot be had.
OktHandle build_face_pattern(int16_t height, int16_t width, const uint8_t* values)
{
    const int64_t pixel_bytes = int64_t(height) * width * 4;
    if (!tile_cache_make_room(int32_t(pixel_bytes + 8)))
        return nullptr;
    PixelMapHandle map = pixmap_new(height, width);
    if (map == nullptr)
        return nullptr;
    const OktRect all{0, 0, height, width};
    pixmap_fill_rect(map, &all, kOktThemeFace);
    const auto end = static_cast<size_t>(8 + pixel_bytes);
    OktSetHandleSize(map, int32_t(end + kPatternTrailerSize));
    if (OktMemError() != kOktNoErr) {
        OktDisposeHandle(map);
        return nullptr;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(*map);
    bytes[end] = 0;
    std::memcpy(bytes + end + 1, values, 8);
    return map;
}

std::vector<uint8_t> stored_face_pattern(int16_t height, int16_t width, const uint8_t* values)
{
    std::vector<uint8_t> out(kPatternHeaderSize + size_t(height) * size_t(width) * 4);
    out[0] = 0;
    out[1] = 1;
    std::memcpy(&out[2], values, 8);
    put_be16(&out[10], uint16_t(height));
    put_be16(&out[12], uint16_t(width));
    for (size_t i = kPatternHeaderSize; i < out.size(); i += 4)
        put_be32(&out[i], kOktThemeFace);
    return out;
}

// Puts `bytes` in place of the resource's data: true when the file took
// them. When it refuses the write (it is read-only) the old data go back, so
// the file and what the program reads from it stay as they were.
bool replace_resource_data(OktHandle resource, const std::vector<uint8_t>& bytes)
{
    const auto old_size = static_cast<size_t>(OktGetHandleSize(resource));
    std::vector<uint8_t> old(reinterpret_cast<const uint8_t*>(*resource),
                             reinterpret_cast<const uint8_t*>(*resource) + old_size);
    OktSetHandleSize(resource, int32_t(bytes.size()));
    if (OktMemError() != kOktNoErr)
        return false;
    std::memcpy(*resource, bytes.data(), bytes.size());
    OktChangedResource(resource);
    OktWriteResource(resource);
    if (OktResError() == kOktNoErr)
        return true;
    OktSetHandleSize(resource, int32_t(old.size()));
    if (OktMemError() == kOktNoErr && !old.empty())
        std::memcpy(*resource, old.data(), old.size());
    return false;
}

} // namespace

void write_use_system_background()
{
    ResFileScope restore;
    OktUseResFile(interface_res_file);
    add_background_marker();
    OktHandle stored = get_resource_making_room_impl(kPatternResType, 0);
    if (stored == nullptr || *stored == nullptr || OktGetHandleSize(stored) < int32_t(kPatternHeaderSize))
        return;
    const auto* data = reinterpret_cast<const uint8_t*>(*stored);
    uint8_t values[8];
    std::memcpy(values, data + 2, 8);
    const auto height = static_cast<int16_t>(be16(data + 10));
    const auto width = static_cast<int16_t>(be16(data + 12));
    // Only a pattern that holds its pixels sizes the new one: its measures
    // are then bounded by the bytes there are.
    const int64_t pixel_size = data[0] == 0 ? 4 : 1;
    if (height <= 0 || width <= 0 ||
        OktGetHandleSize(stored) - int64_t(kPatternHeaderSize) < int64_t(height) * width * pixel_size)
        return;
    // The new pattern is made before the old one goes, so a failure keeps it.
    OktHandle pattern = build_face_pattern(height, width, values);
    if (pattern == nullptr)
        return;
    OktDisposeHandle(g_palette_pattern);
    g_palette_pattern = pattern;
    g_palette_pattern_kind = 0;
    const bool written = replace_resource_data(stored, stored_face_pattern(height, width, values));
    OktReleaseResource(stored);
    if (!written)
        return;
    update_and_flush(interface_res_file);
}

void load_palette_widget_pictures()
{
    struct WidgetResource {
        OktResType type;
        int16_t id;
    };
    static constexpr WidgetResource kWidgets[kWidgetPictureCount] = {
        {OktFourCC("P3BB"), 1}, {OktFourCC("P3BB"), 2}, {OktFourCC("P3BB"), 3}, {OktFourCC("P3BB"), 4},
        {OktFourCC("P3BS"), 4}, {OktFourCC("P3BS"), 5}, {OktFourCC("P3BS"), 6},
    };
    ResFileScope restore;
    OktUseResFile(interface_res_file);
    for (int i = 0; i < kWidgetPictureCount; ++i) {
        OktHandle picture = OktGet1Resource(kWidgets[i].type, kWidgets[i].id);
        if (picture == nullptr)
            break;
        OktDetachResource(picture);
        g_palette_widget_pictures[i] = picture;
        if (i <= kWidgetSliderThumb)
            g_widget_maps[i] = palette_picture_from_bytes(reinterpret_cast<const uint8_t*>(*picture),
                                                          size_t(OktGetHandleSize(picture)));
    }
    const auto bounds = [](int which, int16_t* height, int16_t* width) {
        OktHandle picture = g_palette_widget_pictures[which];
        if (picture == nullptr || OktGetHandleSize(picture) < 8)
            return;
        const auto* b = reinterpret_cast<const uint8_t*>(*picture);
        const auto top = int16_t(be16(b)), left = int16_t(be16(b + 2));
        const auto bottom = int16_t(be16(b + 4)), right = int16_t(be16(b + 6));
        if (height != nullptr)
            *height = int16_t(bottom - top);
        if (width != nullptr)
            *width = int16_t(right - left);
    };
    PaletteWidgetSizes& sizes = g_palette_widget_sizes;
    bounds(kWidgetFrame1, &sizes.frame1_height, &sizes.frame1_width);
    bounds(kWidgetFrame2, nullptr, &sizes.frame2_width);
    bounds(kWidgetSliderThumb, &sizes.thumb_height, &sizes.thumb_width);
    bounds(kWidgetSide4, nullptr, &sizes.side4_width);
    bounds(kWidgetSide5, nullptr, &sizes.side5_width);
}

PixelMapHandle palette_widget_picture(int16_t id)
{
    return id >= 1 && id <= kWidgetSliderThumb + 1 ? g_widget_maps[id - 1] : nullptr;
}
