// media/watercolor_diffusion_internal.h: what the diffusion units share: the
// step's settings read once from the current variant, and the process-wide
// diffusion rows.
#pragma once
#include <cstdint>

// The variant's water-colour settings as one step uses them. The four
// fractions (pickup, dry rate, grain soak-in, diffusion amount) are held to
// 0..1, a value that is not a number counting as 0, so no move can take more
// density than a channel holds.
struct DiffusionSettings {
    float pickup = 0.0f;
    float dry_rate = 0.0f;
    float evaporation_threshold = 0.0f;
    float grain_soak_in = 0.0f;
    float diffusion_amount = 0.0f;
    float capillary_factor = 0.0f;
    float wind_amount = 0.0f; // diffuse-direction-amount
    uint8_t accurate = 0;
};
DiffusionSettings diffusion_settings();
// `value` held to 0..1; not a number gives 0.
float diffusion_fraction(float value);

// The twenty rows of watercolor_diffusion_rows_alloc: five each of old and
// new wet pigment, old and new water, all `capacity` elements long.
struct DiffusionRows {
    int16_t capacity = 0;
    uint32_t* old_pigment[5] = {};
    uint32_t* new_pigment[5] = {};
    float* old_water[5] = {};
    float* new_water[5] = {};
};
DiffusionRows& diffusion_rows();

// The moves of one flow f (above 0) whose pigment share is `fraction`
// (16.16, 0 .. 65536): each channel's (old source density x fraction) >> 16,
// at most what the new source holds, from the new source to the new target
// (clamped at 1023), when either holds pigment; then f of water.
inline void diffusion_flow_apply(float f, uint32_t fraction, uint32_t old_source_pigment,
                                 uint32_t* new_source_pigment, float* new_source_water,
                                 uint32_t* new_target_pigment, float* new_target_water)
{
    const uint32_t source = *new_source_pigment;
    const uint32_t target = *new_target_pigment;
    if (source != 0 || target != 0) {
        uint32_t moved_word = 0;
        uint32_t summed = 0;
        for (int shift = 0; shift <= 20; shift += 10) {
            const uint32_t old = (old_source_pigment >> shift) & 0x3FFu;
            const uint32_t have = (source >> shift) & 0x3FFu;
            uint32_t moved = (old * fraction) >> 16;
            moved = moved < have ? moved : have;
            uint32_t sum = ((target >> shift) & 0x3FFu) + moved;
            sum = sum < 0x3FFu ? sum : 0x3FFu;
            moved_word |= moved << shift;
            summed |= sum << shift;
        }
        *new_source_pigment = (source & 0x3FFFFFFFu) - moved_word;
        *new_target_pigment = summed;
    }
    *new_source_water -= f;
    *new_target_water += f;
}

// The 16.16 pigment share of a flow f from a source holding `water`:
// f / water rounded to the nearest 1/65536 and held to 0 .. 65536 (with a
// target holding less than no water the share could exceed the whole).
inline uint32_t diffusion_flow_fraction(float f, float water)
{
    float share = f / water * 65536.0f + 0.5f;
    if (!(share > 0.0f))
        share = 0.0f;
    return uint32_t(share > 65536.0f ? 65536.0f : share);
}

// watercolor_flow_to_neighbour with the diffusion amount given (held to
// 0..1 by the caller), for the passes' inner loops.
inline void diffusion_flow(float amount, uint32_t old_source_pigment, float old_source_water,
                           uint32_t* new_source_pigment, float* new_source_water, float old_target_water,
                           uint32_t* new_target_pigment, float* new_target_water)
{
    const float f = (old_source_water - old_target_water) * amount;
    if (!(f > 0.0f))
        return;
    diffusion_flow_apply(f, diffusion_flow_fraction(f, old_source_water), old_source_pigment,
                         new_source_pigment, new_source_water, new_target_pigment, new_target_water);
}

// Water that is not a finite number becomes 0 (a damaged file's); true when
// any of the `count` values is then above 0.
bool diffusion_water_sanitize(float* water, int32_t count);
// Settles `count` pixels in place: pickup, evaporation and deposit of each
// pixel whose water is above 0. With `lanes` four pixels at a time (the
// same arithmetic, lane by lane); else one at a time.
void diffusion_settle_span(const DiffusionSettings& s, float* water, const uint8_t* grain, uint32_t* dry,
                           uint32_t* wet, int32_t count, bool lanes);

// Whether settling and the passes work four pixels at a time (the default);
// tests turn it off to check the lanes against the one-at-a-time code.
// set_diffusion_lanes returns the former value.
bool diffusion_lanes_enabled();
bool set_diffusion_lanes(bool on);

// diffusion_settle_span's lanes eight pixels a step, for processors with
// AVX2 (media/watercolor_diffusion_avx2.cpp): the pixels done, a multiple of
// eight; the caller settles the rest.
int32_t diffusion_settle_span_avx2(const DiffusionSettings& s, float* water, const uint8_t* grain,
                                   uint32_t* dry, uint32_t* wet, int32_t count);
