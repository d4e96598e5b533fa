// tests/brush/row_deposit_fixture.h: a paint record, small density tables and
// the stroke's target for the row deposit and span compositor tests.
#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "raster/picture.h"
#include "raster/vector_switch.h"

namespace row_deposit_test {

// Density tables that can be worked by hand: F[c] = 255 - c, back[v] = 255 - v
// down to 0 (so adding density d takes a byte down by d), long enough for any
// sum the routines form (2 x 255).
struct HandTables {
    std::vector<int16_t> forward = make_forward();
    std::vector<uint8_t> back = make_back();

    static std::vector<int16_t> make_forward()
    {
        std::vector<int16_t> f(256);
        for (int c = 0; c < 256; ++c)
            f[size_t(c)] = int16_t(255 - c);
        return f;
    }
    static std::vector<uint8_t> make_back()
    {
        std::vector<uint8_t> b(512);
        for (size_t v = 0; v < b.size(); ++v)
            b[v] = uint8_t(v < 255 ? 255 - v : 0);
        return b;
    }
};

// a x factor rounded, as the brush state keeps the opacity and grain forms.
inline uint16_t scaled(uint32_t amount, uint32_t factor)
{
    return uint16_t((uint64_t(amount) * factor + 0x8000) >> 16);
}
// The 16-bit fraction: 0xFFFF from 1.0 on.
inline uint16_t fraction16(uint32_t amount)
{
    return amount >= 0x10000 ? 0xFFFF : uint16_t(amount);
}

inline void set_opacity(DabPaintRecord& paint, uint32_t opacity)
{
    paint.opacity = int32_t(opacity);
    paint.opacity16447 = scaled(opacity, 16447);
    paint.opacity516 = scaled(opacity, 516);
    paint.opacity258 = scaled(opacity, 258);
    paint.opacity16 = fraction16(opacity);
    paint.opacity257 = scaled(opacity, 257);
}

inline void set_grain(DabPaintRecord& paint, uint32_t amount)
{
    paint.grain = int32_t(amount);
    paint.grain16447 = scaled(amount, 16447);
    paint.grain516 = scaled(amount, 516);
    paint.grain258 = scaled(amount, 258);
    paint.grain16 = fraction16(amount);
    paint.grain257 = scaled(amount, 257);
}

// The variant's clone flags, read by the source-row routines.
inline void set_clone_flags(uint8_t flags)
{
    current_variant.clone_flags = flags;
}

// A row context over the test's rows (the destination's pixels, one per coverage byte).
inline DepositRow make_row(uint16_t mode, std::vector<uint32_t>& dest, std::vector<uint8_t>& coverage,
                           std::vector<uint8_t>& grain, std::vector<uint32_t>& source,
                           std::vector<uint32_t>& mask)
{
    DepositRow row{};
    row.mode = mode;
    row.count = int16_t(coverage.size());
    row.destination = dest.data();
    row.coverage = coverage.data();
    row.grain = grain.data();
    row.source = source.data();
    row.mask_row = mask.data();
    return row;
}

// A row context for a span compositor: `first` is the first target byte.
inline DepositRow make_byte_row(uint16_t mode, uint8_t* first, std::vector<uint8_t>& coverage,
                                std::vector<uint8_t>& grain, std::vector<uint32_t>& mask)
{
    DepositRow row{};
    row.mode = mode;
    row.count = int16_t(coverage.size());
    row.destination = first;
    row.coverage = coverage.data();
    row.grain = grain.data();
    row.mask_row = mask.data();
    return row;
}

enum class Target : uint8_t { Canvas, LayerKeeping, LayerGaining };

inline const char* target_name(Target t)
{
    switch (t) {
    case Target::Canvas:
        return "canvas";
    case Target::LayerKeeping:
        return "layer_keeping";
    case Target::LayerGaining:
        return "layer_gaining";
    }
    return "";
}

// The paint record, the hand tables and the stroke globals, put back after.
class DepositTest : public testing::Test {
  protected:
    void SetUp() override
    {
        saved_layer_ = stroke_target_layer;
        saved_document_ = stroke_document;
        saved_avx2_ = set_kernels_allow_avx2(true);
        saved_clone_flags_ = current_variant.clone_flags;
        set_clone_flags(0);
        paint_.density_forward = tables_.forward.data();
        paint_.density_back = tables_.back.data();
        paint_.bytes_per_pixel = 4;
        set_opacity(paint_, 0x10000);
        set_grain(paint_, 0);
        set_target(Target::Canvas);
    }
    void TearDown() override
    {
        stroke_target_layer = saved_layer_;
        stroke_document = saved_document_;
        set_kernels_allow_avx2(saved_avx2_);
        current_variant.clone_flags = saved_clone_flags_;
    }

    void set_target(Target target)
    {
        stroke_document = &document_;
        stroke_target_layer = target == Target::Canvas ? static_cast<FloaterRecord*>(&document_) : &layer_;
        paint_.layer_transparency = target == Target::LayerGaining ? 1 : 0;
    }

    DabPaintRecord paint_{};
    HandTables tables_;
    DocumentRecord document_;
    FloaterRecord layer_;

  private:
    FloaterRecord* saved_layer_ = nullptr;
    DocumentRecord* saved_document_ = nullptr;
    bool saved_avx2_ = true;
    uint8_t saved_clone_flags_ = 0;
};

} // namespace row_deposit_test
