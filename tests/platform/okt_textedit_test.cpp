// Edit records driven by posted keys and clicks on the headless screen:
// typing, deleting, arrows, clicks, shift-clicks, drags, double clicks, the
// clipboard, the blinking caret, wrapping and scrolling, and texts longer
// than the record takes. Expected offsets and pixels are worked from the
// font's own measurements (OktTextWidth in the window's font).
#include "platform/okt_textedit.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_fonts.h"
#include "platform/okt_memory.h"
#include "platform/okt_scrap.h"
#include "platform/okt_time.h"
#include "tests/platform/hands_support.h"
#include "tests/platform/window_test_support.h"

using namespace window_test;

namespace te_test {

constexpr uint32_t kBlack = 0x000000;
// The window's content (global) and the record's view in it (local).
constexpr OktRect kContent{60, 40, 260, 440};
constexpr OktRect kField{20, 20, 40, 220};
constexpr OktRect kBox{60, 20, 180, 180};

class TextEdit : public WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window_ = open(kContent);
        ASSERT_NE(window_, nullptr);
        settle(kWhite);
        ink_black();
        OktSystemClipboardClear();
    }
    void TearDown() override
    {
        OktTEDispose(te_);
        OktSystemClipboardClear();
        WindowTest::TearDown();
    }

    // The window's port current, drawing black on white (settling painted
    // with the foreground colour).
    void ink_black()
    {
        OktSetPort(window_);
        const OktRGBColor black{};
        OktRGBForeColor(&black);
    }

    OktEditRecord* make(const OktRect& view, OktTELines lines)
    {
        te_ = OktTENew(&view, &view, lines);
        EXPECT_NE(te_, nullptr);
        OktTEActivate(te_);
        return te_;
    }

    // The user types each character (the key number does not matter here).
    void type(std::string_view s)
    {
        for (const char c : s)
            press_key(uint8_t(c));
    }
    void press_key(uint8_t ch, uint16_t modifiers = 0)
    {
        const OktEventRecord e = hands::key(kOktKeyA, ch, modifiers);
        OktTEKey(uint8_t(e.message & 0xFF), e.modifiers, te_);
    }
    // A click at a local point of the window, given to the record as a
    // dialog gives it: extending with shift.
    void click(OktPoint local, uint16_t modifiers = 0)
    {
        const OktEventRecord e = hands::click(global(local), modifiers);
        OktPoint where = e.where;
        OktGlobalToLocal(&where);
        OktTEClick(where, (e.modifiers & kOktShiftKey) != 0, te_);
    }

    static OktPoint global(OktPoint local)
    {
        return OktPoint{int16_t(local.v + kContent.top), int16_t(local.h + kContent.left)};
    }
    // The colour of the window's pixel at a local point.
    static uint32_t at(int h, int v) { return pixel(h + kContent.left, v + kContent.top); }

    std::string text() const { return std::string(*te_->hText, size_t(te_->teLength)); }
    static int16_t width(std::string_view s) { return OktTextWidth(s.data(), 0, int16_t(s.size())); }
    // The boundary of a line's text nearest to x pixels from its left (ties
    // go right).
    static size_t nearest(std::string_view line, int x)
    {
        size_t best = 0;
        int best_distance = std::abs(x);
        for (size_t k = 1; k <= line.size(); ++k) {
            const int d = std::abs(width(line.substr(0, k)) - x);
            if (d <= best_distance) {
                best = k;
                best_distance = d;
            }
        }
        return best;
    }
    // Local x of the boundary before text[offset] on a left-justified,
    // unscrolled first line.
    int16_t x_of(size_t offset) const
    {
        return int16_t(te_->destRect.left + width(text().substr(0, offset)));
    }
    OktPoint point_at(size_t offset) const
    {
        return OktPoint{int16_t(te_->destRect.top + te_->lineHeight / 2), x_of(offset)};
    }
    // Whether the caret column at the local x is drawn: the line's top
    // row there, above any lower-case glyph, is inverted to black.
    bool caret_at(int16_t x) const { return at(x, te_->destRect.top + 1) == kBlack; }

    OktWindowRecord* window_ = nullptr;
    OktEditRecord* te_ = nullptr;
};

struct Selection {
    int16_t start, end;
    friend bool operator==(const Selection&, const Selection&) = default;
};
std::ostream& operator<<(std::ostream& out, const Selection& s)
{
    return out << "[" << s.start << ", " << s.end << ")";
}
Selection sel(const OktEditRecord* te)
{
    return Selection{te->selStart, te->selEnd};
}

TEST_F(TextEdit, TypingInsertsAtTheCaretAndDrawsTheTextAndCaret)
{
    make(kField, kOktTEOneLine);
    type("acme");
    EXPECT_EQ(text(), "acme");
    EXPECT_EQ(sel(te_), (Selection{4, 4}));
    EXPECT_TRUE(caret_at(x_of(4)));
    int ink = 0;
    for (int h = kField.left; h < x_of(4); ++h)
        ink += at(h, te_->destRect.top + te_->fontAscent - 2) != kWhite;
    EXPECT_GT(ink, 0) << "the letters are drawn";

    // The caret moves back two places; typing goes in there.
    press_key(kOktCharLeft);
    press_key(kOktCharLeft);
    type("XY");
    EXPECT_EQ(text(), "acXYme");
    EXPECT_EQ(sel(te_), (Selection{4, 4}));
    EXPECT_TRUE(caret_at(x_of(4)));
    EXPECT_FALSE(caret_at(x_of(6))) << "no caret is left at the end";
}

TEST_F(TextEdit, BackspaceAndDeleteRemoveTheCharacterOnEachSideOrTheSelection)
{
    make(kField, kOktTEOneLine);
    type("abcdef");
    press_key(kOktCharLeft);
    press_key(kOktCharLeft);
    press_key(kOktCharBackspace);
    EXPECT_EQ(text(), "abcef");
    EXPECT_EQ(sel(te_), (Selection{3, 3}));
    press_key(kOktCharDelete);
    EXPECT_EQ(text(), "abcf");
    EXPECT_EQ(sel(te_), (Selection{3, 3}));
    OktTESetSelect(1, 3, te_);
    press_key(kOktCharDelete);
    EXPECT_EQ(text(), "af");
    EXPECT_EQ(sel(te_), (Selection{1, 1}));
    // At the ends there is nothing to remove.
    OktTESetSelect(0, 0, te_);
    press_key(kOktCharBackspace);
    OktTESetSelect(2, 2, te_);
    press_key(kOktCharDelete);
    EXPECT_EQ(text(), "af");
}

TEST_F(TextEdit, ShiftArrowsExtendFromTheAnchorAndPlainArrowsCollapse)
{
    make(kField, kOktTEOneLine);
    type("abcdef");
    for (int i = 0; i < 3; ++i)
        press_key(kOktCharLeft, kOktShiftKey);
    EXPECT_EQ(sel(te_), (Selection{3, 6}));
    EXPECT_EQ(at(x_of(4), te_->destRect.top + 1), kBlack) << "the selection is inverted";
    press_key(kOktCharRight, kOktShiftKey);
    EXPECT_EQ(sel(te_), (Selection{4, 6}));
    press_key(kOktCharLeft);
    EXPECT_EQ(sel(te_), (Selection{4, 4})) << "left collapses to the start";
    EXPECT_EQ(at(x_of(5), te_->destRect.top + 1), kWhite);
    press_key(kOktCharRight, kOktShiftKey);
    press_key(kOktCharRight);
    EXPECT_EQ(sel(te_), (Selection{5, 5})) << "right collapses to the end";
    // Up and down on the only line go to the ends, extending with shift.
    press_key(kOktCharUp, kOktShiftKey);
    EXPECT_EQ(sel(te_), (Selection{0, 5}));
    press_key(kOktCharDown);
    EXPECT_EQ(sel(te_), (Selection{6, 6}));
}

TEST_F(TextEdit, UpAndDownKeepTheColumnAcrossLines)
{
    make(kBox, kOktTEMultiLine);
    type("one");
    press_key(kOktCharReturn);
    type("two");
    press_key(kOktCharReturn);
    type("three");
    EXPECT_EQ(text(), "one\rtwo\rthree");
    ASSERT_EQ(te_->nLines, 3);
    OktTESetSelect(1, 1, te_);
    press_key(kOktCharDown);
    const int16_t on_two = int16_t(4 + nearest("two", width("o")));
    EXPECT_EQ(sel(te_), (Selection{on_two, on_two}));
    press_key(kOktCharDown, kOktShiftKey);
    press_key(kOktCharDown, kOktShiftKey);
    EXPECT_EQ(sel(te_), (Selection{on_two, 13})) << "below the last line: the end";
    press_key(kOktCharUp);
    const int16_t on_one = int16_t(nearest("one", width(text().substr(4, size_t(on_two - 4)))));
    EXPECT_EQ(sel(te_), (Selection{on_one, on_one}));
    press_key(kOktCharUp);
    EXPECT_EQ(sel(te_), (Selection{0, 0})) << "above the first line: the start";
}

TEST_F(TextEdit, ClicksPlaceTheCaretAtTheNearestMeasuredBoundary)
{
    make(kField, kOktTEOneLine);
    OktTESetText("wide mill", 9, te_);
    OktTEUpdate(&kField, te_);
    const int16_t v = int16_t(kField.top + 5);
    struct Case {
        int16_t h;
        int16_t want;
    };
    const int16_t w_w = width("w");
    const Case cases[] = {
        {int16_t(x_of(0) - 10), 0},                // left of the text
        {int16_t(x_of(0) + (w_w + 1) / 2 - 1), 0}, // the first half of "w"
        {int16_t(x_of(0) + (w_w + 1) / 2), 1},     // its second half
        {int16_t(x_of(6) + 1), 6},                 // just past a boundary
        {int16_t(x_of(9) + 40), 9},                // beyond the end
    };
    for (const Case& c : cases) {
        click({int16_t(v + 10), c.h}); // too far below the last click to make a double click
        click({v, c.h});
        EXPECT_EQ(sel(te_), (Selection{c.want, c.want})) << "click at " << c.h;
    }
    EXPECT_TRUE(caret_at(x_of(9)));
}

TEST_F(TextEdit, ShiftClickExtendsFromTheAnchorInEitherDirection)
{
    make(kField, kOktTEOneLine);
    OktTESetText("abcdefgh", 8, te_);
    click(point_at(2));
    click(point_at(6), kOktShiftKey);
    EXPECT_EQ(sel(te_), (Selection{2, 6}));
    click(point_at(1), kOktShiftKey);
    EXPECT_EQ(sel(te_), (Selection{1, 2})) << "the anchor stays where the plain click was";
    click(point_at(5));
    EXPECT_EQ(sel(te_), (Selection{5, 5}));
}

TEST_F(TextEdit, DraggingSelectsWhereTheMouseGoes)
{
    make(kField, kOktTEOneLine);
    OktTESetText("abcdefgh", 8, te_);
    OktTEUpdate(&kField, te_);
    const OktPoint from = global(point_at(1)), to = global(point_at(6)), back = global(point_at(3));
    const OktEventRecord down = hands::press(from);
    Script script({[&] { OktHeadlessPostMove(to.h, to.v); },
                   [&] {
                       EXPECT_EQ(sel(te_), (Selection{1, 6})) << "the selection follows the drag";
                   },
                   [&] { OktHeadlessPostMove(back.h, back.v); },
                   [&] { OktHeadlessPostMouse(back.h, back.v, 1, false); }});
    OktPoint where = down.where;
    OktGlobalToLocal(&where);
    OktTEClick(where, false, te_);
    EXPECT_EQ(Script::played(), 4u);
    EXPECT_EQ(sel(te_), (Selection{1, 3}));
    EXPECT_EQ(at(x_of(2), te_->destRect.top + 1), kBlack);
    EXPECT_EQ(at(x_of(4), te_->destRect.top + 1), kWhite);
}

TEST_F(TextEdit, DoubleClickSelectsTheWordOrRunUnderIt)
{
    make(kField, kOktTEOneLine);
    const std::string s = "one  two,three";
    OktTESetText(s.data(), int32_t(s.size()), te_);
    struct Case {
        size_t inside; // a character the double click lands in
        Selection want;
    };
    const Case cases[] = {{5, {5, 8}}, {2, {0, 3}}, {3, {3, 5}}, {8, {8, 9}}, {12, {9, 14}}};
    for (const Case& c : cases) {
        const OktPoint p{int16_t(kField.top + 5), int16_t(x_of(c.inside) + 1)};
        click(p);
        click(p);
        EXPECT_EQ(sel(te_), c.want) << "double click in character " << c.inside;
        click({int16_t(p.v + 10), p.h}); // too far below to continue the series
    }
    // Two clicks far apart are two single clicks.
    click(point_at(1));
    click(point_at(6));
    EXPECT_EQ(sel(te_), (Selection{6, 6}));
}

TEST_F(TextEdit, TypingReplacesTheSelection)
{
    make(kField, kOktTEOneLine);
    OktTESetText("the cat sat", 11, te_);
    const OktPoint p{int16_t(kField.top + 5), int16_t(x_of(5) + 1)};
    click(p);
    click(p);
    type("dog");
    EXPECT_EQ(text(), "the dog sat");
    EXPECT_EQ(sel(te_), (Selection{7, 7}));
}

TEST_F(TextEdit, CutCopyAndPasteRoundTripThroughTheClipboard)
{
    make(kField, kOktTEOneLine);
    OktTESetText("hello world", 11, te_);
    OktTESetSelect(6, 11, te_);
    ASSERT_TRUE(OktTECut(te_));
    EXPECT_EQ(text(), "hello ");
    const OktHandle clip = OktSystemClipboardGetText();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(std::string(*clip, size_t(OktGetHandleSize(clip))), "world");
    OktDisposeHandle(clip);

    OktTESetSelect(0, 0, te_);
    ASSERT_TRUE(OktTEPaste(te_));
    EXPECT_EQ(text(), "worldhello ");
    EXPECT_EQ(sel(te_), (Selection{5, 5}));
    OktTESetSelect(5, 10, te_);
    ASSERT_TRUE(OktTECopy(te_));
    EXPECT_EQ(text(), "worldhello ") << "copy leaves the text";
    OktTESetSelect(0, 5, te_);
    ASSERT_TRUE(OktTEPaste(te_));
    EXPECT_EQ(text(), "hellohello ") << "paste replaces the selection";

    // Line breaks from outside: Return in a multi-line record, spaces in a one-line one.
    ASSERT_TRUE(OktSystemClipboardPutText("a\r\nb\nc", 6));
    OktTESetSelect(0, 11, te_);
    ASSERT_TRUE(OktTEPaste(te_));
    EXPECT_EQ(text(), "a b c");
    OktTEDispose(te_);
    make(kBox, kOktTEMultiLine);
    ASSERT_TRUE(OktTEPaste(te_));
    EXPECT_EQ(text(), "a\rb\rc");
    EXPECT_EQ(te_->nLines, 3);

    OktSystemClipboardClear();
    EXPECT_FALSE(OktTEPaste(te_)) << "nothing to paste";
    EXPECT_EQ(text(), "a\rb\rc");
    // An empty text pasted into an empty record changes nothing.
    ASSERT_TRUE(OktSystemClipboardPutText("", 0));
    ASSERT_TRUE(OktTESetText("", 0, te_));
    EXPECT_TRUE(OktTEPaste(te_));
    EXPECT_EQ(te_->teLength, 0);
}

TEST_F(TextEdit, TheCaretBlinksEvery32Ticks)
{
    make(kField, kOktTEOneLine);
    type("acme");
    const int16_t x = x_of(4);
    ASSERT_TRUE(caret_at(x));
    // Poll as a main loop would, in real time, and note when the caret changes.
    auto next_change = [&](bool shown) -> uint32_t {
        const uint32_t start = te_->caretTime;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < deadline) {
            OktTEIdle(te_);
            if (caret_at(x) != shown)
                return te_->caretTime - start;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    };
    const uint32_t off_after = next_change(true);
    EXPECT_GE(off_after, kOktCaretTicks);
    EXPECT_LE(off_after, kOktCaretTicks + 6);
    EXPECT_FALSE(te_->caretShown);
    const uint32_t on_after = next_change(false);
    EXPECT_GE(on_after, kOktCaretTicks);
    EXPECT_LE(on_after, kOktCaretTicks + 6);
    EXPECT_TRUE(caret_at(x));

    // An inactive record, or one with a selection, shows no caret and does not blink.
    OktTEDeactivate(te_);
    EXPECT_FALSE(caret_at(x));
    te_->caretTime = OktTickCount() - kOktCaretTicks;
    OktTEIdle(te_);
    EXPECT_FALSE(caret_at(x));
}

TEST_F(TextEdit, DeactivatingHidesTheSelectionAndActivatingShowsIt)
{
    make(kField, kOktTEOneLine);
    OktTESetText("abcdef", 6, te_);
    OktTESetSelect(1, 4, te_);
    const int16_t x = x_of(2);
    EXPECT_EQ(at(x, te_->destRect.top + 1), kBlack);
    OktTEDeactivate(te_);
    EXPECT_EQ(at(x, te_->destRect.top + 1), kWhite);
    OktTEActivate(te_);
    EXPECT_EQ(at(x, te_->destRect.top + 1), kBlack);
}

TEST_F(TextEdit, CommandKeysAndOtherControlCharactersTypeNothing)
{
    make(kField, kOktTEOneLine);
    type("ab");
    press_key('c', kOktCmdKey);
    for (const uint8_t ch : {kOktCharTab, kOktCharEnter, kOktCharEscape, kOktCharHome, kOktCharReturn})
        press_key(ch);
    EXPECT_EQ(text(), "ab") << "Return does not break a one-line record";
}

TEST_F(TextEdit, MultiLineTextWrapsAtSpacesInsideLongWordsAndAfterReturns)
{
    make(kBox, kOktTEMultiLine);
    const int room = kBox.right - kBox.left;
    // Words of known width, one more than a line holds.
    const std::string word = "aaaa";
    const int per_line = (room + width(" ")) / (width(word) + width(" "));
    ASSERT_GE(per_line, 2);
    std::string s = word;
    for (int i = 0; i < per_line; ++i)
        s += " " + word;
    OktTESetText(s.data(), int32_t(s.size()), te_);
    ASSERT_EQ(te_->nLines, 2);
    EXPECT_EQ(te_->lineStarts[1], per_line * 5) << "the first line ends after its last space";
    // A click right of the first line's text puts the caret before that space.
    click({int16_t(kBox.top + 2), int16_t(kBox.right - 2)});
    EXPECT_EQ(te_->selStart, per_line * 5 - 1);

    // A word wider than the line breaks where the line is full.
    const std::string long_word(size_t(room / width("m") + 3), 'm');
    OktTESetText(long_word.data(), int32_t(long_word.size()), te_);
    ASSERT_EQ(te_->nLines, 2);
    EXPECT_EQ(te_->lineStarts[1], room / width("m"));

    OktTESetText("ab\rcd\r", 6, te_);
    EXPECT_EQ(te_->lineStarts, (std::vector<int16_t>{0, 3, 6, 6})) << "the last Return opens an empty line";
    EXPECT_EQ(sel(te_), (Selection{6, 6}));
}

TEST_F(TextEdit, OneLineRecordsScrollToKeepTheCaretInView)
{
    make(kField, kOktTEOneLine);
    OktTEAutoView(true, te_);
    std::string s(40, 'w');
    type(s);
    ASSERT_GT(width(s), kField.right - kField.left);
    EXPECT_GT(te_->scrollH, 0);
    EXPECT_EQ(te_->destRect.left - te_->scrollH + width(s), kField.right - 1)
        << "the caret at the right edge";
    EXPECT_TRUE(caret_at(int16_t(kField.right - 1)));
    press_key(kOktCharUp); // to the start
    EXPECT_EQ(te_->scrollH, 0);
    EXPECT_TRUE(caret_at(kField.left));
}

TEST_F(TextEdit, LongTextsAreClippedToTheViewAndToTheMaximumLength)
{
    paint(window_, kRed);
    ink_black();
    make(kField, kOktTEOneLine);
    std::string s(300, 'm');
    ASSERT_TRUE(OktTESetText(s.data(), int32_t(s.size()), te_));
    OktTEUpdate(&kField, te_);
    // Nothing is drawn outside the view, however far the text runs.
    for (int h = kField.right; h < kField.right + 40; ++h)
        ASSERT_EQ(at(h, kField.top + 8), kRed) << h;
    ASSERT_EQ(at(kField.left - 1, kField.top + 8), kRed);
    ASSERT_EQ(at(kField.left + 10, kField.bottom), kRed);

    const int32_t beeps = OktHeadlessBeepCount();
    OktTESetMaxLength(10, te_);
    ASSERT_TRUE(OktTESetText(s.data(), int32_t(s.size()), te_));
    EXPECT_EQ(te_->teLength, 10) << "a text longer than the maximum is cut";
    EXPECT_EQ(OktGetHandleSize(te_->hText), 10);
    type("x");
    EXPECT_EQ(text(), std::string(10, 'm')) << "typing at the maximum is refused";
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 1);
    OktTESetSelect(8, 10, te_);
    type("xy");
    EXPECT_EQ(text(), "mmmmmmmmxy") << "typing over a selection fits";
    ASSERT_TRUE(OktSystemClipboardPutText("12345", 5));
    OktTESetSelect(0, 2, te_);
    EXPECT_TRUE(OktTEPaste(te_));
    EXPECT_EQ(text(), "12mmmmmmxy") << "what does not fit of a paste is dropped";
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 2);

    // A handle longer than any record's buffer is cut to it.
    OktSetHandleSize(te_->hText, kOktTEMaxText + 100);
    ASSERT_EQ(OktMemError(), kOktNoErr);
    OktTECalText(te_);
    EXPECT_EQ(te_->teLength, kOktTEMaxText);
    EXPECT_EQ(OktGetHandleSize(te_->hText), kOktTEMaxText);
}

} // namespace te_test
