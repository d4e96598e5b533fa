/*
 * Measures strings in a given font and keeps tagged pointers in a window record's ref con. The
 * measuring tests share a window fixture that resets the recorded widest width before and after
 * each test, because that maximum outlives the call that raised it. Their expected widths come
 * from measuring the same text directly through the current port. The ref pointer test needs no
 * fixture and works on a bare window record.
 */
#include "shell/dialog_controls.h"

#include <gtest/gtest.h>

#include "platform/okt_fonts.h"
#include "platform/okt_quickdraw.h"
#include "tests/platform/dialog_test_support.h"
#include "tests/platform/window_test_support.h"

namespace dialog_controls_test {
namespace {

using dialog_test::Bytes;

constexpr int16_t kList = 710;

// The count comes first and the counted texts follow in order, so the first text in the braces is
// string 1 of the list.
Bytes string_list(std::initializer_list<const char*> texts)
{
    Bytes b;
    dialog_test::put16(b, int32_t(texts.size()));
    for (const char* t : texts)
        dialog_test::put_counted(b, t);
    return b;
}

class Measures : public window_test::WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        reset_measured_string_width_max();
    }
    void TearDown() override
    {
        reset_measured_string_width_max();
        WindowTest::TearDown();
    }
    static int16_t width_in(int16_t font, int16_t size, const char* text)
    {
        OktTextFont(font);
        OktTextSize(size);
        const int16_t w = OktStringWidth(Counted(text));
        // Font 0 at size 12 goes back into the port, so a font left behind later can only come
        // from the function under test.
        OktTextFont(0);
        OktTextSize(12);
        return w;
    }
};

TEST_F(Measures, WidthsInAFontLeaveThePortsFontAlone)
{
    OktTextFont(0);
    OktTextSize(12);
    const int16_t small = width_in(kSmallDialogFont, kSmallDialogFontSize, "Opacity");
    EXPECT_EQ(string_width_in_font(Counted("Opacity"), kSmallDialogFont, kSmallDialogFontSize), small);
    OktPort* port = nullptr;
    OktGetPort(&port);
    EXPECT_EQ(port->txFont, 0);
    EXPECT_EQ(port->txSize, 12);
}

TEST_F(Measures, IndexedStringsKeepTheWidestSoFar)
{
    const dialog_test::ResourceFile file(
        {dialog_test::resource("STR#", kList, string_list({"Wide text here", "ab"}))});
    const int16_t wide = width_in(0, 12, "Wide text here");
    const int16_t narrow = width_in(0, 12, "ab");
    ASSERT_GT(wide, narrow);
    // The maximum follows the widest string since the reset, not the latest: it is narrow after
    // this call, wide after string 1, and stays wide when string 2 is measured again.
    EXPECT_EQ(measure_indexed_string(kList, 2, 0, 12), narrow);
    EXPECT_EQ(measured_string_width_max(), narrow);
    EXPECT_EQ(measure_indexed_string(kList, 1, 0, 12), wide);
    EXPECT_EQ(measure_indexed_string(kList, 2, 0, 12), narrow);
    EXPECT_EQ(measured_string_width_max(), wide);
}

TEST(RefPointers, ClearingForgetsAndKindsStayWithTheirPointer)
{
    OktWindowRecord window;
    int owner = 0;
    window_set_ref_pointer(&window, WindowRefPointer{&owner, RefPointerKind::Owner});
    EXPECT_EQ(window_ref_pointer(&window).pointer, &owner);
    EXPECT_EQ(window_ref_pointer(&window).kind, RefPointerKind::Owner);
    // Clearing has to reset the kind along with the pointer; a kind left at Owner would describe a
    // pointer that is gone.
    window_clear_ref_con(&window);
    EXPECT_EQ(window_ref_pointer(&window).pointer, nullptr);
    EXPECT_EQ(window_ref_pointer(&window).kind, RefPointerKind::None);
}

} // namespace
} // namespace dialog_controls_test
