// brush/variant_diff.cpp: the differences of two variants as parameter
// commands, driven by one table in replay order.
#include "brush/variant_diff.h"

#include "brush/brushstate_services.h"
#include "brush/variant_record.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// How a row compares and what it sends.
enum class DiffSend : uint8_t {
    kFixed,        // float field as 16.16 (32-bit token)
    kWhole,        // 16-bit whole number shifted into 16.16 (32-bit token)
    kWord,         // choice or byte, its low 16 bits (16-bit token)
    kFlag,         // one bit as 0 or 1 (16-bit token)
    kSource9,      // expression source; a stored value outside 1..9 counts as 1 (None)
    kSource10,     // the same for the ranks, 1..10
    kTilt,         // mouse tilt in its slider's scale (32-bit token)
    kBearing,      // mouse bearing in its slider's scale (32-bit token)
    kWordLessOne,  // the liquid-ink type, which its command carries less one
    kRadiusPair,   // radius or its minimum fraction: both go, radius first
    kBuild,        // "build" (value 0) when any row above it sent something
    kMethod,       // the paint method, or the plug-in method by name
    kTaper,        // the resaturation taper as its slider value
    kWindDirection // the wind direction's own token, the float's bits
};

// One field read from a variant: floats compare as floats (a NaN never
// equals), everything else as an integer.
struct DiffField {
    bool is_float = false;
    float real = 0.0f;
    int64_t whole = 0;
};

using FieldReader = DiffField (*)(const BrushVariant&);

struct DiffRow {
    DiffSend send;
    int16_t id;
    FieldReader read;
};

template <auto Member> DiffField field(const BrushVariant& variant)
{
    using Type = std::remove_cvref_t<decltype(variant.*Member)>;
    if constexpr (std::is_same_v<Type, float>)
        return {true, variant.*Member, 0};
    else
        return {false, 0.0f, int64_t(variant.*Member)};
}

template <auto Member, uint32_t Bit> DiffField bit(const BrushVariant& variant)
{
    return {false, 0.0f, (uint32_t(variant.*Member) & Bit) != 0 ? 1 : 0};
}

DiffField no_field(const BrushVariant&)
{
    return {};
}

using V = BrushVariant;

// The slider scales of the mouse tilt and bearing: the commands carry the
// slider value, of which the field is a fraction.
constexpr float kTiltSliderScale = 1.5707901f;
constexpr float kBearingSliderScale = 6.2831802f;
// The taper slider's value for "no tapering" (10.0).
constexpr int32_t kTaperOff = 0xA0000;
constexpr int16_t kLastPaintMethod = 99;

// In replay order. The rows above the build row shape the static dab.
constexpr DiffRow kDiffRows[] = {
    {DiffSend::kRadiusPair, 105, &field<&V::radius>},
    {DiffSend::kFixed, 28, &field<&V::base_angle>},
    {DiffSend::kFixed, 31, &field<&V::thinness>},
    {DiffSend::kWord, 32, &field<&V::profile>},
    {DiffSend::kFixed, 29, &field<&V::delta_angle>},
    {DiffSend::kFixed, 30, &field<&V::min_angle>},
    {DiffSend::kFixed, 60, &field<&V::rand_rad>},
    {DiffSend::kFixed, 59, &field<&V::factor>},
    {DiffSend::kFixed, 61, &field<&V::speckle_scale>},
    {DiffSend::kFixed, 62, &field<&V::scale_size>},
    // The size step shapes the dab as well, so it goes before the build.
    {DiffSend::kFixed, 27, &field<&V::radius_log>},
    {DiffSend::kBuild, kExtendedBuild, &no_field},
    {DiffSend::kFixed, 95, &field<&V::spread>},
    {DiffSend::kFixed, 97, &field<&V::flow>},
    {DiffSend::kFixed, 98, &field<&V::min_flow>},
    {DiffSend::kFixed, 99, &field<&V::mouse_pressure>},
    {DiffSend::kTilt, 100, &field<&V::mouse_tilt>},
    {DiffSend::kBearing, 101, &field<&V::mouse_bearing>},
    {DiffSend::kFixed, 102, &field<&V::mouse_wheel>},
    {DiffSend::kFixed, 103, &field<&V::feature_size>},
    {DiffSend::kFixed, 104, &field<&V::damping>},
    {DiffSend::kMethod, kExtendedMethod, &field<&V::pen_type>},
    {DiffSend::kWord, 58, &field<&V::stroke_type>},
    {DiffSend::kWord, 57, &field<&V::dab_type>},
    {DiffSend::kWord, 107, &field<&V::brush_source>},
    {DiffSend::kWord, 108, &field<&V::color_variability_type>},
    {DiffSend::kWord, 78, &field<&V::clone_type>},
    {DiffSend::kFlag, 79, &bit<&V::clone_flags, kCloneObeySourceSelection>},
    {DiffSend::kFlag, 80, &bit<&V::clone_flags, kCloneCopySourceSelection>},
    {DiffSend::kFlag, 81, &bit<&V::clone_flags, kClone4PtTiling>},
    {DiffSend::kFlag, 46, &bit<&V::behavior_flags, kBehaviorRandomCloneLookup>},
    {DiffSend::kFlag, 45, &bit<&V::behavior_flags, kBehaviorRandomGrainLookup>},
    {DiffSend::kFlag, 39, &bit<&V::behavior_flags, kBehaviorFullEdge>},
    {DiffSend::kFixed, 1, &field<&V::grain>},
    {DiffSend::kFixed, 9, &field<&V::advance>},
    {DiffSend::kFixed, 10, &field<&V::min_advance>},
    {DiffSend::kWord, 109, &field<&V::continuous_time_deposition>},
    {DiffSend::kFixed, 8, &field<&V::jitter>},
    {DiffSend::kFixed, 35, &field<&V::h_jitter>},
    {DiffSend::kFixed, 36, &field<&V::s_jitter>},
    {DiffSend::kFixed, 34, &field<&V::v_jitter>},
    {DiffSend::kWord, 18, &field<&V::clone_sample>},
    {DiffSend::kWhole, 11, &field<&V::njitter>},
    {DiffSend::kFixed, 12, &field<&V::resat>},
    {DiffSend::kFixed, 13, &field<&V::bleed>},
    {DiffSend::kTaper, 44, &field<&V::resat_taper_dist>},
    {DiffSend::kFlag, 84, &bit<&V::behavior_flags, kBehaviorTwoDimensionalWell>},
    {DiffSend::kFixed, 2, &field<&V::opacity>},
    {DiffSend::kWord, 38, &field<&V::pressure_radius>},
    {DiffSend::kFixed, 16, &field<&V::wet_fringe>},
    {DiffSend::kFixed, 41, &field<&V::contact_angle>},
    {DiffSend::kFixed, 42, &field<&V::bristle_scale>},
    {DiffSend::kFixed, 43, &field<&V::turn>},
    {DiffSend::kWhole, 49, &field<&V::post_diffuse>},
    {DiffSend::kFixed, 152, &field<&V::direction_angle>},
    {DiffSend::kFixed, 153, &field<&V::direction_bleed>},
    {DiffSend::kFixed, 154, &field<&V::direction_color>},
    {DiffSend::kFixed, 155, &field<&V::direction_depth>},
    {DiffSend::kFixed, 156, &field<&V::direction_feature>},
    {DiffSend::kFixed, 157, &field<&V::direction_flow>},
    {DiffSend::kFixed, 158, &field<&V::direction_grain>},
    {DiffSend::kFixed, 159, &field<&V::direction_jitter>},
    {DiffSend::kFixed, 160, &field<&V::direction_opacity>},
    {DiffSend::kFixed, 161, &field<&V::direction_rank>},
    {DiffSend::kFixed, 162, &field<&V::direction_resaturation>},
    {DiffSend::kFixed, 163, &field<&V::direction_size>},
    {DiffSend::kFixed, 164, &field<&V::direction_volume>},
    {DiffSend::kFixed, 113, &field<&V::smoothing>},
    {DiffSend::kFixed, 112, &field<&V::depth>},
    {DiffSend::kFixed, 123, &field<&V::plow>},
    {DiffSend::kWhole, 111, &field<&V::ncubicintermediates>},
    {DiffSend::kWord, 120, &field<&V::z_drawing_type>},
    {DiffSend::kWord, 119, &field<&V::z_drawing_mask>},
    {DiffSend::kFixed, 142, &field<&V::wetness>},
    {DiffSend::kFixed, 143, &field<&V::pickup>},
    {DiffSend::kFixed, 144, &field<&V::dry_rate>},
    {DiffSend::kFixed, 145, &field<&V::evaporation_threshold>},
    {DiffSend::kFixed, 146, &field<&V::diffusion_amount>},
    {DiffSend::kFixed, 147, &field<&V::capillary_factor>},
    {DiffSend::kFixed, 148, &field<&V::grain_soak_in>},
    {DiffSend::kFixed, 149, &field<&V::diffuse_direction_amount>},
    {DiffSend::kWord, 150, &field<&V::diffuse_accurate>},
    {DiffSend::kWord, 19, &field<&V::radius_animator>},
    {DiffSend::kFlag, 85, &bit<&V::behavior_flags, kBehaviorSizeInvert>},
    {DiffSend::kWord, 20, &field<&V::jitter_animator>},
    {DiffSend::kFlag, 86, &bit<&V::behavior_flags, kBehaviorJitterInvert>},
    {DiffSend::kWhole, 14, &field<&V::clone_jitter_amount>},
    {DiffSend::kWhole, 15, &field<&V::clone_jitter_time_threshold>},
    {DiffSend::kWord, 21, &field<&V::grain_animator>},
    {DiffSend::kFlag, 88, &bit<&V::behavior_flags, kBehaviorGrainInvert>},
    {DiffSend::kSource9, 23, &field<&V::graduation_animator>},
    {DiffSend::kFlag, 89, &bit<&V::behavior_flags, kBehaviorColorInvert>},
    {DiffSend::kWord, 22, &field<&V::opacity_animator>},
    {DiffSend::kFlag, 87, &bit<&V::behavior_flags, kBehaviorOpacityInvert>},
    {DiffSend::kSource9, 24, &field<&V::angle_animator>},
    {DiffSend::kFlag, 90, &bit<&V::behavior_flags, kBehaviorAngleInvert>},
    {DiffSend::kSource9, 47, &field<&V::resat_animator>},
    {DiffSend::kFlag, 91, &bit<&V::behavior_flags, kBehaviorResaturationInvert>},
    {DiffSend::kSource9, 48, &field<&V::bleed_animator>},
    {DiffSend::kFlag, 92, &bit<&V::behavior_flags, kBehaviorBleedInvert>},
    {DiffSend::kSource9, 82, &field<&V::feature_size_animator>},
    {DiffSend::kFlag, 93, &bit<&V::behavior_flags, kBehaviorFeatureSizeInvert>},
    {DiffSend::kSource9, 83, &field<&V::flow_animator>},
    {DiffSend::kFlag, 94, &bit<&V::behavior_flags, kBehaviorFlowInvert>},
    {DiffSend::kSource9, 114, &field<&V::depth_animator>},
    {DiffSend::kFlag, 115, &bit<&V::behavior_flags, kBehaviorDepthInvert>},
    {DiffSend::kSource10, 52, &field<&V::rank1_animator>},
    {DiffSend::kFlag, 116, &bit<&V::behavior_flags, kBehaviorRank1Invert>},
    {DiffSend::kSource10, 53, &field<&V::rank2_animator>},
    {DiffSend::kFlag, 117, &bit<&V::behavior_flags, kBehaviorRank2Invert>},
    {DiffSend::kSource10, 54, &field<&V::rank3_animator>},
    {DiffSend::kFlag, 118, &bit<&V::behavior_flags, kBehaviorRank3Invert>},
    // Fields with a command of their own that a replay would otherwise lose.
    {DiffSend::kWordLessOne, 133, &field<&V::liquid_ink_type>},
    {DiffSend::kFixed, 134, &field<&V::min_feature_size>},
    {DiffSend::kFixed, 130, &field<&V::smoothness>},
    {DiffSend::kFixed, 131, &field<&V::volume>},
    {DiffSend::kFixed, 132, &field<&V::min_volume>},
    {DiffSend::kFixed, 137, &field<&V::random_volume>},
    {DiffSend::kFixed, 138, &field<&V::random_size>},
    {DiffSend::kFixed, 139, &field<&V::bristle_fraction>},
    {DiffSend::kFixed, 140, &field<&V::bristle_random_volume>},
    {DiffSend::kFixed, 141, &field<&V::bristle_random_size>},
    {DiffSend::kWord, 135, &field<&V::volume_animator>},
    {DiffSend::kFlag, 136, &bit<&V::behavior_flags, kBehaviorVolumeInvert>},
    {DiffSend::kWindDirection, kTokenWindDirection, &field<&V::diffuse_direction>},
};

bool same(const DiffField& a, const DiffField& b)
{
    return a.is_float ? a.real == b.real : a.whole == b.whole;
}

DiffField as_source(DiffField stored, int64_t last)
{
    if (stored.whole < kExpressionNone || stored.whole > last)
        stored.whole = kExpressionNone;
    return stored;
}

int32_t whole_to_fixed(int64_t whole)
{
    return int32_t(uint32_t(uint16_t(whole)) << 16);
}

// The slider value of the resaturation taper: 10.0 when tapering is off (or
// its byte holds anything but 1), else the logarithm of the distance.
int32_t taper_slider_value(const BrushVariant& variant)
{
    if (variant.tapering_resat != 1)
        return kTaperOff;
    // A distance of 0 gives the lowest value there is; a negative one or a NaN gives 0.
    return variant_diff_fixed(std::log(variant.resat_taper_dist));
}

class DiffWriter {
  public:
    DiffWriter(Session* session, const VariantDiffEmitters& emitters) : session_(session), emitters_(emitters)
    {
    }

    void Param16(int16_t id, int64_t value)
    {
        emitters_.param16(session_, id, int16_t(uint16_t(value)));
        ++sent_;
    }
    void Param32(int16_t id, int32_t value)
    {
        emitters_.param32(session_, id, value);
        ++sent_;
    }
    void Text(int16_t token_id, const uint8_t* text)
    {
        emitters_.text(session_, token_id, text);
        ++sent_;
    }
    void Word32(int16_t token_id, int32_t word)
    {
        emitters_.word32(session_, token_id, word);
        ++sent_;
    }
    int32_t Sent() const { return sent_; }

  private:
    Session* session_;
    const VariantDiffEmitters& emitters_;
    int32_t sent_ = 0;
};

void send_method(DiffWriter& out, int16_t method)
{
    if (method <= kLastPaintMethod) {
        out.Param16(kExtendedMethod, method);
        return;
    }
    bind_current_plugin_brush();
    if (const uint8_t* name = current_plugin_brush_name())
        out.Text(kTokenPluginMethod, name);
    else
        out.Param16(kExtendedMethod, kMethodWithoutPlugin);
}

bool row_differs(const DiffRow& row, const BrushVariant& current, const BrushVariant& stored)
{
    const DiffField now = row.read(current);
    const DiffField before = row.read(stored);
    switch (row.send) {
    case DiffSend::kRadiusPair:
        return !same(now, before) || current.min_radius_fraction != stored.min_radius_fraction;
    case DiffSend::kTaper:
        return !same(now, before) || current.tapering_resat != stored.tapering_resat;
    // A source the same as the stored one never counts, whatever its value,
    // so that identical variants send nothing.
    case DiffSend::kSource9:
        return !same(now, before) && !same(now, as_source(before, kExpressionRandom));
    case DiffSend::kSource10:
        return !same(now, before) && !same(now, as_source(before, kExpressionSequential));
    case DiffSend::kBuild:
        return false; // decided by what was sent before it
    case DiffSend::kFixed:
    case DiffSend::kWhole:
    case DiffSend::kWord:
    case DiffSend::kFlag:
    case DiffSend::kTilt:
    case DiffSend::kBearing:
    case DiffSend::kWordLessOne:
    case DiffSend::kMethod:
    case DiffSend::kWindDirection:
        return !same(now, before);
    }
    return false;
}

// Sends the current variant's value of one row.
void send_row(const DiffRow& row, const BrushVariant& current, DiffWriter& out)
{
    const DiffField now = row.read(current);
    switch (row.send) {
    case DiffSend::kFixed:
        out.Param32(row.id, variant_diff_fixed(now.real));
        return;
    case DiffSend::kTilt:
        out.Param32(row.id, variant_diff_fixed(now.real * kTiltSliderScale));
        return;
    case DiffSend::kBearing:
        out.Param32(row.id, variant_diff_fixed(now.real * kBearingSliderScale));
        return;
    case DiffSend::kWhole:
        out.Param32(row.id, whole_to_fixed(now.whole));
        return;
    case DiffSend::kWord:
    case DiffSend::kFlag:
    case DiffSend::kSource9:
    case DiffSend::kSource10:
        out.Param16(row.id, now.whole);
        return;
    case DiffSend::kWordLessOne:
        out.Param16(row.id, now.whole - 1);
        return;
    case DiffSend::kRadiusPair:
        out.Param32(105, variant_diff_fixed(current.radius));
        out.Param32(106, variant_diff_fixed(current.min_radius_fraction));
        return;
    case DiffSend::kBuild:
        out.Param16(row.id, 0);
        return;
    case DiffSend::kMethod:
        send_method(out, int16_t(now.whole));
        return;
    case DiffSend::kTaper:
        out.Param32(row.id, taper_slider_value(current));
        return;
    case DiffSend::kWindDirection: {
        int32_t bits = 0;
        std::memcpy(&bits, &now.real, sizeof bits);
        out.Word32(row.id, bits);
        return;
    }
    }
}

} // namespace

int32_t variant_diff_fixed(float value)
{
    const double scaled = double(value) * 65536.0 + 0.5;
    if (std::isnan(scaled))
        return 0;
    if (scaled >= 2147483647.0)
        return INT32_MAX;
    if (scaled <= -2147483648.0)
        return INT32_MIN;
    return int32_t(scaled); // toward zero
}

void emit_variant_differences(const BrushVariant& current, Session* session, const BrushVariant& stored,
                              const VariantDiffEmitters& emitters)
{
    DiffWriter out(session, emitters);
    for (const DiffRow& row : kDiffRows) {
        const bool build = row.send == DiffSend::kBuild && out.Sent() > 0;
        if (build || row_differs(row, current, stored))
            send_row(row, current, out);
    }
}
