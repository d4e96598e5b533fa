// fileio/doc_shape_tree.cpp: the shape data of a shape block: each shape's
// 108-byte header, its n + 1 point records, its link text field, then each
// child shape in the same form (as many as the header counts, no count
// before them).
#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "fileio/doc_reader.h"
#include "fileio/doc_writer.h"
#include "layers/shape_floater.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "shapes/shape_chunk.h"
#include "shell/alerts.h"
#include "toolkit/be_io.h"
#include "toolkit/buffered_file.h"
#include "toolkit/circular_list.h"

namespace {

// A reader refuses longer records; only those of 108 bytes are shapes.
constexpr size_t kShapeRecordMax = 512;
// Shapes nest no deeper than this in a file the reader accepts.
constexpr int kShapeDepthLimit = 32;
// The least a child takes in the file: its record, one point and its link
// text size.
constexpr int64_t kShapeEntryLeast = kShapeHeaderSize + kShapePointBytes + 2;

enum class ShapeRead { Ok, Damaged, NoMemory };

// The next n bytes of the file; false when it holds fewer.
bool read_exactly(BufferedFile* file, uint8_t* out, size_t n)
{
    if (int64_t(n) > file->remaining)
        return false;
    return n == 0 || file->Read(out, int32_t(n)) == kBufferedReadOk;
}

bool read_bytes(BufferedFile* file, std::vector<uint8_t>& out, size_t n)
{
    if (int64_t(n) > file->remaining)
        return false;
    out.resize(n);
    return read_exactly(file, out.data(), n);
}

// The points after a header: point_count + 1 records into a new handle.
ShapeRead read_points(BufferedFile* file, ShapeRecord* shape, std::vector<uint8_t>& scratch)
{
    const size_t count = size_t(shape->point_count) + 1;
    const size_t bytes = count * size_t(kShapePointBytes);
    if (int64_t(bytes) > file->remaining)
        return ShapeRead::Damaged;
    shape->points = OktNewHandle(int32_t(bytes));
    if (shape->points == nullptr) {
        shape->point_count = 0;
        return ShapeRead::NoMemory;
    }
    if (!read_bytes(file, scratch, bytes))
        return ShapeRead::Damaged;
    BeReader in(scratch.data(), scratch.size());
    ShapePoint* points = shape_points(shape);
    for (size_t i = 0; i < count; ++i)
        transfer_shape_point(in, points[i]);
    return ShapeRead::Ok;
}

// The link text field: a u16 size s, then s bytes of a counted string and
// a pad byte when s is odd. A counted length past the field, or past the
// 255 characters a link text holds, is cut to what fits.
ShapeRead read_link_text(BufferedFile* file, ShapeRecord* shape, std::vector<uint8_t>& scratch)
{
    uint8_t size_field[2];
    if (!read_exactly(file, size_field, 2))
        return ShapeRead::Damaged;
    const size_t size = load_be16(size_field);
    if (size == 0)
        return ShapeRead::Ok;
    if (!read_bytes(file, scratch, (size + 1) & ~size_t(1)))
        return ShapeRead::Damaged;
    const size_t length = std::min({size_t(scratch[0]), size - 1, size_t(kFloaterTextBytes - 1)});
    if (length == 0)
        return ShapeRead::Ok;
    shape->link_text = reinterpret_cast<uint8_t*>(OktNewPtrClear(kFloaterTextBytes));
    if (shape->link_text == nullptr)
        return ShapeRead::NoMemory;
    shape->link_text[0] = uint8_t(length);
    std::memcpy(shape->link_text + 1, scratch.data() + 1, length);
    return ShapeRead::Ok;
}

// One shape and its children into `shape` (a new record); whatever was
// made hangs on `shape`, so freeing it frees everything on every way out.
ShapeRead read_shape_entry(BufferedFile* file, ShapeRecord* shape, int level, std::vector<uint8_t>& scratch)
{
    if (level >= kShapeDepthLimit)
        return ShapeRead::Damaged;
    std::array<uint8_t, kShapeRecordMax> record{};
    if (!read_exactly(file, record.data(), 2))
        return ShapeRead::Damaged;
    const size_t length = load_be16(record.data());
    int16_t header_size = 0;
    uint32_t children = 0;
    if (length < size_t(kShapeHeaderSize) || length > kShapeRecordMax ||
        !read_exactly(file, record.data() + 2, length - 2) ||
        !read_shape_header(shape, record.data(), &header_size, &children))
        return ShapeRead::Damaged;
    if (const ShapeRead step = read_points(file, shape, scratch); step != ShapeRead::Ok)
        return step;
    if (const ShapeRead step = read_link_text(file, shape, scratch); step != ShapeRead::Ok)
        return step;
    for (uint32_t i = 0; i < children; ++i) {
        // Every child takes at least an entry, so the count is bounded by the file.
        if (file->remaining < kShapeEntryLeast)
            return ShapeRead::Damaged;
        ShapeRecord* child = alloc_shape_record();
        if (child == nullptr)
            return ShapeRead::NoMemory;
        list_insert_after(shape->floaters.previous, child);
        if (const ShapeRead step = read_shape_entry(file, child, level + 1, scratch); step != ShapeRead::Ok)
            return step;
    }
    return ShapeRead::Ok;
}

void append_shape_entry(std::vector<uint8_t>& bytes, const ShapeRecord* shape)
{
    uint8_t header[kShapeHeaderSize];
    int16_t header_size = 0;
    write_shape_chunk(header, shape, &header_size);
    BeWriter out(bytes);
    out.bytes(std::span<const uint8_t>(header, size_t(header_size)));
    // Points the handle lacks (a shape without an outline) are written as zeros.
    const ShapePoint* points = shape_points(shape);
    const int32_t held = points != nullptr ? OktGetHandleSize(shape->points) / kShapePointBytes : 0;
    for (int32_t i = 0; i <= shape->point_count; ++i) {
        ShapePoint point = i < held ? points[i] : ShapePoint{};
        transfer_shape_point(out, point);
    }
    const uint8_t* link = shape->link_text;
    const size_t size = link != nullptr && link[0] > 0 ? size_t(link[0]) + 1 : 0;
    out.u16(uint16_t(size));
    out.bytes(std::span<const uint8_t>(link, size));
    if (size % 2 != 0)
        out.pad(1);
}

void write_shape_entry(BufferedFile* file, const ShapeRecord* shape, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    append_shape_entry(bytes, shape);
    file->Write(bytes.data(), int32_t(bytes.size()));
    const CircularList* head = &shape->floaters;
    for (const CircularList* node = head->next; node != head; node = node->next)
        write_shape_entry(file, static_cast<const ShapeRecord*>(node), bytes);
}

} // namespace

bool read_shape_tree(BufferedFile* file, FloaterRecord* shape)
{
    std::vector<uint8_t> scratch;
    switch (read_shape_entry(file, static_cast<ShapeRecord*>(shape), 0, scratch)) {
    case ShapeRead::Ok:
        return true;
    case ShapeRead::Damaged:
        alert_message(kAlertShapeTooLong);
        return false;
    case ShapeRead::NoMemory:
        alert_message(kAlertShapeNotMade);
        return false;
    }
    return false;
}

bool write_shape_tree(const FloaterRecord* shape, BufferedFile* file)
{
    if (shape == nullptr || shape->type != kFloaterShape)
        return false;
    std::vector<uint8_t> bytes;
    write_shape_entry(file, static_cast<const ShapeRecord*>(shape), bytes);
    return true;
}
