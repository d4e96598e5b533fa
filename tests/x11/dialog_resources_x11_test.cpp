// Every dialog and alert of the compiled resource files, opened through the
// dialog manager on the X11 backend with its fields typed into through
// XTest, shows every item (tests/support/dialog_resource_checks.h), the X
// server shows what the framebuffer holds, and the headless backend draws
// the same picture from the same input.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "platform/okt_screen.h"
#include "tests/support/dialog_resource_checks.h"
#include "tests/support/same_pixels.h"
#include "tests/x11/x11_fixture.h"
#include "tests/x11/xtest_user.h"

namespace {

using dialog_checks::Dialog;

constexpr OktPoint kOrigin{60, 40};

class ResourceDialogsOnX11 : public X11Fixture {
  protected:
    void TearDown() override
    {
        resources_.reset();
        X11Fixture::TearDown();
        OktSetBackend(nullptr);
    }

    // The frame and the content of `d` with its content's top-left at
    // `origin`: the title bar and the frame line round it, the shadow.
    static OktRect frame_of(const Dialog& d, OktPoint origin)
    {
        return OktRect{int16_t(origin.v - 1 - dialog_checks::kTitleBarHeight - 1), int16_t(origin.h - 1),
                       int16_t(origin.v + d.height() + 2), int16_t(origin.h + d.width() + 2)};
    }

    // Each dialog's picture on the current backend, its fields typed into
    // by `user`; `look` sees each one as it shows.
    std::map<std::string, std::vector<uint32_t>>
    pictures(scene::SceneUser& user, const std::function<void(const Dialog&, OktPoint origin)>& look)
    {
        std::map<std::string, std::vector<uint32_t>> out;
        for (const Dialog& d : resources_->all()) {
            SCOPED_TRACE(d.name());
            const auto take = [&](OktPoint origin) {
                look(d, origin);
                out[d.name()] =
                    framebuffer_pixels(OktScreenPixels(), OktScreenRowWords(), frame_of(d, origin));
            };
            if (d.alert) {
                dialog_checks::run_alert(d, take);
                continue;
            }
            OktDialogRecord* dialog = dialog_checks::open_dialog(d, kOrigin);
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                continue;
            for (const std::string& fault : dialog_checks::typing_faults(d, dialog, kOrigin, user, "12"))
                ADD_FAILURE() << fault;
            take(kOrigin);
            OktDisposeDialog(dialog);
            EXPECT_TRUE(dialog_checks::settle());
        }
        return out;
    }

    std::unique_ptr<dialog_checks::ResourceDialogs> resources_;
};

TEST_F(ResourceDialogsOnX11, ShowEveryItemAsTheHeadlessScreenDoes)
{
    focus_window_for_xtest();
    resources_ = std::make_unique<dialog_checks::ResourceDialogs>();
    ASSERT_TRUE(resources_->has_both_kinds());
    XTestUser x_user(observer_, window_);
    const auto on_x11 = pictures(x_user, [&](const Dialog& d, OktPoint origin) {
        for (const std::string& fault :
             dialog_checks::picture_faults(d, dialog_checks::screen_pixels(), origin))
            ADD_FAILURE() << fault;
        EXPECT_TRUE(screen_matches_server(frame_of(d, origin)))
            << d.name() << ": the server shows another picture";
    });
    ASSERT_EQ(on_x11.size(), resources_->all().size());

    x11_ = nullptr;
    OktSetBackend(OktMakeHeadlessBackend(scene::kScreen));
    scene::HeadlessUser headless_user;
    const auto headless = pictures(headless_user, [](const Dialog&, OktPoint) {});
    for (const Dialog& d : resources_->all())
        EXPECT_TRUE(same_pixels(on_x11.at(d.name()), headless.at(d.name()), d.width() + 3)) << d.name();
}

} // namespace
