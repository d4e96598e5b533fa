// tools/rescomp/rescomp_layout.h: fixed-size records of named fields at
// fixed offsets, written big-endian: the palette header, its groups, states
// and object headers, and every object class's payload.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/rescomp/rescomp_parser.h"

enum class Slot : uint8_t {
    Byte,    // 8 bits, -128..255
    Word,    // 16 bits, -32768..65535
    Long,    // 32 bits, signed or unsigned
    Rect,    // {top, left, bottom, right}
    Text,    // a counted Mac Roman text in a field of `size` bytes (length byte included)
    Raw,     // `hex { ... }` of exactly `size` bytes
    Picture, // a 16-bit 'P3PC' id of this file, -1 for none
    Mask,    // a 16-bit 'P3P8' id of this file, -1 for none
};

struct LayoutField {
    const char* name;
    uint16_t offset;
    Slot slot;
    uint16_t size = 0;   // Text and Raw only; the others take their slot's width
    int32_t initial = 0; // numbers, when the field is left out
};

constexpr uint16_t slot_width(const LayoutField& f)
{
    switch (f.slot) {
    case Slot::Byte:
        return 1;
    case Slot::Word:
    case Slot::Picture:
    case Slot::Mask:
        return 2;
    case Slot::Long:
        return 4;
    case Slot::Rect:
        return 8;
    case Slot::Text:
    case Slot::Raw:
        return f.size;
    }
    return 0;
}

// Whether `fields`, in their order, cover exactly `size` bytes with neither
// gaps nor overlaps: a payload table names every byte of its class.
constexpr bool fields_tile(std::span<const LayoutField> fields, size_t size)
{
    size_t at = 0;
    for (const LayoutField& f : fields) {
        if (f.offset != at)
            return false;
        at += slot_width(f);
    }
    return at == size;
}

struct Layout {
    std::span<const LayoutField> fields;
    size_t size;
};

// A record of one layout being written: its bytes start at `base` in `bytes`
// and hold every field's initial value; `seen` marks the fields written.
class LayoutRecord {
  public:
    LayoutRecord(const Layout& layout, std::vector<uint8_t>& bytes, size_t base);

    // When the next word names a field of the layout: reads its value into
    // the record and sets `matched`. A field may be written once.
    Result field(Parser& p, Body& body, bool& matched);

    bool seen(const char* name) const;
    // A number field's bytes replaced (sizes: its slot's width).
    void set_number(const char* name, int64_t value);
    // The bytes of field `from` copied into field `to`.
    void copy(const char* from, const char* to);
    int64_t number(const char* name) const;
    // Where a field's bytes start in the vector.
    size_t offset_of(const char* name) const;

  private:
    const LayoutField* find(const char* name) const;

    const Layout& layout_;
    std::vector<uint8_t>& bytes_;
    size_t base_;
    std::vector<bool> seen_;
};
