// The Kromble messages with the program's resources open: every entry of the
// message list the formulas use has a text, and while the editor is open a
// compile error is drawn under its own token of the formula line.
#include "color/kromble_compiler.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_fonts.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "tests/color/kromble_test_formula.h"
#include "tests/shell/alert_screen_fixture.h"
#include "toolkit/ui_fonts.h"

namespace kromble_messages_test {
namespace {

using namespace kromble_test;

class KrombleMessages : public alert_screen::AlertScreen {};

TEST_F(KrombleMessages, EveryEntryTheFormulasUseHasAText)
{
    // Compile and run messages, the editor's titles and hints, our limits.
    const int16_t entries[] = {4,  5,  6,  7,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                               21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33, 34, 35, 36};
    for (int16_t entry : entries) {
        uint8_t text[256];
        OktGetIndString(text, kKrombleMessageList, entry);
        EXPECT_GT(text[0], 0) << "entry " << entry;
    }
}

// Outside the editor each error is a caution alert 6 (400 x 130, its
// message in item 2), shown and answered one after the other.
TEST_F(KrombleMessages, OutsideTheEditorEachErrorIsAnAlert)
{
    static std::vector<OktRect> seen;
    seen.clear();
    const auto look_then_return = [] {
        if (auto* front = static_cast<OktDialogRecord*>(OktFrontWindow()))
            seen.push_back(front->contentRect);
        press_return()();
    };
    TestFormula formula{{kKrombleMin}, kOpen, kRed, kClose, kSemicolon, kRed, kClose};
    KrombleInstruction* code = nullptr;
    int32_t count = 0;
    {
        window_test::Script answer({look_then_return, look_then_return});
        EXPECT_FALSE(kromble_compile(formula.list(), &code, &count));
        EXPECT_EQ(window_test::Script::played(), 2u);
    }
    ASSERT_EQ(seen.size(), 2u);
    for (const OktRect& r : seen) {
        EXPECT_EQ(r.right - r.left, 400);
        EXPECT_EQ(r.bottom - r.top, 130);
    }
    EXPECT_EQ(kromble_error_count(), 2);
}

// A dialog whose item 7 stands where the editor's formula line would: the
// color mask dialog's seventh item is a user item with nothing drawn in it.
class KrombleEditorMode : public alert_screen::AlertScreen {
  protected:
    void SetUp() override
    {
        AlertScreen::SetUp();
        dialog_ = OktGetNewDialog(139, nullptr, kOktDialogInFront);
        ASSERT_NE(dialog_, nullptr);
        OktShowWindow(dialog_);
        OktDrawDialog(dialog_);
        int16_t type = 0;
        OktHandle handle = nullptr;
        OktGetDialogItem(dialog_, kKrombleFormulaItem, &type, &handle, &line_);
        g_kromble_editor_window = dialog_;
    }
    void TearDown() override
    {
        g_kromble_editor_window = nullptr;
        OktDisposeDialog(dialog_);
        AlertScreen::TearDown();
    }

    std::vector<uint32_t> snapshot() const
    {
        const OktHeadlessPixels p = OktHeadlessWindowPixels(dialog_);
        std::vector<uint32_t> out;
        for (int32_t v = 0; v < p.size.v; ++v)
            for (int32_t h = 0; h < p.size.h; ++h)
                out.push_back(p.at(h, v) & 0xFFFFFF);
        return out;
    }

    // The x where token `index` of `formula` starts: the line's left + 4,
    // then each earlier name's width + 1, measured in the interface font.
    int16_t token_x(TestFormula& formula, int index) const
    {
        OktPort* saved = nullptr;
        OktGetPort(&saved);
        OktSetPort(OktGetDialogPort(dialog_));
        use_ui_font();
        int x = line_.left + 4;
        CircularList* node = formula.list()->next;
        for (int i = 0; i < index; ++i, node = node->next)
            x += OktStringWidth(kromble_token_of(node)->name) + 1;
        OktFontInfo info;
        OktGetFontInfo(&info);
        ascent_ = info.ascent;
        descent_ = info.descent;
        OktTextFont(0);
        OktTextSize(12);
        OktSetPort(saved);
        return int16_t(x);
    }

    OktDialogRecord* dialog_ = nullptr;
    OktRect line_{};
    mutable int16_t ascent_ = 0, descent_ = 0;
};

TEST_F(KrombleEditorMode, ErrorIsDrawnUnderItsToken)
{
    TestFormula formula{{kKrombleMin, 0, "min"},
                        {kKrombleOpenParenthesis, 0, "("},
                        {16, 0, "red"},
                        {kKrombleCloseParenthesis, 0, ")"}};
    const int16_t x = token_x(formula, 3);
    const int baseline = line_.bottom - 2;
    const std::vector<uint32_t> before = snapshot();
    OktPort* port_before = nullptr;
    OktGetPort(&port_before);

    KrombleInstruction* code = nullptr;
    int32_t count = 0;
    EXPECT_FALSE(kromble_compile(formula.list(), &code, &count));
    ASSERT_EQ(kromble_reports().size(), 1u);
    EXPECT_EQ(kromble_reports()[0].message, kKrombleWrongArgumentCount);
    OktPort* port_after = nullptr;
    OktGetPort(&port_after);
    EXPECT_EQ(port_after, port_before);
    EXPECT_EQ(alert_log().size(), 0u); // drawn, not shown in an alert

    const std::vector<uint32_t> after = snapshot();
    const OktHeadlessPixels p = OktHeadlessWindowPixels(dialog_);
    int changed = 0, leftmost = p.size.h;
    for (int32_t v = 0; v < p.size.v; ++v) {
        for (int32_t h = 0; h < p.size.h; ++h) {
            const size_t i = size_t(v) * size_t(p.size.h) + size_t(h);
            if (after[i] == before[i])
                continue;
            ++changed;
            leftmost = std::min(leftmost, int(h));
            // A glyph's antialiased edge may reach one pixel left of its origin.
            EXPECT_GE(h, x - 1) << "ink left of the token at " << h << "," << v;
            EXPECT_GE(v, baseline - ascent_) << h << "," << v;
            EXPECT_LE(v, baseline + descent_) << h << "," << v;
            const uint32_t px = after[i];
            EXPECT_LT((px >> 16 & 0xFF) + (px >> 8 & 0xFF) + (px & 0xFF),
                      (before[i] >> 16 & 0xFF) + (before[i] >> 8 & 0xFF) + (before[i] & 0xFF))
                << "dark ink at " << h << "," << v;
        }
    }
    EXPECT_GT(changed, 20);
    EXPECT_LE(leftmost, x + 3);
}

} // namespace
} // namespace kromble_messages_test
