// shapes/vector/shape_chunk_header.cpp: the shape header record, written and
// read through one field list.
#include "shapes/vector/shape_chunk.h"

#include <algorithm>
#include <span>

#include "shell/settings_resources.h"
#include "toolkit/circular_list.h"

namespace {

// The header's own fields, beside those the shape record keeps.
struct ShapeHeaderHead {
    // The initial values here are what a written header carries; the writer fills in only the
    // child count. When reading, the stored values overwrite them, and the stored type ends in
    // this struct, so it never reaches the shape record.
    uint16_t size = uint16_t(kShapeHeaderSize);
    uint16_t version = kShapeHeaderVersion;
    uint32_t child_count = 0;
    int16_t type = kFloaterShape;
};

// `Shape` is const for writing (the writer takes values), not for reading.
template <class Io, class Shape> void transfer_shape_header(Io& io, ShapeHeaderHead& head, Shape& shape)
{
    // The order of these calls is the layout, for reading and writing alike. Moving or resizing
    // one shifts everything after it, including the point count that kPointCountAt finds
    // separately at 86.
    io.u16(head.size);
    io.u16(head.version);
    io.u32(head.child_count);
    io.i16(head.type);
    io.i16(shape.depth);
    io.pad(1);
    io.u8(shape.selected);
    // The frame goes top, left, bottom, right, whereas the extent further down goes left, top,
    // right, bottom.
    io.i16(shape.bounds.top);
    io.i16(shape.bounds.left);
    io.i16(shape.bounds.bottom);
    io.i16(shape.bounds.right);
    io.u32(shape.flags);
    io.bytes(std::span(shape.name));
    io.pad(6);
    io.i16(shape.shape_kind);
    io.u8(shape.stroke_ends);
    io.u8(shape.style_extra);
    io.u32(shape.fill_color);
    io.u32(shape.stroke_color);
    io.i32(shape.stroke_width);
    io.i32(shape.miter_limit);
    io.i16(shape.flatness);
    io.i16(shape.point_count);
    io.i32(shape.extent.left);
    io.i32(shape.extent.top);
    io.i32(shape.extent.right);
    io.i32(shape.extent.bottom);
    io.u16(shape.fill_opacity);
    io.u16(shape.stroke_opacity);
}

// Where the point count lies, looked at before anything is read.
constexpr size_t kPointCountAt = 86;

} // namespace

void write_shape_chunk(uint8_t out[kShapeHeaderSize], const ShapeRecord* shape, int16_t* header_size)
{
    // Zeroing first leaves the padding at +12 and +58 defined even if the writer merely steps over
    // it.
    std::fill(out, out + kShapeHeaderSize, uint8_t(0));
    ShapeHeaderHead head;
    head.child_count = uint32_t(list_count(&shape->floaters));
    BeWriter writer(std::span<uint8_t>(out, size_t(kShapeHeaderSize)));
    transfer_shape_header(writer, head, *shape);
    *header_size = kShapeHeaderSize;
}

bool read_shape_header(ShapeRecord* shape, const uint8_t bytes[kShapeHeaderSize], int16_t* header_size,
                       uint32_t* child_count)
{
    *header_size = int16_t(load_be16(bytes));
    if (child_count != nullptr)
        *child_count = load_be32(bytes + 4);
    // Checking before the transfer keeps a refused header from half-filling the shape. A stored
    // point count of 0xFFFF, for example, reads as -1 and is refused.
    if (load_be16(bytes) != uint16_t(kShapeHeaderSize) || load_be16(bytes + 2) != kShapeHeaderVersion ||
        int16_t(load_be16(bytes + kPointCountAt)) < 0)
        return false;
    BeReader reader(bytes, size_t(kShapeHeaderSize));
    ShapeHeaderHead head;
    transfer_shape_header(reader, head, *shape);
    // Byte 0 is the length within a 32-byte field, so a stored 200 becomes 31.
    shape->name[0] = std::min<uint8_t>(shape->name[0], 31);
    shape->flags = clear_unknown_shape_methods(shape->flags);
    shape->h = shape->bounds.left;
    shape->v = shape->bounds.top;
    return true;
}
