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
#include "shapes/vector/shape_chunk.h"
#include "shell/alerts.h"
#include "toolkit/be_io.h"
#include "toolkit/buffered_file.h"
#include "toolkit/circular_list.h"

namespace {

// A reader refuses longer records; only those of 108 bytes are shapes.
constexpr size_t kShapeRecordMax = 512;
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
    const size_t bytes = (size_t(shape->point_count) + 1) * size_t(kShapePointBytes);
    if (!read_bytes(file, scratch, bytes))
        return ShapeRead::Damaged;
    return read_shape_points(shape, scratch.data()) ? ShapeRead::Ok : ShapeRead::NoMemory;
}

// The link text field: a u16 size s, then s bytes of a counted string and
// a pad byte when s is odd.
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
    return read_shape_link_text(shape, scratch.data(), size) ? ShapeRead::Ok : ShapeRead::NoMemory;
}

// One shape and its children into `shape` (a new record); whatever was
// made hangs on `shape`, so freeing it frees everything on every way out.
ShapeRead read_shape_entry(BufferedFile* file, ShapeRecord* shape, int level, std::vector<uint8_t>& scratch)
{
    if (level >= kShapeChildDepthLimit)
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

void write_shape_entry(BufferedFile* file, const ShapeRecord* shape, std::vector<uint8_t>& bytes)
{
    bytes.resize(shape_entry_body_size(shape));
    (void)write_shape_entry_body(bytes.data(), shape);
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
