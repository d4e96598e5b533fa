// tests/app/cursor_feedback_fixture.h: the cursor on screen as the X server
// shows it (XFixes), and the cursor pictures as the resource source file
// draws them, read here without the program's code: '#' black, 'o' white,
// '.' clear, with the hot spot as row and column.
#pragma once
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/canvas_fixture.h"

namespace program_test {

// A 16 x 16 cursor picture: one ARGB word a pixel (black 0xFF000000, white
// 0xFFFFFFFF, clear 0) and its hot spot.
struct CursorPicture {
    std::vector<uint32_t> argb;
    int hot_h = 0, hot_v = 0;
    friend bool operator==(const CursorPicture&, const CursorPicture&) = default;
};

// Every cursor of the resource source file, by id.
inline std::map<int, CursorPicture> cursor_pictures(const std::string& path)
{
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    const std::string all = text.str();
    std::map<int, CursorPicture> out;
    const std::regex block(R"(resource 'CURS' (\d+) "[^"]*" \{\s*hotspot (\d+) (\d+)\s*image \{([^}]*)\})");
    const std::regex row("\"([#o.]{16})\"");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), block); it != std::sregex_iterator(); ++it) {
        CursorPicture picture;
        picture.hot_v = std::stoi((*it)[2]);
        picture.hot_h = std::stoi((*it)[3]);
        const std::string rows = (*it)[4];
        for (auto r = std::sregex_iterator(rows.begin(), rows.end(), row); r != std::sregex_iterator(); ++r)
            for (const char c : std::string((*r)[1]))
                picture.argb.push_back(c == '#' ? 0xFF000000u : c == 'o' ? 0xFFFFFFFFu : 0u);
        if (picture.argb.size() == 256)
            out[std::stoi((*it)[1])] = picture;
    }
    return out;
}

class CursorProgram : public CanvasProgram {
  protected:
    // The cursor the X server shows now; empty when XFixes is missing.
    CursorPicture shown_cursor()
    {
        CursorPicture picture;
        XFixesCursorImage* image = XFixesGetCursorImage(display_);
        if (image == nullptr)
            return picture;
        if (image->width == 16 && image->height == 16) {
            for (int i = 0; i < 256; ++i) {
                const uint32_t p = uint32_t(image->pixels[i]);
                // Clear pixels may carry any colour; only their alpha counts.
                picture.argb.push_back((p >> 24) == 0 ? 0u : p);
            }
            picture.hot_h = image->xhot;
            picture.hot_v = image->yhot;
        }
        XFree(image);
        return picture;
    }
    // Waits until the shown cursor is `want`.
    bool wait_for_cursor(const CursorPicture& want, double seconds)
    {
        return wait_until([&] { return shown_cursor() == want; }, seconds);
    }
};

} // namespace program_test
