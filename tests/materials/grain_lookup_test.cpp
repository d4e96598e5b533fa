// The grain wrap's remainder against the plain one over every coordinate it
// is made for, for paper sizes at the edges of its exactness.
#include <gtest/gtest.h>

#include <cstdint>

#include "materials/grain_lookup.h"

namespace {

TEST(GrainWrap, EqualsThePositiveRemainderOverTheWholeRange)
{
    for (const int32_t size : {1, 2, 3, 7, 60, 61, 255, 256, 511, 512, 1000, 1024, 4095, 16383, 32767}) {
        const GrainWrap wrap{uint32_t(size)};
        for (int32_t value = -65535; value <= 65535; ++value)
            ASSERT_EQ(wrap.of(value), ((value % size) + size) % size) << value << " by " << size;
    }
}

} // namespace
