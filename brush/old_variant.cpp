// brush/old_variant.cpp: reading the old fixed-layout variant record and
// upgrading a variant through the format versions.
#include "brush/old_variant.h"

#include "brush/old_variant_services.h"
#include "toolkit/le_io.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The value of the lowest bit of a 16.16 word; multiplying by it turns such a word into a real.
constexpr float kOneOver65536 = 1.0f / 65536.0f;

// ---- The old record's fields

// A real of the old record and the field it goes to. Version-6 reals are
// stored only from version 6 on; older records leave them to the upgrade.
struct OldReal {
    uint16_t offset;
    float BrushVariant::*field;
    bool from_version_6;
};

// Offsets are bytes from the start of the record. Each entry marked true is given a default in
// upgrade_to_version_6, so a new entry of that kind needs one there too; otherwise a record older
// than version 6 would leave the field at whatever the destination variant held.
constexpr OldReal kOldReals[] = {
    {2, &BrushVariant::min_radius_fraction, false}, // before version 6: the smallest radius itself
    {6, &BrushVariant::radius, false},
    {10, &BrushVariant::radius_log, false},
    {14, &BrushVariant::base_angle, false},
    {18, &BrushVariant::thinness, false},
    {22, &BrushVariant::spread, true},
    {30, &BrushVariant::flow, true},
    {34, &BrushVariant::min_flow, true},
    {38, &BrushVariant::mouse_pressure, true},
    {42, &BrushVariant::mouse_tilt, true},
    {46, &BrushVariant::mouse_bearing, true},
    {50, &BrushVariant::mouse_wheel, true},
    {66, &BrushVariant::feature_size, true},
    {70, &BrushVariant::damping, true},
    {74, &BrushVariant::delta_angle, false},
    {78, &BrushVariant::min_angle, false},
    {82, &BrushVariant::factor, false},
    {86, &BrushVariant::rand_rad, false},
    {90, &BrushVariant::speckle_scale, false},
    {94, &BrushVariant::scale_size, false},
    {110, &BrushVariant::direction, false},
    {120, &BrushVariant::grain, false},
    {124, &BrushVariant::advance, false},
    {128, &BrushVariant::min_advance, false},
    {132, &BrushVariant::jitter, false},
    {138, &BrushVariant::h_jitter, false}, // replaced by the 16.16 words at 230 to 238
    {142, &BrushVariant::s_jitter, false},
    {146, &BrushVariant::v_jitter, false},
    {162, &BrushVariant::smoothing, true},
    {166, &BrushVariant::depth, true},
    {182, &BrushVariant::opacity, false},
    {190, &BrushVariant::wet_fringe, false},
    {202, &BrushVariant::contact_angle, false},
    {210, &BrushVariant::bristle_scale, false},
    {214, &BrushVariant::turn, false},
    {218, &BrushVariant::resat_taper_dist, false},
    {426, &BrushVariant::plow, true},
};

// Bytes copied as they are.
struct OldByte {
    uint16_t offset;
    uint8_t BrushVariant::*field;
};

constexpr OldByte kOldBytes[] = {
    {150, &BrushVariant::feature_size_animator},
    {151, &BrushVariant::radius_animator},
    {152, &BrushVariant::flow_animator},
    {153, &BrushVariant::jitter_animator},
    {161, &BrushVariant::grain_animator},
    {175, &BrushVariant::graduation_animator},
    {180, &BrushVariant::continuous_time_deposition},
    {181, &BrushVariant::opacity_animator},
    {186, &BrushVariant::wet},
    {187, &BrushVariant::pressure_radius},
    {189, &BrushVariant::angle_animator},
    {199, &BrushVariant::rank1_animator},
    {201, &BrushVariant::rank2_animator},
    {206, &BrushVariant::clone_type},
    {207, &BrushVariant::bleed_animator},
    {208, &BrushVariant::clone_flags},
    {209, &BrushVariant::resat_animator},
    {222, &BrushVariant::depth_animator},
    {223, &BrushVariant::rank3_animator},
};

// 16-bit words copied as they are.
struct OldShort {
    uint16_t offset;
    int16_t BrushVariant::*field;
};

// version_number is copied along with the others and then steers upgrade_variant_record.
constexpr OldShort kOldShorts[] = {
    {108, &BrushVariant::ncubicintermediates},
    {114, &BrushVariant::version_number},
    {116, &BrushVariant::pen_type},
    {154, &BrushVariant::clone_jitter_amount},
    {156, &BrushVariant::clone_jitter_time_threshold},
    {172, &BrushVariant::njitter},
    {194, &BrushVariant::post_diffuse},
    {224, &BrushVariant::stroke_type},
};

// 16-bit words whose being non-zero sets a byte flag.
constexpr OldByte kOldShortFlags[] = {
    {158, &BrushVariant::clone_sample},
    {170, &BrushVariant::jitter_strokes},
    {196, &BrushVariant::tapering_resat},
};

// The bits of byte 200 and the behaviour bits they add.
constexpr uint32_t kOldInvertBits[][2] = {
    {0x1, kBehaviorDepthInvert},
    {0x2, kBehaviorRank1Invert},
    {0x4, kBehaviorRank2Invert},
    {0x8, kBehaviorRank3Invert},
};

// Three consecutive 16.16 words start here, for the h, s and v jitter.
constexpr std::size_t kHJitterFixedOffset = 230;
constexpr std::size_t kPluginFloaterTypeOffset = 274;
constexpr std::size_t kPluginFloaterDataOffset = 278;
constexpr std::size_t kPluginBrushTypeOffset = 354;
constexpr std::size_t kPluginBrushDataOffset = 358;
constexpr std::size_t kOldPrivateDataBytes = 32;
constexpr std::size_t kPenControlOffset = 450;

using OldBytes = std::span<const uint8_t, kOldVariantRecordBytes>;

int16_t old_i16(OldBytes r, std::size_t offset)
{
    return int16_t(load_le16(&r[offset]));
}
uint16_t old_u16(OldBytes r, std::size_t offset)
{
    return load_le16(&r[offset]);
}
uint32_t old_u32(OldBytes r, std::size_t offset)
{
    return load_le32(&r[offset]);
}
int8_t old_i8(OldBytes r, std::size_t offset)
{
    return int8_t(r[offset]);
}
// A 16.16 word as a float, in single precision.
float fixed_to_float(uint32_t word)
{
    // The signed cast keeps negative values: 0x00018000 gives 1.5 and 0xFFFF8000 gives -0.5.
    return float(int32_t(word)) * kOneOver65536;
}

// The two named blocks: name, type code and the first 32 bytes of the private
// data; the last 12 bytes of each private block keep what the variant held.
void copy_plugin_blocks(OldBytes r, BrushVariant& v)
{
    // The whole 32-byte field is copied, including the bytes after the counted name.
    // variant_from_old_record has checked the count bytes before it gets here.
    std::memcpy(v.pf_identifier, &r[kOldRecordPluginFloaterNameOffset], kOldRecordNameFieldBytes);
    v.pf_res_type = old_u32(r, kPluginFloaterTypeOffset);
    std::memcpy(v.pf_private_data, &r[kPluginFloaterDataOffset], kOldPrivateDataBytes);
    std::memcpy(v.identifier, &r[kOldRecordPluginBrushNameOffset], kOldRecordNameFieldBytes);
    v.res_type = old_u32(r, kPluginBrushTypeOffset);
    std::memcpy(v.private_data, &r[kPluginBrushDataOffset], kOldPrivateDataBytes);
}

// ---- The upgrade steps

// The method of a version-0 record, indexed by the old method plus 4 when it
// laid grain; any other value stays as it is.
int16_t version_0_method(int16_t method, bool grain)
{
    // The sum is held in 32 bits, so it cannot overflow. Old method 3 with grain gives 7 and
    // becomes kMethodGrainBandpassSubtractive; without grain it stays 3 and becomes
    // kMethodFlatOverwrite.
    const int32_t m = method + (grain ? 4 : 0);
    switch (m) {
    case 1:
        return kMethodOpacity;
    case 2:
        return kMethodSubtractive;
    case 3:
    case 4:
        return kMethodFlatOverwrite;
    case 7:
        return kMethodGrainBandpassSubtractive;
    default: // 5, 6 and 8 keep their numbers, as does anything unknown
        return int16_t(m);
    }
}

int16_t stroke_type_before_version_5(const BrushVariant& v)
{
    // The first match wins: a variant with both the bristle model and jittered strokes becomes a
    // rake, not a multi stroke.
    if ((v.dab_flags & kDabFlagPenStructuredClone) != 0)
        return kStrokeImageHose;
    if ((v.behavior_flags & kBehaviorBristleModel) != 0)
        return kStrokeRake;
    if (v.jitter_strokes != 0)
        return kStrokeMulti;
    return kStrokeSingle;
}

int32_t dab_type_before_version_6(uint32_t dab_flags)
{
    // The order is a priority here too: the single-pixel flag outranks the speckle and picture
    // flags.
    if ((dab_flags & kDabFlagSinglePixel) != 0)
        return kDabSinglePixel;
    if ((dab_flags & kDabFlagPenSpeckle) != 0)
        return kDabStaticBristle;
    if ((dab_flags & kDabFlagPenPicture) != 0)
        return kDabCaptured;
    return kDabCircular;
}

// Version 6 put the Wheel source in at number 5: older sources from 5 on move up.
constexpr uint8_t BrushVariant::*kSourcesShiftedAtVersion6[] = {
    &BrushVariant::radius_animator,     &BrushVariant::jitter_animator,  &BrushVariant::grain_animator,
    &BrushVariant::graduation_animator, &BrushVariant::opacity_animator, &BrushVariant::angle_animator,
    &BrushVariant::rank1_animator,      &BrushVariant::rank2_animator,   &BrushVariant::bleed_animator,
    &BrushVariant::resat_animator,      &BrushVariant::depth_animator,   &BrushVariant::rank3_animator,
};

void shift_source_past_wheel(uint8_t& source)
{
    // An old source 4 stays 4 and an old 5 becomes 6, which leaves 5 free for the Wheel.
    if (source >= kExpressionWheel)
        ++source;
}

void upgrade_to_version_6(BrushVariant& v)
{
    // Keeps bits 0, 1, 2, 4 and 5 and clears the others. The grain test for version 0 and
    // stroke_type_before_version_5 need the flags as they were stored, so both have to run before
    // this.
    v.behavior_flags &= 0x37;
    v.feature_size_animator = kExpressionNone;
    v.flow_animator = kExpressionNone;
    v.dab_flags &= ~uint32_t(kDabFlagSaveRestoreDamping | kDabFlagSaveRestoreMouseParams);
    v.spread = 0.68f;
    v.flow = 400.0f;
    v.min_flow = 0;
    v.mouse_pressure = 1.0f;
    v.mouse_tilt = 0;
    v.mouse_bearing = 0;
    v.mouse_wheel = 1.0f;
    v.feature_size = 1.0f;
    v.damping = 0.5f;
    // Raising the number here does not skip the later steps, since 6 is still below 7 and 8.
    v.version_number = 6;
    // Replaces the type copied from the record with one derived from its flags.
    v.dab_type = dab_type_before_version_6(v.dab_flags);
    // The smallest radius becomes a fraction of the radius. A zero radius
    // (an empty record) has no fraction: it would divide to infinity.
    v.min_radius_fraction = v.radius != 0 ? v.min_radius_fraction / v.radius : 0.0f;
    v.brush_source = 0;
    v.color_variability_type = 0;
    v.continuous_time_deposition = 0;
    v.ncubicintermediates = 0;
    v.direction = 0;
    v.smoothing = 1.0f;
    v.depth = 1.0f;
    v.plow = 1.0f;
    v.z_drawing_type = 1;
    v.z_drawing_mask = 1;
    // feature_size_animator and flow_animator are not in the table, as both were reset above and
    // have no old number to move.
    for (uint8_t BrushVariant::*source : kSourcesShiftedAtVersion6)
        shift_source_past_wheel(v.*source);
}

void add_version_7_fields(BrushVariant& v)
{
    // copy_old_record_fields reads none of the ink, volume, bristle and diffusion settings given
    // values here. Without these defaults the converted variant would keep those of the
    // destination.
    v.liquid_ink_type = kInkPlusColor;
    v.random_size = 0.3f;
    v.random_volume = 0.3f;
    v.volume = 1.2f;
    v.min_volume = 1.0f;
    v.min_feature_size = 1.0f;
    v.smoothness = 1.42f;
    v.bristle_random_size = 0.7f;
    v.bristle_random_volume = 0.6f;
    v.bristle_fraction = 0.42f;
    shift_source_past_wheel(v.volume_animator);
    v.wetness = 38.0f;
    v.pickup = 0;
    v.dry_rate = 0.03f;
    v.evaporation_threshold = 0.53f;
    v.diffusion_amount = 0.87f;
    v.capillary_factor = 0.005f;
    v.grain_soak_in = 0;
    v.diffuse_direction = 4.712389f;
    v.diffuse_direction_amount = 0;
    v.diffuse_accurate = 1;
    // The range moves as a block, so the order of the methods inside it is kept. version_number is
    // not raised in this step, and the test against 8 in upgrade_variant_record still holds
    // afterwards.
    if (v.pen_type >= kMethodGrainWetSubtractive && v.pen_type <= kMethodWetDiffuseSubtractive)
        v.pen_type = int16_t(v.pen_type + (kMethodGrainDigitalWetSubtractive - kMethodGrainWetSubtractive));
}

constexpr float BrushVariant::*kDirectionFloats[] = {
    &BrushVariant::direction_angle,  &BrushVariant::direction_bleed,        &BrushVariant::direction_color,
    &BrushVariant::direction_depth,  &BrushVariant::direction_feature,      &BrushVariant::direction_flow,
    &BrushVariant::direction_grain,  &BrushVariant::direction_jitter,       &BrushVariant::direction_opacity,
    &BrushVariant::direction_rank,   &BrushVariant::direction_resaturation, &BrushVariant::direction_size,
    &BrushVariant::direction_volume,
};

bool within(float value, float low, float high)
{
    return value >= low && value <= high; // false for a NaN
}

void check_impasto_fields(BrushVariant& v)
{
    // One value out of range resets all five fields together, z_drawing_mask included, although
    // the mask itself is not tested. Smoothing may reach 2 here and is cut to 1 later by
    // kRealRanges. A NaN in smoothing, depth or plow fails the test and becomes 1, so it does not
    // cause the record to be refused.
    if (within(v.smoothing, 0, 2) && within(v.depth, 0, 3) && v.z_drawing_type >= kDepthPen &&
        v.z_drawing_type <= kDepthPenWeaving && within(v.plow, 0, 1))
        return;
    v.smoothing = 1.0f;
    v.depth = 1.0f;
    v.plow = 1.0f;
    v.z_drawing_type = 1;
    v.z_drawing_mask = 1;
}

constexpr uint8_t BrushVariant::*kCheckedSources[] = {
    &BrushVariant::graduation_animator, &BrushVariant::angle_animator,        &BrushVariant::bleed_animator,
    &BrushVariant::resat_animator,      &BrushVariant::feature_size_animator, &BrushVariant::flow_animator,
    &BrushVariant::depth_animator,
};
constexpr uint8_t BrushVariant::*kCheckedRanks[] = {
    &BrushVariant::rank1_animator,
    &BrushVariant::rank2_animator,
    &BrushVariant::rank3_animator,
};

void check_sources(BrushVariant& v)
{
    // A source outside its range is set to kExpressionNone, not moved to the nearest valid number.
    // The ranks are checked separately because their upper limit is kExpressionSequential.
    for (uint8_t BrushVariant::*source : kCheckedSources)
        if (v.*source < kExpressionNone || v.*source > kExpressionRandom)
            v.*source = kExpressionNone;
    for (uint8_t BrushVariant::*rank : kCheckedRanks)
        if (v.*rank < kExpressionNone || v.*rank > kExpressionSequential)
            v.*rank = kExpressionNone;
}

// ---- The ranges a converted real must keep

// The slider range of each real an old record sets (the float field, not the
// slider's 16.16 value). `direction` has no slider and is only required to be
// finite.
struct RealRange {
    float BrushVariant::*field;
    float low;
    float high;
};

constexpr float kPi = 3.14159265f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The ranges apply to the fields as they are after the upgrade, so min_radius_fraction is already
// a fraction here and no longer a radius. A finite value outside its range moves to the nearest
// bound: a radius of 0 becomes 1 and one of 900 becomes 750.
constexpr RealRange kRealRanges[] = {
    {&BrushVariant::radius, 1.0f, 750.0f},
    {&BrushVariant::min_radius_fraction, 0, 1.0f},
    {&BrushVariant::radius_log, 1.01f, 2.0f},
    {&BrushVariant::base_angle, 0, 2 * kPi},
    {&BrushVariant::delta_angle, 0, kPi},
    {&BrushVariant::min_angle, 0, kPi},
    {&BrushVariant::thinness, 0.01f, 1.0f},
    {&BrushVariant::spread, 0, 1.0f},
    {&BrushVariant::flow, 1.0f, 1200.0f},
    {&BrushVariant::min_flow, 0, 1.0f},
    {&BrushVariant::mouse_pressure, 0, 1.0f},
    {&BrushVariant::mouse_tilt, 0, 0.63662231f},
    {&BrushVariant::mouse_bearing, 0, 0.15915507f},
    {&BrushVariant::mouse_wheel, 0, 1.0f},
    {&BrushVariant::feature_size, 0, 1.0f},
    {&BrushVariant::damping, 0, 1.0f},
    {&BrushVariant::factor, 0, 1.0f},
    {&BrushVariant::rand_rad, 0, 1.0f},
    {&BrushVariant::speckle_scale, 1.0f, 10.0f},
    {&BrushVariant::scale_size, 0, 1.0f},
    {&BrushVariant::direction, -kInfinity, kInfinity},
    {&BrushVariant::grain, 0, 1.0f},
    {&BrushVariant::advance, 0.01f, 2.0f},
    {&BrushVariant::min_advance, 0.1f, 20.0f},
    {&BrushVariant::jitter, 0, 4.0f},
    {&BrushVariant::h_jitter, 0, 0.5f},
    {&BrushVariant::s_jitter, 0, 0.5f},
    {&BrushVariant::v_jitter, 0, 0.5f},
    {&BrushVariant::smoothing, 0, 1.0f},
    {&BrushVariant::depth, 0, 3.0f},
    {&BrushVariant::plow, 0, 1.0f},
    {&BrushVariant::opacity, 0, 1.0f},
    {&BrushVariant::wet_fringe, 0, 1.0f},
    {&BrushVariant::contact_angle, 0, kPi},
    {&BrushVariant::bristle_scale, 0, 25.0f},
    {&BrushVariant::turn, 0, 2.0f},
    {&BrushVariant::resat_taper_dist, 0, 10.0f},
    {&BrushVariant::resat, 0, 1.0f},
    {&BrushVariant::bleed, 0, 1.0f},
    {&BrushVariant::direction_angle, 0, 1.0f},
    {&BrushVariant::direction_bleed, 0, 1.0f},
    {&BrushVariant::direction_color, 0, 1.0f},
    {&BrushVariant::direction_depth, 0, 1.0f},
    {&BrushVariant::direction_feature, 0, 1.0f},
    {&BrushVariant::direction_flow, 0, 1.0f},
    {&BrushVariant::direction_grain, 0, 1.0f},
    {&BrushVariant::direction_jitter, 0, 1.0f},
    {&BrushVariant::direction_opacity, 0, 1.0f},
    {&BrushVariant::direction_rank, 0, 1.0f},
    {&BrushVariant::direction_resaturation, 0, 1.0f},
    {&BrushVariant::direction_size, 0, 1.0f},
    {&BrushVariant::direction_volume, 0, 1.0f},
};

// False when a real is not finite; otherwise clamps each into its range.
bool keep_reals_in_range(BrushVariant& v)
{
    // All fields are tested before any is clamped, because clamping would turn an infinity into a
    // bound and hide it, while a NaN would pass through unchanged.
    for (const RealRange& range : kRealRanges)
        if (!std::isfinite(v.*range.field))
            return false;
    for (const RealRange& range : kRealRanges)
        v.*range.field = std::clamp(v.*range.field, range.low, range.high);
    return true;
}

// Both counted names must fit their 32-byte fields.
bool names_fit(OldBytes r)
{
    // The count byte is part of the field, so the longest name that fits has 31 characters.
    return r[kOldRecordPluginFloaterNameOffset] < kOldRecordNameFieldBytes &&
           r[kOldRecordPluginBrushNameOffset] < kOldRecordNameFieldBytes;
}

void set_variant_name(BrushVariant& v, const uint8_t* name)
{
    // Cleared first, so that no characters of a longer earlier name remain behind the new one; a
    // null name leaves the field empty.
    std::memset(v.variant_name, 0, sizeof v.variant_name);
    if (name == nullptr)
        return;
    // One byte is kept for the count, and a longer name is cut.
    const std::size_t length = std::min<std::size_t>(name[0], sizeof v.variant_name - 1);
    v.variant_name[0] = uint8_t(length);
    std::memcpy(v.variant_name + 1, name + 1, length);
}

} // namespace

// Fills the variant with the record's values in the meaning they had at the record's own version.
// upgrade_variant_record has to follow, for instance because min_radius_fraction still holds a
// plain radius for records older than version 6.
void copy_old_record_fields(OldBytes r, BrushVariant& v)
{
    // The version decides for all the reals in the table at once: from kOldRecordFloatVersion on
    // the four bytes are the bits of a float, before that a 16.16 number.
    const bool floats = old_i16(r, kOldRecordVersionOffset) >= kOldRecordFloatVersion;
    for (const OldReal& real : kOldReals) {
        if (real.from_version_6 && !floats)
            continue;
        const uint32_t word = old_u32(r, real.offset);
        v.*real.field = floats ? std::bit_cast<float>(word) : fixed_to_float(word);
    }
    for (const OldByte& byte : kOldBytes)
        v.*byte.field = r[byte.offset];
    for (const OldShort& word : kOldShorts)
        v.*word.field = old_i16(r, word.offset);
    for (const OldByte& flag : kOldShortFlags)
        v.*flag.field = old_i16(r, flag.offset) != 0 ? 1 : 0;

    // The word is sign-extended: 0x8000 becomes 0xFFFF8000, so the top stored bit also fills the
    // upper half.
    v.dab_flags = uint32_t(int32_t(old_i16(r, 0)));
    v.profile = old_i16(r, 54);
    v.brush_control_flags = old_u32(r, 98);
    v.brush_control_flags2 = old_u32(r, 102);
    v.dab_type = old_i16(r, 106);
    v.behavior_flags = uint32_t(int32_t(old_i16(r, 118)));
    v.brush_source = old_i8(r, 160);
    v.color_variability_type = old_i8(r, 174);
    // Stored inverted: 65535 gives 0, and 0 gives 65535/65536, just under 1. Bleed is stored
    // directly, so 32768 there gives 0.5.
    v.resat = float(65535 - old_u16(r, 176)) * kOneOver65536;
    v.bleed = float(old_u16(r, 178)) * kOneOver65536;
    v.z_drawing_type = old_i8(r, 188);
    v.z_drawing_mask = r[198];
    // This only adds bits, so it has to come after the assignment to behavior_flags, which would
    // erase them.
    for (const auto& [bit, behavior] : kOldInvertBits)
        if ((r[200] & bit) != 0)
            v.behavior_flags |= behavior;
    copy_plugin_blocks(r, v);
    v.pen_control_flags = uint32_t(int32_t(old_i16(r, kPenControlOffset)));
}

// Each step tests version_number as the earlier steps left it, so a version-0 record goes through
// all the version steps after the first in turn. Moving a step can change what the later ones see.
void upgrade_variant_record(BrushVariant& v)
{
    // Tested before anything raises the number. Older records also reach 6 further down, but for
    // them upgrade_to_version_6 clears these two flags.
    if (v.version_number == 6)
        v.dab_flags |= kDabFlagSaveRestoreDamping | kDabFlagSaveRestoreMouseParams;
    if (v.version_number == 0) {
        v.pen_type = version_0_method(v.pen_type, (v.behavior_flags & kBehaviorGrain) != 0);
        v.version_number = 1;
    }
    if (v.version_number < 3) {
        // Below version 3 the opacity and its source are taken from grain, whatever the record
        // held in the opacity fields.
        v.opacity = v.grain;
        v.opacity_animator = v.grain_animator;
    }
    // A factor of zero, at any version, replaces these four settings together.
    if (v.factor == 0) {
        v.factor = 0.25f;
        v.rand_rad = 0.5f;
        v.speckle_scale = 5.0f;
        v.scale_size = 0;
    }
    if (v.version_number < 5) {
        v.stroke_type = stroke_type_before_version_5(v);
        v.clone_type = 0;
        v.version_number = 5;
    }
    if (v.version_number < 6)
        upgrade_to_version_6(v);
    if (v.version_number < 7)
        add_version_7_fields(v);
    // The single direction is spread over the separate ones. For a record older than version 6 it
    // has just been set to 0, so they all become 0.
    if (v.version_number < 8)
        for (float BrushVariant::*direction : kDirectionFloats)
            v.*direction = v.direction;
    // Both checks run at every version, and after the sources have moved, so that the sources are
    // judged by their current numbers.
    check_impasto_fields(v);
    check_sources(v);
}

// The size and the name counts are checked first, then the fields are copied, the plug-in bound,
// the upgrade run, the jitters and plug-in blocks written again and the reals checked. The
// caller's variant changes only in the final Copy.
bool variant_from_old_record(BrushVariant& variant, std::span<const uint8_t> old_record, const uint8_t* name)
{
    if (old_record.size() != kOldVariantRecordBytes)
        return false;
    const OldBytes r = old_record.first<kOldVariantRecordBytes>();
    if (!names_fit(r))
        return false;

    // Work on a copy, so that a refused record leaves the variant as it was.
    // The built dab table is not touched: the old record's dab table words
    // are never copied.
    BrushVariant converted;
    // Fields that the old record does not carry therefore keep the destination's values, unless
    // the upgrade sets them.
    converted.Copy(variant);
    copy_old_record_fields(r, converted);
    set_variant_name(converted, name);
    const bool plugin_brush =
        (uint32_t(int32_t(old_i16(r, kPenControlOffset))) & kPenControlPluginBrush) != 0;
    // Only a record that has the plug-in flag and a name that is not empty is bound; the counted
    // name is passed straight from the record.
    if (plugin_brush && r[kOldRecordPluginBrushNameOffset] != 0)
        bind_variant_plugin_ids(&r[kOldRecordPluginBrushNameOffset], converted);
    upgrade_variant_record(converted);
    // These replace the values read from offsets 138 to 146 at every version, and are 16.16 even
    // where the other reals are floats: 0x00004000 gives 0.25. A NaN in the replaced fields is
    // gone before the reals are checked.
    converted.h_jitter = fixed_to_float(old_u32(r, kHJitterFixedOffset));
    converted.s_jitter = fixed_to_float(old_u32(r, kHJitterFixedOffset + 4));
    converted.v_jitter = fixed_to_float(old_u32(r, kHJitterFixedOffset + 8));
    // Copied a second time, so that the names, type codes and private data are the record's own,
    // whatever the binding wrote there.
    copy_plugin_blocks(r, converted);
    // Comes last because the ranges are meant for upgraded values, the three jitters included.
    if (!keep_reals_in_range(converted))
        return false;
    variant.Copy(converted);
    return true;
}
