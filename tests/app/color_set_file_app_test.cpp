// The colour set beside the program as a person meets it: the program
// starts with the shipped set and quits without a question about it; a set
// that is missing or damaged is named in the message alert, whose whole
// picture (the text included, drawn by the test in the same font) is checked
// on the X server, and the start goes no further.
#include <string>

#include "tests/app/dialog_fixture.h"

namespace color_set_file_app_test {
namespace {

using dialog_screen::DialogScreenTest;
using program_test::read_text;
using program_test::wait_until;

constexpr int16_t kMessageAlert = 6;
constexpr char kDefaultSet[] = "Lumarti8 Colors.pcs";

class ColorSetStart : public DialogScreenTest {
  protected:
    std::string log() const { return home_.path() + "/program.log"; }

    // Starts the program and waits for its frame window (the menu bar may
    // not be drawn yet when a start-up alert shows).
    pid_t start_and_find_frame()
    {
        const pid_t pid = start({}, home_.path(), log());
        wait_until(
            [&] {
                const std::vector<Window> found = frames();
                frame_ = found.size() == 1 ? found[0] : 0;
                return frame_ != 0;
            },
            30);
        return pid;
    }

    // The message alert shows `message` (in the system set) as its text,
    // every item where the resource puts it; Return dismisses it and the
    // start stops.
    void expect_start_stopped_by(pid_t pid, const std::string& message)
    {
        ASSERT_NE(frame_, Window(0)) << read_text(log());
        const dialog_checks::Dialog& alert = dialog(true, kMessageAlert);
        const std::optional<OktPoint> at = wait_for_dialog(alert, 30);
        ASSERT_TRUE(at) << "no message alert showed\n" << read_text(log());
        expect_none(program_faults(alert, *at, {.param = message}));
        key(frame_, XK_Return);
        EXPECT_GE(wait_exit(pid, 30), 0) << "the start went on\n" << read_text(log());
    }
};

TEST_F(ColorSetStart, TheShippedSetLoadsAndQuittingAsksNothing)
{
    const pid_t pid = start({}, home_.path(), log());
    frame_ = wait_for_ready_frame(30);
    ASSERT_NE(frame_, Window(0)) << read_text(log());
    // The start reads the set before the palettes show: a set that did not
    // load would have stopped it there.
    EXPECT_EQ(read_text(log()).find("alert"), std::string::npos) << read_text(log());
    command_key(frame_, XK_q);
    EXPECT_EQ(wait_exit(pid, 30), 0) << read_text(log());
    EXPECT_EQ(read_text(log()).find("alert"), std::string::npos) << read_text(log());
}

TEST_F(ColorSetStart, AMissingSetIsNamedAndTheStartStops)
{
    ASSERT_TRUE(std::filesystem::remove(resources() + "/" + kDefaultSet));
    const pid_t pid = start_and_find_frame();
    expect_start_stopped_by(pid,
                            std::string("The color set \x93") + kDefaultSet +
                                "\x94 could not be loaded: the file is missing, or its grid is larger than "
                                "16,000 squares.");
    EXPECT_NE(read_text(log()).find("alert message 605"), std::string::npos) << read_text(log());
}

TEST_F(ColorSetStart, ADamagedSetNamesItsLineAndTheStartStops)
{
    std::ofstream(resources() + "/" + kDefaultSet) << "ROWS 4\n\nR:1,G:2,B:3 fine\nthis is not a colour\n";
    const pid_t pid = start_and_find_frame();
    // Empty lines are not counted: the third line is the damaged one.
    expect_start_stopped_by(pid,
                            "Line 3 of the color set file is neither a setting nor a color, or breaks off.");
    EXPECT_NE(read_text(log()).find("alert message 294"), std::string::npos) << read_text(log());
}

} // namespace
} // namespace color_set_file_app_test
