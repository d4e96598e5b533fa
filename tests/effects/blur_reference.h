// tests/effects/blur_reference.h: the step-doubling blur written plainly over
// a whole picture held in memory, pixel by pixel, as the tests' measure of
// the plane engine; and a picture fixture with its planes in tile grids.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "effects/blur_engine.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "tests/raster/tile_store_fixture.h"

namespace blur_reference {

// The families differ at the rectangle's edge as well as in their bytes. Colour reads picture
// pixels beyond the rectangle, Mask and Transparency repeat the edge value, and Weighted takes
// clear pixels there. Weighted alone weighs colours by 255 minus byte 3.
enum class Family { Colour, Mask, Transparency, Weighted };

struct Image {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> px;
    // The index is widened to size_t before it is multiplied. Neither overload checks the range,
    // so callers bring x and y inside the image first, as border() does.
    uint32_t& at(int32_t x, int32_t y) { return px[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t at(int32_t x, int32_t y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

// All 32 bits are drawn, byte 3 included, and mt19937 gives the same sequence for a seed
// everywhere, so a failing comparison can be repeated.
inline Image random_image(int32_t width, int32_t height, uint32_t seed)
{
    std::mt19937 rng(seed);
    Image image{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    for (uint32_t& p : image.px)
        p = rng();
    return image;
}

inline uint32_t byte_of(uint32_t p, int b)
{
    return p >> (8 * b) & 0xFFu;
}

// The bytes a family smooths.
inline bool treats(Family f, bool transparency, int b)
{
    switch (f) {
    case Family::Colour:
        return b < 3 || transparency;
    case Family::Mask:
        return b == 0;
    case Family::Transparency:
        return b == 3;
    case Family::Weighted:
        return true;
    }
    return false;
}

// The 1-2-1 kernel on one pixel c and its neighbours a and b, rounded by adding 2 before the
// division by 4. Bytes the family does not treat come from c unchanged.
inline uint32_t smooth(Family f, bool transparency, uint32_t a, uint32_t c, uint32_t b)
{
    if (f == Family::Weighted) {
        // Byte 3 is a transparency, so 255 in it gives a weight of 0 and that pixel's colour does
        // not count. With a clear and c and b opaque, w is 765; colours 100 in c and 40 in b give
        // (51000 + 10200 + 382) / 765 = 80, and byte 3 becomes 257 / 4 = 64.
        const int64_t wa = 255 - byte_of(a, 3), wc = 255 - byte_of(c, 3), wb = 255 - byte_of(b, 3);
        const int64_t w = wa + 2 * wc + wb;
        // Three clear pixels leave nothing to divide by; the result is the one clear word, with
        // colour 0.
        if (w == 0)
            return 0xFF000000u;
        uint32_t out = ((byte_of(a, 3) + 2 * byte_of(c, 3) + byte_of(b, 3) + 2) / 4) << 24;
        if (w == 1020)
            out = 0;
        for (int k = 0; k < 3; ++k) {
            const int64_t v =
                w == 1020 ? (byte_of(a, k) + 2 * byte_of(c, k) + byte_of(b, k) + 2) / 4
                          : (byte_of(a, k) * wa + 2 * byte_of(c, k) * wc + byte_of(b, k) * wb + w / 2) / w;
            out |= uint32_t(v) << (8 * k);
        }
        return out;
    }
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const uint32_t v = treats(f, transparency, k)
                               ? (byte_of(a, k) + 2 * byte_of(c, k) + byte_of(b, k) + 2) / 4
                               : byte_of(c, k);
        out |= v << (8 * k);
    }
    return out;
}

inline uint32_t mix(uint32_t in, uint32_t res, int32_t r)
{
    // The difference is signed, and floor keeps halves rounding upward for falling values too.
    // From 10 to 9 at r = 49152 the quotient is -0.25, which floor takes to -1, giving 9; a bare
    // cast would give 0 and leave 10.
    const int32_t d = int32_t(res) - int32_t(in);
    return uint32_t(int32_t(in) + int32_t(std::floor((double(d) * r + 32768.0) / 65536.0)));
}

inline uint32_t blend(Family f, bool transparency, uint32_t in, uint32_t res, int32_t r)
{
    // A clear pixel has no colour worth mixing, so when one side is clear the colour comes whole
    // from the other and only the transparency is mixed. A mixed transparency of 255 gives the
    // same clear word as smooth().
    if (f == Family::Weighted) {
        const uint32_t t = mix(byte_of(in, 3), byte_of(res, 3), r);
        if (t == 255)
            return 0xFF000000u;
        if (byte_of(in, 3) == 255)
            return t << 24 | (res & 0xFFFFFFu);
        if (byte_of(res, 3) == 255)
            return t << 24 | (in & 0xFFFFFFu);
        uint32_t out = t << 24;
        for (int k = 0; k < 3; ++k)
            out |= mix(byte_of(in, k), byte_of(res, k), r) << (8 * k);
        return out;
    }
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k)
        out |= (treats(f, transparency, k) ? mix(byte_of(in, k), byte_of(res, k), r) : byte_of(in, k))
               << (8 * k);
    return out;
}

inline int32_t border(int32_t i, int32_t size, bool wrap)
{
    // In C++ the remainder of a negative number is negative, hence the second addition: -3 in a
    // size of 50 becomes 47. Without wrap the nearest edge pixel is repeated.
    if (wrap)
        return (i % size + size) % size;
    return std::clamp(i, 0, size - 1);
}

// One pass over `rect` at step s; r >= 0 mixes the row results in (16.16).
inline void pass(Image& img, Family f, bool transparency, const OktRect& rect, int32_t s, int32_t r,
                 bool wrap)
{
    const bool colour = f == Family::Colour;
    // Beyond the rectangle (the edge families) a neighbour is the edge value or clear.
    const auto outside = [&](uint32_t edge) { return f == Family::Weighted ? 0xFF000000u : edge; };
    // The vertical smoothing at one place, computed afresh for every use. The horizontal step then
    // smooths three of these results, already rounded to bytes, so the order of the two directions
    // shows in the values.
    const auto column = [&](int32_t x, int32_t y) {
        if (colour) {
            const int32_t cx = border(x, img.width, wrap);
            return smooth(f, transparency, img.at(cx, border(y - s, img.height, wrap)), img.at(cx, y),
                          img.at(cx, border(y + s, img.height, wrap)));
        }
        const uint32_t a = y - s < rect.top ? outside(img.at(x, rect.top)) : img.at(x, y - s);
        const uint32_t b = y + s >= rect.bottom ? outside(img.at(x, rect.bottom - 1)) : img.at(x, y + s);
        return smooth(f, transparency, a, img.at(x, y), b);
    };
    // Results go to a copy, so every read in the pass sees the picture as it was before it.
    // Writing into img would feed smoothed pixels to later neighbours.
    Image out = img;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        for (int32_t x = rect.left; x < rect.right; ++x) {
            uint32_t a, b;
            if (colour) {
                a = column(border(x - s, img.width, wrap), y);
                b = column(border(x + s, img.width, wrap), y);
            } else {
                a = x - s < rect.left ? outside(column(rect.left, y)) : column(x - s, y);
                b = x + s >= rect.right ? outside(column(rect.right - 1, y)) : column(x + s, y);
            }
            const uint32_t res = smooth(f, transparency, a, column(x, y), b);
            // The mix is with the pixel from before this pass, not with the column result.
            out.at(x, y) = r < 0 ? res : blend(f, transparency, img.at(x, y), res, r);
        }
    img = out;
}

inline void blur(Image& img, Family f, bool transparency, const OktRect& rect, float radius, bool wrap)
{
    // The plan takes the rectangle's height before its width. When it says not to run, the image
    // stays as it is.
    const BlurPlan plan = blur_plan(radius, rect.bottom - rect.top, rect.right - rect.left);
    if (!plan.run)
        return;
    // Whole passes run at steps 1, 2, 4 and so on; r = -1 takes their results unmixed.
    for (int32_t k = 0; k < plan.whole; ++k)
        pass(img, f, transparency, rect, 1 << k, -1, wrap);
    // The last pass goes one doubling further and is mixed in by the plan's weight, rounded to
    // 16.16: a weight of 0.25 becomes 16384.
    pass(img, f, transparency, rect, 1 << plan.whole, int32_t(65536.0f * plan.weight + 0.5f), wrap);
}

// A picture of the image's size with a plane, a scratch plane and a copy
// plane: 32-bit, or 8-bit grids (the image's lane 0) for the mask family.
class PictureTest : public TileStoreTest {
  protected:
    void make(const Image& image, bool wrap, bool bytes = false)
    {
        picture_.width = int16_t(image.width);
        picture_.height = int16_t(image.height);
        picture_.wrap_on = wrap ? 1 : 0;
        bytes_ = bytes;
        // An 8-bit grid packs four pixels into one 32-bit column, rounded up: 50 pixels need 13
        // columns. The picture keeps its width in pixels.
        const auto columns = int16_t(bytes ? (image.width + 3) / 4 : image.width);
        for (TileGrid* g : {&plane_, &scratch_, &copy_})
            ASSERT_TRUE(tile_grid_init(g, nullptr, columns, int16_t(image.height), 0xFF000000u,
                                       kElementPacked, 1, 0.0, 0.0));
        put(image);
    }
    void put(const Image& image)
    {
        for (int32_t y = 0; y < image.height; ++y) {
            const uint32_t* row = &image.px[size_t(y) * size_t(image.width)];
            if (bytes_)
                ASSERT_TRUE(tile_grid_put_byte_row_from_lane(&plane_, int16_t(y), 0, int16_t(image.width),
                                                             row, 0, 0));
            else
                ASSERT_TRUE(tile_grid_put_row(&plane_, int16_t(y), 0, int16_t(image.width), row));
        }
    }
    // The plane as an image (lane 0 only for 8-bit grids).
    Image get()
    {
        // The words start at 0, to match images reduced by lane0() in the mask tests. The checks
        // below are EXPECT because ASSERT cannot be used in a function that returns a value.
        Image image{picture_.width, picture_.height,
                    std::vector<uint32_t>(size_t(picture_.width) * size_t(picture_.height), 0)};
        for (int32_t y = 0; y < image.height; ++y) {
            uint32_t* row = &image.px[size_t(y) * size_t(image.width)];
            if (bytes_)
                EXPECT_TRUE(
                    tile_grid_get_byte_row_to_lane(&plane_, int16_t(y), 0, int16_t(image.width), row, 0, 0));
            else
                EXPECT_TRUE(tile_grid_get_row(&plane_, int16_t(y), 0, int16_t(image.width), row));
        }
        return image;
    }
    static Image lane0(Image image)
    {
        for (uint32_t& p : image.px)
            p &= 0xFFu;
        return image;
    }
    void SetUp() override
    {
        TileStoreTest::SetUp();
        context_.Init();
    }
    void TearDown() override
    {
        // The context and the grids are released before the base fixture is torn down, as the base
        // was set up before them.
        context_.Free();
        tile_grid_free(&plane_);
        tile_grid_free(&scratch_);
        tile_grid_free(&copy_);
        TileStoreTest::TearDown();
    }

    FloaterRecord picture_;
    TileGrid plane_{}, scratch_{}, copy_{};
    BlurContext context_;
    bool bytes_ = false;
};

} // namespace blur_reference
