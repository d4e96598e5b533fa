// tests/fileio/gif_test_support.h: GIF files built by the tests themselves
// (a plain LZW coder written from the file format, independent of the
// program's encoder), the picture file fixture of the GIF tests, and the
// peer tool's reading and writing of raw pixels.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/gif_reader.h"
#include "fileio/image_formats.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "tests/fileio/picture_file_fixture.h"

namespace giftest {

// Codes of given widths packed least significant bit first; a last partial
// byte is kept.
struct BitWriter {
    std::vector<uint8_t> bytes;
    uint32_t held = 0;
    int held_bits = 0;
    void put(uint32_t code, int width)
    {
        held |= code << held_bits;
        held_bits += width;
        while (held_bits >= 8) {
            bytes.push_back(uint8_t(held));
            held >>= 8;
            held_bits -= 8;
        }
    }
    std::vector<uint8_t> finish(bool keep_partial = true)
    {
        if (keep_partial && held_bits > 0)
            bytes.push_back(uint8_t(held));
        held = 0;
        held_bits = 0;
        return bytes;
    }
};

// Plain LZW of the file format: a clear code first, a new code for every
// string not yet known until the table is full, the end code last.
// `zero_codes` codes of 0 may follow the end code at its width, and the last
// partial byte may be dropped.
inline std::vector<uint8_t> lzw_encode(const std::vector<uint8_t>& indices, int min_code_size,
                                       int zero_codes = 0, bool keep_partial = true)
{
    BitWriter out;
    const int clear = 1 << min_code_size;
    const int end = clear + 1;
    int width = min_code_size + 1;
    int next = clear + 2;
    std::vector<int16_t> known(size_t(4096) << 8, -1); // by prefix code and symbol
    out.put(uint32_t(clear), width);
    int prefix = -1;
    for (uint8_t symbol : indices) {
        if (prefix < 0) {
            prefix = symbol;
            continue;
        }
        int16_t& found = known[size_t(prefix) << 8 | symbol];
        if (found >= 0) {
            prefix = found;
            continue;
        }
        out.put(uint32_t(prefix), width);
        if (next < 4096) {
            found = int16_t(next++);
            if (next == (1 << width) + 1 && width < 12)
                ++width;
        }
        prefix = symbol;
    }
    if (prefix >= 0)
        out.put(uint32_t(prefix), width);
    if (next == (1 << width) && width < 12)
        ++width;
    out.put(uint32_t(end), width);
    for (int i = 0; i < zero_codes; ++i)
        out.put(0, width);
    return out.finish(keep_partial);
}

// The parts of a GIF file a test chooses.
struct GifSpec {
    const char* version = "89a";
    uint16_t width = 4, height = 2;
    std::vector<uint32_t> colors{0x000000, 0xFFFFFF}; // the global table (empty: none)
    int table_bits = 0;                               // size field: 2^(bits + 1) entries
    int transparent = -1;                             // a control extension with this index
    bool interlaced = false;
    int min_code_size = 2;
    std::vector<uint8_t> indices;      // width x height, in file order
    std::vector<uint8_t> data;         // replaces the coded indices when not empty
    std::vector<uint8_t> before_image; // blocks put between the table and the image
};

inline void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void put_sub_blocks(std::vector<uint8_t>& out, const std::vector<uint8_t>& data)
{
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    out.push_back(0);
}

inline std::vector<uint8_t> build_gif(const GifSpec& spec)
{
    std::vector<uint8_t> out{'G', 'I', 'F'};
    out.insert(out.end(), spec.version, spec.version + 3);
    put16(out, spec.width);
    put16(out, spec.height);
    out.push_back(uint8_t((spec.colors.empty() ? 0 : 0x80) | spec.table_bits));
    out.push_back(0);
    out.push_back(0);
    if (!spec.colors.empty())
        for (int i = 0; i < (2 << spec.table_bits); ++i) {
            const uint32_t c = i < int(spec.colors.size()) ? spec.colors[size_t(i)] : 0;
            out.push_back(uint8_t(c >> 16));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c));
        }
    out.insert(out.end(), spec.before_image.begin(), spec.before_image.end());
    if (spec.transparent >= 0) {
        const uint8_t control[8] = {0x21, 0xF9, 4, 1, 0, 0, uint8_t(spec.transparent), 0};
        out.insert(out.end(), control, control + 8);
    }
    out.push_back(0x2C);
    put16(out, 0);
    put16(out, 0);
    put16(out, spec.width);
    put16(out, spec.height);
    out.push_back(spec.interlaced ? 0x40 : 0);
    out.push_back(uint8_t(spec.min_code_size));
    put_sub_blocks(out, spec.data.empty() ? lzw_encode(spec.indices, spec.min_code_size) : spec.data);
    out.push_back(0x3B);
    return out;
}

// The rows of an interlaced image in the order the file stores them.
inline std::vector<int> interlaced_order(int height)
{
    std::vector<int> order;
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
        for (int y = starts[p]; y < height; y += steps[p])
            order.push_back(y);
    return order;
}

// Runs a shell command; true on exit status 0.
inline bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

inline std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

} // namespace giftest

// Reads and writes GIF files in the fixture's folder.
class GifFileTest : public PictureFileTest {
  protected:
    // Reads the file `name` (kept to be released), or null.
    DocumentRecord* read_gif(const char* name, bool placing = false)
    {
        return read_with(read_gif_file, name, false, placing);
    }
    DocumentRecord* read_gif_bytes(const std::vector<uint8_t>& bytes, bool placing = false)
    {
        return read_bytes_with(read_gif_file, bytes, "in.gif", placing);
    }
    bool probe_gif(const std::vector<uint8_t>& bytes, int16_t* height, int16_t* width)
    {
        EXPECT_TRUE(write_file_bytes(path("probe.gif"), bytes));
        return probe_with(gif_probe, "probe.gif", height, width);
    }
    // The last alert raised, or 0.
    int16_t last_alert() const { return alert_log().empty() ? int16_t(0) : alert_log().back().index; }
    std::vector<uint32_t> pixels_of(DocumentRecord* document) { return canvas_pixels(document); }
};
