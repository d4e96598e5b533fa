// tests/app/card_menu_fixture.h: choosing an item of a palette card's title
// menu as a person does: press the marker at the right end of the card's
// strip, move down the menu that pops up with its first item under the
// pointer, let go on the item.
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

// The rightmost column right of `from` where `after` differs from `before`,
// or -1.
inline int rightmost_change(const dialog_screen::Shot& before, const dialog_screen::Shot& after, int from)
{
    if (before.width != after.width || before.height != after.height)
        return -1;
    for (int x = after.width - 1; x > from; --x)
        for (int v = 0; v < after.height; ++v)
            if (after.at(x, v) != before.at(x, v))
                return x;
    return -1;
}

// Item `item` (from 1) of the menu of `marker`; false when no menu popped
// up or the item did not light (the button is then let go off the menu).
inline bool choose_item(const Hands& hands, const palette_app::Box& marker, int item)
{
    hands.move(marker.centre_h(), marker.centre_v());
    const dialog_screen::Shot closed = hands.shot();
    hands.press(true);
    // The menu's right end is the rightmost column that changed when it
    // popped up (the screen's edge for a card at the screen's right).
    int right = -1;
    if (!program_test::wait_until(
            [&] { return (right = rightmost_change(closed, hands.shot(), marker.right())) > 0; }, 10)) {
        hands.press(false);
        return false;
    }
    // Right of the items' names, where only a highlight paints: the first
    // black run of more than 10 rows from above the strip, its height the
    // items' spacing.
    const int column = right - 8;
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
    // Into the menu along the first item's line: a menu that did not need
    // to move left to fit opens right of the marker, its first item not yet
    // lit.
    hands.move(column - 40, marker.centre_v());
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
