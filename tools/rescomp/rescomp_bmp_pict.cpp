/*
 * Turns a BMP file into picture data by appending the frame, the opcodes and the pixel rows to one
 * byte vector, reading pixels straight from the input buffer. Packed or plain rows are chosen
 * once, and the choice goes to both the head and the row writer, because the declared packType
 * must match the row format. The size field is filled in last, when the length is known.
 */
#include "tools/rescomp/rescomp_bmp_pict.h"

#include "tools/rescomp/rescomp_bmp.h"
#include "tools/rescomp/rescomp_numbers.h"

#include "platform/okt_byteorder.h"

namespace {

constexpr uint32_t kDpi72 = 0x00480000;

// Row y (0 = top) as red, green and blue planes of `width` bytes each.
void row_planes(const BmpImage& image, int32_t y, std::vector<uint8_t>& out)
{
    const uint8_t* row = image.row(y);
    const auto w = size_t(image.width);
    // The planes follow one another: for 10 pixels, red starts at 0, green at 10 and blue at 20.
    out.assign(3 * w, 0);
    for (size_t x = 0; x < w; ++x) {
        const uint8_t* px = row + x * size_t(image.bytesPerPixel); // blue, green, red
        out[x] = px[2];
        out[w + x] = px[1];
        out[2 * w + x] = px[0];
    }
}

void put_frame(std::vector<uint8_t>& pict, const BmpImage& image)
{
    put_rect(pict, OktRect{0, 0, int16_t(image.height), int16_t(image.width)});
}

// The opcodes up to the pixel data: version, header, clip and the bit copy's
// pixel map and rectangles.
void put_head(std::vector<uint8_t>& pict, const BmpImage& image, uint16_t packType)
{
    put_u16(pict, 0x0011);
    put_u16(pict, 0x02FF);
    put_u16(pict, 0x0C00);
    put_u16(pict, 0xFFFE);
    put_u16(pict, 0);
    put_u32(pict, kDpi72);
    put_u32(pict, kDpi72);
    put_frame(pict, image);
    put_u32(pict, 0);
    put_u16(pict, 0x0001);
    put_u16(pict, 10);
    put_frame(pict, image);
    put_u16(pict, 0x009A);
    put_u32(pict, 0x000000FF);
    // At the widest, 4 x 4095 = 16380 stays below 0x4000, clear of the top two bits.
    put_u16(pict, uint16_t(4 * image.width) | 0x8000);
    put_frame(pict, image);
    put_u16(pict, 0); // pixel map version
    put_u16(pict, packType);
    put_u32(pict, 0); // packSize
    put_u32(pict, kDpi72);
    put_u32(pict, kDpi72);
    for (const uint16_t v : {16, 32, 3, 8}) // pixelType, pixelSize, cmpCount, cmpSize
        put_u16(pict, v);
    for (int k = 0; k < 3; ++k) // planeBytes, pmTable, reserved
        put_u32(pict, 0);
    put_frame(pict, image); // source
    put_frame(pict, image); // destination
    put_u16(pict, 0);       // copy
}

void put_rows(std::vector<uint8_t>& pict, const BmpImage& image, bool packed)
{
    const size_t rowBytes = 4 * size_t(image.width), w = size_t(image.width);
    std::vector<uint8_t> planes, row;
    for (int32_t y = 0; y < image.height; ++y) {
        row_planes(image, y, planes);
        if (!packed) {
            for (size_t x = 0; x < w; ++x)
                pict.insert(pict.end(), {0, planes[x], planes[w + x], planes[2 * w + x]});
            continue;
        }
        // Room for the PackBits worst case, one extra byte per 128 or part of it: 300 plane bytes
        // get 303. The second resize cuts the row to its packed length.
        row.resize(planes.size() + (planes.size() + 127) / 128);
        const uint8_t* from = planes.data();
        uint8_t* to = row.data();
        row.resize(size_t(OktPackBits(&from, planes.data() + planes.size(), &to, int32_t(planes.size()))));
        // Width 62 gives 248 and a byte count, enough because its 186 plane bytes pack to 188 at
        // most; width 63 gives 252 and a word.
        if (rowBytes > 250)
            put_u16(pict, uint16_t(row.size()));
        else
            pict.push_back(uint8_t(row.size()));
        pict.insert(pict.end(), row.begin(), row.end());
    }
    // Packed rows can add up to an odd length, and the end opcode has to start on an even offset.
    pad_even(pict);
}

} // namespace

bool pict_from_bmp(const uint8_t* bmp, size_t size, std::vector<uint8_t>& pict, std::string& message)
{
    BmpImage image{};
    if (!read_bmp(bmp, size, image, message))
        return false;
    const bool packed = image.width >= 8;
    std::vector<uint8_t> out;
    put_u16(out, 0); // picSize, set at the end
    put_frame(out, image);
    put_head(out, image, packed ? 4 : 1);
    put_rows(out, image, packed);
    put_u16(out, 0x00FF);
    // Only the low 16 bits are kept: a picture of 70000 bytes stores 4464.
    out[0] = uint8_t(out.size() >> 8);
    out[1] = uint8_t(out.size());
    pict = std::move(out);
    return true;
}
