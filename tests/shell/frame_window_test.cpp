/*
 * Checks how the window procedures handle dropped files, the stop and close messages and the end
 * of the session, and how the Window menu is greyed. The drop tests run once through the frame's
 * procedure and once through the document window's, with real files and an opener that records
 * full paths. The quit tests set the loop's global flags by hand, send a message or command and
 * read quit_requested, so flags and event queue are reset around each one.
 */
#include "shell/frame_window.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/okt_events.h"
#include "platform/okt_files.h"
#include "platform/okt_menus.h"
#include "platform/okt_startup.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/entry_services.h"
#include "shell/file_open_queue.h"
#include "shell/main_event_loop.h"
#include "shell/menu_state.h"
#include "tests/support/temp_folder.h"

namespace frame_window_test {
namespace {

std::vector<std::string> g_opened;
// A drop that arrives while the first file of the running drain opens.
std::vector<std::string> g_drop_while_opening;

// Records the full path, rebuilt from volume, folder and name. The pending drop is taken out of
// g_drop_while_opening before it is sent; otherwise each file it opens would send it again,
// without end.
void recording_opener(const FileOpenEntry& entry, bool, uint8_t*)
{
    char path[4096];
    ASSERT_EQ(OktGetFullPath(entry.volume, entry.folder_id, entry.name, path, sizeof path), kOktNoErr);
    g_opened.push_back(path);
    if (!g_drop_while_opening.empty())
        handle_dropped_files(nullptr, OktNewDrop(std::exchange(g_drop_while_opening, {})), 1);
}

// The stream is a temporary, closed at the end of its statement, so the file has its one byte
// written when the path is returned.
std::string make_file(const std::string& path)
{
    std::ofstream(path) << "x";
    return path;
}

using DropProc = void (*)(OktDropHandle);

struct DropRoute {
    const char* name;
    DropProc send;
};

class FrameWindowDrops : public testing::TestWithParam<DropRoute> {
  protected:
    void SetUp() override
    {
        g_opened.clear();
        g_drop_while_opening.clear();
        set_file_opener(recording_opener);
    }
    void TearDown() override { set_file_opener(nullptr); }

    void drop(std::vector<std::string> names) { GetParam().send(OktNewDrop(std::move(names))); }
    std::string file(const char* name) { return make_file(folder_.path() + "/" + name); }

    TempFolder folder_;
};

TEST_P(FrameWindowDrops, OpenFromTheLastNameToTheFirst)
{
    const std::string a = file("a.rif"), b = file("b.rif"), c = file("c.rif");
    drop({a, b, c});
    EXPECT_EQ(g_opened, (std::vector<std::string>{c, b, a}));
    EXPECT_EQ(dropped_files_queue, nullptr);
    EXPECT_EQ(dropped_files_busy, 0);
}

// A name handed over is all the user sees of a hand-over: one that names no
// file is named in message 347, not passed over in silence.
TEST_P(FrameWindowDrops, QuotesAreRemovedAndNamesOfNoFileAreSaidNotOpened)
{
    const std::string a = file("a b.rif");
    clear_alert_log();
    drop({"\"" + a + "\"", folder_.path() + "/missing.rif", folder_.path(), "\"\"", "\""});
    EXPECT_EQ(g_opened, (std::vector<std::string>{a}));
    std::vector<std::string> named;
    for (const AlertLogEntry& alert : alert_log()) {
        EXPECT_EQ(alert.index, 347);
        named.push_back(alert.params[0]);
    }
    const std::string folder_name = folder_.path().substr(folder_.path().rfind('/') + 1);
    // The messages follow the order of the names as dropped, although files open from the last to
    // the first. The two names made of quotes alone are shown with the quotes kept.
    EXPECT_EQ(named, (std::vector<std::string>{"missing.rif", folder_name, "\"\"", "\""}));
    clear_alert_log();
}

TEST_P(FrameWindowDrops, ADropWhileOpeningIsOpenedByTheRunningDrainFirst)
{
    const std::string a = file("a"), b = file("b"), c = file("c"), d = file("d"), e = file("e");
    g_drop_while_opening = {d, e};
    // While c opens, d and e arrive; they go ahead of b and a, which were already waiting, and are
    // themselves taken from the last, e before d.
    drop({a, b, c});
    EXPECT_EQ(g_opened, (std::vector<std::string>{c, e, d, b, a}));
}

TEST_P(FrameWindowDrops, ALongNameIsReadWholeNotCutIntoAnotherFilesName)
{
    // A name cut after 255 characters would name this file.
    const std::string sub = folder_.path() + "/" + std::string(100, 'a');
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    const std::string cut = sub + "/" + std::string(255 - sub.size() - 1, 'b');
    ASSERT_EQ(cut.size(), 255u);
    make_file(cut);
    const std::string whole = make_file(cut + std::string(60, 'c'));
    // The first name has 295 characters and names nothing; cut at 255 it would be the existing
    // file cut. The second, of 315, is real and must be opened by its whole name.
    drop({cut + std::string(40, 'c'), whole});
    EXPECT_EQ(g_opened, (std::vector<std::string>{whole}));
}

INSTANTIATE_TEST_SUITE_P(
    Routes, FrameWindowDrops,
    testing::Values(DropRoute{"frame",
                              [](OktDropHandle d) {
                                  frame_window_proc(nullptr, kOktMsgDropFiles, uintptr_t(d), 0);
                              }},
                    DropRoute{"document_window",
                              [](OktDropHandle d) {
                                  document_window_proc_mdi(nullptr, kOktMsgDropFiles, uintptr_t(d), 0);
                              }}),
    [](const testing::TestParamInfo<DropRoute>& case_info) { return std::string(case_info.param.name); });

class FrameWindowQuit : public testing::Test {
  protected:
    void SetUp() override
    {
        OktFlushEvents(0xFFFF, 0);
        quit_requested = 0;
        // Nothing to write: the settings are taken as written already.
        shutdown_done = 1;
    }
    void TearDown() override
    {
        OktFlushEvents(0xFFFF, 0);
        quit_requested = 0;
        shutdown_done = 0;
        in_wait_next_event = 0;
    }
};

TEST_F(FrameWindowQuit, TheStopMessageEndsTheLoopAndReturns)
{
    EXPECT_EQ(frame_window_proc(nullptr, kMsgStopProgram, 0, 0), 0);
    EXPECT_EQ(quit_requested, 1);
}

TEST_F(FrameWindowQuit, TheCloseBoxQuitsOnlyWhileTheLoopWaits)
{
    in_wait_next_event = 0;
    frame_window_proc(nullptr, kOktMsgClose, 0, 0);
    OktEventRecord event{};
    EXPECT_EQ(quit_requested, 0);
    // A mask has one bit for each event kind, as in 1 << kOktKeyDown below; ~1 leaves out kind 0,
    // and another event found in the queue would fail this.
    EXPECT_FALSE(OktGetNextEvent(0xFFFF & ~1, &event));

    in_wait_next_event = 1;
    frame_window_proc(nullptr, kOktMsgClose, 0, 0);
    EXPECT_EQ(quit_requested, 1);
    // The quit command follows as command-Q.
    ASSERT_TRUE(OktGetNextEvent(1 << kOktKeyDown, &event));
    EXPECT_EQ(event.message & 0xFF, uint32_t('Q'));
    EXPECT_EQ(event.modifiers & 0x0100, 0x0100);
}

TEST_F(FrameWindowQuit, TheEndOfTheSessionAsksTheQuitRequest)
{
    in_wait_next_event = 0;
    EXPECT_EQ(frame_window_proc(nullptr, kOktMsgQueryEndSession, 0, 0), 0);
    EXPECT_FALSE(OktEndingSession());
    in_wait_next_event = 1;
    EXPECT_EQ(frame_window_proc(nullptr, kOktMsgQueryEndSession, 0, 0), 1);
    // Agreeing to the question does not mark the session as ending: the answer is 1, yet
    // OktEndingSession stays false.
    EXPECT_FALSE(OktEndingSession());
    EXPECT_EQ(quit_requested, 1);
}

TEST_F(FrameWindowQuit, TheQuitCommandQuitsFromTheLoopUnlessAModalStateHoldsTheMenuBar)
{
    bind_quit_command();
    const uint8_t quit[] = {4, 'Q', 'u', 'i', 't'};
    in_wait_next_event = 0; // the loop runs menu picks after its wait
    // The same command is sent twice with only the menu state changed, so the modal hold alone
    // decides whether the quit goes through.
    disable_menus_for_modal(true);
    dispatch_named_command(quit, nullptr, 0, 0);
    EXPECT_EQ(quit_requested, 0);
    disable_menus_for_modal(false);
    dispatch_named_command(quit, nullptr, 0, 0);
    EXPECT_EQ(quit_requested, 1);
    reset_command_routines();
}

TEST(FrameWindowMenu, TheWindowMenuIsGreyedAndEnabledAgain)
{
    OktHeadlessResetMenus();
    enable_window_menu(false); // no menu: nothing happens
    const uint8_t title[] = {6, 'W', 'i', 'n', 'd', 'o', 'w'};
    OktMenuHandle menu = OktNewMenu(185, title);
    // enable_window_menu is given no handle, so the menu must be inserted for it to be found. Item
    // 0 in the checks stands for the menu as a whole, not for an entry.
    OktInsertMenu(menu, 0);
    enable_window_menu(false);
    EXPECT_FALSE(OktIsMenuItemEnabled(menu, 0));
    enable_window_menu(true);
    EXPECT_TRUE(OktIsMenuItemEnabled(menu, 0));
    OktHeadlessResetMenus();
}

} // namespace
} // namespace frame_window_test
