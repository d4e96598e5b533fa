// tests/app/fill_flip_fixture.h: Effects > Transform > Flip Horizontal and
// Flip Vertical, Effects > Fill and its dialog, as a person uses them over a
// canvas open in the program, and what the screen must show after each.
#pragma once
#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "tests/app/layer_drops_fixture.h"
#include "tests/app/palette_fixture.h"

namespace program_test {

class FillFlipProgram : public LayerDropsProgram {
  protected:
    // The bar's titles from 0: Effects 7. Effects: 4 Transform, 6 Fill
    // (separators 3 and 11); Transform: 4 Flip Horizontal, 5 Flip Vertical.
    static constexpr size_t kEffectsTitle = 7;
    inline static const std::set<int> kEffectsSeparators{3, 11};
    static constexpr int kTransform = 4, kFill = 6;
    static constexpr int kFlipHorizontal = 4, kFlipVertical = 5;

    // Movie (title 8) > Scripts > 1 Playback Script, 2 Record Script (Stop
    // Recording while one records): without a movie the frame items above
    // Scripts are dimmed, and Scripts is the first that lights.
    static constexpr size_t kMovieTitle = 8;
    static constexpr int kPlaybackScript = 1, kRecordScript = 2;
    bool scripts_item(int item) { return submenu_item(kMovieTitle, {}, 0, item); }
    // Stop Recording, the recording named `name` in the dialog that asks
    // (its default name selected, so typing replaces it) and confirmed.
    bool stop_recording_as(const std::string& name)
    {
        if (!scripts_item(kRecordScript))
            return false;
        wait_idle(frame_);
        type_text(frame_, name);
        key(frame_, XK_Return);
        wait_idle(frame_);
        return true;
    }

    // Effects > `submenu` > `item` chosen; the content origin of its
    // `width` x `height` dialog once it shows.
    std::optional<OktPoint> open_effect_dialog(int submenu, int item, int width, int height)
    {
        if (!submenu_item(kEffectsTitle, kEffectsSeparators, submenu, item))
            return std::nullopt;
        std::optional<OktPoint> at;
        wait_until([&] { return (at = framed_window(width, height)).has_value(); }, 30);
        return at;
    }
    bool dialog_closed(int width, int height)
    {
        return wait_until([&] { return !framed_window(width, height); }, 10);
    }
    // The dialog's content once two looks agree, against golden picture `name`.
    void expect_dialog_golden(OktPoint origin, int width, int height, const char* name)
    {
        const Shot look = still(ScreenRect{origin.h, origin.v, origin.h + width, origin.v + height});
        const std::vector<unsigned long> seen(look.pixels.begin(), look.pixels.end());
        palette_app::expect_golden(seen, palette_app::Box{origin.h, origin.v, width, height}, name);
    }

    bool flip_item(int item) { return submenu_item(kEffectsTitle, kEffectsSeparators, kTransform, item); }
    bool effects_item(int item) { return choose_menu_item(frame_, kEffectsTitle, item, kEffectsSeparators); }

    // The shot of `r` mirrored left to right, or top to bottom.
    static Shot mirrored(const Shot& s, bool horizontal)
    {
        Shot out = s;
        const ScreenRect& r = s.area;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const int from_x = horizontal ? r.left + r.right - 1 - x : x;
                const int from_y = horizontal ? y : r.top + r.bottom - 1 - y;
                out.pixels[size_t(y - r.top) * size_t(r.width()) + size_t(x - r.left)] = s.at(from_x, from_y);
            }
        return out;
    }
    // The canvas into `out` once two looks half a second apart agree: a
    // loaded machine can pause longer than one still look. False when it
    // does not settle in 20 seconds (`out` then holds the last look).
    bool settle_canvas(const ScreenRect& canvas, Shot* out)
    {
        Shot last = part(settled(), canvas);
        const bool same = wait_until(
            [&] {
                wait_idle(frame_);
                Shot again = part(still(), canvas);
                const bool agree = again == last;
                last = std::move(again);
                return agree;
            },
            20);
        *out = std::move(last);
        return same;
    }
    // Waits for the canvas to show `expected`.
    bool canvas_shows(const ScreenRect& canvas, const Shot& expected)
    {
        return wait_until([&] { return part(settled(), canvas) == expected; }, 10);
    }
    // A new 300 x 200 document of `paper` with a dark stroke dragged across
    // it: the canvas on the screen into *canvas and its settled picture into
    // *painted. False, the failure told, when the stroke did not show.
    bool open_stroked_canvas(uint32_t paper, ScreenRect* canvas, Shot* painted)
    {
        if (!open_document(300, 200, paper)) {
            ADD_FAILURE() << read_text(log_);
            return false;
        }
        *canvas = expect_view(ViewPrediction{300, 200, 1.0}, "opened");
        Shot before;
        EXPECT_TRUE(settle_canvas(*canvas, &before)) << "the canvas did not settle";
        drag(canvas->left + 20, canvas->top + 40, canvas->left + 280, canvas->top + 160, 16);
        if (!wait_until([&] { return part(settled(), *canvas) != before; }, 10)) {
            ADD_FAILURE() << "the stroke did not show";
            return false;
        }
        EXPECT_TRUE(settle_canvas(*canvas, painted)) << "the canvas did not settle";
        return true;
    }
    // View > Redraw draws the window as it stood.
    bool redraw_keeps(const ScreenRect& canvas)
    {
        const Shot before = part(settled(), canvas);
        return choose_view_item(kRedraw) && canvas_shows(canvas, before);
    }

    // The top-left of the content of a framed window `width` x `height` on
    // the screen: a black line width + 2 pixels long above it (the frame's,
    // or under a title bar the bar's) runs down both sides to the frame's
    // bottom line.
    std::optional<OktPoint> framed_window(int width, int height)
    {
        const Shot s = shot(whole_frame());
        const auto black = [&](int x, int y) { return s.area.contains(x, y) && s.at(x, y) == 0; };
        for (int y = 0; y + height + 1 < s.area.bottom; ++y)
            for (int x = 0; x + width + 1 < s.area.right; ++x) {
                // One pixel more under a title bar, with the frame's shadow.
                if (!black(x, y) || black(x - 1, y) || !black(x + width + 1, y) || black(x + width + 3, y))
                    continue;
                bool framed = true;
                for (int v = y; v <= y + height + 1 && framed; v += 4)
                    framed = black(x, v) && black(x + width + 1, v);
                for (int u = x; u <= x + width + 1 && framed; u += 4)
                    framed = black(u, y + height + 1);
                if (framed)
                    return OktPoint{int16_t(y + 1), int16_t(x + 1)};
            }
        return std::nullopt;
    }
    // Rectangle `item` (top, left, bottom, right in the window's content) of
    // a window whose content starts at `origin`, on the screen.
    static ScreenRect item_area(OktPoint origin, OktRect item)
    {
        return ScreenRect{origin.h + item.left, origin.v + item.top, origin.h + item.right,
                          origin.v + item.bottom};
    }
    // A click held a moment in the middle of item rectangle `item` of a
    // window whose content starts at `origin`, `dx` pixels right of it.
    void press_item(OktPoint origin, OktRect item, int dx = 0)
    {
        const ScreenRect r = item_area(origin, item);
        move_to(frame_, (r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2);
        button(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        button(false);
    }
    // Dark pixels of item rectangle `item` (top, left, bottom, right in the
    // window's content) of a window whose content starts at `origin`.
    int dark_in_item(OktPoint origin, OktRect item)
    {
        const ScreenRect r = item_area(origin, item);
        return dark_pixels(shot(r), r);
    }

    // Shows the palettes again (a picture opened with them hidden) and
    // clicks the place of `tool` (1 to 25) in the Tools palette; true once
    // the palette changed.
    bool choose_tool_in_palette(int tool)
    {
        if (!hide_palettes(frame_))
            return false;
        const palette_app::Box tools = palette_app::kTools;
        const ScreenRect area{tools.left, tools.top, tools.right(), tools.bottom()};
        if (!wait_until([&] { return dark_pixels(shot(area), area) > 100; }, 20))
            return false;
        const palette_app::Box icon = palette_app::tool_icon(tool - 1);
        const Shot before = shot(area);
        click(frame_, icon.centre_h(), icon.centre_v());
        return wait_until([&] { return shot(area) != before; }, 10);
    }

    // Whether a file of the home folder holds `bytes` (a recorded script's tokens).
    bool some_file_holds(const std::vector<uint8_t>& bytes)
    {
        for (const auto& entry : fs::recursive_directory_iterator(home_.path())) {
            if (!entry.is_regular_file())
                continue;
            const std::string text = read_text(entry.path().string());
            const auto same = [](char c, uint8_t b) { return uint8_t(c) == b; };
            if (std::search(text.begin(), text.end(), bytes.begin(), bytes.end(), same) != text.end())
                return true;
        }
        return false;
    }

    // A press and release at (x, y) after the pointer has rested there.
    void press_at(int x, int y)
    {
        move_to(frame_, x, y);
        wait_idle(frame_);
        button(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        button(false);
    }
    // With the Play Script dialog (420 x 300) up: its list's last row that
    // shows a name (the newest script; rows 15 pixels high from the list's
    // top, 12 at most) pressed, then Return plays it.
    void play_last_listed_script()
    {
        constexpr int kScriptRow = 15;
        std::optional<OktPoint> scripts;
        ASSERT_TRUE(wait_until([&] { return (scripts = framed_window(420, 300)).has_value(); }, 10))
            << "the Play Script dialog did not show";
        wait_idle(frame_);
        const ScreenRect list = item_area(*scripts, OktRect{34, 12, 236, 260});
        int last = -1;
        for (int row = 0; row < 12; ++row) {
            const ScreenRect r{list.left + 4, list.top + 2 + row * kScriptRow, list.left + 124,
                               list.top + 2 + (row + 1) * kScriptRow};
            if (dark_pixels(shot(r), r) > 0)
                last = row;
        }
        ASSERT_GE(last, 0) << "the list shows no script";
        press_at(list.left + 30, list.top + 2 + last * kScriptRow + 7);
        wait_idle(frame_);
        key(frame_, XK_Return);
    }

    // The pop-up at `box` of the dialog at `origin` pressed, the item one
    // line below the one lit under the pointer (the current one) chosen.
    bool choose_next_pop_up_item(OktPoint origin, OktRect box)
    {
        const ScreenRect r = item_area(origin, box);
        // Left of the check mark, where only the lit band paints.
        const int x = r.left + 2, y = (r.top + r.bottom) / 2;
        move_to(frame_, (r.left + r.right) / 2, y);
        button(true);
        int top = 0, height = 0;
        const auto lit = [&](int at_y, int* band_top, int* band_height) {
            const std::vector<unsigned long> strip = pixels(frame_, x, at_y - 40, 1, 80);
            for (int i = 40; i >= 0 && (strip[size_t(i)] & 0xFFFFFF) == 0; --i)
                *band_top = at_y - 40 + i;
            int end = 40;
            while (end < 80 && (strip[size_t(end)] & 0xFFFFFF) == 0)
                ++end;
            *band_height = at_y - 40 + end - *band_top;
            return (strip[40] & 0xFFFFFF) == 0 && *band_height >= 10;
        };
        if (!wait_until([&] { return lit(y, &top, &height); }, 5)) {
            button(false);
            return false;
        }
        const int next = top + height + height / 2;
        move_to(frame_, x, next);
        int next_top = 0, next_height = 0;
        const bool shown =
            wait_until([&] { return lit(next, &next_top, &next_height) && next_top > top; }, 5);
        button(false);
        return shown;
    }
};

} // namespace program_test
