// shapes/shape_floater_record.h: the shape floater (type kFloaterShape) as
// compositing and the document files read it.
//
// The fill method is in bits 20-25 and the stroke method in bits 26-31 of
// the head's `flags`, beside kFloaterFillOn and kFloaterStrokeOn.
#pragma once
#include <cstdint>

#include "raster/picture.h"
#include "shapes/shape_point.h"
#include "toolkit/fixed_point.h"
#include "toolkit/int_rect.h"

struct ShapeFloaterRecord : FloaterRecord {
    int16_t shape_kind = 0;  // 100 default, 101 rectangle, 102 oval, 103 line
    uint32_t fill_color = 0; // packed pixels
    uint32_t stroke_color = 0;
    int32_t stroke_width = 0; // 16.16
    uint8_t stroke_ends = 0;  // the cap (low nibble) and join (high nibble) codes
    uint8_t style_extra = 0;  // carried and stored with the shape
    int32_t miter_limit = 0;  // 16.16
    int16_t flatness = 0;
    uint16_t fill_opacity = 0; // 0 invisible, 0xFFFF full
    uint16_t stroke_opacity = 0;
    int16_t point_count = 0;
    // point_count + 1 points of ten 32-bit words (flags, the point and its two
    // handles in 16.16, three more words), the last a copy of the first; null
    // while the shape has no outline. Owned.
    OktHandle points = nullptr;
    // Child shapes are the head's `floaters` list.
    IntRect extent; // 16.16 bounds of the outline
    // The rendered fill and stroke as layers over the shape's bounds (either
    // may be null); owned, released with picture_release when replaced.
    FloaterRecord* cached_fill_layer = nullptr;
    FloaterRecord* cached_stroke_layer = nullptr;
};
