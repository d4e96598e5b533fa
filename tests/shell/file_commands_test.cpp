// The File commands that can run before documents are read or written:
// Revert's question and what it leaves alone.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/okt_controls.h"
#include "raster/picture.h"
#include "shell/file_commands.h"
#include "shell/front_document.h"
#include "tests/shell/alert_screen_fixture.h"

namespace file_commands_test {
namespace {

using alert_screen::AlertScreen;
using window_test::Script;

class Revert : public AlertScreen {
  protected:
    void SetUp() override
    {
        AlertScreen::SetUp();
        document_.has_selection = 1;
        document_.marquee_visible = 1;
        // The name is a Pascal string: the length byte 7, then the seven characters of sky.rif.
        // Eight bytes are copied, so the literal's closing zero stays out.
        std::memcpy(document_.file_name, "\x07sky.rif", 8);
        g_front_document = &document_;
    }
    void TearDown() override
    {
        // The front pointer aims at a member of this fixture, so it is cleared before the fixture
        // is destroyed and the pointer would dangle.
        g_front_document = nullptr;
        AlertScreen::TearDown();
    }
    void expect_untouched() const
    {
        EXPECT_EQ(document_.has_selection, 1);
        EXPECT_EQ(document_.marquee_visible, 1);
    }

    DocumentRecord document_;
};

TEST_F(Revert, CancelDoesNothing)
{
    // The button's title can be read only while the alert is open, so the first script step copies
    // it out and the second presses Escape. The check on the copy waits until the command has
    // returned.
    std::string first_button;
    Script script({[&] {
                       OktHandle handle = nullptr;
                       OktGetDialogItem(static_cast<OktDialogRecord*>(OktFrontWindow()), 1, nullptr, &handle,
                                        nullptr);
                       const uint8_t* title = reinterpret_cast<OktControl*>(handle)->title;
                       first_button.assign(reinterpret_cast<const char*>(title + 1), title[0]);
                   },
                   press_escape()});
    command_file_revert(false);
    EXPECT_EQ(first_button, "Revert") << "alert 34";
    EXPECT_EQ(Script::played(), 2u);
    expect_untouched();
}

TEST_F(Revert, AFileThatCannotBeReadAgainLeavesTheDocumentAsItWas)
{
    // Revert, then the note that reading documents is not available.
    Script script({press_return(), press_return()});
    command_file_revert(false);
    EXPECT_EQ(Script::played(), 2u);
    expect_untouched();
}

TEST_F(Revert, QuietAsksNothing)
{
    // Quiet is the command's argument true. The script holds a single Return, for the note, where
    // the test above needs two.
    Script script({press_return()});
    command_file_revert(true);
    EXPECT_EQ(Script::played(), 1u) << "only the not-available note";
    expect_untouched();
}

} // namespace
} // namespace file_commands_test
