// toolkit/le_io.h: the little-endian twin of toolkit/be_io.h.
//
// A few stored records are kept in the machine's own little-endian order
// (the brush variant record and the pre-built brushes that pack it). They are
// still moved field by field through the same transfer() templates; LeReader
// and LeWriter are BeReader and BeWriter with each value's bytes reversed, so
// the bounds checks, the latched failure flag and the fixed-buffer rules are
// exactly those of be_io.h. WireSize counts either form.
#pragma once
#include "toolkit/be_io.h"

#include <bit>
#include <cstdint>

namespace le_detail {

constexpr uint16_t reverse(uint16_t v)
{
    return uint16_t(v << 8 | v >> 8);
}
constexpr uint32_t reverse(uint32_t v)
{
    return (v << 24) | ((v << 8) & 0x00FF0000u) | ((v >> 8) & 0x0000FF00u) | (v >> 24);
}
constexpr uint64_t reverse(uint64_t v)
{
    return uint64_t(reverse(uint32_t(v))) << 32 | reverse(uint32_t(v >> 32));
}
// The 3-byte form: the low 24 bits reversed.
constexpr uint32_t reverse24(uint32_t v)
{
    return (v & 0xFFu) << 16 | (v & 0xFF00u) | (v >> 16 & 0xFFu);
}

} // namespace le_detail

inline uint16_t load_le16(const void* p)
{
    return le_detail::reverse(load_be16(p));
}
inline uint32_t load_le32(const void* p)
{
    return le_detail::reverse(load_be32(p));
}
inline void store_le16(void* p, uint16_t v)
{
    store_be16(p, le_detail::reverse(v));
}
inline void store_le32(void* p, uint32_t v)
{
    store_be32(p, le_detail::reverse(v));
}

// Reads little-endian fields from a span it borrows; the bytes must outlive it.
class LeReader {
  public:
    explicit LeReader(std::span<const uint8_t> bytes) : be_(bytes) {}
    LeReader(const void* data, std::size_t size) : be_(data, size) {}

    bool ok() const { return be_.ok(); }
    std::size_t position() const { return be_.position(); }
    std::size_t remaining() const { return be_.remaining(); }

    uint8_t u8() { return be_.u8(); }
    int8_t i8() { return be_.i8(); }
    uint16_t u16() { return le_detail::reverse(be_.u16()); }
    int16_t i16() { return int16_t(u16()); }
    uint32_t u24() { return le_detail::reverse24(be_.u24()); }
    uint32_t u32() { return le_detail::reverse(be_.u32()); }
    int32_t i32() { return int32_t(u32()); }
    uint64_t u64() { return le_detail::reverse(be_.u64()); }
    int64_t i64() { return int64_t(u64()); }
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() { return std::bit_cast<double>(u64()); }

    void u8(uint8_t& v) { v = u8(); }
    void i8(int8_t& v) { v = i8(); }
    void u16(uint16_t& v) { v = u16(); }
    void i16(int16_t& v) { v = i16(); }
    void u24(uint32_t& v) { v = u24(); }
    void u32(uint32_t& v) { v = u32(); }
    void i32(int32_t& v) { v = i32(); }
    void u64(uint64_t& v) { v = u64(); }
    void i64(int64_t& v) { v = i64(); }
    void f32(float& v) { v = f32(); }
    void f64(double& v) { v = f64(); }

    void bytes(std::span<uint8_t> out) { be_.bytes(out); }
    void pad(std::size_t n) { be_.pad(n); }

  private:
    BeReader be_;
};

// Writes little-endian fields, appending to a vector or filling a fixed
// buffer (both borrowed), with BeWriter's overflow rule.
class LeWriter {
  public:
    explicit LeWriter(std::vector<uint8_t>& out) : be_(out) {}
    explicit LeWriter(std::span<uint8_t> buffer) : be_(buffer) {}

    bool ok() const { return be_.ok(); }
    std::size_t size() const { return be_.size(); }

    void u8(uint8_t v) { be_.u8(v); }
    void i8(int8_t v) { be_.i8(v); }
    void u16(uint16_t v) { be_.u16(le_detail::reverse(v)); }
    void i16(int16_t v) { u16(uint16_t(v)); }
    void u24(uint32_t v) { be_.u24(le_detail::reverse24(v)); } // the low 24 bits
    void u32(uint32_t v) { be_.u32(le_detail::reverse(v)); }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void u64(uint64_t v) { be_.u64(le_detail::reverse(v)); }
    void i64(int64_t v) { u64(uint64_t(v)); }
    void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
    void f64(double v) { u64(std::bit_cast<uint64_t>(v)); }

    void bytes(std::span<const uint8_t> in) { be_.bytes(in); }
    void pad(std::size_t n) { be_.pad(n); }

  private:
    BeWriter be_;
};
