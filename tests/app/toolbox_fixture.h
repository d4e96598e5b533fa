// tests/app/toolbox_fixture.h: the toolbox as a person meets it: where a
// tool group's pop-up stands when its place is held, worked out from the
// Tools palette's source (places of 24 x 24, the pop-up's cells of the
// held button's size in one row, two pixels in, each moved one pixel left
// per cell without the theme so that neighbours share a border, the whole
// kept on the screen), and the "new_tool" tokens the program recorded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/palette_fixture.h"

namespace toolbox_app {

using palette_app::Box;

constexpr int kCell = 24;

// The pop-up of a group of `members` held at `place`.
inline Box group_popup(const Box& place, int members)
{
    // Two pixels in, cells overlapping by one, two pixels to close it.
    const int width = 2 + members * (kCell - 1) + 1 + 2;
    int left = place.left - 2;
    int right = left + width;
    if (right > palette_app::kScreenWidth) {
        left -= right - palette_app::kScreenWidth;
        right = palette_app::kScreenWidth;
    }
    return Box{left, place.top - 2, right - left, kCell + 4};
}
// Cell n of the pop-up.
inline Box popup_cell(const Box& popup, int n)
{
    return Box{popup.left + 2 + n * (kCell - 1), popup.top + 2, kCell, kCell};
}

// The tools of the "new_tool" tokens (42, 0, length 10) in a file of
// recorded scripts, in the order they were written.
inline std::vector<int> recorded_new_tools(const std::string& path)
{
    const std::string bytes = program_test::read_text(path);
    const std::string header("\x00\x2A\x00\x00\x00\x00\x00\x0A", 8);
    std::vector<int> tools;
    for (size_t at = bytes.find(header); at != std::string::npos && at + 10 <= bytes.size();
         at = bytes.find(header, at + 10))
        tools.push_back((uint8_t(bytes[at + 8]) << 8) | uint8_t(bytes[at + 9]));
    return tools;
}

} // namespace toolbox_app
