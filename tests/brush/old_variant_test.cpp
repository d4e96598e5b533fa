// The old fixed-layout variant record: refusals, the field copy, every step
// of the version upgrade, the checks every variant gets and the ranges a
// converted record keeps.
#include "brush/old_variant.h"

#include "brush/dab_builder.h"
#include "tests/brush/old_variant_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace old_variant_test {

using old_variant_fixture::OldRecord;
using old_variant_fixture::OldRecordBuilder;
using old_variant_fixture::typical_old_builder;
using old_variant_fixture::typical_old_record;

// Converts old 452-byte records with variant_from_old_record and checks the resulting variant, and
// calls upgrade_variant_record directly where a test needs to set variant fields itself. Most
// tests take the typical record, change a field or two through the builder and pass the bytes to
// convert, which writes over a patterned variant so that untouched fields can be recognised.
// Refusal tests call the conversion themselves, because convert expects success. The expected
// values depend on the record's version, as the upgrade steps apply only below certain versions
// and the range checks come on top. kName is a counted string whose first byte, 7, is its length.
const uint8_t kName[] = "\x07Old Oil";

// A variant with a distinct byte everywhere, so that what a conversion
// leaves alone can be told from what it writes.
BrushVariant patterned_variant()
{
    uint8_t bytes[kVariantRecordBytes];
    // The multiplier is odd, so the bytes repeat only after 256 positions and a field moved by a
    // few bytes does not match by chance.
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = uint8_t(i * 13 + 1);
    BrushVariant v;
    EXPECT_TRUE(read_variant_record(bytes, v));
    return v;
}

// A refused record fails the test here but still returns the patterned variant, since a function
// with a result cannot use ASSERT.
BrushVariant convert(const OldRecord& record)
{
    BrushVariant v = patterned_variant();
    EXPECT_TRUE(variant_from_old_record(v, record, kName));
    return v;
}

// Compares bytes because the pattern may form NaN floats, and those would differ from themselves
// under ==.
bool same_record(const BrushVariant& a, const BrushVariant& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// ---- Refusals

TEST(OldVariantRecord, WrongSizesAndOverlongNamesAreRefusedAndLeaveTheVariantAlone)
{
    const OldRecord good = typical_old_record(6);
    // Offset 0 can stand for "no name changed" because the dab flags are stored there, not a name.
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t name_offset; // 0: no name changed
        uint8_t name_length;
    };
    const Case cases[] = {
        {"empty", 0, 0, 0},
        {"one short", 451, 0, 0},
        {"one long", 453, 0, 0},
        {"floater name of 32", 452, kOldRecordPluginFloaterNameOffset, 32},
        {"brush name of 32", 452, kOldRecordPluginBrushNameOffset, 32},
        {"brush name of 255", 452, kOldRecordPluginBrushNameOffset, 255},
    };
    for (const Case& c : cases) {
        // Larger than a record so that the case of 453 bytes still views memory inside the array;
        // the span's size is what makes a case too short or too long.
        uint8_t bytes[460] = {};
        std::memcpy(bytes, good.data(), good.size());
        // A name field has 32 bytes, one for the count and 31 for characters, so 32 is the first
        // length that cannot fit.
        if (c.name_offset != 0)
            bytes[c.name_offset] = c.name_length;
        const BrushVariant before = patterned_variant();
        BrushVariant v = before;
        EXPECT_FALSE(variant_from_old_record(v, std::span<const uint8_t>(bytes, c.size), kName)) << c.what;
        EXPECT_TRUE(same_record(v, before)) << c.what;
    }
}

TEST(OldVariantRecord, NamesOf31CharactersAreTaken)
{
    // Each name is 26 letters and 5 digits, which with its count byte fills the 32-byte field
    // exactly. This is the accepted side of the limit tested above.
    OldRecordBuilder b = typical_old_builder(6);
    b.name(kOldRecordPluginBrushNameOffset, "abcdefghijklmnopqrstuvwxyz01234");
    b.name(kOldRecordPluginFloaterNameOffset, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    const BrushVariant v = convert(b.bytes());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.identifier + 1), v.identifier[0]),
              "abcdefghijklmnopqrstuvwxyz01234");
    EXPECT_EQ(v.pf_identifier[0], 31);
}

TEST(OldVariantRecord, NonFiniteRealsAreRefused)
{
    // Covers reals from different parts of the record: radius, grain, opacity, direction and
    // bristle scale. Version 6 is needed, because older records hold 16.16 words, which have no
    // pattern for NaN or infinity.
    for (std::size_t offset : {6u, 120u, 182u, 110u, 210u}) {
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
            OldRecordBuilder b = typical_old_builder(6);
            b.real(offset, bad);
            const BrushVariant before = patterned_variant();
            // The copy must come back unchanged even when the bad real lies late in the record, so
            // a conversion may not leave a half-written variant behind.
            BrushVariant v = before;
            EXPECT_FALSE(variant_from_old_record(v, b.bytes(), kName)) << offset;
            EXPECT_TRUE(same_record(v, before)) << offset;
        }
    }
}

// ---- The field copy

TEST(OldVariantRecord, AVersion6RecordKeepsItsFloatsBitForBit)
{
    // The wanted values are exact in binary and inside their ranges, so neither rounding nor
    // clamping may change a bit. At version 6 the smallest radius is already stored as a fraction
    // and is not divided by the radius again.
    const BrushVariant v = convert(typical_old_record(6));
    EXPECT_EQ(v.version_number, 6);
    EXPECT_EQ(std::bit_cast<uint32_t>(v.min_radius_fraction), std::bit_cast<uint32_t>(0.25f));
    const struct {
        float got;
        float want;
    } reals[] = {
        {v.radius, 20.0f},       {v.radius_log, 1.25f},
        {v.base_angle, 0.5f},    {v.thinness, 0.75f},
        {v.spread, 0.5f},        {v.flow, 250.0f},
        {v.min_flow, 0.125f},    {v.mouse_pressure, 0.75f},
        {v.mouse_tilt, 0.25f},   {v.mouse_bearing, 0.0625f},
        {v.mouse_wheel, 0.5f},   {v.feature_size, 0.375f},
        {v.damping, 0.625f},     {v.delta_angle, 0.5f},
        {v.min_angle, 0.25f},    {v.factor, 0.375f},
        {v.rand_rad, 0.625f},    {v.speckle_scale, 3.0f},
        {v.scale_size, 0.125f},  {v.direction, 0.5f},
        {v.grain, 0.75f},        {v.advance, 0.25f},
        {v.min_advance, 2.0f},   {v.jitter, 1.5f},
        {v.smoothing, 0.5f},     {v.depth, 2.0f},
        {v.opacity, 0.5f},       {v.wet_fringe, 0.25f},
        {v.contact_angle, 1.0f}, {v.bristle_scale, 2.5f},
        {v.turn, 0.5f},          {v.resat_taper_dist, 4.0f},
        {v.plow, 0.25f},
    };
    for (const auto& r : reals)
        EXPECT_EQ(std::bit_cast<uint32_t>(r.got), std::bit_cast<uint32_t>(r.want)) << r.want;
    // It gains the liquid-ink and water-colour defaults and both save bits.
    EXPECT_EQ(v.liquid_ink_type, kInkPlusColor);
    // The values from here on are not read from the record but added by the upgrade, over whatever
    // the patterned variant held. They are decimals without an exact binary form, hence the
    // tolerant comparison.
    EXPECT_FLOAT_EQ(v.volume, 1.2f);
    EXPECT_FLOAT_EQ(v.smoothness, 1.42f);
    EXPECT_FLOAT_EQ(v.bristle_fraction, 0.42f);
    EXPECT_FLOAT_EQ(v.wetness, 38.0f);
    EXPECT_FLOAT_EQ(v.dry_rate, 0.03f);
    EXPECT_FLOAT_EQ(v.evaporation_threshold, 0.53f);
    EXPECT_FLOAT_EQ(v.diffusion_amount, 0.87f);
    EXPECT_FLOAT_EQ(v.capillary_factor, 0.005f);
    EXPECT_FLOAT_EQ(v.diffuse_direction, 4.712389f);
    EXPECT_EQ(v.diffuse_accurate, 1);
    EXPECT_EQ(v.dab_flags & 0x60u, 0x60u);
}

TEST(OldVariantRecord, WordsBytesAndFlagsGoToTheirFields)
{
    // Changes the typical record where sign or nonzero handling matters, with values whose top bit
    // is set or that are neither 0 nor 1.
    OldRecordBuilder b = typical_old_builder(6);
    b.i16(0, int16_t(0x8002));   // dab flags, sign-extended
    b.i16(118, int16_t(0x8001)); // behaviour flags, sign-extended
    b.u8(160, 0xFF);             // brush source -1
    b.u8(174, 0xFE);             // colour variability -2
    b.i16(170, 5);               // multi-stroke flag
    b.i16(196, -1);              // tapering
    b.i16(450, int16_t(0x8000)); // pen-control flags, sign-extended
    // The pattern is the same on each call, so this equals the variant that convert starts from
    // and can serve to check the bytes it leaves alone.
    const BrushVariant before = patterned_variant();
    const BrushVariant v = convert(b.bytes());

    // 0x8002 widens to 0xFFFF8002, and the save bits 0x60 make it 0xFFFF8062.
    EXPECT_EQ(v.dab_flags, 0xFFFF8062u); // with both save bits of version 6
    // The two invert bits are not in the stored flag word 0x8001; the conversion merges them in
    // from a separate byte of the record.
    EXPECT_EQ(v.behavior_flags, 0xFFFF8001u | kBehaviorDepthInvert | kBehaviorRank2Invert);
    EXPECT_EQ(v.pen_control_flags, 0xFFFF8000u);
    EXPECT_EQ(v.brush_source, -1);
    EXPECT_EQ(v.color_variability_type, -2);
    // A stored flag counts as set when it is nonzero: the 5 here and the -1 of the tapering both
    // become 1.
    EXPECT_EQ(v.jitter_strokes, 1);
    EXPECT_EQ(v.tapering_resat, 1);
    EXPECT_EQ(v.clone_sample, 1);
    EXPECT_EQ(v.profile, 2);
    EXPECT_EQ(v.brush_control_flags, 0x80004000u);
    EXPECT_EQ(v.brush_control_flags2, 0x40000100u);
    EXPECT_EQ(v.ncubicintermediates, 4);
    EXPECT_EQ(v.pen_type, 3);
    EXPECT_EQ(v.clone_jitter_amount, 12);
    EXPECT_EQ(v.clone_jitter_time_threshold, 3);
    EXPECT_EQ(v.njitter, 7);
    EXPECT_EQ(v.post_diffuse, 6);
    EXPECT_EQ(v.pressure_radius, 1);
    EXPECT_EQ(v.z_drawing_type, 2);
    EXPECT_EQ(v.z_drawing_mask, 3);
    EXPECT_EQ(v.clone_type, 2);
    EXPECT_EQ(v.clone_flags, 3);
    // The resaturation word is stored inverted: 65535 - 16384 = 49151, and 49151 / 65536 is just
    // under 0.75. The bleed word is taken as it is, so 0x8000 gives 0.5.
    EXPECT_FLOAT_EQ(v.resat, float(65535 - 0x4000) / 65536.0f);
    EXPECT_FLOAT_EQ(v.bleed, 0.5f);
    // Sources as stored (all within their ranges here).
    EXPECT_EQ(v.feature_size_animator, 2);
    EXPECT_EQ(v.radius_animator, 4);
    EXPECT_EQ(v.flow_animator, 3);
    EXPECT_EQ(v.jitter_animator, 6);
    EXPECT_EQ(v.grain_animator, 5);
    EXPECT_EQ(v.rank2_animator, 10);
    EXPECT_EQ(v.rank3_animator, 9);
    // The colour variability comes from the 16.16 words, not the reals at 138.
    EXPECT_FLOAT_EQ(v.h_jitter, 0.25f);
    EXPECT_FLOAT_EQ(v.s_jitter, 0.125f);
    EXPECT_FLOAT_EQ(v.v_jitter, 0.0625f);
    // Plug-in blocks: name, type and 32 bytes; the last 12 private bytes kept.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.identifier + 1), v.identifier[0]), "Brush Two");
    EXPECT_EQ(v.res_type, 0x42525332u);
    EXPECT_EQ(v.pf_res_type, 0x464C5431u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(v.private_data[i], 0x10 + i);
        EXPECT_EQ(v.pf_private_data[i], 0xA0 + i);
    }
    EXPECT_EQ(std::memcmp(v.private_data + 32, before.private_data + 32, 12), 0);
    EXPECT_EQ(std::memcmp(v.pf_private_data + 32, before.pf_private_data + 32, 12), 0);
    // The name comes from the caller.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.variant_name + 1), v.variant_name[0]), "Old Oil");
}

TEST(OldVariantRecord, TheVariantNameIsCutTo63CharactersAndANullNameIsEmpty)
{
    // Only the count and 200 characters are filled in, as the count limits what may be read.
    uint8_t long_name[256];
    long_name[0] = 200;
    std::memset(long_name + 1, 'x', 200);
    BrushVariant v = patterned_variant();
    ASSERT_TRUE(variant_from_old_record(v, typical_old_record(6), long_name));
    // The count byte and 63 characters end at index 63, which is why the check below looks at that
    // last position.
    EXPECT_EQ(v.variant_name[0], 63);
    EXPECT_EQ(v.variant_name[63], 'x');
    // Converts into the variant that still holds the long name, so the loop below shows that the
    // whole field is cleared and not just its count.
    ASSERT_TRUE(variant_from_old_record(v, typical_old_record(6), nullptr));
    for (uint8_t byte : v.variant_name)
        EXPECT_EQ(byte, 0);
}

TEST(OldVariantRecord, RealsBelowVersion6Are16Dot16)
{
    // Starts from an empty record, not the typical one, so these four words are its only data
    // besides the version.
    OldRecordBuilder b(5);
    // The upper 16 bits are the whole part: 0x0014 is 20 and 0x8000 / 65536 is 0.5. The smallest
    // radius is likewise 5 + 0x2000 / 65536 = 5.125, and the fraction is 5.125 / 20.5 = 0.25.
    b.u32(6, 0x00148000u);   // radius 20.5
    b.u32(2, 0x00052000u);   // smallest radius 5.125
    b.u32(120, 0x0000C000u); // grain 0.75
    b.u32(82, 0x00004000u);  // thickness 0.25
    const BrushVariant v = convert(b.bytes());
    EXPECT_FLOAT_EQ(v.radius, 20.5f);
    EXPECT_FLOAT_EQ(v.min_radius_fraction, 5.125f / 20.5f);
    EXPECT_FLOAT_EQ(v.grain, 0.75f);
    EXPECT_FLOAT_EQ(v.factor, 0.25f);
}

TEST(OldVariantRecord, TheBuiltDabTableIsTheSameAfterAConversion)
{
    // The table is global, so it is copied first and put back at the end.
    const DabTable saved = current_dab_table;
    current_dab_table.set_count = 6;
    current_dab_table.size_steps = 3;
    current_dab_table.angle_steps = 2;
    const DabTable before = current_dab_table;
    OldRecordBuilder b = typical_old_builder(3);
    // These words differ from the 6, 3 and 2 set above, so copying them from the record into the
    // table would be noticed.
    b.i16(56, 9);
    b.u32(58, 0xDEADBEEFu);
    b.i16(62, 4);
    b.i16(64, 5);
    BrushVariant v = patterned_variant();
    ASSERT_TRUE(variant_from_old_record(v, b.bytes(), kName));
    EXPECT_EQ(current_dab_table.sets, before.sets);
    EXPECT_EQ(current_dab_table.set_count, before.set_count);
    EXPECT_EQ(current_dab_table.size_steps, before.size_steps);
    EXPECT_EQ(current_dab_table.angle_steps, before.angle_steps);
    current_dab_table = saved;
}

// ---- The upgrade ladder

TEST(OldVariantUpgrade, Version0MethodsAreRenumbered)
{
    struct Case {
        int16_t method;
        bool grain;
        int16_t want;
    };
    // The grain flag chooses between two mappings: 1 becomes 2 without it and 5 with it. A number
    // may be mapped only once, or 1 would go on through 2 to 3.
    const Case cases[] = {
        {3, false, 1}, {3, true, 9}, {1, false, 2}, {2, false, 3}, {4, false, 1}, {5, false, 5},
        {6, false, 6}, {1, true, 5}, {2, true, 6},  {4, true, 8},  {5, true, 9},  {11, false, 11},
    };
    for (const Case& c : cases) {
        OldRecordBuilder b = typical_old_builder(0);
        b.i16(116, c.method);
        // Replaces the whole flag word, so grain is the only behaviour bit that can influence the
        // result.
        b.i16(118, c.grain ? int16_t(kBehaviorGrain) : int16_t(0));
        const BrushVariant v = convert(b.bytes());
        EXPECT_EQ(v.pen_type, c.want) << c.method << (c.grain ? " with grain" : "");
        EXPECT_EQ(v.version_number, 6);
    }
    // From version 1 on the method is kept.
    EXPECT_EQ(convert(typical_old_record(1)).pen_type, 3);
}

TEST(OldVariantUpgrade, BelowVersion3OpacityIsTheGrain)
{
    for (int16_t version = 0; version <= 7; ++version) {
        const BrushVariant v = convert(typical_old_record(version));
        // Below version 3 both the grain value 0.75 and its source stand in for opacity. The
        // source 5 then moves up once to 6. From version 3 on the record's own opacity source 2 is
        // used, which lies below the shifted numbers.
        const bool old = version < 3;
        EXPECT_FLOAT_EQ(v.opacity, old ? 0.75f : 0.5f) << version;
        // The grain source 5 moved past the Wheel source below version 6.
        EXPECT_EQ(v.opacity_animator, old ? 6 : 2) << version;
    }
}

TEST(OldVariantUpgrade, AZeroThicknessGetsTheBristleDefaults)
{
    OldRecordBuilder b = typical_old_builder(7);
    // The other three bristle values in the typical record are not zero, yet they are replaced
    // too: a zero thickness resets the group as a whole. Version 7 shows that this does not depend
    // on the old upgrade steps.
    b.real(82, 0);
    const BrushVariant v = convert(b.bytes());
    EXPECT_FLOAT_EQ(v.factor, 0.25f);
    EXPECT_FLOAT_EQ(v.rand_rad, 0.5f);
    EXPECT_FLOAT_EQ(v.speckle_scale, 5.0f);
    EXPECT_FLOAT_EQ(v.scale_size, 0);
}

TEST(OldVariantUpgrade, BelowVersion5TheStrokeTypeComesFromTheOldFlags)
{
    struct Case {
        int16_t dab_flags;
        int16_t behavior;
        int16_t multi;
        int16_t want;
    };
    // Lists the flags in order of precedence. The first row sets all three and the dab flag wins,
    // the next drops that flag and the bristle model wins over multi-stroke, and with nothing set
    // the stroke is single.
    const Case cases[] = {
        {0x10, kBehaviorBristleModel, 1, kStrokeImageHose},
        {0, kBehaviorBristleModel, 1, kStrokeRake},
        {0, 0, 1, kStrokeMulti},
        {0, 0, 0, kStrokeSingle},
    };
    // Version 4 is the last one the rule applies to; version 5, checked below, is the first to
    // keep its stored values.
    for (int16_t version : {int16_t(1), int16_t(4)}) {
        for (const Case& c : cases) {
            OldRecordBuilder b = typical_old_builder(version);
            b.i16(0, c.dab_flags);
            b.i16(118, c.behavior);
            b.i16(170, c.multi);
            b.i16(224, kStrokeRake); // the stored type is replaced
            const BrushVariant v = convert(b.bytes());
            EXPECT_EQ(v.stroke_type, c.want) << version << " " << c.dab_flags << " " << c.behavior;
            // The typical record stores clone type 2, so the 0 is a reset and not a copy.
            EXPECT_EQ(v.clone_type, 0);
        }
    }
    // From version 5 on both are kept.
    OldRecordBuilder b = typical_old_builder(5);
    b.i16(224, kStrokeRake);
    const BrushVariant v = convert(b.bytes());
    EXPECT_EQ(v.stroke_type, kStrokeRake);
    EXPECT_EQ(v.clone_type, 2);
}

// Before version 6 the smallest radius is a length: 5 / 20 gives 0.25, and the radius itself stays
// 20.
TEST(OldVariantUpgrade, Version5RadiusAndSmallestRadiusBecomeAFraction)
{
    const BrushVariant v = convert(typical_old_record(5));
    EXPECT_FLOAT_EQ(v.radius, 20.0f);
    EXPECT_FLOAT_EQ(v.min_radius_fraction, 0.25f);
    EXPECT_EQ(v.version_number, 6);
}

TEST(OldVariantUpgrade, BelowVersion6TheNewerFieldsTakeTheirStandardValues)
{
    OldRecordBuilder b = typical_old_builder(5);
    // Sets both save bits and nearly all behaviour bits on purpose, to show which ones the upgrade
    // removes. Of the dab flags only the pen-speckle bit remains, and that bit also selects the
    // dab type.
    b.i16(0, int16_t(0x60 | kDabFlagPenSpeckle));
    b.i16(118, int16_t(0x7FFF));
    const BrushVariant v = convert(b.bytes());
    // The mask keeps bits 0, 1, 2, 4 and 5 of 0x7FFF. It also has to act after the invert bits are
    // merged in, or they would survive.
    EXPECT_EQ(v.behavior_flags, 0x37u); // the invert bits of byte 200 go too
    EXPECT_EQ(v.dab_flags, uint32_t(kDabFlagPenSpeckle));
    EXPECT_EQ(v.dab_type, kDabStaticBristle);
    EXPECT_EQ(v.feature_size_animator, kExpressionNone);
    EXPECT_EQ(v.flow_animator, kExpressionNone);
    // The typical builder leaves these newer reals at zero below version 6, so the values come
    // from the upgrade.
    EXPECT_FLOAT_EQ(v.spread, 0.68f);
    EXPECT_FLOAT_EQ(v.flow, 400.0f);
    EXPECT_FLOAT_EQ(v.min_flow, 0);
    EXPECT_FLOAT_EQ(v.mouse_pressure, 1.0f);
    EXPECT_FLOAT_EQ(v.mouse_tilt, 0);
    EXPECT_FLOAT_EQ(v.mouse_bearing, 0);
    EXPECT_FLOAT_EQ(v.mouse_wheel, 1.0f);
    EXPECT_FLOAT_EQ(v.feature_size, 1.0f);
    EXPECT_FLOAT_EQ(v.damping, 0.5f);
    // The record does hold nonzero data for several of the following fields, such as brush source
    // 1, ncubicintermediates 4 and direction 0.5. Below version 6 it is discarded in favour of the
    // standard values.
    EXPECT_EQ(v.brush_source, 0);
    EXPECT_EQ(v.color_variability_type, 0);
    EXPECT_EQ(v.continuous_time_deposition, 0);
    EXPECT_EQ(v.ncubicintermediates, 0);
    EXPECT_FLOAT_EQ(v.direction, 0);
    EXPECT_FLOAT_EQ(v.direction_size, 0);
    EXPECT_FLOAT_EQ(v.smoothing, 1.0f);
    EXPECT_FLOAT_EQ(v.depth, 1.0f);
    EXPECT_FLOAT_EQ(v.plow, 1.0f);
    EXPECT_EQ(v.z_drawing_type, 1);
    EXPECT_EQ(v.z_drawing_mask, 1);
    // Sources from 5 on move up by one: 4 stays, 5 becomes 6, 6 becomes 7.
    EXPECT_EQ(v.radius_animator, 4);
    EXPECT_EQ(v.grain_animator, 6);
    EXPECT_EQ(v.jitter_animator, 7);
    EXPECT_EQ(v.graduation_animator, 4);
    // The upper sources follow the same shift: 7 becomes 8, 8 becomes 9 and 9 becomes 10, which is
    // still a valid rank source.
    EXPECT_EQ(v.bleed_animator, 8);
    EXPECT_EQ(v.resat_animator, 9);
    EXPECT_EQ(v.rank3_animator, 10);
    EXPECT_EQ(v.rank2_animator, 1); // 10 became 11, outside the ranks: None
}

TEST(OldVariantUpgrade, BelowVersion6TheDabTypeComesFromTheDabFlags)
{
    struct Case {
        int16_t flags;
        int32_t want;
    };
    // Ordered by precedence: single pixel wins over pen speckle, pen speckle over pen picture, and
    // no flag at all gives the circular dab.
    const Case cases[] = {
        {kDabFlagSinglePixel | kDabFlagPenSpeckle, kDabSinglePixel},
        {kDabFlagPenSpeckle | kDabFlagPenPicture, kDabStaticBristle},
        {kDabFlagPenPicture, kDabCaptured},
        {0, kDabCircular},
    };
    for (const Case& c : cases) {
        OldRecordBuilder b = typical_old_builder(2);
        b.i16(0, c.flags);
        b.i16(106, kDabFlat); // the stored type is replaced
        EXPECT_EQ(convert(b.bytes()).dab_type, c.want) << c.flags;
    }
    // Version 6 is the first to trust the stored type, so the same kDabFlat now comes through.
    OldRecordBuilder b = typical_old_builder(6);
    b.i16(106, kDabFlat);
    EXPECT_EQ(convert(b.bytes()).dab_type, kDabFlat);
}

TEST(OldVariantUpgrade, BelowVersion7TheWetMethodsMoveAndTheVolumeSourceShifts)
{
    // 22 to 24 each move up by 13. 21 and 25 are the neighbours on either side and must stay.
    const int16_t methods[][2] = {{22, 35}, {23, 36}, {24, 37}, {21, 21}, {25, 25}};
    for (const auto& [method, want] : methods) {
        OldRecordBuilder b = typical_old_builder(6);
        b.i16(116, method);
        EXPECT_EQ(convert(b.bytes()).pen_type, want) << method;
        // The same number at version 7 already has its newer meaning and must not be moved.
        OldRecordBuilder b7 = typical_old_builder(7);
        b7.i16(116, method);
        EXPECT_EQ(convert(b7.bytes()).pen_type, method) << method;
    }
    BrushVariant v;
    v.version_number = 6;
    // A nonzero thickness keeps the bristle defaults out of this direct call, which is here for
    // the volume source alone.
    v.factor = 1;
    v.volume_animator = 5;
    upgrade_variant_record(v);
    EXPECT_EQ(v.volume_animator, 6);
}

TEST(OldVariantUpgrade, AVersion7RecordStays7AndKeepsTheVariantsWaterColourFields)
{
    const BrushVariant before = patterned_variant();
    const BrushVariant v = convert(typical_old_record(7));
    EXPECT_EQ(v.version_number, 7);
    // Compared as bits because the patterned float need not be an ordinary number. The field keeps
    // its old content since the water-colour defaults belong to the step for records below version
    // 7.
    EXPECT_EQ(std::bit_cast<uint32_t>(v.wetness), std::bit_cast<uint32_t>(before.wetness));
    EXPECT_EQ(v.liquid_ink_type, before.liquid_ink_type);
    // The typical record's dab flags are zero and replace the pattern, and version 7 does not gain
    // the save bits that version 6 gets.
    EXPECT_EQ(v.dab_flags & 0x60u, 0u);
    // Every direction float takes the old direction.
    for (float direction :
         {v.direction_angle, v.direction_bleed, v.direction_color, v.direction_depth, v.direction_feature,
          v.direction_flow, v.direction_grain, v.direction_jitter, v.direction_opacity, v.direction_rank,
          v.direction_resaturation, v.direction_size, v.direction_volume})
        EXPECT_FLOAT_EQ(direction, 0.5f);
}

TEST(OldVariantUpgrade, EveryVersionEndsAt6OrStaysAt7)
{
    // The steps for records below version 7 run, but the resulting number is still 6, so a
    // converted version 6 record cannot be told from an upgraded older one by its number.
    for (int16_t version = 0; version <= 7; ++version)
        EXPECT_EQ(convert(typical_old_record(version)).version_number, version == 7 ? 7 : 6) << version;
}

// A single bad value resets the whole group. The typical record holds smoothing 0.5, depth 2, plow
// 0.25 and drawing values 2 and 3, none of which equals its reset value of 1, so each reset shows.
TEST(OldVariantUpgrade, ImpastoFieldsOutOfRangeAreAllReset)
{
    struct Case {
        std::size_t offset;
        float value;
    };
    const Case cases[] = {{166, 5.0f}, {162, 2.5f}, {426, 1.5f}, {166, -0.5f}};
    for (const Case& c : cases) {
        OldRecordBuilder b = typical_old_builder(6);
        b.real(c.offset, c.value);
        const BrushVariant v = convert(b.bytes());
        EXPECT_FLOAT_EQ(v.smoothing, 1.0f) << c.offset;
        EXPECT_FLOAT_EQ(v.depth, 1.0f) << c.offset;
        EXPECT_FLOAT_EQ(v.plow, 1.0f) << c.offset;
        EXPECT_EQ(v.z_drawing_type, 1) << c.offset;
        EXPECT_EQ(v.z_drawing_mask, 1) << c.offset;
    }
    // The impasto method takes part in the same check: 0 and 6 are refused, whereas the typical
    // record's 2 is kept in the earlier tests.
    for (uint8_t method : {uint8_t(0), uint8_t(6)}) {
        OldRecordBuilder b = typical_old_builder(6);
        b.u8(188, method);
        const BrushVariant v = convert(b.bytes());
        EXPECT_EQ(v.z_drawing_mask, 1) << int(method);
        EXPECT_FLOAT_EQ(v.depth, 1.0f) << int(method);
    }
}

TEST(OldVariantUpgrade, SourcesOutOfRangeBecomeNone)
{
    BrushVariant v;
    // Above the versions the upgrade steps handle, so only the checks applied to every variant can
    // change the fields below.
    v.version_number = 8;
    // Thickness and the impasto fields are given acceptable values, so that those two repairs stay
    // out of the way and the depth check at the end means something.
    v.factor = 0.5f;
    v.smoothing = v.depth = v.plow = 0.5f;
    v.z_drawing_type = 2;
    v.graduation_animator = 0;
    // The upper limit depends on the field: 10 is refused for the angle source but accepted for a
    // rank source, where 11 is the first one refused. The lower limit is 1, so 0 also becomes 1.
    v.angle_animator = 10;
    v.bleed_animator = 9;
    v.resat_animator = 1;
    v.feature_size_animator = 200;
    v.flow_animator = 3;
    v.depth_animator = 12;
    v.rank1_animator = 10;
    v.rank2_animator = 11;
    v.rank3_animator = 0;
    v.radius_animator = 0; // not checked
    upgrade_variant_record(v);
    EXPECT_EQ(v.graduation_animator, 1);
    EXPECT_EQ(v.angle_animator, 1);
    EXPECT_EQ(v.bleed_animator, 9);
    EXPECT_EQ(v.resat_animator, 1);
    EXPECT_EQ(v.feature_size_animator, 1);
    EXPECT_EQ(v.flow_animator, 3);
    EXPECT_EQ(v.depth_animator, 1);
    EXPECT_EQ(v.rank1_animator, 10);
    EXPECT_EQ(v.rank2_animator, 1);
    EXPECT_EQ(v.rank3_animator, 1);
    EXPECT_EQ(v.radius_animator, 0);
    EXPECT_EQ(v.version_number, 8);
    EXPECT_FLOAT_EQ(v.depth, 0.5f); // impasto fields in range are kept
}

// ---- Ranges

TEST(OldVariantRecord, RealsOutsideTheirSliderRangesAreClamped)
{
    struct Case {
        std::size_t offset;
        float stored;
        // A pointer to member lets each row name the field it expects to change.
        float BrushVariant::*field;
        float want;
    };
    // Stored values are either past the upper end, such as radius 1000 cut to 750, or below the
    // lower one, such as radius 0.25 raised to 1. Thinness and advance stop at 0.01, so they never
    // reach zero.
    const Case cases[] = {
        {6, 1000.0f, &BrushVariant::radius, 750.0f},
        {6, 0.25f, &BrushVariant::radius, 1.0f},
        {18, 0, &BrushVariant::thinness, 0.01f},
        {30, 5000.0f, &BrushVariant::flow, 1200.0f},
        {182, 2.0f, &BrushVariant::opacity, 1.0f},
        {120, -1.0f, &BrushVariant::grain, 0},
        {124, 0, &BrushVariant::advance, 0.01f},
        {132, 9.0f, &BrushVariant::jitter, 4.0f},
        {90, 40.0f, &BrushVariant::speckle_scale, 10.0f},
        {14, -0.5f, &BrushVariant::base_angle, 0},
        {74, 4.0f, &BrushVariant::delta_angle, 3.14159265f},
        {2, 1.5f, &BrushVariant::min_radius_fraction, 1.0f},
        {110, 2.0f, &BrushVariant::direction_size, 1.0f},
    };
    for (const Case& c : cases) {
        OldRecordBuilder b = typical_old_builder(6);
        b.real(c.offset, c.stored);
        EXPECT_FLOAT_EQ(convert(b.bytes()).*c.field, c.want) << c.offset << " " << c.stored;
    }
    // The colour variability words too.
    OldRecordBuilder b = typical_old_builder(4);
    // These words are 16.16 at every version, and the limit of 0.5 is applied after they are
    // decoded.
    b.fixed(230, 2.0f);
    EXPECT_FLOAT_EQ(convert(b.bytes()).h_jitter, 0.5f);
}

TEST(OldVariantRecord, AnOldRecordWithoutARadiusGetsNoInfiniteFraction)
{
    OldRecordBuilder b = typical_old_builder(4);
    // The smallest radius is still 5, so dividing by the stored radius would give infinity. The
    // fraction must be settled before the radius is clamped up to 1; otherwise 5 / 1 would be cut
    // to a fraction of 1 instead of 0.
    b.real(6, 0);
    const BrushVariant v = convert(b.bytes());
    EXPECT_FLOAT_EQ(v.min_radius_fraction, 0);
    EXPECT_FLOAT_EQ(v.radius, 1.0f);

    // Repeats the case on the upgrade alone, with no record and no later clamping to hide a bad
    // fraction. The radius is left as constructed.
    BrushVariant bare;
    bare.version_number = 5;
    bare.min_radius_fraction = 3;
    upgrade_variant_record(bare);
    EXPECT_FLOAT_EQ(bare.min_radius_fraction, 0);
}

} // namespace old_variant_test
