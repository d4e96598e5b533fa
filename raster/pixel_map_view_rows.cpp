// raster/pixel_map_view_rows.cpp: the operations that read, fill and copy
// whole pixels the same way at every depth: fills, row pointers, wrapped and
// mirrored row reads, copies, the overlap test and the point reads.
#include "raster/pixel_map_view.h"

#include <algorithm>
#include <cstring>

#include "raster/float_helpers.h"
#include "raster/pixel_map_view_internal.h"

namespace {

using view_rows::row;

// Views over unrelated buffers are compared by their numeric addresses.
uintptr_t address_of(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// v mod n made non-negative.
int32_t wrap(int32_t v, int32_t n)
{
    const int32_t r = v % n;
    return r < 0 ? r + n : r;
}

// The copy of a mirrored repetition that position v falls in, and the offset
// into that copy.
struct MirrorPosition {
    int32_t copy, offset;
};
MirrorPosition mirror(int32_t v, int32_t n)
{
    const int32_t offset = wrap(v, n);
    return {(v - offset) / n, offset};
}
int32_t mirrored_index(int32_t v, int32_t n)
{
    const MirrorPosition p = mirror(v, n);
    return p.copy % 2 == 0 ? p.offset : n - 1 - p.offset;
}

template <class T>
void read_row_wrapped(const PixelMapView& view, int16_t y, int16_t x, int16_t count, T* destination)
{
    if (count <= 0 || view.width <= 0 || view.height <= 0)
        return;
    const T* source = row<T>(view, wrap(y, view.height));
    int32_t column = wrap(x, view.width);
    for (int32_t left = count; left > 0; column = 0) {
        const int32_t piece = std::min(left, view.width - column);
        std::memcpy(destination, source + column, size_t(piece) * sizeof(T));
        destination += piece;
        left -= piece;
    }
}

// Pieces run to the end of the current copy: forward in plain copies,
// backward in mirrored ones.
template <class T>
void read_row_mirrored(const PixelMapView& view, int16_t y, int16_t x, int16_t count, T* destination)
{
    if (count <= 0 || view.width <= 0 || view.height <= 0)
        return;
    const int32_t width = view.width;
    const T* source = row<T>(view, mirrored_index(y, view.height));
    for (int32_t position = x, left = count; left > 0;) {
        const MirrorPosition p = mirror(position, width);
        const int32_t piece = std::min(left, width - p.offset);
        if (p.copy % 2 == 0)
            std::memcpy(destination, source + p.offset, size_t(piece) * sizeof(T));
        else
            std::reverse_copy(source + width - p.offset - piece, source + width - p.offset, destination);
        destination += piece;
        position += piece;
        left -= piece;
    }
}

// The row steps must agree (after `step_shift`); then the memory spans of the
// two views, from their lowest row to the end of their highest, are compared
// as unsigned addresses. For top-down views these are the spans from row 0
// to the end of the last row; bottom-up views run the other way.
bool views_overlap(const PixelMapView& a, const PixelMapView& b, int32_t step_shift)
{
    if ((a.rowStep >> step_shift) != (b.rowStep >> step_shift))
        return false;
    struct Span {
        uintptr_t low, end;
    };
    const auto span = [](const PixelMapView& v) {
        const auto address = [&](int32_t y) {
            return address_of(v.base) + uintptr_t(view_rows::row_offset(v, y));
        };
        const uintptr_t first = address(0), last = address(v.height - 1);
        return Span{std::min(first, last),
                    std::max(first, last) + uintptr_t(intptr_t(v.width) * v.bytesPerPixel)};
    };
    const Span sa = span(a), sb = span(b);
    return sb.low < sa.end && sa.low < sb.end;
}

// An overlapping copy takes the rows in the order of their addresses, away
// from the side the target lies on, so every row is read before anything
// writes over it (memmove looks after each row): for top-down views that is
// backward from the last row when the target lies higher, forward otherwise;
// bottom-up views store their rows the other way round.
template <class T> void copy_view(const PixelMapView& source, const PixelMapView& target, bool overlap)
{
    if (source.width <= 0 || source.height <= 0)
        return;
    const bool target_higher = address_of(target.base) > address_of(source.base);
    const bool from_last_row = overlap && target_higher == (source.rowStep > 0);
    const size_t bytes = size_t(source.width) * sizeof(T);
    for (int32_t i = 0; i < source.height; ++i) {
        const int32_t y = from_last_row ? source.height - 1 - i : i;
        std::memmove(row<T>(target, y), row<T>(source, y), bytes);
    }
}

} // namespace

void fill_pixels(uint32_t* address, uint16_t count, uint32_t value)
{
    std::fill_n(address, count, value);
}

void PixelMapView::Fill8(uint8_t value)
{
    view_rows::for_each_row<uint8_t>(
        *this, [&](uint8_t* p, int32_t count) { std::memset(p, value, size_t(count)); });
}

void PixelMapView::Fill32(uint32_t value)
{
    view_rows::for_each_row<uint32_t>(
        *this, [&](uint32_t* p, int32_t count) { fill_pixels(p, uint16_t(count), value); });
}

void PixelMapView::Fill16(uint16_t value)
{
    view_rows::for_each_row<uint16_t>(*this,
                                      [&](uint16_t* p, int32_t count) { std::fill_n(p, count, value); });
}

void PixelMapView::FillMarker32()
{
    Fill32(0x8D908F00);
}

uint8_t* PixelMapView::RowPointer8(int32_t y) const
{
    return row<uint8_t>(*this, y);
}

uint16_t* PixelMapView::RowPointer16(int32_t y) const
{
    return row<uint16_t>(*this, y);
}

void PixelMapView::ReadRowWrapped(int16_t y, int16_t x, int16_t count, uint8_t* destination) const
{
    read_row_wrapped(*this, y, x, count, destination);
}

void PixelMapView::ReadRowWrapped32(int16_t y, int16_t x, int16_t count, uint32_t* destination) const
{
    read_row_wrapped(*this, y, x, count, destination);
}

void PixelMapView::ReadRowWrapped16(int16_t y, int16_t x, int16_t count, uint16_t* destination) const
{
    read_row_wrapped(*this, y, x, count, destination);
}

void PixelMapView::ReadRowMirrored32(int16_t y, int16_t x, int16_t count, uint32_t* destination) const
{
    read_row_mirrored(*this, y, x, count, destination);
}

void PixelMapView::ReadRowMirrored16(int16_t y, int16_t x, int16_t count, uint16_t* destination) const
{
    read_row_mirrored(*this, y, x, count, destination);
}

bool PixelMapView::Overlaps(const PixelMapView& other) const
{
    return views_overlap(*this, other, 0);
}

// The wider views' row steps are compared in half units.
bool PixelMapView::Overlaps32(const PixelMapView& other) const
{
    return views_overlap(*this, other, 1);
}

bool PixelMapView::Overlaps16(const PixelMapView& other) const
{
    return views_overlap(*this, other, 1);
}

void PixelMapView::CopyTo(PixelMapView* target) const
{
    copy_view<uint8_t>(*this, *target, Overlaps(*target));
}

void PixelMapView::CopyTo32(PixelMapView* target) const
{
    copy_view<uint32_t>(*this, *target, Overlaps32(*target));
}

void PixelMapView::CopyTo16(PixelMapView* target) const
{
    copy_view<uint16_t>(*this, *target, Overlaps16(*target));
}

uint8_t PixelMapView::GetPixel8(int16_t x, int16_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return view_rows::pixel_at<uint8_t>(*this, x, y);
}

uint32_t PixelMapView::GetPixel32(int16_t x, int16_t y) const
{
    return view_rows::pixel_at<uint32_t>(*this, x, y);
}

uint16_t PixelMapView::GetPixel16(int16_t x, int16_t y) const
{
    return view_rows::pixel_at<uint16_t>(*this, x, y);
}

uint8_t PixelMapView::SampleNearest8(float x, float y) const
{
    // Written so that a NaN coordinate reads as outside too.
    if (!(x >= 0 && y >= 0 && x < float(width) && y < float(height)))
        return 0;
    return view_rows::pixel_at<uint8_t>(*this, floor_to_int(x), floor_to_int(y));
}

uint32_t PixelMapView::SampleNearest32(float x, float y) const
{
    return view_rows::pixel_at<uint32_t>(*this, floor_to_int(x), floor_to_int(y));
}

uint16_t PixelMapView::SampleNearest16(float x, float y) const
{
    return view_rows::pixel_at<uint16_t>(*this, floor_to_int(x), floor_to_int(y));
}
