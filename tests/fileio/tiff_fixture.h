// tests/fileio/tiff_fixture.h: TIFF files read and written in a temporary
// default folder.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/image_formats.h"
#include "fileio/tiff_reader.h"
#include "fileio/tiff_writer.h"
#include "tests/fileio/picture_file_fixture.h"
#include "tests/fileio/tiff_test_support.h"

class TiffFileTest : public PictureFileTest {
  protected:
    // The writer's remembered RGB or CMYK answer is the tests' to set.
    void SetUp() override
    {
        PictureFileTest::SetUp();
        saved_choice_ = g_tiff_rgb_choice;
    }
    void TearDown() override
    {
        g_tiff_rgb_choice = saved_choice_;
        PictureFileTest::TearDown();
    }
    // Reads the file `name` of the folder; the document (released at the end) or null.
    DocumentRecord* read_file(const char* name, bool placing = false)
    {
        return read_with(tiff_read_document, name, false, placing);
    }
    DocumentRecord* read_bytes(const std::vector<uint8_t>& bytes, bool placing = false)
    {
        return read_bytes_with(tiff_read_document, bytes, "in.tif", placing);
    }
    bool probe_bytes(const std::vector<uint8_t>& bytes, int16_t* height, int16_t* width)
    {
        EXPECT_TRUE(write_file_bytes(path("probe.tif"), bytes));
        return probe_with(tiff_probe, "probe.tif", height, width);
    }
    static std::vector<uint32_t> pixels_of(DocumentRecord* document) { return canvas_pixels(document); }
    // The only alert shown, or 0 when none or several were.
    static int16_t only_alert() { return alert_log().size() == 1 ? alert_log()[0].index : 0; }

    int16_t saved_choice_ = 1;
};

using TiffTag = TiffBytes::Tag;

// The tags of a picture of `height` rows in one uncompressed strip at `at`,
// with `extra` replacing or adding tags.
inline std::vector<TiffTag> picture_tags(uint32_t width, uint32_t height, uint32_t photometric,
                                         uint32_t samples, uint32_t bits, uint32_t at, uint32_t size,
                                         const std::vector<TiffTag>& extra = {})
{
    std::vector<TiffTag> tags = {
        {256, 3, {width}},   {257, 3, {height}},      {258, 3, std::vector<uint32_t>(samples, bits)},
        {259, 3, {1}},       {262, 3, {photometric}}, {273, 4, {at}},
        {277, 3, {samples}}, {278, 3, {height}},      {279, 4, {size}},
    };
    for (const TiffTag& tag : extra) {
        bool replaced = false;
        for (TiffTag& have : tags)
            if (have.tag == tag.tag) {
                have = tag;
                replaced = true;
            }
        if (!replaced)
            tags.push_back(tag);
    }
    std::erase_if(tags, [](const TiffTag& tag) { return tag.values.empty(); });
    return tags;
}

// A whole file of one strip.
inline std::vector<uint8_t> picture_file(uint32_t width, uint32_t height, uint32_t photometric,
                                         uint32_t samples, uint32_t bits, const std::vector<uint8_t>& data,
                                         const std::vector<TiffTag>& extra = {}, bool big_endian = false)
{
    TiffBytes file(big_endian);
    const uint32_t at = file.add(data);
    file.directory(picture_tags(width, height, photometric, samples, bits, at, uint32_t(data.size()), extra));
    return file.bytes();
}

// LZW codes packed as the TIFF decoder reads them: most significant bit
// first, 9 bits growing to 12 one code before each power of two.
inline std::vector<uint8_t> lzw_codes(const std::vector<int32_t>& codes)
{
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int held = 0;
    int32_t next = 258;
    bool first = true;
    for (int32_t code : codes) {
        const int width = next >= 2047 ? 12 : next >= 1023 ? 11 : next >= 511 ? 10 : 9;
        acc = (acc << width) | uint32_t(code);
        held += width;
        while (held >= 8) {
            out.push_back(uint8_t(acc >> (held - 8)));
            held -= 8;
        }
        if (code == 256) {
            next = 258;
            first = true;
        } else if (code != 257) {
            if (!first)
                ++next;
            first = false;
        }
    }
    if (held > 0)
        out.push_back(uint8_t(acc << (8 - held)));
    return out;
}
