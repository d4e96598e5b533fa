// tests/fileio/tiff_test_support.h: bits and TIFF files built byte by byte
// for the TIFF reader's tests, so that each fixture shows its own layout.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Bits written most significant first from strings of '0' and '1' (spaces
// are ignored); the last byte is padded with 0 bits.
inline std::vector<uint8_t> bits_of(const std::string& text)
{
    std::vector<uint8_t> bytes;
    int used = 8;
    for (char c : text) {
        if (c != '0' && c != '1')
            continue;
        if (used == 8) {
            bytes.push_back(0);
            used = 0;
        }
        if (c == '1')
            bytes.back() = uint8_t(bytes.back() | (0x80 >> used));
        ++used;
    }
    return bytes;
}

// A TIFF file in either byte order: data blocks are appended as they are
// given, directories hold their entries sorted by tag and store values that
// do not fit an entry just before themselves.
class TiffBytes {
  public:
    struct Tag {
        uint16_t tag;
        uint16_t type; // 1 BYTE, 3 SHORT, 4 LONG, 5 RATIONAL (values in pairs)
        std::vector<uint32_t> values;
    };

    explicit TiffBytes(bool big_endian = false) : big_(big_endian)
    {
        bytes_ = {uint8_t(big_ ? 'M' : 'I'), uint8_t(big_ ? 'M' : 'I'), 0, 0, 0, 0, 0, 0};
        put16(2, 42);
    }

    uint32_t add(const std::vector<uint8_t>& data)
    {
        if (bytes_.size() % 2 != 0)
            bytes_.push_back(0);
        const uint32_t at = uint32_t(bytes_.size());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return at;
    }

    // Adds a directory and returns its offset; the first one added becomes
    // the header's first directory.
    uint32_t directory(std::vector<Tag> tags, uint32_t next = 0)
    {
        std::sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.tag < b.tag; });
        std::vector<uint32_t> value_fields;
        for (const Tag& tag : tags) {
            const std::vector<uint8_t> packed = pack(tag);
            if (packed.size() <= 4) {
                std::vector<uint8_t> field(packed);
                field.resize(4, 0);
                value_fields.push_back(uint32_t(field[0]) | uint32_t(field[1]) << 8 |
                                       uint32_t(field[2]) << 16 | uint32_t(field[3]) << 24);
                held_in_entry_.push_back(true);
            } else {
                value_fields.push_back(add(packed));
                held_in_entry_.push_back(false);
            }
        }
        if (bytes_.size() % 2 != 0)
            bytes_.push_back(0);
        const uint32_t at = uint32_t(bytes_.size());
        bytes_.resize(bytes_.size() + 2 + 12 * tags.size() + 4, 0);
        put16(at, uint16_t(tags.size()));
        for (size_t i = 0; i < tags.size(); ++i) {
            const uint32_t e = at + 2 + uint32_t(12 * i);
            put16(e, tags[i].tag);
            put16(e + 2, tags[i].type);
            put32(e + 4, uint32_t(tags[i].type == 5 ? tags[i].values.size() / 2 : tags[i].values.size()));
            if (held_in_entry_[held_in_entry_.size() - tags.size() + i]) {
                // Already in file order: copied byte for byte.
                const uint32_t v = value_fields[i];
                for (int b = 0; b < 4; ++b)
                    bytes_[e + 8 + b] = uint8_t(v >> (8 * b));
            } else {
                put32(e + 8, value_fields[i]);
            }
        }
        put32(at + 2 + uint32_t(12 * tags.size()), next);
        if (first_ == 0) {
            first_ = at;
            put32(4, at);
        }
        return at;
    }

    // Points the directory at `at` to the next one.
    void link(uint32_t at, uint32_t next)
    {
        const uint32_t count =
            big_ ? uint32_t(bytes_[at] << 8 | bytes_[at + 1]) : uint32_t(bytes_[at + 1] << 8 | bytes_[at]);
        put32(at + 2 + 12 * count, next);
    }
    void set_first(uint32_t at)
    {
        first_ = at;
        put32(4, at);
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<uint8_t> pack(const Tag& tag) const
    {
        std::vector<uint8_t> out;
        for (uint32_t v : tag.values) {
            const int size = tag.type == 1 || tag.type == 2 ? 1 : tag.type == 3 ? 2 : 4;
            for (int b = 0; b < size; ++b)
                out.push_back(uint8_t(big_ ? v >> (8 * (size - 1 - b)) : v >> (8 * b)));
        }
        return out;
    }
    void put16(uint32_t at, uint16_t v)
    {
        bytes_[at] = uint8_t(big_ ? v >> 8 : v);
        bytes_[at + 1] = uint8_t(big_ ? v : v >> 8);
    }
    void put32(uint32_t at, uint32_t v)
    {
        for (int b = 0; b < 4; ++b)
            bytes_[at + b] = uint8_t(big_ ? v >> (8 * (3 - b)) : v >> (8 * b));
    }

    bool big_;
    uint32_t first_ = 0;
    std::vector<uint8_t> bytes_;
    std::vector<bool> held_in_entry_;
};
