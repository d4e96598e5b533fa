// tests/palettes/stored_object.h: stored palette objects built byte by byte,
// big-endian as a compiled palette holds them, and objects read from them.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "palettes/palette_obj.h"

namespace stored {

// Appends big-endian fields.
struct Bytes {
    std::vector<uint8_t> data;

    Bytes& u8(int v)
    {
        data.push_back(uint8_t(v));
        return *this;
    }
    Bytes& s16(int v) { return u8(v >> 8).u8(v); }
    Bytes& u32(uint32_t v) { return s16(int(v >> 16)).s16(int(v & 0xFFFF)); }
    Bytes& rect(int top, int left, int bottom, int right)
    {
        return s16(top).s16(left).s16(bottom).s16(right);
    }
    Bytes& rect(const OktRect& r) { return rect(r.top, r.left, r.bottom, r.right); }
    // A counted text in a field of `field` bytes, zero-padded.
    Bytes& counted(const char* text, size_t field)
    {
        const size_t n = std::strlen(text);
        u8(int(n));
        data.insert(data.end(), text, text + n);
        data.insert(data.end(), field - 1 - n, 0);
        return *this;
    }
    Bytes& zeros(size_t n)
    {
        data.insert(data.end(), n, 0);
        return *this;
    }
};

// The 76-byte header: draw rect and bounds the same, no extra or aux rect.
inline Bytes header(int16_t id, int16_t type, uint32_t flags, const OktRect& bounds, const char* name = "")
{
    Bytes b;
    b.s16(id).s16(type).u32(flags).s16(0).s16(0).rect(bounds).rect(bounds).rect(0, 0, 0, 0).rect(0, 0, 0, 0);
    b.counted(name, 32);
    return b;
}

// Reads one object of class T from `bytes`, as the loader does, for `owner`;
// the constructor must take exactly the header and the payload.
template <class T> std::unique_ptr<T> read(const Bytes& bytes, PaletteRecord* owner = nullptr)
{
    PaletteReadCursor cursor;
    cursor.data = bytes.data.data();
    cursor.size = bytes.data.size();
    cursor.owner = owner;
    auto object = std::make_unique<T>(cursor);
    EXPECT_EQ(cursor.offset, bytes.data.size()) << "header and payload read exactly";
    EXPECT_FALSE(cursor.failed);
    return object;
}

// The object written back as a compiled palette holds it (target 1).
inline std::vector<uint8_t> written(const palette_obj& object)
{
    std::vector<uint8_t> out;
    PaletteWriteCursor cursor{out, 1};
    object.Write(cursor);
    return out;
}

} // namespace stored
