/*
 * Checks how headless input, file drops and posted messages reach a frame's procedure as native
 * messages, and what the bridge functions make of them. The fixture starts the layer with a
 * recording procedure and clipboard callback, which write to globals that set-up clears. Input
 * that is posted waits until a call such as poll() takes it; the tests then look at the recorded
 * messages and at the event queue. Keys become events only because the recording procedure passes
 * them to their bridge. Sent messages differ from posted ones in that they are answered at once.
 */
#include "platform/okt_native.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_startup.h"
#include "tests/support/raw_res_file.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<OktNativeMessage> g_frameMessages;
intptr_t g_frameResult = 0;
std::vector<std::string> g_dropNames;

// Records first and acts afterwards, so drops and keys are in the list too. Messages other than
// those get g_frameResult as their answer, which lets a test tell whether the frame was asked.
intptr_t recording_frame(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    g_frameMessages.push_back(OktNativeMessage{window, message, wparam, lparam});
    if (message == kOktMsgDropFiles) {
        // As the program reads a drop: note it, read every name, finish it.
        OktNoteFilesDropped();
        const auto drop = OktDropHandle(wparam);
        for (int32_t i = 0; i < OktDropCount(drop); ++i) {
            char name[256];
            OktDropName(drop, i, name, sizeof name);
            g_dropNames.push_back(name);
        }
        OktDropFinish(drop);
        return 0;
    }
    if (message == kOktMsgKeyDown || message == kOktMsgKeyUp)
        return OktOnKeyMessage(window, message, wparam, lparam);
    return g_frameResult;
}

struct ClipboardCall {
    int32_t operation;
    intptr_t a2;
};
std::vector<ClipboardCall> g_clipboardCalls;

uint8_t recording_clipboard(int32_t operation, intptr_t a2, void*, OktHandle, uint32_t, void*, int32_t*)
{
    g_clipboardCalls.push_back(ClipboardCall{operation, a2});
    return 0;
}

// The layer started headless with a frame that records its messages.
class NativeMessages : public testing::Test {
  protected:
    void SetUp() override
    {
        setenv("LUMARTI_BACKEND", "headless", 1);
        setenv("LUMARTI_RESOURCE_DIR", folder_.path().c_str(), 1);
        ASSERT_TRUE(write_file_bytes(folder_ / "OKTPORT.RSR", raw_res_file({}, {}, {})));
        // Cleared before OktStartup, since these globals outlive a test and the tests compare
        // exact lists and counts.
        g_frameMessages.clear();
        g_clipboardCalls.clear();
        g_dropNames.clear();
        g_frameResult = 0;
        frame_.proc = recording_frame;
        record_.frameWindow = &frame_;
        record_.clipboardCallback = recording_clipboard;
        record_.portResourceFile = "OKTPORT.RSR";
        ASSERT_EQ(OktStartup(&record_), kOktNoErr);
        OktHeadlessResetEvents();
    }
    void TearDown() override
    {
        OktShutdown();
        OktHeadlessResetEvents();
        unsetenv("LUMARTI_RESOURCE_DIR");
        unsetenv("LUMARTI_BACKEND");
    }

    // Makes the layer take its waiting input and so deliver messages, but leaves events in the
    // queue: the raw input test still gets its key-down after this call.
    static void poll()
    {
        OktEventRecord event;
        OktOSEventAvail(kOktEveryEvent, &event);
    }

    static std::vector<uint32_t> frame_message_codes()
    {
        std::vector<uint32_t> codes;
        for (const OktNativeMessage& m : g_frameMessages)
            codes.push_back(m.message);
        return codes;
    }

    TempFolder folder_;
    // OktStartup is given the addresses of frame_ and record_, so they have to outlive
    // OktShutdown; as members they last until after TearDown.
    OktNativeWindow frame_;
    OktStartupRecord record_;
};

} // namespace

TEST_F(NativeMessages, RawInputReachesTheFrameAsMessages)
{
    OktHeadlessPostMove(7, 8);
    OktHeadlessPostMouse(10, 20, 3, true);
    OktHeadlessPostKey(kOktKeyQ, 'q', kOktCmdKey, true);
    OktHeadlessPostWheel(11, 21, -3);
    OktHeadlessPostCloseRequest();
    poll();
    ASSERT_EQ(frame_message_codes(),
              (std::vector<uint32_t>{kOktMsgMouseMove, kOktMsgButtonDown, kOktMsgKeyDown, kOktMsgMouseWheel,
                                     kOktMsgClose}));
    for (const OktNativeMessage& m : g_frameMessages)
        EXPECT_EQ(m.window, &frame_);
    const OktNativeMessage& button = g_frameMessages[1];
    // The button is in the low 16 bits and the modifiers are above it. The press was posted
    // without modifiers, yet button 3 arrives with the control key added.
    EXPECT_EQ(button.wparam, 3u | uintptr_t(kOktControlKey) << 16);
    // OktPoint takes the two coordinates in the opposite order to the posting call, so 10, 20
    // becomes {20, 10}.
    EXPECT_EQ(button.lparam, intptr_t(OktPointToWord(OktPoint{20, 10})));
    const OktNativeMessage& key = g_frameMessages[2];
    // The low byte 0x71 is 'q' and the byte above it is the key code.
    EXPECT_EQ(key.wparam, 0x0C71u);
    EXPECT_EQ(key.lparam, intptr_t(kOktCmdKey | kOktControlKey)); // the right button is still down
    const OktNativeMessage& wheel = g_frameMessages[3];
    // The amount travels in 16 bits, where -3 is 0xFFFD; the cast to int16_t brings the sign back.
    EXPECT_EQ(int16_t(wheel.wparam & 0xFFFF), -3);
    EXPECT_EQ(wheel.lparam, intptr_t(OktPointToWord(OktPoint{21, 11})));

    // Only the key reached the queue: the frame left the mouse to nobody.
    OktEventRecord event;
    ASSERT_TRUE(OktGetNextEvent(kOktEveryEvent, &event));
    EXPECT_EQ(event.what, kOktKeyDown);
    EXPECT_FALSE(OktGetNextEvent(kOktEveryEvent, &event));
}

TEST_F(NativeMessages, DropsAreReadInTheSystemSetAndFinished)
{
    OktHeadlessPostActivate(false);
    // The names go in as UTF-8 and are read in a one-byte set: C3 A9 becomes E9 and E2 82 AC
    // becomes 80. The three bytes of the last name's character become a single question mark.
    OktHeadlessPostDrop(5, 6, {"/home/u/caf\xC3\xA9.rif", "/tmp/\xE2\x82\xAC.png", "/tmp/\xE4\xB8\x80.txt"});
    poll();
    ASSERT_EQ(g_dropNames.size(), 3u);
    EXPECT_EQ(g_dropNames[0], "/home/u/caf\xE9.rif");
    EXPECT_EQ(g_dropNames[1], "/tmp/\x80.png");
    EXPECT_EQ(g_dropNames[2], "/tmp/?.txt"); // no system-set form
    // The drop brought the program in the background to the front first.
    EXPECT_EQ(frame_message_codes(),
              (std::vector<uint32_t>{kOktMsgActivateApp, kOktMsgActivate, kOktMsgDropFiles,
                                     kOktMsgActivateApp, kOktMsgActivate}));
    // A nonzero wparam stands for activation, so the last message marks the return to the front.
    EXPECT_EQ(g_frameMessages.back().wparam, 1u);
    EXPECT_TRUE(OktInputAppActive());
    // A finished drop reads as empty.
    const auto drop = OktDropHandle(g_frameMessages[2].wparam);
    EXPECT_EQ(OktDropCount(drop), 0);
    char name[8] = "x";
    EXPECT_EQ(OktDropName(drop, 0, name, sizeof name), 0);
}

TEST_F(NativeMessages, DropNamesAreCutToTheBuffer)
{
    const OktDropHandle drop = OktNewDrop({"/a/long/name"});
    // Five bytes hold four characters and the closing zero, and the result counts the characters
    // alone. A wrong index or a buffer of size 0 gives 0.
    char name[5];
    EXPECT_EQ(OktDropName(drop, 0, name, sizeof name), 4);
    EXPECT_STREQ(name, "/a/l");
    EXPECT_EQ(OktDropName(drop, 1, name, sizeof name), 0);
    EXPECT_EQ(OktDropName(drop, -1, name, sizeof name), 0);
    EXPECT_EQ(OktDropName(drop, 0, name, 0), 0);
    OktDropFinish(drop);
    EXPECT_EQ(OktDropCount(drop), 0);
}

TEST_F(NativeMessages, ActivationReachesTheClipboardCallback)
{
    OktHeadlessPostActivate(false);
    OktHeadlessPostActivate(true);
    poll();
    // The recording frame answers these itself; the program hands them to the bridges.
    for (const OktNativeMessage& m : g_frameMessages)
        if (m.message == kOktMsgActivateApp)
            OktOnActivateApp(m.wparam != 0);
    ASSERT_EQ(g_clipboardCalls.size(), 2u);
    EXPECT_EQ(g_clipboardCalls[0].operation, 3);
    EXPECT_EQ(g_clipboardCalls[1].operation, 4);
    EXPECT_EQ(g_clipboardCalls[1].a2, 1); // the clipboard may have changed meanwhile

    // Empties the record, so the counts below cover just the change notice, which makes two calls
    // of its own.
    g_clipboardCalls.clear();
    EXPECT_EQ(OktOnClipboardChanged(), 1);
    ASSERT_EQ(g_clipboardCalls.size(), 2u);
    EXPECT_EQ(g_clipboardCalls[0].operation, 2);
    EXPECT_EQ(g_clipboardCalls[0].a2, 8);
    EXPECT_EQ(g_clipboardCalls[1].a2, 1);
}

TEST_F(NativeMessages, MessagesPostedByOtherThreadsArriveInOrderAtTheNextPoll)
{
    std::thread poster([] {
        for (uint32_t i = 0; i < 8; ++i)
            OktPostNativeMessage(nullptr, kOktMsgHostLookupFirst + i, i, -intptr_t(i));
    });
    // Joined before the record is looked at, so the eight messages are certain to be posted and an
    // empty list means that they are waiting, not late.
    poster.join();
    EXPECT_TRUE(g_frameMessages.empty()); // not before the layer takes input
    // Asking for the button state also takes input, so the messages are delivered here, on the
    // test's own thread.
    EXPECT_FALSE(OktStillDown());
    ASSERT_EQ(g_frameMessages.size(), 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(g_frameMessages[i].message, 1124u + i);
        EXPECT_EQ(g_frameMessages[i].lparam, -intptr_t(i));
    }
}

TEST_F(NativeMessages, AMessagePostedDuringALongWaitEndsTheWait)
{
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        OktPostNativeMessage(nullptr, kOktMsgHostLookupFirst, 1, 2);
    });
    const auto start = std::chrono::steady_clock::now();
    OktEventRecord event;
    OktWaitNextEvent(kOktEveryEvent, &event, 600, nullptr); // ten seconds
    const auto waited = std::chrono::steady_clock::now() - start;
    // Has to come before the first ASSERT, since a return with the thread still joinable would end
    // the program.
    poster.join();
    ASSERT_EQ(g_frameMessages.size(), 1u);
    EXPECT_EQ(g_frameMessages[0].message, 1124u);
    EXPECT_LT(waited, std::chrono::seconds(5));
}

// The poster above may win the race to the first look: a message already
// waiting when the wait begins ends it as surely.
TEST_F(NativeMessages, AMessageWaitingWhenALongWaitBeginsEndsTheWait)
{
    OktPostNativeMessage(nullptr, kOktMsgHostLookupFirst, 3, 4);
    const auto start = std::chrono::steady_clock::now();
    OktEventRecord event;
    // False, because the message goes to the frame and makes no event, though it does end the
    // wait.
    EXPECT_FALSE(OktWaitNextEvent(kOktEveryEvent, &event, 600, nullptr)); // ten seconds
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(g_frameMessages.size(), 1u);
    EXPECT_EQ(g_frameMessages[0].message, 1124u);
    EXPECT_LT(waited, std::chrono::seconds(5));
}

namespace {
bool swallow_everything(void*, const OktNativeMessage*)
{
    return false;
}
} // namespace

TEST_F(NativeMessages, ASwallowedMessageNeverReachesTheFrame)
{
    OktSetMessageFilter(swallow_everything, nullptr);
    OktHeadlessPostDrop(1, 1, {"/tmp/a"});
    OktHeadlessPostKey(kOktKeyA, 'a', 0, true);
    // Gives the frame an answer other than 0, so the 0 below shows that the filter stopped the
    // sent message before the frame saw it.
    g_frameResult = 99;
    EXPECT_EQ(OktSendNativeMessage(nullptr, kOktMsgUser + 1, 0, 0), 0);
    poll();
    OktSetMessageFilter(nullptr, nullptr);
    // Checked before the next send, which passes now that the filter is gone and adds a message to
    // the record.
    EXPECT_TRUE(g_frameMessages.empty());
    EXPECT_EQ(OktSendNativeMessage(nullptr, kOktMsgUser + 1, 0, 0), 99);
    OktEventRecord event;
    // The key made no event either, since it is the frame that hands key messages to their bridge.
    EXPECT_FALSE(OktGetNextEvent(kOktEveryEvent, &event));
}

TEST_F(NativeMessages, BridgesOfMessagesLinuxNeverSendsAnswerNotHandled)
{
    EXPECT_EQ(OktOnNonClientMessage(&frame_, 0, 0, 0), 0);
    EXPECT_EQ(OktOnSysCommand(1, &frame_, 0xF060), 0);
    EXPECT_EQ(OktOnChildPaint(&frame_, 0, 0, 0), 0);
    EXPECT_EQ(OktOnOwnerDraw(&frame_, 0, 0, 0), 0);
    EXPECT_EQ(OktOnChildOwnerDraw(&frame_, 0, 0, 0), 0);
    EXPECT_EQ(OktOnInitMenuPopup(nullptr), 0);
    EXPECT_EQ(OktOnChildInitMenuPopup(&frame_, nullptr), 0);
    EXPECT_EQ(OktOnMenuSelect(&frame_, 0, 0, 0), 0);
    EXPECT_EQ(OktOnChildCommand(&frame_, 0, 0, 0), 0);
    EXPECT_EQ(OktOnChildMinMaxInfo(&frame_, 0, 0, 0), 0);
    EXPECT_EQ(OktOnQueryNewPalette(&frame_, 0, 0, 0), 0);
    EXPECT_EQ(OktOnPaletteChanged(&frame_, 0, 0, 0), 0);
    EXPECT_EQ(OktOnSysColorChange(), 0);
    EXPECT_EQ(OktOnWinIniChange(0), 0);
    EXPECT_EQ(OktDefChildWindowProc(&frame_, kOktMsgSize, 0, 0), 0);
    // The produced ones handle their own messages only.
    EXPECT_EQ(OktOnKeyMessage(&frame_, kOktMsgMouseMove, 0, 0), 0);
    EXPECT_EQ(OktOnMouseMessage(&frame_, kOktMsgKeyDown, 0, 0), 0);
    EXPECT_EQ(OktOnActivateMessage(&frame_, kOktMsgClose, 0, 0), 0);
    OktEventRecord event;
    EXPECT_FALSE(OktGetNextEvent(kOktEveryEvent, &event));
}
