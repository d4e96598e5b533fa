// tests/brush/old_variant_fixture.h: old fixed-layout variant records built
// field by field, as an older library wrote them (little-endian, reals in
// 16.16 below version 6 and floats from 6 on). The fuzz seed corpus is made
// from typical_old_record at each version of the upgrade ladder.
#pragma once
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace old_variant_fixture {

using OldRecord = std::array<uint8_t, 452>;

class OldRecordBuilder {
  public:
    explicit OldRecordBuilder(int16_t version) : version_(version) { i16(114, version); }

    void u8(std::size_t offset, uint8_t value) { bytes_[offset] = value; }
    void i16(std::size_t offset, int16_t value)
    {
        bytes_[offset] = uint8_t(value);
        bytes_[offset + 1] = uint8_t(uint16_t(value) >> 8);
    }
    void u32(std::size_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes_[offset + i] = uint8_t(value >> (8 * i));
    }
    // A real as the record's version stores it.
    void real(std::size_t offset, float value)
    {
        u32(offset, version_ < 6 ? uint32_t(int32_t(std::lround(double(value) * 65536.0)))
                                 : std::bit_cast<uint32_t>(value));
    }
    // A 16.16 word whatever the version (the colour variability at 230 to 238).
    void fixed(std::size_t offset, float value)
    {
        u32(offset, uint32_t(int32_t(std::lround(value * 65536.0))));
    }
    // A counted name into a 32-byte field.
    void name(std::size_t offset, const char* text)
    {
        const std::size_t length = std::strlen(text);
        bytes_[offset] = uint8_t(length);
        std::memcpy(&bytes_[offset + 1], text, length);
    }

    const OldRecord& bytes() const { return bytes_; }

  private:
    int16_t version_;
    OldRecord bytes_{};
};

// A Circular-dab brush of radius 20 with a smallest radius of 5 (a fraction
// of 0.25 from version 6 on), method 3, some sources and both plug-in blocks.
inline OldRecordBuilder typical_old_builder(int16_t version)
{
    OldRecordBuilder b(version);
    b.real(2, version < 6 ? 5.0f : 0.25f);
    b.real(6, 20.0f);
    b.real(10, 1.25f);
    b.real(14, 0.5f);
    b.real(18, 0.75f);
    if (version >= 6) {
        b.real(22, 0.5f);   // spread
        b.real(30, 250.0f); // flow
        b.real(34, 0.125f);
        b.real(38, 0.75f);
        b.real(42, 0.25f);
        b.real(46, 0.0625f);
        b.real(50, 0.5f);
        b.real(66, 0.375f); // feature size
        b.real(70, 0.625f); // damping
        b.real(162, 0.5f);  // smoothing
        b.real(166, 2.0f);  // depth
        b.real(426, 0.25f); // plow
    }
    b.i16(54, 2); // profile
    b.real(74, 0.5f);
    b.real(78, 0.25f);
    b.real(82, 0.375f);
    b.real(86, 0.625f);
    b.real(90, 3.0f);
    b.real(94, 0.125f);
    b.u32(98, 0x80004000u);
    b.u32(102, 0x40000100u);
    b.i16(106, 0);
    b.i16(108, 4);
    b.real(110, 0.5f); // direction
    b.i16(116, 3);     // method
    b.real(120, 0.75f);
    b.real(124, 0.25f);
    b.real(128, 2.0f);
    b.real(132, 1.5f);
    b.u8(150, 2);
    b.u8(151, 4);
    b.u8(152, 3);
    b.u8(153, 6);
    b.i16(154, 12);
    b.i16(156, 3);
    b.i16(158, 1);
    b.u8(160, 1);
    b.u8(161, 5);
    b.i16(172, 7);
    b.u8(174, 1);
    b.u8(175, 4);
    b.u8(176, 0x00);
    b.u8(177, 0x40); // resat word 0x4000
    b.u8(178, 0x00);
    b.u8(179, 0x80); // bleed word 0x8000
    b.u8(181, 2);
    b.real(182, 0.5f);
    b.u8(187, 1);
    b.u8(188, 2); // impasto method
    b.u8(189, 3);
    b.real(190, 0.25f);
    b.i16(194, 6);
    b.u8(198, 3);
    b.u8(199, 2);
    b.u8(200, 0x5);
    b.u8(201, 10);
    b.real(202, 1.0f);
    b.u8(206, 2);
    b.u8(207, 7);
    b.u8(208, 0x3);
    b.u8(209, 8);
    b.real(210, 2.5f);
    b.real(214, 0.5f);
    b.real(218, 4.0f);
    b.u8(222, 2);
    b.u8(223, 9);
    b.i16(224, 0);
    b.fixed(230, 0.25f);
    b.fixed(234, 0.125f);
    b.fixed(238, 0.0625f);
    b.name(242, "Floater One");
    b.u32(274, 0x464C5431u);
    for (std::size_t i = 0; i < 32; ++i)
        b.u8(278 + i, uint8_t(0xA0 + i));
    b.name(322, "Brush Two");
    b.u32(354, 0x42525332u);
    for (std::size_t i = 0; i < 32; ++i)
        b.u8(358 + i, uint8_t(0x10 + i));
    b.i16(450, 0x2);
    return b;
}

inline OldRecord typical_old_record(int16_t version)
{
    return typical_old_builder(version).bytes();
}

} // namespace old_variant_fixture
