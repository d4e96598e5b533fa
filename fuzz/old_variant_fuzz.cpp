// fuzz/old_variant_fuzz.cpp: an old fixed-layout variant record as the
// input, converted into a variant that already holds a brush. Whatever the
// bytes, a record that is not exactly 452 bytes or whose names overrun their
// fields is refused without touching the variant; an accepted one ends with
// every range the sliders keep, a version of 6 or 7, checked expression
// sources and impasto fields, and names that fit their fields.
#include <cmath>
#include <cstring>

#include "brush/old_variant.h"
#include "fuzz/fuzz_support.h"

namespace {

// A variant with something in every field, so that a refused record that
// still wrote into it is seen.
BrushVariant filled_variant()
{
    BrushVariant v;
    uint8_t bytes[kVariantRecordBytes];
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    fuzz_check(read_variant_record(bytes, v), "the filled record reads");
    return v;
}

bool within(float value, float low, float high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

void check_converted(const BrushVariant& v, int16_t old_version)
{
    fuzz_check(v.version_number == (old_version >= 7 ? old_version : 6),
               "the version ends at 6, or stays at 7 and above");
    fuzz_check(within(v.radius, 1, 750) && within(v.min_radius_fraction, 0, 1), "the size keeps its range");
    fuzz_check(within(v.thinness, 0.01f, 1) && within(v.radius_log, 1.01f, 2),
               "squeeze and step keep theirs");
    fuzz_check(within(v.opacity, 0, 1) && within(v.grain, 0, 1) && within(v.flow, 1, 1200),
               "opacity, grain and flow keep theirs");
    fuzz_check(within(v.h_jitter, 0, 0.5f) && within(v.s_jitter, 0, 0.5f) && within(v.v_jitter, 0, 0.5f),
               "the colour variability keeps its range");
    fuzz_check(within(v.smoothing, 0, 1) && within(v.depth, 0, 3) && within(v.plow, 0, 1),
               "the impasto reals keep their ranges");
    fuzz_check(v.z_drawing_type >= 1 && v.z_drawing_type <= 5, "the impasto method is checked");
    fuzz_check(std::isfinite(v.direction) && within(v.direction_size, 0, 1), "the directions are finite");
    for (uint8_t source : {v.graduation_animator, v.angle_animator, v.bleed_animator, v.resat_animator,
                           v.feature_size_animator, v.flow_animator, v.depth_animator})
        fuzz_check(source >= 1 && source <= 9, "a checked source is 1 to 9");
    for (uint8_t rank : {v.rank1_animator, v.rank2_animator, v.rank3_animator})
        fuzz_check(rank >= 1 && rank <= 10, "a rank source is 1 to 10");
    fuzz_check(v.identifier[0] < 32 && v.pf_identifier[0] < 32, "the plug-in names fit");
    fuzz_check(v.variant_name[0] < 64, "the variant name fits");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte, when there is one, decides the variant's name length
    // (up to 255, so that cutting it is exercised); the rest is the record.
    uint8_t name[256] = {};
    std::span<const uint8_t> record(data, size);
    if (size != kOldVariantRecordBytes && size > 0) {
        name[0] = data[0];
        for (int i = 1; i <= name[0]; ++i)
            name[i] = uint8_t('a' + i % 26);
        record = record.subspan(1);
    }
    const BrushVariant before = filled_variant();
    BrushVariant v = before;
    const bool accepted = variant_from_old_record(v, record, name);
    if (!accepted) {
        fuzz_check(std::memcmp(&v, &before, sizeof v) == 0, "a refused record leaves the variant alone");
        return 0;
    }
    fuzz_check(record.size() == kOldVariantRecordBytes, "only a 452-byte record is taken");
    check_converted(v, int16_t(record[kOldRecordVersionOffset] | record[kOldRecordVersionOffset + 1] << 8));
    return 0;
}
