// tests/fileio/jpeg_test_support.h: what the JPEG tests share: files made
// by the coding library itself (of kinds the program never writes), and
// $TMPDIR pointed at a folder of the test's for one scope.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace jpeg_test {

// A file made by the coding library with its defaults and then `setup`
// (may be empty), from rows of `components` bytes a pixel all holding
// `value`.
inline std::string library_file(int width, int height, int components, J_COLOR_SPACE space, uint8_t value,
                                const std::function<void(jpeg_compress_struct&)>& setup = {})
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    if (setup)
        setup(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width * components), value);
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string file(reinterpret_cast<const char*>(bytes), size);
    std::free(bytes);
    return file;
}

// The same with a density: unit 0 none, 1 dots per inch, 2 per centimetre.
inline std::string library_file_with_density(int width, int height, int components, J_COLOR_SPACE space,
                                             uint8_t unit, uint16_t density)
{
    return library_file(width, height, components, space, 100, [=](jpeg_compress_struct& info) {
        info.density_unit = unit;
        info.X_density = density;
        info.Y_density = density;
    });
}

} // namespace jpeg_test
