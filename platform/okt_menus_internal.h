// platform/okt_menus_internal.h: what the menu files share: the contents
// behind a menu handle, the menu lists, and the geometry and drawing of the
// bar and of open menus.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"

struct OktMenuItemRecord {
    uint8_t name[256] = {}; // counted string, system set
    uint8_t icon = 0;
    uint8_t cmd = 0;  // command character, or kOktHierarchicalItem
    uint8_t mark = 0; // mark character, or the submenu's id
    uint8_t style = 0;
    bool enabled = true;
};

struct OktMenuContents {
    uint8_t title[256] = {};
    bool enabled = true; // the whole menu (item 0)
    int16_t font = 0;
    int16_t size = 0;
    std::vector<OktMenuItemRecord> items;
};

namespace okt_menus_internal {

// The contents of a live menu, or null for any other handle.
OktMenuContents* menu_contents(OktMenuHandle menu);
// Item `item` (1-based) of a live menu, or null.
OktMenuItemRecord* menu_item(OktMenuHandle menu, int16_t item);

// A name starting with '-' is a separator line.
bool is_separator(const OktMenuItemRecord& item);
bool is_hierarchical(const OktMenuItemRecord& item);
// Whether the item can be chosen: it and its menu are enabled, and it is
// neither a separator nor a submenu's item.
bool can_choose(const OktMenuContents& menu, const OktMenuItemRecord& item);
int32_t menu_choice(int16_t menuID, int16_t item);
void dispose_every_menu();

// The bar's menus, left to right.
const std::vector<OktMenuHandle>& bar_menus();
// The installed submenu of a hierarchical item, or null.
OktMenuHandle submenu_of(const OktMenuItemRecord& item);
// Takes a menu out of both lists (it is being disposed).
void uninstall_menu(OktMenuHandle menu);

// Draws through the layer's menu port, which covers the whole screen, so
// local coordinates are global; the caller's port comes back afterwards.
class MenuDrawing {
  public:
    MenuDrawing();
    ~MenuDrawing();
    MenuDrawing(const MenuDrawing&) = delete;
    MenuDrawing& operator=(const MenuDrawing&) = delete;

  private:
    OktPort* saved_ = nullptr;
};

// The bar -----------------------------------------------------------------

struct BarTitle {
    OktMenuHandle menu = nullptr;
    OktRect rect{}; // global: the title's slot in the bar
};
// The titles that start on the screen, left to right.
std::vector<BarTitle> bar_titles();
// The title under a global point, or null.
OktMenuHandle bar_menu_at(OktPoint global);
// The id of the highlighted title (0: none).
int16_t hilited_menu_id();
// Answers a choice posted by OktPostMenuCommand, if one waits: true and the
// choice, its title highlighted.
bool take_posted_choice(int32_t* choice);

// Open menus --------------------------------------------------------------

// The screen pixels under an open menu, put back when it closes. A screen
// framebuffer re-made meanwhile (another size or address) is not written.
class ScreenSave {
  public:
    ScreenSave() = default;
    explicit ScreenSave(const OktRect& global);
    ~ScreenSave();
    ScreenSave(ScreenSave&& other) noexcept;
    ScreenSave& operator=(ScreenSave&& other) noexcept;
    ScreenSave(const ScreenSave&) = delete;
    ScreenSave& operator=(const ScreenSave&) = delete;

    // Whether the framebuffer is still the one the pixels came from.
    bool screen_unchanged() const;
    // Forgets the pixels without putting them back.
    void drop();

  private:
    void restore();
    OktRect rect_{};
    std::vector<uint32_t> pixels_;
    const uint32_t* screen_ = nullptr;
    OktPoint screenSize_{};
};

// A menu laid out on the screen: its frame (global, the 1-pixel border
// included, the drop shadow not) and one rectangle per item.
struct MenuBox {
    OktMenuHandle menu = nullptr;
    OktRect frame{};
    std::vector<OktRect> items;   // empty for an item out of sight
    std::vector<int16_t> heights; // each item's
    int32_t scroll = 0;           // pixels the items are moved up, in a menu the screen cut
    int16_t hilited = 0;          // the highlighted item, 0: none
};
// The menu laid out with item `anchorItem`'s top-left (or, for 0, the
// menu's inside top-left) at `at`, then moved to stay on the screen and
// below `minTop`.
MenuBox layout_menu(OktMenuHandle menu, OktPoint at, int16_t anchorItem, int16_t minTop);
// A submenu beside item `item` of `parent`: on its right, or on its left
// when the right has no room.
MenuBox layout_submenu(OktMenuHandle menu, const MenuBox& parent, int16_t item);
// The menu's frame and its drop shadow.
OktRect menu_bounds(const MenuBox& box);
// A menu taller than the screen room is cut and scrolls between two strips
// at its top and bottom. The strip under a global point: -1 the top one
// (toward the first items), 1 the bottom one, 0 none.
int menu_scroll_at(const MenuBox& box, OktPoint global);
// Brings the next item that way wholly into sight and redraws the menu;
// false when the items can move no further.
bool scroll_menu(MenuBox& box, int direction);
// The item whose rectangle holds the point (0: none).
int16_t menu_item_at(const MenuBox& box, OktPoint global);
void draw_menu(const MenuBox& box);
// Redraws one item, highlighted or not.
void draw_menu_item(const MenuBox& box, int16_t item, bool hilited);

} // namespace okt_menus_internal
