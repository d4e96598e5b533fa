// The menu lists, the menu bar across the top of the screen, command-key
// shortcuts and posted menu commands.
#include "platform/okt_menus.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_set>

#include "platform/okt_colors.h"
#include "platform/okt_events.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_input.h"
#include "platform/okt_menus_internal.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_screen.h"
#include "platform/okt_windows.h"
#include "platform/plat_system.h"

using namespace okt_menus_internal;

namespace {

// Titles: the system font, a margin before the first, padding either side
// of each text. The bar's last row is its bottom line.
constexpr int16_t kBarTitleFont = 0;
constexpr int16_t kBarTitleSize = 12;
constexpr int16_t kBarLeftMargin = 8;
constexpr int16_t kBarTitlePad = 8;

constexpr OktRGBColor kBarColor{0xFFFF, 0xFFFF, 0xFFFF};
constexpr OktRGBColor kBarLineColor{0, 0, 0};
constexpr OktRGBColor kBarTextColor{0, 0, 0};
constexpr OktRGBColor kBarHiliteColor{0, 0, 0};
constexpr OktRGBColor kBarHiliteTextColor{0xFFFF, 0xFFFF, 0xFFFF};
constexpr OktRGBColor kBarDisabledColor{0x8080, 0x8080, 0x8080};

// Neither list owns its menus: the handles stay usable because OktDisposeMenu calls uninstall_menu
// before it frees a record.
struct MenuBarState {
    std::vector<OktMenuHandle> bar;  // left to right
    std::vector<OktMenuHandle> hier; // hierarchical and pop-up menus
    // 0 when no title is highlighted.
    int16_t hilited = 0;             // the highlighted title's menu id
    // Choices posted with OktPostMenuCommand, each waiting for the
    // mouse-down it queued; at most as many as the event queue holds.
    std::deque<int32_t> posted;
};

MenuBarState& menu_bar()
{
    static auto* s = new MenuBarState; // lives as long as the process
    return *s;
}

// The first match wins and no match gives nullptr. It reads through each handle, so a list may
// hold live menus only.
OktMenuHandle find_in(const std::vector<OktMenuHandle>& list, int16_t menuID)
{
    const auto it =
        std::find_if(list.begin(), list.end(), [menuID](OktMenuHandle m) { return (*m)->menuID == menuID; });
    return it == list.end() ? nullptr : *it;
}

// Compares handles, not ids. The result tells uninstall_menu whether the menu was in the bar, and
// so whether the highlight may be its own.
bool erase_from(std::vector<OktMenuHandle>& list, OktMenuHandle menu)
{
    const auto it = std::find(list.begin(), list.end(), menu);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

int16_t bar_height()
{
    return OktGetMBarHeight();
}

// The title's slot: the bar less its bottom line.
void draw_bar_title(const BarTitle& t, bool hilited)
{
    const OktMenuContents* c = menu_contents(t.menu);
    OktRGBForeColor(hilited ? &kBarHiliteColor : &kBarColor);
    OktPaintRect(&t.rect);
    // A title cut at the screen's right edge must not draw past its slot.
    OktClipRect(&t.rect);
    OktFontInfo font;
    OktGetFontInfo(&font);
    // Disabled wins over highlighted, so a disabled menu's title stays grey even on the highlight
    // colour.
    const OktRGBColor& text = !c->enabled ? kBarDisabledColor : hilited ? kBarHiliteTextColor : kBarTextColor;
    OktRGBForeColor(&text);
    // Centres ascent plus descent in the slot. With a slot 19 high, ascent 12 and descent 3, the
    // baseline lies 14 below the top, leaving 2 rows above and 2 below the text.
    OktMoveTo(int16_t(t.rect.left + kBarTitlePad),
              int16_t(t.rect.top + (t.rect.bottom - t.rect.top + font.ascent - font.descent) / 2));
    OktDrawString(c->title);
    // Otherwise the next title's background would be clipped to this slot.
    OktClipRect(&kOktWideOpenRect);
}

void set_title_font()
{
    OktTextFont(kBarTitleFont);
    OktTextSize(kBarTitleSize);
    OktTextFace(0);
}

// Redraws the titles of the two menus, when they are in the bar.
void redraw_titles(int16_t off, int16_t on)
{
    // Fetched before `drawing` exists: bar_titles makes a MenuDrawing of its own, which
    // initialises the shared menu port again and would undo the settings made here.
    const std::vector<BarTitle> titles = bar_titles();
    MenuDrawing drawing;
    set_title_font();
    for (const BarTitle& t : titles) {
        const int16_t id = (*t.menu)->menuID;
        if (id == off || id == on)
            draw_bar_title(t, id == on);
    }
}

// Whether `target` is reached from `menu` through hierarchical items; each
// menu is looked into once, so submenus that lead back cannot loop.
bool leads_to(OktMenuHandle menu, OktMenuHandle target, std::unordered_set<OktMenuHandle>& seen)
{
    if (menu == target)
        return true;
    // `seen` is shared by the whole recursion, so a menu met a second time ends that branch.
    if (!seen.insert(menu).second)
        return false;
    for (const OktMenuItemRecord& item : (*menu)->contents->items)
        if (is_hierarchical(item))
            if (const OktMenuHandle sub = submenu_of(item); sub && leads_to(sub, target, seen))
                return true;
    return false;
}

// The bar menu that shows `menu`, itself or through submenus; 0 for none.
int16_t bar_owner_id(OktMenuHandle menu)
{
    // Searched left to right, so a submenu reachable from two bar menus belongs to the leftmost.
    for (OktMenuHandle m : menu_bar().bar) {
        std::unordered_set<OktMenuHandle> seen;
        if (leads_to(m, menu, seen))
            return (*m)->menuID;
    }
    return 0;
}

// The first item of the installed menus whose command character is `ch`.
bool find_shortcut(uint8_t ch, OktMenuHandle* menu, int16_t* item)
{
    const uint8_t wanted = plat_char_upper(ch);
    // Bar menus come before hierarchical ones when both use the same character. Whether the item
    // is enabled is not looked at here; OktMenuKey tests that on the match it gets.
    for (const auto* list : {&menu_bar().bar, &menu_bar().hier})
        for (OktMenuHandle m : *list) {
            const auto& items = (*m)->contents->items;
            for (size_t i = 0; i < items.size(); ++i) {
                const uint8_t cmd = items[i].cmd;
                // A hierarchical item's command character only marks it as such and is no key.
                // Both sides are upper-cased, so 'q' finds 'Q'.
                if (cmd != 0 && !is_hierarchical(items[i]) && plat_char_upper(cmd) == wanted) {
                    *menu = m;
                    *item = int16_t(i + 1);
                    return true;
                }
            }
        }
    return false;
}

} // namespace

namespace okt_menus_internal {

// The live list, not a copy: inserting or deleting a menu while walking it would invalidate the
// iteration.
const std::vector<OktMenuHandle>& bar_menus()
{
    return menu_bar().bar;
}

OktMenuHandle submenu_of(const OktMenuItemRecord& item)
{
    if (!is_hierarchical(item))
        return nullptr;
    // A hierarchical item has no mark of its own; the field holds the submenu's menu id instead.
    const auto id = int16_t(item.mark);
    const OktMenuHandle sub = find_in(menu_bar().hier, id);
    return sub ? sub : find_in(menu_bar().bar, id);
}

// Call while the record can still be read, as the menu's id is compared with the highlighted one.
// Nothing is redrawn.
void uninstall_menu(OktMenuHandle menu)
{
    MenuBarState& s = menu_bar();
    if (erase_from(s.bar, menu) && s.hilited == (*menu)->menuID)
        s.hilited = 0;
    // OktInsertMenu checks for duplicates in one list only, so a menu can be in both.
    erase_from(s.hier, menu);
}

// Slots touch each other. With texts 30 and 40 wide, the first spans 8 to 54 and the second 54 to
// 110.
std::vector<BarTitle> bar_titles()
{
    std::vector<BarTitle> titles;
    const int16_t screenRight = OktScreenBounds().right;
    MenuDrawing drawing;
    set_title_font();
    int32_t left = kBarLeftMargin;
    for (OktMenuHandle m : menu_bar().bar) {
        // Titles that would start off the screen are left out. Only the end of the list is lost,
        // so an index here is still the menu's place in the bar.
        if (left >= screenRight)
            break;
        const int32_t right =
            std::min<int32_t>(left + OktStringWidth((*m)->contents->title) + 2 * kBarTitlePad, screenRight);
        titles.push_back(BarTitle{m, OktRect{0, int16_t(left), int16_t(bar_height() - 1), int16_t(right)}});
        left = right;
    }
    return titles;
}

OktMenuHandle bar_menu_at(OktPoint global)
{
    for (const BarTitle& t : bar_titles())
        if (OktPtInRect(global, &t.rect))
            return t.menu;
    return nullptr;
}

int16_t hilited_menu_id()
{
    return menu_bar().hilited;
}

bool take_posted_choice(int32_t* choice)
{
    auto& posted = menu_bar().posted;
    if (posted.empty())
        return false;
    *choice = posted.front();
    posted.pop_front();
    // The high word is the menu id, so 0x00810003 highlights menu 129, just as if its item 3 had
    // been picked by hand.
    OktHiliteMenu(int16_t(uint32_t(*choice) >> 16));
    return true;
}

} // namespace okt_menus_internal

void OktInsertMenu(OktMenuHandle menu, int16_t before)
{
    if (!menu_contents(menu))
        return;
    MenuBarState& s = menu_bar();
    auto& list = before == kOktHierMenu ? s.hier : s.bar;
    // An id already in the same list is refused, even when it belongs to another menu.
    if (find_in(list, (*menu)->menuID))
        return;
    // A `before` of 0, or an id that is not in the bar, puts the menu at the end.
    const OktMenuHandle next = before == kOktHierMenu || before == 0 ? nullptr : find_in(list, before);
    list.insert(next ? std::find(list.begin(), list.end(), next) : list.end(), menu);
}

// Takes the menu out of one list, the bar first, without freeing or redrawing it; the handle can
// be inserted again.
void OktDeleteMenu(int16_t menuID)
{
    MenuBarState& s = menu_bar();
    if (const OktMenuHandle m = find_in(s.bar, menuID)) {
        erase_from(s.bar, m);
        if (s.hilited == menuID)
            s.hilited = 0;
    } else if (const OktMenuHandle h = find_in(s.hier, menuID)) {
        erase_from(s.hier, h);
    }
}

OktMenuHandle OktGetMenuHandle(int16_t menuID)
{
    const OktMenuHandle m = find_in(menu_bar().bar, menuID);
    return m ? m : find_in(menu_bar().hier, menuID);
}

void OktDrawMenuBar()
{
    const OktRect screen = OktScreenBounds();
    // Measured before `drawing` is made, for the same reason as in redraw_titles.
    const std::vector<BarTitle> titles = bar_titles();
    MenuDrawing drawing;
    const OktRect bar{0, screen.left, int16_t(bar_height() - 1), screen.right};
    const OktRect line{bar.bottom, screen.left, bar_height(), screen.right};
    OktRGBForeColor(&kBarColor);
    OktPaintRect(&bar);
    OktRGBForeColor(&kBarLineColor);
    OktPaintRect(&line);
    set_title_font();
    for (const BarTitle& t : titles)
        draw_bar_title(t, (*t.menu)->menuID == menu_bar().hilited);
}

void OktHiliteMenu(int16_t menuID)
{
    MenuBarState& s = menu_bar();
    if (menuID == s.hilited)
        return;
    const int16_t old = s.hilited;
    // An id that is not in the bar clears the highlight. Only the old and new titles are then
    // redrawn.
    s.hilited = find_in(s.bar, menuID) ? menuID : 0;
    redraw_titles(old, s.hilited);
}

int32_t OktMenuKey(uint8_t ch)
{
    OktMenuHandle menu = nullptr;
    int16_t item = 0;
    if (ch == 0 || ch == kOktHierarchicalItem || !find_shortcut(ch, &menu, &item))
        return 0;
    if (!can_choose(*(*menu)->contents, (*menu)->contents->items[size_t(item) - 1]))
        return 0;
    // For a shortcut in a submenu, the title highlighted is that of the bar menu leading to it,
    // while the result names the submenu itself. If no bar menu leads there, the highlight is
    // cleared.
    OktHiliteMenu(bar_owner_id(menu));
    return menu_choice((*menu)->menuID, item);
}

void OktPostMenuCommand(uint16_t code)
{
    if (code == kOktQuitMenuCommand) {
        OktEventQueueElement* e = nullptr;
        // Quit travels as a Ctrl+Q key press, with the key code in the byte above the character.
        // The modifier goes into the queued element afterwards, as the call takes none.
        OktPPostEvent(kOktKeyDown, (uint32_t(kOktKeyQ) << 8) | 'Q', &e);
        if (e)
            e->modifiers = kOktCmdKey;
        return;
    }
    // High byte: the menu's place in the bar, from 0. Low byte: the item, also from 0. So 0x0203
    // means item 4 of the third menu.
    const size_t place = code >> 8;
    const std::vector<BarTitle> titles = bar_titles();
    // Checked against the bar and not `titles`, so a menu whose title is off the screen can still
    // be commanded.
    if (place >= menu_bar().bar.size())
        return;
    auto& posted = menu_bar().posted;
    if (posted.size() == size_t(kOktEventQueueCapacity))
        posted.pop_front(); // its mouse-down has left the full queue
    posted.push_back(menu_choice((*menu_bar().bar[place])->menuID, int16_t((code & 0xFF) + 1)));
    OktEventQueueElement* e = nullptr;
    OktPPostEvent(kOktMouseDown, 0, &e);
    // Row 0 puts the click in the menu bar, at the title's left edge when it has a slot.
    if (e)
        e->where = OktPoint{0, place < titles.size() ? titles[place].rect.left : int16_t(0)};
}

void OktHeadlessResetMenus()
{
    // Each disposal also takes its menu out of the lists, but leaves `posted` alone, which is why
    // that is cleared below.
    dispose_every_menu();
    MenuBarState& s = menu_bar();
    s.bar.clear();
    s.hier.clear();
    s.hilited = 0;
    s.posted.clear();
}
