// The script list through a person's hands: a script recorded from the
// Movie menu, opened in the Scripts card, a row opened by its triangle, a
// value edited by a double click in its dialog, the row still opened once
// the script is closed and opened again, three rows selected by a click and
// a shift-click, copied and pasted before another row.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/app/palette_fixture.h"
#include "tests/app/script_list_fixture.h"

namespace script_list_app_test {

using namespace script_list_app;

// The Movie menu (title 8): without a document its first enabled item is
// Scripts, whose second item is Record (or Stop Recording).
constexpr size_t kMovieMenu = 8;
constexpr int kRecordItem = 2;
// Window > Scripts.
constexpr size_t kWindowMenu = 9;
constexpr int kScriptsCardItem = 24;
// The card's title menu: New, Open, Close, a separator, Cut, Copy, Paste.
constexpr int kOpenItem = 2, kCloseItem = 3, kCopyItem = 6, kPasteItem = 7;
constexpr int kMenuLine = 19, kMenuSeparator = 8;
// A recording starts with the script version, artist, start time, random
// seed, the current variant and the paper's state (its library and name,
// then its settings): row 8 is the paper scale, a 32-bit value, shown as
// the eighth row once the list has scrolled down one row.
constexpr int kScaleRow = 7;
// The scripts dialog's list (item 6) and its rows.
constexpr int kManagerListTop = 34, kManagerListLeft = 12, kManagerRow = 15;

class ScriptListApp : public ScriptListProgramTest {
  protected:
    // An item of the card's title menu, which drops down from its arrow
    // while the button is held and chooses where it is let go.
    void card_menu(const Rect& list, int item)
    {
        const int x = list.left + list.width + kMenuArrowRight, y = list.top - kMenuArrowUp;
        move_to(frame_, x, y);
        int v = y + 3;
        for (int i = 1; i < item; ++i)
            v += i == 4 ? kMenuSeparator : kMenuLine;
        // The menu opens right of the arrow, or moved left as far as it must
        // to end at the screen's edge: just right of the arrow lies inside it
        // either way. A loaded machine may take more than a moment to draw it.
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        const int inside = x + std::clamp((attributes.width - 1 - x) / 2, 2, 20);
        const auto under_menu = [&] { return pixels(frame_, inside - 1, y + 3, 3, v - y + kMenuLine); };
        const std::vector<unsigned long> before = under_menu();
        button(true);
        wait_until([&] { return under_menu() != before; }, 10);
        wait_idle(frame_);
        move_to(frame_, inside, y + 3);
        move_to(frame_, inside, v);
        wait_idle(frame_);
        button(false);
        wait_idle(frame_);
    }
    // Answers the message alert, centred across the screen below the menu
    // bar, when one comes within `seconds`.
    void answer_alert(double seconds)
    {
        const auto shown = [&] {
            return (pixels(frame_, 640, 100, 1, 1)[0] & 0xFFFFFF) != palette_app::kDesktop;
        };
        if (!wait_until(shown, seconds))
            return;
        key(frame_, XK_Return);
        EXPECT_TRUE(wait_until([&] { return !shown(); }, 10));
    }
    // Opens the last script of the scripts dialog in the list.
    bool open_last_script(const Rect& list)
    {
        card_menu(list, kOpenItem);
        const std::optional<OktPoint> at = wait_for_dialog(dialog(false, kManagerDialog));
        if (!at)
            return false;
        int last = -1;
        for (int row = 0; row < 12; ++row) {
            const int top = at->v + kManagerListTop + 2 + row * kManagerRow;
            for (unsigned long p : pixels(frame_, at->h + kManagerListLeft + 4, top, 120, kManagerRow))
                if ((p & 0xFFFFFF) == 0)
                    last = row;
        }
        if (last < 0)
            return false;
        double_click_at(at->h + kManagerListLeft + 30, at->v + kManagerListTop + 2 + last * kManagerRow + 7);
        answer_alert(2); // a command this version does not know ends the outline
        return wait_until([&] { return row_has_text(list, 0, 20); }, 10);
    }

    // The list's vertical scroll bar runs along its right edge.
    void scroll_down_one_row(const Rect& list)
    {
        const std::vector<unsigned long> before = row_pixels(list, 0);
        click_at(list.left + list.width + 6, list.top + 8 * kRowHeight - 6);
        EXPECT_TRUE(wait_until([&] { return row_pixels(list, 0) != before; }, 10));
    }

    static constexpr int16_t kManagerDialog = 57;
    static constexpr int16_t kRangeDialog = 312;
};

TEST_F(ScriptListApp, RecordOpenEditSelectCopyAndPaste)
{
    start_program();
    if (HasFatalFailure())
        return;
    // Record: two clicks on Invert Grain between Record and Stop Recording.
    ASSERT_TRUE(choose_submenu_item(kMovieMenu, kRecordItem));
    // Each click shows its check mark (or takes it away) before the next:
    // the program has left the menu and records what the clicks do.
    const palette_app::Box invert = palette_app::invert_grain_box();
    const auto checked = [&] {
        for (unsigned long p : pixels(frame_, invert.left + 3, invert.centre_v() - 2, 6, 5))
            if ((p & 0xFFFFFF) < 0x404040)
                return true;
        return false;
    };
    for (bool on : {true, false}) {
        click_at(invert.left + 8, invert.centre_v());
        ASSERT_TRUE(wait_until([&] { return checked() == on; }, 10));
    }
    ASSERT_TRUE(choose_submenu_item(kMovieMenu, kRecordItem));
    // The name dialog stands at the screen's top-left, its name selected.
    ASSERT_TRUE(wait_until(
        [&] { return (pixels(frame_, 30, 55, 1, 1)[0] & 0xFFFFFF) != palette_app::kDesktop; }, 10));
    wait_idle(frame_);
    type_text(frame_, "demo");
    key(frame_, XK_Return);

    ASSERT_TRUE(choose_menu_item(frame_, kWindowMenu, kScriptsCardItem, {6}));
    std::optional<Rect> found;
    // Found where the palette has laid the card out once it is idle.
    ASSERT_TRUE(wait_until([&] { return wait_idle(frame_) && (found = find_list()).has_value(); }, 10));
    const Rect list = *found;
    ASSERT_TRUE(open_last_script(list));
    // Eight rows of 20 pixels, each with its label.
    for (int row = 0; row < 8; ++row)
        EXPECT_TRUE(row_has_text(list, row, 20)) << "row " << row;

    // The triangle opens the scale row and the click selects it; its value
    // row follows, indented a level further.
    scroll_down_one_row(list);
    click_at(list.left + 8, row_rect(list, kScaleRow).centre_v());
    EXPECT_TRUE(wait_until([&] { return row_highlighted(list, kScaleRow); }, 10));
    // The value row is the tenth: one more click on the scroll bar's down
    // arrow brings it into the eight rows shown.
    const int value_row = kScaleRow;
    scroll_down_one_row(list);
    EXPECT_TRUE(wait_until([&] { return row_has_text(list, value_row, 36); }, 10));

    // A double click on the value edits it in the range dialog.
    const std::vector<unsigned long> before = row_pixels(list, value_row);
    double_click_at(list.left + 60, row_rect(list, value_row).centre_v());
    ASSERT_TRUE(wait_for_dialog(dialog(false, kRangeDialog)).has_value());
    type_text(frame_, "2.5");
    key(frame_, XK_Return);
    EXPECT_TRUE(wait_until([&] { return row_pixels(list, value_row) != before; }, 10));
    const std::vector<unsigned long> edited = row_pixels(list, value_row);

    // Closed and opened again, the row is still opened and shows the new value.
    card_menu(list, kCloseItem);
    EXPECT_TRUE(wait_until([&] { return !row_has_text(list, 0, 20); }, 10));
    ASSERT_TRUE(open_last_script(list));
    scroll_down_one_row(list);
    scroll_down_one_row(list);
    EXPECT_TRUE(wait_until([&] { return row_pixels(list, value_row) == edited; }, 10));

    // A click on row 1 and a shift-click on row 3 select rows 1 to 3.
    click_at(list.left + 60, row_rect(list, 1).centre_v());
    pause_between_clicks(); // not a double click
    shift_click_at(list.left + 60, row_rect(list, 3).centre_v());
    EXPECT_TRUE(wait_until(
        [&] {
            return !row_highlighted(list, 0) && row_highlighted(list, 1) && row_highlighted(list, 2) &&
                   row_highlighted(list, 3) && !row_highlighted(list, 4);
        },
        10));

    // Copied, then pasted before row 4: the three rows come in there, still
    // selected, and what was row 4 follows them.
    card_menu(list, kCopyItem);
    const std::vector<unsigned long> fourth = row_pixels(list, 4);
    click_at(list.left + 60, row_rect(list, 4).centre_v());
    EXPECT_TRUE(wait_until([&] { return row_highlighted(list, 4) && !row_highlighted(list, 1); }, 10));
    card_menu(list, kPasteItem);
    EXPECT_TRUE(wait_until(
        [&] {
            return row_highlighted(list, 4) && row_highlighted(list, 5) && row_highlighted(list, 6) &&
                   !row_highlighted(list, 3) && !row_highlighted(list, 7);
        },
        10));
    EXPECT_EQ(row_pixels(list, 7), fourth);
}

} // namespace script_list_app_test
