// Posterize Using Color Set on a front document: every pixel takes its
// nearest swatch colour and keeps its top byte, as one undo step, recorded as
// token 126; an empty set is refused with its message and changes nothing.
#include <vector>

#include <gtest/gtest.h>

#include "color/color_set_commands.h"
#include "color/color_set_file.h"
#include "raster/undo/undo_engine.h"
#include "shell/alerts.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/support/silent_alerts.h"

namespace color_set_posterize_test {
namespace {

using namespace floater_drops_test;

// Runs the posterize command on a whole front document and compares the canvas with a plain
// nearest-colour search written out in the test. The fixture makes and fills the document; each
// case then opens a set, takes a copy of the canvas, runs the command and compares. The same run
// must leave one recorded token and one undo step, or neither when it is refused.
constexpr int16_t kHeight = 40, kWidth = 70;

// Gives neighbouring pixels different colours under a constant top byte. On this canvas x * 3
// reaches 207 and y * 5 reaches 195, so no channel spills into the next.
uint32_t pattern(int32_t x, int32_t y)
{
    return 0xFF000000u | uint32_t(x * 3) << 16 | uint32_t(y * 5) << 8 | uint32_t((x + y) & 0xFF);
}

class ColorSetPosterizeCommand : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(kHeight, kWidth, 0);
        fill(document_, pattern);
        // Cleared last, so alerts raised while the document was set up are not counted.
        clear_alert_log();
    }
    void TearDown() override
    {
        color_set_free(color_set());
        clear_alert_log();
        FloaterDropsTest::TearDown();
    }
    // An empty list leaves a set open without swatches, which the command treats differently from
    // no set at all.
    void make_set(const std::vector<uint32_t>& colors)
    {
        color_set_free(color_set());
        ASSERT_TRUE(color_set_make_empty(color_set()));
        for (uint32_t c : colors) {
            ColorSetEntry e;
            e.rgb = c;
            ASSERT_TRUE(color_set_append_entry(color_set(), e, ""));
        }
    }
    // Goes row by row, so index i is the pixel at x = i % 70, y = i / 70.
    std::vector<uint32_t> canvas()
    {
        std::vector<uint32_t> out;
        for (int16_t y = 0; y < kHeight; ++y)
            for (int16_t x = 0; x < kWidth; ++x)
                out.push_back(pixel(document_, x, y));
        return out;
    }
};

TEST_F(ColorSetPosterizeCommand, EveryPixelTakesItsNearestSwatchAsOneStep)
{
    // Dark and light: the nearer by squared distance, the dark one on ties.
    const uint32_t dark = 0x202020, light = 0xE0E0E0;
    make_set({dark, light});
    const std::vector<uint32_t> before = canvas();
    ASSERT_TRUE(posterize_using_color_set());
    const std::vector<uint32_t> after = canvas();
    for (size_t i = 0; i < after.size(); ++i) {
        const uint32_t p = before[i];
        // The channels are made signed before the subtraction, as an unsigned difference would
        // wrap.
        const auto sq = [](int32_t d) { return d * d; };
        const auto distance = [&](uint32_t c) {
            return sq(int32_t((p >> 16) & 0xFF) - int32_t((c >> 16) & 0xFF)) +
                   sq(int32_t((p >> 8) & 0xFF) - int32_t((c >> 8) & 0xFF)) +
                   sq(int32_t(p & 0xFF) - int32_t(c & 0xFF));
        };
        // The strict comparison gives ties to dark, the earlier swatch. The last pixel, (207, 195,
        // 108), is 14586 from light and 62970 from dark, so it turns light.
        const uint32_t want = distance(light) < distance(dark) ? light : dark;
        ASSERT_EQ(after[i], (p & 0xFF000000u) | want) << i;
    }
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kPosterizeUsingColorSetToken});
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    // Undoing that single step must restore the entire canvas.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(canvas(), before);
}

TEST_F(ColorSetPosterizeCommand, AnEmptySetIsRefusedAndNoSetDoesNothing)
{
    make_set({});
    const std::vector<uint32_t> before = canvas();
    EXPECT_FALSE(posterize_using_color_set());
    std::vector<int16_t> alerts;
    for (const AlertLogEntry& e : alert_log())
        alerts.push_back(e.index);
    EXPECT_EQ(alerts, std::vector<int16_t>{kAlertColorSetEmpty});
    color_set_free(color_set());
    // Empties the log of the first refusal, so the check below sees only the call without a set.
    clear_alert_log();
    EXPECT_FALSE(posterize_using_color_set());
    EXPECT_TRUE(alert_log().empty());
    // Checked after both calls, so neither may have touched a pixel.
    EXPECT_EQ(canvas(), before);
    EXPECT_TRUE(recorded_tokens().empty());
    EXPECT_EQ(list_count(&document_->undo_list), 0);
}

} // namespace
} // namespace color_set_posterize_test
