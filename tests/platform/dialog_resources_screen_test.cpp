// Every dialog and alert of the compiled resource files, opened through the
// dialog manager on a headless screen: its layout leaves every item room,
// every item shows on the screen, and every edit field shows what is typed
// into it. What each item must show comes from the resource bytes
// (tests/support/dialog_resource_checks.h).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_dialogs.h"
#include "platform/okt_headless.h"
#include "platform/okt_screen.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/dialog_resource_checks.h"

namespace dialog_resources_screen_test {
namespace {

using dialog_checks::Dialog;

// Where the dialogs' content opens: clear of the menu bar, with room for a
// title bar above.
constexpr OktPoint kOrigin{60, 40};
// The smallest screen the dialogs are laid out for: the preferences pages
// are taller than the other tests' 640 x 400 screen.
constexpr OktPoint kDialogScreen{600, 800};

class ResourceDialogs : public window_test::WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(kDialogScreen));
        resources_ = std::make_unique<dialog_checks::ResourceDialogs>();
        ASSERT_TRUE(resources_->has_both_kinds());
    }
    void TearDown() override
    {
        resources_.reset();
        WindowTest::TearDown();
    }

    static void expect_none(const std::vector<std::string>& faults)
    {
        for (const std::string& fault : faults)
            ADD_FAILURE() << fault;
    }

    std::unique_ptr<dialog_checks::ResourceDialogs> resources_;
};

TEST_F(ResourceDialogs, LeaveEveryItemRoomForWhatItShows)
{
    for (const Dialog& d : resources_->all())
        expect_none(dialog_checks::layout_faults(d));
}

TEST_F(ResourceDialogs, ShowEveryItemAndEditFieldsShowWhatIsTyped)
{
    scene::HeadlessUser user;
    for (const Dialog& d : resources_->all()) {
        SCOPED_TRACE(d.name());
        if (d.alert) {
            dialog_checks::run_alert(d, [&](OktPoint origin) {
                expect_none(dialog_checks::picture_faults(d, dialog_checks::screen_pixels(), origin));
            });
            continue;
        }
        OktDialogRecord* dialog = dialog_checks::open_dialog(d, kOrigin);
        ASSERT_NE(dialog, nullptr);
        expect_none(dialog_checks::picture_faults(d, dialog_checks::screen_pixels(), kOrigin));
        expect_none(dialog_checks::typing_faults(d, dialog, kOrigin, user, "12"));
        OktDisposeDialog(dialog);
        ASSERT_TRUE(dialog_checks::settle());
    }
}

// The screen reader answers off-screen points without reading past the
// framebuffer, and a dialog reaching past the screen's bottom is a fault
// of its own, not a pass on what could not be seen.
TEST_F(ResourceDialogs, ADialogPastTheScreenIsAFaultAndNothingIsReadBeyondIt)
{
    const OktPoint size = OktScreenSize();
    const dialog_checks::Pixels at = dialog_checks::screen_pixels();
    struct Point {
        int h, v;
    };
    for (const Point p : {Point{-1, 0}, Point{0, -1}, Point{size.h, 0}, Point{0, size.v},
                          Point{size.h - 1, size.v + 100000}, Point{1 << 20, 1 << 20}})
        EXPECT_EQ(at(p.h, p.v), dialog_checks::kOffScreen) << p.h << ", " << p.v;
    EXPECT_NE(at(size.h - 1, size.v - 1), dialog_checks::kOffScreen);

    const Dialog* tallest = nullptr;
    for (const Dialog& d : resources_->all())
        if (!d.alert && !d.items.empty() && (tallest == nullptr || d.height() > tallest->height()))
            tallest = &d;
    ASSERT_NE(tallest, nullptr);
    const OktPoint low{int16_t(size.v - tallest->height() / 2), kOrigin.h};
    OktDialogRecord* dialog = dialog_checks::open_dialog(*tallest, low);
    ASSERT_NE(dialog, nullptr);
    const std::vector<std::string> faults = dialog_checks::picture_faults(*tallest, at, low);
    EXPECT_NE(std::find(faults.begin(), faults.end(), dialog_checks::off_screen_fault(*tallest)),
              faults.end());
    OktDisposeDialog(dialog);
    ASSERT_TRUE(dialog_checks::settle());
}

} // namespace
} // namespace dialog_resources_screen_test
