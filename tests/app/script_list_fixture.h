// tests/app/script_list_fixture.h: the Scripts card as a person uses it: a
// submenu item chosen by dragging through its parent, the card's list found
// on the screen as the white block its source gives (178 x 166 pixels), its
// rows 20 pixels high from the list's top, and the card's title menu.
#pragma once
#include <optional>
#include <set>

#include "tests/app/dialog_fixture.h"

namespace script_list_app {

using program_test::wait_until;

// The list rectangle of the card's source ({4, 4, 170, 181}) and the row height.
constexpr int kListWidth = 177, kListHeight = 166, kRowHeight = 20;
// The card's title menu arrow stands right of the list's right edge, in the
// card's strip above it.
constexpr int kMenuArrowRight = 12, kMenuArrowUp = 12;
constexpr unsigned long kHighlight = 0x0A246A; // the system's selection colour

struct Rect {
    int left, top, width, height;
    int centre_h() const { return left + width / 2; }
    int centre_v() const { return top + height / 2; }
};

class ScriptListProgramTest : public dialog_screen::DialogScreenTest {
  protected:
    // Item `sub` of the submenu under the first enabled item of menu
    // `title`: pressed on the title, dragged down the menu until an item
    // lights, right into its submenu along its line and down to the sub
    // item, released there.
    bool choose_submenu_item(size_t title, int sub)
    {
        // The pointer that runs ahead of a menu still drawing lands nowhere
        // and chooses nothing: the person tries again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (try_submenu_item(title, sub))
                return true;
            wait_idle(frame_);
        }
        ADD_FAILURE() << "submenu item " << sub << " of menu " << title << " was never chosen";
        return false;
    }
    bool try_submenu_item(size_t title, int sub)
    {
        const std::vector<std::pair<int, int>> titles = menu_titles(frame_);
        if (title >= titles.size())
            return false;
        const int column = titles[title].first + 2;
        int line = 0, height = 0, top = 0;
        const auto black_run = [&](int x, int from, int* run_top, int* run_height) {
            const std::vector<unsigned long> strip = pixels(frame_, x, from, 1, 400);
            for (size_t y = 0; y < strip.size(); ++y) {
                size_t end = y;
                while (end < strip.size() && (strip[end] & 0xFFFFFF) == 0)
                    ++end;
                if (end - y >= 10) {
                    *run_top = from + int(y);
                    *run_height = int(end - y);
                    return true;
                }
                y = end;
            }
            return false;
        };
        const auto let_go_nowhere = [&] {
            move_to(frame_, titles.back().second + 200, program_test::kMenuBarHeight / 2);
            button(false);
        };
        move_to(frame_, (titles[title].first + titles[title].second) / 2, program_test::kMenuBarHeight / 2);
        button(true);
        int y = 0;
        // Down in steps shorter than any item (10 pixels or more): each is
        // looked at once.
        for (int v = program_test::kMenuBarHeight + 4; v < 400 && y == 0; v += 8) {
            move_to(frame_, column, v);
            if (wait_until([&] { return black_run(column, program_test::kMenuBarHeight, &top, &line); }, 0.1))
                y = top;
        }
        if (y == 0) {
            let_go_nowhere();
            return false;
        }
        // The highlight's right end is the menu's; the submenu opens beside
        // it. Its top line is clear of the item's text, once drawn whole.
        wait_idle(frame_);
        const std::vector<unsigned long> row = pixels(frame_, column, y + 1, 600, 1);
        int right = 0;
        while (right < int(row.size()) && (row[size_t(right)] & 0xFFFFFF) == 0)
            ++right;
        const int sub_column = column + right + 12;
        // The submenu opens while the pointer rests on its item.
        if (!wait_until([&] { return (pixels(frame_, sub_column, y + 2, 1, 1)[0] & 0xFFFFFF) != 0x708090; },
                        3)) {
            let_go_nowhere();
            return false;
        }
        for (int step = 1; step <= 4; ++step)
            move_to(frame_, column + (right + 12) * step / 4, y + line / 2);
        // The submenu's items line up with the parent item; its first may
        // be disabled, so the target is reached without it.
        const int target = y + (sub - 1) * line;
        wait_idle(frame_);
        move_to(frame_, sub_column + 10, y + line / 2);
        move_to(frame_, sub_column + 10, target + line / 2);
        const bool shown = wait_until(
            [&] { return black_run(sub_column, target - 4, &top, &height) && std::abs(top - target) <= 3; },
            3);
        if (!shown) {
            let_go_nowhere();
            return false;
        }
        button(false);
        return true;
    }

    // The card's list: the white block of the list's size right of the
    // screen's middle (nothing drawn in it yet).
    std::optional<Rect> find_list()
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        const int x0 = attributes.width / 2, width = attributes.width - x0;
        const std::vector<unsigned long> all = pixels(frame_, x0, 0, width, attributes.height);
        const auto white = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < width && y < attributes.height &&
                   (all[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF) == 0xFFFFFF;
        };
        for (int y = 1; y + kListHeight < attributes.height; ++y)
            for (int x = 1; x + kListWidth < width; ++x) {
                if (!white(x, y) || white(x - 1, y) || white(x, y - 1))
                    continue;
                bool block = true;
                for (int v = 0; v < kListHeight && block; v += 5)
                    for (int h = 0; h < kListWidth && block; h += 5)
                        block = white(x + h, y + v);
                if (block)
                    return Rect{x0 + x, y, kListWidth, kListHeight};
            }
        return std::nullopt;
    }

    static Rect row_rect(const Rect& list, int row)
    {
        return Rect{list.left, list.top + row * kRowHeight, list.width, kRowHeight};
    }
    // Most of the row's inside is the highlight colour.
    bool row_highlighted(const Rect& list, int row)
    {
        const Rect r = row_rect(list, row);
        const std::vector<unsigned long> p = pixels(frame_, r.left + 2, r.top + 2, r.width - 4, r.height - 4);
        size_t lit = 0;
        for (unsigned long v : p)
            lit += (v & 0xFFFFFF) == kHighlight;
        return lit * 2 > p.size();
    }
    // Dark pixels (text) inside the row right of `from` pixels.
    bool row_has_text(const Rect& list, int row, int from)
    {
        const Rect r = row_rect(list, row);
        for (unsigned long v : pixels(frame_, r.left + from, r.top + 3, r.width - from - 2, r.height - 6))
            if ((v & 0xFF) < 0x60 && ((v >> 8) & 0xFF) < 0x60 && ((v >> 16) & 0xFF) < 0x60)
                return true;
        return false;
    }
    std::vector<unsigned long> row_pixels(const Rect& list, int row)
    {
        const Rect r = row_rect(list, row);
        return pixels(frame_, r.left + 1, r.top + 1, r.width - 2, r.height - 2);
    }
    void click_at(int x, int y, unsigned int button_number = 1)
    {
        move_to(frame_, x, y);
        if (button_number == 1) {
            button(true);
            button(false);
            return;
        }
        XTestFakeButtonEvent(display_, button_number, True, CurrentTime);
        XTestFakeButtonEvent(display_, button_number, False, CurrentTime);
        XFlush(display_);
    }
    void shift_click_at(int x, int y)
    {
        const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
        XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        click_at(x, y);
        XTestFakeKeyEvent(display_, shift, False, CurrentTime);
        XFlush(display_);
    }
    void double_click_at(int x, int y) { click(frame_, x, y, 2); }
};

} // namespace script_list_app
