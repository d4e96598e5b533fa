// tests/app/papers_card_fixture.h: the Papers card as the screen shows it.
// The card holds the paper selector's box (card source {96, 6, 126, 50}): a
// 30-pixel square showing the current paper's thumbnail unscaled inside a
// 1-pixel frame, with the drop-down button beside it. The box is found by
// that thumbnail, read from the shipped library's source
// (resources/default_paper.rtext), not from the program.
#pragma once
#include <cctype>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/dialog_fixture.h"
#include "tests/app/palette_fixture.h"

namespace papers_card {

// Window > Papers (counted with the separator after item 5).
constexpr int kPapersItem = 16;
constexpr int kBoxSide = 30, kBoxWidth = 44;
// The card's content stands 19 rows below its palette's top (the frame, the
// 17-pixel strip and the line under it) and 1 column right of its left; the
// box 96 rows and 6 columns further in.
constexpr int kBoxFromPaletteTop = 19 + 96, kBoxFromPaletteLeft = 1 + 6;

// The 30 x 30 greys of the shipped thumbnail of `name`, from the library's
// source: the 8-byte bounds, then 32-bit pixels whose every byte is the grey.
inline std::vector<int> shipped_thumbnail(const std::string& name)
{
    std::ifstream in(std::string(LUMARTI_SOURCE_DIR) + "/resources/default_paper.rtext");
    std::string line;
    bool inside = false;
    std::string hex;
    while (std::getline(in, line)) {
        if (!inside) {
            inside =
                line.rfind("resource 'QWPI' ", 0) == 0 && line.find("\"" + name + "\"") != std::string::npos;
            continue;
        }
        if (line.find('{') != std::string::npos)
            continue; // "hex {"
        if (line.find('}') != std::string::npos)
            break;
        for (char c : line)
            if (std::isxdigit(static_cast<unsigned char>(c)))
                hex += c;
    }
    std::vector<int> greys;
    for (size_t at = 16; at + 8 <= hex.size(); at += 8)
        greys.push_back(std::stoi(hex.substr(at, 2), nullptr, 16));
    return greys;
}

// Where the box's square stands: the 28 x 28 pixels inside its frame equal
// the thumbnail's (rows and columns 1 to 28).
inline std::optional<palette_app::Box> find_box(const dialog_screen::Shot& s, const std::vector<int>& greys)
{
    if (greys.size() != 900)
        return std::nullopt;
    const auto grey = [](int g) { return uint32_t(g) * 0x010101u; };
    for (int y = 0; y + kBoxSide <= s.height; ++y)
        for (int x = 0; x + kBoxSide <= s.width; ++x) {
            bool same = true;
            for (int r = 1; r < kBoxSide - 1 && same; ++r)
                for (int c = 1; c < kBoxSide - 1 && same; ++c)
                    same = s.at(x + c, y + r) == grey(greys[size_t(r * 30 + c)]);
            if (same)
                return palette_app::Box{x, y, kBoxWidth, kBoxSide};
        }
    return std::nullopt;
}

// The card's title strip with the card heading its palette, from its box.
inline palette_app::Box card_strip(const palette_app::Box& box, int width)
{
    return palette_app::Box{box.left - kBoxFromPaletteLeft, box.top - kBoxFromPaletteTop, width, 1 + 17 + 1};
}

} // namespace papers_card
