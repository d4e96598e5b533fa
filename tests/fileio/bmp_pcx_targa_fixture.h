// tests/fileio/bmp_pcx_targa_fixture.h: BMP, PCX and Targa files opened and
// saved through the routing in a temporary default folder, the files the
// tests build byte by byte, and the peer tool's view of a file's pixels.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/bmp_pcx_targa.h"
#include "fileio/file_routing.h"
#include "fileio/image_formats.h"
#include "tests/fileio/picture_file_fixture.h"

class RasterFileTest : public PictureFileTest {
  protected:
    // Opens `name` through the routing (its extension gives the format);
    // the document (kept to be released) or null.
    DocumentRecord* open_file(const char* name, bool placing = false)
    {
        const OktFileSpec spec = spec_of(name);
        DocumentRecord* document = nullptr;
        int16_t kind = 0;
        if (!read_document_file(&spec, nullptr, false, &document, &kind, false, true, placing))
            return nullptr;
        owned_.push_back(document);
        return document;
    }
    DocumentRecord* open_raster_bytes(const std::vector<uint8_t>& bytes, const char* name,
                                      bool placing = false)
    {
        EXPECT_TRUE(write_file_bytes(path(name), bytes));
        return open_file(name, placing);
    }
    // Saves the document as `name` in the format of `kind`; true when written.
    bool save_raster(DocumentRecord* document, const char* name, int16_t kind)
    {
        set_name(document, name);
        document->save_format = kind;
        return write_document_file(document, false, false) == 0;
    }
    std::vector<uint32_t> canvas(DocumentRecord* document) { return canvas_pixels(document); }
    // A document whose canvas holds `pixels` (row by row).
    DocumentRecord* document_of(int16_t height, int16_t width, const std::vector<uint32_t>& pixels,
                                const char* name = "doc.bmp")
    {
        DocumentRecord* document = make_document(height, width, name);
        for (int16_t y = 0; y < height; ++y)
            EXPECT_TRUE(
                tile_grid_put_row(&document->color_plane, y, 0, width, &pixels[size_t(y) * size_t(width)]));
        return document;
    }
    // A picture of distinct colours.
    static std::vector<uint32_t> colours(int32_t height, int32_t width)
    {
        std::vector<uint32_t> pixels(size_t(height) * size_t(width));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t((x * 37 + y * 11) & 0xFF) << 16 |
                                                                uint32_t((y * 53 + 7) & 0xFF) << 8 |
                                                                uint32_t((x * 5 + y * 29 + 3) & 0xFF);
        return pixels;
    }
    // `count` pixels in `colours` colours, in turn.
    static std::vector<uint32_t> few_colours(size_t count, int32_t colours)
    {
        std::vector<uint32_t> pixels(count);
        for (size_t i = 0; i < count; ++i)
            pixels[i] = uint32_t(i % size_t(colours)) * 0x0B1705 + 0x102030;
        return pixels;
    }
    // The file `name` opens through the routing with the colours `expected`.
    void expect_opens_as(const std::string& name, const std::vector<uint32_t>& expected)
    {
        DocumentRecord* opened = open_file(name.c_str());
        ASSERT_NE(opened, nullptr) << name;
        EXPECT_EQ(low24(canvas(opened)), expected) << name;
    }
    static std::vector<uint32_t> low24(std::vector<uint32_t> pixels)
    {
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
        return pixels;
    }
    // The peer tool's pixels of the file `name` (0x00RRGGBB) turned the way
    // the file says it is shown, or empty when the tool cannot read it.
    std::vector<uint32_t> peer_pixels(const std::string& name)
    {
        const std::string out = path(name + ".rgb");
        const std::string command =
            "convert '" + path(name) + "' -auto-orient -depth 8 'rgb:" + out + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            return {};
        const std::vector<uint8_t> bytes = file_bytes(name + ".rgb");
        std::vector<uint32_t> pixels(bytes.size() / 3);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
        return pixels;
    }
    // Has the peer tool write `pixels` as the file `name` with `options`
    // (its format from the name's prefix or extension); false when it cannot.
    bool peer_write(int32_t height, int32_t width, const std::vector<uint32_t>& pixels,
                    const std::string& options, const std::string& target)
    {
        std::vector<uint8_t> rgb;
        for (uint32_t p : pixels) {
            rgb.push_back(uint8_t(p >> 16));
            rgb.push_back(uint8_t(p >> 8));
            rgb.push_back(uint8_t(p));
        }
        EXPECT_TRUE(write_file_bytes(path("peer.rgb"), rgb));
        const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " -depth 8 'rgb:" + path("peer.rgb") + "' " + options + " '" +
                                    target_path(target) + "' 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }
    // `target` may carry a format prefix ("BMP3:name.bmp").
    std::string target_path(const std::string& target) const
    {
        const size_t colon = target.find(':');
        return colon == std::string::npos ? path(target)
                                          : target.substr(0, colon + 1) + path(target.substr(colon + 1));
    }
    static int16_t first_alert() { return alert_log().empty() ? int16_t(0) : alert_log().front().index; }
};

// Little-endian builders of the files the tests make by hand.
inline void put_le16(std::vector<uint8_t>& bytes, uint32_t v)
{
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
}
inline void put_le32(std::vector<uint8_t>& bytes, uint32_t v)
{
    put_le16(bytes, v & 0xFFFF);
    put_le16(bytes, v >> 16);
}
inline uint32_t le32_at(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}
inline uint16_t le16_at(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint16_t(bytes[at] | bytes[at + 1] << 8);
}
