// tests/app/floater_moves_fixture.h: a new document with a layer painted by
// a brush stroke, and the layer adjuster reached as a person reaches it with
// the brush current (Ctrl, with Alt for a copy and Shift to add), with what
// the screen must show after a move: the painted pixels of a rectangle
// shown again, unchanged, where the move takes them.
#pragma once
#include <set>

#include "tests/app/canvas_fixture.h"

namespace program_test {

// The Layers menu (the seventh title): 1 New Layer, 14 Group, 15 Ungroup,
// 19 Deselect Layers; separators at 6, 12 and 20. The Edit menu (the
// third): 1 Undo, 2 Redo; separators at 4 and 11.
constexpr size_t kLayersMenuTitle = 6;
constexpr int kNewLayerItem = 1;
constexpr int kGroupItem = 14;
constexpr int kUngroupItem = 15;
constexpr int kDeselectLayersItem = 19;
const std::set<int> kLayersSeparators{6, 12, 20};
constexpr size_t kEditMenuTitle = 2;
constexpr int kUndoItem = 1;
constexpr int kRedoItem = 2;

class FloaterMovesProgram : public CanvasProgram {
  protected:
    // A new layer, and a dense stroke painted on it over `box` (screen).
    bool paint_new_layer(const ScreenRect& box)
    {
        const Shot before = settled();
        if (!choose_menu_item(frame_, kLayersMenuTitle, kNewLayerItem, kLayersSeparators))
            return false;
        scribble(box);
        return wait_until([&] { return painted(settled(), box) > 0 && settled() != before; }, 10);
    }
    // Pixels of `r` that differ from the paper.
    int painted(const Shot& s, const ScreenRect& r) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += s.at(x, y) != paper_ ? 1 : 0;
        return n;
    }
    // A drag with the keys held: the layer adjuster's with Control.
    void drag_with(const std::vector<KeySym>& keys, int from_x, int from_y, int to_x, int to_y)
    {
        for (const KeySym k : keys)
            hold_key(k, true);
        drag(from_x, from_y, to_x, to_y, 10);
        for (const KeySym k : keys)
            hold_key(k, false);
        dragged_ = true;
    }
    // True when `now` shows `r` of `before` moved by (dx, dy), pixel for pixel.
    static bool shows_moved(const Shot& before, const Shot& now, const ScreenRect& r, int dx, int dy)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (now.at(x + dx, y + dy) != before.at(x, y))
                    return false;
        return true;
    }
    bool undo() { return choose_menu_item(frame_, kEditMenuTitle, kUndoItem, {4, 11}); }
    bool redo() { return choose_menu_item(frame_, kEditMenuTitle, kRedoItem, {4, 11}); }
};

} // namespace program_test
