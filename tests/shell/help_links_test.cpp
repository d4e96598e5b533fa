// The Help menu's links: blanks as "%20" in a bounded buffer, help files as
// "file:///" addresses with slashes for backslashes, each frame command
// handing the desktop's opener exactly one argument (a stand-in opener
// writes down what it got), and the failures that show nothing.
#include "shell/help_links.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/plat_shell.h"
#include "tests/shell/alert_screen_fixture.h"
#include "tests/support/temp_folder.h"

namespace help_links_test {
namespace {

TEST(UrlBlanks, EachBlankBecomesPercentTwenty)
{
    const struct {
        const char* url;
        const char* want;
    } cases[] = {
        {"file:///a b/c d.html", "file:///a%20b/c%20d.html"},
        {"  ", "%20%20"},
        {"https://lumarti8.example/", "https://lumarti8.example/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char out[64];
        ASSERT_TRUE(url_escape_blanks(c.url, out, sizeof out)) << c.url;
        EXPECT_STREQ(out, c.want);
    }
}

TEST(UrlBlanks, ARoomTooSmallIsRefusedWithNothingWrittenPastIt)
{
    // "a b" grows to five characters and a terminator.
    char exact[6];
    EXPECT_TRUE(url_escape_blanks("a b", exact, sizeof exact));
    EXPECT_STREQ(exact, "a%20b");
    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_FALSE(url_escape_blanks("a b", small, 5));
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(small[5], 'x') << "nothing past the room given";
    EXPECT_FALSE(url_escape_blanks("abc", small, 0));
}

TEST(HelpFileUrl, SlashesForBackslashesAndOnePrefix)
{
    char out[128];
    ASSERT_TRUE(help_file_url("C:\\Program Files\\Lumarti8\\Lumarti8 Help.html", out, sizeof out));
    EXPECT_STREQ(out, "file:///C:/Program Files/Lumarti8/Lumarti8 Help.html");
    ASSERT_TRUE(help_file_url("/opt/lumarti8/Help.html", out, sizeof out));
    EXPECT_STREQ(out, "file:///opt/lumarti8/Help.html") << "the path's own slash is not doubled";
    EXPECT_FALSE(help_file_url("/opt/lumarti8/Help.html", out, 20));
    EXPECT_EQ(out[0], 0);
}

TEST(HelpMenu, ItemsGiveTheFrameCommandsInOrder)
{
    EXPECT_EQ(help_menu_frame_command(1), 129);
    EXPECT_EQ(help_menu_frame_command(2), 130);
    EXPECT_EQ(help_menu_frame_command(3), 131);
    EXPECT_EQ(help_menu_frame_command(4), 154);
    EXPECT_EQ(help_menu_frame_command(5), 155);
    EXPECT_EQ(help_menu_frame_command(0), 0);
    EXPECT_EQ(help_menu_frame_command(6), 0);
}

// The program's resources open, its folder a folder whose name has a blank
// and a backslash, and an opener that writes its arguments to a file.
class HelpOpening : public alert_screen::AlertScreen {
  protected:
    void SetUp() override
    {
        AlertScreen::SetUp();
        ASSERT_TRUE(folder_.made());
        program_ = folder_.path() + "/Program Files\\Lumarti8";
        std::filesystem::create_directory(program_);
        setenv("LUMARTI_RESOURCE_DIR", program_.c_str(), 1);
        opener_ = folder_.path() + "/opener";
        std::ofstream script(opener_);
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.got\"\n";
        script.close();
        chmod(opener_.c_str(), 0755);
        plat_shell_set_opener(opener_.c_str());
    }
    void TearDown() override
    {
        plat_shell_set_opener(nullptr);
        AlertScreen::TearDown();
    }
    // What the opener was started with: the argument count, then each
    // argument on a line; empty when it was not started within 10 seconds.
    std::string opened()
    {
        const std::string got = opener_ + ".got";
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(got) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(got);
        std::stringstream text;
        text << in.rdbuf();
        std::filesystem::remove(got);
        return text.str();
    }

    TempFolder folder_;
    std::string program_, opener_;
};

TEST_F(HelpOpening, EachFrameCommandHandsTheOpenerOnePageOfTheProgramFolder)
{
    // The folder's path with slashes for its backslash and "%20" for its blank.
    const std::string folder = folder_.path().substr(1) + "/Program%20Files/Lumarti8/";
    const struct {
        uint16_t command;
        std::string page;
    } cases[] = {
        {129, "Lumarti8%20Help.html"},           {130, "Lumarti8%20Getting%20Started.html"},
        {131, "Lumarti8%20on%20the%20Web.html"}, {154, "Lumarti8%20Support.html"},
        {155, "Lumarti8%20Updates.html"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(handle_help_frame_command(c.command)) << c.command;
        EXPECT_EQ(opened(), "1\nfile:///" + folder + c.page + "\n") << c.command;
    }
    EXPECT_TRUE(alert_log().empty());
    for (const uint16_t other : {uint16_t(0), uint16_t(128), uint16_t(157)})
        EXPECT_FALSE(handle_help_frame_command(other)) << other;
}

// The pages the menu names ship beside the program.
TEST(HelpPages, EveryPageTheMenuNamesIsShipped)
{
    for (const char* page : {"Lumarti8 Help.html", "Lumarti8 Getting Started.html",
                             "Lumarti8 on the Web.html", "Lumarti8 Support.html", "Lumarti8 Updates.html"})
        EXPECT_TRUE(std::filesystem::exists(std::string(LUMARTI_RUNTIME_DIR) + "/" + page)) << page;
}

TEST(HelpAddress, ANameIsAPageOfTheProgramFolderAndAnAddressStaysAsItIs)
{
    char out[kHelpUrlCapacity];
    ASSERT_TRUE(help_address("https://a.example/x y", out, sizeof out));
    EXPECT_STREQ(out, "https://a.example/x y");
    ASSERT_TRUE(help_address("Page.html", out, sizeof out));
    EXPECT_EQ(std::string(out).substr(0, 8), "file:///");
    EXPECT_EQ(std::string(out).substr(std::strlen(out) - 10), "/Page.html");
    // A colon without a scheme before it is a name.
    ASSERT_TRUE(help_address("://x.html", out, sizeof out));
    EXPECT_EQ(std::string(out).substr(0, 8), "file:///");
    EXPECT_FALSE(help_address("", out, sizeof out));
    EXPECT_FALSE(help_address("https://a.example/", out, 5));
    EXPECT_EQ(out[0], 0);
}

TEST_F(HelpOpening, AnAddressCannotRunAnythingThroughAShell)
{
    // Quotes and a command separator stay inside the one argument.
    ASSERT_EQ(open_url("https://lumarti8.example/a'b;touch x"), 0u);
    EXPECT_EQ(opened(), "1\nhttps://lumarti8.example/a'b;touch%20x\n");
}

TEST_F(HelpOpening, TheCallsAnswerTheToolkitsCodeAndShowNothing)
{
    EXPECT_EQ(open_url(""), kQZCannotOpen);
    EXPECT_EQ(open_url(std::string(kHelpUrlCapacity, 'a').c_str()), kQZCannotOpen) << "too long";
    EXPECT_EQ(open_help_topic(kHelpTopicsList, 2), kQZCannotOpen) << "no such entry";
    plat_shell_set_opener((folder_.path() + "/no-opener").c_str());
    EXPECT_EQ(open_help_url_113(), kQZCannotOpen);
    EXPECT_EQ(open_help_topic(kHelpTopicsList, 1), kQZCannotOpen);
    EXPECT_TRUE(alert_log().empty()) << "nothing is shown";
}

// A Help menu command whose page the desktop's opener cannot open tells the
// user, naming the address so that it can be opened by hand.
TEST_F(HelpOpening, TheMenuCommandsSayWhenTheOpenerFails)
{
    set_alerts_silent(true); // the message is logged, not waited on
    plat_shell_set_opener((folder_.path() + "/no-opener").c_str());
    ASSERT_TRUE(handle_help_frame_command(155));
    ASSERT_EQ(alert_log().size(), 1u);
    const AlertLogEntry& said = alert_log().back();
    EXPECT_EQ(said.list, 1);
    EXPECT_EQ(said.index, 764);
    const std::string folder = folder_.path().substr(1) + "/Program Files/Lumarti8/";
    EXPECT_EQ(said.params[0], "file:///" + folder + "Lumarti8 Updates.html");
}

} // namespace
} // namespace help_links_test
