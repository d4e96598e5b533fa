// The window scene (tests/support/scene_windows.h) played on the X11 backend,
// its input posted through XTest, gives the events it gives on the headless
// backend and leaves the same framebuffer, pixel for pixel; and the X server
// shows that framebuffer in the backend's window.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sstream>

#include "platform/okt_input.h"
#include "platform/okt_screen.h"
#include "tests/support/same_pixels.h"
#include "tests/support/scene_windows.h"
#include "tests/x11/x11_fixture.h"
#include "tests/x11/xtest_user.h"

namespace {

// What a played scene left: the framebuffer after the final present (row 0
// first) and the input events.
struct Played {
    std::vector<uint32_t> screen;
    std::vector<scene::InputEvent> input;
};

class SameScene : public X11Fixture {
  protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        focus_window_for_xtest();
    }

    void TearDown() override
    {
        X11Fixture::TearDown();
        OktSetBackend(nullptr);
    }

    static Played left_by(const scene::WindowScene& played)
    {
        OktScreenPresent();
        return Played{framebuffer_pixels(OktScreenPixels(), OktScreenRowWords(), OktScreenBounds()),
                      played.input()};
    }
};

TEST_F(SameScene, GivesTheHeadlessEventsAndPixelsAndTheServerShowsThem)
{
    const OktPoint size = OktScreenSize();
    ASSERT_EQ(size, scene::kScreen) << "the scene is laid out for the X11 backend's default screen";

    XTestUser x_user(observer_, window_);
    Played on_x11;
    {
        scene::WindowScene played;
        ASSERT_TRUE(played.run(x_user));
        on_x11 = left_by(played);
        // The server shows what the layer drew.
        EXPECT_TRUE(same_pixels(server_pixels(OktScreenBounds()), on_x11.screen, size.h));
    }

    // The same scene on a headless screen of the same size. The X11 backend
    // closes here.
    x11_ = nullptr;
    OktSetBackend(OktMakeHeadlessBackend(size));
    scene::HeadlessUser headless_user;
    Played headless;
    {
        scene::WindowScene played;
        ASSERT_TRUE(played.run(headless_user));
        headless = left_by(played);
    }

    EXPECT_EQ(on_x11.input, headless.input);
    EXPECT_TRUE(same_pixels(on_x11.screen, headless.screen, size.h));
}

} // namespace
