// The document window's chrome: where the scroll bars, the zoom slider and
// field and the picture buttons go, the image area with and without rulers,
// full-screen mode, and the redraw area a picture change asks for.
#include <string>

#include "platform/okt_geometry.h"
#include "platform/okt_regions.h"
#include "raster/view_mapping.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/docwin_services.h"
#include "shell/view_navigation.h"
#include "tests/shell/document_window_fixture.h"

namespace document_window_chrome_test {
namespace {

void expect_rect(const OktRect& actual, const OktRect& expected, const char* what)
{
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
}

constexpr OktRect kPort{0, 0, 400, 600};

TEST_F(DocumentWindowTest, NormalWindowChromeLayout)
{
    DocumentRecord document;
    const DocumentChromeLayout layout = document_chrome_layout(document, kPort);
    expect_rect(layout.content, {0, 0, 385, 585}, "content");
    expect_rect(layout.vertical_scroll, {59, 585, 385, 600}, "vertical bar below the button column");
    expect_rect(layout.horizontal_scroll, {385, 238, 400, 585}, "horizontal bar right of the slider");
    expect_rect(layout.right_buttons, {0, 585, 59, 600}, "right-hand buttons");
    EXPECT_EQ(layout.bottom_buttons.left, 0);
    EXPECT_EQ(layout.bottom_buttons.right, 55);
    // The zoom field is as wide as "1600%" in the chrome font (at least 50),
    // its frame (one pixel outside it) inside the bar and ending where the
    // horizontal bar begins. The slider starts at 55, its box two rows into
    // the bar and ending three pixels before the field, so that its well
    // (three pixels outside its frame, the box inset by one) stays in the
    // bar and off the field's frame.
    static const uint8_t kWidest[] = {5, '1', '6', '0', '0', '%'};
    const int16_t field = std::max<int16_t>(50, string_width_in_font(kWidest, 4, 9));
    expect_rect(layout.zoom_field, {386, int16_t(237 - field), 399, 237}, "zoom field");
    expect_rect(layout.zoom_slider, {387, 55, 400, int16_t(234 - field)}, "zoom slider");
}

TEST_F(DocumentWindowTest, BrushCreatorCanvasHasMarginsAndNoButtons)
{
    DocumentRecord document;
    document.brush_creator_canvas = 1;
    const DocumentChromeLayout layout = document_chrome_layout(document, kPort);
    // Margins 34 top, 380 left, 34 bottom, 9 right, inside them the bars.
    expect_rect(layout.content, {34, 380, 351, 576}, "content");
    expect_rect(layout.vertical_scroll, {34, 576, 351, 591}, "vertical bar");
    expect_rect(layout.horizontal_scroll, {351, 380, 366, 576}, "horizontal bar");
    EXPECT_EQ(layout.zoom_slider.right, 0);
    EXPECT_EQ(layout.right_buttons.bottom, 0);
}

struct OriginCase {
    const char* name;
    bool rulers;
    OktRect expected;
};

class ViewOrigin : public DocumentWindowTest, public testing::WithParamInterface<OriginCase> {};

TEST_P(ViewOrigin, MovesTopAndLeftInForRulers)
{
    DocumentRecord document;
    RulerSettings rulers;
    rulers.shown = uint8_t(GetParam().rulers);
    document.ruler_settings = &rulers;
    document.window_rect = OktRect{10, 20, 300, 400};
    OktRect origin{};
    document_view_origin(&document, &origin);
    expect_rect(origin, GetParam().expected, GetParam().name);
    document.ruler_settings = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewOrigin,
                         testing::Values(OriginCase{"WithoutRulers", false, {10, 20, 300, 400}},
                                         OriginCase{"WithRulers", true, {25, 35, 300, 400}}),
                         [](const testing::TestParamInfo<OriginCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(DocumentWindowTest, ViewOriginOfNoDocumentLeavesTheRectangle)
{
    OktRect rect{1, 2, 3, 4};
    document_view_origin(nullptr, &rect);
    expect_rect(rect, {1, 2, 3, 4}, "untouched");
}

TEST_F(DocumentWindowTest, OpenWindowIsLaidOutWithItsControls)
{
    DocumentRecord* document = open_untitled(300, 200);
    ASSERT_NE(document, nullptr);
    OktWindowRecord* window = document->window;
    const OktRect port = window->portRect;
    const DocumentChromeLayout layout = document_chrome_layout(*document, port);
    expect_rect(document->window_rect, layout.content, "content rectangle");
    EXPECT_EQ(document->view_width, layout.content.right - layout.content.left);

    OktControl* horizontal = nullptr;
    OktControl* vertical = nullptr;
    get_scroll_bars(window, &horizontal, &vertical);
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(OktGetControlReference(horizontal), 1);
    EXPECT_EQ(OktGetControlReference(vertical), 2);
    OktRect bounds{};
    OktGetControlBounds(horizontal, &bounds);
    expect_rect(bounds, layout.horizontal_scroll, "horizontal bar placed");
    OktGetControlBounds(vertical, &bounds);
    expect_rect(bounds, layout.vertical_scroll, "vertical bar placed");
    // Only the front window shows its bars.
    EXPECT_TRUE(horizontal->visible);
    EXPECT_TRUE(vertical->visible);

    // The zoom slider runs from 1 % to 1600 % in steps of 1/64, bound to the document.
    ASSERT_NE(document->zoom_slider, nullptr);
    EXPECT_EQ(document->zoom_slider->minimum, -2 * 65536);
    EXPECT_EQ(document->zoom_slider->maximum, 78913); // log10(16) x 65536 rounded
    EXPECT_EQ(document->zoom_slider->step, 1024);
    EXPECT_EQ(document->zoom_slider->variable, &document->zoom_slider_value);

    DocumentRecord* second = open_untitled(300, 200);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(horizontal->visible);
    EXPECT_FALSE(vertical->visible);
}

TEST_F(DocumentWindowTest, FullScreenTwiceLeavesIt)
{
    DocumentRecord* document = open_untitled(300, 200);
    ASSERT_NE(document, nullptr);
    OktWindowRecord* window = document->window;
    const OktRect before = window->contentRect;
    OktControl* horizontal = nullptr;
    OktControl* vertical = nullptr;
    get_scroll_bars(window, &horizontal, &vertical);

    enter_full_screen_mode();
    EXPECT_EQ(full_screen_mode, 1);
    EXPECT_EQ(full_screen_window, window);
    EXPECT_EQ(full_screen_busy, 0);
    EXPECT_TRUE(frame_window_maximized());
    OktRect area{};
    get_free_document_area(&area);
    expect_rect(window->contentRect, area, "the window fills the free area");
    expect_rect(document->window_rect, window->portRect, "the image takes the whole port");
    EXPECT_FALSE(horizontal->visible);
    EXPECT_FALSE(vertical->visible);

    enter_full_screen_mode();
    EXPECT_EQ(full_screen_mode, 0);
    EXPECT_EQ(full_screen_window, nullptr);
    EXPECT_FALSE(frame_window_maximized());
    expect_rect(window->contentRect, before, "the window is back where it was");
    EXPECT_TRUE(horizontal->visible);
    EXPECT_TRUE(vertical->visible);
}

struct GrowCase {
    const char* name;
    bool frame_maximized;
    bool grow_full_screen_window;
    bool busy;
    bool still_full_screen;
};

class GrowInFullScreen : public DocumentWindowTest, public testing::WithParamInterface<GrowCase> {};

TEST_P(GrowInFullScreen, EndsItUnlessFullScreenCausedTheGrow)
{
    const GrowCase& c = GetParam();
    DocumentRecord* other = open_untitled(100, 100);
    DocumentRecord* document = open_untitled(100, 100);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(document, nullptr);
    enter_full_screen_mode();
    ASSERT_EQ(full_screen_mode, 1);
    set_frame_window_maximized(c.frame_maximized);
    full_screen_busy = uint8_t(c.busy);
    OktEventRecord event{};
    event.what = kOktMouseDown;
    event.where = OktPoint{700, 1000};
    WindowObject* grown = c.grow_full_screen_window ? document->window_object : other->window_object;
    document_grow(grown, &event);
    EXPECT_EQ(full_screen_mode != 0, c.still_full_screen);
    full_screen_busy = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrowInFullScreen,
    testing::Values(GrowCase{"FrameNotMaximized", false, false, false, false},
                    GrowCase{"FullScreenWindowGrown", true, true, false, false},
                    GrowCase{"AnotherWindowWithTheFrameMaximized", true, false, false, true},
                    GrowCase{"CausedByFullScreenItself", false, true, true, true}),
    [](const testing::TestParamInfo<GrowCase>& param_info) { return std::string(param_info.param.name); });

// A picture area maps to the window, grows by 4 pixels and is invalidated there alone.
struct InvalidateCase {
    const char* name;
    int32_t zoom;
    OktRect picture;
    OktRect expected;
};

class PictureInvalidate : public DocumentWindowTest, public testing::WithParamInterface<InvalidateCase> {};

TEST_P(PictureInvalidate, InvalidatesTheMappedAreaGrownByFour)
{
    const InvalidateCase& c = GetParam();
    DocumentRecord* document = open_untitled(200, 150);
    ASSERT_NE(document, nullptr);
    // A 200 x 150 picture opens at 100 % centred in a 200 x 150 image area.
    ASSERT_EQ(document->window_rect.right, 200);
    ASSERT_EQ(document->window_rect.bottom, 150);
    document->zoom = c.zoom;
    recompute_view(document, 0);
    drain_window_events();
    OktRect pending{};
    OktGetRegionBounds(document->window->updateRgn, &pending);
    ASSERT_TRUE(OktEmptyRect(&pending));

    picture_invalidate_rect(document, c.picture);
    OktGetRegionBounds(document->window->updateRgn, &pending);
    expect_rect(pending, c.expected, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureInvalidate,
    testing::Values(
        // At 100 % picture and window coordinates coincide; the far edges are exclusive (+1).
        InvalidateCase{"AtOneHundredPercent", 0x10000, {10, 20, 30, 40}, {6, 16, 35, 45}},
        // At 200 % about the centre (100, 75): y 70..80 -> 65..85, x 90..110 -> 80..120.
        InvalidateCase{"AtTwoHundredPercent", 0x20000, {70, 90, 80, 110}, {61, 76, 90, 125}},
        // Clipped to the image area first, then grown.
        InvalidateCase{"ClippedToTheImageArea", 0x10000, {140, 190, 170, 230}, {136, 186, 154, 204}}),
    [](const testing::TestParamInfo<InvalidateCase>& param_info) {
        return std::string(param_info.param.name);
    });

} // namespace
} // namespace document_window_chrome_test
