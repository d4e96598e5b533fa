// The document window as the user drives it, on the headless screen: the
// whole program runs, the test's hands post keys and pointer input and the
// main loop's passes take them, and the window's pixels are read from the
// framebuffer. A 2000 x 1500 document of one colour (File > New with the
// preferences' starting size and paper) shows whole at its fitted 50 %; the
// horizontal scroll bar's right arrow and the vertical one's up arrow move
// the view by 8 pixels each, the picture the other way; the zoom field
// takes a typed 25.
#include <string>

#include "raster/picture.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/new_document_settings.h"
#include "shell/palette_visibility.h"
#include "tests/shell/headless_program_fixture.h"
#include "tests/support/view_prediction.h"

namespace document_view_app_test {
namespace {

using headless_program::HeadlessProgramTest;
using headless_program::key;
using headless_program::run_for;
using headless_program::run_until;
using screen_test::ScreenRect;
using screen_test::ViewPrediction;
using screen_test::zoom_for_typed_percent;

constexpr int kWidth = 2000, kHeight = 1500;
constexpr uint32_t kPaper = 0x3366CC;
constexpr uint32_t kSurround = 0xFFFFFF; // the window's background, as its margins show it
constexpr int kBar = 15, kHorizontalBarLeft = 238, kVerticalBarTop = 59, kZoomFieldRight = 237;

void click(int h, int v)
{
    OktHeadlessPostMouse(int16_t(h), int16_t(v), 1, true);
    OktHeadlessPostMouse(int16_t(h), int16_t(v), 1, false);
    run_for(60);
}

class DocumentViewApp : public HeadlessProgramTest {
  protected:
    // The front window's content on the screen (global pixels).
    static ScreenRect content()
    {
        const OktWindowRecord* window = front_document_window();
        const OktRect& local = front_document()->window_rect;
        return ScreenRect{window->contentRect.left + local.left, window->contentRect.top + local.top,
                          window->contentRect.left + local.right, window->contentRect.top + local.bottom};
    }

    static bool shows(const ViewPrediction& view, std::string* problem)
    {
        const OktHeadlessPixels screen = OktHeadlessScreenPixels();
        ScreenRect shown;
        return screen_test::view_shows([&screen](int x, int y) { return screen.at(x, y) & 0xFFFFFF; },
                                       content(), view, kPaper, kSurround, &shown, problem);
    }
    static void expect_shows(const ViewPrediction& view, const char* what)
    {
        std::string problem;
        EXPECT_TRUE(run_until([&] { return shows(view, &problem); })) << what << ": " << problem;
    }
};

TEST_F(DocumentViewApp, ShowsTheWholePictureScrollsByItsArrowsAndTakesATypedZoom)
{
    ASSERT_TRUE(start_program());
    toggle_hide_palettes(); // the view is checked with no palette over it
    NewDocumentPrefs prefs;
    prefs.width = kWidth << 16;
    prefs.height = kHeight << 16;
    prefs.resolution = 72 << 16;
    prefs.paper_color = kPaper;
    ASSERT_TRUE(save_new_document_prefs(prefs));
    key(kOktKeyN, 'n', kOktCmdKey);
    ASSERT_TRUE(run_until([] {
        return front_document() != nullptr && front_document_window() != nullptr &&
               front_document_window()->hilited; // the active window
    }));
    ASSERT_EQ(front_document()->width, kWidth);
    expect_shows(ViewPrediction{kWidth, kHeight, 0.5}, "opened at 50%");

    // A step right and one up: the picture moves 8 pixels left, then down.
    const ScreenRect area = content();
    click(area.right - kBar / 2 - 1, area.bottom + kBar / 2);
    expect_shows(ViewPrediction{kWidth, kHeight, 0.5, 0.0, -8, 0}, "right arrow");
    click(area.right + kBar / 2, area.top + kVerticalBarTop + kBar / 2);
    expect_shows(ViewPrediction{kWidth, kHeight, 0.5, 0.0, -8, 8}, "up arrow");
    // The left arrow: back.
    click(area.left + kHorizontalBarLeft + kBar / 2, area.bottom + kBar / 2);
    expect_shows(ViewPrediction{kWidth, kHeight, 0.5, 0.0, 0, 8}, "left arrow");

    // The zoom field: a click opens it with its text selected, 25 and Return.
    click(area.left + kZoomFieldRight - 8, area.bottom + kBar / 2);
    key(kOktKey2, '2');
    key(kOktKey5, '5');
    key(kOktKeyReturn, '\r');
    EXPECT_EQ(front_document()->zoom, std::lround(zoom_for_typed_percent(25) * 65536.0));
    expect_shows(ViewPrediction{kWidth, kHeight, zoom_for_typed_percent(25), 0.0, 0, 4}, "25% typed");
    for (const AlertLogEntry& alert : alert_log())
        ADD_FAILURE() << "alert " << alert.index;
}

} // namespace
} // namespace document_view_app_test
