// tests/app/palette_fixture.h: where the shipped palettes show on the screen
// of a first run (no saved palette locations), worked out from their
// sources (resources/program/palettes_*.rtext) and the look of a palette
// window, and small helpers over rectangles of the frame's pixels.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "tests/app/program_fixture.h"

namespace palette_app {

// The look: the screen's windows stay 4 pixels inside its edges; a palette
// window's frame is a 13-pixel title bar above its content, 1 pixel at its
// left and 2 at its right and bottom; palettes stand 4 pixels apart.
constexpr int kScreenInset = 4;
constexpr int kTitle = 13, kFrameLeft = 1, kFrameRight = 2, kFrameBottom = 2;
constexpr int kGap = 4;
constexpr int kScreenWidth = 1280;
constexpr unsigned long kDesktop = 0x708090; // the desktop colour, 8 bits a channel

struct Box {
    int left, top, width, height;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    // A rectangle of the palettes' sources {top, left, bottom, right},
    // local to this box.
    Box local(int t, int l, int b, int r) const { return {left + l, top + t, r - l, b - t}; }
    int centre_h() const { return left + width / 2; }
    int centre_v() const { return top + height / 2; }
};

// Content rectangles on the frame, clear of the desktop's top-left where
// documents open: the Tools palette (1, 58 x 188) in the top-right corner
// below the menu bar, the Brushes palette (2, 244 x 144) to its left, the
// Controls bar (3, 762 x 36) along the bottom at the right; the hidden panel
// container (4, 220 x 120) would stand in the middle.
constexpr int kScreenHeight = 1024;
constexpr int kRight = kScreenWidth - kScreenInset - kFrameRight;
constexpr int kTop = program_test::kMenuBarHeight + kTitle;
constexpr Box kTools{kRight - 58, kTop, 58, 188};
constexpr Box kBrushes{kRight - (58 + kFrameLeft + kFrameRight + kGap) - 244, kTop, 244, 144};
constexpr Box kControls{kRight - 762, kScreenHeight - kScreenInset - kFrameBottom - 36, 762, 36};
constexpr Box kPanels{(kScreenWidth - 220) / 2, (kScreenHeight - 120) / 2, 220, 120};

// The Tools palette's places (state 1): 24 x 24, two to a row from (4, 4),
// 26 pixels apart across and down; `place` counts from 0 (the brush).
constexpr int kToolPlaces = 14;
inline Box tool_place(int place)
{
    const int t = 4 + 26 * (place / 2), l = 4 + 26 * (place % 2);
    return kTools.local(t, l, t + 24, l + 24);
}
// The place of a tool's icon, `index` counting the tools from 0: the tools
// of a group share the group's place (25 the shape-editing group's).
inline Box tool_icon(int index)
{
    constexpr int kPlaceOfTool[25] = {0, 1, 2, 2, 2, 3,  4,  5,  6,  6,  7,  7, 8,
                                      9, 9, 9, 9, 9, 10, 11, 12, 13, 13, 13, 9};
    return tool_place(kPlaceOfTool[index]);
}

// Objects of the Brushes palette, as its source gives them.
inline Box size_slider_track()
{
    return kBrushes.local(64, 54, 78, 190);
}
inline Box size_value_box()
{
    return kBrushes.local(63, 196, 79, 238);
}
inline Box invert_grain_box()
{
    return kBrushes.local(110, 6, 130, 150);
}
// Inside the message alert, which stands centred across the screen below
// the menu bar, and where no palette is.
constexpr Box kAlertMiddle{kScreenWidth / 2 - 40, 500, 80, 16};

// The pixels of the golden picture `name` (a binary PPM in
// tests/app/golden/) of a box the size of `b`, row by row as 0xRRGGBB;
// empty when the file is missing or of another size.
inline std::vector<unsigned long> golden_pixels(const Box& b, const std::string& name)
{
    const std::string bytes = program_test::read_text(std::string(LUMARTI_GOLDEN_DIR) + "/" + name);
    const std::string head = "P6\n" + std::to_string(b.width) + " " + std::to_string(b.height) + "\n255\n";
    const size_t count = size_t(b.width) * size_t(b.height);
    if (bytes.compare(0, head.size(), head) != 0 || bytes.size() != head.size() + count * 3)
        return {};
    std::vector<unsigned long> pixels(count);
    for (size_t i = 0; i < count; ++i) {
        const auto* rgb = reinterpret_cast<const unsigned char*>(bytes.data() + head.size() + 3 * i);
        pixels[i] =
            (static_cast<unsigned long>(rgb[0]) << 16) | (static_cast<unsigned long>(rgb[1]) << 8) | rgb[2];
    }
    return pixels;
}

// The pixels `seen` of the box against the golden picture `name`;
// LUMARTI_UPDATE_GOLDEN=1 writes what is seen.
inline void expect_golden(const std::vector<unsigned long>& seen, const Box& b, const std::string& name)
{
    const std::string path = std::string(LUMARTI_GOLDEN_DIR) + "/" + name;
    if (std::getenv("LUMARTI_UPDATE_GOLDEN") != nullptr) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr) << path;
        std::fprintf(out, "P6\n%d %d\n255\n", b.width, b.height);
        for (unsigned long v : seen) {
            const unsigned char rgb[3] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
            std::fwrite(rgb, 1, 3, out);
        }
        std::fclose(out);
    }
    const std::vector<unsigned long> want = golden_pixels(b, name);
    ASSERT_EQ(want.size(), seen.size()) << path;
    size_t differ = 0;
    for (size_t i = 0; i < seen.size(); ++i)
        differ += want[i] != seen[i];
    EXPECT_EQ(differ, 0u) << name;
}

class PaletteProgramTest : public program_test::ProgramTest {
  protected:
    std::vector<unsigned long> Pixels(Window frame, const Box& b)
    {
        std::vector<unsigned long> p = pixels(frame, b.left, b.top, b.width, b.height);
        for (unsigned long& v : p)
            v &= 0xFFFFFF;
        return p;
    }
    // The pixels along the box's edge, clockwise from its top-left.
    std::vector<unsigned long> Ring(Window frame, const Box& b)
    {
        const std::vector<unsigned long> all = Pixels(frame, b);
        std::vector<unsigned long> ring;
        const auto at = [&](int x, int y) { return all[size_t(y * b.width + x)]; };
        for (int x = 0; x < b.width; ++x)
            ring.push_back(at(x, 0));
        for (int y = 1; y < b.height; ++y)
            ring.push_back(at(b.width - 1, y));
        for (int x = b.width - 2; x >= 0; --x)
            ring.push_back(at(x, b.height - 1));
        for (int y = b.height - 2; y > 0; --y)
            ring.push_back(at(0, y));
        return ring;
    }
    bool AllDesktop(Window frame, const Box& b)
    {
        for (unsigned long v : Pixels(frame, b))
            if (v != kDesktop)
                return false;
        return true;
    }
    bool NoDesktop(Window frame, const Box& b)
    {
        for (unsigned long v : Pixels(frame, b))
            if (v == kDesktop)
                return false;
        return true;
    }
    // Waits for a message alert, answers it with Return and waits for it to
    // go: false when none came or it stayed.
    bool AnswerOneAlert(Window frame)
    {
        if (!program_test::wait_until([&] { return NoDesktop(frame, kAlertMiddle); }, 10))
            return false;
        key(frame, XK_Return);
        return program_test::wait_until([&] { return AllDesktop(frame, kAlertMiddle); }, 10);
    }
    // Waits until the box's pixels stop changing and answers them.
    std::vector<unsigned long> Settled(Window frame, const Box& b)
    {
        std::vector<unsigned long> last = Pixels(frame, b);
        for (int tries = 0; tries < 40; ++tries) {
            wait_idle(frame);
            std::vector<unsigned long> now = Pixels(frame, b);
            if (now == last)
                return now;
            last = std::move(now);
        }
        return last;
    }
    bool WaitForChange(Window frame, const Box& b, const std::vector<unsigned long>& before)
    {
        return program_test::wait_until([&] { return Pixels(frame, b) != before; }, 10);
    }

    // The box's pixels, once settled, against the golden picture `name`.
    void ExpectGolden(Window frame, const Box& b, const std::string& name)
    {
        expect_golden(Settled(frame, b), b, name);
    }
};

} // namespace palette_app
