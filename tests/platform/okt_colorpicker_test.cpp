#include "platform/okt_colorpicker.h"

#include <gtest/gtest.h>

TEST(ColorPicker, AnswersFromTheReplyQueueInOrder)
{
    OktHeadlessResetColorReplies();
    OktHeadlessQueueColorReply(true, OktRGBColor{1, 2, 3});
    OktHeadlessQueueColorReply(false, OktRGBColor{9, 9, 9});
    const OktRGBColor start{0x8080, 0x4040, 0x2020};
    OktRGBColor out{7, 7, 7};

    ASSERT_TRUE(OktGetColor(OktPoint{}, nullptr, &start, &out));
    EXPECT_EQ(out, (OktRGBColor{1, 2, 3}));
    EXPECT_EQ(OktHeadlessLastColorShown(), start);

    out = OktRGBColor{7, 7, 7};
    EXPECT_FALSE(OktGetColor(OktPoint{}, nullptr, &start, &out)); // cancelled
    EXPECT_FALSE(OktGetColor(OktPoint{}, nullptr, &start, &out)); // nothing queued
    EXPECT_EQ(out, (OktRGBColor{7, 7, 7}));
}
