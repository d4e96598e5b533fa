// platform/okt_types.h: the framework's value types and result codes.
//
// These are the in-memory forms. Where a record is stored in a file or a
// resource it is written field by field, big-endian, by the code that owns
// the format; nothing here is ever copied as raw bytes.
#pragma once
#include <cstdint>

using OktFixed = int32_t; // 16.16 fixed point, 0x10000 = 1.0
using OktFract = int32_t; // 2.30 fixed point, 0x40000000 = 1.0
using OktErr = int16_t;   // framework result code: 0, or a negative value

// Rectangle in the framework's order: top, left, bottom, right.
struct OktRect {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    friend constexpr bool operator==(const OktRect&, const OktRect&) = default;
};

// Point: vertical then horizontal. Passed "as one 32-bit word" it packs v in
// the high half (see OktPointToWord).
struct OktPoint {
    int16_t v = 0, h = 0;
    friend constexpr bool operator==(const OktPoint&, const OktPoint&) = default;
};

constexpr uint32_t OktPointToWord(OktPoint p)
{
    return (uint32_t(uint16_t(p.v)) << 16) | uint16_t(p.h);
}
constexpr OktPoint OktPointFromWord(uint32_t w)
{
    return OktPoint{int16_t(uint16_t(w >> 16)), int16_t(uint16_t(w))};
}

// Colour with three 16-bit channels; 8-bit channels widen by x 257.
struct OktRGBColor {
    uint16_t red = 0, green = 0, blue = 0;
    friend constexpr bool operator==(const OktRGBColor&, const OktRGBColor&) = default;
};

// A relocatable block: the address of its master pointer; *handle is the data.
using OktHandle = char**;

// Framework result codes that callers test by value.
enum : OktErr {
    kOktNoErr = 0,
    kOktDiskFull = -34,
    kOktNoVolume = -35,
    kOktIOError = -36,
    kOktBadName = -37,
    kOktEndOfFile = -39,
    kOktTooManyFiles = -42,
    kOktFileNotFound = -43,
    kOktLocked = -44,
    kOktDuplicateName = -48,
    kOktAlreadyOpenForWriting = -49,
    kOktBadReference = -51,
    kOktPermission = -54,
    kOktMemFull = -108,
    kOktBadHandle = -109, // not a live handle of the layer: disposed, foreign or null
    kOktFolderNotFound = -120,
    kOktResNotFound = -192,
    kOktResFileNotFound = -193,
    kOktAddResFailed = -194,
    kOktRemoveResFailed = -196,
};
