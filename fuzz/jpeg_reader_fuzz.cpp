// fuzz/jpeg_reader_fuzz.cpp: a brush library JPEG read from a file, as
// pixels and as grey. Whatever the bytes, nothing is read or written outside
// the file and the blocks, a refused file leaves the outputs alone, both
// readers agree on whether and at what sides the file reads, and a picture
// that reads writes out and reads back at the same sides.
//
// Input: the file's bytes.
#include <cstdint>

#include "fileio/jpeg_files.h"
#include "fuzz/fuzz_support.h"
#include "platform/okt_memory.h"
#include "toolkit/user_abort.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_alerts_silent(true);
    const FuzzFile input(data, size);
    int32_t width = -1, height = -1;
    uint32_t* pixels = nullptr;
    const int32_t result = jpeg_read_file_image_2(input.Path().c_str(), &width, &height, &pixels, 1);
    int32_t grey_width = -1, grey_height = -1;
    OktHandle grey = nullptr;
    const bool grey_read = jpeg_read_file_image(input.Path().c_str(), &grey_height, &grey_width, &grey);
    fuzz_check(grey_read == (result == kJpegReadDone), "both readers take the same files");
    if (result != kJpegReadDone) {
        fuzz_check(width == -1 && height == -1 && pixels == nullptr,
                   "a refused file leaves the outputs alone");
        fuzz_check(grey == nullptr && grey_width == -1, "a refused file leaves the grey outputs alone");
        return 0;
    }
    fuzz_check(width >= 1 && height >= 1 && width <= kJpegMaxSide && height <= kJpegMaxSide &&
                   int64_t(width) * height <= kJpegMaxPixels,
               "the sides are within the bounds");
    fuzz_check(grey_width == width && grey_height == height, "both readers give the same sides");
    fuzz_check(OktGetHandleSize(grey) == width * height, "the grey handle holds the picture");
    uint32_t top = 0;
    for (int64_t i = 0; i < int64_t(width) * height; ++i)
        top |= pixels[i] >> 24;
    fuzz_check(top == 0, "the top byte of every pixel is clear");

    const std::string copy = fuzz_folder_path("copy.jpg");
    fuzz_check(jpeg_write_pixels_file(copy.c_str(), width, height, pixels) == kJpegWriteDone,
               "a picture that read writes");
    uint32_t* again = nullptr;
    int32_t again_width = 0, again_height = 0;
    fuzz_check(jpeg_read_file_image_2(copy.c_str(), &again_width, &again_height, &again, 0) == kJpegReadDone,
               "a written picture reads back");
    fuzz_check(again_width == width && again_height == height, "the written picture keeps its sides");
    OktDisposePtr(again);
    OktDisposePtr(pixels);
    OktDisposeHandle(grey);
    return 0;
}
