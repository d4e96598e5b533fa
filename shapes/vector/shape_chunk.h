// shapes/vector/shape_chunk.h: the external form of a shape: its 108-byte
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
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"
#include "shapes/vector/shape_record.h"
#include "toolkit/be_io.h"

struct CircularList;

constexpr int16_t kShapeHeaderSize = 108;
constexpr uint16_t kShapeHeaderVersion = 2;
// Child outlines nest no deeper than this in data a reader accepts.
constexpr int kShapeChildDepthLimit = 32;
// A shape list that cannot be read.
constexpr int16_t kAlertShapeListDamaged = 549;

// Fills `out` with the header of `shape` (zeroes first, then its fields,
// big-endian; the child count is that of its `floaters` list) and sets
// `*header_size` to 108.
void write_shape_chunk(uint8_t out[kShapeHeaderSize], const ShapeRecord* shape, int16_t* header_size);

// Reads a header into `shape`: its depth, selected byte, frame (as bounds,
// with the origin at the frame's top-left), flags (a compositing method
// past the table cleared), name (at most 31 characters) and shape
// attributes; the caller's record is a fresh one. `*header_size` gets the stored size and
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

// ---- shape entries

// The bytes of an entry without its child outlines: header, points and the
// padded link text.
size_t shape_entry_body_size(const ShapeRecord* shape);
// Writes that much at `out` (points the handle lacks as zeros) and answers
// the end of the written bytes.
uint8_t* write_shape_entry_body(uint8_t* out, const ShapeRecord* shape);
// The point_count + 1 big-endian point records at `bytes` into a new point
// handle of the shape; false when the handle cannot be made.
bool read_shape_points(ShapeRecord* shape, const uint8_t* bytes);
// The link text field's s bytes (s > 0) into the shape's link text; a
// counted length past the field is cut to what it holds. False when memory
// is short.
bool read_shape_link_text(ShapeRecord* shape, const uint8_t* bytes, size_t size);

// ---- shape list blobs

// Called with every top-level shape a blob reader appends.
using ShapeListCallback = void (*)(ShapeRecord* shape);

// The size of the blob of `count` shapes from `first` along the next links.
size_t shape_list_data_size(const ShapeRecord* first, int16_t count);
// Writes that blob at `destination` and answers the end of the written bytes.
uint8_t* write_shape_list_data(uint8_t* destination, const ShapeRecord* first, int16_t count);
// The blob in a new handle (room asked of the tile cache first), or null.
OktHandle make_shape_list_data(const ShapeRecord* first, int16_t count);
// Reads a blob of `*remaining` bytes, appending its shapes to `list` and
// calling `callback` (when not null) with each; `*remaining` gets what is
// left. Null when the blob is damaged (sizes past its end, another header
// size or version, a negative point count, children deeper than 32) or
// memory is short: the shape being read is freed, the ones appended before
// stay.
const uint8_t* read_shape_list_data(const uint8_t* bytes, size_t* remaining, CircularList* list,
                                    ShapeListCallback callback);
// read_shape_list_data over a handle's bytes; false after alert 549.
bool insert_path_data(OktHandle blob, CircularList* list, ShapeListCallback callback);
