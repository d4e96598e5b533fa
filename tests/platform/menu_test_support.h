// tests/platform/menu_test_support.h: a headless screen with no menus and
// no windows, menus made from item texts, and the menus' look worked out
// from its rules (the bar's titles, a menu's frame and its items).
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_fonts.h"
#include "platform/okt_menus.h"
#include "platform/okt_startup.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/temp_folder.h"

namespace menu_test {

// The look: the bar's height and the padding of its titles (system font at
// 12 points); a menu's 1-pixel frame and shadow, items 2 pixels above and
// below their text, separators 8 pixels high, 18 pixels for the mark left
// of the names and 10 right of them, 24 between a name and its shortcut
// ("Ctrl+" and the character), 12 for a submenu's arrow.
constexpr int16_t kBarHeight = 20;
constexpr int16_t kBarLeftMargin = 8;
constexpr int16_t kTitlePad = 8;
constexpr int16_t kItemPad = 2;
constexpr int16_t kSeparatorHeight = 8;
constexpr int16_t kMarkColumn = 18;
constexpr int16_t kRightPad = 10;
constexpr int16_t kShortcutGap = 24;
constexpr int16_t kArrowRoom = 12;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x808080;

inline OktMenuHandle make_menu(int16_t id, const char* title, const char* items)
{
    const OktMenuHandle menu = OktNewMenu(id, Counted(title));
    if (menu && *items)
        OktAppendMenu(menu, Counted(items));
    return menu;
}

inline std::string item_text(OktMenuHandle menu, int16_t item)
{
    uint8_t text[256];
    OktGetMenuItemText(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Measures in the screen port, which the tests leave current.
inline int16_t width_of(const std::string& text, int16_t font, int16_t size, uint8_t face = 0)
{
    OktTextFont(font);
    OktTextSize(size);
    OktTextFace(face);
    const int16_t w = OktStringWidth(Counted(text));
    OktTextFace(0);
    return w;
}

inline OktFontInfo font_info(int16_t font, int16_t size)
{
    OktTextFont(font);
    OktTextSize(size);
    OktTextFace(0);
    OktFontInfo info;
    OktGetFontInfo(&info);
    return info;
}

// Where a bar title lies: its slot in the bar, above the bottom line.
inline OktRect title_slot(const std::vector<std::string>& titles, size_t index)
{
    int16_t left = kBarLeftMargin;
    for (size_t i = 0; i < index; ++i)
        left = int16_t(left + width_of(titles[i], 0, 12) + 2 * kTitlePad);
    return OktRect{0, left, kBarHeight - 1, int16_t(left + width_of(titles[index], 0, 12) + 2 * kTitlePad)};
}

// A menu laid out by the look's rules with its frame's top-left at `at`.
struct Laid {
    OktRect frame{};
    std::vector<OktRect> items;
    OktPoint center(int16_t item) const
    {
        const OktRect& r = items[size_t(item) - 1];
        return OktPoint{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
    }
};

inline Laid lay_out(OktMenuHandle menu, OktPoint at, int16_t font = 0, int16_t size = 0)
{
    const OktFontInfo f = font_info(font, size);
    const int16_t textItem = int16_t(f.ascent + f.descent + 2 * kItemPad);
    int32_t inner = 0, height = 0;
    std::vector<int16_t> heights;
    for (int16_t i = 1; i <= OktCountMenuItems(menu); ++i) {
        const std::string name = item_text(menu, i);
        const bool separator = !name.empty() && name[0] == '-';
        heights.push_back(separator ? kSeparatorHeight : textItem);
        height += heights.back();
        const uint8_t cmd = OktGetItemCmd(menu, i);
        int32_t right = 0;
        if (cmd == kOktHierarchicalItem)
            right = kArrowRoom;
        else if (cmd != 0)
            right = kShortcutGap + width_of(std::string("Ctrl+") + char(cmd), font, size);
        const int32_t nameWidth = separator ? 0 : width_of(name, font, size, OktGetItemStyle(menu, i) & 7);
        inner = std::max(inner, kMarkColumn + nameWidth + right + kRightPad);
    }
    Laid laid;
    laid.frame = OktRect{at.v, at.h, int16_t(at.v + height + 2), int16_t(at.h + inner + 2)};
    int16_t top = int16_t(at.v + 1);
    for (const int16_t h : heights) {
        laid.items.push_back(
            OktRect{top, int16_t(at.h + 1), int16_t(top + h), int16_t(laid.frame.right - 1)});
        top = int16_t(top + h);
    }
    return laid;
}

// A menu dropped from a title: its frame shares the bar's bottom line and
// starts one pixel left of the title's slot.
inline Laid dropped_from(OktMenuHandle menu, const OktRect& slot)
{
    return lay_out(menu, OktPoint{kBarHeight - 1, int16_t(slot.left - 1)});
}

class MenuTest : public window_test::WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        OktHeadlessResetMenus();
        OktSetParameter(kOktMenuTrackingGroup, kOktMenuTrackingId, 0);
    }
    void TearDown() override
    {
        OktSetParameter(kOktMenuTrackingGroup, kOktMenuTrackingId, 0);
        OktHeadlessResetMenus();
        WindowTest::TearDown();
    }

    // A press as the program receives it: posted, then taken from the queue.
    static OktPoint press(OktPoint at)
    {
        OktHeadlessPostMouse(at.h, at.v, 1, true);
        OktEventRecord e;
        EXPECT_TRUE(OktGetNextEvent(kOktMouseDownMask, &e));
        return e.where;
    }
};

} // namespace menu_test
