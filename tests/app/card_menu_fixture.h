// tests/app/card_menu_fixture.h: choosing an item of a palette card's title
// menu as a person does: press the marker at the right end of the card's
// strip, move down the menu that pops up with its first item under the
// pointer and its right end at the screen's edge, let go on the item.
#pragma once
#include <cstdlib>
#include <functional>

#include "tests/app/dialog_fixture.h"
#include "tests/app/palette_fixture.h"

namespace card_menu {

// What the test's hands do: move the pointer, press or let go the button,
// take a picture of the screen.
struct Hands {
    std::function<void(int, int)> move;
    std::function<void(bool)> press;
    std::function<dialog_screen::Shot()> shot;
};

// Item `item` (from 1) of the menu of `marker`; false when no menu popped
// up or the item did not light (the button is then let go off the menu).
inline bool choose_item(const Hands& hands, const palette_app::Box& marker, int item)
{
    // Right of the items' names, where only a highlight paints: the first
    // black run of more than 10 rows from above the strip, its height the
    // items' spacing.
    const int column = palette_app::kScreenWidth - 9;
    const auto highlight = [&](int* top, int* height) {
        const dialog_screen::Shot s = hands.shot();
        for (int v = marker.top - 20; v < marker.top + 200; ++v) {
            int end = v;
            while (end < s.height && s.at(column, end) == 0)
                ++end;
            if (end - v > 10) {
                *top = v;
                *height = end - v;
                return true;
            }
            v = end;
        }
        return false;
    };
    hands.move(marker.centre_h(), marker.centre_v());
    hands.press(true);
    int first = 0, line = 0, top = 0, height = 0;
    if (!program_test::wait_until([&] { return highlight(&first, &line); }, 10)) {
        hands.press(false);
        return false;
    }
    const int y = first + (item - 1) * line;
    hands.move(column - 40, first + line / 2);
    hands.move(column - 40, y + line / 2);
    const bool lit =
        program_test::wait_until([&] { return highlight(&top, &height) && std::abs(top - y) <= 3; }, 5);
    if (!lit)
        hands.move(marker.left - 300, marker.top + 300);
    hands.press(false);
    return lit;
}

} // namespace card_menu
