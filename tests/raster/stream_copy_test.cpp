#include "raster/stream_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster/stream_copy_internal.h"
#include "raster/vector_switch.h"

namespace {

using SwapKernel = uint32_t (*)(void*, const void*, int32_t, bool);

struct SwapKernelCase {
    const char* name;
    SwapKernel kernel;
    bool needs_avx2;
};

// The words of `in` from byte `offset` on, each byte-reversed, and their OR:
// worked out a byte at a time.
std::vector<uint8_t> reversed_words(const std::vector<uint8_t>& in, size_t offset, int32_t n, uint32_t* ored)
{
    std::vector<uint8_t> out(4 * size_t(n));
    *ored = 0;
    for (int32_t w = 0; w < n; ++w) {
        for (int k = 0; k < 4; ++k)
            out[4 * size_t(w) + size_t(k)] = in[offset + 4 * size_t(w) + 3 - size_t(k)];
        uint32_t word;
        std::memcpy(&word, &out[4 * size_t(w)], 4);
        *ored |= word;
    }
    return out;
}

class SwapKernels : public testing::TestWithParam<SwapKernelCase> {};

// Every count from 0 to 40 words, between buffers at every byte offset of a
// 32-byte line (the streamed stores start at the target's first boundary),
// streamed or not, and in place: the same bytes and OR as one word at a time
// (a single marked word anywhere in the OR), nothing written outside the run.
TEST_P(SwapKernels, EveryCountAndOffsetGivesTheReversedWordsAndTheirOr)
{
    if (GetParam().needs_avx2 && !cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    alignas(32) uint8_t source_line[32 + 4 * 48];
    alignas(32) uint8_t target_line[32 + 4 * 48 + 8];
    for (int32_t n = 0; n <= 40; ++n)
        for (size_t from = 0; from < 4; ++from)
            for (size_t to = 0; to < 32; to += (to < 4 ? 1 : 4))
                for (bool stream : {false, true}) {
                    SCOPED_TRACE(testing::Message() << n << " words, from +" << from << " to +" << to
                                                    << (stream ? " streamed" : ""));
                    std::vector<uint8_t> in(sizeof source_line);
                    for (size_t i = 0; i < in.size(); ++i)
                        in[i] = uint8_t(i * 37 + n);
                    std::memcpy(source_line, in.data(), in.size());
                    std::memset(target_line, 0xEE, sizeof target_line);
                    uint32_t expected_or = 0;
                    const std::vector<uint8_t> expected = reversed_words(in, from, n, &expected_or);
                    const uint32_t ored = GetParam().kernel(target_line + to, source_line + from, n, stream);
                    stream_fence();
                    ASSERT_EQ(std::vector<uint8_t>(target_line + to, target_line + to + 4 * size_t(n)),
                              expected);
                    ASSERT_EQ(ored, expected_or);
                    for (size_t i = 0; i < sizeof target_line; ++i) {
                        if (i < to || i >= to + 4 * size_t(n)) {
                            ASSERT_EQ(target_line[i], 0xEE) << "byte " << i;
                        }
                    }
                    // In place, from the same offset.
                    const uint32_t in_place =
                        GetParam().kernel(source_line + from, source_line + from, n, stream);
                    stream_fence();
                    ASSERT_EQ(std::vector<uint8_t>(source_line + from, source_line + from + 4 * size_t(n)),
                              expected);
                    ASSERT_EQ(in_place, expected_or);
                    // The OR takes in every word: one marked word alone, wherever it lies.
                    for (int32_t marked = 0; marked < n; ++marked) {
                        std::memset(source_line, 0, sizeof source_line);
                        const uint32_t word = 0x80402010u >> (marked % 4);
                        std::memcpy(source_line + from + 4 * size_t(marked), &word, 4);
                        ASSERT_EQ(GetParam().kernel(target_line + to, source_line + from, n, stream),
                                  __builtin_bswap32(word))
                            << "word " << marked;
                    }
                    stream_fence();
                }
}

INSTANTIATE_TEST_SUITE_P(
    Builds, SwapKernels,
    testing::Values(SwapKernelCase{"portable", stream_copy_detail::copy_swapped_words_portable, false},
                    SwapKernelCase{"avx2", stream_copy_detail::copy_swapped_words_avx2, true},
                    SwapKernelCase{"chosen", copy_swapped_words, false}),
    [](const testing::TestParamInfo<SwapKernelCase>& case_info) {
        return std::string(case_info.param.name);
    });

} // namespace
