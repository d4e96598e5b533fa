// The rulers: their scale at each unit, resolution and zoom, the ticks they
// draw, snapping to the ticks, double clicks, the toggles and the 'RULR'
// payload.
#include "shell/rulers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_time.h"
#include "raster/view_mapping.h"
#include "shell/dialog_units.h"
#include "shell/guides.h"
#include "shell/view_navigation.h"
#include "tests/shell/rulers_fixture.h"

namespace rulers_test {
namespace {

constexpr int32_t kZoomNinetyPercent = 58982; // 0.9 as stored

struct ScaleCase {
    const char* name;
    double resolution;
    int16_t unit;
    int32_t zoom;
    bool drawable;
    double step, major, screen; // ruler units, picture and screen pixels
};

const ScaleCase kScaleCases[] = {
    // z = 58982 / 65536; z^-3 = 1.37177 inches, 27.4354 picture pixels, 24.6917 on screen.
    {"inches_20ppi_zoom_0_9", 20.0, kUnitInches, kZoomNinetyPercent, true, 1.3717700, 27.435400, 24.691693},
    {"inches_72ppi_zoom_0_9", 72.0, kUnitInches, kZoomNinetyPercent, true, 1.0, 72.0, 64.799561},
    // At exactly 1.0 the interval stays below 24 pixels.
    {"inches_10ppi_zoom_1", 10.0, kUnitInches, 0x10000, true, 1.0, 10.0, 10.0},
    {"pixels_zoom_1", 72.0, kUnitPixels, 0x10000, true, 50.0, 50.0, 50.0},
    // Zoom 1/4: 50 pixels are 12.5 on screen, so the step grows by 4 to 200.
    {"pixels_zoom_quarter", 72.0, kUnitPixels, 0x4000, true, 200.0, 200.0, 50.0},
    {"centimetres_zoom_2", 72.0, kUnitCentimetres, 0x20000, true, 2.0, 56.692913, 113.385826},
    {"points_zoom_1", 72.27, kUnitPoints, 0x10000, true, 36.0, 36.0, 36.0},
    // A unit outside 1..5 takes a step of 1 and is measured as pixels: 2, 4, ... 32 at 2.0.
    {"unknown_unit_zoom_2", 72.0, 9, 0x20000, true, 16.0, 16.0, 32.0},
    // Nothing to draw: a resolution of 0 never grows, a zoom of 0 grows without end.
    {"no_resolution", 0.0, kUnitInches, kZoomNinetyPercent, false, 0, 0, 0},
    {"zoom_zero", 72.0, kUnitInches, 0, false, 0, 0, 0},
    {"negative_resolution", -72.0, kUnitInches, 0x10000, false, 0, 0, 0},
};

class RulerScaleTable : public testing::TestWithParam<ScaleCase> {};

TEST_P(RulerScaleTable, GrowsTheStepToTwentyFourScreenPixels)
{
    const ScaleCase& c = GetParam();
    const RulerScale scale = ruler_scale(c.resolution, c.unit, c.zoom);
    EXPECT_EQ(scale.drawable, c.drawable);
    if (!c.drawable)
        return;
    EXPECT_NEAR(scale.step, c.step, 1e-6);
    EXPECT_NEAR(scale.major, c.major, 1e-5);
    EXPECT_NEAR(scale.screen, c.screen, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, RulerScaleTable, testing::ValuesIn(kScaleCases),
                         [](const auto& scale_case) { return std::string(scale_case.param.name); });

TEST(RulerScale, LabelsAtTwentyPpiAndNinetyPercentSkipTheTruncatedSteps)
{
    const RulerScale scale = ruler_scale(20.0, kUnitInches, kZoomNinetyPercent);
    ASSERT_TRUE(scale.drawable);
    const int expected[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(int(std::trunc(i * scale.step)), expected[i]) << i;
}

TEST(RulerScale, BaseStepsOfEachUnit)
{
    const double steps[] = {1, 50, 1, 2, 36, 6, 1, 1}; // kinds 0..7
    for (int16_t unit = 0; unit < 8; ++unit)
        EXPECT_EQ(ruler_base_step(unit), steps[unit]) << unit;
}

TEST(RulerGeometry, StripsAndCornerBoxOfThePort)
{
    const OktRect port{0, 0, 300, 500};
    EXPECT_EQ(horizontal_ruler_strip(port), (OktRect{0, 15, 15, 485}));
    EXPECT_EQ(vertical_ruler_strip(port), (OktRect{15, 0, 285, 15}));
    EXPECT_EQ(ruler_corner_box(port), (OktRect{0, 0, 15, 15}));
}

struct DoubleClickCase {
    const char* name;
    uint32_t later; // ticks after the first click
    OktPoint at;    // the first click was at (100, 50)
    bool doubled;
};

TEST(RulerDoubleClick, WithinTheIntervalAndTwoPixels)
{
    const uint32_t interval = OktGetDblTime();
    const DoubleClickCase cases[] = {
        {"same point", 1, {100, 50}, true},
        {"two pixels off both ways", 1, {102, 48}, true},
        {"three pixels away is single", 1, {103, 50}, false},
        {"three pixels down is single", 1, {100, 53}, false},
        {"at the interval is single", interval, {100, 50}, false},
        {"just inside the interval", interval - 1, {100, 50}, true},
    };
    for (const DoubleClickCase& c : cases) {
        last_ruler_click_time = 1000;
        last_ruler_click_point = OktPoint{100, 50};
        EXPECT_EQ(ruler_double_click(1000 + c.later, c.at), c.doubled) << c.name;
    }
}

TEST_F(RulersTest, InchTicksOfTheHorizontalRuler)
{
    draw_rulers(document_);
    const OktRect strip = horizontal_ruler_strip(document_->window->portRect);
    const int16_t o = origin_h(); // 72 screen pixels an inch, 4.5 a sixteenth
    ASSERT_GT(o, strip.left + 80);
    const int16_t bottom = strip.bottom;
    struct Tick {
        int dx;     // from the origin
        int length; // rows above the strip's bottom that are black
    };
    // The major tick crosses the strip; the half (36) is 7 long, the
    // quarters 5, the eighths 4, the sixteenths 2, each at trunc(k x 4.5).
    for (const Tick t : {Tick{0, 15}, Tick{72, 15}, Tick{-72, 15}, Tick{36, 7}, Tick{18, 5}, Tick{54, 5},
                         Tick{9, 4}, Tick{27, 4}, Tick{4, 2}, Tick{13, 2}, Tick{-36, 7}, Tick{-18, 5}}) {
        const int16_t h = int16_t(o + t.dx);
        for (int row = 1; row <= t.length; ++row)
            EXPECT_EQ(pixel(h, int16_t(bottom - row)), kBlack) << t.dx << " row " << row;
        if (t.length < 15) {
            EXPECT_EQ(pixel(h, int16_t(bottom - t.length - 1)), kWhite) << t.dx;
        }
    }
    // Between ticks only the border line along the bottom.
    EXPECT_EQ(pixel(int16_t(o + 6), int16_t(bottom - 1)), kBlack);
    EXPECT_EQ(pixel(int16_t(o + 6), int16_t(bottom - 2)), kWhite);
    EXPECT_EQ(ruler_minor_count, 16);
    EXPECT_DOUBLE_EQ(ruler_major_spacing, 72.0);
    EXPECT_DOUBLE_EQ(ruler_minor_spacing, 4.5);
}

TEST_F(RulersTest, CentimetreTicksOfTheVerticalRuler)
{
    document_->ruler_settings->unit = kUnitCentimetres;
    draw_rulers(document_);
    const OktRect strip = vertical_ruler_strip(document_->window->portRect);
    const int16_t o = origin_v();
    // 2 cm = 56.69 pixels: ten subdivisions of 5.67, the fifth 6 long, the others 4.
    const double sub = 2 * 72.0 / 2.54 / 10;
    for (int k = 1; k < 10; ++k) {
        const int16_t v = int16_t(o + int(std::trunc(k * sub)));
        const int length = k % 5 == 0 ? 6 : 4;
        EXPECT_EQ(pixel(int16_t(strip.right - length), v), kBlack) << k;
        EXPECT_EQ(pixel(int16_t(strip.right - length - 1), v), kWhite) << k;
    }
    for (int16_t h = strip.left; h < strip.right; ++h)
        EXPECT_EQ(pixel(h, o), kBlack) << "major tick across at " << h;
    EXPECT_EQ(ruler_minor_count, 10);
}

TEST_F(RulersTest, ARulerWithoutResolutionDrawsNoTicks)
{
    document_->resolution = 0.0f;
    draw_rulers(document_);
    const OktRect strip = horizontal_ruler_strip(document_->window->portRect);
    for (int16_t h = strip.left; h < strip.right; ++h)
        ASSERT_EQ(pixel(h, int16_t(strip.top + 2)), kWhite) << h;
    EXPECT_EQ(ruler_major_spacing, 0.0);
    // Nothing divides by the spacing that no ruler set.
    document_->ruler_settings->snap = 1;
    FixedPoint p{0x123456, 0x10000};
    snap_to_ruler_ticks(&p);
    EXPECT_EQ(p.x, 0x123456);
}

TEST_F(RulersTest, AnUnknownUnitDrawsMajorTicksOnlyAndKeepsTheMinorSpacing)
{
    // A unit kind read from a file outside 1..5: a step of 1 pixel, grown to
    // 16 at 200 % (32 screen pixels), no minor ticks and no minor count to divide by.
    document_->ruler_settings->unit = 9;
    document_->zoom = 0x20000;
    recompute_view(document_, 0);
    draw_rulers(document_);
    const OktRect strip = horizontal_ruler_strip(document_->window->portRect);
    const int16_t o = origin_h();
    EXPECT_EQ(pixel(o, int16_t(strip.top + 2)), kBlack);
    EXPECT_EQ(pixel(int16_t(o + 32), int16_t(strip.top + 2)), kBlack);
    for (int dx = 1; dx < 32; ++dx)
        EXPECT_EQ(pixel(int16_t(o + dx), int16_t(strip.bottom - 2)), kWhite) << dx;
    EXPECT_EQ(ruler_minor_count, 0);
    EXPECT_EQ(ruler_minor_spacing, 1.0);
    EXPECT_EQ(ruler_major_spacing, 16.0);
}

TEST_F(RulersTest, PixelIntervalsUnderTenPixelsHaveNoMinorTicks)
{
    OktSetPort(document_->window);
    draw_ruler_interval(document_, 100.0, 105.0, 0, 15, true, kUnitPixels, false);
    EXPECT_EQ(ruler_minor_count, 0);
    draw_ruler_interval(document_, 100.0, 150.0, 0, 15, true, kUnitPixels, false);
    EXPECT_EQ(ruler_minor_count, 5);
    // Ticks every 10 screen pixels, 4 long, not scaled with the interval.
    EXPECT_EQ(pixel(110, 11), kBlack);
    EXPECT_EQ(pixel(110, 10), kWhite);
    EXPECT_EQ(pixel(140, 11), kBlack);
    EXPECT_EQ(pixel(150, 11), kWhite);
}

TEST_F(RulersTest, SnapsToTheMinorTicks)
{
    document_->ruler_settings->snap = 1;
    draw_rulers(document_); // 72 pixels an inch, sixteenths of 4.5
    struct SnapCase {
        double x, y; // picture pixels
        double want_x, want_y;
    };
    // x goes to the tick at or before it; y to the nearest, halves towards zero.
    for (const SnapCase c : {SnapCase{40.3, 10.0, 36.0, 9.0}, SnapCase{4.4, 11.25, 0.0, 9.0},
                             SnapCase{80.0, -11.25, 76.5, -9.0}, SnapCase{0.0, 2.3, 0.0, 4.5}}) {
        FixedPoint p{int32_t(std::lround(c.x * 65536)), int32_t(std::lround(c.y * 65536))};
        snap_to_ruler_ticks(&p);
        EXPECT_EQ(p.x, int32_t(c.want_x * 65536)) << c.x;
        // The 16.16 result is trunc(v x 65536 + 0.5): below zero that is a unit towards zero.
        const double y16 = c.want_y * 65536;
        EXPECT_EQ(p.y, int32_t(std::trunc(y16 + 0.5))) << c.y;
    }
    // Off, or with the rulers hidden, nothing moves.
    document_->ruler_settings->shown = 0;
    FixedPoint p{int32_t(40.3 * 65536), 10 << 16};
    snap_to_ruler_ticks(&p);
    EXPECT_EQ(p.x, int32_t(40.3 * 65536));
}

TEST_F(RulersTest, TogglesFlipTheirSettingsAndMarkTheDocumentChanged)
{
    struct ToggleCase {
        const char* name;
        void (*toggle)();
        uint8_t* setting;
    };
    const ToggleCase cases[] = {
        {"rulers", toggle_rulers, &document_->ruler_settings->shown},
        {"snap to rulers", toggle_snap_to_rulers, &document_->ruler_settings->snap},
        {"guides", toggle_guides, &document_->guides->shown},
        {"snap to guides", toggle_snap_to_guides, &document_->guides->snap},
    };
    for (const ToggleCase& c : cases) {
        document_->changed = 0;
        const uint8_t before = *c.setting;
        c.toggle();
        EXPECT_EQ(*c.setting, before != 0 ? 0 : 1) << c.name;
        EXPECT_NE(document_->changed, 0) << c.name;
        c.toggle();
        EXPECT_EQ(*c.setting, before) << c.name;
    }
}

TEST_F(RulersTest, MenuTextsFollowTheSettings)
{
    uint8_t text[256];
    const auto read = [&text](void (*menu_text)(uint8_t*)) {
        menu_text(text);
        return std::string(reinterpret_cast<char*>(text + 1), text[0]);
    };
    EXPECT_EQ(read(rulers_menu_text), "Hide Rulers");
    EXPECT_EQ(read(guides_menu_text), "Show Guides");
    document_->ruler_settings->shown = 0;
    document_->guides->shown = 1;
    EXPECT_EQ(read(rulers_menu_text), "Show Rulers");
    EXPECT_EQ(read(guides_menu_text), "Hide Guides");
    g_front_document = nullptr;
    EXPECT_EQ(read(rulers_menu_text), "Show Rulers");
    g_front_document = document_;
}

// ---- the mouse

TEST_F(RulersTest, CornerBoxDoubleClickResetsTheOrigin)
{
    document_->ruler_settings->origin_x = 5 << 16;
    document_->ruler_settings->origin_y = 7 << 16;
    const OktPoint corner{5, 5};
    OktEventRecord first = press(corner);
    {
        window_test::Script script({[corner] { post_release(corner); }});
        ruler_click(&first);
    }
    take_input();
    EXPECT_EQ(document_->ruler_settings->origin_x, 5 << 16) << "a single click does not move it";
    OktEventRecord second = press(corner);
    second.when = first.when + 1;
    ruler_click(&second);
    post_release(corner);
    take_input();
    EXPECT_EQ(document_->ruler_settings->origin_x, 0);
    EXPECT_EQ(document_->ruler_settings->origin_y, 0);
}

// ---- 'RULR'

std::vector<uint8_t> file_bytes(uint32_t type, OktHandle handle)
{
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*handle),
                               reinterpret_cast<uint8_t*>(*handle) + OktGetHandleSize(handle));
    payload_to_file_order(type, bytes.data(), int32_t(bytes.size()));
    return bytes;
}

TEST_F(RulersTest, RulerPayloadIsFourteenBigEndianBytes)
{
    RulerSettings& r = *document_->ruler_settings;
    r.shown = 1;
    r.snap = 1;
    r.unit = kUnitCentimetres;
    r.origin_x = 0x00012345;
    r.origin_y = -0x10000;
    document_->guides->shown = 1;
    document_->guides->snap = 0;
    OktHandle handle = ruler_settings_to_handle(document_);
    ASSERT_NE(handle, nullptr);
    const std::vector<uint8_t> want = {1, 1, 0, 3, 0, 1, 0x23, 0x45, 0xFF, 0xFF, 0, 0, 1, 0};
    EXPECT_EQ(file_bytes(kChunkTypeRulers, handle), want);

    RulerSettings& back = *document_->ruler_settings;
    back = RulerSettings{};
    document_->guides->shown = 0;
    ruler_settings_from_handle(document_, handle);
    EXPECT_EQ(back.unit, kUnitCentimetres);
    EXPECT_EQ(back.origin_x, 0x00012345);
    EXPECT_EQ(back.origin_y, -0x10000);
    EXPECT_EQ(back.snap, 1);
    EXPECT_EQ(document_->guides->shown, 1);

    // A payload cut short is not read.
    OktSetHandleSize(handle, 13);
    back.unit = kUnitPixels;
    ruler_settings_from_handle(document_, handle);
    EXPECT_EQ(back.unit, kUnitPixels);
    OktDisposeHandle(handle);
}

} // namespace
} // namespace rulers_test
