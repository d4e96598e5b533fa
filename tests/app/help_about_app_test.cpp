// The about box and the Help menu as a person uses them: About… in the
// first menu shows dialog 15 with the build's version and goes with its OK
// button; a Help topic and a web page reach the desktop's opener (the
// test's own, tests/app/fake_opener.h) as one argument each: the help
// file's "file:///" address with "%20" for each blank, and the address of
// the web page as it stands.
#include <string>

#include "tests/app/dialog_fixture.h"
#include "tests/app/fake_opener.h"

namespace help_about_app {
namespace {

using dialog_checks::offset;
using program_test::read_text;
using program_test::wait_until;

constexpr int16_t kAboutDialog = 15;
constexpr size_t kProgramMenuTitle = 0;
constexpr size_t kHelpMenuTitle = 10;
constexpr char kBuildVersion[] = "8.0.0.0";

class HelpAndAbout : public dialog_screen::DialogScreenTest {
  protected:
    void start_with_opener()
    {
        start_with(opener_.on_path(child_environment()), {}, home_.path(), home_.path() + "/program.log");
        frame_ = wait_for_ready_frame(20);
        ASSERT_NE(frame_, Window(0)) << read_text(home_.path() + "/program.log");
    }
    // Whether `text` shows exactly, in the dialogs' font, with its pen a few
    // pixels about the top-left of `r` (a static text's first line).
    bool text_in(const std::string& text, const OktRect& r)
    {
        const dialog_checks::Measuring measuring;
        OktFontInfo font{};
        OktGetFontInfo(&font);
        const dialog_screen::Shot s = shot();
        for (int dv = -2; dv <= 4; ++dv)
            for (int dh = 0; dh <= 4; ++dh)
                if (shows_exactly(s, text, OktPoint{int16_t(r.top + font.ascent + dv), int16_t(r.left + dh)}))
                    return true;
        return false;
    }
    // "%20" for each blank, as a person would type the address.
    static std::string escaped(const std::string& text)
    {
        std::string out;
        for (const char c : text)
            out += c == ' ' ? std::string("%20") : std::string(1, c);
        return out;
    }

    program_test::FakeOpener opener_{home_.path()};
};

TEST_F(HelpAndAbout, AboutShowsTheVersionAndGoesWithItsOkButton)
{
    start_program();
    ASSERT_TRUE(choose_menu_item(frame_, kProgramMenuTitle, 1, {}));
    const dialog_checks::Dialog& d = dialog(false, kAboutDialog);
    const std::optional<OktPoint> at = wait_for_dialog(d);
    ASSERT_TRUE(at) << "the about box never showed";
    expect_none(program_faults(d, *at));
    EXPECT_TRUE(text_in(kBuildVersion, offset(d.items[2].rect, *at))) << "item 3: the build's version";
    // Escape leaves it up: only its OK button closes it.
    key(frame_, XK_Escape);
    settled_pixels(frame_);
    EXPECT_TRUE(find_dialog(shot(), d).has_value()) << "Escape closed the about box";
    const OktRect ok = offset(d.items[0].rect, *at);
    click(frame_, (ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    EXPECT_TRUE(wait_until([&] { return !find_dialog(shot(), d); }, 5)) << "OK did not close it";
}

TEST_F(HelpAndAbout, HelpTopicsAndPagesReachTheOpenerAsOneArgument)
{
    start_with_opener();
    ASSERT_TRUE(choose_menu_item(frame_, kHelpMenuTitle, 1, {}));
    ASSERT_TRUE(opener_.wait_for(1)) << "the opener never started\n" << opener_.opened();
    ASSERT_TRUE(choose_menu_item(frame_, kHelpMenuTitle, 3, {}));
    ASSERT_TRUE(opener_.wait_for(2)) << opener_.opened();
    // The help file beside the program; the resources folder's path starts
    // with the slash that ends "file:///".
    const std::vector<std::string> expected = {"file://" + escaped(resources()) + "/Lumarti8%20Help.html",
                                               "https://lumarti8.example/"};
    EXPECT_EQ(opener_.single_arguments(), expected) << opener_.opened();
    EXPECT_TRUE(std::filesystem::exists(resources() + "/Lumarti8 Help.html")) << "the topic's file ships";
}

} // namespace
} // namespace help_about_app
