// tests/app/context_menu_fixture.h: a document open with a tool chosen in
// the Tools palette, and a context menu popped up in its window by a
// control-click (the right button: the program's control modifier), found on
// the screen as the pixels the menu changed.
#pragma once
#include <algorithm>

#include "tests/app/canvas_fixture.h"
#include "tests/app/palette_fixture.h"

namespace program_test {

class ContextMenuProgram : public CanvasProgram {
  protected:
    // Shows the palettes again (the document was opened with them hidden)
    // and clicks the icon of tool `tool` (1 the brush) in the Tools palette.
    bool choose_tool(int tool)
    {
        if (!hide_palettes(frame_))
            return false;
        const palette_app::Box tools = palette_app::kTools;
        if (!wait_until([&] { return tools_shown(); }, 20))
            return false;
        const palette_app::Box icon = palette_app::tool_icon(tool - 1);
        const Shot before = shot(screen(tools));
        click(frame_, icon.centre_h(), icon.centre_v());
        return wait_until([&] { return shot(screen(tools)) != before; }, 10);
    }

    // A control-click at (x, y): the rectangle that changed near it, which
    // is the menu, frame and shadow included (the menu opens with its
    // top-left at the click; the palettes, which may still redraw, stand
    // well away); empty when nothing showed.
    ScreenRect control_click(int x, int y)
    {
        const ScreenRect frame = whole_frame();
        const ScreenRect around{std::max(x - 4, 0), std::max(y - 4, 0), std::min(x + 400, frame.right),
                                std::min(y + 300, frame.bottom)};
        settled(); // the document window
        const Shot before = shot(around);
        move_to(frame_, x, y);
        for (const Bool down : {True, False}) {
            XTestFakeButtonEvent(display_, 3, down, CurrentTime);
            XSync(display_, False);
        }
        ScreenRect changed{};
        wait_until(
            [&] {
                changed = changed_area(before, shot(around));
                return changed.width() > 20 && changed.height() > 20;
            },
            10);
        settled();
        return changed_area(before, shot(around));
    }

    // Item `item` (from 1) of a menu of `items` text lines shown in `menu`:
    // the band of its line inside the one-pixel frame and the shadow.
    static ScreenRect item_band(const ScreenRect& menu, int items, int item)
    {
        const int line = (menu.height() - 3) / items;
        const int top = menu.top + 1 + line * (item - 1);
        return ScreenRect{menu.left + 2, top + 1, menu.right - 4, top + line - 1};
    }

  private:
    static ScreenRect screen(const palette_app::Box& b)
    {
        return ScreenRect{b.left, b.top, b.right(), b.bottom()};
    }
    bool tools_shown()
    {
        const Shot s = shot(screen(palette_app::kTools));
        return std::none_of(s.pixels.begin(), s.pixels.end(),
                            [](uint32_t p) { return p == palette_app::kDesktop; });
    }
    static ScreenRect changed_area(const Shot& before, const Shot& after)
    {
        ScreenRect r{after.area.right, after.area.bottom, 0, 0};
        if (before.area != after.area)
            return ScreenRect{};
        for (int y = after.area.top; y < after.area.bottom; ++y)
            for (int x = after.area.left; x < after.area.right; ++x)
                if (before.at(x, y) != after.at(x, y)) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r.right > r.left ? r : ScreenRect{};
    }
};

} // namespace program_test
