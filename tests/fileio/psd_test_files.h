// tests/fileio/psd_test_files.h: small layered Photoshop-format files built
// byte by byte for the reader's tests, each field settable so that a test
// can damage exactly one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fileio/psd_support.h"
#include "platform/okt_resources.h"

namespace psd_test_files {

// Appends the low 16 bits of v, high byte first. The casts drop whatever lies above them, which
// put32 relies on when it passes its whole value for the second half, and which lets a negative
// count or channel id be written as its two's-complement bits.
inline void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
// Built from two put16 calls, high half first, so 0x00010203 comes out as 00 01 02 03.
inline void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v >> 16);
    put16(out, v);
}
inline void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// A channel's data as the file holds it: the compression word and the rows.
struct Channel {
    // Signed, because the file format gives transparency and layer masks negative channel ids.
    int16_t id = 0;
    std::vector<uint8_t> data;
    int64_t length_adjust = 0; // added to the length the record gives
};

// `bytes` rows of `columns` bytes, raw.
inline Channel raw_channel(int16_t id, const std::vector<uint8_t>& bytes)
{
    // The two zero bytes are the compression word for raw data. They count towards the channel's
    // length, because the record's length is taken from data.size().
    Channel c{id, {0, 0}, 0};
    append(c.data, bytes);
    return c;
}

// The same rows PackBits-coded with the row counts first.
inline Channel packbits_channel(int16_t id, const std::vector<uint8_t>& bytes, int32_t rows, int32_t columns)
{
    // Compression word 1, stored high byte first like the other numbers here.
    Channel c{id, {0, 1}, 0};
    std::vector<uint8_t> rows_coded;
    for (int32_t y = 0; y < rows; ++y) {
        // The coder may make a row longer than its input, so the buffer has the coder's own upper
        // bound for one row, and n says how much of it was used.
        std::vector<uint8_t> coded(size_t(psd_pack_bits_bound(columns)));
        int32_t n = 0;
        (void)psd_pack_bits(bytes.data() + size_t(y) * size_t(columns), coded.data(), columns, &n);
        // Counts go straight into the channel while the coded rows wait in rows_coded, so that all
        // the counts stand before the first row.
        put16(c.data, uint32_t(n));
        rows_coded.insert(rows_coded.end(), coded.begin(), coded.begin() + n);
    }
    append(c.data, rows_coded);
    return c;
}

// One layer as layer_section() writes it. Its defaults give an opaque, visible layer in normal
// mode, so a test sets what it needs and leaves the rest. The rectangle is not checked against the
// channels; a test has to keep them in step itself.
struct Layer {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<Channel> channels;
    uint32_t blend_signature = OktFourCC("8BIM");
    uint32_t key = OktFourCC("norm");
    uint8_t opacity = 255;
    uint8_t flags = 0;
    std::vector<uint8_t> mask_data; // the bytes after the mask length
    std::string name;
    std::vector<uint8_t> blocks; // additional information, whole
    int32_t extra_adjust = 0;    // added to the extra-data length
};

// One additional-information block.
inline std::vector<uint8_t> block(uint32_t key, const std::vector<uint8_t>& data,
                                  uint32_t signature = OktFourCC("8BIM"))
{
    // The length is the exact data size and no padding is added, so a test that wants an aligned
    // block must pass padded data.
    std::vector<uint8_t> out;
    put32(out, signature);
    put32(out, key);
    put32(out, uint32_t(data.size()));
    append(out, data);
    return out;
}
// Holds just the four-byte type, the shortest form of a section divider, without the blend
// signature and key that may follow it.
inline std::vector<uint8_t> section_block(uint32_t type)
{
    std::vector<uint8_t> data;
    put32(data, type);
    return block(OktFourCC("lsct"), data);
}

// One image resource with an empty name.
inline std::vector<uint8_t> resource(uint16_t id, const std::vector<uint8_t>& data,
                                     uint32_t signature = OktFourCC("8BIM"))
{
    std::vector<uint8_t> out;
    put32(out, signature);
    put16(out, id);
    // These two zero bytes are an empty name: its length byte, and the pad that makes the name
    // field even.
    put16(out, 0);
    put32(out, uint32_t(data.size()));
    append(out, data);
    // Odd data gets a pad byte that the length above does not count: 9 bytes are announced as 9
    // and take up 10.
    if (data.size() % 2)
        out.push_back(0);
    return out;
}

// The whole file as settable fields. bytes() joins them and calls layer_section() for the layers;
// neither changes the object, so one File can be altered and written out repeatedly.
struct File {
    uint32_t signature = kPsdSignature;
    uint16_t version = 1;
    uint16_t channels = 3;
    uint32_t rows = 0, columns = 0;
    uint16_t depth = 8;
    uint16_t mode = 3;
    std::vector<uint8_t> resources;
    std::vector<Layer> layers;
    bool negative_count = false;
    uint16_t compression = 0;
    std::vector<uint8_t> merged; // after the compression word

    std::vector<uint8_t> layer_section() const
    {
        // An empty result makes bytes() write a section length of zero, rather than a section
        // holding a layer count of zero.
        if (layers.empty())
            return {};
        std::vector<uint8_t> info;
        // The format lets the count be negative to say that the merged image's first extra channel
        // is its transparency. Two layers then give -2, written as FFFE.
        const int16_t count = int16_t(negative_count ? -int(layers.size()) : int(layers.size()));
        put16(info, uint16_t(count));
        for (const Layer& l : layers) {
            put32(info, uint32_t(l.top));
            put32(info, uint32_t(l.left));
            put32(info, uint32_t(l.bottom));
            put32(info, uint32_t(l.right));
            put16(info, uint32_t(l.channels.size()));
            for (const Channel& c : l.channels) {
                put16(info, uint16_t(c.id));
                // The sum is made in 64 bits so that a negative adjustment works. Only the
                // announced length changes; the data written further down stays whole.
                put32(info, uint32_t(int64_t(c.data.size()) + c.length_adjust));
            }
            put32(info, l.blend_signature);
            put32(info, l.key);
            info.push_back(l.opacity);
            info.push_back(0);
            info.push_back(l.flags);
            info.push_back(0);
            std::vector<uint8_t> extra;
            put32(extra, uint32_t(l.mask_data.size()));
            append(extra, l.mask_data);
            put32(extra, 0); // no blending ranges
            extra.push_back(uint8_t(l.name.size()));
            extra.insert(extra.end(), l.name.begin(), l.name.end());
            // Pads the length byte and the text together to a multiple of four: "Ink" needs no
            // pad, "Wash" needs three bytes. The outer modulo turns a pad of four into none.
            extra.insert(extra.end(), (4 - (l.name.size() + 1) % 4) % 4, 0);
            append(extra, l.blocks);
            // Written after extra is complete, because the length stands before data whose size is
            // known only at the end.
            put32(info, uint32_t(int64_t(extra.size()) + l.extra_adjust));
            append(info, extra);
        }
        // Channel data follows after the last record, in the same layer and channel order; a
        // reader finds each piece only by adding up the lengths in the records.
        for (const Layer& l : layers)
            for (const Channel& c : l.channels)
                append(info, c.data);
        // The pad comes before the size is taken, so the length written below includes it.
        if (info.size() % 2)
            info.push_back(0);
        std::vector<uint8_t> section;
        put32(section, uint32_t(info.size()));
        append(section, info);
        put32(section, 0); // global layer mask
        return section;
    }

    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out;
        put32(out, signature);
        put16(out, version);
        // Six reserved bytes, which the format wants to be zero.
        out.insert(out.end(), 6, 0);
        put16(out, channels);
        put32(out, rows);
        put32(out, columns);
        put16(out, depth);
        put16(out, mode);
        put32(out, 0); // colour-mode data
        put32(out, uint32_t(resources.size()));
        append(out, resources);
        const std::vector<uint8_t> section = layer_section();
        put32(out, uint32_t(section.size()));
        append(out, section);
        put16(out, compression);
        append(out, merged);
        return out;
    }
};

// Planes of the merged image, raw, concatenated.
inline std::vector<uint8_t> planes(const std::vector<std::vector<uint8_t>>& each)
{
    std::vector<uint8_t> out;
    for (const auto& p : each)
        append(out, p);
    return out;
}

// The merged image PackBits-coded: every row count first, then the rows.
inline std::vector<uint8_t> packbits_planes(const std::vector<std::vector<uint8_t>>& each, int32_t rows,
                                            int32_t columns)
{
    // Counts from all the planes gather in one list, since the merged image has a single table
    // before its data, unlike layer channels, which each carry their own.
    std::vector<uint8_t> counts, data;
    for (const auto& p : each)
        for (int32_t y = 0; y < rows; ++y) {
            std::vector<uint8_t> coded(size_t(psd_pack_bits_bound(columns)));
            int32_t n = 0;
            (void)psd_pack_bits(p.data() + size_t(y) * size_t(columns), coded.data(), columns, &n);
            put16(counts, uint32_t(n));
            data.insert(data.end(), coded.begin(), coded.begin() + n);
        }
    append(counts, data);
    return counts;
}

} // namespace psd_test_files
