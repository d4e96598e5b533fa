// tests/app/brush_library_fixture.h: a second brush library laid beside the
// shipped one in a test's program folder, the Brushes palette's drop-downs
// and variant label where the palette's source puts them, and names found
// on the screen by drawing them in the test's own headless screen, in the
// same fonts, and looking for exactly those pixels.
#pragma once
#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/okt_backend.h"
#include "platform/okt_colors.h"
#include "platform/okt_fonts.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "tests/app/palette_fixture.h"
#include "tests/support/dialog_resource_checks.h"
#include "tests/support/scene_windows.h"

namespace brush_library_app {

using palette_app::Box;
using palette_app::kBrushes;

constexpr char kShippedLibrary[] = "Lumarti8 Brushes";
constexpr char kSecondLibrary[] = "Second Brushes";
// The shipped category copied into the second library, and its new name.
constexpr char kCopiedCategory[] = "Erasers";
constexpr char kSecondCategory[] = "Pencils";

// Lays "Brushes/Second Brushes/Pencils" (a copy of the shipped Erasers with
// its icon) into the program folder `resources`.
inline void lay_second_library(const std::string& resources)
{
    namespace fs = std::filesystem;
    const fs::path brushes = fs::path(resources) / "Brushes";
    const fs::path from = brushes / kShippedLibrary, to = brushes / kSecondLibrary;
    fs::create_directories(to);
    fs::copy(from / kCopiedCategory, to / kSecondCategory, fs::copy_options::recursive);
    fs::copy_file(from / (std::string(kCopiedCategory) + ".jpg"),
                  to / (std::string(kSecondCategory) + ".jpg"));
}

// Writes variant `name` into the shipped library's `category` of the
// program folder `resources`: a copy of variant `from` of category
// `from_category` with the given attributes (name, value) replaced. Each
// attribute is matched whole, not as the tail of a longer name ("radius"
// never rewrites "min-radius").
inline void lay_variant_copy(const std::string& resources, const std::string& from_category,
                             const std::string& from, const std::string& category, const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& attributes)
{
    const std::string library = resources + "/Brushes/" + kShippedLibrary + "/";
    std::string xml = program_test::read_text(library + from_category + "/" + from + ".xml");
    std::vector<std::pair<std::string, std::string>> all = {{"variant-name", name}};
    all.insert(all.end(), attributes.begin(), attributes.end());
    for (const auto& [attribute, value] : all) {
        const std::string key = attribute + "=\"";
        size_t at = xml.find(key);
        while (at != std::string::npos && at > 0 && !std::isspace(static_cast<unsigned char>(xml[at - 1])))
            at = xml.find(key, at + 1);
        ASSERT_NE(at, std::string::npos) << attribute;
        const size_t end = xml.find('"', at + key.size());
        xml.replace(at + key.size(), end - at - key.size(), value);
    }
    std::ofstream(library + category + "/" + name + ".xml") << xml;
}

// The same within one category: variant `name` copied from `from` beside it.
inline void lay_variant_from(const std::string& resources, const std::string& category,
                             const std::string& from, const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& attributes)
{
    lay_variant_copy(resources, category, from, category, name, attributes);
}

// The drop-down boxes and the label of the Brushes palette, as its source
// gives them, and the label's two lines clear of the rule between them.
const Box kCategoryBox = kBrushes.local(24, 6, 58, 54);
const Box kVariantBox = kBrushes.local(24, 60, 58, 108);
const Box kLabel = kBrushes.local(24, 114, 58, 238);
const Box kLabelTop{kLabel.left, kLabel.top + 1, kLabel.width, kLabel.height / 2 - 2};
const Box kLabelBottom{kLabel.left, kLabel.top + kLabel.height / 2 + 2, kLabel.width, kLabel.height / 2 - 3};
// The palette's menu marker.
const Box kMenuMarker = kBrushes.local(6, 226, 16, 236);

// A drop-down's list pop-up in list view: rows of 21 pixels 4 pixels inside
// it, the pop-up 3 pixels below and right of the box's bottom-left corner.
constexpr int kRowHeight = 21, kVisibleRows = 6;
// More rows than any list a test drops down holds.
constexpr int kMostRows = 64;
constexpr int kPopUpWidth = 175 + 15 + 22;
constexpr int kPopUpHeight = kVisibleRows * kRowHeight + 4 + 5;
inline Box pop_up_of(const Box& box)
{
    return {box.left + 3, box.bottom() + 3, kPopUpWidth, kPopUpHeight};
}
inline int row_middle(const Box& pop_up, int row)
{
    return pop_up.top + 4 + row * kRowHeight + kRowHeight / 2;
}

// A pixel of the frame, 0xRRGGBB.
using Reader = std::function<uint32_t(int, int)>;

// The test's own screen, where it draws the names it looks for.
class HeadlessScreen {
  public:
    HeadlessScreen()
    {
        OktSetBackend(OktMakeHeadlessBackend(scene::kScreen));
        OktPort* screen = nullptr;
        OktGetWMgrPort(&screen);
        OktSetPort(screen);
    }
    ~HeadlessScreen() { OktSetBackend(nullptr); }
    HeadlessScreen(const HeadlessScreen&) = delete;
    HeadlessScreen& operator=(const HeadlessScreen&) = delete;
};

inline bool dark(uint32_t v)
{
    return ((v >> 16) & 0xFF) < 0x60 && ((v >> 8) & 0xFF) < 0x60 && (v & 0xFF) < 0x60;
}

// Whether nothing inside `area` but the rectangle at (left, top) of `w` x `h`
// is dark.
inline bool dark_only_within(const Reader& at, const Box& area, int left, int top, int w, int h)
{
    for (int y = area.top; y < area.bottom(); ++y)
        for (int x = area.left; x < area.right(); ++x)
            if ((x < left || x >= left + w || y < top || y >= top + h) && dark(at(x, y)))
                return false;
    return true;
}

// Whether `text`, drawn black on white in font 0 at one of the sizes the
// program's labels and lists use, shows with exactly its pixels (and white
// round them) inside `area` of the frame, with nothing else dark there: a
// name is not found inside a longer one. Needs a HeadlessScreen.
inline bool shows_text(const Reader& at, const Box& area, const std::string& text)
{
    for (const int16_t size : {8, 9, 10, 11, 12}) {
        const dialog_checks::Measuring measuring(dialog_checks::Look{0, size});
        OktFontInfo font{};
        OktGetFontInfo(&font);
        std::vector<uint8_t> counted(1, uint8_t(text.size()));
        counted.insert(counted.end(), text.begin(), text.end());
        // Drawn 4 pixels inside a white area, so that its ink has white round it.
        const int width = OktStringWidth(counted.data()) + 8, height = font.ascent + font.descent + 8;
        const OktRect drawn_area{0, 0, int16_t(height), int16_t(width)};
        const OktRGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
        OktRGBBackColor(&white);
        OktEraseRect(&drawn_area);
        OktRGBForeColor(&black);
        OktMoveTo(4, int16_t(4 + font.ascent));
        OktDrawString(counted.data());
        const dialog_checks::Pixels drawn = dialog_checks::screen_pixels();
        // The ink's bounds and one white pixel round them: the font's
        // leading may fall outside the area.
        OktRect ink{int16_t(height), int16_t(width), 0, 0};
        for (int v = 0; v < height; ++v)
            for (int h = 0; h < width; ++h)
                if ((drawn(h, v) & 0xFFFFFF) != 0xFFFFFF)
                    ink = OktRect{std::min<int16_t>(ink.top, int16_t(v - 1)),
                                  std::min<int16_t>(ink.left, int16_t(h - 1)),
                                  std::max<int16_t>(ink.bottom, int16_t(v + 2)),
                                  std::max<int16_t>(ink.right, int16_t(h + 2))};
        const int w = ink.right - ink.left, ht = ink.bottom - ink.top;
        if (w <= 0 || w > area.width + 2 || ht > area.height + 2)
            continue;
        std::vector<uint32_t> want;
        for (int v = ink.top; v < ink.bottom; ++v)
            for (int h = ink.left; h < ink.right; ++h)
                want.push_back(drawn(h, v) & 0xFFFFFF);
        // The ink lies inside the area; its white ring may stand a pixel
        // beyond it (a glyph drawn against a label's edge), where it is not
        // compared.
        for (int top = area.top - 1; top + ht <= area.bottom() + 1; ++top)
            for (int left = area.left - 1; left + w <= area.right() + 1; ++left) {
                bool same = true;
                for (int v = 0; v < ht && same; ++v)
                    for (int h = 0; h < w && same; ++h) {
                        const int x = left + h, y = top + v;
                        same = x < area.left || x >= area.right() || y < area.top || y >= area.bottom() ||
                               (at(x, y) & 0xFFFFFF) == want[size_t(v * w + h)];
                    }
                if (same && dark_only_within(at, area, left, top, w, ht))
                    return true;
            }
    }
    return false;
}

// The drop-downs as a person uses them, on a test of the program (`Base`
// derives from program_test::ProgramTest): rows are found by the names they
// show. Needs a HeadlessScreen.
template <class Base> class BrushPicking : public Base {
  protected:
    // The frame's pixels now.
    Reader seen(Window frame)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(this->display_, frame, &attributes);
        const int width = attributes.width;
        auto p =
            std::make_shared<std::vector<unsigned long>>(this->pixels(frame, 0, 0, width, attributes.height));
        return [p, width](int x, int y) { return uint32_t((*p)[size_t(y) * size_t(width) + size_t(x)]); };
    }
    // Shows the palettes again that opening a document hid, and waits for
    // the Brushes palette to be back.
    bool bring_palettes_back(Window frame)
    {
        return this->choose_menu_item(frame, program_test::kWindowMenuTitle, program_test::kHidePalettesItem,
                                      {}) &&
               program_test::wait_until(
                   [&] {
                       return palette_app::kDesktop !=
                              (seen(frame)(kBrushes.centre_h(), kBrushes.centre_v()) & 0xFFFFFF);
                   },
                   10);
    }
    bool label_names(Window frame, const Box& line, const std::string& name)
    {
        return program_test::wait_until([&] { return shows_text(seen(frame), line, name); }, 10);
    }
    // Drops the box's list down and waits until a row names `name`: that
    // row (from 0), or -1.
    int drop_down_row(Window frame, const Box& box, const std::string& name)
    {
        const Box pop_up = pop_up_of(box);
        const std::vector<unsigned long> under =
            this->pixels(frame, pop_up.left, pop_up.top, pop_up.width, pop_up.height);
        this->click(frame, box.left + box.height / 2, box.centre_v());
        // The names stand right of the rows' icons.
        const auto row_text = [&](int row) {
            return Box{pop_up.left + 24, row_middle(pop_up, row) - kRowHeight / 2 + 1, 175 - 22,
                       kRowHeight - 2};
        };
        int found = -1;
        const auto look = [&] {
            const Reader now = seen(frame);
            for (int row = 0; row < kVisibleRows && found < 0; ++row)
                if (shows_text(now, row_text(row), name))
                    found = row;
            return found >= 0;
        };
        const auto pop_up_now = [&] {
            return this->pixels(frame, pop_up.left, pop_up.top, pop_up.width, pop_up.height);
        };
        // Waits until the pop-up shows something else than `from` and has
        // stopped changing; false when it never changes.
        const auto settled_after = [&](const std::vector<unsigned long>& from, double seconds) {
            std::vector<unsigned long> last = from;
            return program_test::wait_until(
                [&] {
                    std::vector<unsigned long> now = pop_up_now();
                    const bool still = now != from && now == last;
                    last = std::move(now);
                    return still;
                },
                seconds, 50);
        };
        if (settled_after(under, 10))
            look();
        // A longer list shows the rows round the current one: its scroll
        // bar's arrows bring the others, a row a click, up to the list's
        // end. The bar stands right of the rows, 16 pixels wide, from a pixel
        // above them to 14 above their bottom (the pop-up's size box takes
        // the corner); its arrows are 16 pixels square at its ends.
        const int bar = pop_up.left + 4 + 175 + 8, rows_bottom = pop_up.top + 4 + kVisibleRows * kRowHeight;
        for (const int arrow : {pop_up.top + 4 - 1 + 8, rows_bottom + 1 - 15 - 8})
            for (int click = 0; click < kMostRows && found < 0; ++click) {
                const std::vector<unsigned long> before = pop_up_now();
                this->click(frame, bar, arrow);
                if (!settled_after(before, 2))
                    break; // at that end of the list
                look();
            }
        return found;
    }
    // Picks the row that names `name` in the box's dropped-down list.
    void pick(Window frame, const Box& box, const std::string& name)
    {
        const int row = drop_down_row(frame, box, name);
        ASSERT_GE(row, 0) << name << " is not in the dropped-down list";
        this->click(frame, pop_up_of(box).left + 4 + 80, row_middle(pop_up_of(box), row));
    }
    // Picks the category and then the variant, and waits for the label to
    // name both.
    void choose(Window frame, const std::string& category, const std::string& variant)
    {
        // The current row shows white on the highlight, where it is not
        // looked for: a current category is not picked again.
        if (!shows_text(seen(frame), kLabelTop, category)) {
            ASSERT_NO_FATAL_FAILURE(pick(frame, kCategoryBox, category));
        }
        ASSERT_TRUE(label_names(frame, kLabelTop, category)) << "the label does not name " << category;
        // A category's remembered variant is current with it (and shows
        // selected in its list, white on the highlight).
        if (!shows_text(seen(frame), kLabelBottom, variant)) {
            ASSERT_NO_FATAL_FAILURE(pick(frame, kVariantBox, variant));
        }
        ASSERT_TRUE(label_names(frame, kLabelBottom, variant)) << "the label does not name " << variant;
    }
};

} // namespace brush_library_app
