// platform/okt_pixmaps_internal.h: reading pixel maps safely, their colours
// and the clipping of drawing, shared by the bit copies and text drawing.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/okt_pixmaps.h"
#include "platform/okt_regions.h"

struct OktPort;

// A half-open box of pixels in a pixel map's coordinates, wide enough for
// the sums and differences of 16-bit coordinates.
struct OktPixelBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    constexpr bool empty() const { return right <= left || bottom <= top; }
    friend constexpr bool operator==(const OktPixelBox&, const OktPixelBox&) = default;
};
OktPixelBox okt_box_of(const OktRect& r);
OktPixelBox okt_box_sect(const OktPixelBox& a, const OktPixelBox& b); // empty when they do not meet
OktRect okt_rect_of(const OktPixelBox& b);                            // b must fit 16 bits

// The pixels of a pixel map as far as its record can be trusted: the box
// holds only pixels whose bytes lie inside the rows rowBytes describes.
struct OktPixelGrid {
    uint8_t* base = nullptr; // the byte of pixel (box.left, box.top)
    int32_t stride = 0;      // bytes from one row to the next
    int32_t depth = 0;       // bits a pixel: 1, 8 or 32
    OktPixelBox box;

    uint8_t* row(int32_t y) const { return base + ptrdiff_t(y - box.top) * stride; }
    // First and one-past-last byte the box's rows occupy.
    const uint8_t* first_byte() const { return base; }
    const uint8_t* end_byte() const
    {
        return base + ptrdiff_t(box.height() - 1) * stride + bytes_of(box.width());
    }
    size_t bytes_of(int32_t pixels) const { return (size_t(pixels) * size_t(depth) + 7) / 8; }
};
// False, leaving `grid` alone, when the map has no readable pixels (null map
// or base address, an unknown pixel size, empty or negative bounds, rows too
// short for a single pixel).
bool okt_pixel_grid(const OktPixMap* map, OktPixelGrid* grid);

// Per channel: d moves toward s by w / 255, rounded (w 0 gives d, 255 gives s).
constexpr uint32_t okt_mix255(uint32_t d, uint32_t s, uint32_t w)
{
    return (d * (255 - w) + s * w + 127) / 255;
}

constexpr uint32_t kOktWhiteWord = 0x00FFFFFF;
constexpr uint32_t kOktColourBits = 0x00FFFFFF;

// The colours of an indexed pixel map, index to 0x00RRGGBB word. A map
// without a colour table reads as the grey ramp (8-bit) or white and black
// (1-bit, 0 white); indices past the table's end read as black.
struct OktPalette {
    std::array<uint32_t, 256> colour{};
    int32_t count = 0;
};
void okt_palette_of(const OktPixMap* map, int32_t depth, OktPalette* palette);

// The index of the palette's nearest colour (squared distance in 8-bit
// channels; the lowest index wins ties). Remembers the last answer, since
// neighbouring pixels tend to repeat.
class OktNearestIndex {
  public:
    explicit OktNearestIndex(const OktPalette& palette) : palette_(palette) {}
    uint32_t operator()(uint32_t colour);

  private:
    const OktPalette& palette_;
    uint32_t last_colour_ = 0xFFFFFFFF; // no colour word has a top byte
    uint32_t last_index_ = 0;
};

struct OktRegionDeleter {
    void operator()(OktRegion* rgn) const { OktDisposeRgn(rgn); }
};
using OktRegionPtr = std::unique_ptr<OktRegion, OktRegionDeleter>;

// Where drawing inside `box` may write: null when nothing beyond the box
// itself limits it (no port regions apply and no mask), else the box cut by
// the port's visible and clip regions (when `port` is given) and by the mask.
// `failed` is set when memory ran out making the region (then draw nothing).
OktRegionPtr okt_draw_clip(const OktPixelBox& box, const OktPort* port, const OktRegion* mask, bool* failed);

// The spans of row y that drawing may write: the clip region's spans, or the
// box's row when there is no region.
std::span<const OktRgnSpan> okt_clip_row(const OktRegion* clip, const OktPixelBox& box, int32_t y,
                                         OktRgnSpan* whole_row);
