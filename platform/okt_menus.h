// platform/okt_menus.h: menus, the menu bar and menu tracking.
//
// A menu is a record reached through a handle whose first field is the
// menu's id; everything else about it (title, items, font) is the layer's
// and is read and changed through the calls below. Menus come from 'MENU'
// resources (OktGetMenu) or are made empty (OktNewMenu). Item texts are
// counted strings in the system set (Windows-1252), at most 255 bytes.
// Items are numbered from 1; item 0 stands for the whole menu where the
// calls say so. A handle that is not a live menu of the layer (disposed,
// null, made elsewhere) is ignored by every call: getters answer 0, false
// or an empty text.
//
// Installed menus sit in one of two lists: the menu bar, drawn by the layer
// across the top OktGetMBarHeight() rows of the screen (no window covers
// them), and the list of hierarchical and pop-up menus. An item whose
// command character is kOktHierarchicalItem opens the installed menu whose
// id is the item's mark.
//
// Tracking (OktMenuSelect, OktPopUpMenuSelect) draws open menus straight
// onto the screen, over the windows, and puts back the pixels they covered
// when they close, so no window needs an update afterwards. It polls the
// pointer through the event layer (OktStillDown, OktGetMouse, and
// OktWaitForInput while the button is up), so headless tests drive it from
// the idle hook. A choice is answered as (menu id << 16) | item, 0 for none.
// Changing the lists, titles or enabled states does not redraw the bar;
// OktDrawMenuBar does. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_resources.h"
#include "platform/okt_types.h"

struct OktMenuContents; // the layer's: title, items, font

struct OktMenu {
    int16_t menuID = 0;
    OktMenuContents* contents = nullptr; // owned by the layer; callers use the calls
};
using OktMenuHandle = OktMenu**;

// The command character of an item that opens a submenu; its mark holds the
// submenu's id.
constexpr uint8_t kOktHierarchicalItem = 0x1B;
// Marks: none, and the check mark OktCheckMenuItem sets (drawn as a tick;
// any other mark character is drawn as that character).
constexpr uint8_t kOktNoMark = 0;
constexpr uint8_t kOktCheckMark = 0x12;

// Item style bits ('<' in OktAppendMenu): bold, italic and underline are
// drawn; outline and shadow are kept but draw as plain text.
enum : uint8_t {
    kOktItemBold = 1,
    kOktItemItalic = 2,
    kOktItemUnderline = 4,
    kOktItemOutline = 8,
    kOktItemShadow = 16,
};

// OktInsertMenu's `before` for the list of hierarchical and pop-up menus.
constexpr int16_t kOktHierMenu = -1;

// OktPostMenuCommand's code for quitting.
constexpr uint16_t kOktQuitMenuCommand = 0xFFFF;

// The menu-tracking hook is parameter (1, 49) (OktSetParameter, with the
// function's address). While OktPopUpMenuSelect tracks, it is called with
// each new pointer position (global); answering true ends the tracking with
// no choice, as the pointer left the region where the menu belongs.
constexpr int16_t kOktMenuTrackingGroup = 1;
constexpr int16_t kOktMenuTrackingId = 49;
using OktMenuTrackingHook = bool (*)(OktPoint global);

// Menus ----------------------------------------------------------------------

// An empty menu with the title (a counted string; null: empty), enabled, in
// the system font at its default size. Null when memory runs out.
OktMenuHandle OktNewMenu(int16_t menuID, const uint8_t* title);
// A new menu built from the 'MENU' resource `resourceID`, searched through
// the resource chain; each call makes a menu of its own, which the caller
// disposes. Null when the resource is missing, when memory runs out, and
// when the resource is damaged (a title or item running past its end, or a
// list without its closing zero byte): nothing is read outside it.
OktMenuHandle OktGetMenu(int16_t resourceID);
// Takes the menu out of the list it is installed in and frees it.
void OktDisposeMenu(OktMenuHandle menu);

// The font and size (points; 0: the font's default) the menu's items are
// drawn and measured in; a new menu has the system font (0) at size 0.
void OktSetMenuFont(OktMenuHandle menu, int16_t font, int16_t size);

// Appends items described by `text` (a counted string): ';' or Return
// separates items; in each, '(' disables the item, '/' makes the next
// character its command character, '!' the next character its mark, '^'
// the next digit its icon number (kept; menus draw no icons), '<' the next
// letter a style (B, I, U, O, S); the other characters are the item's name. A name starting with '-'
// is a separator line, never enabled.
void OktAppendMenu(OktMenuHandle menu, const uint8_t* text);
// The same, inserted after item `afterItem` (0: before the first item; past
// the last: appended).
void OktInsertMenuItem(OktMenuHandle menu, const uint8_t* text, int16_t afterItem);
void OktDeleteMenuItem(OktMenuHandle menu, int16_t item);
// The desk-accessory list of the first menu. This system has no desk
// accessories, so nothing is appended.
void OktAppendDeskAccessories(OktMenuHandle menu);

int16_t OktCountMenuItems(OktMenuHandle menu);
// The item's name as a counted string into `text` (256 bytes): empty for an
// item that does not exist. Setting takes the text as it is (no
// metacharacters); items that do not exist are left alone.
void OktGetMenuItemText(OktMenuHandle menu, int16_t item, uint8_t* text);
void OktSetMenuItemText(OktMenuHandle menu, int16_t item, const uint8_t* text);
// The menu's title as a counted string into `title` (256 bytes).
void OktGetMenuTitle(OktMenuHandle menu, uint8_t* title);

// Item 0 enables or disables the whole menu (its title greys and none of
// its items can be chosen); other items keep their own state. Separators
// stay disabled.
void OktEnableMenuItem(OktMenuHandle menu, int16_t item);
void OktDisableMenuItem(OktMenuHandle menu, int16_t item);
// Item 0: whether the whole menu is enabled; otherwise the item's own
// state. False for an item that does not exist.
bool OktIsMenuItemEnabled(OktMenuHandle menu, int16_t item);

// Puts the check mark on the item, or takes any mark off.
void OktCheckMenuItem(OktMenuHandle menu, int16_t item, bool checked);
void OktSetItemMark(OktMenuHandle menu, int16_t item, uint8_t mark);
uint8_t OktGetItemMark(OktMenuHandle menu, int16_t item);
// The command character: the shortcut OktMenuKey answers (0: none), or
// kOktHierarchicalItem.
void OktSetItemCmd(OktMenuHandle menu, int16_t item, uint8_t cmd);
uint8_t OktGetItemCmd(OktMenuHandle menu, int16_t item);
// The style bits the item's name is drawn with.
void OktSetItemStyle(OktMenuHandle menu, int16_t item, uint8_t style);
uint8_t OktGetItemStyle(OktMenuHandle menu, int16_t item);

// The menu lists ----------------------------------------------------------------

// Installs the menu: in the bar before the menu whose id is `before` (0, or
// an id not in the bar: at the end), or with kOktHierMenu in the list of
// hierarchical and pop-up menus. Nothing happens when a menu of the same id
// is in that list already.
void OktInsertMenu(OktMenuHandle menu, int16_t before);
// Takes the installed menu of that id out of its list (the bar first); the
// menu itself lives on.
void OktDeleteMenu(int16_t menuID);
// The installed menu of that id (the bar first), or null.
OktMenuHandle OktGetMenuHandle(int16_t menuID);

// The menu bar -----------------------------------------------------------------

// Draws the whole bar: the titles of the bar's menus from the left, greyed
// for disabled menus, the highlighted one inverted.
void OktDrawMenuBar();
// Highlights the title of the bar's menu `menuID` (0: none) and redraws the
// titles that changed.
void OktHiliteMenu(int16_t menuID);

// Tracks the mouse from a press at `start` (global, usually in the bar).
// While the button is held, the menu whose title is under the pointer drops
// down, the enabled item under the pointer is highlighted, and a
// hierarchical item opens its submenu beside it; releasing over an enabled
// item chooses it. Released over the open menu's title, or before the
// pointer moved, the menu stays open with the button up: the pointer keeps
// highlighting, and the next click chooses the item under it (a click on a
// disabled item leaves the menu open, one on another title opens that menu;
// anywhere else, the open title included, it closes the menus with no
// choice, and the click is taken). A choice leaves its menu's title
// highlighted (OktHiliteMenu(0) takes it off); no choice unhighlights it.
// The mouse-up of a press held from `start` stays queued; the clicks taken
// while the menu stays open are removed. A choice posted with
// OktPostMenuCommand is answered first, without tracking.
int32_t OktMenuSelect(OktPoint start);
// The enabled item whose command character is `ch` (letters match either
// case) in the bar's menus, then in the hierarchical menus; the bar title
// of its menu is highlighted. 0 when there is none or it is disabled.
int32_t OktMenuKey(uint8_t ch);
// Pops `menu` up with item `popUpItem` (0: none) placed with its top-left
// at the global (left, top), kept on the screen below the bar, and tracks
// it as OktMenuSelect does from the pointer where it is now (a release
// before the pointer moved leaves it open rather than choosing the item it
// opened on). The menu-tracking hook sees every pointer position.
int32_t OktPopUpMenuSelect(OktMenuHandle menu, int16_t top, int16_t left, int16_t popUpItem);

// Posts a menu command. kOktQuitMenuCommand queues a command-Q key-down (as
// the command key and Q pressed together would). Any other code names an
// item of the bar by place: the high byte is the menu's place in the bar
// (0 the first menu), the low byte the item number less one; a mouse-down
// in the bar is queued and the OktMenuSelect it leads to answers that item
// without tracking. A code naming no menu of the bar posts nothing.
void OktPostMenuCommand(uint16_t code);

// Test hook: empties both lists, disposes every menu, forgets posted
// commands and the highlight.
void OktHeadlessResetMenus();
