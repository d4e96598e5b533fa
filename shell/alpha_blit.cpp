/*
 * Blends 32-bit pictures with per-pixel transparency into the pixels of a port. AlphaBlit checks
 * its arguments, cuts the destination to the clip and has blend_through_copy read the port's
 * pixels into a temporary pixmap, mix them row by row with alpha_blit_pixel and copy them back.
 * draw_pikt_centered leads into the same path: it turns a stored 'PIKT' into a picture, centres it
 * and disposes of it after the blit. Nothing is kept between calls.
 */
#include "shell/alpha_blit.h"

#include <algorithm>

#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "raster/pixel_map_view.h"
#include "raster/pixmap.h"
#include "shell/alerts.h"
#include "shell/main_event_loop.h"

namespace {

constexpr uint32_t kBlitColorBits = 0x00FFFFFF;

// The destination's pixels that the picture covers: the destination met by the clip.
bool blit_area(const OktRect& destination, const OktRect& clip, OktRect* out)
{
    // With destination {10, 20, 50, 80} and clip {0, 0, 40, 60} the meeting is {10, 20, 40, 60}.
    // It lies inside the destination, so offsets into the picture are never negative.
    const OktRect r{std::max(destination.top, clip.top), std::max(destination.left, clip.left),
                    std::min(destination.bottom, clip.bottom), std::min(destination.right, clip.right)};
    // Rectangles that merely touch have no pixels in common; `out` stays unset then, so callers
    // must test the answer.
    if (r.bottom <= r.top || r.right <= r.left)
        return false;
    *out = r;
    return true;
}

void blend_picture_row(const uint32_t* picture, uint32_t* port, int32_t count, bool dimmed)
{
    for (int32_t x = 0; x < count; ++x)
        port[x] = alpha_blit_pixel(picture[x], port[x], dimmed);
}

// The port's pixels of `area` (local), blended in a copy and copied back,
// so the port's clipping holds for what is written.
void blend_through_copy(OktPort* port, const PixelMapView& picture, const OktRect& destination,
                        const OktRect& area, bool dimmed)
{
    const int16_t height = int16_t(area.bottom - area.top), width = int16_t(area.right - area.left);
    const PixelMapHandle copy = pixmap_new(height, width);
    OktPixMap* copy_map = pixmap_port_map(copy);
    OktPixMap* port_map = OktGetPortPixMap(port);
    if (copy_map == nullptr || port_map == nullptr) {
        pixmap_port_map_free(copy_map, copy);
        return;
    }
    const OktRect whole{0, 0, height, width};
    // The blend needs the colours already in the port, so the copy starts out with them.
    OktCopyBits(port_map, copy_map, &area, &whole, kOktSrcCopy, nullptr);
    PixelMapView rows;
    pixmap_view(copy, &rows);
    const auto* picture_base = static_cast<const uint8_t*>(picture.base);
    auto* copy_base = static_cast<uint8_t*>(rows.base);
    for (int32_t y = 0; y < height; ++y) {
        // Rows are stepped in bytes, columns in pixels: with the destination's left at 20 and the
        // area's at 25, each row starts at picture pixel 5.
        const auto* picture_row =
            reinterpret_cast<const uint32_t*>(picture_base +
                                              size_t(area.top - destination.top + y) * picture.rowBytes) +
            (area.left - destination.left);
        blend_picture_row(picture_row, reinterpret_cast<uint32_t*>(copy_base + size_t(y) * rows.rowBytes),
                          width, dimmed);
    }
    OktCopyBits(copy_map, port_map, &whole, &area, kOktSrcCopy, nullptr);
    pixmap_port_map_free(copy_map, copy);
}

// A 'PIKT' as stored: the frame (big-endian top, left, bottom, right), then
// blue, green, red and transparency bytes a pixel. Null when the bytes do
// not hold the frame's pixels.
PixelMapHandle pikt_to_pixmap(const uint8_t* bytes, int32_t size)
{
    if (size < 8)
        return nullptr;
    // The cast to int16_t keeps the sign: bytes FF F6 give -10, so a frame may start at negative
    // coordinates.
    const auto be16 = [bytes](int i) { return int32_t(int16_t(uint16_t(bytes[i] << 8 | bytes[i + 1]))); };
    const int32_t height = be16(4) - be16(0), width = be16(6) - be16(2);
    // The product is taken in 64 bits because 32767 x 32767 x 4 does not fit in 32. Surplus bytes
    // after the pixels are accepted.
    if (height <= 0 || width <= 0 || height > INT16_MAX || width > INT16_MAX ||
        int64_t(height) * width * 4 > int64_t(size) - 8)
        return nullptr;
    const PixelMapHandle map = pixmap_new(int16_t(height), int16_t(width));
    PixelMapView view;
    pixmap_view(map, &view);
    if (view.base == nullptr) {
        OktDisposeHandle(map);
        return nullptr;
    }
    const uint8_t* p = bytes + 8;
    auto* out = static_cast<uint32_t*>(view.base);
    // Bytes 10 20 30 40 (hex) become 0x40302010, the transparency on top as alpha_blit_pixel
    // expects.
    for (int64_t i = 0, n = int64_t(height) * width; i < n; ++i, p += 4)
        out[i] = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    return map;
}

} // namespace

uint32_t alpha_blit_pixel(uint32_t picture_pixel, uint32_t port_pixel, bool dimmed)
{
    const int32_t t = int32_t(picture_pixel >> 24);
    // The weight is in 1/32768ths: t = 0 gives 32767, t = 128 gives 16319 and t = 255 gives 0.
    // Dimming turns 16319 into 8159.
    int32_t w = (0xFFFF - 257 * t) >> 1;
    if (dimmed)
        w = (w * 0x8000) >> 16;
    if (w == 0)
        return port_pixel;
    uint32_t out = port_pixel & ~kBlitColorBits;
    for (int shift = 0; shift <= 16; shift += 8) {
        // For c = 100, p = 200 and w = 16319 the step is (1631900 + 16384) >> 15 = 50, giving 150.
        // The 0x4000 rounds to nearest.
        const int32_t c = int32_t(port_pixel >> shift) & 0xFF, p = int32_t(picture_pixel >> shift) & 0xFF;
        out |= uint32_t((c + (((p - c) * w + 0x4000) >> 15)) & 0xFF) << shift;
    }
    return out;
}

void AlphaBlit(OktPort* port, OktHandle picture, const OktRect* destination, const OktRect* clip, bool dimmed)
{
    OktRect area;
    if (picture == nullptr || port == nullptr || destination == nullptr || clip == nullptr ||
        !blit_area(*destination, *clip, &area))
        return;
    PixelMapView view;
    pixmap_view(picture, &view);
    if (view.base == nullptr)
        return;
    // blend_through_copy finds picture pixels by their offset in the destination, so the two sizes
    // must agree or it would read outside the picture.
    if (view.width != destination->right - destination->left ||
        view.height != destination->bottom - destination->top) {
        alert_text("AlphaBlit: size mismatch");
        return;
    }
    OktSetPort(port);
    blend_through_copy(port, view, *destination, area, dimmed);
}

void draw_pikt_centered(int16_t id, const OktRect* rect, const OktRect* clip, OktPort** port)
{
    if (rect == nullptr || port == nullptr)
        return;
    const int16_t saved = OktCurResFile();
    OktUseResFile(app_res_file);
    const OktHandle resource = OktGet1Resource(OktFourCC("PIKT"), id);
    // Restored before the result is tested, so the early returns below leave the caller's resource
    // file current too.
    OktUseResFile(saved);
    if (resource == nullptr)
        return;
    const PixelMapHandle picture =
        pikt_to_pixmap(reinterpret_cast<const uint8_t*>(*resource), OktGetHandleSize(resource));
    // The pixels have been copied into `picture`, so the resource can go whether or not the
    // conversion worked.
    OktReleaseResource(resource);
    if (picture == nullptr)
        return;
    OktRect frame;
    pixmap_get_bounds(picture, &frame);
    const int16_t height = int16_t(frame.bottom - frame.top), width = int16_t(frame.right - frame.left);
    // A picture 40 high in a space of 100 starts 30 down. One 140 high would start at -20, so it
    // is held at the top edge and overhangs the bottom.
    const int16_t top = int16_t(rect->top + std::max(0, (rect->bottom - rect->top - height) / 2));
    const int16_t left = int16_t(rect->left + std::max(0, (rect->right - rect->left - width) / 2));
    const OktRect destination{top, left, int16_t(top + height), int16_t(left + width)};
    AlphaBlit(*port, picture, &destination, clip, false);
    OktDisposeHandle(picture);
}
