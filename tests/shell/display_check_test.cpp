// The start-up display and memory check, its refusal strings, the bound
// globals and the start record's hook slots.
#include "shell/display_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/clipboard_exchange.h"

// A named namespace: helper names stay apart from other test files in a
// combined build.
namespace display_check_test {

// Tests which displays the start-up check accepts and how it reports a refusal. The plain tests
// call single functions without OktStartup: the depth rule over a table of cases, the mapping from
// refusal code to string, the globals record and the hook slots. The DisplayCheckStarted fixture
// starts the layer headless, opens the localized strings and limits memory, so that check_display
// runs whole and its standard error text can be compared.
struct DepthCase {
    const char* name;
    DisplayCaps caps;
    // The expected refusal code, 0 for a display that is accepted.
    int16_t refusal;
};

class DisplayDepth : public testing::TestWithParam<DepthCase> {};

TEST_P(DisplayDepth, Refusal)
{
    EXPECT_EQ(display_depth_refusal(GetParam().caps), GetParam().refusal);
}

// Four planes of 4 pass where one plane of 4 is refused, so planes count along with bits: 4 x 4 =
// 16. The lower edge lies between 14 and 15, and 8 passes only with 0x100 in the third value, not
// with 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Displays, DisplayDepth,
    testing::Values(DepthCase{"Sixteen", {1, 16, 0}, 0}, DepthCase{"Fifteen", {1, 15, 0}, 0},
                    DepthCase{"TwentyFour", {1, 24, 0}, 0}, DepthCase{"ThirtyTwo", {1, 32, 0}, 0},
                    DepthCase{"FourPlanesOfFour", {4, 4, 0}, 0},
                    DepthCase{"EightWithPalette", {1, 8, 0x100}, 0},
                    DepthCase{"EightWithoutPalette", {1, 8, 0xFF}, kDisplayEightBitsNoPalette},
                    DepthCase{"Four", {1, 4, 0x100}, kDisplayTooFewColours},
                    DepthCase{"Fourteen", {1, 14, 0}, kDisplayTooFewColours}),
    [](const testing::TestParamInfo<DepthCase>& p) { return std::string(p.param.name); });

// Codes 1 to 3 give 2048 plus the code, while 4 and 103 share 2056.
TEST(DisplayCheck, RefusalStrings)
{
    EXPECT_EQ(display_error_string(1), 2049);
    EXPECT_EQ(display_error_string(2), 2050);
    EXPECT_EQ(display_error_string(3), 2051);
    EXPECT_EQ(display_error_string(kDisplayTooFewColours), 2052);
    EXPECT_EQ(display_error_string(kDisplayEightBitsNoPalette), 2053);
    EXPECT_EQ(display_error_string(kDisplayTooLittleMemory), 2054);
    EXPECT_EQ(display_error_string(4), 2056);
    EXPECT_EQ(display_error_string(103), 2056);
}

TEST(DisplayCheck, OurFramebufferIsAcceptable)
{
    EXPECT_EQ(display_depth_refusal(frame_display_caps()), 0);
}

TEST(DisplayCheck, GlobalsRecordBindsTheClipboardRecord)
{
    OktSystemGlobals record;
    // Wrong values put in beforehand show that the fill overwrites the version and clears the
    // slots.
    record.version = 0;
    record.globals[3] = &record;
    fill_system_globals(record);
    EXPECT_EQ(record.size, int16_t(sizeof(OktSystemGlobals)));
    EXPECT_EQ(record.version, kOktSystemGlobalsVersion);
    EXPECT_EQ(record.globals[3], nullptr);
    ASSERT_EQ(OktBindSystemGlobals(&record), 0);
    EXPECT_EQ(OktBoundSystemGlobal(kOktScrapInfoGlobal), &scrap_info);
}

TEST(DisplayCheck, FrameworkHooks)
{
    OktStartupRecord record;
    install_framework_hooks(record);
    // Fatal checks, because the calls below go through these pointers.
    ASSERT_NE(record.passThrough, nullptr);
    ASSERT_NE(record.noOp, nullptr);
    int value = 0;
    EXPECT_EQ(record.passThrough(&value, 7), &value);
    record.noOp(3);
    clear_framework_hooks(record);
    EXPECT_EQ(record.passThrough, nullptr);
    EXPECT_EQ(record.noOp, nullptr);
}

// The whole check on a started layer with the localized strings open.
class DisplayCheckStarted : public testing::Test {
  protected:
    void SetUp() override
    {
        setenv("LUMARTI_BACKEND", "headless", 1);
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        record_.portResourceFile = "OKTPORT.RSR";
        ASSERT_EQ(OktStartup(&record_), kOktNoErr);
        intl_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(intl_, 0);
    }
    // GoogleTest runs this even after a fatal failure in SetUp, when intl_ may still be -1; hence
    // the test before closing.
    void TearDown() override
    {
        OktSetMemoryBudget(0);
        if (intl_ > 0)
            OktCloseResFile(intl_);
        OktShutdown();
        unsetenv("LUMARTI_RESOURCE_DIR");
        unsetenv("LUMARTI_BACKEND");
    }
    // Leaves exactly `bytes` of framework memory free.
    static void leave_free(int32_t bytes) { OktSetMemoryBudget(OktLiveBytes() + bytes); }
    // A missing string comes back empty, the same as one of length 0.
    static std::string string_text(int16_t id)
    {
        const OktHandle h = OktGetString(id);
        if (!h)
            return {};
        const auto* s = reinterpret_cast<const uint8_t*>(*h);
        return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
    }

    OktStartupRecord record_;
    int16_t intl_ = -1;
};

// 2048 is the prefix of the message; the others are the strings the refusal codes map to.
TEST_F(DisplayCheckStarted, EveryStringItShowsExists)
{
    for (const int16_t id : {2048, 2049, 2050, 2051, 2052, 2053, 2054, 2056})
        EXPECT_FALSE(string_text(id).empty()) << id;
}

TEST_F(DisplayCheckStarted, TwoMegabytesFreeGoesOn)
{
    // The limit itself is still enough. No framework memory may be allocated between this call and
    // the check, or less than the limit would be free.
    leave_free(kDisplayCheckMinFreeMemory);
    testing::internal::CaptureStderr();
    EXPECT_EQ(check_display(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(DisplayCheckStarted, OneByteLessStopsWithTheMemoryMessage)
{
    leave_free(kDisplayCheckMinFreeMemory - 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(check_display(), 0);
    const std::string shown = testing::internal::GetCapturedStderr();
    // The expected text is built from the same resources, so it holds whatever the strings say.
    EXPECT_EQ(shown, string_text(2048) + ": " + string_text(2054) + "\n");
}

} // namespace display_check_test
