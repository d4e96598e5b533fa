#include "tools/rescomp/rescomp_bmp_pict.h"

#include "tools/rescomp/rescomp_numbers.h"
#include "tools/rescomp/rescomp_packbits.h"

namespace {

constexpr size_t kFileHeader = 14, kMinInfoHeader = 40;
constexpr uint32_t kUncompressed = 0; // BI_RGB
constexpr uint32_t kDpi72 = 0x00480000;

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Where the pixels lie in the file and how.
struct BmpImage {
    const uint8_t* pixels; // the first stored row
    size_t stride;         // bytes a stored row, padded to 4
    int32_t width, height;
    int bytesPerPixel;
    bool topDown;

    // Row y (0 = top) as red, green and blue planes of `width` bytes each.
    void planes(int32_t y, std::vector<uint8_t>& out) const
    {
        const uint8_t* row = pixels + size_t(topDown ? y : height - 1 - y) * stride;
        const auto w = size_t(width);
        out.assign(3 * w, 0);
        for (size_t x = 0; x < w; ++x) {
            const uint8_t* px = row + x * size_t(bytesPerPixel); // blue, green, red
            out[x] = px[2];
            out[w + x] = px[1];
            out[2 * w + x] = px[0];
        }
    }
};

bool read_bmp(const uint8_t* bmp, size_t size, BmpImage& image, std::string& message)
{
    if (size < kFileHeader + kMinInfoHeader || bmp[0] != 'B' || bmp[1] != 'M') {
        message = "not a BMP file";
        return false;
    }
    const uint8_t* info = bmp + kFileHeader;
    const uint32_t infoSize = le32(info), compression = le32(info + 16);
    const auto width = int32_t(le32(info + 4)), height = int32_t(le32(info + 8));
    const uint16_t planes = le16(info + 12), bits = le16(info + 14);
    if (infoSize < kMinInfoHeader || planes != 1) {
        message = "not a BMP file this compiler reads (its header is of another kind)";
        return false;
    }
    if ((bits != 24 && bits != 32) || compression != kUncompressed) {
        message = "only uncompressed BMP files of 24 or 32 bits a pixel make pictures (this one: " +
                  std::to_string(bits) + " bits" + (compression != kUncompressed ? ", compressed)" : ")");
        return false;
    }
    const int64_t rows = height < 0 ? -int64_t(height) : height;
    if (width < 1 || width > kMaxPictureWidth || rows < 1 || rows > kMaxPictureHeight) {
        message = "a picture is 1 to " + std::to_string(kMaxPictureWidth) + " pixels wide and 1 to " +
                  std::to_string(kMaxPictureHeight) + " high, not " + std::to_string(width) + " x " +
                  std::to_string(rows);
        return false;
    }
    const uint32_t offset = le32(bmp + 10);
    const size_t stride = (size_t(width) * bits / 8 + 3) / 4 * 4;
    if (offset > size || size - offset < stride * size_t(rows)) {
        message = "the BMP file is cut short";
        return false;
    }
    image = BmpImage{bmp + offset, stride, width, int32_t(rows), bits / 8, height < 0};
    return true;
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
        image.planes(y, planes);
        if (!packed) {
            for (size_t x = 0; x < w; ++x)
                pict.insert(pict.end(), {0, planes[x], planes[w + x], planes[2 * w + x]});
            continue;
        }
        row.clear();
        pack_bits(planes.data(), planes.size(), row);
        if (rowBytes > 250)
            put_u16(pict, uint16_t(row.size()));
        else
            pict.push_back(uint8_t(row.size()));
        pict.insert(pict.end(), row.begin(), row.end());
    }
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
    out[0] = uint8_t(out.size() >> 8);
    out[1] = uint8_t(out.size());
    pict = std::move(out);
    return true;
}
