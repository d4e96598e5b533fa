// shapes/shape_chunk.h: the external form of a shape: its 108-byte
// big-endian header record and its 40-byte point records.
//
// Documents store shape layers in this form (the document files add the
// points, link text and child outlines around it). Header layout, by offset:
// +0 u16 header size (108), +2 u16 version (2), +4 u32 child outlines,
// +8 i16 layer type (2), +10 i16 depth, +12 byte 0, +13 byte selected,
// +14 four i16 frame (top, left, bottom, right), +22 u32 flags, +26 the
// 32-byte counted name, +58 six zero bytes, +64 i16 kind, +66 byte line style
// (cap and join nibbles), +67 byte style extra, +68 u32 fill colour, +72 u32
// stroke colour, +76 i32 stroke width (16.16), +80 i32 miter limit (16.16),
// +84 i16 flatness, +86 i16 point count n, +88 four i32 16.16 bounds (left,
// top, right, bottom), +104 u16 fill opacity, +106 u16 stroke opacity.
// A point record is ten big-endian words: flags, anchor x and y, first
// handle x and y, second handle x and y, three further words.
#pragma once
#include <cstdint>

#include "shapes/vector/shape_record.h"
#include "toolkit/be_io.h"

constexpr int16_t kShapeHeaderSize = 108;
constexpr uint16_t kShapeHeaderVersion = 2;

// Fills `out` with the header of `shape` (zeroes first, then its fields,
// big-endian; the child count is that of its `floaters` list) and sets
// `*header_size` to 108.
void write_shape_chunk(uint8_t out[kShapeHeaderSize], const ShapeRecord* shape, int16_t* header_size);

// Reads a header into `shape`: its depth, selected byte, frame (as bounds,
// with the origin at the frame's top-left), flags, name (at most 31
// characters) and shape attributes. `*header_size` gets the stored size and
// `*child_count` (unless null) the stored child count. False, the record
// left alone, when the size is not 108, the version not 2 or the point
// count negative. The record's type stays a shape whatever the field says.
bool read_shape_header(ShapeRecord* shape, const uint8_t bytes[kShapeHeaderSize], int16_t* header_size,
                       uint32_t* child_count);

// The point record's field list, for BeReader, BeWriter and WireSize.
template <class Io, class Point> constexpr void transfer_shape_point(Io& io, Point& p)
{
    io.u32(p.flags);
    io.i32(p.anchor.x);
    io.i32(p.anchor.y);
    io.i32(p.first_control.x);
    io.i32(p.first_control.y);
    io.i32(p.second_control.x);
    io.i32(p.second_control.y);
    for (auto& word : p.reserved)
        io.u32(word);
}
