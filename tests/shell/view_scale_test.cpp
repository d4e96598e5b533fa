// The front document's view scale through its logarithmic slider, the zoom
// presets and the extent of the rotated image.
#include "shell/view_scale.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/okt_fixmath.h"
#include "shell/frontview_services.h"
#include "shell/view_navigation.h"
#include "shell/window_title.h"
#include "tests/shell/front_view_fixture.h"

namespace view_scale_test {
namespace {

using front_view_test::FrontViewTest;
using front_view_test::text_of;

struct SliderCase {
    const char* name;
    OktFixed scale;
    int32_t slider;
    OktFixed stored;
    const char* zoom_text;
};

class ViewScaleSlider : public FrontViewTest, public testing::WithParamInterface<SliderCase> {};

// The slider holds trunc(log10(scale) x 65536 + 0.5); the scale stored is the
// one read back from it, and the title shows it rounded to a percent.
TEST_P(ViewScaleSlider, StoresTheScaleTheSliderShows)
{
    const SliderCase& c = GetParam();
    DocumentRecord* document = make_document(300, 500, "Canvas");
    g_front_document = document;
    set_view_scale(c.scale, nullptr);
    EXPECT_EQ(document->zoom_slider_value, c.slider);
    EXPECT_EQ(document->zoom, c.stored);
    uint8_t title[256];
    document_window_title(*document, title);
    EXPECT_EQ(text_of(title), std::string("Canvas @ ") + c.zoom_text);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ViewScaleSlider,
    testing::Values(SliderCase{"Full", 0x10000, 0, 0x10000, "100%"},
                    SliderCase{"Half", 0x8000, -19727, 32769, "50%"},
                    SliderCase{"Double", 0x20000, 19728, 131071, "200%"},
                    // Beyond 1600 % the slider stops at its end.
                    SliderCase{"BeyondTheSlider", 0x200000, kZoomSliderMaximum, 1048568, "1600%"},
                    SliderCase{"BelowTheSlider", 100, kZoomSliderMinimum, 655, "1%"}),
    [](const testing::TestParamInfo<SliderCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(FrontViewTest, WithoutAFrontDocumentNothingIsZoomed)
{
    DocumentRecord* document = make_document(30, 50, "Other");
    set_view_scale(0x20000, nullptr);
    EXPECT_EQ(document->zoom, 0x10000);
    EXPECT_EQ(document->zoom_slider_value, 0);
}

// State 352 is the matching preset's index plus 11, the presets compared as
// the slider shows them (50 % is stored as 32769); a scale between presets
// leaves it alone, and without a front document it is 11.
TEST_F(FrontViewTest, ZoomPresetStateFollowsTheScale)
{
    DocumentRecord* document = make_document(30, 50, "Doc");
    g_front_document = document;
    set_view_scale(0x8000, nullptr);
    EXPECT_EQ(zoom_preset_index, 10);
    set_view_scale(0x40000, nullptr);
    EXPECT_EQ(zoom_preset_index, 14);
    set_view_scale(0x30000 + 0x4000, nullptr); // 3.25: no preset
    EXPECT_EQ(zoom_preset_index, 14);
    g_front_document = nullptr;
    select_zoom_preset_for_scale();
    EXPECT_EQ(zoom_preset_index, 11);
}

struct FitCase {
    const char* name;
    int32_t matrix[4];
    int32_t width, height;
};

class ViewFitScale : public FrontViewTest, public testing::WithParamInterface<FitCase> {};

// The bounding box of the image's corners through the view rotation, each
// side rounded up to whole pixels.
TEST_P(ViewFitScale, MeasuresTheRotatedImage)
{
    const FitCase& c = GetParam();
    DocumentRecord* document = make_document(300, 500, "Doc");
    for (int i = 0; i < 4; ++i)
        document->rotation[i] = c.matrix[i];
    int32_t width = 0, height = 0;
    view_fit_scale(*document, &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Rotations, ViewFitScale,
    testing::Values(FitCase{"Upright", {0x10000, 0, 0, 0x10000}, 500, 300},
                    FitCase{"QuarterTurn", {0, -0x10000, 0x10000, 0}, 300, 500},
                    // 30 degrees: 500 cos + 300 sin = 583.01..., 500 sin + 300 cos = 509.8...
                    FitCase{"ThirtyDegrees", {56756, -32768, 32768, 56756}, 584, 510}),
    [](const testing::TestParamInfo<FitCase>& param_info) { return std::string(param_info.param.name); });

// The whole image fits the window less its scroll bars (415 x 315 leaves
// 400 x 300 for a 500 x 300 image: 0.8), and the view is centred on it.
TEST_F(FrontViewTest, ZoomToFitFitsTheImageBesideTheScrollBars)
{
    DocumentRecord* document = make_document(300, 500, "Wide");
    g_front_document = document;
    zoom_to_fit();
    EXPECT_EQ(document->zoom, 0x10000) << "no window: nothing to fit";

    const OktRect content{40, 40, 355, 455};
    OktWindowRecord* window = OktNewCWindow(nullptr, &content, reinterpret_cast<const uint8_t*>("\x04Wide"),
                                            true, kOktDocumentProc, kOktInFront, true, 0);
    ASSERT_NE(window, nullptr);
    document->window = window;
    g_front_document_window = window;
    zoom_to_fit();
    g_front_document_window = nullptr;
    document->window = nullptr;
    OktDisposeWindow(window);
    EXPECT_EQ(document->zoom_slider_value, -6350);
    EXPECT_EQ(document->zoom, 52431); // 0.8 as the slider shows it
    EXPECT_EQ(document->picture_origin.x, 250 << 16);
    EXPECT_EQ(document->picture_origin.y, 150 << 16);
}

} // namespace
} // namespace view_scale_test
