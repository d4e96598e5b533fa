// fileio/jpeg_files.cpp: the brush library's JPEG files, read whole into
// memory and decoded there, coded in memory and written in one replacement.
#include "fileio/jpeg_files.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fileio/jpeg_codec.h"
#include "platform/okt_memory.h"
#include "platform/plat_atomic_write.h"
#include "platform/plat_codepage.h"
#include "platform/plat_file.h"
#include "shell/alerts.h"

namespace {

// A JPEG of kJpegMaxPixels at quality 100 stays well below this; a longer
// file is not one of ours and is not read into memory.
constexpr uint64_t kMaxFileBytes = 64u << 20;

// The whole file at `path`, or kJpegReadNoFile, kJpegReadDamaged (empty or
// too long) or kJpegReadNoMemory.
int32_t read_whole_file(const char* path, std::vector<uint8_t>& bytes)
{
    int fd = -1;
    if (path == nullptr || plat_file_open(path, 1, fd) != 0)
        return kJpegReadNoFile;
    uint64_t size = 0;
    int32_t result = kJpegReadDone;
    if (plat_file_size(fd, size) != 0)
        result = kJpegReadNoFile;
    else if (size == 0 || size > kMaxFileBytes)
        result = kJpegReadDamaged;
    if (result == kJpegReadDone) {
        try {
            bytes.resize(size_t(size));
        } catch (const std::bad_alloc&) {
            result = kJpegReadNoMemory;
        }
    }
    if (result == kJpegReadDone) {
        size_t got = 0;
        if (plat_file_read(fd, bytes.data(), bytes.size(), got) != 0 || got != bytes.size())
            result = kJpegReadNoFile;
    }
    (void)plat_file_close(fd);
    return result;
}

int32_t read_result(JpegStatus status)
{
    switch (status) {
    case JpegStatus::Done:
        return kJpegReadDone;
    case JpegStatus::Damaged:
        return kJpegReadDamaged;
    case JpegStatus::ColorSpace:
        return kJpegReadColorSpace;
    case JpegStatus::NoMemory:
        return kJpegReadNoMemory;
    }
    return kJpegReadDamaged;
}

// The messages a reader shows for its failures; the others pass in silence.
void report_read_failure(int32_t result)
{
    if (result == kJpegReadColorSpace)
        alert_message(kJpegColorSpaceMessage);
    else if (result == kJpegReadNoMemory)
        alert_message(kJpegNoMemoryMessage);
}

// Reads the file at `path` and decodes it into a block that `make` allocates
// for (width, height) and returns the pixels of (null when it cannot);
// `decode` fills them. Gives the reader's result.
template <class Make, class Decode>
int32_t read_image(const char* path, int32_t& width, int32_t& height, Make make, Decode decode)
{
    std::vector<uint8_t> bytes;
    if (const int32_t result = read_whole_file(path, bytes); result != kJpegReadDone)
        return result;
    JpegDecoder decoder;
    if (const JpegStatus status = decoder.Open(bytes.data(), bytes.size()); status != JpegStatus::Done)
        return read_result(status);
    width = decoder.Width();
    height = decoder.Height();
    auto* pixels = make(width, height);
    if (pixels == nullptr)
        return kJpegReadNoMemory;
    return read_result(decode(decoder, pixels));
}

// Rows of 32-bit pixels as they are.
class PixelRows final : public JpegRowSource {
  public:
    PixelRows(const uint32_t* pixels, int32_t width) : pixels_(pixels), width_(size_t(width)) {}
    const uint32_t* Row(int32_t y) override { return pixels_ + size_t(y) * width_; }

  private:
    const uint32_t* pixels_;
    size_t width_;
};

// Rows of grey bytes, each byte repeated into the colour channels.
class GreyRows final : public JpegRowSource {
  public:
    GreyRows(const uint8_t* grey, int32_t width) : grey_(grey), row_(size_t(width)) {}
    const uint32_t* Row(int32_t y) override
    {
        const uint8_t* from = grey_ + size_t(y) * row_.size();
        for (size_t x = 0; x < row_.size(); ++x)
            row_[x] = uint32_t(from[x]) * 0x01010101u;
        return row_.data();
    }

  private:
    const uint8_t* grey_;
    std::vector<uint32_t> row_;
};

// True when the arguments can be written; else message 20.
bool writable(const char* path, int32_t width, int32_t height, const void* pixels)
{
    if (path != nullptr && pixels != nullptr && jpeg_sides_in_bounds(width, height))
        return true;
    alert_message(kJpegWriteMessage);
    return false;
}

// Codes the rows and replaces the file at `path` with them; message 20 when
// that fails.
int32_t write_image(const char* path, int32_t width, int32_t height, JpegRowSource& rows)
{
    std::vector<uint8_t> bytes;
    std::string utf8;
    const bool written = encode_jpeg(width, height, rows, bytes) == JpegStatus::Done &&
                         plat_system_to_utf8(path, std::strlen(path), &utf8) &&
                         plat_atomic_write(utf8, bytes.data(), bytes.size()) == 0;
    if (written)
        return kJpegWriteDone;
    alert_message(kJpegWriteMessage);
    return kJpegWriteFailed;
}

} // namespace

int32_t jpeg_read_file_image_2(const char* path, int32_t* width, int32_t* height, uint32_t** pixels,
                               int32_t flag)
{
    int32_t w = 0, h = 0;
    uint32_t* block = nullptr;
    const auto make = [&block](int32_t image_width, int32_t image_height) {
        block = reinterpret_cast<uint32_t*>(OktNewPtr(image_width * image_height * 4));
        return block;
    };
    const auto decode = [](JpegDecoder& decoder, uint32_t* out) { return decoder.ReadPixels(out); };
    const int32_t result = read_image(path, w, h, make, decode);
    if (result != kJpegReadDone) {
        OktDisposePtr(block);
        if (flag != 0)
            report_read_failure(result);
        return result;
    }
    *width = w;
    *height = h;
    *pixels = block;
    return kJpegReadDone;
}

bool jpeg_read_file_image(const char* path, int32_t* height, int32_t* width, OktHandle* handle)
{
    int32_t w = 0, h = 0;
    OktHandle grey = nullptr;
    const auto make = [&grey](int32_t image_width, int32_t image_height) {
        grey = OktNewHandle(image_width * image_height);
        return grey != nullptr ? reinterpret_cast<uint8_t*>(*grey) : nullptr;
    };
    const auto decode = [](JpegDecoder& decoder, uint8_t* out) { return decoder.ReadGrey(out); };
    const int32_t result = read_image(path, w, h, make, decode);
    if (result != kJpegReadDone) {
        OktDisposeHandle(grey);
        report_read_failure(result);
        return false;
    }
    *height = h;
    *width = w;
    *handle = grey;
    return true;
}

int32_t jpeg_write_grey_file(const char* path, int32_t width, int32_t height, const uint8_t* pixels)
{
    if (!writable(path, width, height, pixels))
        return kJpegWriteFailed;
    GreyRows rows(pixels, width);
    return write_image(path, width, height, rows);
}

int32_t jpeg_write_pixels_file(const char* path, int32_t width, int32_t height, const uint32_t* pixels)
{
    if (!writable(path, width, height, pixels))
        return kJpegWriteFailed;
    PixelRows rows(pixels, width);
    return write_image(path, width, height, rows);
}
