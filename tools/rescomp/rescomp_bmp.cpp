/*
 * Checks the headers of a BMP file held in memory and describes where its pixels lie, copying none
 * of them. Multi-byte fields are assembled byte by byte, so neither alignment nor host byte order
 * matters. The length test makes the header reads valid, and the size limits keep the later
 * arithmetic in range.
 */
#include "tools/rescomp/rescomp_bmp.h"

namespace {

constexpr size_t kFileHeader = 14, kMinInfoHeader = 40;
constexpr uint32_t kUncompressed = 0; // BI_RGB

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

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
    // Widened before negating, since the lowest 32-bit height has no positive counterpart; -20
    // means 20 rows stored top first.
    const int64_t rows = height < 0 ? -int64_t(height) : height;
    if (width < 1 || width > kMaxPictureWidth || rows < 1 || rows > kMaxPictureHeight) {
        message = "a picture is 1 to " + std::to_string(kMaxPictureWidth) + " pixels wide and 1 to " +
                  std::to_string(kMaxPictureHeight) + " high, not " + std::to_string(width) + " x " +
                  std::to_string(rows);
        return false;
    }
    const uint32_t offset = le32(bmp + 10);
    // Stored rows are padded to 4 bytes: 3 pixels of 24 bits take 9 bytes, so the stride is 12.
    const size_t stride = (size_t(width) * bits / 8 + 3) / 4 * 4;
    // The offset is compared first so that the subtraction cannot wrap.
    if (offset > size || size - offset < stride * size_t(rows)) {
        message = "the BMP file is cut short";
        return false;
    }
    // The pixels point into the caller's buffer, which must outlive the image.
    image = BmpImage{bmp + offset, stride, width, int32_t(rows), bits / 8, height < 0};
    return true;
}
