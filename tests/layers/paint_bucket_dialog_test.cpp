// The paint bucket's options (dialog 121) driven by posted clicks and keys
// on the headless screen: the button that takes the current colour sets the
// check box and the working colour, OK stores them with the slider's
// threshold and records it as extended parameter 50; the check box flips;
// Cancel changes nothing and records nothing.
#include <gtest/gtest.h>

#include "color/current_colors.h"
#include "layers/fill_engine.h"
#include "layers/paint_bucket.h"
#include "platform/okt_input.h"
#include "tests/layers/channel_list_fixture.h"

namespace paint_bucket_dialog_test {
namespace {

using window_test::click_dialog_item;
using window_test::press_key;
using window_test::Script;

constexpr uint32_t kCurrent = 0x00123456, kOld = 0x00FF0000;

class BucketOptions : public channel_list_test::ChannelListTest {
  protected:
    void SetUp() override
    {
        ChannelListTest::SetUp();
        primary_slot.rgb = kCurrent;
        lockout_on = 0;
        lockout_color = kOld;
        mask_threshold_16 = 0x4000;
        fill_state.mask_threshold = 0;
        forget_recorded();
    }
    void TearDown() override
    {
        lockout_on = 0;
        lockout_color = 0;
        mask_threshold_16 = 0;
        fill_state.mask_threshold = 0;
        ChannelListTest::TearDown();
    }
    static void ok() { press_key(kOktKeyReturn, kOktCharReturn); }
    static void cancel() { press_key(kOktKeyEscape, kOktCharEscape); }
};

TEST_F(BucketOptions, TakingTheCurrentColourAndOkStoreTheLockOutAndTheThreshold)
{
    {
        Script script({[] { click_dialog_item(kBucketOptionsTakeColor); }, [] { ok(); }});
        paint_bucket_options_dialog();
    }
    EXPECT_EQ(lockout_on, 1);
    EXPECT_EQ(lockout_color, kCurrent);
    EXPECT_EQ(mask_threshold_16, 0x4000);
    EXPECT_EQ(fill_state.mask_threshold, 0x4000 / 257); // 63
    // The slider's value as the extended parameter: a header, then the
    // 32-bit value, big-endian.
    const recorder_test::Bytes& bytes = recorded();
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{0, 0, 0x40, 0}));
}

TEST_F(BucketOptions, TheCheckBoxFlipsAndKeepsTheOldColour)
{
    {
        Script script({[] { click_dialog_item(kBucketOptionsLockout); }, [] { ok(); }});
        paint_bucket_options_dialog();
    }
    EXPECT_EQ(lockout_on, 1);
    EXPECT_EQ(lockout_color, kOld);
    lockout_on = 1;
    {
        Script script({[] { click_dialog_item(kBucketOptionsLockout); }, [] { ok(); }});
        paint_bucket_options_dialog();
    }
    EXPECT_EQ(lockout_on, 0);
}

TEST_F(BucketOptions, CancelChangesNothingAndRecordsNothing)
{
    {
        Script script({[] { click_dialog_item(kBucketOptionsTakeColor); }, [] { cancel(); }});
        paint_bucket_options_dialog();
    }
    EXPECT_EQ(lockout_on, 0);
    EXPECT_EQ(lockout_color, kOld);
    EXPECT_EQ(fill_state.mask_threshold, 0);
    EXPECT_TRUE(recorded().empty());
}

} // namespace
} // namespace paint_bucket_dialog_test
