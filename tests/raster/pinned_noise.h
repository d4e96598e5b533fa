// tests/raster/pinned_noise.h: a chosen mix formula and known dither noise,
// for tests that check exact results of the dithered mixes.
#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "raster/dither_tables.h"
#include "raster/vector_switch.h"
#include "toolkit/random.h"

// The two formulas, for tests that run on both.
constexpr uint8_t kScalarPath = 0;
constexpr uint8_t kVectorPath = 1;

// Sets g_mmx_available to `path` and puts it back when the object goes.
class MixPath {
  public:
    explicit MixPath(uint8_t path) : saved_(g_mmx_available) { g_mmx_available = path; }
    ~MixPath() { g_mmx_available = saved_; }
    MixPath(const MixPath&) = delete;
    MixPath& operator=(const MixPath&) = delete;

  private:
    uint8_t saved_;
};

// The path, and noise rings filled with `head` followed by `rest` up to the
// 191st value, every cursor at entry 0.
class PinnedNoise : public MixPath {
  public:
    explicit PinnedNoise(uint8_t path, std::initializer_list<int32_t> head = {}, int32_t rest = 16384)
        : MixPath(path)
    {
        std::vector<int32_t> values(kDitherEntries, rest);
        std::copy(head.begin(), head.end(), values.begin());
        dither_tables_fill(values.data());
    }
};

// The real noise (dither_tables_init) drawn from a fixed seed of the shared
// random generator, whose state is put back when the object goes.
class SeededNoise {
  public:
    explicit SeededNoise(int32_t seed) : state_(g_randomState), seeded_(g_randomSeeded)
    {
        g_randomState = seed;
        g_randomSeeded = 1;
        EXPECT_TRUE(dither_tables_init());
    }
    ~SeededNoise()
    {
        g_randomState = state_;
        g_randomSeeded = seeded_;
    }
    SeededNoise(const SeededNoise&) = delete;
    SeededNoise& operator=(const SeededNoise&) = delete;

  private:
    int32_t state_;
    uint8_t seeded_;
};
