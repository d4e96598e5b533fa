// tools/bmp_to_jpeg.cpp: the build's converter of the BMP pictures authored
// in the tree into the JPEG files the program reads (brush category icons,
// captured dabs), written by the program's own JPEG writers.
//
//   bmp_to_jpeg input.bmp output.jpg
//
// A grey picture (equal channels) gives the same file the grey writer makes
// of its bytes. Exit status 0 when written, 1 otherwise.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/jpeg_file.h"
#include "toolkit/user_abort.h"
#include "tools/rescomp/rescomp_bmp.h"

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "bmp_to_jpeg: %s\n", message.c_str());
    return 1;
}

uint32_t pixel_at(const BmpImage& image, int32_t x, int32_t y)
{
    const uint8_t* p = image.row(y) + size_t(x) * size_t(image.bytesPerPixel);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: bmp_to_jpeg input.bmp output.jpg");
    const char* input = argv[1];
    const char* output = argv[2];
    std::ifstream in(input, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    BmpImage image{};
    std::string message;
    if (!in.good() && !in.eof())
        return fail(std::string(input) + ": cannot be read");
    if (!read_bmp(bytes.data(), bytes.size(), image, message))
        return fail(std::string(input) + ": " + message);

    // No one is there to answer an alert; the status says what happened.
    set_alerts_silent(true);
    std::vector<uint32_t> pixels(size_t(image.width) * size_t(image.height));
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            pixels[size_t(y) * size_t(image.width) + size_t(x)] = pixel_at(image, x, y);
    if (jpeg_write_pixel_file(output, image.width, image.height, pixels.data()) != kJpegWriteDone)
        return fail(std::string(output) + ": cannot be written");
    return 0;
}
