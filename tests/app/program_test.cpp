// The lumarti8 executable started as a user starts it: the menu bar, the
// quit, the close box and the hand-over of a second start.
#include "tests/app/program_fixture.h"

namespace program_test {

TEST_F(ProgramTest, StartsAnswersTheMenuBarAndQuitsWritingItsPreferences)
{
    const std::string log = home_.path() + "/first.log";
    const Clock::time_point started = Clock::now();
    const pid_t pid = start({}, home_.path(), log);
    const Window frame = wait_for_ready_frame(30);
    const double ready_ms = milliseconds_since(started);
    ASSERT_NE(frame, 0u) << read_text(log);

    // Pressing on the second title drops its menu down below the bar;
    // releasing over the empty end of the bar closes it with no choice.
    const std::vector<std::pair<int, int>> titles = menu_titles(frame);
    const int below_left = titles[1].first;
    const std::vector<unsigned long> before = pixels(frame, below_left, kMenuBarHeight, 120, 60);
    move_to(frame, (titles[1].first + titles[1].second) / 2, kMenuBarHeight / 2);
    button(true);
    EXPECT_TRUE(wait_until([&] { return pixels(frame, below_left, kMenuBarHeight, 120, 60) != before; }, 10));
    move_to(frame, titles.back().second + 200, kMenuBarHeight / 2);
    button(false);
    EXPECT_TRUE(wait_until([&] { return pixels(frame, below_left, kMenuBarHeight, 120, 60) == before; }, 10));

    // Quit through its command key.
    const Clock::time_point quitting = Clock::now();
    command_key(frame, XK_q);
    EXPECT_EQ(wait_exit(pid, 30), 0) << read_text(log);
    const double quit_ms = milliseconds_since(quitting);
    EXPECT_EQ(preference_files().size(), 1u) << read_text(log);
    std::printf("start-up to the menu bar shown: %.0f ms; quit command to exit: %.0f ms\n", ready_ms,
                quit_ms);
    RecordProperty("startup_ms", int(ready_ms));
    RecordProperty("quit_ms", int(quit_ms));
}

TEST_F(ProgramTest, TheWindowsCloseBoxQuits)
{
    const std::string log = home_.path() + "/first.log";
    const pid_t pid = start({}, home_.path(), log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << read_text(log);
    // What a window manager sends when the user closes the window.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = frame;
    close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, frame, False, NoEventMask, &close);
    XSync(display_, False);
    EXPECT_EQ(wait_exit(pid, 30), 0) << read_text(log);
    EXPECT_EQ(preference_files().size(), 1u) << read_text(log);
}

TEST_F(ProgramTest, ASecondStartHandsItsFileToTheFirstAndEndsAtOnce)
{
    const std::string first_log = home_.path() + "/first.log";
    const pid_t first = start({}, home_.path(), first_log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << read_text(first_log);

    const std::string folder = home_.path() + "/pictures";
    fs::create_directory(folder);
    std::ofstream(folder + "/sketch.rif") << "x";
    const std::string second_log = home_.path() + "/second.log";
    const Clock::time_point started = Clock::now();
    const pid_t second = start({"sketch.rif"}, folder, second_log);
    EXPECT_EQ(wait_exit(second, 10), 0) << read_text(second_log);
    const double hand_off_ms = milliseconds_since(started);
    EXPECT_EQ(frames().size(), 1u);
    // The first names the file it was handed, made absolute in the second's folder.
    const std::string expected = "handed over by another copy: " + folder + "/sketch.rif";
    EXPECT_TRUE(wait_until([&] { return read_text(first_log).find(expected) != std::string::npos; }, 10))
        << read_text(first_log);
    std::printf("second start to its exit: %.0f ms\n", hand_off_ms);

    // The handed file holds no document: the first says so in an alert,
    // which Return dismisses, and then quits.
    int status = -1;
    for (int attempt = 0; attempt < 30 && status < 0; ++attempt) {
        key(frame, XK_Return);
        command_key(frame, XK_q);
        status = wait_exit(first, 1);
    }
    EXPECT_EQ(status, 0) << read_text(first_log);
}

} // namespace program_test
