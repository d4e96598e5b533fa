// tests/app/layer_drops_fixture.h: the Layers menu and its Drop Layers
// submenu, as a person uses them, over a canvas open in the program.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

#include "tests/app/canvas_fixture.h"
#include "tests/app/layers_list_fixture.h"

namespace program_test {

class LayerDropsProgram : public CanvasProgram {
  protected:
    // The bar's titles from 0: Edit 2, Layers 6.
    static constexpr size_t kEditTitle = 2, kLayersTitle = 6;
    static constexpr int kUndo = 1, kRedo = 2;
    // Layers: 1 New Layer, 5 Delete Layer, 17 Drop Layers (separators 6, 12, 20).
    static constexpr int kNewLayer = 1, kDeleteLayer = 5, kDropLayers = 17;
    inline static const std::set<int> kLayersSeparators{6, 12, 20};
    // Drop Layers: 1 Drop, 2 Drop All.
    static constexpr int kDrop = 1, kDropAll = 2;

    bool layers_item(int item) { return choose_menu_item(frame_, kLayersTitle, item, kLayersSeparators); }
    bool edit_item(int item) { return choose_menu_item(frame_, kEditTitle, item, {4, 11}); }

    // The Layers list, looked for in the frame's right half, where the
    // palettes stand beside the document.
    std::optional<layers_list_app::Rect> find_layers_list()
    {
        const ScreenRect all = whole_frame();
        const int x0 = all.width() / 2;
        const std::vector<unsigned long> band = pixels(frame_, x0, 0, all.width() - x0, all.height());
        return layers_list_app::locate_layers_list(band, x0, all.width() - x0, all.height());
    }
    // Starts the program with its palettes shown, finds the Layers list
    // (before any document it holds no row), then opens a new document of
    // `width` x `height` on `paper` (not white: the list is a white block of
    // its own). The list, or nothing when a step fails.
    std::optional<layers_list_app::Rect> open_document_beside_list(int width, int height, uint32_t paper)
    {
        paper_ = paper;
        write_new_document_prefs(width, height, paper_);
        log_ = home_.path() + "/program.log";
        pid_ = start({}, home_.path(), log_);
        frame_ = wait_for_ready_frame(30);
        std::optional<layers_list_app::Rect> list;
        if (frame_ == 0 || !wait_until([&] { return (list = find_layers_list()).has_value(); }, 10))
            return std::nullopt;
        const std::vector<unsigned long> before = frame_pixels(frame_);
        command_key(frame_, XK_n);
        if (!wait_for_change(frame_, before, 10))
            return std::nullopt;
        key(frame_, XK_Return);
        if (!wait_until([&] { return find_content(); }, 10))
            return std::nullopt;
        return list;
    }

    // Layers > Drop Layers > `item`.
    bool drop_layers_item(int item)
    {
        return submenu_item(kLayersTitle, kLayersSeparators, kDropLayers, item);
    }

    // Item `item` of the submenu of item `parent` of the menu under bar title
    // `title` (whose separators are `separators`): held down the menu to the
    // parent item, then right into its submenu and down to the item,
    // released once that item is highlighted. With `parent` 0 the parent is
    // the first item that lights, the pointer going down the menu past the
    // dimmed ones above it.
    bool submenu_item(size_t title, const std::set<int>& separators, int parent, int item)
    {
        const std::vector<std::pair<int, int>> titles = menu_titles(frame_);
        if (title >= titles.size())
            return false;
        const int column = titles[title].first + 2;
        move_to(frame_, (titles[title].first + titles[title].second) / 2, kMenuBarHeight / 2);
        button(true);
        int top = 0, line = 0;
        const auto lit = [&](double seconds) {
            return wait_until([&] { return highlight_in_column(column, &top, &line) && line >= 10; },
                              seconds);
        };
        bool found = false;
        if (parent > 0) {
            move_to(frame_, column, kMenuBarHeight + 4);
            found = lit(10);
        }
        // Down in steps shorter than any item (10 pixels or more): each is
        // looked at once.
        for (int v = kMenuBarHeight + 4; parent <= 0 && v < 400 && !found; v += 8) {
            move_to(frame_, column, v);
            found = lit(0.1);
        }
        if (!found)
            return release_outside(titles);
        int y = top;
        for (int i = 1; i < parent; ++i)
            y += separators.count(i) ? 8 : line;
        move_to(frame_, column, y + line / 2);
        int parent_top = 0, height = 0;
        if (!wait_until([&] { return highlight_in_column(column, &parent_top, &height) && parent_top == y; },
                        10))
            return release_outside(titles);
        return into_submenu(titles, column, y, line, item);
    }

    // With the button held on the parent item at `y` (items `line` high) in
    // the menu whose items start at `column`: right into its submenu, down
    // to `item`, released once that item is highlighted.
    bool into_submenu(const std::vector<std::pair<int, int>>& titles, int column, int y, int line, int item)
    {
        // The menu's right frame: the first black pixel right of the column
        // just above the parent item, where the menu is white (the parent's
        // own highlight and letters would hide it). The submenu opens beside
        // it with its first item level with the parent.
        const std::vector<unsigned long> band =
            pixels(frame_, column, y - 2, std::min(800, whole_frame().right - column), 1);
        int right = 0;
        while (right < int(band.size()) && (band[size_t(right)] & 0xFFFFFF) != 0)
            ++right;
        // Left of the submenu's names, where only its highlight paints.
        const int sub_column = column + right + 8;
        // The pointer crosses over once the submenu shows (white beside the
        // menu, above the first item's text).
        if (!wait_until([&] { return (pixels(frame_, sub_column, y + 2, 1, 1)[0] & 0xFFFFFF) == 0xFFFFFF; },
                        10))
            return release_outside(titles);
        // Across to the submenu along the parent item, then down to the item,
        // moving on it until the menu follows the pointer there.
        for (int x = column + right / 2; x < sub_column; x += 8)
            move_to(frame_, x, y + line / 2);
        const int target = y + (item - 1) * line;
        int sub_top = 0, sub_height = 0, nudge = 0;
        const bool shown = wait_until(
            [&] {
                move_to(frame_, sub_column + (++nudge % 2), target + line / 2);
                return highlight_in_column(sub_column, &sub_top, &sub_height) && sub_height >= line - 2 &&
                       std::abs(sub_top - target) <= 2;
            },
            10);
        if (!shown)
            return release_outside(titles);
        button(false);
        return true;
    }

    // Dark pixels of the canvas rectangle `r` once the window has settled.
    int dark_in(const ScreenRect& r) { return dark_pixels(settled(), r); }

    // Menu `title` pressed and the pointer taken down its column to the
    // first item that lights (those above it may be dimmed): the column, that
    // item's top and the line height. False, the menu released, when none does.
    bool press_menu_to_first_lit(size_t title, int* column, int* top, int* line)
    {
        const std::vector<std::pair<int, int>> titles = menu_titles(frame_);
        if (title >= titles.size())
            return false;
        *column = titles[title].first + 2;
        move_to(frame_, (titles[title].first + titles[title].second) / 2, kMenuBarHeight / 2);
        button(true);
        bool found = false;
        for (int v = kMenuBarHeight + 4; v < 400 && !found; v += 8) {
            move_to(frame_, *column, v);
            found = wait_until([&] { return highlight_in_column(*column, top, line) && *line >= 10; }, 0.1);
        }
        return found || release_outside(titles);
    }
    // The pointer off the menu and the button released: no item is chosen.
    bool release_outside(const std::vector<std::pair<int, int>>& titles)
    {
        move_to(frame_, titles.back().second + 200, kMenuBarHeight / 2);
        button(false);
        return false;
    }
};

} // namespace program_test
