// tests/app/dialog_fixture.h: the program's dialogs as a person sees them
// on the X server. A dialog is found on the screen by its frame (a black
// line round a content of the size its 'DLOG' or 'ALRT' gives), and what
// each item must show comes from the compiled resources, read by the test
// (tests/support/dialog_resource_checks.h). Texts are measured and drawn
// for comparison in the test's own headless screen, with the same fonts.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/okt_backend.h"
#include "platform/okt_colors.h"
#include "platform/okt_fonts.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "tests/app/program_fixture.h"
#include "tests/support/dialog_resource_checks.h"

namespace dialog_screen {

using dialog_checks::Dialog;
using program_test::read_text;
using program_test::wait_until;

// One picture of the program's frame window, read back from the server.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int h, int v) const
    {
        if (h < 0 || v < 0 || h >= width || v >= height)
            return 0xFFFFFF;
        return pixels[size_t(v) * size_t(width) + size_t(h)] & 0xFFFFFF;
    }
    dialog_checks::Pixels reader() const
    {
        return [this](int h, int v) { return at(h, v); };
    }
};

// The content's top-left of a dialog whose content is w x h in the shot: a
// row of black w + 2 pixels long (the frame line or the title bar's
// separator above the content; one more with a titled frame's shadow) whose
// ends go on down the content's sides as the frame's lines to the frame's
// bottom line.
inline std::optional<OktPoint> find_dialog_of_size(const Shot& s, int w, int h)
{
    const auto black = [&](int x, int y) { return s.at(x, y) == 0; };
    for (int y = 0; y + h + 1 < s.height; ++y) {
        for (int x = 0; x + w + 1 < s.width;) {
            if (!black(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < s.width && black(end, y))
                ++end;
            if (end - x == w + 2 || end - x == w + 3) {
                bool sides = true;
                for (int v = y; v <= y + h + 1 && sides; ++v)
                    sides = black(x, v) && black(x + w + 1, v);
                for (int u = x; u <= x + w + 1 && sides; ++u)
                    sides = black(u, y + h + 1);
                if (sides)
                    return OktPoint{int16_t(y + 1), int16_t(x + 1)};
            }
            x = end;
        }
    }
    return std::nullopt;
}

class DialogScreenTest : public program_test::ProgramTest {
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The test's own screen measures and draws texts as the program does.
        OktSetBackend(OktMakeHeadlessBackend(scene::kScreen));
        OktPort* screen = nullptr;
        OktGetWMgrPort(&screen);
        OktSetPort(screen);
        resources_ = std::make_unique<dialog_checks::ResourceDialogs>();
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        resources_.reset();
        OktSetBackend(nullptr);
    }

    // Starts the program and waits for its frame with the menu bar.
    void start_program()
    {
        start({}, home_.path(), home_.path() + "/program.log");
        frame_ = wait_for_ready_frame(20);
        ASSERT_NE(frame_, Window(0)) << read_text(home_.path() + "/program.log");
    }

    const Dialog& dialog(bool alert, int16_t id) const { return resources_->find(alert, id); }

    Shot shot()
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        Shot s;
        s.width = attributes.width;
        s.height = attributes.height;
        const std::vector<unsigned long> raw = pixels(frame_, 0, 0, s.width, s.height);
        s.pixels.assign(raw.begin(), raw.end());
        return s;
    }

    // The content's top-left of a dialog of `d`'s size in the shot.
    static std::optional<OktPoint> find_dialog(const Shot& s, const Dialog& d)
    {
        return find_dialog_of_size(s, d.width(), d.height());
    }

    // Waits for the dialog to show and its drawing to settle; its content's
    // top-left, or nothing when it never showed.
    std::optional<OktPoint> wait_for_dialog(const Dialog& d, double seconds = 10)
    {
        std::optional<OktPoint> at;
        wait_until([&] { return (at = find_dialog(shot(), d)).has_value(); }, seconds);
        if (at)
            settled_pixels(frame_);
        return at;
    }

    // Whether `text` drawn in black on white (or `paper`) with the pen at
    // `pen` (global to the frame), in the dialogs' font (or `look`'s), shows
    // exactly those pixels in the shot, from `pad` pixels left of the pen to
    // as far right of its end.
    static bool shows_exactly(const Shot& s, const std::string& text, OktPoint pen, int pad = 2,
                              const dialog_checks::Look& look = {},
                              const OktRGBColor& paper = OktRGBColor{0xFFFF, 0xFFFF, 0xFFFF})
    {
        const dialog_checks::Measuring measuring(look);
        OktFontInfo font{};
        OktGetFontInfo(&font);
        const int16_t width = dialog_checks::text_width(text, look);
        const OktRect area{int16_t(pen.v - font.ascent), int16_t(pen.h - pad), int16_t(pen.v + font.descent),
                           int16_t(pen.h + width + pad)};
        // Drawn where the shot has it, on the test's screen.
        OktRGBBackColor(&paper);
        OktEraseRect(&area);
        std::vector<uint8_t> counted(1, uint8_t(text.size()));
        counted.insert(counted.end(), text.begin(), text.end());
        OktRGBColor black{0, 0, 0};
        OktRGBForeColor(&black);
        OktMoveTo(pen.h, pen.v);
        OktDrawString(counted.data());
        const dialog_checks::Pixels drawn = dialog_checks::screen_pixels();
        for (int v = area.top; v < area.bottom; ++v)
            for (int h = area.left; h < area.right; ++h)
                if (drawn(h, v) != s.at(h, v))
                    return false;
        return true;
    }

    static void expect_none(const std::vector<std::string>& found)
    {
        for (const std::string& fault : found)
            ADD_FAILURE() << fault;
    }

    // Chooses item `sub_item` of the submenu that item `item` of the bar's
    // menu `title` opens, as a person does: the button held from the title
    // down to the item, across into the submenu beside it and down to its
    // item, released once that is highlighted. `separators` and
    // `sub_separators` are the two menus' separator items (8 rows high);
    // the other items are a line of the menu font and 2 rows above and below
    // it, the first right under the bar, and the submenu's first item lies
    // level with the item that opens it. False when a highlight never
    // showed (a dimmed item shows none).
    bool choose_submenu_item(size_t title, int item, const std::set<int>& separators, int sub_item,
                             const std::set<int>& sub_separators = {})
    {
        constexpr int kSeparatorHeight = 8;
        const std::vector<std::pair<int, int>> titles = menu_titles(frame_);
        if (title >= titles.size())
            return false;
        const int line = dialog_checks::line_height() + 4;
        const auto top_of = [&](int top, int n, const std::set<int>& skips) {
            for (int i = 1; i < n; ++i)
                top += skips.count(i) ? kSeparatorHeight : line;
            return top;
        };
        // Whether the item at row `y` is highlighted: black all down its
        // rows in column `x`, left of its name.
        const auto highlighted = [&](int x, int y) {
            const Shot s = shot();
            for (int v = y; v < y + line; ++v)
                if (s.at(x, v) != 0)
                    return false;
            return true;
        };
        const auto release = [&](bool chosen) {
            if (!chosen)
                move_to(frame_, titles.back().second + 200, program_test::kMenuBarHeight / 2);
            button(false);
            return chosen;
        };
        // Left of the names, where only a highlight paints.
        const int column = titles[title].first + 2;
        move_to(frame_, (titles[title].first + titles[title].second) / 2, program_test::kMenuBarHeight / 2);
        button(true);
        const int y = top_of(program_test::kMenuBarHeight, item, separators);
        move_to(frame_, column, program_test::kMenuBarHeight + 4);
        move_to(frame_, column, y + line / 2);
        if (!wait_until([&] { return highlighted(column, y); }, 10))
            return release(false);
        // The menu's right frame line, found along the white row above the
        // item, and across it into the submenu.
        const Shot s = shot();
        int edge = column;
        while (edge < s.width && s.at(edge, y - 1) != 0)
            ++edge;
        const int sub_column = edge + 6;
        const int sub_y = top_of(y, sub_item, sub_separators);
        move_to(frame_, sub_column, y + line / 2);
        move_to(frame_, sub_column, sub_y + line / 2);
        return release(wait_until([&] { return highlighted(sub_column, sub_y); }, 10));
    }

    // Faults of a dialog the program shows: the layer's items and the
    // program's drawing in its user items.
    std::vector<std::string> program_faults(const Dialog& d, OktPoint origin,
                                            const dialog_checks::Look& look = {})
    {
        const Shot s = shot();
        std::vector<std::string> found = dialog_checks::picture_faults(d, s.reader(), origin, look);
        const std::vector<std::string> drawn = dialog_checks::user_item_faults(d, s.reader(), origin);
        found.insert(found.end(), drawn.begin(), drawn.end());
        return found;
    }

    std::unique_ptr<dialog_checks::ResourceDialogs> resources_;
    Window frame_ = 0;
};

} // namespace dialog_screen
