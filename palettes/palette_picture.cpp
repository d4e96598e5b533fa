/*
 * Turns the bytes of stored pictures into pixel maps in memory. A fetch makes the right resource
 * file current, reads the resource, hands its bytes to the converter and puts the previous file
 * back. The converter checks the frame, takes the pixel size from the number of bytes left, and
 * fills a new 32-bit map row by row. Masks go a shorter way: their bytes are copied unchanged into
 * an 8-bit map.
 */
#include "palettes/palette_picture.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "palettes/palette_records.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/pixel_map_view.h"
#include "script/script_icons.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "toolkit/be_io.h"

namespace {

constexpr size_t kPictureHeaderBytes = 8;
constexpr uint16_t kTransparent16 = 0x8000;

// The frame of picture bytes; false when there is no frame or it holds no pixel.
bool picture_size(const uint8_t* bytes, size_t size, int32_t* height, int32_t* width)
{
    // Both callers subtract the header size from `size` after this test; without it a shorter
    // input would wrap round to a huge count.
    if (bytes == nullptr || size < kPictureHeaderBytes)
        return false;
    const int32_t top = int16_t(load_be16(bytes)), left = int16_t(load_be16(bytes + 2));
    const int32_t bottom = int16_t(load_be16(bytes + 4)), right = int16_t(load_be16(bytes + 6));
    *height = bottom - top;
    *width = right - left;
    // Two 16-bit edges can lie up to 65535 apart, but the maps take int16_t sizes: left -20000 and
    // right 20000 give 40000, which is refused.
    return *height > 0 && *width > 0 && *height <= INT16_MAX && *width <= INT16_MAX;
}

uint32_t* picture_map_pixels(PixelMapHandle map)
{
    PixelMapView view;
    pixmap_view(map, &view);
    return static_cast<uint32_t*>(view.base);
}

void convert_row32(const uint8_t* in, int32_t width, uint32_t* out)
{
    for (int32_t x = 0; x < width; ++x)
        out[x] = load_be32(in + 4 * x);
}

// `scratch` must have room for `width` values; it holds the row in machine order for both passes.
void convert_row16(const uint8_t* in, int32_t width, uint16_t* scratch, uint32_t* out)
{
    for (int32_t x = 0; x < width; ++x)
        scratch[x] = load_be16(in + 2 * x);
    expand_rgb555_pixels(scratch, width, out);
    for (int32_t x = 0; x < width; ++x)
        if (scratch[x] & kTransparent16)
            out[x] |= 0xFF000000u;
}

// Grey 0x80 becomes 0x00808080, whose zero top byte means opaque.
void convert_row8(const uint8_t* in, int32_t width, uint32_t* out)
{
    for (int32_t x = 0; x < width; ++x)
        out[x] = in[x] * 0x010101u;
}

} // namespace

PixelMapHandle palette_picture_from_bytes(const uint8_t* bytes, size_t size)
{
    int32_t height = 0, width = 0;
    if (!picture_size(bytes, size, &height, &width))
        return nullptr;
    const uint64_t pixels = uint64_t(height) * uint64_t(width);
    const uint64_t rest = size - kPictureHeaderBytes;
    // The largest size that fits wins. For a 10 x 10 frame, 400 bytes or more are read as 32-bit,
    // 200 to 399 as 16-bit, 100 to 199 as grey, and fewer give no picture.
    const size_t pixel_bytes = rest >= 4 * pixels ? 4 : rest >= 2 * pixels ? 2 : rest >= pixels ? 1 : 0;
    if (pixel_bytes == 0)
        return nullptr;
    const PixelMapHandle map = pixmap_new(int16_t(height), int16_t(width));
    uint32_t* out = picture_map_pixels(map);
    if (out == nullptr) {
        OktDisposeHandle(map);
        return nullptr;
    }
    std::vector<uint16_t> scratch(pixel_bytes == 2 ? size_t(width) : 0);
    const uint8_t* in = bytes + kPictureHeaderBytes;
    // Both pointers advance by exactly one row of pixels, so the map's rows must follow each other
    // without padding.
    for (int32_t y = 0; y < height; ++y, in += pixel_bytes * size_t(width), out += width) {
        if (pixel_bytes == 4)
            convert_row32(in, width, out);
        else if (pixel_bytes == 2)
            convert_row16(in, width, scratch.data(), out);
        else
            convert_row8(in, width, out);
    }
    return map;
}

PixelMapHandle palette_mask_from_bytes(const uint8_t* bytes, size_t size)
{
    int32_t height = 0, width = 0;
    if (!picture_size(bytes, size, &height, &width) ||
        size - kPictureHeaderBytes < uint64_t(height) * uint64_t(width))
        return nullptr;
    const PixelMapHandle map = pixmap8_new(int16_t(height), int16_t(width));
    if (map == nullptr)
        return nullptr;
    std::memcpy(*map + sizeof(PixelMapHeader), bytes + kPictureHeaderBytes, size_t(height) * size_t(width));
    return map;
}

PixelMapHandle fetch_palette_picture(uint32_t type, int16_t id, const PaletteRecord* owner, bool report)
{
    if (id == -1)
        return nullptr;
    const int16_t file =
        owner != nullptr && owner->resource_file >= 0 ? owner->resource_file : interface_res_file;
    const int16_t saved = OktCurResFile();
    OktUseResFile(file);
    const OktHandle resource = OktGet1Resource(type, id);
    PixelMapHandle picture = nullptr;
    if (resource != nullptr) {
        const int32_t size = OktGetHandleSize(resource);
        picture = palette_picture_from_bytes(reinterpret_cast<const uint8_t*>(*resource),
                                             size > 0 ? size_t(size) : 0);
        // The picture is a converted copy, so the resource can go before the result is used.
        OktReleaseResource(resource);
    }
    // The caller's file is back before the alert appears, and on the failing paths too.
    OktUseResFile(saved);
    if (picture == nullptr && report) {
        char text[64];
        std::snprintf(text, sizeof text, "P3PC loaded failed, id = %d", id);
        alert_text(text);
    }
    return picture;
}
