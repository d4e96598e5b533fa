// The colour picker answered through the user's hands on the X11 backend
// (XTest input) shows on the X server exactly the picture the same input
// draws on the headless backend, and answers the same colour.
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>

#include "platform/okt_colorpicker.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "tests/platform/colorpicker_scene.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/x11/x11_fixture.h"

namespace {

constexpr OktPoint kPickerScreen{1024, 1280};
// Where the user clicks: a point inside the square, away from its edges.
const OktPoint kClick = picker_scene::in_square(100, 40);

// The layer's resource file as the build made it, in the runtime folder.
std::string layer_resource_file()
{
    return LUMARTI_RUNTIME_DIR "/OKTPORT.RSR";
}

class PickerOnX11 : public X11Fixture {
  protected:
    void SetUp() override
    {
        layerFile_ = OktOpenResFile(layer_resource_file().c_str(), kOktResReadOnly);
        ASSERT_GT(layerFile_, 0) << layer_resource_file();
        // The headless picture first: the fixture then puts the X11 backend in.
        OktSetBackend(OktMakeHeadlessBackend(kPickerScreen));
        play_headless();
        if (HasFatalFailure())
            return;
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        focus_window_for_xtest();
        start();
    }

    void TearDown() override
    {
        X11Fixture::TearDown();
        OktHeadlessResetColorReplies();
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
        if (layerFile_ > 0)
            OktCloseResFile(layerFile_);
    }

    // A clean layer on whichever backend is current.
    static void start()
    {
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktHeadlessResetColorReplies();
        OktSetPort(nullptr);
    }

    static bool pick(OktRGBColor* out)
    {
        const OktRGBColor in = picker_scene::kStart;
        return OktGetColor(picker_scene::kWhere, Counted("Choose a colour"), &in, out);
    }

    void play_headless()
    {
        start();
        OktHeadlessQueueColorOnScreen();
        window_test::Script script({
            [] {
                OktHeadlessPostMouse(kClick.h, kClick.v, 1, true);
                OktHeadlessPostMouse(kClick.h, kClick.v, 1, false);
            },
            [&] {
                headlessPicture_ = framebuffer_now();
                const OktPoint ok = picker_scene::centre(picker_scene::kOK);
                OktHeadlessPostMouse(ok.h, ok.v, 1, true);
                OktHeadlessPostMouse(ok.h, ok.v, 1, false);
            },
        });
        headlessConfirmed_ = pick(&headlessChosen_);
    }

    // The framebuffer, row 0 first, after presenting it.
    static std::vector<uint32_t> framebuffer_now()
    {
        OktScreenPresent();
        return framebuffer_pixels(OktScreenPixels(), OktScreenRowWords(), OktScreenBounds());
    }

    // XTest input, in window coordinates.
    void click(OktPoint p)
    {
        int x = 0, y = 0;
        to_root(p.h, p.v, &x, &y);
        XTestFakeMotionEvent(observer_, DefaultScreen(observer_), x, y, CurrentTime);
        XTestFakeButtonEvent(observer_, 1, True, CurrentTime);
        XTestFakeButtonEvent(observer_, 1, False, CurrentTime);
        XSync(observer_, False);
    }

    int16_t layerFile_ = 0;
    std::vector<uint32_t> headlessPicture_;
    bool headlessConfirmed_ = false;
    OktRGBColor headlessChosen_{};
};

TEST_F(PickerOnX11, AClickInTheSquareShowsTheHeadlessPictureAndAnswersTheSameColour)
{
    ASSERT_EQ(OktScreenSize(), kPickerScreen) << "the scene is laid out for the X11 backend's default screen";
    ASSERT_TRUE(headlessConfirmed_) << "the headless run was answered with OK";
    ASSERT_FALSE(headlessPicture_.empty());

    // The user plays on the X server while the picker runs on this thread;
    // the observer connection is the user's alone until it is joined.
    std::atomic<bool> pictureShown{false};
    std::thread user([&] {
        click(kClick);
        pictureShown =
            X11Eventually([&] { return server_pixels(OktScreenBounds()) == headlessPicture_; }, 5000);
        click(picker_scene::centre(picker_scene::kOK)); // always: the picker ends with it
    });
    OktRGBColor chosen{};
    const bool confirmed = pick(&chosen);
    user.join();

    EXPECT_TRUE(pictureShown) << "the server never showed the headless picture of the picker";
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(chosen, headlessChosen_);
}

} // namespace
