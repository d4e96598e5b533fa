/*
 * Fills fixed-size big-endian records inside a byte vector that belongs to the caller.
 * Constructing a LayoutRecord grows the vector and stores the initial numbers; field() then
 * matches source words against the layout's table, converts each value by its slot kind and
 * overwrites the bytes in place. Picture and mask ids are also noted in the Body's references. The
 * accessors by name let the caller supply or derive fields the source left out; apart from seen(),
 * they need a name that the layout has.
 */
#include "tools/rescomp/rescomp_layout.h"

#include "tools/rescomp/rescomp_numbers.h"

#include <cstring>

namespace {

// Bits above `width` bytes are dropped, so a negative number keeps its two's complement form: -1
// in two bytes is FF FF.
void put_be(uint8_t* at, uint16_t width, uint64_t value)
{
    for (uint16_t k = 0; k < width; ++k)
        at[k] = uint8_t(value >> (8 * (width - 1 - k)));
}

// The inverse of put_be for widths of 1 to 8 bytes, with the result read as signed. FF FE gives
// 0xFFFE, is shifted up by 48 bits and comes back down as -2, so a word written as 65534 also
// reads as -2.
int64_t get_be(const uint8_t* at, uint16_t width)
{
    uint64_t v = 0;
    for (uint16_t k = 0; k < width; ++k)
        v = v << 8 | at[k];
    const int shift = 64 - 8 * width; // sign-extend
    return int64_t(v << shift) >> shift;
}

// The range a number slot takes: signed or unsigned values of its width.
void range_of(const LayoutField& f, int64_t& low, int64_t& high)
{
    const int bits = 8 * slot_width(f);
    low = -(int64_t(1) << (bits - 1));
    high = (int64_t(1) << bits) - 1;
}

} // namespace

// The layout and the vector are held by reference and must outlive the record.
LayoutRecord::LayoutRecord(const Layout& layout, std::vector<uint8_t>& bytes, size_t base)
    : layout_(layout), bytes_(bytes), base_(base), seen_(layout.fields.size(), false)
{
    // The vector only grows, so a record can be placed after others already in it. Growing may
    // move the bytes, which is why the record keeps `base_` and works out addresses at each use.
    if (bytes_.size() < base_ + layout_.size)
        bytes_.resize(base_ + layout_.size, 0);
    // Texts, raw bytes and rectangles have no initial number; in newly added space they are zero.
    for (const LayoutField& f : layout_.fields)
        if (f.slot != Slot::Text && f.slot != Slot::Raw && f.slot != Slot::Rect)
            put_be(&bytes_[base_ + f.offset], slot_width(f), uint64_t(int64_t(f.initial)));
}

const LayoutField* LayoutRecord::find(const char* name) const
{
    for (const LayoutField& f : layout_.fields)
        if (std::strcmp(f.name, name) == 0)
            return &f;
    return nullptr;
}

Result LayoutRecord::field(Parser& p, Body& body, bool& matched)
{
    matched = false;
    if (p.peek().kind != Tok::Word)
        return std::nullopt;
    // An unknown word is left untaken with `matched` false, so the caller can try another record
    // or report it.
    const LayoutField* f = find(p.peek().word.c_str());
    if (f == nullptr)
        return std::nullopt;
    matched = true;
    // The field's position in the table is also its index in `seen_`.
    const auto k = size_t(f - layout_.fields.data());
    if (seen_[k])
        return p.fail(std::string("'") + f->name + "' is written twice");
    seen_[k] = true;
    p.take();
    uint8_t* at = &bytes_[base_ + f->offset];
    switch (f->slot) {
    case Slot::Byte:
    case Slot::Word:
    case Slot::Long: {
        int64_t low = 0, high = 0, v = 0;
        range_of(*f, low, high);
        if (auto fail = p.number(low, high, v))
            return fail;
        put_be(at, slot_width(*f), uint64_t(v));
        return std::nullopt;
    }
    case Slot::Picture:
    case Slot::Mask: {
        int16_t id = 0;
        const int line = p.peek().line;
        if (auto fail = p.int16(id))
            return fail;
        // -1 stands for no picture or mask, so it is stored but leaves no reference.
        if (id != -1)
            body.references.push_back(
                Reference{f->slot == Slot::Mask ? kPaletteMaskType : kPalettePictureType, id, line});
        put_be(at, 2, uint16_t(id));
        return std::nullopt;
    }
    case Slot::Rect: {
        OktRect r{};
        if (auto fail = p.rect(r))
            return fail;
        // put_rect appends to a vector, so the eight bytes are built aside and then copied over
        // the field.
        std::vector<uint8_t> side;
        put_rect(side, r);
        std::memcpy(at, side.data(), side.size());
        return std::nullopt;
    }
    case Slot::Text: {
        std::string text;
        const int line = p.peek().line;
        if (auto fail = p.text(Charset::MacRoman, text))
            return fail;
        // One byte of the field holds the length: a field of 60 bytes takes at most 59 characters,
        // counted after conversion.
        if (text.size() > size_t(f->size - 1))
            return Failure{line, std::string("'") + f->name + "' holds at most " +
                                     std::to_string(f->size - 1) + " characters, not " +
                                     std::to_string(text.size())};
        at[0] = uint8_t(text.size());
        std::memcpy(at + 1, text.data(), text.size());
        return std::nullopt;
    }
    case Slot::Raw: {
        std::vector<uint8_t> raw;
        if (!p.accept("hex"))
            return p.fail(std::string("'") + f->name + "' is written as hex { ... }");
        if (auto fail = hex_block(p, raw))
            return fail;
        // The length must match exactly, and is checked before the copy: a longer block would run
        // into the next field.
        if (raw.size() != f->size)
            return p.fail(std::string("'") + f->name + "' holds " + std::to_string(f->size) + " bytes, not " +
                          std::to_string(raw.size()));
        std::memcpy(at, raw.data(), raw.size());
        return std::nullopt;
    }
    }
    return std::nullopt;
}

bool LayoutRecord::seen(const char* name) const
{
    const LayoutField* f = find(name);
    return f != nullptr && seen_[size_t(f - layout_.fields.data())];
}

// Does not mark the field as seen, so the source may still write it afterwards and replace this
// value.
void LayoutRecord::set_number(const char* name, int64_t value)
{
    const LayoutField* f = find(name);
    put_be(&bytes_[base_ + f->offset], slot_width(*f), uint64_t(value));
}

int64_t LayoutRecord::number(const char* name) const
{
    const LayoutField* f = find(name);
    return get_be(&bytes_[base_ + f->offset], slot_width(*f));
}

// An offset, unlike a pointer, stays usable when the vector grows.
size_t LayoutRecord::offset_of(const char* name) const
{
    return base_ + find(name)->offset;
}

// The width is that of `from`, so `to` must have at least as many bytes.
void LayoutRecord::copy(const char* from, const char* to)
{
    const LayoutField *a = find(from), *b = find(to);
    std::memmove(&bytes_[base_ + b->offset], &bytes_[base_ + a->offset], slot_width(*a));
}
