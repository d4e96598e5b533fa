// Pictures of the bitmap form: recording them from bit copies and playing
// them back. The form is what the scrap exchanges with the system clipboard,
// so playback reads it as outside data: every field is checked against the
// data before a row is touched.
#include "platform/okt_pictures.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pictures_internal.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"

namespace {

constexpr int32_t kHeadBytes = 10; // size and frame
constexpr int32_t kBitmapHeaderBytes = 40;
constexpr int32_t kBitmapAt = kHeadBytes;    // the bitmap's header follows the frame
constexpr int32_t kPixelsPerMetre = 2835;    // 72 dots per inch
// 21844 pixels take 65532 bytes, already a multiple of 4; one more pixel would need 65535, padded
// to 65536, which no longer fits.
constexpr int32_t kMaxRecordedWidth = 21844; // a 24-bit row fits 16 bits
// Playback expands each row to 4 bytes a pixel, and that row length has to fit the bits of
// rowBytes left beside the flags.
constexpr int32_t kMaxDrawnWidth = kOktRowBytesMask / 4;

// Reads byte by byte, so neither the host's byte order nor the alignment of p matters.
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_le(uint8_t* p, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void put_be16(uint8_t* p, int32_t v)
{
    p[0] = uint8_t(uint32_t(v) >> 8);
    p[1] = uint8_t(v);
}

// Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
// gives 4 words, so 16 bytes rather than 15. The product is taken in 64 bits so that a large width
// cannot overflow.
int32_t row_bytes_of(int32_t width, int32_t bits)
{
    return int32_t((int64_t(width) * bits + 31) / 32 * 4);
}

// What a checked bitmap-form picture holds.
struct BitmapLayout {
    int32_t width = 0, rows = 0;
    bool top_first = false;
    int32_t bytes_per_pixel = 3;
    int32_t row_bytes = 0;
    size_t pixels_at = 0;

    // Takes y counted from the top. In a bottom-first picture of 3 rows, y = 0 is stored row 2.
    // The caller keeps y within 0..rows - 1.
    const uint8_t* row(const uint8_t* data, int32_t y) const
    {
        const int32_t stored = top_first ? y : rows - 1 - y;
        return data + pixels_at + size_t(stored) * size_t(row_bytes);
    }
};

// Fills *out only when every check passes; on failure it is left as it was.
bool read_layout(const uint8_t* data, size_t size, BitmapLayout* out)
{
    if (!okt_pictures_internal::is_bitmap_picture(data, size))
        return false;
    const uint8_t* h = data + kBitmapAt;
    const int32_t width = int32_t(le32(h + 4));
    const int32_t height = int32_t(le32(h + 8));
    const int32_t planes = h[12] | h[13] << 8;
    const int32_t bits = h[14] | h[15] << 8;
    const uint32_t compression = le32(h + 16);
    // A negative height is legal and means top row first. Bounding it by INT16_MAX on both sides
    // also makes the negation below free of overflow.
    if (width <= 0 || width > INT16_MAX || height == 0 || height < -INT16_MAX || height > INT16_MAX ||
        planes != 1 || (bits != 24 && bits != 32) || compression != 0)
        return false;
    BitmapLayout layout;
    layout.width = width;
    layout.rows = height < 0 ? -height : height;
    layout.top_first = height < 0;
    layout.bytes_per_pixel = bits / 8;
    layout.row_bytes = row_bytes_of(width, bits);
    layout.pixels_at = size_t(kBitmapAt + kBitmapHeaderBytes);
    // The subtraction cannot wrap, because is_bitmap_picture has already required at least the
    // frame and the header.
    if (size_t(layout.row_bytes) * size_t(layout.rows) > size - layout.pixels_at)
        return false;
    *out = layout;
    return true;
}

// One row of the bitmap as 32-bit pixels (0x00RRGGBB).
void unpack_row(const uint8_t* from, int32_t bytes_per_pixel, int32_t count, uint32_t* to)
{
    // Source bytes are blue, green, red; the fourth byte of a 32-bit pixel is stepped over and
    // never read.
    for (int32_t x = 0; x < count; ++x, from += bytes_per_pixel)
        to[x] = uint32_t(from[2]) << 16 | uint32_t(from[1]) << 8 | from[0];
}

// The reverse of unpack_row for 24-bit rows. It drops the top byte of each pixel and leaves the
// row's padding alone.
void pack_row(const uint32_t* from, int32_t count, uint8_t* to)
{
    for (int32_t x = 0; x < count; ++x, to += 3) {
        const uint32_t p = from[x];
        to[0] = uint8_t(p);
        to[1] = uint8_t(p >> 8);
        to[2] = uint8_t(p >> 16);
    }
}

// The picture being recorded.
struct Recording {
    OktPicHandle pic = nullptr;
    OktPort* port = nullptr;
    const OktPixMap* map = nullptr; // the port's map when it opened, maybe null
    OktRect frame{};
    int32_t row_bytes = 0;
};

Recording& recording()
{
    static Recording r;
    return r;
}

// The nearest source index of destination index d of n, from a span of m.
int32_t nearest(int32_t d, int32_t m, int32_t n)
{
    // Samples at pixel centres. Enlarging 2 to 4 gives 0, 0, 1, 1; shrinking 4 to 2 gives 1, 3.
    // With d in 0..n - 1 the result stays in 0..m - 1; n must not be 0.
    return int32_t((int64_t(2) * d + 1) * m / (int64_t(2) * n));
}

} // namespace

bool okt_pictures_internal::is_bitmap_picture(const uint8_t* data, size_t size)
{
    return data && size >= size_t(kBitmapAt + kBitmapHeaderBytes) &&
           le32(data + kBitmapAt) == kBitmapHeaderBytes;
}

// Draws one destination row at a time through a one-row pixel map, so the whole picture is never
// unpacked at once. A picture that fails the checks draws nothing.
void okt_pictures_internal::play_bitmap_picture(const uint8_t* data, size_t size, const OktRect& dstRect,
                                                const OktRect& reach, const OktPixMap& portMap)
{
    BitmapLayout layout;
    if (!read_layout(data, size, &layout) || layout.width > kMaxDrawnWidth)
        return;
    OktRect drawn;
    if (!OktSectRect(&dstRect, &reach, &drawn))
        return;
    std::vector<uint32_t> row(static_cast<size_t>(layout.width));
    OktPixMap rowMap;
    rowMap.baseAddr = row.data();
    rowMap.rowBytes = int16_t(kOktPixMapFlag | (layout.width * 4));
    rowMap.bounds = OktRect{0, 0, 1, int16_t(layout.width)};
    const OktRect src{0, 0, 1, int16_t(layout.width)};
    const int32_t dstHeight = int32_t(dstRect.bottom) - dstRect.top;
    int32_t unpacked = -1;
    // Only the rows inside reach are visited, but sy is still measured from dstRect.top, so
    // clipping does not shift the picture.
    for (int32_t y = drawn.top; y < drawn.bottom; ++y) {
        const int32_t sy = nearest(y - dstRect.top, layout.rows, dstHeight);
        // When the picture is enlarged, neighbouring rows share a source row, which is then
        // unpacked once. The starting -1 matches no row.
        if (sy != unpacked) {
            unpack_row(layout.row(data, sy), layout.bytes_per_pixel, layout.width, row.data());
            unpacked = sy;
        }
        // The full width of dstRect is passed, not the clipped one, so that the horizontal scale
        // stays right.
        const OktRect dst{int16_t(y), dstRect.left, int16_t(y + 1), dstRect.right};
        OktCopyBits(&rowMap, &portMap, &src, &dst, kOktSrcCopy, nullptr);
    }
}

// Builds a complete white picture up front, which later copies then paint into. Returns null while
// another recording is open, for an empty or too wide frame, or when the memory cannot be had.
OktPicHandle OktOpenPictureEx(const OktRect* frame)
{
    Recording& r = recording();
    if (r.pic || !frame || OktEmptyRect(frame))
        return nullptr;
    const int32_t width = int32_t(frame->right) - frame->left;
    const int32_t rows = int32_t(frame->bottom) - frame->top;
    if (width > kMaxRecordedWidth)
        return nullptr;
    const int32_t rowBytes = row_bytes_of(width, 24);
    const int64_t total = int64_t(kBitmapAt + kBitmapHeaderBytes) + int64_t(rowBytes) * rows;
    if (total > INT32_MAX)
        return nullptr;
    OktPicHandle pic = OktNewHandle(int32_t(total));
    if (!pic)
        return nullptr;
    auto* p = reinterpret_cast<uint8_t*>(*pic);
    // The size field has 16 bits and keeps only the low part of a larger total; the real size is
    // the handle's.
    put_be16(p, int32_t(total & 0xFFFF));
    put_be16(p + 2, 0);
    put_be16(p + 4, 0);
    put_be16(p + 6, rows);
    put_be16(p + 8, width);
    uint8_t* h = p + kBitmapAt;
    std::memset(h, 0, kBitmapHeaderBytes);
    put_le(h, kBitmapHeaderBytes, 4);
    put_le(h + 4, uint32_t(width), 4);
    // A positive height declares the rows bottom first, the order in which note_copy_bits writes
    // them.
    put_le(h + 8, uint32_t(rows), 4);
    put_le(h + 12, 1, 2);
    put_le(h + 14, 24, 2);
    put_le(h + 20, uint32_t(int64_t(rowBytes) * rows), 4);
    put_le(h + 24, kPixelsPerMetre, 4);
    put_le(h + 28, kPixelsPerMetre, 4);
    // White is the value of each pixel that no copy reaches.
    std::memset(h + kBitmapHeaderBytes, 0xFF, size_t(int64_t(rowBytes) * rows));
    OktPort* port = nullptr;
    OktGetPort(&port);
    r.pic = pic;
    r.port = port;
    r.map = port ? port->portPixMap : nullptr;
    r.frame = *frame;
    r.row_bytes = rowBytes;
    return pic;
}

// Only forgets the recording, which lets the next one open; the handle and its pixels are left as
// they are.
void OktClosePicture()
{
    recording() = Recording{};
}

// Either output pointer may be null; neither is written when the picture fails the checks.
bool OktGetPictureBitmapSize(OktPicHandle pic, int32_t* rows, int32_t* width)
{
    if (!pic || !*pic)
        return false;
    const int32_t size = OktGetHandleSize(pic);
    BitmapLayout layout;
    if (size <= 0 || !read_layout(reinterpret_cast<const uint8_t*>(*pic), size_t(size), &layout))
        return false;
    if (rows)
        *rows = layout.rows;
    if (width)
        *width = layout.width;
    return true;
}

void okt_pictures_internal::note_copy_bits(const OktPixMap* src, const OktPixMap* dst, const OktRect* srcRect,
                                           const OktRect* dstRect, int16_t mode)
{
    Recording& r = recording();
    if (!r.pic || !src || !srcRect || !dstRect || (mode != kOktSrcCopy && mode != kOktDitherCopy))
        return;
    OktPort* port = nullptr;
    OktGetPort(&port);
    // Only copies into the port and map that were current at opening are recorded, and only from
    // 32-bit pixel maps, since the rows are read as uint32_t below.
    if (port != r.port || dst != r.map || !(src->rowBytes & kOktPixMapFlag) || src->pixelSize != 32 ||
        !src->baseAddr)
        return;
    const int32_t sw = int32_t(srcRect->right) - srcRect->left, sh = int32_t(srcRect->bottom) - srcRect->top;
    const int32_t dw = int32_t(dstRect->right) - dstRect->left, dh = int32_t(dstRect->bottom) - dstRect->top;
    OktRect area;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || !OktSectRect(dstRect, &r.frame, &area))
        return;
    const int32_t srcRowBytes = src->rowBytes & kOktRowBytesMask;
    const OktRect& sb = src->bounds;
    // The narrower of the bounds and the row length, so that no read runs past the end of a source
    // row.
    const int32_t srcColumns = std::min<int32_t>(int32_t(sb.right) - sb.left, srcRowBytes / 4);
    const int32_t width = int32_t(area.right) - area.left;
    // Each recorded column's source column, or -1 outside the source map.
    std::vector<int32_t> columns(static_cast<size_t>(width));
    for (int32_t i = 0; i < width; ++i) {
        // The offset is taken from dstRect->left, not from the clipped area, which keeps the
        // scale; subtracting sb.left turns the coordinate into an index.
        const int32_t sx = srcRect->left + nearest(area.left + i - dstRect->left, sw, dw) - sb.left;
        columns[size_t(i)] = sx >= 0 && sx < srcColumns ? sx : -1;
    }
    // At equal widths nearest(d, m, m) is d, so the columns rise by one and checking both ends
    // covers those between. Such rows are packed straight from the source.
    const bool contiguous = sw == dw && columns.front() >= 0 && columns.back() == columns.front() + width - 1;
    const int32_t frameRows = int32_t(r.frame.bottom) - r.frame.top;
    auto* pixels = reinterpret_cast<uint8_t*>(*r.pic) + kBitmapAt + kBitmapHeaderBytes;
    std::vector<uint32_t> gathered(static_cast<size_t>(width));
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const int32_t sy = srcRect->top + nearest(y - dstRect->top, sh, dh) - sb.top;
        // Rows outside the source map keep what the picture already holds.
        if (sy < 0 || sy >= int32_t(sb.bottom) - sb.top)
            continue;
        const auto* srcRow = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->baseAddr) +
                                                               size_t(sy) * srcRowBytes);
        // Rows are stored bottom first: in a frame of 10 rows the top one lands at index 9. Each
        // column takes 3 bytes.
        uint8_t* out = pixels + size_t(frameRows - 1 - (y - r.frame.top)) * size_t(r.row_bytes) +
                       size_t(area.left - r.frame.left) * 3;
        if (contiguous) {
            pack_row(srcRow + columns.front(), width, out);
            continue;
        }
        int32_t i = 0;
        while (i < width) {
            // Columns without a source are skipped, so their earlier pixels stay.
            if (columns[size_t(i)] < 0) {
                ++i;
                continue;
            }
            // A run of recorded columns, gathered then packed.
            int32_t end = i;
            while (end < width && columns[size_t(end)] >= 0) {
                gathered[size_t(end)] = srcRow[columns[size_t(end)]];
                ++end;
            }
            pack_row(gathered.data() + i, end - i, out + size_t(i) * 3);
            i = end;
        }
    }
}
