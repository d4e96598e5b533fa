// TWAIN Acquire from a device that stops answering in one of its calls:
// the manager gives up on the call after its bound, the user is told, no
// part of a picture is kept, and the program's state is left free: the next
// acquisition, from a device that answers, brings its picture in while the
// first call is still stuck. A device of the test's own stands in for SANE.
#include "platform/okt_twain.h"

#if LUMARTI_HAVE_SANE

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/twain_acquire.h"
#include "platform/okt_native.h"
#include "platform/sane_calls.h"
#include "shell/alerts.h"
#include "tests/shell/document_window_fixture.h"

namespace {

// The call of the device that does not return until the test lets it.
enum class Stall { kNone, kOpen, kStart, kRead, kCancel, kClose };

// A grey device of 4 x 3 pixels whose bytes are 0, 10, 20 ... 110.
struct StallingDevice {
    static constexpr int kWidth = 4, kHeight = 3;
    std::mutex mutex;
    std::condition_variable changed;
    Stall stall = Stall::kNone;
    bool released = false;
    int stuck = 0;    // calls inside the stall
    int returned = 0; // stalled calls that returned once released
    int read_at = 0;  // bytes of the image read so far

    // True when `call` stalled; the caller then touches the device no more,
    // since the test may be gone once it is let go.
    bool stalls(Stall call)
    {
        std::unique_lock lock(mutex);
        if (call != stall)
            return false;
        ++stuck;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        --stuck;
        ++returned;
        changed.notify_all();
        return true;
    }
};
StallingDevice* g_device = nullptr;
int g_handle = 0;

const SANE_Device kFake{"fake:0", "Fake", "Stalling", "flatbed scanner"};
const SANE_Device* kFakeList[] = {&kFake, nullptr};

const SaneCalls kStallingCalls{
    [](SANE_Int*, SANE_Auth_Callback) { return SANE_STATUS_GOOD; },
    [] {},
    [](const SANE_Device*** list, SANE_Bool) {
        *list = kFakeList;
        return SANE_STATUS_GOOD;
    },
    [](SANE_String_Const, SANE_Handle* handle) {
        *handle = &g_handle;
        return g_device->stalls(Stall::kOpen) ? SANE_STATUS_IO_ERROR : SANE_STATUS_GOOD;
    },
    [](SANE_Handle) { (void)g_device->stalls(Stall::kClose); },
    [](SANE_Handle, SANE_Int) -> const SANE_Option_Descriptor* { return nullptr; },
    [](SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*) { return SANE_STATUS_INVAL; },
    [](SANE_Handle, SANE_Parameters* parameters) {
        *parameters = SANE_Parameters{SANE_FRAME_GRAY,         SANE_TRUE,
                                      StallingDevice::kWidth,  StallingDevice::kWidth,
                                      StallingDevice::kHeight, 8};
        return SANE_STATUS_GOOD;
    },
    [](SANE_Handle) {
        g_device->read_at = 0;
        return g_device->stalls(Stall::kStart) ? SANE_STATUS_IO_ERROR : SANE_STATUS_GOOD;
    },
    [](SANE_Handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length) {
        *length = 0;
        if (g_device->stalls(Stall::kRead))
            return SANE_STATUS_IO_ERROR;
        constexpr int kBytes = StallingDevice::kWidth * StallingDevice::kHeight;
        if (g_device->read_at == kBytes)
            return SANE_STATUS_EOF;
        while (*length < max_length && g_device->read_at < kBytes)
            data[(*length)++] = SANE_Byte(10 * g_device->read_at++);
        return SANE_STATUS_GOOD;
    },
    [](SANE_Handle) { (void)g_device->stalls(Stall::kCancel); },
};

struct StallCase {
    const char* name;
    Stall stall;
    bool picture_kept; // the whole image had come before the device stopped answering
};
const StallCase kStallCases[] = {
    {"open", Stall::kOpen, false},    {"start", Stall::kStart, false}, {"read", Stall::kRead, false},
    {"cancel", Stall::kCancel, true}, {"close", Stall::kClose, true},
};

class TwainStalledSource : public DocumentWindowTest, public testing::WithParamInterface<StallCase> {
  protected:
    void SetUp() override
    {
        DocumentWindowTest::SetUp();
        g_device = &device_;
        plat_twain_set_manager_for_testing(nullptr);
        plat_twain_use_sane_calls_for_testing(&kStallingCalls);
        sane_set_bounds_for_testing(
            SaneBounds{std::chrono::milliseconds(1000), std::chrono::milliseconds(1000)});
        twain_state() = TwainState{};
        OktResetNativeMessages();
        OktHeadlessSetIdleHook([] { return kOktIdleStop; });
        clear_alert_log();
    }
    void TearDown() override
    {
        // The stalled call returns into its abandoned worker, which touches
        // nothing of the program's.
        {
            std::unique_lock lock(device_.mutex);
            device_.released = true;
            device_.changed.notify_all();
            device_.changed.wait(lock, [&] { return device_.stuck == 0; });
        }
        OktHeadlessSetIdleHook(nullptr);
        sane_set_bounds_for_testing(SaneBounds{});
        plat_twain_use_sane_calls_for_testing(nullptr);
        g_device = nullptr;
        DocumentWindowTest::TearDown();
    }

    static int lost_alerts()
    {
        int n = 0;
        for (const AlertLogEntry& entry : alert_log())
            n += entry.list == kGeneralMessagesList && entry.index == kAlertTwainSourceLost ? 1 : 0;
        return n;
    }
    static std::vector<uint32_t> device_picture()
    {
        std::vector<uint32_t> pixels;
        for (uint32_t v = 0; v < StallingDevice::kWidth * StallingDevice::kHeight; ++v)
            pixels.push_back(0xFF000000u + 10 * v * 0x010101u);
        return pixels;
    }
    void close_front()
    {
        if (DocumentRecord* document = front_document()) {
            document->changed = 0;
            ASSERT_TRUE(close_front_document());
        }
    }

    StallingDevice device_;
};

TEST_P(TwainStalledSource, TheCommandGivesUpTellsTheUserAndTheNextScanWorks)
{
    device_.stall = GetParam().stall;
    twain_acquire();
    {
        // Given up while the call is still inside the device.
        const std::lock_guard lock(device_.mutex);
        EXPECT_EQ(device_.stuck, 1);
        EXPECT_EQ(device_.returned, 0);
    }
    EXPECT_EQ(lost_alerts(), 1);
    EXPECT_FALSE(twain_state().scanning);
    EXPECT_FALSE(twain_state().source_open);
    if (GetParam().picture_kept)
        EXPECT_EQ(front_canvas(), device_picture());
    else
        EXPECT_EQ(front_document(), nullptr);
    close_front();

    // The device answers again: the next acquisition brings the picture in,
    // without a word, while the first call is still stuck.
    {
        const std::lock_guard lock(device_.mutex);
        device_.stall = Stall::kNone;
    }
    clear_alert_log();
    twain_acquire();
    EXPECT_EQ(lost_alerts(), 0);
    EXPECT_EQ(front_canvas(), device_picture());
    EXPECT_FALSE(twain_state().source_open);
    close_front();
}

INSTANTIATE_TEST_SUITE_P(Calls, TwainStalledSource, testing::ValuesIn(kStallCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

} // namespace

#endif
