// tests/app/selection_fixture.h: the Select menu and the selection's marquee
// as a person meets them, over a canvas open in the program.
#pragma once
#include <algorithm>
#include <set>
#include <vector>

#include "tests/app/canvas_fixture.h"

namespace program_test {

class SelectionProgram : public CanvasProgram {
  protected:
    // The bar's titles from 0: Edit 2, Select 4.
    static constexpr size_t kEditTitle = 2, kSelectTitle = 4;
    static constexpr int kUndo = 1, kRedo = 2;
    // Select: 1 All, 2 None, 3 Reselect, 4 Invert, ..., 19 Hide (or Show)
    // Marquee; separators at 6, 11 and 16.
    static constexpr int kSelectNone = 2, kReselect = 3, kInvert = 4, kMarqueeItem = 19;
    inline static const std::set<int> kSelectSeparators{6, 11, 16};

    bool select_item(int item) { return choose_menu_item(frame_, kSelectTitle, item, kSelectSeparators); }
    bool edit_item(int item) { return choose_menu_item(frame_, kEditTitle, item, {4, 11}); }

    // The marching ants run along the canvas's edge when all of it is
    // selected: pixels that are neither paper nor surround (drawn by
    // inverting, black among them) along its left edge, where no menu drops.
    bool ants_shown(const ScreenRect& canvas)
    {
        const ScreenRect edge{std::max(canvas.left - 2, content_.left), canvas.top + 30, canvas.left + 3,
                              canvas.bottom - 30};
        const Shot s = shot(edge);
        return std::count_if(s.pixels.begin(), s.pixels.end(),
                             [&](uint32_t p) { return p != paper_ && p != kSurround; }) >= 8;
    }
    // Waits for the ants to show (or go); they move, so the window never settles.
    bool wait_ants(const ScreenRect& canvas, bool shown)
    {
        return wait_until([&] { return ants_shown(canvas) == shown; }, 10);
    }
    // The Select menu held open (its first item highlighted shows it is),
    // the pixels of its `item`'s row with the pointer moved off the menu,
    // and released there.
    std::vector<unsigned long> select_item_pixels(int item)
    {
        const std::vector<std::pair<int, int>> titles = menu_titles(frame_);
        const int column = titles[kSelectTitle].first + 2;
        move_to(frame_, (titles[kSelectTitle].first + titles[kSelectTitle].second) / 2, kMenuBarHeight / 2);
        button(true);
        move_to(frame_, column, kMenuBarHeight + 4);
        int top = 0, line = 0;
        const bool open =
            wait_until([&] { return highlight_in_column(column, &top, &line) && line >= 10; }, 10);
        int y = top;
        for (int i = 1; i < item; ++i)
            y += kSelectSeparators.count(i) ? 8 : line;
        // Off the menu, nothing is highlighted.
        move_to(frame_, titles.back().second + 200, 600);
        wait_until([&] { return !highlight_in_column(column, &top, &line) || line < 10; }, 5);
        std::vector<unsigned long> row =
            open ? pixels(frame_, column, y, 160, line) : std::vector<unsigned long>{};
        button(false);
        return row;
    }
    // Choose it with the Shift key held: the shortcut of the shifted key.
    void command_shift_key(KeySym symbol)
    {
        hold_key(XK_Shift_L, true);
        command_key(frame_, symbol);
        hold_key(XK_Shift_L, false);
    }
};

} // namespace program_test
