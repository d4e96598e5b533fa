// A dialog with every kind of item (tests/platform/dialog_test_support.h),
// its check box clicked and its fields typed into through XTest on the X11
// backend, leaves the framebuffer it leaves on the headless backend with the
// same input, pixel for pixel; and the X server shows that framebuffer.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sstream>

#include "platform/okt_dialogs.h"
#include "platform/okt_input.h"
#include "platform/okt_screen.h"
#include "tests/platform/dialog_test_support.h"
#include "tests/support/same_pixels.h"
#include "tests/x11/x11_fixture.h"
#include "tests/x11/xtest_user.h"

namespace {

class DialogsOnX11 : public X11Fixture {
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

    // The screen after the scene, its last drawing presented.
    static std::vector<uint32_t> played_screen(scene::SceneUser& user, std::vector<int16_t>& hits)
    {
        std::vector<uint32_t> screen;
        dialog_test::DialogScene played;
        if (!played.run(user))
            return screen;
        hits = played.hits();
        OktScreenPresent();
        return framebuffer_pixels(OktScreenPixels(), OktScreenRowWords(), OktScreenBounds());
    }
};

TEST_F(DialogsOnX11, AGoldenDialogIsTheSameOnBothBackends)
{
    const OktPoint size = OktScreenSize();
    XTestUser x_user(observer_, window_);
    std::vector<int16_t> x11Hits;
    const std::vector<uint32_t> on_x11 = played_screen(x_user, x11Hits);
    ASSERT_FALSE(on_x11.empty()) << "the scene did not play on the X11 backend";
    EXPECT_TRUE(same_pixels(server_pixels(OktScreenBounds()), on_x11, size.h));

    // The same scene on a headless screen of the same size. The X11 backend
    // closes here.
    x11_ = nullptr;
    OktSetBackend(OktMakeHeadlessBackend(size));
    scene::HeadlessUser headless_user;
    std::vector<int16_t> headlessHits;
    const std::vector<uint32_t> headless = played_screen(headless_user, headlessHits);
    ASSERT_FALSE(headless.empty());

    EXPECT_EQ(x11Hits, headlessHits);
    EXPECT_TRUE(same_pixels(on_x11, headless, size.h));
}

} // namespace
