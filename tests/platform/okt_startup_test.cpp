/*
 * Starts the platform layer, refuses to start it, and shuts it down, checking the state left after
 * each. OktStartup takes a record, chooses a backend and opens the layer's resource file;
 * OktFinishStartup then answers non-zero while the layer is running. OktShutdown drops the record,
 * the frame window, the parameters and the session flag. The fixture supplies the environment and
 * a valid record, which the tests spoil one part at a time. The two tests that end the process run
 * that part in a child process.
 */
#include "platform/okt_startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_native.h"
#include "platform/okt_resources.h"
#include "tests/support/null_backend.h"
#include "tests/support/raw_res_file.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

// The layer's environment for one test: headless, with the program folder
// in a temporary folder.
class Startup : public testing::Test {
  protected:
    void SetUp() override
    {
        setenv("LUMARTI_BACKEND", "headless", 1);
        setenv("LUMARTI_RESOURCE_DIR", folder_.path().c_str(), 1);
        // The record holds only a file name; the folder comes from LUMARTI_RESOURCE_DIR. The file
        // itself is missing until a test calls make_port_file.
        record_.portResourceFile = "OKTPORT.RSR";
    }
    void TearDown() override
    {
        // This also runs after tests that never started the layer or have shut it down already, so
        // OktShutdown has to bear being called again.
        OktShutdown();
        unsetenv("LUMARTI_RESOURCE_DIR");
        unsetenv("LUMARTI_BACKEND");
    }

    void make_port_file()
    {
        // A failed ASSERT_TRUE leaves only this helper: the test is marked as failed, but its body
        // goes on.
        ASSERT_TRUE(write_file_bytes(folder_ / "OKTPORT.RSR", raw_res_file({}, {}, {})));
    }

    TempFolder folder_;
    OktStartupRecord record_;
};

// A display that goes away at the first look, and says so when it is closed.
class LostDisplay final : public NullBackend {
  public:
    // The death tests look for this line in the child's stderr as proof that the shutdown
    // destroyed the backend before the process ended.
    ~LostDisplay() override { std::fputs("the lost display was closed\n", stderr); }
    LostDisplay() : NullBackend("lost") {}
    void wait_input(int32_t, std::vector<OktRawInput>& out) override
    {
        OktRawInput lost;
        lost.kind = OktRawInput::Kind::Lost;
        out.push_back(lost);
    }
};

} // namespace

TEST_F(Startup, OpensTheBackendAndTheLayersResourceFileBelowTheCurrentOne)
{
    make_port_file();
    ASSERT_TRUE(write_file_bytes(folder_ / "own.rsr", raw_res_file({}, {}, {})));
    // The program's file is opened before the startup, so that it is the current one when the
    // layer adds its own.
    const int16_t own = OktOpenResFile((folder_ / "own.rsr").c_str(), kOktResReadOnly);
    ASSERT_GT(own, 0);
    OktNativeWindow frame;
    record_.frameWindow = &frame;
    EXPECT_EQ(OktFinishStartup(), 0);
    ASSERT_EQ(OktStartup(&record_), kOktNoErr);
    EXPECT_STREQ(OktCurrentBackend().name(), "headless");
    EXPECT_EQ(OktCurResFile(), own); // the program's file stays current
    EXPECT_EQ(OktFrameWindow(), &frame);
    ASSERT_NE(OktStartupRecordInUse(), nullptr);
    // A field is compared and not the record's address, so the layer may keep a copy.
    EXPECT_EQ(OktStartupRecordInUse()->portResourceFile, record_.portResourceFile);
    EXPECT_NE(OktFinishStartup(), 0);

    OktShutdown();
    EXPECT_EQ(OktStartupRecordInUse(), nullptr);
    EXPECT_EQ(OktFrameWindow(), nullptr);
    EXPECT_EQ(OktFinishStartup(), 0);
    // The port file is closed: opening it again makes a new, current entry.
    const int16_t again = OktOpenResFile((folder_ / "OKTPORT.RSR").c_str(), kOktResReadOnly);
    EXPECT_EQ(OktCurResFile(), again);
    OktCloseResFile(again);
    OktCloseResFile(own);
}

TEST_F(Startup, AMissingResourceFileIsReportedAndTheLayerRunsOn)
{
    testing::internal::CaptureStderr();
    const OktErr err = OktStartup(&record_);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, kOktFileNotFound);
    EXPECT_NE(message.find("OKTPORT.RSR cannot be opened"), std::string::npos) << message;
    // An error does not always mean that nothing started: after kOktFileNotFound the layer runs,
    // after kOktParamErr or kOktNoDisplayErr it does not.
    EXPECT_NE(OktFinishStartup(), 0);
}

TEST_F(Startup, RecordsOfAnotherSizeOrVersionAreRefused)
{
    // The port file exists, so a refusal can only come from the record.
    make_port_file();
    OktStartupRecord wrong = record_;
    wrong.size = 92; // the size of the original's record, not ours
    EXPECT_EQ(OktStartup(&wrong), kOktParamErr);
    // Starting again from the good record keeps each case to one wrong field.
    wrong = record_;
    wrong.version = 0x0101;
    EXPECT_EQ(OktStartup(&wrong), kOktParamErr);
    wrong = record_;
    wrong.portResourceFile = nullptr;
    EXPECT_EQ(OktStartup(&wrong), kOktParamErr);
    EXPECT_EQ(OktStartup(nullptr), kOktParamErr);
    EXPECT_EQ(OktStartupRecordInUse(), nullptr);
    EXPECT_EQ(OktFinishStartup(), 0);
}

TEST_F(Startup, WithoutADisplayNothingStartsAndTheCallerHearsWhy)
{
    make_port_file();
    // With no backend named, the startup looks for a display, and DISPLAY is hidden for this test.
    unsetenv("LUMARTI_BACKEND");
    const ScopedEnv no_display("DISPLAY", nullptr);
    testing::internal::CaptureStderr();
    const OktErr err = OktStartup(&record_);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, kOktNoDisplayErr);
    EXPECT_NE(message.find("no X display is reachable"), std::string::npos) << message;
    EXPECT_EQ(OktStartupRecordInUse(), nullptr);
    EXPECT_EQ(OktFinishStartup(), 0);
}

TEST_F(Startup, SystemGlobalsAreCheckedAndBound)
{
    int32_t scrapInfo[3] = {};
    OktSystemGlobals globals;
    globals.globals[kOktScrapInfoGlobal] = scrapInfo;
    OktSystemGlobals wrong = globals;
    wrong.size = 240;
    EXPECT_EQ(OktBindSystemGlobals(&wrong), 1);
    wrong = globals;
    wrong.version = 0x0200;
    EXPECT_EQ(OktBindSystemGlobals(&wrong), 2);
    // Neither refused table, the one of a wrong size (1) nor the one of a wrong version (2), has
    // left anything bound.
    EXPECT_EQ(OktBoundSystemGlobal(kOktScrapInfoGlobal), nullptr);
    EXPECT_EQ(OktBindSystemGlobals(&globals), 0);
    EXPECT_EQ(OktBoundSystemGlobal(kOktScrapInfoGlobal), scrapInfo);
    // An index equal to the count or below zero lies outside the table and gives null.
    EXPECT_EQ(OktBoundSystemGlobal(kOktSystemGlobalCount), nullptr);
    EXPECT_EQ(OktBoundSystemGlobal(-1), nullptr);
}

TEST_F(Startup, ParametersAndTheSessionEndAreStored)
{
    // A parameter never set reads as 0, so the answer cannot tell it from one set to 0, such as 61
    // below.
    EXPECT_EQ(OktGetParameter(1, 49), 0);
    OktSetParameter(1, 49, 0x1234);
    OktSetParameter(1, 5, -1);
    OktSetParameter(1, 61, 1);
    OktSetParameter(1, 61, 0);
    EXPECT_EQ(OktGetParameter(1, 49), 0x1234);
    EXPECT_EQ(OktGetParameter(1, 5), -1);
    EXPECT_EQ(OktGetParameter(1, 61), 0);
    // Both numbers form the key: 49 was set under 1 and is unknown under 2.
    EXPECT_EQ(OktGetParameter(2, 49), 0);
    EXPECT_FALSE(OktEndingSession());
    OktSetEndingSession(true);
    EXPECT_TRUE(OktEndingSession());
    OktShutdown(); // forgets them
    EXPECT_EQ(OktGetParameter(1, 49), 0);
    EXPECT_FALSE(OktEndingSession());
}

TEST_F(Startup, ExitToShellEndsTheProcessAfterShutdown)
{
    // In this style the child runs the test program anew up to the EXPECT_EXIT, so it has its own
    // SetUp behind it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            OktSetBackend(std::make_unique<LostDisplay>()); // closed by the shutdown, never asked for input
            OktExitToShell();
        },
        testing::ExitedWithCode(0), "the lost display was closed");
}

TEST_F(Startup, ALostDisplayEndsTheProgramThroughTheShutdown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The startup installs the headless backend, so LostDisplay has to replace it afterwards. The
    // pattern also fixes the order: the loss is reported first, then the shutdown closes the
    // display. Had OktGetNextEvent returned, the child would not have exited with code 1.
    EXPECT_EXIT(
        {
            make_port_file();
            OktStartup(&record_);
            OktSetBackend(std::make_unique<LostDisplay>());
            OktEventRecord event;
            OktGetNextEvent(kOktEveryEvent, &event);
            std::fputs("the program went on\n", stderr);
        },
        testing::ExitedWithCode(1), "connection to the display was lost.*the lost display was closed");
}
