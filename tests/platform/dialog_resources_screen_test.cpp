// Every dialog and alert of the compiled resource files, opened through the
// dialog manager on a headless screen: its layout leaves every item room,
// every item shows on the screen, and every edit field shows what is typed
// into it. What each item must show comes from the resource bytes
// (tests/support/dialog_resource_checks.h).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_dialogs.h"
#include "platform/okt_headless.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/dialog_resource_checks.h"

namespace dialog_resources_screen_test {
namespace {

using dialog_checks::Dialog;

// Where the dialogs' content opens: clear of the menu bar, with room for a
// title bar above.
constexpr OktPoint kOrigin{60, 40};

class ResourceDialogs : public window_test::WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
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

} // namespace
} // namespace dialog_resources_screen_test
