// tests/app/clone_source_fixture.h: a photograph opened in the program and
// what a person sees of cloning it: where a picture stands on the screen,
// found by its own pixels, and the half blend tracing paper shows.
//
// The photograph is written here: 160 x 120 pixels of smooth ramps and a
// diagonal texture, every channel odd, so that the tracing-paper blend of a
// picture with an identical source ((a >> 1) + (b >> 1) per channel) differs
// from the picture in every pixel. The cloning brush is the shipped
// library's Cloners category (the fifth in the Brushes palette's category
// list) with the variant it starts on.
#pragma once
#include <optional>
#include <set>

#include "tests/app/file_fixture.h"
#include "tests/app/layer_drops_fixture.h"
#include "tests/app/palette_fixture.h"

namespace program_test {

class CloneSourceProgram : public LayerDropsProgram {
  protected:
    static constexpr int kPhotoWidth = 160, kPhotoHeight = 120;
    static constexpr int kClonersRow = 4;
    // The block of the picture's top-left corner a search matches.
    static constexpr int kBlock = 12;
    // The bar's titles from 0: File 1, Canvas 3, Window 9.
    static constexpr size_t kFileTitle = 1, kCanvasTitle = 3;
    static constexpr int kFileClone = 4, kFileCloneSource = 5, kFileClose = 7;
    inline static const std::set<int> kCanvasSeparators{4, 9, 14};
    static constexpr int kCanvasTracingPaper = 8;

    static uint32_t photo(int x, int y)
    {
        const uint32_t r = uint32_t(40 + x) | 1, g = uint32_t(60 + y) | 1,
                       b = uint32_t((x * 7 + y * 13) & 0xFF) | 1;
        return r << 16 | g << 8 | b;
    }
    // What tracing paper shows of a picture over an identical source.
    static uint32_t traced(int x, int y)
    {
        const uint32_t p = photo(x, y);
        return ((p >> 1) & 0x7F7F7F) + ((p >> 1) & 0x7F7F7F);
    }

    // Starts the program on photo.rif, picks a cloner and hides the palettes.
    bool open_photograph()
    {
        const std::string pictures = home_.path() + "/pictures";
        fs::create_directory(pictures);
        write_bytes_at(pictures + "/photo.rif", raw_native_document(kPhotoHeight, kPhotoWidth, photo));
        log_ = home_.path() + "/program.log";
        pid_ = start({"photo.rif"}, pictures, log_);
        frame_ = wait_for_ready_frame(30);
        return frame_ != 0 && pick_cloner() && hide_palettes(frame_);
    }

    // The Brushes palette's category list dropped down and its fifth row,
    // the Cloners, picked; the variant label below the category's changes.
    bool pick_cloner()
    {
        const palette_app::Box box = palette_app::kBrushes.local(24, 6, 58, 54);
        const palette_app::Box label = palette_app::kBrushes.local(24, 114, 58, 238);
        const int list_left = box.left + 3, list_top = box.bottom() + 3;
        const std::vector<unsigned long> under = pixels(frame_, list_left, list_top, 200, 120);
        const std::vector<unsigned long> named =
            pixels(frame_, label.left, label.top, label.width, label.height);
        click(frame_, box.left + box.height / 2, box.centre_v());
        if (!wait_until([&] { return pixels(frame_, list_left, list_top, 200, 120) != under; }, 10))
            return false;
        wait_idle(frame_);
        click(frame_, list_left + 4 + 80, list_top + 4 + kClonersRow * 21 + 10);
        return wait_until(
            [&] { return pixels(frame_, label.left, label.top, label.width, label.height) != named; }, 10);
    }

    // The top-left corners on the screen where the picture's first
    // kBlock x kBlock pixels show as `pixel` gives them.
    template <typename Pixel> std::vector<OktPoint> shown_at(const Shot& s, Pixel pixel) const
    {
        std::vector<OktPoint> found;
        const uint32_t first = pixel(0, 0);
        for (int y = s.area.top; y + kBlock <= s.area.bottom; ++y)
            for (int x = s.area.left; x + kBlock <= s.area.right; ++x) {
                if (s.at(x, y) != first)
                    continue;
                bool same = true;
                for (int v = 0; v < kBlock && same; ++v)
                    for (int u = 0; u < kBlock && same; ++u)
                        same = s.at(x + u, y + v) == pixel(u, v);
                if (same)
                    found.push_back(OktPoint{int16_t(y), int16_t(x)});
            }
        return found;
    }
    // Waits until the picture's corner shows as `pixel` gives it at `at`.
    template <typename Pixel> bool shows_at(OktPoint at, Pixel pixel)
    {
        return wait_until(
            [&] {
                const Shot s = shot(ScreenRect{at.h, at.v, at.h + kBlock, at.v + kBlock});
                return !shown_at(s, pixel).empty();
            },
            10);
    }

    // The screen of `area` as it must show: `pixel` gives each screen pixel.
    template <typename Pixel> bool area_shows(const ScreenRect& area, Pixel pixel)
    {
        return wait_until(
            [&] {
                const Shot s = shot(area);
                for (int y = area.top; y < area.bottom; ++y)
                    for (int x = area.left; x < area.right; ++x)
                        if (s.at(x, y) != pixel(x, y))
                            return false;
                return true;
            },
            10);
    }
    // On the 17 x 17 cross centred on (x, y): the arms, the centre once.
    static bool on_cross(int x, int y, int cx, int cy)
    {
        return (y == cy && std::abs(x - cx) <= 8) || (x == cx && std::abs(y - cy) <= 8);
    }

    // File > Clone Source > item `item` (1 the current pattern, then the
    // open documents in the order they opened).
    bool clone_source_item(int item)
    {
        return submenu_item(kFileTitle, kFileSeparators, kFileCloneSource, item);
    }

    // Whether item `item` of the Canvas menu shows dimmed: the menu held open
    // from its title, its rows measured from the first item's highlight, and
    // the item's row holding text but no black ink (enabled items are drawn
    // black, dimmed ones grey).
    std::optional<bool> canvas_item_dimmed(int item)
    {
        const std::vector<std::pair<int, int>> titles = menu_titles(frame_);
        if (kCanvasTitle >= titles.size())
            return std::nullopt;
        const int column = titles[kCanvasTitle].first + 2;
        move_to(frame_, (titles[kCanvasTitle].first + titles[kCanvasTitle].second) / 2, kMenuBarHeight / 2);
        button(true);
        move_to(frame_, column, kMenuBarHeight + 4);
        int top = 0, line = 0;
        std::optional<bool> dimmed;
        if (wait_until([&] { return highlight_in_column(column, &top, &line) && line >= 10; }, 10)) {
            int y = top;
            for (int i = 1; i < item; ++i)
                y += kCanvasSeparators.count(i) ? 8 : line;
            // The names start past the highlight's left end; the row stays
            // unhighlighted while the pointer rests on the first item.
            const std::vector<unsigned long> row = pixels(frame_, column + 12, y + 2, 140, line - 4);
            int black = 0, inked = 0;
            for (unsigned long p : row) {
                black += (p & 0xFFFFFF) == 0;
                inked += (p & 0xFFFFFF) != 0xFFFFFF;
            }
            if (inked > 10)
                dimmed = black == 0;
        }
        move_to(frame_, titles.back().second + 200, kMenuBarHeight / 2);
        button(false);
        return dimmed;
    }
};

} // namespace program_test
