// The differences of an edited brush against its stored definition, as the
// parameter commands a replay needs: which ids, in which order, with which
// values, and the token bytes the emitters write.
#include "brush/variant_diff.h"

#include "brush/variant_record.h"
#include "script/recording.h"
#include "script/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// One emitted command: kind 16 or 32 (extended tokens 6 and 5), 'T' a text
// command, 'W' a token with one 32-bit word.
struct Sent {
    // Says which of the four emitters produced the entry and so which of the other members count:
    // text is filled only for 'T', and value stays 0 there.
    char kind = 0;
    int16_t id = 0;
    // Wide enough for all numeric kinds: a 16-bit value is widened with its sign, and a 'W' entry
    // keeps its word as the raw 32 bits.
    int32_t value = 0;
    std::string text;
    // Compares all four members, so a command with the right id and value but sent through the
    // wrong emitter still fails a test.
    friend bool operator==(const Sent&, const Sent&) = default;
};

// GoogleTest finds this operator by argument lookup and uses it in failure messages, so a
// mismatched list reads as kinds, ids and values. The std::string in the last branch gives the
// whole conditional one type, which a char there would not.
std::ostream& operator<<(std::ostream& out, const Sent& s)
{
    return out << "{"
               << (s.kind == 16   ? "16"
                   : s.kind == 32 ? "32"
                                  : std::string(1, s.kind))
               << " id " << s.id << " value " << s.value << (s.text.empty() ? "" : " " + s.text) << "}";
}

// Filled by the kCapture emitters and emptied by diff() before each run. It has to live outside
// the emitters because they capture nothing, and nothing else carries results back from them.
std::vector<Sent> g_sent;

// Test emitters that append each command to g_sent in the order it is emitted. They are listed by
// position (16-bit, 32-bit, text, one word), so swapping two entries would mislabel the commands.
// The session argument is ignored, which is why diff() can pass a null session.
const VariantDiffEmitters kCapture{
    [](Session*, int16_t id, int16_t value) {
        g_sent.push_back({16, id, value, {}});
    },
    [](Session*, int16_t id, int32_t value) {
        g_sent.push_back({32, id, value, {}});
    },
    [](Session*, int16_t id, const uint8_t* text) {
        // The text is a counted string: byte 0 holds the length and the characters start at byte
        // 1, with no reliance on a terminating zero.
        g_sent.push_back({'T', id, 0, std::string(reinterpret_cast<const char*>(text + 1), text[0])});
    },
    [](Session*, int16_t id, int32_t word) {
        g_sent.push_back({'W', id, word, {}});
    },
};

// Builds the expected entry of a 16-bit command. The value is taken as int32_t so that it compares
// directly with the widened value the capture stores.
Sent p16(int16_t id, int32_t value)
{
    return {16, id, value, {}};
}
// Builds the expected entry of a 32-bit command. For fractional settings the value is 16.16 fixed
// point, so 1.0 is written as 65536.
Sent p32(int16_t id, int32_t value)
{
    return {32, id, value, {}};
}

// A plausible stored brush: most fields away from zero, so that a change
// to zero shows as well as a change from it.
BrushVariant stored_brush()
{
    BrushVariant v;
    v.version_number = 8;
    v.dab_type = kDabCamelHair;
    v.pen_type = kMethodGrainPenSubtractive;
    v.stroke_type = kStrokeSingle;
    v.liquid_ink_type = kInkPlusColor;
    // The expected numbers below depend on this value and the next one. For instance, a change of
    // the fraction alone still sends this radius, as 10.0 x 65536 = 655360.
    v.radius = 10.0f;
    v.min_radius_fraction = 0.25f;
    v.radius_log = 1.2f;
    v.thinness = 1.0f;
    v.profile = kProfileCubic;
    v.spread = 1.0f;
    v.flow = 400.0f;
    v.opacity = 0.8f;
    v.grain = 0.3f;
    v.advance = 0.1f;
    v.njitter = 10;
    // The taper starts off, with a distance of 3.0. An edit of the distance alone therefore still
    // expects the value for off, and the row that wants a real distance has to set the switch as
    // well.
    v.tapering_resat = 0;
    v.resat_taper_dist = 3.0f;
    v.radius_animator = kExpressionPressure;
    v.graduation_animator = kExpressionNone;
    // Sequential is within the range of a rank source. With a stored value outside that range,
    // which counts as None, the row that changes this source to None would see no difference.
    v.rank1_animator = kExpressionSequential;
    // Both bits start set so that rows can clear them: clearing the size bit must send command 85
    // with 0, while clearing the grain bit must send nothing.
    v.behavior_flags = kBehaviorGrain | kBehaviorSizeInvert;
    v.volume = 1.0f;
    v.diffuse_direction = 0.5f;
    return v;
}

// Runs the comparison through the capturing emitters and returns a copy of what they sent. The
// list is cleared first, so several calls in one test don't add up. The edited variant is the
// first argument and the stored one the second; swapping them would report the old values.
std::vector<Sent> diff(const BrushVariant& current, const BrushVariant& stored)
{
    g_sent.clear();
    emit_variant_differences(current, nullptr, stored, kCapture);
    return g_sent;
}

TEST(VariantDiff, IdenticalVariantsEmitNothingNotEvenTheBuild)
{
    // A variant with fields set and a default one are both compared with themselves. The build
    // command, id 33, must stay away too, because it only follows a difference that calls for it.
    const BrushVariant v = stored_brush();
    EXPECT_TRUE(diff(v, v).empty());
    EXPECT_TRUE(diff(BrushVariant{}, BrushVariant{}).empty());
}

TEST(VariantDiff, RadiusAloneSendsBothSizesThenTheBuild)
{
    const BrushVariant stored = stored_brush();
    BrushVariant current = stored;
    current.radius = 12.5f;
    // 12.5 x 65536 = 819200; 0.25 x 65536 = 16384.
    EXPECT_EQ(diff(current, stored), (std::vector<Sent>{p32(105, 819200), p32(106, 16384), p16(33, 0)}));
    // Starting again from the stored brush undoes the radius edit, so only the fraction differs.
    // The pair is sent whole all the same: 10.0 becomes 655360 and 0.5 becomes 32768.
    current = stored;
    current.min_radius_fraction = 0.5f;
    EXPECT_EQ(diff(current, stored), (std::vector<Sent>{p32(105, 655360), p32(106, 32768), p16(33, 0)}));
}

// One row of the table: an edit to a copy of stored_brush() and the complete list of commands it
// must cause.
struct SingleCase {
    const char* name;
    std::function<void(BrushVariant&)> edit; // applied to the current variant only
    // The exact commands in order, including a trailing build where one is due. An empty list
    // means the edit must send nothing.
    std::vector<Sent> want;
};

// Fractions are expected as 16.16 fixed point, with one half added and the result then cut toward
// zero: 0.3 gives 19660.8 + 0.5, cut to 19661, while -0.3 gives -19660.8 + 0.5 = -19660.3, cut to
// -19660. Whole-number fields sent as 32-bit commands sit in the upper half, so 12 is 12 << 16 and
// -3 is 0xFFFD0000. Rows ending in p16(33, 0) change a field that also needs the dab built again.
const SingleCase kSingleCases[] = {
    {"grain", [](BrushVariant& v) { v.grain = 0.5f; }, {p32(1, 32768)}},
    {"opacity", [](BrushVariant& v) { v.opacity = 0.25f; }, {p32(2, 16384)}},
    {"base_angle_builds", [](BrushVariant& v) { v.base_angle = 1.0f; }, {p32(28, 65536), p16(33, 0)}},
    {"profile_builds", [](BrushVariant& v) { v.profile = kProfileLinear; }, {p16(32, 3), p16(33, 0)}},
    {"size_step_builds", [](BrushVariant& v) { v.radius_log = 1.5f; }, {p32(27, 98304), p16(33, 0)}},
    {"hair_scale_builds", [](BrushVariant& v) { v.speckle_scale = 2.0f; }, {p32(61, 131072), p16(33, 0)}},
    {"rounding_half_up", [](BrushVariant& v) { v.spread = 0.3f; }, {p32(95, 19661)}},
    {"negative_toward_zero", [](BrushVariant& v) { v.turn = -0.3f; }, {p32(43, -19660)}},
    {"flow", [](BrushVariant& v) { v.flow = 25.5f; }, {p32(97, 1671168)}},
    // 0.5 x 1.5707901 = 0.78539503; x 65536 = 51471.65 -> 51472.
    {"mouse_tilt_in_slider_scale", [](BrushVariant& v) { v.mouse_tilt = 0.5f; }, {p32(100, 51472)}},
    // 0.25 x 6.2831802 = 1.5707951; x 65536 = 102943.63 -> 102944.
    {"mouse_bearing_in_slider_scale", [](BrushVariant& v) { v.mouse_bearing = 0.25f; }, {p32(101, 102944)}},
    {"method", [](BrushVariant& v) { v.pen_type = kMethodDrop; }, {p16(3, 17)}},
    {"plugin_method_not_installed", [](BrushVariant& v) { v.pen_type = kMethodPluginBase + 5; }, {p16(3, 2)}},
    {"stroke_type", [](BrushVariant& v) { v.stroke_type = kStrokeRake; }, {p16(58, 2)}},
    {"dab_type", [](BrushVariant& v) { v.dab_type = kDabWaterColorAirbrush; }, {p16(57, 22)}},
    {"clone_flag_copy", [](BrushVariant& v) { v.clone_flags = kCloneCopySourceSelection; }, {p16(80, 1)}},
    {"full_edge", [](BrushVariant& v) { v.behavior_flags |= kBehaviorFullEdge; }, {p16(39, 1)}},
    {"size_invert_cleared",
     [](BrushVariant& v) { v.behavior_flags &= ~uint32_t(kBehaviorSizeInvert); },
     {p16(85, 0)}},
    {"bristle_number_whole", [](BrushVariant& v) { v.njitter = 12; }, {p32(11, 12 << 16)}},
    {"post_diffuse_negative_whole",
     [](BrushVariant& v) { v.post_diffuse = -3; },
     {p32(49, int32_t(0xFFFD0000))}},
    {"clone_jitter_amount_whole", [](BrushVariant& v) { v.clone_jitter_amount = 3; }, {p32(14, 0x30000)}},
    {"direction_size", [](BrushVariant& v) { v.direction_size = 0.5f; }, {p32(163, 32768)}},
    {"draw_to_whole_mask", [](BrushVariant& v) { v.z_drawing_mask = 0x6; }, {p16(119, 6)}},
    {"wetness", [](BrushVariant& v) { v.wetness = 500.0f; }, {p32(142, 500 << 16)}},
    {"diffuse_accurate", [](BrushVariant& v) { v.diffuse_accurate = 1; }, {p16(150, 1)}},
    {"size_source_unnormalised", [](BrushVariant& v) { v.radius_animator = 0; }, {p16(19, 0)}},
    {"colour_source", [](BrushVariant& v) { v.graduation_animator = kExpressionRandom; }, {p16(23, 9)}},
    {"rank_source", [](BrushVariant& v) { v.rank1_animator = kExpressionNone; }, {p16(52, 1)}},
    // Fields only a replay of their own command restores.
    {"liquid_ink_type_less_one", [](BrushVariant& v) { v.liquid_ink_type = kInkResist; }, {p16(133, 6)}},
    {"volume", [](BrushVariant& v) { v.volume = 0.75f; }, {p32(131, 49152)}},
    {"bristle_random_size", [](BrushVariant& v) { v.bristle_random_size = 0.5f; }, {p32(141, 32768)}},
    {"volume_source", [](BrushVariant& v) { v.volume_animator = kExpressionTilt; }, {p16(135, 6)}},
    {"volume_invert", [](BrushVariant& v) { v.behavior_flags |= kBehaviorVolumeInvert; }, {p16(136, 1)}},
    {"wind_direction_as_float_bits",
     [](BrushVariant& v) { v.diffuse_direction = 1.5f; },
     {{'W', 320, 0x3FC00000, {}}}},
    // The taper goes as its slider value: ln(e^2) = 2.0, or 10.0 for off.
    {"taper_on",
     [](BrushVariant& v) {
         // The switch and the distance both change here, yet one command is expected, because the
         // two fields share id 44.
         v.tapering_resat = 1;
         v.resat_taper_dist = 7.389056f;
     },
     {p32(44, 131072)}},
    {"taper_distance_while_off", [](BrushVariant& v) { v.resat_taper_dist = 5.0f; }, {p32(44, 0xA0000)}},
    // Fields no command can carry.
    {"dab_flags_unsent", [](BrushVariant& v) { v.dab_flags = kDabFlagSaveRestoreMouseParams; }, {}},
    {"colours_unsent", [](BrushVariant& v) { v.foreground_color = 0x123456; }, {}},
    {"grain_bit_unsent", [](BrushVariant& v) { v.behavior_flags &= ~uint32_t(kBehaviorGrain); }, {}},
    {"direction_unsent", [](BrushVariant& v) { v.direction = 2.0f; }, {}},
};

// Runs one test per table row, so a failure names the field concerned and doesn't hide the rows
// after it.
class VariantDiffSingle : public testing::TestWithParam<SingleCase> {};

TEST_P(VariantDiffSingle, SendsTheCurrentValueUnderItsId)
{
    const SingleCase& c = GetParam();
    const BrushVariant stored = stored_brush();
    // The edit goes to a copy, so every field it leaves alone is equal on both sides and any extra
    // command comes from the edit itself.
    BrushVariant current = stored;
    c.edit(current);
    EXPECT_EQ(diff(current, stored), c.want);
}

// The row name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fields, VariantDiffSingle, testing::ValuesIn(kSingleCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(VariantDiff, StoredSourcesOutsideTheirRangeCountAsNone)
{
    BrushVariant stored = stored_brush();
    BrushVariant current = stored;
    stored.graduation_animator = 0; // out of range: taken as None
    current.graduation_animator = kExpressionNone;
    // 12 lies past the end of the range for this source, where the 0 above lies before its start,
    // so both ends are checked. For a rank source, 11 is already outside, since 10 is still valid.
    stored.angle_animator = 12;
    current.angle_animator = kExpressionNone;
    stored.rank2_animator = 11;
    current.rank2_animator = kExpressionNone;
    EXPECT_TRUE(diff(current, stored).empty());
    // Sequential (10) is a rank source, not a colour source.
    stored.rank3_animator = kExpressionSequential;
    // Equal values prove something here: were the stored 10 taken as None for a rank source, the
    // current 10 would differ from it and be sent. For the bleed source the reverse holds, as the
    // stored 10 must become None to match the current None.
    current.rank3_animator = kExpressionSequential;
    stored.bleed_animator = kExpressionSequential;
    current.bleed_animator = kExpressionNone;
    EXPECT_TRUE(diff(current, stored).empty());
    // The current value is never adjusted: 0 against a stored 12 (taken as
    // None) is still a change.
    stored.graduation_animator = 12;
    current.graduation_animator = 0;
    EXPECT_EQ(diff(current, stored), (std::vector<Sent>{p16(23, 0)}));
}

TEST(VariantDiff, NaNNeverEqualsAndUnrepresentableValuesSaturate)
{
    BrushVariant stored = stored_brush();
    stored.grain = std::numeric_limits<float>::quiet_NaN();
    // Copied after the NaN is set, so both sides hold the same NaN. It is still sent, since NaN
    // compares unequal to itself, and it goes out as 0.
    BrushVariant current = stored;
    current.opacity = 1e20f;
    current.jitter = -std::numeric_limits<float>::infinity();
    // The order is that of the replay, not of the ids or of the edits: grain (1), then jitter (8),
    // then opacity (2). Values too large for the fixed-point range stop at the int32_t limits
    // instead of wrapping.
    EXPECT_EQ(diff(current, stored),
              (std::vector<Sent>{p32(1, 0), p32(8, std::numeric_limits<int32_t>::min()),
                                 p32(2, std::numeric_limits<int32_t>::max())}));
}

// Every field changed at once gives every command, in replay order.
TEST(VariantDiff, GoldenOrderWhenEverythingDiffers)
{
    BrushVariant stored;
    stored.graduation_animator = kExpressionNone;
    BrushVariant current;
    // Every float becomes 1.0 and every integer field a value of its own;
    // then the fields with meanings are set one by one.
    auto set_floats = [](BrushVariant& v) {
        // A float field that has its own command must be in this list. Left out, it would equal
        // the stored default, send nothing, and its id would be absent from the result.
        for (float* f : {&v.radius,
                         &v.min_radius_fraction,
                         &v.radius_log,
                         &v.base_angle,
                         &v.delta_angle,
                         &v.min_angle,
                         &v.thinness,
                         &v.spread,
                         &v.feature_size,
                         &v.min_feature_size,
                         &v.wet_fringe,
                         &v.factor,
                         &v.rand_rad,
                         &v.speckle_scale,
                         &v.scale_size,
                         &v.bristle_fraction,
                         &v.random_size,
                         &v.bristle_random_size,
                         &v.opacity,
                         &v.grain,
                         &v.depth,
                         &v.smoothing,
                         &v.plow,
                         &v.smoothness,
                         &v.volume,
                         &v.min_volume,
                         &v.random_volume,
                         &v.bristle_random_volume,
                         &v.wetness,
                         &v.pickup,
                         &v.dry_rate,
                         &v.evaporation_threshold,
                         &v.diffusion_amount,
                         &v.capillary_factor,
                         &v.grain_soak_in,
                         &v.diffuse_direction,
                         &v.diffuse_direction_amount,
                         &v.advance,
                         &v.min_advance,
                         &v.flow,
                         &v.min_flow,
                         &v.jitter,
                         &v.damping,
                         &v.contact_angle,
                         &v.bristle_scale,
                         &v.turn,
                         &v.h_jitter,
                         &v.s_jitter,
                         &v.v_jitter,
                         &v.resat,
                         &v.bleed,
                         &v.resat_taper_dist,
                         &v.mouse_pressure,
                         &v.mouse_tilt,
                         &v.mouse_bearing,
                         &v.mouse_wheel,
                         &v.direction_angle,
                         &v.direction_bleed,
                         &v.direction_color,
                         &v.direction_depth,
                         &v.direction_feature,
                         &v.direction_flow,
                         &v.direction_grain,
                         &v.direction_jitter,
                         &v.direction_opacity,
                         &v.direction_rank,
                         &v.direction_resaturation,
                         &v.direction_size,
                         &v.direction_volume})
            *f = 1.0f;
    };
    set_floats(current);
    current.profile = 2;
    current.pen_type = 4;
    current.stroke_type = 1;
    current.dab_type = 5;
    current.brush_source = 1;
    current.color_variability_type = 1;
    current.clone_type = 2;
    current.clone_flags = 0x7;
    // Setting all bits makes this one field account for several ids, among them 39 for the full
    // edge, 85 for the size invert and 136 for the volume invert.
    current.behavior_flags = 0xFFFFFFFF;
    current.continuous_time_deposition = 1;
    current.clone_sample = 1;
    current.njitter = 2;
    current.pressure_radius = 1;
    current.post_diffuse = 2;
    current.ncubicintermediates = 2;
    current.z_drawing_type = 1;
    current.z_drawing_mask = 1;
    current.diffuse_accurate = 1;
    current.clone_jitter_amount = 1;
    current.clone_jitter_time_threshold = 1;
    current.liquid_ink_type = 2;
    current.tapering_resat = 1;
    // All the sources get the same value, one that is valid for each of them and differs from
    // None, so each source command appears.
    for (uint8_t* source : {&current.radius_animator, &current.angle_animator, &current.feature_size_animator,
                            &current.flow_animator, &current.jitter_animator, &current.opacity_animator,
                            &current.grain_animator, &current.graduation_animator, &current.bleed_animator,
                            &current.resat_animator, &current.depth_animator, &current.rank1_animator,
                            &current.rank2_animator, &current.rank3_animator, &current.volume_animator})
        *source = kExpressionVelocity;

    // The order is part of what is checked, so a new command has to be added at its place in the
    // sequence. The build, 33, appears once although many of the changed fields ask for it: it
    // follows the last of them, 27, and precedes 95, which needs no build. The word command 320
    // closes the list.
    const std::vector<int16_t> want_ids = {
        105, 106, 28,  31,  32,  29,  30,  60,  59,  61,  62,  27,  33,  95,  97,  98,  99,  100,
        101, 102, 103, 104, 3,   58,  57,  107, 108, 78,  79,  80,  81,  46,  45,  39,  1,   9,
        10,  109, 8,   35,  36,  34,  18,  11,  12,  13,  44,  84,  2,   38,  16,  41,  42,  43,
        49,  152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 113, 112, 123, 111,
        120, 119, 142, 143, 144, 145, 146, 147, 148, 149, 150, 19,  85,  20,  86,  14,  15,  21,
        88,  23,  89,  22,  87,  24,  90,  47,  91,  48,  92,  82,  93,  83,  94,  114, 115, 52,
        116, 53,  117, 54,  118, 133, 134, 130, 131, 132, 137, 138, 139, 140, 141, 135, 136, 320};
    std::vector<int16_t> got_ids;
    // Only the ids are kept, because this test is about order and completeness; the values are
    // checked row by row in the table above.
    for (const Sent& s : diff(current, stored))
        got_ids.push_back(s.id);
    EXPECT_EQ(got_ids, want_ids);
}

// ---- The emitters' bytes

class Collector : public SessionStream {
  public:
    // Appends the bytes as they arrive and ignores the last two arguments, so a token sent in
    // several pieces gives the same result as one sent whole.
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override
    {
        got.insert(got.end(), bytes, bytes + count);
    }
    // Grows over the life of a test and is never cleared, so a later comparison covers all that
    // was sent since the start.
    std::vector<uint8_t> got;
};

class VariantDiffTokens : public testing::Test {
  protected:
    void SetUp() override
    {
        // The session list and both recording states are program-wide, so they are reset before
        // each test; otherwise sessions left by another test could receive tokens too.
        session_list_reset();
        recording_state() = RecordingState{};
        net_recording_state() = NetRecordingState{};
        session_ = session_open(kSessionNetworkStream, 0, 0, nullptr);
        ASSERT_NE(session_, nullptr);
        // The session only points at the fixture's collector. TearDown frees the session while the
        // collector still exists.
        session_->stream = &collector_;
        session_->flags = 0x0042;
    }
    void TearDown() override
    {
        // A linked session must leave the list before it is freed, or the list would keep a
        // pointer to released memory.
        if (linked_)
            list_unlink(&session_->links);
        session_free(session_);
    }
    // An edit that sends a 32-bit, a 16-bit and a one-word token.
    static void edit(BrushVariant& v)
    {
        // The fields are set in a different order from the one expected in want_, where the stroke
        // type comes first, as it does in the replay order.
        v.grain = 0.5f;
        v.stroke_type = kStrokeRake;
        v.diffuse_direction = 1.5f;
    }
    // Numbers are stored high byte first: a 16-bit token number, a 16-bit id, a 32-bit length and
    // the data. The length counts the 8 header bytes, so 2 bytes of data give 10 and 4 give 12. In
    // the first two tokens the id field names the parameter; the third is a command of its own, 1
    // x 256 + 64 = 320, with 0 there. Its data is the float's bit pattern, 0x3FC00000 for 1.5,
    // whereas 0.5 in token 5 is fixed point, 0x00008000.
    const std::vector<uint8_t> want_ = {
        0, 6,  0, 58, 0, 0, 0, 10, 0,    2,             // token 6, id 58, 2
        0, 5,  0, 1,  0, 0, 0, 12, 0,    0,    0x80, 0, // token 5, id 1, 0.5
        1, 64, 0, 0,  0, 0, 0, 12, 0x3F, 0xC0, 0,    0, // token 320, 1.5f
    };
    Collector collector_;
    Session* session_ = nullptr;
    // Set by a test that puts the session in the global list, and tells TearDown to take it out
    // again.
    bool linked_ = false;
};

TEST_F(VariantDiffTokens, TheSessionEmittersWriteIntoTheGivenSession)
{
    const BrushVariant stored = stored_brush();
    BrushVariant current = stored;
    edit(current);
    // The session is not in the session list here, so the bytes can reach the collector only
    // through the session argument.
    emit_variant_differences(current, session_, stored, kSessionDiffEmitters);
    EXPECT_EQ(collector_.got, want_);
    // Without a session they write nothing anywhere.
    emit_variant_differences(current, nullptr, stored, kSessionDiffEmitters);
    // The collector still holds the first run's bytes, so equality with the same expected bytes
    // shows that the second run added none.
    EXPECT_EQ(collector_.got, want_);
}

TEST_F(VariantDiffTokens, TheRecordingEmittersWriteIntoEveryRecordingSession)
{
    // Puts the session at the end of the global list. The recording emitters get a null session
    // below and must find their targets through this list.
    list_insert_after(session_list()->previous, &session_->links);
    // Set straight after linking, so that TearDown unlinks the session even when a check below
    // fails.
    linked_ = true;
    const BrushVariant stored = stored_brush();
    BrushVariant current = stored;
    edit(current);
    emit_variant_differences(current, nullptr, stored, kRecordingDiffEmitters);
    EXPECT_EQ(collector_.got, want_);
}

} // namespace
