// The brush definition file: the writer's exact text, reading it back, the
// defaults of older files, the messages of damaged files and hostile input.
#include "brush/variant_xml.h"

#include "brush/variant_record.h"
#include "brush/variant_xml_numbers.h"

#include "platform/okt_resources.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_fstream.h"
#include "toolkit/qz_iostream.h"
#include "toolkit/qz_string.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// A stream that collects what is written.
class StringStream final : public TQZiostream {
  public:
    // The position is always the end of the text. Seeking, reading and putting back do nothing, so
    // the stream suits only code that writes straight through.
    int32_t Tell() override { return int32_t(text.size()); }
    void Seek(int32_t, int32_t) override {}
    void Read(void*, int32_t) override {}
    void PutBack(char) override {}
    void Write(const void* buffer, int32_t n) override
    {
        text.append(static_cast<const char*>(buffer), std::size_t(n));
    }
    std::string text;
};

// Keeps every problem a read reports.
class Problems final : public BrushFileReporter {
  public:
    void Report(const std::string& file_name, const BrushFileProblem& problem) override
    {
        // The two lists grow together: names[i] is the file name that came with list[i].
        names.push_back(file_name);
        list.push_back(problem);
    }
    // The messages of list 502, and 1000 + n for message n of list 504.
    std::vector<int> Messages() const
    {
        std::vector<int> out;
        // Both message lists count from low numbers, so the parser's are shifted: its message 7
        // becomes 1007 and cannot be taken for message 7 of the other list.
        for (const BrushFileProblem& p : list)
            out.push_back(p.list == kXmlParserMessagesList ? 1000 + p.message : p.message);
        return out;
    }
    std::vector<std::string> names;
    std::vector<BrushFileProblem> list;
};

// The field needs room for the text and its length byte, and nothing here checks that. Bytes
// behind the text keep their old values, which the sentinel test below depends on.
void set_counted(uint8_t* field, const char* text)
{
    field[0] = uint8_t(std::strlen(text));
    std::memcpy(field + 1, text, field[0]);
}

std::string counted(const uint8_t* field)
{
    return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

BrushVariant sample_variant()
{
    BrushVariant v;
    // The file says 8 all the same, so a test can tell that the record's number is not what gets
    // written.
    v.version_number = 3;
    set_counted(v.variant_name, "Soft Round 20");
    v.dab_type = kDabStaticBristle;
    v.dab_flags = kDabFlagSinglePixel | kDabFlagNewFormat | kDabFlagSaveRestoreMouseParams;
    v.brush_source = kBrushSourcePattern;
    // Written as "Plugin-2" and read back as 12, the base being 10.
    v.stroke_type = kStrokePluginBase + 2;
    v.pen_type = kMethodGrainBandpassOpacity;
    v.liquid_ink_type = kInkSoftenInkPlusColor;
    // kBehaviorVolumeInvert has no name in the file. It is missing from the expected text, and the
    // read-back test masks it out.
    v.behavior_flags = kBehaviorGrain | kBehaviorAngleInvert | kBehaviorRank3Invert | kBehaviorVolumeInvert;
    v.pen_control_flags = kPenControlCurrentVariant | kPenControlSaveColors | kPenControlPluginBrush;
    v.radius = 20.0f;
    v.min_radius_fraction = 0.25f;
    v.radius_log = 1.01f;
    // Angles are radians in the record and degrees in the file: 0.7853982 is written as 45.0 and
    // the 3.1415927 below as 180.0.
    v.base_angle = 0.7853982f;
    v.delta_angle = 0;
    v.min_angle = 3.1415927f;
    v.thinness = 1.0f;
    v.spread = 12.5f;
    v.feature_size = 3.0f;
    v.min_feature_size = 0.5f;
    v.profile = kProfileRounded;
    v.wet_fringe = 0.125f;
    v.rand_rad = 0.75f;
    v.speckle_scale = 100.0f;
    v.scale_size = 2.5f;
    v.random_size = 0.1f;
    v.bristle_fraction = 0.9f;
    v.bristle_random_size = 0.333f;
    v.opacity = 0.8f;
    v.grain = 0.55f;
    v.z_drawing_type = kDepthPenGrain;
    v.z_drawing_mask = kDrawToDepth | kDrawToColor;
    v.depth = 1.5f;
    v.smoothing = 0.2f;
    v.wet = 1;
    v.post_diffuse = -3;
    v.volume = 1.25f;
    v.wetness = 38.0f;
    v.dry_rate = 0.03f;
    v.evaporation_threshold = 0.53f;
    v.diffusion_amount = 0.87f;
    v.capillary_factor = 0.005f;
    v.diffuse_direction = 4.712389f;
    v.diffuse_accurate = 1;
    v.advance = 0.15f;
    v.min_advance = 1.0f;
    // Has no attribute in the written text, so reading gives the default 0 and not this 2.
    v.direction = 2.0f;
    v.flow = 25.0f;
    v.min_flow = 0.5f;
    v.ncubicintermediates = 3;
    v.njitter = 1;
    v.pressure_radius = 1;
    v.contact_angle = 1.0f;
    v.bristle_scale = 1.0f;
    v.color_variability_type = kColorVariabilityRGB;
    v.s_jitter = 0.05f;
    v.v_jitter = 0.125f;
    v.foreground_color = 0x00FF8000;
    v.background_color = 0x00FFFFFF;
    v.clone_jitter_time_threshold = 100;
    v.clone_type = kNormalClone1;
    v.clone_flags = kCloneObeySourceSelection | kClone4PtTiling;
    v.resat = 1.0f;
    v.resat_taper_dist = 100.0f;
    // Gives these thirteen sources the value written as "None". The angle and volume sources are
    // not in the list and are set below.
    for (uint8_t* source :
         {&v.radius_animator, &v.feature_size_animator, &v.flow_animator, &v.jitter_animator,
          &v.opacity_animator, &v.grain_animator, &v.graduation_animator, &v.bleed_animator,
          &v.resat_animator, &v.depth_animator, &v.rank1_animator, &v.rank2_animator, &v.rank3_animator})
        *source = kExpressionNone;
    // Has to follow the loop, which would otherwise set it back to none.
    v.radius_animator = kExpressionPressure;
    v.angle_animator = kExpressionAngle;
    v.volume_animator = 0; // no source: written as None
    v.direction_angle = 0.75f;
    v.mouse_pressure = 1.0f;
    // The pen-control flags above lack the plug-in floater flag, so these three fields are there
    // to be dropped by the writer.
    set_counted(v.pf_identifier, "Floater X");
    v.pf_res_type = 0x464C5452;
    v.pf_private_data[3] = 9;
    // Quotes, ampersand and angle brackets all need escaping inside an attribute. The resource
    // type below carries a quote for the same reason.
    set_counted(v.identifier, "My \"Brush\" & <co>");
    v.res_type = uint32_t('B') << 24 | uint32_t('R') << 16 | uint32_t('"') << 8 | uint32_t('s');
    for (int i = 0; i < 44; ++i)
        v.private_data[i] = uint8_t(i);
    v.brush_control_flags = kControlSpacingSize | kControlCopyCloneSel;
    // The bit 0x1 has no name, so it is lost on the way through the file.
    v.brush_control_flags2 = kControl2AirbrushFlow | kControl2FourPointCloning | 0x1;
    return v;
}

// Compared byte for byte, with tabs, one attribute per line and the closing bracket directly
// behind the last attribute. Flag names follow the order of the name tables, not the order in
// which the record's flags were combined. Names have to stay as spelt here: the reader takes
// "AitbrushFlow" and refuses "AirbrushFlow" with message 47.
const char kSampleText[] = R"XML(<?xml version="1.0"?>
<!-- Lumarti 8 Brush Definition -->
<lumarti-brush-definition>
	<format-control-parameters
		version-number="8"
		variant-name="Soft Round 20">
	</format-control-parameters>
	<brush-type-parameters
		dab-type="StaticBristle"
		dab-flags="SinglePixel|NewFormat|SaveRestoreMouseParams"
		brush-source="Pattern"
		stroke-type="Plugin-2"
		pen-type="GrainBandpassOpacity"
		liquid-ink-type="SoftenInkPlusColor"
		behavior-flags="Grain|AngleInvert|Rank3Invert"
		pen-control-flags="PluginBrush|SaveColors|CurrentVariant">
	</brush-type-parameters>
	<physical-brush-parameters
		radius="20.0"
		min-radius-fraction="0.25"
		radius-log="1.01"
		base-angle="45.0"
		delta-angle="0.0"
		min-angle="180.0"
		thinness="1.0"
		spread="12.5"
		feature-size="3.0"
		min-feature-size="0.5"
		profile="Rounded"
		wet-fringe="0.125"
		factor="0.0"
		rand-rad="0.75"
		speckle-scale="100.0"
		scale-size="2.5"
		random-size="0.1"
		bristle-fraction="0.9"
		bristle-random-size="0.333">
	</physical-brush-parameters>
	<dab-application-parameters
		opacity="0.8"
		grain="0.55"
		z-drawing-type="PenGrain"
		z-drawing-mask="DrawDepth|DrawColor"
		depth="1.5"
		smoothing="0.2"
		plow="0.0"
		wet="True"
		post-diffuse="-3"
		smoothness="0.0"
		volume="1.25"
		min-volume="0.0"
		random-volume="0.0"
		bristle-random-volume="0.0"
		wetness="38.0"
		pickup="0.0"
		dry-rate="0.03"
		evaporation-threshold="0.53"
		diffusion-amount="0.87"
		capillary-factor="0.005"
		grain-soak-in="0.0"
		diffuse-direction="270.0"
		diffuse-direction-amount="0.0"
		diffuse-accurate="True">
	</dab-application-parameters>
	<stroke-path-parameters
		advance="0.15"
		min-advance="1.0"
		continuous-time-deposition="False"
		flow="25.0"
		min-flow="0.5"
		jitter="0.0"
		damping="0.0"
		ncubicintermediates="3"
		jitter-strokes="False"
		njitter="1"
		pressure-radius="True"
		contact-angle="1.0"
		bristle-scale="1.0"
		turn="0.0">
	</stroke-path-parameters>
	<color-parameters
		color-variability-type="RGB"
		h-jitter="0.0"
		s-jitter="0.05"
		v-jitter="0.125"
		foreground-color="(255,128,0)"
		background-color="(255,255,255)">
	</color-parameters>
	<cloning-parameters
		clone-sample="False"
		clone-jitter-amount="0"
		clone-jitter-time-threshold="100"
		clone-type="NormalClone1"
		clone-flags="CloneObeySourceSelection|Clone4PtTiling">
	</cloning-parameters>
	<well-parameters
		resat="1.0"
		bleed="0.0"
		resat-taper-dist="100.0"
		tapering-resat="False">
	</well-parameters>
	<realtime-expression-parameters
		radius-animator="Pressure"
		angle-animator="Angle"
		feature-size-animator="None"
		flow-animator="None"
		jitter-animator="None"
		opacity-animator="None"
		grain-animator="None"
		graduation-animator="None"
		bleed-animator="None"
		resat-animator="None"
		depth-animator="None"
		rank1-animator="None"
		rank2-animator="None"
		rank3-animator="None"
		volume-animator="None"
		direction-angle="0.75"
		direction-bleed="0.0"
		direction-color="0.0"
		direction-depth="0.0"
		direction-feature="0.0"
		direction-flow="0.0"
		direction-grain="0.0"
		direction-jitter="0.0"
		direction-opacity="0.0"
		direction-rank="0.0"
		direction-resaturation="0.0"
		direction-size="0.0"
		direction-volume="0.0"
		mouse-pressure="1.0"
		mouse-tilt="0.0"
		mouse-bearing="0.0"
		mouse-wheel="0.0">
	</realtime-expression-parameters>
	<plugin-parameters
		pf-identifier=""
		pf-res-type="    "
		pf-private-data="0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
		identifier="My &quot;Brush&quot; &amp; &lt;co&gt;"
		res-type="BR&quot;s"
		private-data="000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F202122232425262728292A2B">
	</plugin-parameters>
	<interface-customization-parameters
		brush-control-flags="SpacingSize|CopyCloneSel"
		brush-control-flags2="4PointCloning|AitbrushFlow">
	</interface-customization-parameters>
</lumarti-brush-definition>
)XML";

// The record is taken by reference because the writer changes it: it clears the plug-in fields
// that do not apply. A caller that compares afterwards sees the record as it was written.
std::string write_text(BrushVariant& v)
{
    StringStream out;
    WriteXml(v, out);
    return out.text;
}

// The bytes are only viewed, so the text has to outlive the call. The file name serves just for
// the reports, where the message test looks for it.
bool read_text(const std::string& text, BrushVariant& v, Problems& problems)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return read_variant_xml_bytes(v, std::span<const uint8_t>(bytes, text.size()), "Sample.xml", problems);
}

// The text with its first occurrence of `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Only the first match is changed, which matters for names that contain each other. The text
    // 'private-data="00' is found inside pf-private-data, while the two tabs before "identifier="
    // make a search pass over pf-identifier.
    const std::size_t at = text.find(from);
    // EXPECT and not ASSERT, because an ASSERT cannot leave a function that returns a value. The
    // unchanged text goes back and the caller carries on with the failure noted.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Taken from the writer and not from the literal above. The two are the same as long as the golden
// test passes, so look there first when many read tests fail together.
std::string sample_text()
{
    BrushVariant v = sample_variant();
    return write_text(v);
}

TEST(VariantXmlWrite, GoldenText)
{
    BrushVariant v = sample_variant();
    EXPECT_EQ(write_text(v), kSampleText);
    // The writer drops the plug-in floater the flags do not ask for, in the record too.
    EXPECT_EQ(v.pf_identifier[0], 0);
    EXPECT_EQ(v.pf_res_type, 0u);
    EXPECT_EQ(v.pf_private_data[3], 0);
    // The plug-in brush flag is set and the dab type allows it, so this identifier is kept while
    // the floater's is cleared.
    EXPECT_EQ(counted(v.identifier), "My \"Brush\" & <co>");
}

TEST(VariantXmlWrite, DynamicDabDropsBothPlugins)
{
    BrushVariant v = sample_variant();
    // With this dab type the flags no longer count: both plug-in flags are set here, and still
    // both sets of fields are emptied.
    v.dab_type = kDabCamelHair;
    v.pen_control_flags |= kPenControlPluginFloater;
    const std::string text = write_text(v);
    // The tabs in front keep the search from being satisfied by pf-identifier, which is empty as
    // well.
    EXPECT_NE(text.find("\t\tidentifier=\"\"\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tres-type=\"    \"\n"), std::string::npos);
    EXPECT_EQ(v.identifier[0], 0);
    EXPECT_EQ(v.private_data[5], 0);
    EXPECT_EQ(v.pf_identifier[0], 0);
}

TEST(VariantXmlWrite, ValuesWithoutNames)
{
    struct Case {
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*set)(BrushVariant&);
        const char* line;
    };
    // Three things can happen to a number without a name. Plug-in numbers are written relative to
    // their base, so stroke 110 is 10 + 100 and method 107 is 100 + 7. An ink type of 0 and an
    // unknown expression source fall back to a name. The others give an empty text.
    const Case cases[] = {
        {[](BrushVariant& v) { v.dab_type = 23; }, "dab-type=\"\""},
        {[](BrushVariant& v) { v.brush_source = 6; }, "brush-source=\"\""},
        {[](BrushVariant& v) { v.stroke_type = 110; }, "stroke-type=\"Plugin-100\""},
        {[](BrushVariant& v) { v.pen_type = 107; }, "pen-type=\"Plugin-7\""},
        {[](BrushVariant& v) { v.pen_type = 5; }, "pen-type=\"Cover\""},
        {[](BrushVariant& v) { v.liquid_ink_type = 0; }, "liquid-ink-type=\"InkPlusColor\""},
        {[](BrushVariant& v) { v.profile = 7; }, "profile=\"\""},
        {[](BrushVariant& v) { v.clone_type = 9; }, "clone-type=\"\""},
        {[](BrushVariant& v) { v.radius_animator = 11; }, "radius-animator=\"None\""},
        {[](BrushVariant& v) { v.color_variability_type = -1; }, "color-variability-type=\"\""},
    };
    for (const Case& c : cases) {
        BrushVariant v = sample_variant();
        c.set(v);
        EXPECT_NE(write_text(v).find(std::string("\t\t") + c.line), std::string::npos) << c.line;
    }
}

TEST(VariantXmlWrite, DamagedRecordStaysWithinItsFields)
{
    BrushVariant v = sample_variant();
    // The field has 64 bytes including the length, so the writer has to stop at 63 characters
    // whatever the length byte says.
    v.variant_name[0] = 200; // longer than the field
    std::memset(v.variant_name + 1, 'a', 63);
    v.radius = std::nanf("");
    const std::string text = write_text(v);
    EXPECT_NE(text.find("variant-name=\"" + std::string(63, 'a') + "\""), std::string::npos);
    EXPECT_NE(text.find("radius=\"0.0\""), std::string::npos);
}

TEST(VariantXmlRead, SampleReadsBack)
{
    BrushVariant written = sample_variant();
    // Writing comes first and changes the record, so the comparisons below are against what the
    // file really holds.
    const std::string text = write_text(written);
    BrushVariant v;
    Problems problems;
    ASSERT_TRUE(read_text(text, v, problems));
    EXPECT_TRUE(problems.list.empty());

    // The 8 of the file, not the 3 the sample record started with.
    EXPECT_EQ(v.version_number, 8);
    EXPECT_EQ(counted(v.variant_name), "Soft Round 20");
    EXPECT_EQ(v.dab_type, kDabStaticBristle);
    EXPECT_EQ(v.dab_flags, written.dab_flags);
    EXPECT_EQ(v.stroke_type, 12);
    EXPECT_EQ(v.pen_type, kMethodGrainBandpassOpacity);
    EXPECT_EQ(v.liquid_ink_type, kInkSoftenInkPlusColor);
    EXPECT_EQ(v.behavior_flags, written.behavior_flags & ~uint32_t(kBehaviorVolumeInvert));
    EXPECT_EQ(v.pen_control_flags, written.pen_control_flags);
    EXPECT_FLOAT_EQ(v.radius, 20.0f);
    // The tolerance covers the way to degrees and back; the angles themselves lose nothing in
    // print, being 45.0 and 180.0 degrees.
    EXPECT_NEAR(v.base_angle, written.base_angle, 1e-5f);
    EXPECT_NEAR(v.min_angle, written.min_angle, 1e-5f);
    EXPECT_FLOAT_EQ(v.bristle_random_size, 0.333f);
    EXPECT_EQ(v.z_drawing_mask, kDrawToDepth | kDrawToColor);
    EXPECT_EQ(v.post_diffuse, -3);
    EXPECT_NEAR(v.diffuse_direction, 4.712389f, 1e-5f);
    EXPECT_EQ(v.direction, 0.0f) << "never written, so it comes back as its default";
    EXPECT_EQ(v.foreground_color, 0x00FF8000u);
    EXPECT_EQ(v.clone_flags, kCloneObeySourceSelection | kClone4PtTiling);
    EXPECT_FLOAT_EQ(v.resat_taper_dist, 100.0f);
    EXPECT_EQ(v.radius_animator, kExpressionPressure);
    // The record had 0 here, which was written as "None" and so returns as the proper value for no
    // source.
    EXPECT_EQ(v.volume_animator, kExpressionNone);
    EXPECT_FLOAT_EQ(v.direction_angle, 0.75f);
    EXPECT_EQ(v.pf_res_type, 0x20202020u) << "a type code of zero comes back as four blanks";
    EXPECT_EQ(counted(v.identifier), "My \"Brush\" & <co>");
    EXPECT_EQ(v.res_type, written.res_type);
    EXPECT_EQ(0, std::memcmp(v.private_data, written.private_data, 44));
    EXPECT_EQ(v.brush_control_flags, written.brush_control_flags);
    EXPECT_EQ(v.brush_control_flags2, kControl2AirbrushFlow | kControl2FourPointCloning)
        << "bit 0x1 has no name";
    // These three fields show how the reader went through the text: its full length, the bytes
    // consumed, and the size of the last chunk. Chunks are 1024 bytes, so a text of 5000 bytes
    // would end with one of 904.
    EXPECT_EQ(v.reader_stream_length, int32_t(text.size()));
    EXPECT_EQ(v.reader_consumed, int32_t(text.size()));
    EXPECT_EQ(v.reader_chunk_length, int32_t(text.size() % 1024));
}

// A record with every named field drawn at random from its valid values.
BrushVariant random_variant(std::mt19937& rng)
{
    // Both ends are included, unlike the range for reals in the next line, whose upper end is not.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    BrushVariant v;
    std::string name;
    // The length is drawn once, from empty to the 63 characters that fit. The characters include
    // markup and bytes above 0x7F, so escaping and the character set are tested along the way.
    for (int i = pick(0, 63); i > 0; --i)
        name.push_back(char(pick(0x20, 0xFF)));
    v.variant_name[0] = uint8_t(name.size());
    std::memcpy(v.variant_name + 1, name.data(), name.size());
    v.dab_type = pick(0, 3);
    v.dab_flags = uint32_t(pick(0, 0x7F));
    v.brush_source = int16_t(pick(0, 5));
    // Half of the draws are built-in strokes from 0 to 3, the others plug-ins from 10 to 110,
    // written as "Plugin-0" to "Plugin-100". Numbers in between have no name and would not read
    // back. The methods in the next line are split in the same way, with plug-ins from 100 on.
    v.stroke_type = int16_t(pick(0, 1) ? pick(0, 3) : pick(10, 110));
    v.pen_type = int16_t(pick(0, 1) ? pick(1, 37) : pick(100, 200));
    v.liquid_ink_type = int16_t(pick(1, 9));
    v.behavior_flags = uint32_t(pick(0, 0xFFFFF));
    // Draws bits 0 and 1 and bits 8 and 9 independently, so some records keep their plug-in fields
    // and some have them cleared by the writer.
    v.pen_control_flags = uint32_t(pick(0, 3) | pick(0, 3) << 8);
    for (float* f :
         {&v.radius, &v.min_radius_fraction, &v.radius_log, &v.thinness, &v.spread, &v.depth, &v.volume,
          &v.flow, &v.jitter, &v.resat, &v.bleed, &v.mouse_tilt, &v.direction_size, &v.wetness})
        *f = real(-50, 500);
    v.base_angle = real(-3.2f, 3.2f);
    v.diffuse_direction = real(0, 6.3f);
    v.opacity = real(0, 1);
    v.grain = real(0, 1);
    v.profile = pick(1, 6);
    v.z_drawing_type = int16_t(pick(0, 5));
    v.z_drawing_mask = int16_t(pick(0, 15));
    v.wet = uint8_t(pick(0, 1));
    v.post_diffuse = int16_t(pick(-32768, 32767));
    v.njitter = int16_t(pick(-32768, 32767));
    v.color_variability_type = int16_t(pick(0, 3));
    v.foreground_color = uint32_t(pick(0, 0xFFFFFF));
    v.clone_type = uint8_t(pick(0, 8));
    v.clone_flags = uint8_t(pick(0, 7));
    v.rank2_animator = uint8_t(pick(1, 10));
    set_counted(v.identifier, "Plug&in <\"x\">");
    v.res_type = 0;
    // Four printable characters are shifted in from the right. A byte outside that range would be
    // written as a blank and not come back.
    for (int i = 0; i < 4; ++i)
        v.res_type = v.res_type << 8 | uint32_t(pick(0x20, 0x7E));
    for (uint8_t& b : v.private_data)
        b = uint8_t(pick(0, 255));
    // An int yields only 31 random bits here, so the lowest bit is drawn separately to fill all
    // 32.
    v.brush_control_flags = uint32_t(pick(0, 0x7FFFFFFF)) << 1 | uint32_t(pick(0, 1));
    v.brush_control_flags2 = uint32_t(pick(0, 0xFFFFFF)) << 8;
    return v;
}

TEST(VariantXmlRead, RandomRecordsReadBackWithinThePrintedPrecision)
{
    // The seed is fixed so that a failing round fails again on the next run.
    std::mt19937 rng(20261218);
    for (int round = 0; round < 200; ++round) {
        // Fields a slider sets are held to the slider's range when read:
        // the record a file gives back is the random one read once.
        BrushVariant written;
        {
            Problems first;
            // Reals are drawn from -50 to 500, beyond what some fields accept, which is why this
            // first pass through the reader is needed.
            BrushVariant drawn = random_variant(rng);
            ASSERT_TRUE(read_text(write_text(drawn), written, first));
        }
        const std::string text = write_text(written);
        BrushVariant v;
        Problems problems;
        ASSERT_TRUE(read_text(text, v, problems)) << text;
        ASSERT_TRUE(problems.list.empty());
        // Reading is exact for everything but the reals, which are good to
        // their printed digits, so a second write is the same text.
        BrushVariant again = v;
        ASSERT_EQ(write_text(again), text);
        EXPECT_EQ(0, std::memcmp(v.variant_name, written.variant_name, 64));
        EXPECT_EQ(v.stroke_type, written.stroke_type);
        EXPECT_EQ(v.pen_type, written.pen_type);
        EXPECT_EQ(v.behavior_flags, written.behavior_flags);
        EXPECT_EQ(v.z_drawing_mask, written.z_drawing_mask);
        EXPECT_EQ(v.njitter, written.njitter);
        EXPECT_EQ(v.foreground_color, written.foreground_color);
        // The second write can clear this field in the record to zero when the plug-in does not
        // apply. Zero is written as four blanks, and these come back as 0x20202020.
        EXPECT_EQ(v.res_type, written.res_type != 0 ? written.res_type : 0x20202020u);
        EXPECT_EQ(v.brush_control_flags, written.brush_control_flags);
        EXPECT_EQ(v.brush_control_flags2, written.brush_control_flags2);
        EXPECT_EQ(0, std::memcmp(v.private_data, written.private_data, 44));
        // Each tolerance is half of the last printed digit plus a little for float rounding: two
        // decimals for the radius, three for thinness, one for spread. The angle has one decimal
        // in degrees, so its 0.05 is converted to radians.
        EXPECT_NEAR(v.radius, written.radius, 0.005f + 1e-4f);
        EXPECT_NEAR(v.thinness, written.thinness, 0.0005f + 1e-4f);
        EXPECT_NEAR(v.spread, written.spread, 0.05f + 1e-4f);
        EXPECT_NEAR(v.base_angle, written.base_angle, 0.05f * kXmlRadiansPerDegree + 1e-5f);
        EXPECT_NEAR(v.opacity, written.opacity, 0.0005f + 1e-6f);
    }
}

TEST(VariantXmlRead, OlderFileGetsTheWaterColourDefaults)
{
    std::string text = sample_text();
    // Takes out the whole block from the wetness on, line by line. The last line also carries the
    // bracket that closes the opening tag.
    for (const char* line :
         {"wetness=\"38.0\"", "pickup=\"0.0\"", "dry-rate=\"0.03\"", "evaporation-threshold=\"0.53\"",
          "diffusion-amount=\"0.87\"", "capillary-factor=\"0.005\"", "grain-soak-in=\"0.0\"",
          "diffuse-direction=\"270.0\"", "diffuse-direction-amount=\"0.0\"", "diffuse-accurate=\"True\">"})
        text = replaced(text, std::string("\t\t") + line + "\n", "");
    // Puts the closing bracket back behind what is now the last attribute. Without it the text
    // would no longer be well formed.
    text = replaced(text, "bristle-random-volume=\"0.0\"", "bristle-random-volume=\"0.0\">");
    text = replaced(text, "direction-angle=\"0.75\"", "direction-angle=\"0.5\"");
    BrushVariant v;
    // Fills the record with a pattern so that a default counts only if the reader sets it; values
    // left over from the record would show as 0x55 bytes.
    std::memset(static_cast<void*>(&v), 0x55, sizeof v);
    Problems problems;
    ASSERT_TRUE(read_text(text, v, problems));
    EXPECT_TRUE(problems.list.empty());
    EXPECT_EQ(v.wetness, 38.0f);
    EXPECT_EQ(v.pickup, 0.0f);
    EXPECT_EQ(v.dry_rate, 0.03f);
    EXPECT_EQ(v.evaporation_threshold, 0.53f);
    EXPECT_EQ(v.diffusion_amount, 0.87f);
    EXPECT_EQ(v.capillary_factor, 0.005f);
    EXPECT_EQ(v.grain_soak_in, 0.0f);
    // The default is kept in radians, so it is converted before the comparison with 270 degrees.
    EXPECT_NEAR(v.diffuse_direction * 57.29578f, 270.0f, 1e-3f);
    EXPECT_EQ(v.diffuse_direction_amount, 0.0f);
    EXPECT_EQ(v.diffuse_accurate, 1);
    EXPECT_EQ(v.direction, 0.0f);
    EXPECT_EQ(v.direction_angle, 0.5f) << "direction amounts are stored as written, not as degrees";
}

struct ReadCase {
    const char* what;
    const char* from;
    const char* to;
    // A report does not have to mean failure. A bad radius gives 51 and the read still succeeds
    // with the other values, while a bad name in the control flags gives 45, then 4, and the read
    // fails.
    bool ok;
    // In the order reported and numbered as Problems::Messages does it, so 1000 + 8 is message 8
    // of the parser's list.
    std::vector<int> messages;
};

// Changes to the sample text and what reading it reports.
const ReadCase kReadCases[] = {
    {"real exponent", "radius=\"20.0\"", "radius=\"2e1\"", true, {}},
    {"bad real", "radius=\"20.0\"", "radius=\"1e\"", true, {51}},
    {"exponent above 35", "radius=\"20.0\"", "radius=\"1e36\"", true, {50}},
    {"bad truth", "wet=\"True\"", "wet=\"yes\"", true, {5}},
    {"dab type", "dab-type=\"StaticBristle\"", "dab-type=\"staticbristle\"", true, {17}},
    {"dab flags unknown", "SinglePixel|NewFormat", "SinglePixel|Nope|NewFormat", true, {18}},
    {"dab flags not ended", "SinglePixel|NewFormat|SaveRestoreMouseParams", "|SinglePixel", true, {19}},
    {"dab flags empty", "SinglePixel|NewFormat|SaveRestoreMouseParams", "", true, {}},
    {"dab flags trailing bar", "SinglePixel|NewFormat|SaveRestoreMouseParams", "SinglePixel|", true, {}},
    {"brush source", "brush-source=\"Pattern\"", "brush-source=\"X\"", true, {20}},
    {"stroke plug-in digit", "Plugin-2", "Plugin-2a", true, {21}},
    {"stroke plug-in range", "Plugin-2", "Plugin-101", true, {22}},
    {"stroke type", "Plugin-2", "Plugin", true, {23}},
    {"method plug-in digit", "pen-type=\"GrainBandpassOpacity\"", "pen-type=\"Plugin--95\"", true, {24}},
    {"method plug-in range", "pen-type=\"GrainBandpassOpacity\"", "pen-type=\"Plugin-999\"", true, {25}},
    {"method", "pen-type=\"GrainBandpassOpacity\"", "pen-type=\"Grain\"", true, {26}},
    {"liquid ink", "SoftenInkPlusColor", "Soften", true, {27}},
    {"behaviour flags", "Grain|AngleInvert", "Grain AngleInvert", true, {29}},
    {"pen-control flags", "PluginBrush|SaveColors", "PluginBrush|Colors", true, {30}},
    {"profile", "Rounded", "Round", true, {32}},
    {"depth method", "PenGrain", "Pen Grain", true, {33}},
    {"draw-to flags", "DrawDepth|DrawColor", "DrawDepth|DrawColor!", true, {35}},
    {"colour variability", "\"RGB\"", "\"rgb\"", true, {36}},
    {"expression source", "radius-animator=\"Pressure\"", "radius-animator=\"Pen\"", true, {37}},
    {"clone type", "NormalClone1", "NormalClone", true, {38}},
    {"clone flags", "CloneObeySourceSelection|", "CloneObey|", true, {39}},
    {"hex digit", "private-data=\"00", "private-data=\"0a", true, {41}},
    {"hex length", "2A2B\"", "2A2B00\"", true, {42}},
    {"type code short", "res-type=\"BR&quot;s\"", "res-type=\"BR\"", true, {43}},
    {"type code long", "res-type=\"BR&quot;s\"", "res-type=\"BR\\&quot;s\"", true, {44}},
    {"control flags", "SpacingSize|CopyCloneSel", "SpacingSize|Copy", false, {45, 4}},
    {"control flags 2", "4PointCloning|AitbrushFlow", "4PointCloning|AirbrushFlow", false, {47, 4}},
    {"control flags 2 not ended", "4PointCloning|AitbrushFlow", "4PointCloning||", false, {48, 4}},
    {"colour", "(255,128,0)", "(255,128,256)", true, {49}},
    {"integer range",
     "clone-jitter-time-threshold=\"100\"",
     "clone-jitter-time-threshold=\"40000\"",
     true,
     {52}},
    {"integer", "post-diffuse=\"-3\"", "post-diffuse=\"-3.0\"", true, {53}},
    {"misspelt last group", "brush-control-flags2=", "brush-controlflags2=", false, {16, 4}},
    {"misspelt variant name", "variant-name=", "variant-nam=", false, {6, 54}},
    {"misspelt wetness", "wetness=", "wetnes=", true, {9}},
    {"misspelt plug-in attribute", "\t\tidentifier=", "\t\tident=", false, {15, 54}},
    {"comment before the groups",
     "<lumarti-brush-definition>",
     "<lumarti-brush-definition><!-- x -->",
     true,
     {}},
    {"element before the groups",
     "<lumarti-brush-definition>",
     "<lumarti-brush-definition><note/>",
     false,
     {4}},
    {"wrong root", "<lumarti-brush-definition>\n", "<lumarti-brush-definition>\n<x>", false, {1000 + 7}},
    {"classic group",
     "</lumarti-brush-definition>",
     "<lumarti-classic brush-hash=\"abc\"/></lumarti-brush-definition>",
     true,
     {}},
    {"classic group unknown",
     "</lumarti-brush-definition>",
     "<lumarti-classic hash=\"abc\"/></lumarti-brush-definition>",
     false,
     {16, 4}},
    {"duplicate attribute", "radius=\"20.0\"", "radius=\"20.0\" radius=\"3\"", false, {1000 + 8}},
    {"undefined entity", "Soft Round 20", "Soft &round; 20", false, {1000 + 11}},
    {"truncated", "</lumarti-brush-definition>", "</lumarti-brush-defin", false, {1000 + 5}},
    {"name too long",
     "Soft Round 20",
     "0123456789012345678901234567890123456789012345678901234567890123",
     true,
     {55}},
    {"identifier too long",
     "My &quot;Brush&quot; &amp; &lt;co&gt;",
     "0123456789012345678901234567890123456789",
     true,
     {55}},
    {"character beyond the set", "Soft Round 20", "Soft &#x100; 20", true, {56}},
};

TEST(VariantXmlRead, Messages)
{
    const std::string sample = sample_text();
    for (const ReadCase& c : kReadCases) {
        // A new record and a new collector for each case, so nothing reported earlier can slip
        // into the comparison.
        BrushVariant v;
        Problems problems;
        const bool ok = read_text(replaced(sample, c.from, c.to), v, problems);
        EXPECT_EQ(ok, c.ok) << c.what;
        // The whole list is compared, so an extra message or another order fails as well as a
        // missing one.
        EXPECT_EQ(problems.Messages(), c.messages) << c.what;
        for (const std::string& name : problems.names)
            EXPECT_EQ(name, "Sample.xml");
    }
}

TEST(VariantXmlRead, ValuesOfTheAcceptedForms)
{
    const std::string sample = sample_text();
    struct Case {
        const char* from;
        const char* to;
        // A pointer to a member lets one loop check different fields, but all of them have to be
        // of type int16_t.
        int16_t BrushVariant::*field;
        int16_t value;
    };
    // The counterpart of the writer's table. "Plugin-100" is the highest stroke plug-in and gives
    // 10 + 100 = 110; "Plugin-101" is refused with 22 in the cases above. The version number is
    // taken as it stands, even when negative.
    const Case cases[] = {
        {"pen-type=\"GrainBandpassOpacity\"", "pen-type=\"Plugin-7\"", &BrushVariant::pen_type, 107},
        {"pen-type=\"GrainBandpassOpacity\"", "pen-type=\"Cover\"", &BrushVariant::pen_type, 5},
        {"stroke-type=\"Plugin-2\"", "stroke-type=\"Plugin-100\"", &BrushVariant::stroke_type, 110},
        {"stroke-type=\"Plugin-2\"", "stroke-type=\"Plugin-0\"", &BrushVariant::stroke_type, 10},
        {"stroke-type=\"Plugin-2\"", "stroke-type=\"Rake\"", &BrushVariant::stroke_type, 2},
        {"version-number=\"8\"", "version-number=\"-7\"", &BrushVariant::version_number, -7},
    };
    for (const Case& c : cases) {
        BrushVariant v;
        Problems problems;
        EXPECT_TRUE(read_text(replaced(sample, c.from, c.to), v, problems)) << c.to;
        EXPECT_EQ(v.*c.field, c.value) << c.to;
    }
}

TEST(VariantXmlRead, FlagTokensThatNameNoBitAreSkipped)
{
    BrushVariant v;
    Problems problems;
    // One unknown name stands first and one in the middle, each reported once with 18. The known
    // names behind them have to be found all the same.
    EXPECT_TRUE(read_text(replaced(sample_text(), "SinglePixel|NewFormat|SaveRestoreMouseParams",
                                   "Odd|NewFormat|Odder|PenSpeckle"),
                          v, problems));
    EXPECT_EQ(problems.Messages(), (std::vector<int>{18, 18}));
    EXPECT_EQ(v.dab_flags, kDabFlagNewFormat | kDabFlagPenSpeckle);
}

TEST(VariantXmlRead, AccentuationEndsItsElement)
{
    // Placed before the wind strength, it leaves the strength and the
    // accurate diffusion at their defaults.
    std::string text =
        replaced(sample_text(), "diffuse-direction-amount=\"0.0\"",
                 "diffuse-direction-accentuation=\"2\"\n\t\tdiffuse-direction-amount=\"0.75\"");
    // True is the default, so the file has to say False for a skipped attribute to be noticeable.
    text = replaced(text, "diffuse-accurate=\"True\"", "diffuse-accurate=\"False\"");
    BrushVariant v;
    Problems problems;
    ASSERT_TRUE(read_text(text, v, problems));
    // Stopping early is an accepted form and not an error, so nothing is reported even though two
    // later attributes go unread.
    EXPECT_TRUE(problems.list.empty());
    EXPECT_EQ(v.diffuse_direction_amount, 0.0f);
    EXPECT_EQ(v.diffuse_accurate, 1);
}

TEST(VariantXmlRead, ProblemsCarryTheirLineAndColumn)
{
    // A problem in the last kilobyte: the parser's position is the element's.
    const std::string text = replaced(sample_text(), "4PointCloning|AitbrushFlow", "Nothing");
    BrushVariant v;
    Problems problems;
    EXPECT_FALSE(read_text(text, v, problems));
    ASSERT_EQ(problems.list.size(), 2u);
    // The position is that of the element's opening bracket, not of the attribute two lines
    // further down. Lines count from 1 and columns from 0: one tab stands before the bracket,
    // hence column 1.
    EXPECT_EQ(problems.list[0].line, 144u);
    EXPECT_EQ(problems.list[0].column, 1u);
}

TEST(VariantXmlRead, ClampsAndRefusesValuesOutOfRange)
{
    // Opacity and grain are held to 0 to 1, so 5 becomes 1 and the -1e-1 of the next line becomes
    // 0.
    std::string text = replaced(sample_text(), "opacity=\"0.8\"", "opacity=\"5\"");
    text = replaced(text, "grain=\"0.55\"", "grain=\"-1e-1\"");
    text = replaced(text, "radius=\"20.0\"", "radius=\"99999999999999999999999999999999999999999\"");
    // Values a slider sets are held to the slider's range, as tokens are.
    text = replaced(text, "flow=\"25.0\"", "flow=\"5000\"");
    text = replaced(text, "wetness=\"38.0\"", "wetness=\"-5\"");
    BrushVariant v;
    // Set beforehand so the test can see the field keep its value when the text is refused.
    v.radius = 7;
    Problems problems;
    EXPECT_TRUE(read_text(text, v, problems));
    // Only the radius is reported. Bringing a value into range happens without a message.
    EXPECT_EQ(problems.Messages(), (std::vector<int>{51}));
    EXPECT_EQ(v.opacity, 1.0f);
    EXPECT_EQ(v.grain, 0.0f);
    EXPECT_EQ(v.radius, 7.0f) << "an infinity is refused and the field kept";
    // 1200 is the upper end of the flow's range; the file asked for 5000.
    EXPECT_EQ(v.flow, 1200.0f);
    EXPECT_EQ(v.wetness, 0.0f);
}

TEST(VariantXmlRead, LongTextsNeverPassTheirFields)
{
    BrushVariant v;
    std::memset(static_cast<void*>(&v), 0, sizeof v);
    set_counted(v.variant_name, "Kept");
    // The length byte and four letters take bytes 0 to 4, so 59 bytes from index 5 on fill the
    // field to its end at index 63.
    std::memset(v.variant_name + 5, 0x77, 59); // a sentinel behind the text
    Problems problems;
    // Too long for the field and also for a length byte, in which 300 would turn into 44.
    const std::string long_name(300, 'N');
    read_text(replaced(sample_text(), "Soft Round 20", long_name), v, problems);
    // A text that is too long is refused as a whole and not cut, so the old name stays and so do
    // the bytes behind it.
    EXPECT_EQ(problems.Messages(), (std::vector<int>{55}));
    EXPECT_EQ(counted(v.variant_name), "Kept");
    EXPECT_EQ(v.variant_name[63], 0x77);
    EXPECT_EQ(v.dab_type, kDabStaticBristle) << "the field after the name is the file's";

    // Exactly 63 characters fit.
    const std::string fits(63, 'F');
    // The collector still holds the 55 of the first read, so only the result and the name are
    // checked here. With its length byte the name fills all 64 bytes.
    ASSERT_TRUE(read_text(replaced(sample_text(), "Soft Round 20", fits), v, problems));
    EXPECT_EQ(counted(v.variant_name), fits);
}

TEST(VariantXmlRead, NamesWithMarkupAndAccentsReadBack)
{
    BrushVariant written = sample_variant();
    // An XML parser turns a bare tab or line break in an attribute into a blank, so these three
    // survive only if the writer puts them as character references. The bytes above 0x7F check
    // that accented letters return as the same single bytes.
    set_counted(written.variant_name, "A \"b\" & <c> 'd'\t\xE9\xFF\n\r!");
    const std::string text = write_text(written);
    BrushVariant v;
    Problems problems;
    ASSERT_TRUE(read_text(text, v, problems));
    EXPECT_EQ(counted(v.variant_name), "A \"b\" & <c> 'd'\t\xE9\xFF\n\r!");
}

TEST(VariantXmlRead, DamagedFilesFailCleanly)
{
    const std::string sample = sample_text();
    // Beside broken markup the list has a well-formed root without groups, which must fail too.
    // The cuts at 1024 and 1025 bytes end the text exactly on the reader's chunk boundary and one
    // byte past it. In the entity text, b stands for eight times c and c for eight times d, so the
    // name would grow to 64 copies of d.
    const std::vector<std::string> files = {
        "",
        "<",
        "\xFF\xFE<\x00",
        "<lumarti-brush-definition>",
        "<lumarti-brush-definition></lumarti-brush-definition>",
        sample.substr(0, 1024),
        sample.substr(0, 1025),
        sample.substr(0, sample.size() - 3),
        std::string(5000, '<'),
        "<!DOCTYPE a [<!ENTITY b \"&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY c \"&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY d \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">]>"
        "<lumarti-brush-definition><format-control-parameters "
        "variant-name=\"&b;\"/></lumarti-brush-definition>",
        "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><lumarti-brush-definition/>",
    };
    for (const std::string& file : files) {
        BrushVariant v;
        Problems problems;
        EXPECT_FALSE(read_text(file, v, problems)) << file.substr(0, 60);
        // A false result always has to come with at least one report, so that the user learns why
        // the brush did not load.
        EXPECT_FALSE(problems.list.empty()) << file.substr(0, 60);
    }
}

TEST(VariantXmlRead, DeepNestingLeavesTheGroupsUnrecognised)
{
    std::string text =
        replaced(sample_text(), "<lumarti-brush-definition>", "<lumarti-brush-definition><a><b></b></a>");
    BrushVariant v;
    Problems problems;
    EXPECT_FALSE(read_text(text, v, problems));
    // One foreign element ahead of the groups is enough for this, as the single note element in
    // the message cases shows; a comment in the same place does no harm.
    EXPECT_EQ(problems.Messages(), (std::vector<int>{4}));
}

TEST(VariantXmlFile, WrittenAndReadThroughFileObjects)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "variant_xml_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Soft Round 20.xml").string();
    {
        // The enclosing block ends the stream and the file object before the same path is opened
        // for reading, so the reader does not meet a half-written file.
        QZRef<IQZFile> file;
        new_file_object(file.Address());
        ASSERT_NE(file.Get(), nullptr);
        ASSERT_EQ(file->SetFullPath(TQZDynamicString(path.c_str()), false), 0);
        TQZfstream out(file.Get(), kQZStreamWrite, 4096, nullptr);
        BrushVariant v = sample_variant();
        WriteXml(v, out);
    }
    QZRef<IQZFile> file;
    new_file_object(file.Address());
    ASSERT_EQ(file->SetFullPath(TQZDynamicString(path.c_str()), false), 0);
    // The reader is given a file that is already open, so the mode has to be set and the file
    // opened here first. Closing it is left to the caller too.
    ASSERT_EQ(file->SetOpenMode(1), 0);
    ASSERT_EQ(file->Open(), 0);
    BrushVariant v;
    Problems problems;
    EXPECT_TRUE(read_variant_xml(v, file.Get(), "Soft Round 20.xml", problems));
    EXPECT_TRUE(problems.list.empty());
    EXPECT_EQ(counted(v.variant_name), "Soft Round 20");
    // The size of the literal counts its terminating zero, hence the minus 1. Equal lengths also
    // show that no line ends were converted on the way through the file.
    EXPECT_EQ(v.reader_stream_length, int32_t(sizeof kSampleText - 1));
    // Closed before the folder is removed, because some systems do not delete a file that is still
    // open.
    file->Close();
    std::filesystem::remove_all(dir);
}

TEST(VariantXmlFile, MissingFileIsReported)
{
    BrushVariant v;
    Problems problems;
    // A null file is accepted as input and treated like one that cannot be read: one message and a
    // false result.
    EXPECT_FALSE(read_variant_xml(v, nullptr, "None.xml", problems));
    EXPECT_EQ(problems.Messages(), (std::vector<int>{kXmlMsgUnreadable}));
}

TEST(VariantXmlAlert, MessagesOfTheLocalizedLibrary)
{
    // While this file is open its string lists are found by number, both by the calls below and by
    // brush_file_location, which takes its wording from them.
    const int16_t ref = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(brush_file_location("Round.xml", 12, 3), "In the brush file \"Round.xml\", line 12, column 3:");
    uint8_t text[256];
    // The messages of this list start at 4 and run without a gap to the unreadable-file message,
    // so a new message needs its text in the library as well. An empty string counts as missing.
    for (int16_t n = 4; n <= kXmlMsgUnreadable; ++n) {
        OktGetIndString(text, kBrushDefinitionMessagesList, n);
        EXPECT_GT(text[0], 0) << "message " << n;
    }
    for (int16_t n = 1; n <= 43; ++n) {
        OktGetIndString(text, kXmlParserMessagesList, n);
        EXPECT_GT(text[0], 0) << "parser message " << n;
    }
    // Has to be closed again, since the next test expects the library to be absent.
    OktCloseResFile(ref);
}

TEST(VariantXmlAlert, LocationFormat)
{
    // Without the localized library the built-in format stands in.
    const std::string location = brush_file_location("Round.xml", 12, 3);
    EXPECT_NE(location.find("Round.xml"), std::string::npos);
    EXPECT_NE(location.find("12"), std::string::npos);
    EXPECT_NE(location.find("3"), std::string::npos);
    // The built-in wording is left open, but the line has to come before the column. The file name
    // has no digits, so the first "12" and the last "3" can only be the two numbers.
    EXPECT_LT(location.find("12"), location.rfind("3"));
}

} // namespace
