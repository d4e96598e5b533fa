#include "toolkit/pixel_blend.h"

#include <gtest/gtest.h>

#include <random>

TEST(PixelCombineProc, EveryNumberOnOnePair)
{
    // a: alpha 0x80, colour C0 40 20; b: alpha 0x10, colour F0 80 10.
    constexpr uint32_t a = 0x80C04020, b = 0x10F08010;
    const uint32_t want[] = {
        0x7F3FBFDF, // 1 NOT a
        0x803FBFDF, // 2 colour inverted
        0x7FC04020, // 3 alpha inverted
        0x80FFC030, // 4 min(a + b, 255)
        0x80000010, // 5 max(a - b, 0)
        0x80B42002, // 6 (a x b) >> 8
        0x80FCA12F, // 7 255 - (255 - a)(255 - b) / 256
        0x80F08010, // 8 colour of b, alpha of a
        0x10C04020, // 9 colour of a, alpha of b
        0x80F84104, // 10 screen-like over light b (F0, 80), multiply-like over dark b (10)
    };
    for (int32_t number = 1; number <= 10; ++number) {
        const PixelCombineProc proc = pixel_combine_proc(number);
        ASSERT_NE(proc, nullptr) << number;
        EXPECT_EQ(proc(a, b), want[number - 1]) << "procedure " << number;
    }
    EXPECT_EQ(pixel_combine_proc(0), nullptr);
    EXPECT_EQ(pixel_combine_proc(11), nullptr);
}

TEST(PixelBlend, WeightsAndLerp)
{
    EXPECT_EQ(blend_argb_weight(0xFF00FF00, 0x00FF00FF, 0), 0x00FF00FFu);
    EXPECT_EQ(blend_argb_weight(0xFF00FF00, 0x00FF00FF, -3), 0x00FF00FFu);
    EXPECT_EQ(blend_argb_weight(0xFF00FF00, 0x00FF00FF, 255), 0xFF00FF00u);
    EXPECT_EQ(blend_argb_weight(0xFF00FF00, 0x00FF00FF, 128), 0x7F7F7F7Fu); // 127.5 both ways, floored

    EXPECT_EQ(lerp_rgb_float(0x11000000, 0x00FF8000, 0.0f), 0x11000000u);
    EXPECT_EQ(lerp_rgb_float(0x11000000, 0x00FF8000, 0.5f), 0x11804000u); // 128.0 and 64.5 truncated
    EXPECT_EQ(lerp_rgb_float(0x11000000, 0x00FF8000, 1.0f), 0x11FF8000u);
}

TEST(PixelBlend, RowBlendsByAlphaAndTable)
{
    const uint32_t source[] = {0xFF102030, 0x80FFFFFF, 0x00ABCDEF};
    uint32_t by_alpha[] = {0x00000000, 0x40000000, 0x12345678};
    BlendRowByAlpha(by_alpha, source, 3);
    EXPECT_EQ(by_alpha[0], 0xFE0F1F2Fu); // weight 255 stops one short of the source
    EXPECT_EQ(by_alpha[1], 0x607F7F7Fu);
    EXPECT_EQ(by_alpha[2], 0x12345678u);

    uint8_t inverse[256];
    for (int i = 0; i < 256; ++i)
        inverse[i] = uint8_t(255 - i);
    uint32_t by_table[] = {0x00000000, 0x40000000, 0x12345678};
    BlendRowByAlphaTable(by_table, source, 3, inverse);
    EXPECT_EQ(by_table[0], 0x00000000u);
    EXPECT_EQ(by_table[1], 0x5F7E7E7Eu);
    EXPECT_EQ(by_table[2], 0x00AACCEEu);

    // Long rows (the vectorised body and its tail) against the one-pixel rule.
    std::mt19937 rng(5);
    for (const int32_t n : {1, 7, 16, 33, 250}) {
        std::vector<uint32_t> src, dst, want;
        for (int32_t i = 0; i < n; ++i) {
            src.push_back(rng());
            dst.push_back(rng());
            want.push_back(mix_bytes(dst.back(), src.back(), src.back() >> 24));
        }
        BlendRowByAlpha(dst.data(), src.data(), n);
        EXPECT_EQ(dst, want) << n;
    }
}
