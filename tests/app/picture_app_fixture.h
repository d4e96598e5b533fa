// tests/app/picture_app_fixture.h: a picture given by a colour for every
// pixel, written for ImageMagick to convert into the format under test,
// ImageMagick's own reading of a file, and the program started on such a
// file with the check that its canvas shows every pixel of the picture.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/app/canvas_fixture.h"
#include "tests/support/command_output.h"

namespace program_test {

// The colour (0x00RRGGBB) of the picture at pixel (x, y).
using PictureColour = uint32_t (*)(int x, int y);

// The picture's pixels as RGB bytes, row after row.
inline std::vector<uint8_t> picture_rgb(PictureColour colour, int width, int height)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    return rgb;
}

// RGB bytes of width x height as a binary PPM file at `path`, for
// ImageMagick to convert.
inline void write_ppm_at(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height)
{
    const std::string header = "P6 " + std::to_string(width) + " " + std::to_string(height) + " 255\n";
    std::vector<uint8_t> ppm(header.begin(), header.end());
    ppm.insert(ppm.end(), rgb.begin(), rgb.end());
    write_bytes_at(path, ppm);
}

// What ImageMagick makes of the file at `path`, read as `format` ("GIF",
// "PICT"): its pixels as RGB bytes, empty when it cannot read it.
inline std::vector<uint8_t> imagemagick_rgb_as(const std::string& format, const std::string& path)
{
    std::vector<uint8_t> out;
    return run_command("convert '" + format + ":" + path + "' -alpha off -depth 8 rgb:-", &out)
               ? out
               : std::vector<uint8_t>{};
}

// The program on a picture file: once the canvas is found (into canvas_),
// shows_picture() says whether every pixel of it is the picture's.
class PictureFileProgram : public CanvasProgram {
  protected:
    PictureFileProgram(PictureColour picture, int width, int height)
        : picture_(picture), width_(width), height_(height)
    {
    }
    // The canvas pixels that differ from the picture.
    int wrong_pixels()
    {
        const Shot s = shot(canvas_);
        int wrong = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                wrong += s.at(canvas_.left + x, canvas_.top + y) != picture_(x, y);
        return wrong;
    }
    // With the pointer away from the canvas, waits for it to show the
    // picture; the pixels that differ at the last look into wrong_.
    bool shows_picture()
    {
        move_to(frame_, content_.left + 20, std::max(content_.top - 10, 0));
        return wait_until([&] { return (wrong_ = wrong_pixels()) == 0; }, 10);
    }

    ScreenRect canvas_;
    int wrong_ = 0;

  private:
    PictureColour picture_;
    int width_;
    int height_;
};

} // namespace program_test
