// The document window as the user drives it, on the headless screen: the
// whole program runs, the test's hands post keys and pointer input and the
// main loop's passes take them, and the window's pixels are read from the
// framebuffer. A 2000 x 1500 document of one colour (File > New with the
// preferences' starting size and paper) shows whole at its fitted 50 %; the
// horizontal scroll bar's right arrow and the vertical one's up arrow move
// the view by 8 pixels each, the picture the other way; the zoom field
// takes a typed 25.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/document_window.h"
#include "shell/file_commands.h"
#include "shell/front_document.h"
#include "shell/main_event_loop.h"
#include "shell/new_document_settings.h"
#include "tests/support/temp_folder.h"
#include "tests/support/view_prediction.h"

namespace document_view_app_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using screen_test::ScreenRect;
using screen_test::ViewPrediction;
using screen_test::zoom_for_typed_percent;

constexpr OktPoint kScreen{1024, 1280};
constexpr int kWidth = 2000, kHeight = 1500;
constexpr uint32_t kPaper = 0x3366CC;
constexpr uint32_t kSurround = 0xFFFFFF; // the window's background, as its margins show it
constexpr int kBar = 15, kHorizontalBarLeft = 238, kVerticalBarTop = 59, kZoomFieldRight = 237;

// While a dialog is in front, Return answers it (File > New's settings as
// they stand); real time is paced meanwhile.
OktIdleAnswer idle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const OktWindowRecord* front = OktFrontWindow();
    if (front != nullptr && front->windowKind == kOktDialogKind) {
        OktHeadlessPostKey(kOktKeyReturn, '\r', 0, true);
        OktHeadlessPostKey(kOktKeyReturn, '\r', 0, false);
    }
    return kOktIdleContinue;
}

void run_for(double ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::microseconds(int64_t(ms * 1000));
    while (Clock::now() < end)
        main_event_loop_pass();
}

template <typename F> bool run_until(F done)
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        main_event_loop_pass();
    }
    return true;
}

void key(uint8_t code, uint8_t character, uint16_t modifiers = 0)
{
    OktHeadlessPostKey(code, character, modifiers, true);
    OktHeadlessPostKey(code, character, modifiers, false);
    if (modifiers & kOktCmdKey)
        OktHeadlessPostKey(kOktKeyCommand, 0, 0, false);
    run_for(30);
}

void click(int h, int v)
{
    OktHeadlessPostMouse(int16_t(h), int16_t(v), 1, true);
    OktHeadlessPostMouse(int16_t(h), int16_t(v), 1, false);
    run_for(60);
}

class DocumentViewApp : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.made());
        for (const auto& entry : fs::directory_iterator(LUMARTI_RUNTIME_DIR))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), folder_ / entry.path().filename().string());
        setenv("LUMARTI_RESOURCE_DIR", folder_.path().c_str(), 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        OktSetBackend(OktMakeHeadlessBackend(kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktHeadlessResetMenus();
        OktSetPort(nullptr);
        quit_requested = 0;
        clear_alert_log();
        saved_new_document_ = new_document_settings();
    }
    void TearDown() override
    {
        OktHeadlessSetIdleHook(nullptr);
        new_document_settings() = saved_new_document_;
        shutdown_done = 0;
        quit_requested = 0;
        while (OktCurResFile() != 0)
            OktCloseResFile(OktCurResFile());
        OktHeadlessResetMenus();
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
        unsetenv("LUMARTI_RESOURCE_DIR");
        clear_alert_log();
    }

    // The front window's content on the screen (global pixels).
    static ScreenRect content()
    {
        const OktWindowRecord* window = front_document_window();
        const OktRect& local = front_document()->window_rect;
        return ScreenRect{window->contentRect.left + local.left, window->contentRect.top + local.top,
                          window->contentRect.left + local.right, window->contentRect.top + local.bottom};
    }

    // Whether the content shows the paper exactly over the predicted canvas
    // (each edge within a pixel of it) and the surround elsewhere.
    static bool shows(const ViewPrediction& view, std::string* problem)
    {
        const ScreenRect area = content();
        const OktHeadlessPixels screen = OktHeadlessScreenPixels();
        const ScreenRect want = view.canvas(area);
        ScreenRect paper{area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if ((screen.at(x, y) & 0xFFFFFF) == kPaper)
                    paper = {std::min(paper.left, x), std::min(paper.top, y), std::max(paper.right, x + 1),
                             std::max(paper.bottom, y + 1)};
        int wrong = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                wrong += (screen.at(x, y) & 0xFFFFFF) != (paper.contains(x, y) ? kPaper : kSurround);
        const bool edges = std::abs(paper.left - want.left) <= 1 && std::abs(paper.top - want.top) <= 1 &&
                           std::abs(paper.right - want.right) <= 1 &&
                           std::abs(paper.bottom - want.bottom) <= 1;
        std::ostringstream out;
        out << "paper at " << paper << ", predicted " << want << ", " << wrong << " pixels off it";
        *problem = out.str();
        return wrong == 0 && edges;
    }
    static void expect_shows(const ViewPrediction& view, const char* what)
    {
        std::string problem;
        EXPECT_TRUE(run_until([&] { return shows(view, &problem); })) << what << ": " << problem;
    }

    TempFolder folder_;
    NewDocumentSettings saved_new_document_;
};

TEST_F(DocumentViewApp, ShowsTheWholePictureScrollsByItsArrowsAndTakesATypedZoom)
{
    bind_file_commands();
    starting_up = 1;
    ASSERT_TRUE(create_global_allocation() && app_init());
    starting_up = 0;
    NewDocumentPrefs prefs;
    prefs.width = kWidth << 16;
    prefs.height = kHeight << 16;
    prefs.resolution = 72 << 16;
    prefs.paper_color = kPaper;
    ASSERT_TRUE(save_new_document_prefs(prefs));
    OktHeadlessSetIdleHook(&idle);
    key(kOktKeyN, 'n', kOktCmdKey);
    ASSERT_TRUE(run_until([] {
        return front_document() != nullptr && front_document_window() != nullptr &&
               OktFrontWindow() == front_document_window();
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
