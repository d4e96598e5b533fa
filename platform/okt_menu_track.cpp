// Tracking the mouse through open menus: from a press in the menu bar
// (OktMenuSelect) or through a pop-up menu (OktPopUpMenuSelect).
//
// The pointer is polled through the event layer: OktStillDown while the
// button is held and OktWaitForInput while a menu stays open with the button
// up, so headless tests drive the tracking from the idle hook. Open menus
// are a stack: the menu dropped from the bar or popped up, then each submenu
// opened from a hierarchical item of the one below. Only the top of the
// stack is ever redrawn while it is open, so no menu draws over another.
#include "platform/okt_menus.h"

#include <algorithm>
#include <cstdlib>

#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_input.h"
#include "platform/okt_menus_internal.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_startup.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"

using namespace okt_menus_internal;

namespace {

// A release this close to where tracking started is a click, which leaves
// the menu open.
constexpr int16_t kClickSlop = 2;
// While a menu stays open with the button up, the wait for input between
// looks at the pointer.
constexpr uint32_t kStickyWaitTicks = 1;
// While the pointer rests on a cut menu's strip, it scrolls one item this often.
constexpr uint32_t kScrollTicks = 3;

struct OpenMenu {
    MenuBox box;
    int16_t parentItem = 0; // the item of the menu below that opened it
    ScreenSave under;
};

OktPoint pointer_now()
{
    OktPoint pt;
    OktGetMouse(&pt);
    OktLocalToGlobal(&pt);
    return pt;
}

class MenuTracker {
  public:
    // Tracking from a press at `start` (global); `hook`, when given, sees
    // every pointer position.
    MenuTracker(OktPoint start, OktMenuTrackingHook hook) : start_(start), hook_(hook) {}
    MenuTracker(const MenuTracker&) = delete;
    MenuTracker& operator=(const MenuTracker&) = delete;

    int32_t track_bar()
    {
        fromBar_ = true;
        follow(start_);
        const int32_t choice = run();
        close_to(0);
        if (choice == 0)
            OktHiliteMenu(0);
        return choice;
    }

    int32_t track_popup(OktMenuHandle menu, OktPoint at, int16_t item)
    {
        open_menu(layout_menu(menu, at, item, OktGetMBarHeight()), 0);
        const int32_t choice = run();
        close_to(0);
        return choice;
    }

  private:
    int32_t run()
    {
        const int32_t choice = track();
        if (tookClick_)
            take_click_end();
        return choice;
    }

    // The press held, then (when it was a click) the menu kept open.
    int32_t track()
    {
        OktPoint last = pointer_now();
        if (moved_to(last))
            return 0;
        for (;;) {
            if (screen_remade())
                return 0;
            keep_scrolling();
            const bool down = OktStillDown();
            const OktPoint pt = pointer_now();
            if (pt != last) {
                last = pt;
                if (moved_to(pt))
                    return 0;
            }
            // Held still, the menus wait for the pointer instead of spinning:
            // a tick at most, so that scrolling keeps its pace.
            if (down) {
                OktAwaitInputWhileHeld();
                continue;
            }
            OktEventRecord up;
            OktPoint at = pt;
            if (OktOSEventAvail(kOktMouseUpMask, &up))
                at = up.where;
            else if (OktInputButton())
                return 0; // the idle hook said stop with the button held
            if (moved_to(at))
                return 0;
            if (!stays_open_after_release(at))
                return choice_at(at);
            OktGetNextEvent(kOktMouseUpMask, &up); // the menu keeps the click
            if (!wait_for_click(&last))
                return 0;
        }
    }

    // The menu stays open after a release before the pointer moved (a
    // click, even over an item: the item under a pop-up's click is only
    // where it opened), on the open menu's title, or (after a click taken
    // while it stayed open) on an item that cannot be chosen.
    bool stays_open_after_release(OktPoint at) const
    {
        if (levels_.empty())
            return false;
        if (!moved_ || (fromBar_ && barMenu_ && bar_menu_at(at) == barMenu_))
            return true;
        return tookClick_ && deepest_level_at(at) >= 0 && choice_at(at) == 0;
    }

    // With the button up, the pointer keeps highlighting until a press:
    // true when the press goes on with the menus (into a menu or onto
    // another title), false when it ends them or a cancel key closes them.
    bool wait_for_click(OktPoint* last)
    {
        for (;;) {
            if (screen_remade())
                return false;
            // Keys go nowhere while a menu is open; a cancel key closes it.
            OktEventRecord key;
            if (OktGetNextEvent(kOktKeyDownMask, &key) && OktIsCancelKey(key))
                return false;
            OktEventRecord press;
            if (OktGetNextEvent(kOktMouseDownMask, &press)) {
                tookClick_ = true;
                moved_ = true;
                const OktMenuHandle openBefore = barMenu_;
                const OktMenuHandle title = fromBar_ ? bar_menu_at(press.where) : nullptr;
                if (title && title == openBefore)
                    return false; // a click on the open title closes it
                if (moved_to(press.where))
                    return false;
                *last = press.where;
                return title || deepest_level_at(press.where) >= 0;
            }
            const OktPoint pt = pointer_now();
            if (pt != *last) {
                *last = pt;
                if (moved_to(pt))
                    return false;
            }
            keep_scrolling();
            if (!OktWaitForInput(kStickyWaitTicks))
                return false;
        }
    }

    // A click the menus took ends with its release, which is taken too.
    static void take_click_end()
    {
        while (OktStillDown()) {
        }
        OktEventRecord up;
        OktGetNextEvent(kOktMouseUpMask, &up);
    }

    bool screen_remade()
    {
        if (levels_.empty() || levels_.front().under.screen_unchanged())
            return false;
        // Everything was drawn again: the menus' pixels are gone with the
        // old framebuffer, and what they covered must not be put back.
        for (OpenMenu& m : levels_)
            m.under.drop();
        levels_.clear();
        return true;
    }

    // Follows the pointer: true when the menu-tracking hook says it left
    // the menu's region.
    bool moved_to(OktPoint pt)
    {
        if (std::abs(pt.h - start_.h) > kClickSlop || std::abs(pt.v - start_.v) > kClickSlop)
            moved_ = true;
        follow(pt);
        return hook_ && hook_(pt);
    }

    void follow(OktPoint pt)
    {
        scrollDirection_ = 0;
        if (const int level = deepest_level_at(pt); level >= 0) {
            if (const int direction = menu_scroll_at(levels_[size_t(level)].box, pt)) {
                leave_level(size_t(level));
                scrollLevel_ = size_t(level);
                scrollDirection_ = direction;
                return;
            }
            point_in_level(size_t(level), pt);
            return;
        }
        if (fromBar_) {
            if (const OktMenuHandle title = bar_menu_at(pt)) {
                if (title != barMenu_)
                    open_bar_menu(title);
                else
                    leave_level(0);
                return;
            }
        }
        if (!levels_.empty())
            set_hilite(levels_.size() - 1, 0);
    }

    // The pointer rests on a cut menu's strip: the items move one step,
    // no faster than every kScrollTicks.
    void keep_scrolling()
    {
        if (scrollDirection_ == 0 || scrollLevel_ >= levels_.size())
            return;
        const uint32_t now = OktTickCount();
        if (now - lastScroll_ < kScrollTicks)
            return;
        lastScroll_ = now;
        scroll_menu(levels_[scrollLevel_].box, scrollDirection_);
    }

    int deepest_level_at(OktPoint pt) const
    {
        for (size_t k = levels_.size(); k-- > 0;)
            if (OktPtInRect(pt, &levels_[k].box.frame))
                return int(k);
        return -1;
    }

    // The pointer is over menu `k`: submenus above the item under it close,
    // the item lights, and a hierarchical item opens its submenu.
    void point_in_level(size_t k, OktPoint pt)
    {
        const int16_t item = menu_item_at(levels_[k].box, pt);
        if (k + 1 < levels_.size() && levels_[k + 1].parentItem == item && item != 0) {
            leave_level(k + 1);
            return;
        }
        close_to(k + 1);
        const int16_t lit = can_light(levels_[k].box.menu, item) ? item : int16_t(0);
        set_hilite(k, lit);
        if (lit)
            open_submenu(k, lit);
    }

    // Menu `k` stays, with nothing lit and nothing open above it.
    void leave_level(size_t k)
    {
        if (k >= levels_.size())
            return;
        close_to(k + 1);
        set_hilite(k, 0);
    }

    static bool can_light(OktMenuHandle menu, int16_t item)
    {
        const OktMenuContents* c = menu_contents(menu);
        const OktMenuItemRecord* i = menu_item(menu, item);
        return c && i && c->enabled && i->enabled && !is_separator(*i);
    }

    void set_hilite(size_t k, int16_t item)
    {
        MenuBox& box = levels_[k].box;
        if (box.hilited == item)
            return;
        if (box.hilited)
            draw_menu_item(box, box.hilited, false);
        box.hilited = item;
        if (item)
            draw_menu_item(box, item, true);
    }

    void open_submenu(size_t k, int16_t item)
    {
        const OktMenuHandle sub = submenu_of(*menu_item(levels_[k].box.menu, item));
        const bool shown = std::any_of(levels_.begin(), levels_.end(),
                                       [sub](const OpenMenu& m) { return m.box.menu == sub; });
        if (!sub || shown)
            return; // a submenu that leads back to an open menu is not opened twice
        open_menu(layout_submenu(sub, levels_[k].box, item), item);
    }

    void open_bar_menu(OktMenuHandle menu)
    {
        close_to(0);
        barMenu_ = menu;
        OktHiliteMenu((*menu)->menuID);
        for (const BarTitle& t : bar_titles())
            if (t.menu == menu)
                open_menu(layout_menu(menu, OktPoint{OktGetMBarHeight(), t.rect.left}, 0,
                                      int16_t(OktGetMBarHeight() - 1)),
                          0);
    }

    void open_menu(MenuBox box, int16_t parentItem)
    {
        if (!box.menu)
            return;
        ScreenSave under(menu_bounds(box));
        OpenMenu m{std::move(box), parentItem, std::move(under)};
        draw_menu(m.box);
        levels_.push_back(std::move(m));
    }

    void close_to(size_t count)
    {
        while (levels_.size() > count)
            levels_.pop_back(); // its pixels go back as it goes
    }

    int32_t choice_at(OktPoint pt) const
    {
        const int level = deepest_level_at(pt);
        if (level < 0)
            return 0;
        const OktMenuHandle menu = levels_[size_t(level)].box.menu;
        const int16_t item = menu_item_at(levels_[size_t(level)].box, pt);
        const OktMenuContents* c = menu_contents(menu);
        const OktMenuItemRecord* i = menu_item(menu, item);
        return c && i && can_choose(*c, *i) ? menu_choice((*menu)->menuID, item) : 0;
    }

    OktPoint start_;
    OktMenuTrackingHook hook_;
    bool fromBar_ = false;
    OktMenuHandle barMenu_ = nullptr; // the bar's menu that is down
    bool moved_ = false;              // the pointer left the start's slop
    bool tookClick_ = false;          // a click was taken while a menu stayed open
    size_t scrollLevel_ = 0;          // the cut menu whose strip the pointer rests on
    int scrollDirection_ = 0;         // -1 up, 1 down, 0 not scrolling
    uint32_t lastScroll_ = 0;
    std::vector<OpenMenu> levels_;
};

} // namespace

int32_t OktMenuSelect(OktPoint start)
{
    int32_t posted = 0;
    if (take_posted_choice(&posted))
        return posted;
    MenuTracker tracker(start, nullptr);
    return tracker.track_bar();
}

int32_t OktPopUpMenuSelect(OktMenuHandle menu, int16_t top, int16_t left, int16_t popUpItem)
{
    if (!menu_contents(menu))
        return 0;
    const auto hook =
        reinterpret_cast<OktMenuTrackingHook>(OktGetParameter(kOktMenuTrackingGroup, kOktMenuTrackingId));
    MenuTracker tracker(pointer_now(), hook);
    return tracker.track_popup(menu, OktPoint{top, left}, popUpItem);
}
