// tests/media/impasto_lighting_dialog_test.cpp: the lighting dialog's model:
// light markers on the preview sphere and the directions of its points, the
// sliders' values, adding and removing lights.
#include "media/impasto_lighting_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "media/impasto_settings.h"

namespace impasto_lighting_dialog_test {
namespace {

// A preview of 101 x 101 pixels at (20, 30): its centre is (80, 70).
constexpr OktRect kArea{20, 30, 121, 131};

// Names a point as (h, v), column first, the reverse of the row-first order in which an OktPoint
// is written in braces: OktPoint{70, 80} prints as (80, 70).
std::string where(OktPoint p)
{
    return "(" + std::to_string(p.h) + ", " + std::to_string(p.v) + ")";
}

// A light at angle a from the viewer's axis has its marker at sin(a / 2) of the disc's radius, so
// the whole sphere fits on the disc: straight at the viewer is the centre, straight behind is the
// rim. The angle around the centre is that of (x, y), with y pointing up while rows grow
// downwards.
TEST(LightingMarkers, CentreOfALightByItsDirection)
{
    struct Case {
        const char* name;
        float x, y, z;
        int16_t column, row;
    };
    const float d = 1.0f / std::sqrt(2.0f);
    // The expected values are absolute pixels, counted from column 30 and row 20 of kArea. In the
    // last case a = 1 and sin(0.5) = 0.479, times 0.7071 gives 0.339 along each axis: round(1.339
    // / 2 x 100) = 67 to the right and round(0.661 / 2 x 100) = 33 downwards.
    const Case cases[] = {
        {"toward the viewer", 0, 0, 1, 80, 70},
        {"nearly toward the viewer", 0.001f, 0, 0.999995f, 80, 70},
        // a = pi/2: sin(a/2) = 0.7071, round(1.7071 / 2 x 100) = 85
        {"right", 1, 0, 0, 30 + 85, 70},
        {"left", -1, 0, 0, 30 + 15, 70},
        {"up", 0, 1, 0, 80, 20 + 15},
        {"down", 0, -1, 0, 80, 20 + 85},
        // a = pi: on the rim, the side by the sign of x and y
        {"behind, right", 1e-7f, 0, -1, 30 + 100, 70},
        {"behind, up left", -1e-7f, 1e-7f, -1, 30 + 15, 20 + 15},
        {"upper right, half way", d * std::sin(1.0f), d * std::sin(1.0f), std::cos(1.0f), 30 + 67, 20 + 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OktPoint centre = lighting_marker_center(kArea, c.x, c.y, c.z);
        EXPECT_EQ(centre.h, c.column);
        EXPECT_EQ(centre.v, c.row);
    }
}

// The two conversions must be inverses to the pixel: a point becomes a direction, and the marker
// of that direction has to land on the very same point, not on a neighbour.
TEST(LightingMarkers, PointsInsideTheDiscGiveBackTheirOwnMarker)
{
    for (int16_t row = kArea.top; row < kArea.bottom; row += 5) {
        for (int16_t column = kArea.left; column < kArea.right; column += 5) {
            // The divisor is the width less one, so the outermost pixels map to exactly -1 and 1:
            // column 30 gives u = -1, 80 gives 0 and 130 gives 1. v is turned over because row 20
            // is the top.
            const double u = 2.0 * (column - kArea.left) / 100.0 - 1.0;
            const double v = 1.0 - 2.0 * (row - kArea.top) / 100.0;
            // A point beyond the disc is brought onto the rim, so its marker cannot be the point
            // itself; the upper left corner has u * u + v * v = 2. The bound lies a little inside
            // 1, which keeps rounding at the rim out of the comparison.
            if (u * u + v * v >= 0.98)
                continue;
            const OktPoint point{row, column};
            SCOPED_TRACE(where(point));
            float direction[3];
            lighting_direction_from_point(kArea, point, direction);
            EXPECT_NEAR(direction[0] * direction[0] + direction[1] * direction[1] +
                            direction[2] * direction[2],
                        1.0, 1e-5);
            EXPECT_EQ(lighting_marker_center(kArea, direction[0], direction[1], direction[2]), point);
        }
    }
}

TEST(LightingMarkers, DirectionsOfPointsOfTheSphere)
{
    float direction[3];
    lighting_direction_from_point(kArea, OktPoint{70, 80}, direction);
    EXPECT_FLOAT_EQ(direction[2], 1.0f); // the centre: toward the viewer
    EXPECT_NEAR(direction[0], 0.0f, 1e-6);
    EXPECT_NEAR(direction[1], 0.0f, 1e-6);
    // u = 0.7: w = sqrt(0.51), p = 2 acos(w)
    lighting_direction_from_point(kArea, OktPoint{70, 30 + 85}, direction);
    // Column 115 gives u = 2 x 85 / 100 - 1 = 0.7. Half the angle has the sine 0.7 and the cosine
    // w = 0.714, so the direction is about (0.9998, 0, 0.02), just short of a right angle to the
    // viewer's axis.
    const double p = 2.0 * std::acos(std::sqrt(0.51));
    EXPECT_NEAR(direction[0], std::sin(p), 1e-6);
    EXPECT_NEAR(direction[1], 0.0, 1e-6);
    EXPECT_NEAR(direction[2], std::cos(p), 1e-6);
    // On the rim and beyond the disc (a corner): brought onto the rim, a
    // light from behind whose marker stays at the point's angle.
    struct Case {
        OktPoint point;
        OktPoint marker;
    };
    // Points are row first here. A corner lies 1.414 radii out and is pulled in to 1 at the same
    // angle, 0.7071 on each axis: round(0.2929 / 2 x 100) = 15, hence row 20 + 15 and column 30 +
    // 15.
    const Case rim[] = {
        {{70, 130}, {70, 130}},
        {{20, 80}, {20, 80}},
        {{20, 30}, {35, 45}},     // the upper left corner: 135 degrees on the rim
        {{120, 130}, {105, 115}}, // the lower right corner
    };
    for (const Case& c : rim) {
        SCOPED_TRACE(where(c.point));
        lighting_direction_from_point(kArea, c.point, direction);
        // z is -1 within the tolerance for all four points, so the marker's place on the rim rests
        // on the tiny x and y that remain. If they were rounded to zero, the angle would be lost
        // and the next check would fail.
        EXPECT_NEAR(direction[2], -1.0f, 1e-6);
        EXPECT_EQ(lighting_marker_center(kArea, direction[0], direction[1], direction[2]), c.marker);
    }
}

TEST(LightingMarkers, MarkerRectangleAndColour)
{
    const float toward[3] = {0, 0, 1};
    struct Case {
        float color[3];
        uint32_t expected;
    };
    // Channels are scaled by 255 and rounded into a word with red highest and a zero top byte: 0.2
    // gives 51 = 0x33, 0.4 gives 102 = 0x66 and 0.6 gives 153 = 0x99.
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f}, 0x00FF8000u}, // 127.5 rounds up
        {{0.2f, 0.4f, 0.6f}, 0x00336699u},
        {{1.5f, -0.25f, NAN}, 0x00FF0000u}, // clamped; a non-number counts 0
    };
    for (const Case& c : cases) {
        const LightMarker marker = lighting_marker_for(kArea, toward, c.color);
        // Bottom and right are exclusive, so the square is 11 pixels on a side with the centre
        // pixel in its middle: rows 65 to 75 around 70, columns 75 to 85 around 80.
        EXPECT_EQ(marker.rect, (OktRect{65, 75, 76, 86})); // 5 up and left, 6 down and right
        EXPECT_EQ(marker.color, c.expected);
    }
}

// Where markers overlap the highest index wins, so a click takes the marker that is seen on top.
// -1 stands for no marker, which also covers a null array whatever the count.
TEST(LightingMarkers, HitTestFindsTheLastMarkerDrawnAtAPoint)
{
    LightMarker markers[3];
    markers[0].rect = OktRect{10, 10, 21, 21};
    markers[1].rect = OktRect{15, 15, 26, 26};
    markers[2].rect = OktRect{100, 100, 111, 111};
    EXPECT_EQ(lighting_marker_at(markers, 3, OktPoint{12, 12}), 0);
    EXPECT_EQ(lighting_marker_at(markers, 3, OktPoint{18, 18}), 1); // both: the later one
    // This is the last pixel of marker 0, whose bottom and right are 21, and it still belongs to
    // marker 1 as well.
    EXPECT_EQ(lighting_marker_at(markers, 3, OktPoint{20, 20}), 1);
    EXPECT_EQ(lighting_marker_at(markers, 3, OktPoint{26, 20}), -1);   // bottom is exclusive
    EXPECT_EQ(lighting_marker_at(markers, 2, OktPoint{105, 105}), -1); // beyond the count
    EXPECT_EQ(lighting_marker_at(markers, 3, OktPoint{105, 105}), 2);
    EXPECT_EQ(lighting_marker_at(nullptr, 3, OktPoint{12, 12}), -1);
}

// Settings as a picture gets them: the defaults and the default light.
class LightingModelTest : public testing::Test {
  protected:
    // previewRect has to be set before a light is added or placed by a point, because points
    // become directions relative to it. DefaultLights leaves exactly one light, and the tests
    // count from that.
    void SetUp() override
    {
        settings.DefaultLights();
        settings.previewRect = kArea;
    }
    ImpastoSettings settings;
};

TEST_F(LightingModelTest, SlidersStartFromTheSettingsAndStoreBackByTheirRules)
{
    settings.exposure = 1.414f;
    settings.lights[0].brightness = 1.2f;
    settings.lights[0].concentration = 4;
    struct Case {
        int16_t item;
        OktFixed start;
        OktFixed moved_to;
    };
    // OktFixed has 16 fraction bits, so 65536 is 1.0. Weights count 4096 as 1: they start at the
    // value times 16 and are stored divided by 16, 0x4000 / 16 = 1024. The exposure, 1.414 x 65536
    // = 92667.9, starts at 92668, so the start is rounded and not cut off.
    const Case cases[] = {
        {kLightingItemAmount, 65536, 0x8000},           // 100 % ; 0.5 -> 50
        {kLightingItemShine, 4096 * 16, 0x4000},        // 4096 ; 0.25 -> 1024
        {kLightingItemPicture, 1638 * 16, 0x10000},     // 1638 ; 1.0 -> 4096
        {kLightingItemReflection, 0, 0x1000},           // 0 ; -> 256
        {kLightingItemBrightness, 78643, 0x18000},      // 1.2 ; -> 1.5
        {kLightingItemConcentration, 0x40000, 0x28000}, // 4 ; 2.5 rounds to 3
        {kLightingItemExposure, 92668, 0x20000},        // 1.414 ; -> 2.0
        {kLightingItemDisplay, 4096 * 16, 0x8000},      // 4096 ; -> 2048
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item));
        // The start has to be read before the slider is applied, since both work on the same
        // field.
        EXPECT_EQ(lighting_dialog_slider_start(settings, c.item), c.start);
        EXPECT_TRUE(lighting_dialog_apply_slider(&settings, c.item, c.moved_to));
    }
    EXPECT_EQ(settings.amount, 50);
    EXPECT_EQ(settings.shine, 1024);
    EXPECT_EQ(settings.picture, 4096);
    EXPECT_EQ(settings.reflection, 256);
    EXPECT_FLOAT_EQ(settings.lights[0].brightness, 1.5f);
    EXPECT_EQ(settings.lights[0].concentration, 3);
    EXPECT_FLOAT_EQ(settings.exposure, 2.0f);
    EXPECT_EQ(settings.previewBrightness, 2048);
    // The amount runs to 200 %.
    EXPECT_TRUE(lighting_dialog_apply_slider(&settings, kLightingItemAmount, 0x20000));
    EXPECT_EQ(settings.amount, 200);
    // Items that are not sliders store nothing.
    for (int16_t item : {kLightingItemOk, kLightingItemPreview, kLightingItemColor, int16_t(15)}) {
        EXPECT_FALSE(lighting_dialog_apply_slider(&settings, item, 0x10000));
        EXPECT_EQ(lighting_dialog_slider_start(settings, item), 0);
    }
}

TEST_F(LightingModelTest, LightSlidersNeedALight)
{
    settings.lightCount = 0;
    EXPECT_EQ(lighting_dialog_slider_start(settings, kLightingItemBrightness), 0);
    EXPECT_EQ(lighting_dialog_slider_start(settings, kLightingItemConcentration), 0);
    const LightRecord before = settings.lights[0];
    // The result says that the item is a slider, not that a value was stored: without a light it
    // is still true, while the old record in slot 0 stays as it was.
    EXPECT_TRUE(lighting_dialog_apply_slider(&settings, kLightingItemBrightness, 0x20000));
    EXPECT_FLOAT_EQ(settings.lights[0].brightness, before.brightness);
    // The selected light is the one edited.
    settings.lightCount = 1;
    const float up[3] = {0, 1, 0}, red[3] = {1, 0, 0};
    ASSERT_TRUE(settings.AddLight(0.5f, up, red, 7));
    settings.selectedLight = 1;
    EXPECT_EQ(lighting_dialog_slider_start(settings, kLightingItemBrightness), 0x8000);
    EXPECT_EQ(lighting_dialog_slider_start(settings, kLightingItemConcentration), 0x70000);
}

TEST_F(LightingModelTest, AddingALightAtAPointSelectsIt)
{
    ASSERT_EQ(settings.lightCount, 1);
    // Row 70, column 80 is the centre of the preview, hence the direction toward the viewer
    // expected below.
    ASSERT_TRUE(lighting_dialog_add_light(&settings, OktPoint{70, 80}));
    EXPECT_EQ(settings.lightCount, 2);
    EXPECT_EQ(settings.selectedLight, 1);
    const LightRecord& light = settings.lights[1];
    EXPECT_FLOAT_EQ(light.brightness, 1.2f);
    EXPECT_EQ(light.concentration, 4);
    EXPECT_FLOAT_EQ(light.direction[2], 1.0f);
    for (float channel : light.color)
        EXPECT_FLOAT_EQ(channel, 1.0f);
    // Up to the twenty slots, then nothing more.
    while (settings.lightCount < kLightCapacity)
        ASSERT_TRUE(lighting_dialog_add_light(&settings, OktPoint{40, 60}));
    // A copy, so that a refused add which still wrote to the last slot would show: column 60 gives
    // a negative x, column 90 a positive one.
    const LightRecord last = settings.lights[kLightCapacity - 1];
    EXPECT_FALSE(lighting_dialog_add_light(&settings, OktPoint{90, 90}));
    EXPECT_EQ(settings.lightCount, kLightCapacity);
    EXPECT_EQ(settings.selectedLight, kLightCapacity - 1);
    EXPECT_FLOAT_EQ(settings.lights[kLightCapacity - 1].direction[0], last.direction[0]);
}

TEST_F(LightingModelTest, RemovingALightKeepsAtLeastOne)
{
    EXPECT_FALSE(lighting_dialog_remove_light(&settings)); // the only light stays
    EXPECT_EQ(settings.lightCount, 1);
    const float d[3] = {0, 0, 1}, white[3] = {1, 1, 1};
    ASSERT_TRUE(settings.AddLight(0.5f, d, white, 1));
    ASSERT_TRUE(settings.AddLight(0.7f, d, white, 2));
    // The middle one goes: the later slides down, the selection stays put.
    settings.selectedLight = 1;
    // The lights are told apart by their concentrations 4, 1 and 2. With index 1 gone,
    // concentration 2 moves into slot 1, and the unchanged index now selects what was the third
    // light.
    ASSERT_TRUE(lighting_dialog_remove_light(&settings));
    EXPECT_EQ(settings.lightCount, 2);
    EXPECT_EQ(settings.lights[1].concentration, 2);
    EXPECT_EQ(settings.selectedLight, 1);
    // The last one goes: the selection moves to the new last.
    ASSERT_TRUE(lighting_dialog_remove_light(&settings));
    EXPECT_EQ(settings.lightCount, 1);
    EXPECT_EQ(settings.selectedLight, 0);
    EXPECT_FLOAT_EQ(settings.lights[0].brightness, 1.2f);
    // A selection outside the lights removes nothing.
    ASSERT_TRUE(settings.AddLight(0.5f, d, white, 1));
    settings.selectedLight = 5;
    // Two lights are present, so it is the range check on the selection, not the rule of the last
    // light, that refuses here.
    EXPECT_FALSE(lighting_dialog_remove_light(&settings));
    EXPECT_EQ(settings.lightCount, 2);
}

TEST_F(LightingModelTest, MarkersArePlacedForEachLight)
{
    LightMarker markers[kLightCapacity];
    settings.lightMarkers = markers;
    const float left[3] = {-1, 0, 0}, blue[3] = {0, 0, 1};
    ASSERT_TRUE(settings.AddLight(1.0f, left, blue, 4));
    lighting_dialog_place_lights(&settings);
    const OktPoint second = lighting_marker_center(kArea, -1, 0, 0);
    EXPECT_EQ(markers[1].rect, (OktRect{int16_t(second.v - 5), int16_t(second.h - 5), int16_t(second.v + 6),
                                        int16_t(second.h + 6)}));
    EXPECT_EQ(markers[1].color, 0x000000FFu);
    // The default light's marker is centred at row 54, column 64. Its rectangle does not reach
    // this point, so only light 1 can be hit.
    EXPECT_EQ(lighting_marker_at(markers, settings.lightCount, second), 1);
    // The settings merely point to the local array. The fixture's settings outlive the test body,
    // so the pointer is cleared before the array goes.
    settings.lightMarkers = nullptr;
    lighting_dialog_place_lights(&settings); // no array: nothing
}

TEST_F(LightingModelTest, PreparingBuildsTheMapFromTheLightsAgain)
{
    lighting_dialog_prepare(&settings);
    ASSERT_NE(settings.lightMap, nullptr);
    // The scale runs against the brightness of the map, so a larger value after the second call
    // shows that the map was computed from the brightness 0.3 and not kept from before.
    const int16_t before = light_map_exposure_scale(settings.lightMap, settings.mapSize);
    settings.lights[0].brightness = 0.3f;
    lighting_dialog_prepare(&settings);
    ASSERT_NE(settings.lightMap, nullptr);
    EXPECT_GT(light_map_exposure_scale(settings.lightMap, settings.mapSize), before); // a dimmer map
}

} // namespace
} // namespace impasto_lighting_dialog_test
