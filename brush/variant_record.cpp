// brush/variant_record.cpp: copying, comparing and storing variant records.
#include "brush/variant_record.h"

#include "toolkit/le_io.h"

#include <array>
#include <cstring>

// The one working record of the brush: the save commands write it to files, and write_dab_preview
// changes its radius for the length of a drawing and then puts it back.
BrushVariant current_variant;
BrushVariant last_built_variant;

namespace {

// The methods that lay no paper grain into the dab.
bool method_ignores_grain(int16_t method)
{
    // A method not listed counts as laying grain, so a new one that lays none has to be added here
    // for UsesGrain to answer false.
    switch (method) {
    case kMethodFlatOverwrite:
    case kMethodOpacity:
    case kMethodSubtractive:
    case kMethodCloneOpacity:
    case kMethodCloneFlatOverwrite:
    case kMethodEraser:
    case kMethodMaskColorize:
    case kMethodRemoveDensity:
    case kMethodIncreaseDensity:
    case kMethodWetRemoveDensity:
    case kMethodFrisket:
    case kMethodFlatFrisket:
    case kMethodDigitalWetRemoveDensity:
        return true;
    default:
        return false;
    }
}

// N is deduced from the array, so the number of bytes stored follows the field's declaration;
// resizing such a field moves everything stored after it.
template <class Io, std::size_t N> void transfer_variant_bytes(Io& io, uint8_t (&bytes)[N])
{
    io.bytes(std::span<uint8_t>(bytes, N));
}

// The stored field list, in offset order. The three pointer slots are padding:
// written as zeros, skipped when read.
template <class Io> void transfer(Io& io, BrushVariant& v)
{
    // The same calls serve LeWriter and LeReader, so both directions agree by construction. The
    // order is the stored format: adding, dropping or swapping a call shifts the later fields and
    // makes records already written read back wrongly.
    io.i16(v.version_number);
    io.i16(v.unused_2);
    transfer_variant_bytes(io, v.variant_name);
    io.i32(v.dab_type);
    io.u32(v.dab_flags);
    io.i16(v.brush_source);
    io.i16(v.stroke_type);
    io.i16(v.pen_type);
    io.i16(v.liquid_ink_type);
    io.u32(v.behavior_flags);
    io.u32(v.pen_control_flags);
    // The list holds pointers so that a reader can fill the fields through them; their order
    // within the braces is the stored order too.
    for (float* f : {&v.radius, &v.min_radius_fraction, &v.radius_log, &v.base_angle, &v.delta_angle,
                     &v.min_angle, &v.thinness, &v.spread, &v.feature_size, &v.min_feature_size})
        io.f32(*f);
    io.i32(v.profile);
    for (float* f : {&v.wet_fringe, &v.factor, &v.rand_rad, &v.speckle_scale, &v.scale_size,
                     &v.bristle_fraction, &v.random_size, &v.bristle_random_size, &v.opacity, &v.grain})
        io.f32(*f);
    io.i16(v.z_drawing_type);
    io.i16(v.z_drawing_mask);
    io.f32(v.depth);
    io.f32(v.smoothing);
    io.f32(v.plow);
    io.u8(v.wet);
    io.u8(v.diffuse_accurate);
    io.i16(v.post_diffuse);
    for (float* f : {&v.smoothness, &v.volume, &v.min_volume, &v.random_volume, &v.bristle_random_volume,
                     &v.wetness, &v.pickup, &v.dry_rate, &v.evaporation_threshold, &v.diffusion_amount,
                     &v.capillary_factor, &v.grain_soak_in, &v.diffuse_direction, &v.diffuse_direction_amount,
                     &v.advance, &v.min_advance, &v.direction})
        io.f32(*f);
    io.u8(v.continuous_time_deposition);
    // Unused bytes are carried like the others: later fields keep their offsets, and a record that
    // is read and written again keeps what it had there.
    transfer_variant_bytes(io, v.unused_265);
    for (float* f : {&v.flow, &v.min_flow, &v.jitter, &v.damping})
        io.f32(*f);
    io.i16(v.ncubicintermediates);
    io.i16(v.njitter);
    io.u8(v.jitter_strokes);
    io.u8(v.pressure_radius);
    transfer_variant_bytes(io, v.unused_290);
    io.f32(v.contact_angle);
    io.f32(v.bristle_scale);
    io.f32(v.turn);
    io.i16(v.color_variability_type);
    transfer_variant_bytes(io, v.unused_306);
    io.f32(v.h_jitter);
    io.f32(v.s_jitter);
    io.f32(v.v_jitter);
    io.u32(v.foreground_color);
    io.u32(v.background_color);
    io.u8(v.clone_sample);
    io.u8(v.unused_329);
    io.i16(v.clone_jitter_amount);
    io.i16(v.clone_jitter_time_threshold);
    io.u8(v.clone_type);
    io.u8(v.clone_flags);
    io.f32(v.resat);
    io.f32(v.bleed);
    io.f32(v.resat_taper_dist);
    io.u8(v.tapering_resat);
    // Fifteen single bytes which, with tapering_resat before them, make 16, so the floats that
    // follow stay on a four-byte boundary.
    for (uint8_t* b : {&v.radius_animator, &v.angle_animator, &v.feature_size_animator, &v.flow_animator,
                       &v.jitter_animator, &v.opacity_animator, &v.grain_animator, &v.graduation_animator,
                       &v.bleed_animator, &v.resat_animator, &v.depth_animator, &v.rank1_animator,
                       &v.rank2_animator, &v.rank3_animator, &v.volume_animator})
        io.u8(*b);
    for (float* f : {&v.mouse_pressure, &v.mouse_tilt, &v.mouse_bearing, &v.mouse_wheel})
        io.f32(*f);
    transfer_variant_bytes(io, v.pf_identifier);
    io.u32(v.pf_res_type);
    transfer_variant_bytes(io, v.pf_private_data);
    transfer_variant_bytes(io, v.identifier);
    io.u32(v.res_type);
    transfer_variant_bytes(io, v.private_data);
    io.u32(v.brush_control_flags);
    io.u32(v.brush_control_flags2);
    for (float* f : {&v.direction_angle, &v.direction_bleed, &v.direction_color, &v.direction_depth,
                     &v.direction_feature, &v.direction_flow, &v.direction_grain, &v.direction_jitter,
                     &v.direction_opacity, &v.direction_rank, &v.direction_resaturation, &v.direction_size,
                     &v.direction_volume})
        io.f32(*f);
    // The slot's four bytes keep the later fields in place, but no pointer value ever goes into a
    // record or comes out of one.
    io.pad(4); // reader_stream_slot
    io.i32(v.reader_start);
    io.i32(v.reader_stream_length);
    io.pad(4); // reader_buffer_slot
    io.i32(v.reader_consumed);
    io.i32(v.reader_chunk_length);
    io.u32(v.reader_unused);
    io.pad(4); // reader_parser_slot
}

// The record's 158 32-bit words, for the word-by-word comparison.
using VariantWords = std::array<uint32_t, kVariantRecordBytes / 4>;
VariantWords variant_words(const BrushVariant& v)
{
    VariantWords words;
    // Copies sizeof v bytes into an array of kVariantRecordBytes (158 * 4 = 632), so the struct
    // must be exactly as large as the stored record: a larger one would overrun the array, a
    // smaller one would leave words unset.
    std::memcpy(words.data(), &v, sizeof v);
    return words;
}

} // namespace

void BrushVariant::Copy(const BrushVariant& source)
{
    if (&source != this)
        *this = source;
}

void BrushVariant::Assign(const BrushVariant& source)
{
    Copy(source);
    // Only the stream slot is cleared; the buffer and parser slots keep the source's values. Copy,
    // by contrast, carries all three over.
    reader_stream_slot = 0;
}

bool BrushVariant::Differs(const BrushVariant& other) const
{
    // Fields that must not count are made equal in a scratch copy, leaving both records unchanged:
    // the two private data blocks and the stream slot. Everything else counts, including the name,
    // the unused bytes and the other two pointer slots. The comparison is of bits, so floats 0.0
    // and -0.0 differ.
    BrushVariant copy = *this;
    std::memcpy(copy.pf_private_data, other.pf_private_data, sizeof copy.pf_private_data);
    std::memcpy(copy.private_data, other.private_data, sizeof copy.private_data);
    copy.reader_stream_slot = other.reader_stream_slot;
    return variant_words(copy) != variant_words(other);
}

bool BrushVariant::UsesGrain() const
{
    // A range test with both ends included, so it relies on the static dab types being numbered
    // consecutively from kDabCircular to kLastStaticDabType.
    const bool static_dab = dab_type >= kDabCircular && dab_type <= kLastStaticDabType;
    const bool pattern_rendered = dab_type == kDabRendered && brush_source == kBrushSourcePatternOpacity;
    // A suitable dab is not enough: the method held in pen_type can still rule grain out. A
    // rendered dab qualifies only when its source is kBrushSourcePatternOpacity.
    return (static_dab || pattern_rendered) && !method_ignores_grain(pen_type);
}

void write_variant_record(const BrushVariant& variant, std::span<uint8_t, kVariantRecordBytes> out)
{
    // transfer takes a modifiable record because it also serves reading, hence a copy of the const
    // one.
    BrushVariant copy = variant;
    LeWriter writer{std::span<uint8_t>(out)};
    transfer(writer, copy);
}

bool read_variant_record(std::span<const uint8_t> in, BrushVariant& variant)
{
    // A longer input is accepted and its tail ignored: 631 bytes are refused, while of 700 the
    // first 632 are read.
    if (in.size() < kVariantRecordBytes)
        return false;
    // Filled apart from the caller's record, which stays as it was when the input is too short. On
    // success the whole record is replaced, so the pointer slots come from this new object and not
    // from what the caller held before.
    BrushVariant read;
    LeReader reader{in.first(kVariantRecordBytes)};
    transfer(reader, read);
    variant = read;
    return true;
}
