// toolkit/be_io.h: the one way external data is read and written.
//
// Files, resources, script tokens, packets and plug-in records are big-endian
// and are moved field by field through these helpers, never by copying struct
// bytes. A record's field list is written once, as a template over the Io
// (BeReader, BeWriter or WireSize), and serves reading, writing and sizing:
//
//     template <class Io> constexpr void transfer(Io& io, Header& h)
//     { io.u16(h.kind); io.pad(2); io.i32(h.x); }
//
// The reader never reads past its span: a read that runs short latches the
// failure flag and yields zeros, as does every read after it, so a record is
// read without a check per field and the caller tests ok() once. Counts and
// lengths taken from the data must still be compared with remaining() before
// they size or index anything.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace be_detail {

template <std::size_t N> struct UintOfSize;
template <> struct UintOfSize<1> {
    using type = uint8_t;
};
template <> struct UintOfSize<2> {
    using type = uint16_t;
};
template <> struct UintOfSize<4> {
    using type = uint32_t;
};
template <> struct UintOfSize<8> {
    using type = uint64_t;
};
template <class T> using Bits = typename UintOfSize<sizeof(T)>::type;

template <class U> constexpr U to_big_endian(U v)
{
    if constexpr (sizeof(U) == 1 || std::endian::native == std::endian::big)
        return v;
    else if constexpr (sizeof(U) == 2)
        return __builtin_bswap16(v);
    else if constexpr (sizeof(U) == 4)
        return __builtin_bswap32(v);
    else
        return __builtin_bswap64(v);
}

// The `width` low bytes of a value, most significant first. A whole value is
// one unaligned load and a byte swap: these sit in the row loops of files.
template <class U> constexpr U load(const uint8_t* p, std::size_t width)
{
    if (!std::is_constant_evaluated() && width == sizeof(U)) {
        U v;
        std::memcpy(&v, p, sizeof v);
        return to_big_endian(v);
    }
    U v = 0;
    for (std::size_t i = 0; i < width; ++i)
        v = U(v << 8 | p[i]);
    return v;
}

template <class U> constexpr void store(uint8_t* p, U v, std::size_t width)
{
    if (!std::is_constant_evaluated() && width == sizeof(U)) {
        v = to_big_endian(v);
        std::memcpy(p, &v, sizeof v);
        return;
    }
    for (std::size_t i = width; i-- > 0; v = U(v >> 8))
        p[i] = uint8_t(v);
}

} // namespace be_detail

inline uint16_t load_be16(const void* p)
{
    return be_detail::load<uint16_t>(static_cast<const uint8_t*>(p), 2);
}
inline uint32_t load_be32(const void* p)
{
    return be_detail::load<uint32_t>(static_cast<const uint8_t*>(p), 4);
}
inline void store_be16(void* p, uint16_t v)
{
    be_detail::store(static_cast<uint8_t*>(p), v, 2);
}
inline void store_be32(void* p, uint32_t v)
{
    be_detail::store(static_cast<uint8_t*>(p), v, 4);
}

// Reads big-endian fields from a span it borrows; the bytes must outlive it.
class BeReader {
  public:
    explicit BeReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    BeReader(const void* data, std::size_t size) : bytes_(static_cast<const uint8_t*>(data), size) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }

    uint8_t u8() { return get<uint8_t>(); }
    int8_t i8() { return get<int8_t>(); }
    uint16_t u16() { return get<uint16_t>(); }
    int16_t i16() { return get<int16_t>(); }
    uint32_t u24() { return get<uint32_t, 3>(); }
    uint32_t u32() { return get<uint32_t>(); }
    int32_t i32() { return get<int32_t>(); }
    uint64_t u64() { return get<uint64_t>(); }
    int64_t i64() { return get<int64_t>(); }
    float f32() { return get<float>(); }
    double f64() { return get<double>(); }

    // The same reads in the form a shared transfer() template calls.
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

    // Copies out.size() bytes; zeros when they are not all there.
    void bytes(std::span<uint8_t> out)
    {
        if (const uint8_t* p = take(out.size()))
            std::memcpy(out.data(), p, out.size());
        else
            std::memset(out.data(), 0, out.size());
    }
    // Reserved or unused bytes: skipped here, zeros when writing.
    void pad(std::size_t n) { take(n); }

  private:
    // The next n bytes, or null (and the flag latched) when they are not all there.
    const uint8_t* take(std::size_t n)
    {
        if (!ok_ || n > remaining()) {
            ok_ = false;
            pos_ = bytes_.size();
            return nullptr;
        }
        const uint8_t* p = bytes_.data() + pos_;
        pos_ += n;
        return p;
    }

    template <class T, std::size_t W = sizeof(T)> T get()
    {
        const uint8_t* p = take(W);
        if (!p)
            return T{};
        return std::bit_cast<T>(be_detail::load<be_detail::Bits<T>>(p, W));
    }

    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Writes big-endian fields, appending to a vector or filling a fixed buffer
// (both borrowed). A fixed buffer that would overflow latches the failure flag;
// the field that did not fit and every later one are dropped whole.
class BeWriter {
  public:
    explicit BeWriter(std::vector<uint8_t>& out) : vec_(&out), start_(out.size()) {}
    explicit BeWriter(std::span<uint8_t> buffer) : buf_(buffer) {}

    bool ok() const { return ok_; }
    // Bytes this writer has written.
    std::size_t size() const { return vec_ ? vec_->size() - start_ : pos_; }

    void u8(uint8_t v) { put(v); }
    void i8(int8_t v) { put(v); }
    void u16(uint16_t v) { put(v); }
    void i16(int16_t v) { put(v); }
    void u24(uint32_t v) { put<uint32_t, 3>(v); } // the low 24 bits
    void u32(uint32_t v) { put(v); }
    void i32(int32_t v) { put(v); }
    void u64(uint64_t v) { put(v); }
    void i64(int64_t v) { put(v); }
    void f32(float v) { put(v); }
    void f64(double v) { put(v); }

    // `in` must not lie inside the vector being appended to.
    void bytes(std::span<const uint8_t> in)
    {
        if (uint8_t* p = reserve(in.size()); p && !in.empty())
            std::memcpy(p, in.data(), in.size());
    }
    void pad(std::size_t n)
    {
        if (uint8_t* p = reserve(n); p && n)
            std::memset(p, 0, n);
    }

  private:
    uint8_t* reserve(std::size_t n)
    {
        if (!ok_)
            return nullptr;
        if (vec_) {
            const std::size_t old = vec_->size();
            vec_->resize(old + n);
            return vec_->data() + old;
        }
        if (n > buf_.size() - pos_) {
            ok_ = false;
            return nullptr;
        }
        uint8_t* p = buf_.data() + pos_;
        pos_ += n;
        return p;
    }

    template <class T, std::size_t W = sizeof(T)> void put(T v)
    {
        if (uint8_t* p = reserve(W))
            be_detail::store(p, std::bit_cast<be_detail::Bits<T>>(v), W);
    }

    std::vector<uint8_t>* vec_ = nullptr; // null when writing into buf_
    std::span<uint8_t> buf_;
    std::size_t start_ = 0;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// An Io that only counts bytes: wire_size<R>() is a record's serialized size.
struct WireSize {
    std::size_t bytes_counted = 0;
    constexpr void u8(uint8_t) { bytes_counted += 1; }
    constexpr void i8(int8_t) { bytes_counted += 1; }
    constexpr void u16(uint16_t) { bytes_counted += 2; }
    constexpr void i16(int16_t) { bytes_counted += 2; }
    constexpr void u24(uint32_t) { bytes_counted += 3; }
    constexpr void u32(uint32_t) { bytes_counted += 4; }
    constexpr void i32(int32_t) { bytes_counted += 4; }
    constexpr void u64(uint64_t) { bytes_counted += 8; }
    constexpr void i64(int64_t) { bytes_counted += 8; }
    constexpr void f32(float) { bytes_counted += 4; }
    constexpr void f64(double) { bytes_counted += 8; }
    constexpr void bytes(std::span<const uint8_t> in) { bytes_counted += in.size(); }
    constexpr void pad(std::size_t n) { bytes_counted += n; }
};

template <class R> constexpr std::size_t wire_size()
{
    WireSize io;
    R r{};
    transfer(io, r);
    return io.bytes_counted;
}
