// The brush state's start-up, the dab area, the caution flags, the work
// buffer check and the slider texts.
#include "brush/brush_state.h"

#include "brush/brushstate_services.h"
#include "brush/dab_builder.h"
#include "brush/dab_methods.h"
#include "brush/engine_table.h"
#include "brush/rake.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "platform/okt_backend.h"
#include "platform/okt_headless.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace brush_state_init_test {

// The program's resource files open over a headless screen.
class WithResources : public testing::Test {
  protected:
    void SetUp() override
    {
        // OktPoint takes the vertical coordinate first, so this screen is 400 high and 640 wide.
        // The backend and the folder variable are both set before the resource files are opened.
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        saved_ = current_variant;
    }
    // Undoes SetUp for each test: the variant is put back and the files are closed while the
    // headless backend is still installed. DegreesFormat relies on this too, because the files it
    // opens on top are closed here. The variable is removed, not returned to an earlier value.
    void TearDown() override
    {
        current_variant = saved_;
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
        OktSetBackend(nullptr);
    }

    // A whole copy of the global variant, so a test may change any of its fields without restoring
    // them itself.
    BrushVariant saved_;
};

// The method, radius and jitter are first set to values the start brush does not have, so the test
// passes only if brush_state_init really replaces them and does not merely find them right.
TEST_F(WithResources, StartUpGivesTheRoundStartBrushAndItsTables)
{
    current_variant.pen_type = kMethodSubtractive;
    current_variant.radius = 40.0f;
    current_variant.jitter = 2.0f;
    ASSERT_TRUE(brush_state_init());

    // Starts from a default BrushVariant and sets just the four fields listed here; whatever else
    // Differs compares must therefore equal the default. The dab type and method also get checks
    // of their own below.
    BrushVariant expected;
    expected.radius = 4.0f;
    expected.min_radius_fraction = 1.0f;
    expected.radius_log = 1.01f;
    expected.thinness = 1.0f;
    EXPECT_FALSE(current_variant.Differs(expected));
    EXPECT_EQ(current_variant.dab_type, kDabCircular);
    EXPECT_EQ(current_variant.pen_type, 0);

    EXPECT_NE(rake_angle_table(), nullptr);
    EXPECT_NE(recorded_stroke.points, nullptr);
    EXPECT_GT(bristle_table().count, 0);
    ASSERT_NE(brush_engine_table, nullptr);
    ASSERT_NE(brush_engine_context, nullptr);
    // The fixed copies follow the start brush: ln 4 and a size step of 1.01.
    EXPECT_EQ(brush_fixed_parameters.radius_ln, brush_fixed(std::log(4.0f)));
    EXPECT_EQ(brush_fixed_parameters.radius_log, brush_fixed(1.01f));
}

// Closing the files first makes the start-up fail. The radius of 40 and the airbrush dab must
// survive, which shows that a failed start-up returns false without having put the start brush in
// place.
TEST_F(WithResources, StartUpStopsWithoutTheBristleTableAndKeepsTheVariant)
{
    close_open_resource_files();
    current_variant.radius = 40.0f;
    current_variant.dab_type = kDabAirbrush;
    EXPECT_FALSE(brush_state_init());
    EXPECT_EQ(current_variant.radius, 40.0f);
    EXPECT_EQ(current_variant.dab_type, kDabAirbrush);
}

// ---- Dab area

struct AreaCase {
    // The expected area is pi times r squared times thinness, where r is the radius scaled by a
    // factor that depends on the profile.
    int32_t profile;
    float radius, thinness;
    double area;
};

// With radius 4 the cases show the factors: a quarter for cusp, a half for cubic and linear, three
// quarters for rounded, and one for water colour and trapezoid. The trapezoid row gives pi x 16 x
// 0.5 = 8 pi. Profile 0 leaves the radius unscaled, and a radius of 0 gives an area of 0.
TEST(DabArea, RadiusScaledByProfileTimesThinness)
{
    const double pi = std::numbers::pi;
    const AreaCase cases[] = {
        {kProfileCusp, 4, 1, pi},             // r = 1
        {kProfileWaterColor, 4, 1, 16 * pi},  // r = 4
        {kProfileCubic, 4, 1, 4 * pi},        // r = 2
        {kProfileLinear, 4, 1, 4 * pi},       // r = 2
        {kProfileRounded, 4, 1, 9 * pi},      // r = 3
        {kProfileTrapezoid, 4, 0.5f, 8 * pi}, // r = 4, half as thin
        {0, 10, 1, 100 * pi},                 // no profile: r as it is
        {kProfileCusp, 0, 1, 0},
    };
    // These tests have no fixture, so each one saves the global variant and puts it back itself.
    const BrushVariant saved = current_variant;
    for (const AreaCase& c : cases) {
        current_variant.profile = c.profile;
        current_variant.radius = c.radius;
        current_variant.thinness = c.thinness;
        // The tolerance grows with the area, about 3e-7 for 100 pi, and the added 1 keeps it at
        // 1e-9 when the expected area is 0.
        EXPECT_NEAR(dab_area(), c.area, 1e-9 * (1 + c.area)) << "profile " << c.profile;
        EXPECT_EQ(current_brush_profile(), c.profile);
    }
    current_variant = saved;
}

// ---- Caution flags

struct CautionCase {
    const char* name;
    int16_t stroke_type;
    int32_t dab_type;
    int16_t brush_source;
    int16_t method;
    // The two flags are not opposites: the overwrite, eraser, colorize and plug-in rows expect
    // both to be false. No row expects both to be true.
    bool subtractive, cover;
};

// The stroke and dab types can outweigh the method. The first four rows all use the subtractive
// method, yet the hose, the airbrush and the rendered pattern-opacity brush count as cover, and
// only the rendered colour brush counts as subtractive.
TEST(MethodCaution, ByStrokeDabAndMethod)
{
    const CautionCase cases[] = {
        {"hose", kStrokeImageHose, kDabCircular, 0, kMethodSubtractive, false, true},
        {"airbrush", kStrokeSingle, kDabAirbrush, 0, kMethodSubtractive, false, true},
        {"rendered pattern opacity", kStrokeSingle, kDabRendered, kBrushSourcePatternOpacity,
         kMethodSubtractive, false, true},
        {"rendered colour", kStrokeSingle, kDabRendered, kBrushSourceColor, kMethodSubtractive, true, false},
        {"flat overwrite", kStrokeSingle, kDabCircular, 0, kMethodFlatOverwrite, false, false},
        {"opacity", kStrokeSingle, kDabCircular, 0, kMethodOpacity, false, true},
        {"method 5", kStrokeSingle, kDabCaptured, 0, 5, false, true},
        {"grain clone bandpass", kStrokeMulti, kDabCircular, 0, kMethodGrainCloneBandpassOpacity, false,
         true},
        {"clone flat overwrite", kStrokeSingle, kDabCircular, 0, kMethodCloneFlatOverwrite, false, false},
        {"eraser", kStrokeSingle, kDabCircular, 0, kMethodEraser, false, false},
        {"wet diffuse", kStrokeSingle, kDabCircular, 0, kMethodWetDiffuseSubtractive, true, false},
        {"digital wet", kStrokeRake, kDabStaticBristle, 0, kMethodDigitalWetRemoveDensity, true, false},
        {"colorize", kStrokeSingle, kDabCircular, 0, kMethodGrainColorize, false, false},
        {"plug-in", kStrokeSingle, kDabCircular, 0, kMethodPluginBase, false, false},
    };
    const BrushVariant saved = current_variant;
    for (const CautionCase& c : cases) {
        current_variant.stroke_type = c.stroke_type;
        current_variant.dab_type = c.dab_type;
        current_variant.brush_source = c.brush_source;
        current_variant.pen_type = c.method;
        // Both flags start as the opposite of the expected answer, so an update that leaves either
        // one untouched fails, including in the rows where both must end false.
        method_caution_subtractive = !c.subtractive;
        method_caution_cover = !c.cover;
        update_method_caution_flags();
        EXPECT_EQ(method_caution_subtractive, c.subtractive) << c.name;
        EXPECT_EQ(method_caution_cover, c.cover) << c.name;
    }
    // The Rendered pattern-opacity brush builds density by the subtractive
    // rule while its caution icon shows a cover brush.
    current_variant.dab_type = kDabRendered;
    current_variant.brush_source = kBrushSourcePatternOpacity;
    current_variant.stroke_type = kStrokeSingle;
    current_variant.pen_type = kMethodSubtractive;
    // The same settings as the "rendered pattern opacity" row, where the caution flag for
    // subtractive is false. The predicate and the flag follow separate rules, so one cannot stand
    // in for the other.
    EXPECT_TRUE(method_is_subtractive());
    current_variant = saved;
}

// The loop only shows that the free function and BrushVariant::UsesGrain agree, over methods 1 to
// 37 with two dab types. The fixed answers after it would catch both being wrong in the same way:
// the grain flat opacity method uses grain with a circular dab but not with an airbrush.
TEST(MethodUsesGrain, FollowsTheVariantRule)
{
    const BrushVariant saved = current_variant;
    for (int16_t method = 1; method <= 37; ++method) {
        for (int32_t dab : {int32_t(kDabCircular), int32_t(kDabAirbrush)}) {
            current_variant.pen_type = method;
            current_variant.dab_type = dab;
            EXPECT_EQ(current_method_uses_grain(), current_variant.UsesGrain()) << method;
        }
    }
    current_variant.dab_type = kDabAirbrush;
    current_variant.pen_type = kMethodGrainFlatOpacity;
    EXPECT_FALSE(current_method_uses_grain());
    current_variant.dab_type = kDabCircular;
    EXPECT_TRUE(current_method_uses_grain());
    current_variant = saved;
}

// ---- Work buffer check

struct ReadyCase {
    const char* name;
    int32_t dab_type;
    int16_t stroke_type;
    int16_t method;
    DabProcedure dab;
    // When buffers is false the planes are requested with a size of 0 x 0, otherwise 8 x 8.
    bool buffers, separate_mask;
    bool ready;
};

// The answer depends on the dab procedure, the method, and the dab and stroke types together.
// Directional grain needs the planes, but not for an airbrush dab or an image hose. The clone
// procedure needs them for methods 14 and 18 and not for method 11.
TEST(BrushWorkBuffersReady, RefusesOnlyTheProceduresThatNeedAMissingPlane)
{
    const ReadyCase cases[] = {
        {"directional grain without planes", kDabCircular, kStrokeSingle, kMethodGrainFlatOpacity,
         dab_proc_directional_grain, false, false, false},
        {"directional grain with planes", kDabCircular, kStrokeSingle, kMethodGrainFlatOpacity,
         dab_proc_directional_grain, true, true, true},
        {"clone of method 14 without planes", kDabCircular, kStrokeSingle, kMethodGrainCloneBandpassOpacity,
         dab_proc_clone, false, false, false},
        {"clone of method 18 without planes", kDabCaptured, kStrokeMulti, kMethodCloneDrop, dab_proc_clone,
         false, false, false},
        {"clone of method 11 needs none", kDabCircular, kStrokeSingle, kMethodCloneOpacity, dab_proc_clone,
         false, false, true},
        {"standard needs none", kDabCircular, kStrokeSingle, kMethodOpacity, dab_proc_standard, false, true,
         true},
        {"dynamic dab", kDabAirbrush, kStrokeSingle, kMethodGrainFlatOpacity, dab_proc_directional_grain,
         false, true, true},
        {"image hose", kDabCircular, kStrokeImageHose, kMethodGrainFlatOpacity, dab_proc_directional_grain,
         false, true, true},
    };
    const BrushVariant saved = current_variant;
    const PaintProcedureSlots saved_procs = paint_procs;
    const uint8_t saved_mask = dab_paint_record.separate_mask;
    for (const ReadyCase& c : cases) {
        // Only the mask size changes between cases. The bounds stay 8 x 8 throughout, so a refusal
        // comes from the planes sized by the mask.
        alloc_dab_work_buffers(c.buffers ? 8 : 0, c.buffers ? 8 : 0, OktRect{-4, -4, 4, 4});
        current_variant.dab_type = c.dab_type;
        current_variant.stroke_type = c.stroke_type;
        current_variant.pen_type = c.method;
        paint_procs.dab = c.dab;
        dab_paint_record.separate_mask = c.separate_mask ? 1 : 0;
        EXPECT_EQ(brush_work_buffers_ready(), c.ready) << c.name;
    }
    // No copy of the work buffers was kept, so they are left empty instead of being restored like
    // the variant, the procedures and the mask flag.
    alloc_dab_work_buffers(0, 0, OktRect{});
    current_variant = saved;
    paint_procs = saved_procs;
    dab_paint_record.separate_mask = saved_mask;
}

// ---- Slider texts

std::string text_of(const uint8_t* counted)
{
    // Reads a counted string: the first byte is the length and the characters follow it. No
    // terminating zero is relied on. The callers' 256 bytes hold the longest such text, 255
    // characters and the length byte.
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The values are 16.16, and halves round upwards, not away from zero: 1.5 gives 2 but -1.5 gives
// -1, and one step lower gives -2. This matches adding 0x8000 and rounding down. The largest value
// must give 32768, so that addition may not wrap at 32 bits.
TEST(SliderTexts, IntegerSliderRoundsToNearest)
{
    const struct {
        OktFixed value;
        const char* text;
    } cases[] = {
        {0, "0"},         {0x7FFF, "0"},    {0x8000, "1"},    {0x18000, "2"},        {0x123456, "18"},
        {-0x10000, "-1"}, {-0x18000, "-1"}, {-0x18001, "-2"}, {0x7FFFFFFF, "32768"}, {INT32_MIN, "-32768"}};
    for (const auto& c : cases) {
        uint8_t text[256];
        format_fixed_as_integer(c.value, text);
        EXPECT_EQ(text_of(text), c.text) << c.value;
    }
}

// The slider value is an angle in radians as 16.16. For example 0x478 is 1144 / 65536, about
// 0.01746 radians, which is 1 degree. The false argument asks for the number without a unit.
TEST(SliderTexts, AngleInWholeDegreesWithoutLeadingBlanks)
{
    const struct {
        OktFixed value;
        const char* text;
    } cases[] = {
        {0, "0"},                        // "%3d" gives "  0"
        {0x32440, "180"},                // the 16.16 pi
        {0x19220, "90"},                 // half of it
        {0x64880, "360"},  {0x478, "1"}, // the angle sliders' step: about one degree
        {-0x19220, "-90"},
    };
    for (const auto& c : cases) {
        uint8_t text[256];
        format_angle_degrees(c.value, text, false);
        EXPECT_EQ(text_of(text), c.text) << c.value;
    }
}

// A resource file over the program's whose 'STR#' 1 item 373 is `format`.
class DegreesFormat : public WithResources {
  protected:
    // Builds the list by hand: a big-endian count of 373, one zero length byte for each empty
    // item, then the counted format. The format must fit a one-byte length, so at most 255
    // characters. The function returns void because the ASSERT macros need that.
    void use_format(const std::string& format)
    {
        std::vector<uint8_t> list = {uint8_t(373 >> 8), uint8_t(373 & 0xFF)};
        list.insert(list.end(), 372, 0); // items 1 to 372 empty
        list.push_back(uint8_t(format.size()));
        list.insert(list.end(), format.begin(), format.end());
        std::vector<uint8_t> empty;
        // An empty but valid resource file is written first, so that OktOpenResFile has something
        // to open for writing.
        ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        ASSERT_TRUE(folder_.made());
        // Each call opens a further file while the earlier ones stay open, so every file needs a
        // name of its own.
        const std::string path = folder_ / ("degrees" + std::to_string(++files_) + ".rsr");
        ASSERT_TRUE(write_file_bytes(path, empty.data(), empty.size()));
        const int16_t file = OktOpenResFile(path.c_str(), kOktResReadWrite);
        ASSERT_GT(file, 0);
        OktHandle h = OktNewHandle(int32_t(list.size()));
        std::memcpy(*h, list.data(), list.size());
        OktAddResource(h, OktFourCC("STR#"), 1, nullptr);
    }
    std::string angle_text(OktFixed value)
    {
        uint8_t text[256];
        format_angle_degrees(value, text, true);
        return text_of(text);
    }
    // Destroyed with the fixture, and so after TearDown has closed the files inside it.
    TempFolder folder_;
    int files_ = 0;
};

TEST_F(DegreesFormat, UnitTextComesFromTheLocalizedFormat)
{
    // The program's own: the number and the degree sign, stored as Mac
    // Roman 0xA1 and shown in the system set (Windows-1252 0xB0).
    EXPECT_EQ(angle_text(0x19220), "90\xB0");
    EXPECT_EQ(angle_text(0), "0\xB0");
    // The blank at the start of the format must not appear in the result, just as the padding of
    // the plain number does not.
    use_format(" %d deg");
    EXPECT_EQ(angle_text(0x19220), "90 deg");
}

// The number is passed as one int, so a format is accepted only if it takes exactly that. "%s",
// "%ld" and "%n" expect another type, "%d %d" a second argument, and the last two have no place
// for the number. Each falls back to the bare digits, "90", the same text as without a unit.
TEST_F(DegreesFormat, AFormatWithOtherConversionsIsNotUsed)
{
    for (const char* format : {"%s", "%d %d", "%n%d", "%ld", "%d%", "%123d", "no number", ""}) {
        // Names the format in the failure message, since all eight share one expectation.
        SCOPED_TRACE(format);
        use_format(format);
        EXPECT_EQ(angle_text(0x19220), "90");
    }
}

} // namespace brush_state_init_test
