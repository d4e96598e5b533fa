// fuzz/bristle_pattern_fuzz.cpp: the static-bristle dab's pattern from the
// data of a 'PST2' resource, and masks drawn from it. The pattern is taken
// exactly when the data hold every bristle their count names, and then holds
// those bristles as stored; refused data leave the pattern in use. A mask is
// drawn into a buffer of exactly its box, so that a bristle stamped past the
// box shows, and drawing it again gives the same bytes.
//
// Input: the resource's data.
#include <cmath>
#include <cstring>
#include <vector>

#include "brush/dab_builder.h"
#include "brush/dab_builder_internal.h"
#include "brush/variant_record.h"
#include "fuzz/fuzz_support.h"

namespace {

// A pattern to fall back on: one bristle at the centre of its cell.
constexpr uint8_t kOneBristle[14] = {0, 1, 0x80, 0, 0, 0, 0x80, 0, 0, 0, 0x40, 0, 0, 0};

uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The dabs drawn: radius and centre offset (pixels), and the variant's
// bristle settings, from a fine dab of dense hairs to a broad clumped one.
struct MaskCase {
    double radius, x_offset, y_offset;
    float speckle_scale, scale_size, factor, rand_rad;
};
constexpr MaskCase kMasks[] = {
    {24.0, 0.0, 0.0, 4.0f, 1.0f, 0.5f, 0.0f},
    {6.5, 0.25, 0.75, 1.0f, 2.0f, 1.2f, 0.8f},
    {1.5, 0.5, 0.0, 0.5f, 0.5f, 2.0f, 1.0f},
};

OktFixed fixed(double value)
{
    return OktFixed(std::lround(value * 65536.0));
}

void check_pattern(const uint8_t* data)
{
    const int32_t count = int32_t(data[0] << 8 | data[1]);
    const BristleTable table = bristle_table();
    fuzz_check(table.count == count && table.sqrt_count == std::sqrt(double(count)),
               "the pattern has its count");
    double root_sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* record = data + 2 + 12 * i;
        fuzz_check(table.points[i].x == be32(record) / 4294967296.0 &&
                       table.points[i].y == be32(record + 4) / 4294967296.0,
                   "each bristle lies where it was stored");
        root_sum += std::sqrt(be32(record + 8) / 4294967296.0);
    }
    const double mean = count > 0 ? root_sum / count : 0;
    fuzz_check(std::fabs(table.mean_sqrt_weight - mean) <= 1e-12,
               "the mean thickness is of the stored weights");
}

void draw_masks()
{
    for (const MaskCase& c : kMasks) {
        BrushVariant variant;
        variant.dab_type = kDabStaticBristle;
        variant.speckle_scale = c.speckle_scale;
        variant.scale_size = c.scale_size;
        variant.factor = c.factor;
        variant.rand_rad = c.rand_rad;
        DabMaskShape shape;
        shape.size = fixed(c.radius);
        shape.x_offset = fixed(c.x_offset);
        shape.y_offset = fixed(c.y_offset);
        const DabMaskBox box = static_bristle_box(shape.size, shape.x_offset, shape.y_offset);
        fuzz_check(box.width > 0 && box.height > 0, "a dab has a box");
        const size_t bytes = size_t(box.width) * size_t(box.height);
        FuzzBuffer first(bytes), second(bytes);
        std::memset(first.Get(), 0, bytes);
        std::memset(second.Get(), 0, bytes);
        render_static_bristle_mask(shape, variant, box, reinterpret_cast<uint8_t*>(first.Get()));
        render_static_bristle_mask(shape, variant, box, reinterpret_cast<uint8_t*>(second.Get()));
        fuzz_check(std::memcmp(first.Get(), second.Get(), bytes) == 0, "every drawing of a dab is the same");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_check(install_bristle_pattern(kOneBristle, sizeof kOneBristle), "the fallback pattern is taken");
    const BristleTable before = bristle_table();
    // An exact copy, so that a read past the data shows.
    const std::vector<uint8_t> input(data, data + size);
    const bool whole = size >= 2 && size_t(input[0] << 8 | input[1]) * 12 <= size - 2;
    const bool taken = install_bristle_pattern(input.data(), int32_t(size));
    fuzz_check(taken == whole, "a pattern is taken exactly when it holds its bristles");
    if (taken) {
        check_pattern(input.data());
    } else {
        const BristleTable after = bristle_table();
        fuzz_check(after.points == before.points && after.count == before.count,
                   "refused data leave the pattern in use");
    }
    draw_masks();
    return 0;
}
