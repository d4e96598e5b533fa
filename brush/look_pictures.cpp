// brush/look_pictures.cpp: the preview picture of a brush look, captured
// from the selected part of the front picture, and the cell picture made
// from it.
#include "brush/brush_looks.h"

#include "brush/brush_looks_internal.h"
#include "layers/operation_scope.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "shell/front_document.h"
#include "toolkit/be_io.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr int32_t kCapturePixels = int32_t(kLookCaptureRows) * kLookCaptureColumns;
// Pictures from a library are untrusted: a frame beyond this is not drawn.
constexpr int16_t kMaxPreviewSide = 1024;

// Picture opcodes and fields of the one form the capture writes.
constexpr uint16_t kOpClip = 0x0001;
constexpr uint16_t kOpVersion = 0x0011;
constexpr uint16_t kVersion2 = 0x02FF;
constexpr uint16_t kOpHeader = 0x0C00;
constexpr int16_t kHeaderExtended = -2;
constexpr uint16_t kOpDirectBitsRect = 0x009A;
constexpr uint16_t kOpEnd = 0x00FF;
constexpr uint32_t kPlaceholderBase = 0x000000FF;
// Set in the row-bytes word, this bit tells a reader that a full pixel map record follows instead
// of a one-bit bitmap.
constexpr uint16_t kPixMapFlag = 0x8000;
// Unpacked rows carry no byte counts, so the pixel words can follow each other directly.
constexpr int16_t kUnpackedPixels = 1;
constexpr int16_t kDirectPixels = 16;
constexpr int16_t kDitheringCopy = 64;
constexpr uint32_t k72Dpi = 72u << 16;
// The region's size counts its own word: 2 bytes for the size and 8 for the rectangle.
constexpr uint16_t kRectRegionSize = 10;

void put_rect(BeWriter& out, const OktRect& r)
{
    out.i16(r.top);
    out.i16(r.left);
    out.i16(r.bottom);
    out.i16(r.right);
}

// An offscreen port on caller pixels of height x width words, current while
// it lives; opened() is false when its regions could not be made.
class PixelPort {
  public:
    // The current port is saved before the new one is opened, because opening makes the new port
    // current. The pixels stay the caller's and must outlive this object.
    PixelPort(uint32_t* pixels, int16_t height, int16_t width)
    {
        map_.baseAddr = pixels;
        map_.rowBytes = int16_t(kOktPixMapFlag | (width * 4));
        map_.bounds = OktRect{0, 0, height, width};
        OktGetPort(&saved_);
        opened_ = OktOpenPort(&port_);
        if (opened_) {
            port_.portPixMap = &map_;
            port_.portRect = map_.bounds;
            // Both the visible region and the clip are cut to the bounds, so drawing stays inside
            // the caller's buffer. The clip call acts on the current port, so it has to follow a
            // successful open.
            OktRectRgn(port_.visRgn, &map_.bounds);
            OktClipRect(&map_.bounds);
        }
    }
    // The saved port comes back even when opening failed; only the close depends on it.
    ~PixelPort()
    {
        if (opened_)
            OktClosePort(&port_);
        OktSetPort(saved_);
    }
    // A copy's port would still point at the first object's map_, and the regions would be closed
    // twice.
    PixelPort(const PixelPort&) = delete;
    PixelPort& operator=(const PixelPort&) = delete;

    bool opened() const { return opened_; }
    const OktRect& bounds() const { return map_.bounds; }

  private:
    OktPixMap map_;
    OktPort port_;
    OktPort* saved_ = nullptr;
    bool opened_ = false;
};

} // namespace

// Lays an even grid over the area and takes one sample per grid cell; `pixels` must hold
// kCapturePixels words. Positions run in 16.16 from half a pixel inside the top left corner: with
// a step of 2.5 pixels, rows 0, 1 and 2 fall at offsets 0.5, 3.0 and 5.5 and read pixel rows 0, 3
// and 5.
void sample_look_capture(FloaterRecord* picture, const OktRect& area, uint32_t* pixels)
{
    const int16_t height = int16_t(area.bottom - area.top);
    const int16_t width = int16_t(area.right - area.left);
    const OktFixed row_step = OktFixRatio(height, kLookCaptureRows);
    const OktFixed column_step = OktFixRatio(width, kLookCaptureColumns);
    // A third of the row spacing, used for both directions even when the columns are spaced
    // differently.
    const int32_t footprint = row_step / 3;
    const int32_t top = int32_t(area.top) * 65536 + 0x8000;
    const int32_t left = int32_t(area.left) * 65536 + 0x8000;
    for (int32_t i = 0; i < kLookCaptureRows; ++i) {
        const auto y = int16_t((top + i * row_step) >> 16);
        uint32_t* row = pixels + i * kLookCaptureColumns;
        for (int32_t j = 0; j < kLookCaptureColumns; ++j)
            row[j] = layer_sample_footprint(picture, int16_t((left + j * column_step) >> 16), y, footprint) &
                     0x00FFFFFFu;
    }
}

// Returns a new handle that the caller owns, or null when it cannot be allocated. The bytes are
// gathered in a vector first, so the handle is allocated once at its final size.
OktPicHandle look_capture_to_picture(const uint32_t* pixels)
{
    const OktRect frame{0, 0, kLookCaptureRows, kLookCaptureColumns};
    const auto row_bytes = uint16_t(kLookCaptureColumns * 4);
    std::vector<uint8_t> data;
    // The fields around the pixels come to 124 bytes, so the vector does not grow while it is
    // written.
    data.reserve(size_t(kCapturePixels) * 4 + 128);
    BeWriter out(data);
    out.u16(0); // the size word, set below
    put_rect(out, frame);
    out.u16(kOpVersion);
    out.u16(kVersion2);
    out.u16(kOpHeader);
    out.i16(kHeaderExtended);
    out.i16(0);
    out.u32(k72Dpi);
    out.u32(k72Dpi);
    put_rect(out, frame);
    out.u32(0);
    out.u16(kOpClip);
    out.u16(kRectRegionSize);
    put_rect(out, frame);
    out.u16(kOpDirectBitsRect);
    out.u32(kPlaceholderBase);
    out.u16(uint16_t(kPixMapFlag | row_bytes));
    put_rect(out, frame);
    out.i16(0); // version
    out.i16(kUnpackedPixels);
    out.u32(0); // packSize
    out.u32(k72Dpi);
    out.u32(k72Dpi);
    out.i16(kDirectPixels);
    out.i16(32); // pixelSize
    out.i16(3);  // cmpCount
    out.i16(8);  // cmpSize
    out.pad(12); // planeBytes, pmTable, pmReserved
    // Source and destination rectangles are both the frame, so the image is drawn unscaled.
    put_rect(out, frame);
    put_rect(out, frame);
    out.i16(kDitheringCopy);
    for (int32_t i = 0; i < kCapturePixels; ++i)
        out.u32(pixels[i] & 0x00FFFFFFu);
    out.u16(kOpEnd);
    // Only the low 16 bits fit: a picture of 70000 bytes stores 4464. The true length is the
    // handle's size.
    store_be16(data.data(), uint16_t(data.size()));

    OktPicHandle picture = OktNewHandle(int32_t(data.size()));
    if (picture != nullptr)
        std::memcpy(*picture, data.data(), data.size());
    return picture;
}

OktPicHandle make_look_capture_picture()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return nullptr;
    uint8_t rect_only = 0, on_floater = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 1);
    // Read only after compute_operation_area has run for this document. An empty rectangle ends
    // the capture before any sampling.
    const OktRect area = document->operation_rect;
    if (area.bottom <= area.top || area.right <= area.left)
        return nullptr;
    std::vector<uint32_t> pixels(static_cast<size_t>(kCapturePixels));
    sample_look_capture(document, area, pixels.data());
    return look_capture_to_picture(pixels.data());
}

// Reads the frame from the first 10 bytes, a size word it skips and four big-endian coordinates.
// On false the outputs are left untouched.
bool look_picture_frame_size(OktPicHandle picture, int16_t* height, int16_t* width)
{
    if (picture == nullptr || *picture == nullptr || OktGetHandleSize(picture) < 10)
        return false;
    const auto* head = reinterpret_cast<const uint8_t*>(*picture);
    BeReader in(head, 10);
    in.u16();
    const int32_t top = in.i16(), left = in.i16(), bottom = in.i16(), right = in.i16();
    // The differences are taken in 32 bits: a frame from -32768 to 32767 gives 65535 and is
    // refused, where 16 bits would wrap to -1.
    const int32_t h = bottom - top, w = right - left;
    if (h <= 0 || w <= 0 || h > kMaxPreviewSide || w > kMaxPreviewSide)
        return false;
    *height = int16_t(h);
    *width = int16_t(w);
    return true;
}

// Draws the picture at its own frame size into a new map that the caller must dispose; null when
// the frame is refused or the map or port cannot be made.
PixelMapHandle draw_look_picture(OktPicHandle picture)
{
    int16_t height = 0, width = 0;
    if (!look_picture_frame_size(picture, &height, &width))
        return nullptr;
    PixelMapHandle map = pixmap_new(height, width);
    if (map == nullptr)
        return nullptr;
    auto* pixels = reinterpret_cast<uint32_t*>(*map + sizeof(PixelMapHeader));
    const size_t count = size_t(height) * size_t(width);
    // Parts the picture does not paint stay white.
    std::fill(pixels, pixels + count, 0x00FFFFFFu);
    {
        PixelPort port(pixels, height, width);
        if (!port.opened()) {
            OktDisposeHandle(map);
            return nullptr;
        }
        // The bounds have the frame's size but start at 0, 0, so a frame with another origin is
        // shifted, not scaled.
        OktDrawPicture(picture, &port.bounds());
    }
    // The port writes colour words; the map's top byte is its transparency.
    for (size_t i = 0; i < count; ++i)
        pixels[i] &= 0x00FFFFFFu;
    return map;
}

PixelMapHandle make_look_preview_picture(OktPicHandle picture)
{
    PixelMapHandle full = draw_look_picture(picture);
    if (full == nullptr)
        return nullptr;
    PixelMapHandle cell = pixmap_resize(full, kLookCellSide, kLookCellSide);
    // The resize may hand back the same handle, which must then survive. If it returns null, the
    // full picture is still released and the caller gets null.
    if (cell != full)
        OktDisposeHandle(full);
    return cell;
}
