// tests/app/mask_generation_fixture.h: a new document with a dark band
// painted across it, the Select menu's Auto Select and Feather and the
// Effects menu's Super Soften reached as a person reaches them, and the
// vertical profile of the band as the screen shows it.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/floater_moves_fixture.h"

namespace program_test {

// The Select menu (the fifth title): 7 Feather, 9 Auto Select; separators
// at 6, 11 and 16. The Effects menu (the eighth): 8 Blur and Sharpen,
// whose submenu's item 7 is Super Soften; separators at 3 and 11.
constexpr size_t kSelectMenuTitle = 4;
constexpr int kFeatherItem = 7;
constexpr int kAutoSelectItem = 9;
const std::set<int> kSelectSeparators{6, 11, 16};
constexpr size_t kEffectsMenuTitle = 7;
constexpr int kBlurItem = 8;
constexpr int kSuperSoftenItem = 7;
const std::set<int> kEffectsSeparators{3, 11};

class MaskGenerationProgram : public FloaterMovesProgram {
protected:
    // A dark band painted on the canvas across `box` (screen), stroke by stroke.
    bool paint_band(const ScreenRect& box)
    {
        const Shot before = settled();
        for (int y = box.top; y < box.bottom; y += 3)
            drag(box.left, y, box.right, y, 12);
        return wait_until([&] { return painted(settled(), box) > 0 && settled() != before; }, 10);
    }

    // Item `sub_item` of the submenu item `item` of menu `title` opens: the
    // button held from the title down to the item (highlighted black in the
    // column left of the names), across into the submenu, down to its item.
    bool choose_submenu(size_t title, int item, const std::set<int>& separators, int sub_item)
    {
        constexpr int kSeparatorHeight = 8;
        const std::vector<std::pair<int, int>> titles = menu_titles(frame_);
        if (title >= titles.size())
            return false;
        const int column = titles[title].first + 2;
        // The black run down `x` from the bar: its top and height.
        const auto highlight = [&](int x, int* top, int* height) {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display_, frame_, &attributes);
            const std::vector<unsigned long> strip =
                pixels(frame_, x, kMenuBarHeight, 1, attributes.height - kMenuBarHeight);
            for (size_t y = 0; y < strip.size();) {
                size_t end = y;
                while (end < strip.size() && (strip[end] & 0xFFFFFF) == 0)
                    ++end;
                if (end - y > 2) {
                    *top = kMenuBarHeight + int(y);
                    *height = int(end - y);
                    return true;
                }
                y = end + 1;
            }
            return false;
        };
        const auto release = [&](bool chosen) {
            if (!chosen)
                move_to(frame_, titles.back().second + 200, kMenuBarHeight / 2);
            button(false);
            return chosen;
        };
        move_to(frame_, (titles[title].first + titles[title].second) / 2, kMenuBarHeight / 2);
        button(true);
        move_to(frame_, column, kMenuBarHeight + 4);
        int first = 0, line = 0;
        if (!wait_until([&] { return highlight(column, &first, &line) && line >= 10; }, 10))
            return release(false);
        int y = first;
        for (int i = 1; i < item; ++i)
            y += separators.count(i) ? kSeparatorHeight : line;
        move_to(frame_, column, y + line / 2);
        int top = 0, height = 0;
        if (!wait_until([&] { return highlight(column, &top, &height) && top == y; }, 10))
            return release(false);
        // Across the menu's right frame line, along the item's row, into the submenu.
        const std::vector<unsigned long> row = pixels(frame_, column, y - 1, 600, 1);
        int edge = 0;
        while (edge < int(row.size()) && (row[size_t(edge)] & 0xFFFFFF) != 0)
            ++edge;
        const int sub_column = column + edge + 6;
        move_to(frame_, sub_column, y + line / 2);
        const int sub_y = y + (sub_item - 1) * line;
        move_to(frame_, sub_column, sub_y + line / 2);
        return release(wait_until([&] { return highlight(sub_column, &top, &height) && top == sub_y; }, 10));
    }

    // Chooses a command with `choose`, waits for its dialog to come up (the
    // frame's pixels change), types `text` into its selected field when
    // given, and presses Return.
    template <class Choose> bool run_dialog(Choose choose, const std::string& text)
    {
        const Shot before = shot(whole_frame());
        if (!choose() || !wait_until([&] { return shot(whole_frame()) != before; }, 10))
            return false;
        // The dialog drawn whole: the frame still for a moment.
        Shot up = shot(whole_frame());
        if (!wait_until(
                [&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
                    Shot now = shot(whole_frame());
                    return std::exchange(up, std::move(now)) == up;
                },
                10))
            return false;
        if (!text.empty())
            type_text(frame_, text);
        key(frame_, XK_Return);
        // Gone again.
        return wait_until([&] { return shot(whole_frame()) != up; }, 10);
    }

    // How many pixels of column `x` from `top` to `bottom` are not the paper.
    static int inked_rows(const Shot& s, int x, int top, int bottom, uint32_t paper)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            n += s.at(x, y) != paper ? 1 : 0;
        return n;
    }
};

} // namespace program_test
