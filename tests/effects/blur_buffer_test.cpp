// The pixel-block blur: small radii, the single [1 2 1] of radius 2, the
// blur against the passes written plainly (edges repeated outward, all four
// bytes alike, the last weight kept to 1), uniform and too-short blocks.
#include "effects/blur_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "effects/blur_engine.h"

namespace blur_buffer_test {
namespace {

using Pixels = std::vector<uint32_t>;

// One [1 2 1] of step s along columns then rows, edges repeated; r >= 0
// mixes the result into the input by r / 65536.
void plain_pass(Pixels& p, int32_t rows, int32_t columns, int32_t s, int32_t r)
{
    const auto at = [&](const Pixels& v, int32_t y, int32_t x) {
        return v[size_t(std::clamp(y, 0, rows - 1) * columns + std::clamp(x, 0, columns - 1))];
    };
    const auto kernel = [](uint32_t a, uint32_t c, uint32_t b, int k) {
        return ((a >> k & 0xFFu) + 2 * (c >> k & 0xFFu) + (b >> k & 0xFFu) + 2) >> 2;
    };
    Pixels mid(p.size()), out(p.size());
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x)
            for (int k = 0; k < 32; k += 8)
                mid[size_t(y * columns + x)] |= kernel(at(p, y - s, x), at(p, y, x), at(p, y + s, x), k) << k;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x)
            for (int k = 0; k < 32; k += 8) {
                int32_t v = int32_t(kernel(at(mid, y, x - s), at(mid, y, x), at(mid, y, x + s), k));
                const auto in = int32_t(p[size_t(y * columns + x)] >> k & 0xFFu);
                if (r >= 0)
                    v = in + (((v - in) * r + 32768) >> 16);
                out[size_t(y * columns + x)] |= uint32_t(v) << k;
            }
    p = out;
}

Pixels blurred(Pixels p, int16_t rows, int16_t columns, float radius)
{
    Pixels scratch(p.size());
    BlurBuffer block{0, rows, columns, p.data(), scratch.data()};
    block.Blur(radius);
    return p;
}

Pixels random_pixels(size_t n)
{
    std::mt19937 rng(9);
    Pixels p(n);
    for (uint32_t& v : p)
        v = rng();
    return p;
}

TEST(BlurBuffer, RadiiBelowTwoLeaveTheBlock)
{
    const Pixels p = random_pixels(24 * 30);
    for (const float radius : {0.0f, 1.0f, 1.9f})
        EXPECT_EQ(blurred(p, 24, 30, radius), p) << radius;
}

TEST(BlurBuffer, RadiusTwoIsOneKernelEachWayInEveryByte)
{
    Pixels p(81, 0);
    p[40] = 0xFFFFFFFFu;
    const Pixels got = blurred(p, 9, 9, 2.0f);
    const uint32_t want[3][3] = {{16, 32, 16}, {32, 64, 32}, {16, 32, 16}};
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x) {
            const bool near = std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1;
            EXPECT_EQ(got[size_t(y * 9 + x)], near ? want[y - 3][x - 3] * 0x01010101u : 0u) << x << "," << y;
        }
}

TEST(BlurBuffer, MatchesThePlainPasses)
{
    struct Case {
        int16_t rows, columns;
        float radius;
    };
    // The last: half-extent 8 limits the passes, the weight kept to 1.
    for (const Case c : {Case{30, 40, 3.0f}, Case{64, 64, 8.0f}, Case{33, 17, 5.5f}, Case{16, 50, 300.0f}}) {
        Pixels p = random_pixels(size_t(c.rows) * size_t(c.columns));
        // A dark frame around a light interior: the edges repeat outward.
        for (int32_t x = 0; x < c.columns; ++x)
            p[size_t(x)] = p[size_t((c.rows - 1) * c.columns + x)] = 0x01020304u;
        const Pixels got = blurred(p, c.rows, c.columns, c.radius);
        const BlurPlan plan = blur_plan(c.radius, c.rows, c.columns);
        for (int32_t k = 0; k < plan.whole; ++k)
            plain_pass(p, c.rows, c.columns, 1 << k, -1);
        plain_pass(p, c.rows, c.columns, 1 << plan.whole, int32_t(65536.0f * plan.weight + 0.5f));
        EXPECT_EQ(got, p) << c.rows << "x" << c.columns << " " << c.radius;
    }
}

TEST(BlurBuffer, UniformAndShortBlocksStayAsTheyAre)
{
    const Pixels uniform(20 * 25, 0x7F20C0E0u);
    EXPECT_EQ(blurred(uniform, 20, 25, 7.0f), uniform);
    const Pixels one_row = random_pixels(40);
    EXPECT_EQ(blurred(one_row, 1, 40, 6.0f), one_row);
}

TEST(BlurBuffer, ClearAndFreeKeepTheCallersBlocks)
{
    uint32_t scratch = 0;
    BlurBuffer block{1, 4, 4, nullptr, &scratch};
    block.Free(); // owned but null: nothing
    block.Clear();
    EXPECT_EQ(block.owns, 0);
    EXPECT_EQ(block.rows, 0);
    EXPECT_EQ(block.pixels, nullptr);
    EXPECT_EQ(block.scratch, &scratch);
}

} // namespace
} // namespace blur_buffer_test
