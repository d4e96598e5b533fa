// The bilinear mix of a block of clone samples: worked values, and the SSE
// kernel giving exactly what the scalar kernel gives, tails included.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "mosaic/clone_rows_internal.h"

namespace {

CloneTapBlock& block()
{
    static CloneTapBlock b;
    return b;
}

TEST(CloneMixTaps, WorkedValues)
{
    struct Case {
        uint32_t a, b, c, d, fx, fy, want;
    };
    const Case cases[] = {
        {0x11223344, 0xFFFFFFFF, 0, 0, 0, 0, 0x11223344},   // at the top-left tap
        {0x00000000, 0xFFFFFFFF, 0, 0, 128, 0, 0x80808080}, // half way across: (255 x 128 + 128) / 256
        {0x00000000, 0x00000000, 0xFF00FF00, 0xFF00FF00, 0, 64, 0x40004000}, // a quarter down
        {0x00000000, 0x000000FF, 0x0000FF00, 0x0000FFFF, 255, 255, 0x0000FEFE},
    };
    for (int n = 0; n < 4; ++n) {
        const Case& c = cases[n];
        block().a[n] = c.a;
        block().b[n] = c.b;
        block().c[n] = c.c;
        block().d[n] = c.d;
        block().fx[n] = c.fx;
        block().fy[n] = c.fy;
    }
    clone_mix_taps(block(), 4);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(block().mixed[n], cases[n].want) << n;
}

TEST(CloneMixTaps, SseMatchesScalar)
{
    std::mt19937 random(44);
    for (const int count : {0, 1, 3, 4, 5, 63, 64, 65, kCloneSampleBlock}) {
        for (int i = 0; i < kCloneSampleBlock; ++i) {
            block().a[i] = random();
            block().b[i] = random();
            block().c[i] = random();
            block().d[i] = random();
            block().fx[i] = random() & 0xFF;
            block().fy[i] = random() & 0xFF;
        }
        clone_mix_taps_scalar(block(), 0, count);
        const CloneTapBlock scalar = block();
        clone_mix_taps(block(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(block().mixed[i], scalar.mixed[i]) << "count " << count << " sample " << i;
    }
}

} // namespace
