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

// The noise rings' values and cursors, put back when the object goes.
class SavedNoise {
  public:
    SavedNoise()
        : values_(g_dither_table.base, g_dither_table.end), cursors_{g_dither_table.position(),
                                                                     g_dither_table_x4.position(),
                                                                     g_dither_table_pairs.position()}
    {
    }
    ~SavedNoise()
    {
        dither_tables_fill(values_.data());
        g_dither_table.advance(cursors_[0]);
        g_dither_table_x4.advance(cursors_[1]);
        g_dither_table_pairs.advance(cursors_[2]);
    }
    SavedNoise(const SavedNoise&) = delete;
    SavedNoise& operator=(const SavedNoise&) = delete;

  private:
    std::vector<int32_t> values_;
    int32_t cursors_[3];
};

// The path, and noise rings filled with `head` followed by `rest` up to the
// 191st value, every cursor at entry 0; both are put back when the object goes.
class PinnedNoise : public MixPath, SavedNoise {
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
// random generator; the generator's state and the noise are put back when the
// object goes.
class SeededNoise : SavedNoise {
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
