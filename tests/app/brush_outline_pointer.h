// tests/app/brush_outline_pointer.h: the brush outline that follows the
// pointer over the canvas while the brush is current. A shot of the picture
// taken with the pointer left over the canvas shows it, so a test that
// compares pictures moves the pointer away first: the program shows cursor
// 155 exactly while the outline is drawn and erases the outline in the pass
// that changes the cursor, so the wait is for that cursor to go.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/program_fixture.h"

namespace program_test {

// The ARGB picture of cursor resource `id` as its source file (`source`,
// from the source tree's top) draws it: '#' black, 'o' white, '.' clear;
// empty when missing.
inline std::vector<uint32_t> cursor_source_picture(int id,
                                                   const std::string& source = "resources/intl/cursors.rtext")
{
    std::stringstream text;
    text << std::ifstream(std::string(LUMARTI_SOURCE_DIR) + "/" + source).rdbuf();
    const std::string all = text.str();
    const std::regex block("resource 'CURS' " + std::to_string(id) +
                           R"( "[^"]*" \{\s*hotspot \d+ \d+\s*image \{([^}]*)\})");
    std::smatch found;
    std::vector<uint32_t> argb;
    if (!std::regex_search(all, found, block))
        return argb;
    const std::string rows = found[1];
    const std::regex row("\"([#o.]{16})\"");
    for (auto r = std::sregex_iterator(rows.begin(), rows.end(), row); r != std::sregex_iterator(); ++r)
        for (const char c : std::string((*r)[1]))
            argb.push_back(c == '#' ? 0xFF000000u : c == 'o' ? 0xFFFFFFFFu : 0u);
    return argb.size() == 256 ? argb : std::vector<uint32_t>{};
}

// The cursor the X server shows, clear pixels as 0; empty without XFixes.
inline std::vector<uint32_t> shown_cursor_picture(Display* display)
{
    std::vector<uint32_t> argb;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr)
        return argb;
    if (image->width == 16 && image->height == 16)
        for (int i = 0; i < 256; ++i) {
            const uint32_t p = uint32_t(image->pixels[i]);
            argb.push_back((p >> 24) == 0 ? 0u : p);
        }
    XFree(image);
    return argb;
}

// While the brush outline shows, or when it may yet show (`may_follow`: the
// pointer rests on the canvas where a stroke ended, and the program draws
// the outline there once it is done with the stroke), `move_away` moves the
// pointer off the canvas and this waits for the program to erase it.
template <typename F> void move_pointer_off_brush_outline(Display* display, bool may_follow, F move_away)
{
    static const std::vector<uint32_t> outline_cursor = cursor_source_picture(155);
    if (outline_cursor.empty() || (!may_follow && shown_cursor_picture(display) != outline_cursor))
        return;
    move_away();
    wait_until([&] { return shown_cursor_picture(display) != outline_cursor; }, 5, 5);
}

} // namespace program_test
