// tests/app/variant_files_fixture.h: the Brushes palette's menu and its
// drop-down lists as a person uses them, and the scripts the program records,
// read back from its session file. Where things stand comes from the
// palette's source (resources/program/palettes_brushes.rtext) and the
// drop-down's layout (a list 4 pixels inside its pop-up, rows of 21 pixels,
// the pop-up 3 pixels below and right of the box's bottom-left corner).
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/dialog_fixture.h"
#include "tests/app/palette_fixture.h"

namespace variant_files_app {

using palette_app::Box;
using palette_app::kBrushes;
using program_test::wait_until;

// The palette's menu marker, the category and variant boxes, the label.
const Box kMenuMarker = kBrushes.local(6, 226, 16, 236);
const Box kCategoryBox = kBrushes.local(24, 6, 58, 54);
const Box kVariantBox = kBrushes.local(24, 60, 58, 108);
const Box kLabel = kBrushes.local(24, 114, 58, 238);
const Box kLabelBottom{kLabel.left, kLabel.top + kLabel.height / 2 + 2, kLabel.width, kLabel.height / 2 - 3};

// The Brushes palette menu: two items, a separator, then the rest.
enum BrushesMenuItem { kSaveVariant = 6, kCopyVariant = 7, kDeleteVariant = 8, kRestoreDefaultVariant = 10 };
constexpr int kMenuSeparatorHeight = 8;

// A drop-down's list pop-up: rows of 21 pixels from 4 inside it; the name
// stands right of a 22-pixel icon.
constexpr int kRowHeight = 21;
inline Box pop_up_of(const Box& box)
{
    return {box.left + 3, box.bottom() + 3, 175 + 15 + 22, 6 * kRowHeight + 4 + 5};
}
inline Box row_name(const Box& pop_up, int row)
{
    return {pop_up.left + 4 + 24, pop_up.top + 4 + row * kRowHeight + 3, 120, kRowHeight - 6};
}

// Whether the pixels hold a text: more than a few that differ from the
// most common one (the row's ground, plain or highlighted).
inline bool has_text(const std::vector<unsigned long>& pixels)
{
    if (pixels.empty())
        return false;
    std::map<unsigned long, int> counts;
    for (unsigned long p : pixels)
        ++counts[p & 0xFFFFFF];
    int most = 0;
    for (const auto& [colour, count] : counts)
        most = std::max(most, count);
    return int(pixels.size()) - most > 12;
}

// The tokens of script `name` in the session file at `path` (its index's
// entry table, each entry's chain of 64 KB blocks through the block map):
// each token's id and its stored bytes. Nothing when the script is not there.
struct StoredToken {
    int id;
    std::string bytes;
};
inline std::optional<std::vector<StoredToken>> read_recorded_script(const std::string& path,
                                                                    const std::string& name)
{
    const std::string file = program_test::read_text(path);
    const auto u16 = [&](size_t at) -> uint32_t {
        return at + 2 <= file.size() ? uint32_t(uint8_t(file[at]) << 8 | uint8_t(file[at + 1])) : 0;
    };
    const auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    constexpr size_t kBlock = 65536, kEntrySize = 52;
    const uint32_t slots = u16(0), table = u32(10);
    for (uint32_t slot = 0; slot < slots; ++slot) {
        const size_t entry = table + slot * kEntrySize;
        if (entry + kEntrySize > file.size() || size_t(uint8_t(file[entry])) != name.size() ||
            file.compare(entry + 1, name.size(), name) != 0)
            continue;
        const uint32_t length = u32(entry + 36);
        std::string data;
        for (uint32_t element = u16(entry + 32); element != 0 && data.size() < length; element = u16(element))
            data += file.substr(size_t(u16(element + 2)) * kBlock, kBlock);
        if (data.size() < length)
            return std::nullopt;
        data.resize(length);
        std::vector<StoredToken> tokens;
        for (size_t at = 0; at + 8 <= data.size();) {
            const uint32_t id = uint32_t(uint8_t(data[at]) << 8 | uint8_t(data[at + 1]));
            const uint32_t size = uint32_t(uint8_t(data[at + 4])) << 24 |
                                  uint32_t(uint8_t(data[at + 5])) << 16 |
                                  uint32_t(uint8_t(data[at + 6])) << 8 | uint8_t(data[at + 7]);
            if (size < 8 || at + size > data.size())
                return std::nullopt;
            tokens.push_back({int(id), data.substr(at, size)});
            at += size;
        }
        return tokens;
    }
    return std::nullopt;
}

class VariantFilesProgramTest : public dialog_screen::DialogScreenTest {
  protected:
    std::vector<unsigned long> Pixels(const Box& b)
    {
        std::vector<unsigned long> p = pixels(frame_, b.left, b.top, b.width, b.height);
        for (unsigned long& v : p)
            v &= 0xFFFFFF;
        return p;
    }
    // The box's pixels once they stop changing.
    std::vector<unsigned long> Settled(const Box& b)
    {
        std::vector<unsigned long> last = Pixels(b);
        for (int tries = 0; tries < 40; ++tries) {
            wait_idle(frame_);
            std::vector<unsigned long> now = Pixels(b);
            if (now == last)
                return now;
            last = std::move(now);
        }
        return last;
    }
    bool WaitForChange(const Box& b, const std::vector<unsigned long>& before)
    {
        return wait_until([&] { return Pixels(b) != before; }, 10) && Settled(b) != before;
    }

    // The highlight band of a menu: black from its left end on, with the
    // item's name drawn in white over it.
    struct Band {
        int left = 0, top = 0, height = 0;
    };
    bool black(int x, int y) { return (pixels(frame_, x, y, 1, 1)[0] & 0xFFFFFF) == 0; }
    // The band lit across row `y` between `from` and `to`: black at least
    // `min_width` long and 10 high across the row nearest `y` that is (over
    // or under the item's name).
    std::optional<Band> black_band(int y, int from, int to, int min_width)
    {
        for (int step = 0; step <= 24; ++step) {
            const int v = step % 2 == 0 ? y + step / 2 : y - (step + 1) / 2;
            const std::vector<unsigned long> row = pixels(frame_, from, v, to - from, 1);
            for (size_t x = 0; x < row.size(); ++x) {
                size_t end = x;
                while (end < row.size() && (row[end] & 0xFFFFFF) == 0)
                    ++end;
                // A menu's frame line is black too: only a lit item's band
                // is as high as an item.
                if (int(end - x) >= min_width)
                    if (const std::optional<Band> band = band_at(from + int(x), v);
                        band && band->height >= 10)
                        return band;
                x = end;
            }
        }
        return std::nullopt;
    }
    // The band whose left end is at `left`, lit at row `y`, from its top to
    // its bottom down the column just inside it.
    std::optional<Band> band_at(int left, int y)
    {
        if (!black(left + 2, y))
            return std::nullopt;
        Band band{left, y, 1};
        while (band.top > y - 40 && black(left + 2, band.top - 1))
            --band.top;
        while (black(left + 2, band.top + band.height))
            ++band.height;
        return band;
    }

    // Presses the button at (x, y) and waits for a pop-up menu's lit item
    // across that row between `from` and `to`.
    std::optional<Band> press_pop_up(int x, int y, int from, int to)
    {
        move_to(frame_, x, y);
        button(true);
        std::optional<Band> band;
        wait_until([&] { return (band = black_band(y, from, to, 60)).has_value() && band->height >= 10; }, 5);
        if (!band)
            let_go_nowhere();
        return band;
    }
    // With the button held in a pop-up menu whose band starts at `left`,
    // the lit item at row `y` once the pointer is there.
    std::optional<Band> light(int left, int y)
    {
        move_to(frame_, left + 10, y);
        std::optional<Band> band;
        wait_until([&] { return (band = band_at(left, y)).has_value() && band->height >= 10; }, 5);
        return band;
    }
    // Lets the button go on the item lit at row `y`.
    bool release_on(int left, int y)
    {
        if (!light(left, y)) {
            let_go_nowhere();
            return false;
        }
        button(false);
        return true;
    }
    void let_go_nowhere()
    {
        move_to(frame_, 40, 900);
        button(false);
    }

    // Item `item` of the Brushes palette's menu, which pops up from its
    // marker with its first item under the pointer. The second item's band
    // gives the items' height (the first's meets the menu's frame).
    bool brushes_menu(int item)
    {
        const std::optional<Band> first =
            press_pop_up(kMenuMarker.centre_h(), kMenuMarker.centre_v(), 600, palette_app::kScreenWidth);
        if (!first)
            return false;
        const std::optional<Band> second = light(first->left, first->top + first->height + 4);
        if (!second) {
            let_go_nowhere();
            return false;
        }
        int top = second->top;
        for (int i = 2; i < item; ++i)
            top += i == 3 ? kMenuSeparatorHeight : second->height;
        return release_on(first->left, top + second->height / 2);
    }

    // Drops the box's list down and waits for it to show.
    Box drop_down(const Box& box)
    {
        const Box pop_up = pop_up_of(box);
        const std::vector<unsigned long> under = Settled(pop_up);
        click(frame_, box.left + box.height / 2, box.centre_v());
        EXPECT_TRUE(WaitForChange(pop_up, under)) << "the list does not drop down";
        // Away from the box, where no tip covers the list.
        move_to(frame_, pop_up.right() + 40, pop_up.bottom() + 200);
        Settled(pop_up);
        return pop_up;
    }
    // Picks row `row` of the dropped list, and waits for it to go.
    void pick_row(const Box& pop_up, int row)
    {
        const std::vector<unsigned long> list = Pixels(pop_up);
        click(frame_, pop_up.left + 4 + 80, pop_up.top + 4 + row * kRowHeight + kRowHeight / 2);
        EXPECT_TRUE(WaitForChange(pop_up, list)) << "the list stays";
        move_to(frame_, 40, 900);
    }
    // Whether the dropped list of `box` names a variant in row `row`; the
    // list is closed again by a pick of its row `close_on`.
    bool listed(const Box& box, int row, int close_on)
    {
        const Box pop_up = drop_down(box);
        const bool shown = has_text(Pixels(row_name(pop_up, row)));
        pick_row(pop_up, close_on);
        return shown;
    }

    // Waits for dialog `d` to go from the screen.
    bool wait_gone(const dialog_checks::Dialog& d)
    {
        return wait_until([&] { return !find_dialog(shot(), d).has_value(); }, 10);
    }

    std::string library() const { return resources() + "/Brushes/Lumarti8 Brushes"; }
};

} // namespace variant_files_app
