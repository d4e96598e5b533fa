// tests/app/palette_windows_fixture.h: moving palette windows by their title
// bars as a person does, with or without the shift key, reading the palette
// locations the program saved in its preferences file, and reaching the
// items of a submenu with the button up, the way a menu opened by a click
// is worked.
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/okt_resources.h"
#include "tests/app/palette_fixture.h"

namespace palette_windows_app {

using palette_app::Box;

// The title bar's middle row above a palette's content.
constexpr int kTitleRow = 6;

class PaletteWindowsTest : public palette_app::PaletteProgramTest {
  protected:
    // Presses on the palette's title bar, moves the mouse by (dh, dv) in one
    // step and lets go once the drag's outline shows there (the top line of
    // the frame where it goes); with `shift` the shift key is held
    // throughout.
    void DragTitle(Window frame, const Box& palette, int dh, int dv, bool shift = false)
    {
        const KeyCode shift_key = XKeysymToKeycode(display_, XK_Shift_L);
        const int h = palette.centre_h(), v = palette.top - kTitleRow;
        const Box outline{palette.left + dh + 8, palette.top + dv - palette_app::kTitle, palette.width - 16,
                          1};
        const std::vector<unsigned long> before = Pixels(frame, outline);
        move_to(frame, h, v);
        if (shift)
            XTestFakeKeyEvent(display_, shift_key, True, CurrentTime);
        button(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        move_to(frame, h + dh, v + dv);
        program_test::wait_until([&] { return Pixels(frame, outline) != before; }, 5);
        button(false);
        if (shift)
            XTestFakeKeyEvent(display_, shift_key, False, CurrentTime);
        XSync(display_, False);
    }
    // An open submenu: the column of its items, clear of their names, the
    // top of its first item (level with the item that opened it) and the
    // height of a text item.
    struct Submenu {
        int column, top, line;
        // The top of item `item` (from 1); `separators` are 8 rows high.
        int item_top(int item, const std::set<int>& separators) const
        {
            int at = top;
            for (int i = 1; i < item; ++i)
                at += separators.count(i) != 0 ? 8 : line;
            return at;
        }
    };

    // Opens the submenu of item `item` of the bar's menu `title` (from 0)
    // as a person does with the button up: a click on the title leaves its
    // menu open, resting on the item opens the submenu beside it. The line
    // height is the first item's highlight. Nothing when the menu, the
    // item's highlight or the submenu never showed.
    std::optional<Submenu> OpenSubmenu(Window frame, size_t title, int item, const std::set<int>& separators)
    {
        menu_fault_.clear();
        const std::vector<std::pair<int, int>> titles = menu_titles(frame);
        if (title >= titles.size())
            return Fault("no such title");
        click(frame, (titles[title].first + titles[title].second) / 2, program_test::kMenuBarHeight / 2);
        // Left of the names, where only a highlight paints.
        const int column = menu_column_ = titles[title].first + 2;
        const int first = program_test::kMenuBarHeight;
        if (!WaitFor(frame, column, first + 4, kWhite))
            return Fault("the menu never showed");
        if (!Rest(frame, column, first + 6))
            return Fault("no highlight of the first item");
        // The highlight's height once its drawing has settled.
        int line = 0;
        const bool highlighted = program_test::wait_until(
            [&] {
                int run = 0;
                while (run < 40 && At(frame, column, first + run) == kBlack)
                    ++run;
                const bool settled = run >= 10 && run == line;
                line = run;
                return settled;
            },
            10);
        if (!highlighted)
            return Fault("the first item's highlight never settled");
        const int y = Submenu{column, first, line}.item_top(item, separators);
        if (!Rest(frame, column, y + line / 2))
            return Fault("no highlight of the item, line " + std::to_string(line));
        // The menu's right frame line along the white row above the item;
        // the submenu's content starts past it.
        const std::vector<unsigned long> row =
            Pixels(frame, Box{column, y - 1, palette_app::kScreenWidth - column, 1});
        const auto edge = int(std::find(row.begin(), row.end(), kBlack) - row.begin());
        const Submenu sub{column + edge + 6, y, line};
        if (!WaitFor(frame, sub.column, y + 1, kWhite))
            return Fault("the submenu never showed");
        return sub;
    }
    // What went wrong in the last menu that did not open.
    std::string menu_fault_;
    std::nullopt_t Fault(const std::string& what)
    {
        menu_fault_ = what;
        return std::nullopt;
    }
    // Opens the submenu and clicks its item `sub_item` once the item shows
    // highlighted, and waits for the menus to go. False when something never
    // showed (a dimmed item shows no highlight); the menus are then closed.
    bool ChooseSubmenuItem(Window frame, size_t title, int item, const std::set<int>& separators,
                           int sub_item, const std::set<int>& sub_separators)
    {
        const std::optional<Submenu> sub = OpenSubmenu(frame, title, item, separators);
        const int middle = sub ? sub->item_top(sub_item, sub_separators) + sub->line / 2 : 0;
        if (sub)
            move_to(frame, sub->column, sub->top + sub->line / 2); // across, level with the parent item
        if (sub && !Rest(frame, sub->column, middle))
            menu_fault_ = "no highlight of the submenu's item";
        if (!sub || !menu_fault_.empty()) {
            CloseMenus(frame);
            return false;
        }
        button(true);
        button(false);
        return MenusGone(frame);
    }
    // Escape closes the open menus.
    void CloseMenus(Window frame)
    {
        key(frame, XK_Escape);
        MenusGone(frame);
    }
    // Waits until the last menu opened has gone from the screen: its first
    // item's row neither white nor highlighted.
    bool MenusGone(Window frame)
    {
        return program_test::wait_until(
            [&] {
                const unsigned long p = At(frame, menu_column_, program_test::kMenuBarHeight + 4);
                return p != kWhite && p != kBlack;
            },
            10);
    }
    static constexpr unsigned long kWhite = 0xFFFFFF, kBlack = 0;
    unsigned long At(Window frame, int h, int v) { return Pixels(frame, Box{h, v, 1, 1})[0]; }
    // Rests the pointer on (h, v) until the item there shows highlighted,
    // stirring it by a pixel as a hand does: a menu that opens under a still
    // pointer highlights nothing until it moves.
    bool Rest(Window frame, int h, int v)
    {
        int stir = 0;
        return program_test::wait_until(
            [&] {
                if (At(frame, h, v) == kBlack)
                    return true;
                move_to(frame, h, v + (stir ^= 1));
                return false;
            },
            10);
    }
    bool WaitFor(Window frame, int h, int v, unsigned long colour)
    {
        return program_test::wait_until([&] { return At(frame, h, v) == colour; }, 10);
    }
    int menu_column_ = 0;

    static Box Moved(const Box& b, int dh, int dv) { return {b.left + dh, b.top + dv, b.width, b.height}; }
    // A box well inside another, clear of its frame and edges.
    static Box Inner(const Box& b) { return {b.left + 8, b.top + 8, b.width - 16, b.height - 16}; }

    // The bytes of resource (type, id) of the preferences file; empty when
    // it is missing.
    std::vector<uint8_t> PrefsResource(const char (&type)[5], int16_t id)
    {
        const std::string path = resources() + "/Lumarti8 Prefs.rsr";
        const int16_t file = OktOpenResFile(path.c_str(), kOktResReadOnly);
        std::vector<uint8_t> bytes;
        if (file < 0)
            return bytes;
        OktUseResFile(file);
        if (OktHandle h = OktGet1Resource(OktFourCC(type), id)) {
            OktLoadResource(h);
            const auto* p = reinterpret_cast<const uint8_t*>(*h);
            bytes.assign(p, p + OktSizeResource(h));
        }
        OktCloseResFile(file);
        return bytes;
    }
};

inline int16_t be16(const std::vector<uint8_t>& b, size_t at)
{
    return int16_t(b[at] << 8 | b[at + 1]);
}

} // namespace palette_windows_app
