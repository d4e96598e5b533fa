// The pictures palettes draw: 'P3PC' pictures and the 'P3BB' and 'P3BS'
// widget pictures (a bounds rectangle, then the pixels row by row), 'P3P8'
// masks (one byte a pixel) and 'P3BP' background patterns.
//
//   resource 'P3PC' 300 { bmp "pictures/brush.bmp" }
//   resource 'P3PC' 301 { bounds {0, 0, 2, 3} hex { ... } }   # pixels as they are
//   resource 'P3P8' 10 { bmp "pictures/shadow.bmp" }
//   resource 'P3BP' 0 { kind 0 values 0 0 bmp "pictures/background.bmp" }
//   resource 'P3BP' 3 { kind 3 size 2 2 hex { 01 02 03 04 } }  # height, width
//
// From a BMP file a picture holds 32-bit big-endian pixels 0xTTRRGGBB, TT the
// transparency 255 - alpha (a 32-bit file's fourth byte is its alpha; a
// 24-bit file is opaque); a mask holds a 32-bit file's alpha, a pattern of
// kind 0 the picture's pixels. Written as hex, a picture's pixels must hold at
// least width x height bytes (more choose the pixel size, as the reader
// does); a mask's and a pattern's exactly their size.
#include "tools/rescomp/rescomp_bmp.h"
#include "tools/rescomp/rescomp_numbers.h"
#include "tools/rescomp/rescomp_parser.h"

namespace {

enum class Form : uint8_t { Picture, Mask, Pattern };

// The BMP file that the next tokens (`bmp "name"`) name, read.
Result bmp_image(Parser& p, std::string& bytes, BmpImage& image)
{
    if (!p.accept("bmp"))
        return p.fail("bmp \"file\" was expected");
    std::string name, reason;
    if (auto f = named_file(p, name, bytes))
        return f;
    if (!read_bmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, reason))
        return p.fail(name + ": " + reason);
    p.take();
    return std::nullopt;
}

// Every pixel of `image`, top row first: 0xTTRRGGBB big-endian (Picture,
// Pattern) or the alpha byte (Mask).
void put_pixels(const BmpImage& image, Form form, std::vector<uint8_t>& out)
{
    const auto bpp = size_t(image.bytesPerPixel);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* px = image.row(y);
        for (int32_t x = 0; x < image.width; ++x, px += bpp) {
            const uint8_t alpha = bpp == 4 ? px[3] : 255;
            if (form == Form::Mask)
                out.push_back(alpha);
            else
                out.insert(out.end(), {uint8_t(255 - alpha), px[2], px[1], px[0]});
        }
    }
}

Result end_of_block(Parser& p, const char* what)
{
    if (!p.at_block_end())
        return p.fail(std::string(what) + " holds nothing more");
    return std::nullopt;
}

// `bmp "name"`, or `bounds {...} hex {...}`: the bounds, then the pixels.
Result bounded_picture(Parser& p, int line, Form form, const char* what, Body& body)
{
    if (p.peek().kind == Tok::Close)
        return Failure{line, std::string(what) + " needs a bmp file or bounds and hex pixels"};
    if (p.at_word("bmp")) {
        std::string bytes;
        BmpImage image{};
        if (auto f = bmp_image(p, bytes, image))
            return f;
        if (form == Form::Mask && image.bytesPerPixel != 4)
            return Failure{p.peek().line, "a mask is made from the alpha of a 32-bit BMP file"};
        put_rect(body.data, OktRect{0, 0, int16_t(image.height), int16_t(image.width)});
        put_pixels(image, form, body.data);
        return end_of_block(p, what);
    }
    if (!p.accept("bounds"))
        return p.fail("bmp \"file\" or bounds {top, left, bottom, right} was expected");
    OktRect r{};
    if (auto f = p.rect(r))
        return f;
    const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    if (w < 0 || h < 0)
        return p.fail("a picture's bounds have right >= left and bottom >= top");
    const int pixelsLine = p.peek().line;
    std::vector<uint8_t> pixels;
    if (!p.accept("hex"))
        return p.fail("hex { ... } pixels were expected after the bounds");
    if (auto f = hex_block(p, pixels))
        return f;
    const auto area = uint64_t(w * h);
    if (form == Form::Mask ? pixels.size() != area : pixels.size() < area)
        return Failure{pixelsLine, std::string(what) + " of " + std::to_string(w) + " x " +
                                       std::to_string(h) + " pixels holds " +
                                       (form == Form::Mask ? "" : "at least ") + std::to_string(area) +
                                       " bytes, not " + std::to_string(pixels.size())};
    put_rect(body.data, r);
    body.data.insert(body.data.end(), pixels.begin(), pixels.end());
    return end_of_block(p, what);
}

} // namespace

Result compile_palette_picture(Parser& p, int line, int16_t, Body& body)
{
    return bounded_picture(p, line, Form::Picture, "a picture", body);
}

Result compile_palette_mask(Parser& p, int line, int16_t, Body& body)
{
    return bounded_picture(p, line, Form::Mask, "a mask", body);
}

// `kind n`, optionally `values a b`, then `bmp "name"` (kind 0) or
// `size height width hex {...}`.
Result compile_palette_pattern(Parser& p, int line, int16_t, Body& body)
{
    int64_t kind = 0, first = 0, second = 0;
    if (!p.accept("kind"))
        return p.peek().kind == Tok::Close ? Failure{line, "a pattern needs its kind"}
                                           : p.fail("kind 0..255 was expected");
    if (auto f = p.number(0, 255, kind))
        return f;
    if (p.accept("values")) {
        if (auto f = p.number(INT32_MIN, UINT32_MAX, first))
            return f;
        if (auto f = p.number(INT32_MIN, UINT32_MAX, second))
            return f;
    }
    std::vector<uint8_t> pixels;
    int64_t height = 0, width = 0;
    if (p.at_word("bmp")) {
        if (kind != 0)
            return p.fail("a pattern of kind " + std::to_string(kind) +
                          " holds 8-bit pixels, written as hex");
        std::string bytes;
        BmpImage image{};
        if (auto f = bmp_image(p, bytes, image))
            return f;
        height = image.height;
        width = image.width;
        put_pixels(image, Form::Pattern, pixels);
    } else {
        if (!p.accept("size"))
            return p.fail("bmp \"file\" or size height width was expected");
        if (auto f = p.number(0, INT16_MAX, height))
            return f;
        if (auto f = p.number(0, INT16_MAX, width))
            return f;
        const int pixelsLine = p.peek().line;
        if (!p.accept("hex"))
            return p.fail("hex { ... } pixels were expected after the size");
        if (auto f = hex_block(p, pixels))
            return f;
        const uint64_t want = uint64_t(height * width) * (kind == 0 ? 4 : 1);
        if (pixels.size() != want)
            return Failure{pixelsLine, "a pattern of kind " + std::to_string(kind) + ", " +
                                           std::to_string(height) + " x " + std::to_string(width) +
                                           " pixels, holds " + std::to_string(want) + " bytes, not " +
                                           std::to_string(pixels.size())};
    }
    body.data.push_back(uint8_t(kind));
    body.data.push_back(kind == 0 ? 1 : 0);
    put_u32(body.data, uint32_t(first));
    put_u32(body.data, uint32_t(second));
    put_u16(body.data, uint16_t(height));
    put_u16(body.data, uint16_t(width));
    body.data.insert(body.data.end(), pixels.begin(), pixels.end());
    return end_of_block(p, "a pattern");
}
