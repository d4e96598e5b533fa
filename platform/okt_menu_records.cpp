// Menu records: making and freeing menus, their items and the items'
// attributes, and the item metacharacters of OktAppendMenu.
#include "platform/okt_menus.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "platform/okt_memory.h"
#include "platform/okt_menus_internal.h"

using namespace okt_menus_internal;

namespace {

// A menu's items are numbered with 16-bit values.
constexpr size_t kMaxMenuItems = 32767;

// The live menus: a handle is recognised by its address, never by reading
// through it.
std::unordered_set<OktMenuHandle>& live_menus()
{
    static auto* s = new std::unordered_set<OktMenuHandle>; // lives as long as the process
    return *s;
}

// Copies a length byte and that many characters, so `dst` needs up to 256 bytes. A null `src`
// gives an empty string.
void copy_counted(uint8_t* dst, const uint8_t* src)
{
    if (!src) {
        dst[0] = 0;
        return;
    }
    std::memcpy(dst, src, size_t(src[0]) + 1);
}

// Unknown letters give 0 and change nothing. Outline and shadow are stored, but use_menu_font
// masks them out when drawing.
uint8_t style_bit(uint8_t letter)
{
    switch (letter) {
    case 'B':
        return kOktItemBold;
    case 'I':
        return kOktItemItalic;
    case 'U':
        return kOktItemUnderline;
    case 'O':
        return kOktItemOutline;
    case 'S':
        return kOktItemShadow;
    default:
        return 0;
    }
}

bool ends_item(uint8_t c)
{
    return c == ';' || c == '\r';
}

// The items `text` describes, with the metacharacters of OktAppendMenu. A
// metacharacter at the very end has nothing to apply to and is dropped.
std::vector<OktMenuItemRecord> parse_items(const uint8_t* text)
{
    std::vector<OktMenuItemRecord> items;
    // Null text counts as empty, which still yields one nameless item because the loop body runs
    // before its test.
    const size_t length = text ? text[0] : 0;
    size_t i = 1;
    // "A;" gives one item, as the closing separator starts no new one; "A;;B" gives three, the
    // middle one without a name.
    do {
        OktMenuItemRecord item;
        // For example, "Open/O;(Save" gives Open with the shortcut O, then a disabled Save.
        for (; i <= length && !ends_item(text[i]); ++i) {
            const uint8_t c = text[i];
            const bool hasNext = i < length;
            switch (c) {
            case '(':
                item.enabled = false;
                continue;
            case '/':
            case '!':
            case '^':
            case '<':
                if (!hasNext)
                    continue;
                // The next character is taken whatever it is, even a separating one: "A/;B" is a
                // single item named AB with ';' as its shortcut.
                ++i;
                if (c == '/')
                    item.cmd = text[i];
                else if (c == '!')
                    item.mark = text[i];
                else if (c == '^')
                    item.icon = uint8_t(text[i] - '0');
                else
                    item.style |= style_bit(text[i]);
                continue;
            default:
                // The name cannot outgrow its length byte, since `text` itself has at most 255
                // characters.
                item.name[++item.name[0]] = c;
            }
        }
        if (is_separator(item))
            item.enabled = false;
        items.push_back(item);
        ++i; // past the separating character
    } while (i <= length);
    return items;
}

void insert_items(OktMenuHandle menu, const uint8_t* text, size_t at)
{
    OktMenuContents* c = menu_contents(menu);
    if (!c)
        return;
    std::vector<OktMenuItemRecord> added = parse_items(text);
    // Items beyond the limit are dropped from the end: with 32760 present and 10 added, the first
    // 7 are kept.
    added.resize(std::min(added.size(), kMaxMenuItems - c->items.size()));
    // A position past the end means append, which is how OktAppendMenu uses it.
    at = std::min(at, c->items.size());
    c->items.insert(c->items.begin() + std::ptrdiff_t(at), added.begin(), added.end());
}

} // namespace

namespace okt_menus_internal {

// Null for a null, unknown or disposed handle. The other calls rely on this check before they read
// through a handle.
OktMenuContents* menu_contents(OktMenuHandle menu)
{
    return live_menus().contains(menu) ? (*menu)->contents : nullptr;
}

// Items count from 1; anything out of range gives nullptr. The pointer holds only until items are
// inserted or deleted.
OktMenuItemRecord* menu_item(OktMenuHandle menu, int16_t item)
{
    OktMenuContents* c = menu_contents(menu);
    if (!c || item < 1 || size_t(item) > c->items.size())
        return nullptr;
    return &c->items[size_t(item) - 1];
}

bool is_separator(const OktMenuItemRecord& item)
{
    // The length is tested first because name[1] means nothing in an empty name. Any name that
    // begins with '-' counts.
    return item.name[0] > 0 && item.name[1] == '-';
}

bool is_hierarchical(const OktMenuItemRecord& item)
{
    return item.cmd == kOktHierarchicalItem;
}

bool can_choose(const OktMenuContents& menu, const OktMenuItemRecord& item)
{
    return menu.enabled && item.enabled && !is_separator(item) && !is_hierarchical(item);
}

int32_t menu_choice(int16_t menuID, int16_t item)
{
    // The 16-bit casts keep a negative value's sign bits out of the other half: menu 129, item 3
    // is 0x00810003, and menu -1, item 2 is 0xFFFF0002.
    return int32_t((uint32_t(uint16_t(menuID)) << 16) | uint16_t(item));
}

void dispose_every_menu()
{
    // Takes begin() afresh each time, since the disposal erases that entry.
    while (!live_menus().empty())
        OktDisposeMenu(*live_menus().begin());
}

} // namespace okt_menus_internal

OktMenuHandle OktNewMenu(int16_t menuID, const uint8_t* title)
{
    auto* contents = new (std::nothrow) OktMenuContents;
    if (!contents)
        return nullptr;
    const auto menu = reinterpret_cast<OktMenuHandle>(OktNewHandle(sizeof(OktMenu)));
    if (!menu) {
        delete contents;
        return nullptr;
    }
    // The handle's block is raw memory, so the record is constructed in place.
    new (*menu) OktMenu{menuID, contents};
    copy_counted(contents->title, title);
    // From here on menu_contents recognises the handle.
    live_menus().insert(menu);
    return menu;
}

void OktDisposeMenu(OktMenuHandle menu)
{
    // A second disposal of the same handle does nothing, unless its address has since been given
    // to a new menu.
    if (!live_menus().contains(menu))
        return;
    // Must come before the record is freed, as it reads the menu's id.
    uninstall_menu(menu);
    live_menus().erase(menu);
    // The contents go while the record pointing to them still exists; the block holding the record
    // goes last.
    delete (*menu)->contents;
    (*menu)->~OktMenu();
    OktDisposeHandle(reinterpret_cast<OktHandle>(menu));
}

// Applies to the open menu's items; the bar draws titles in its own font.
void OktSetMenuFont(OktMenuHandle menu, int16_t font, int16_t size)
{
    if (OktMenuContents* c = menu_contents(menu)) {
        c->font = font;
        c->size = size;
    }
}

void OktAppendMenu(OktMenuHandle menu, const uint8_t* text)
{
    insert_items(menu, text, kMaxMenuItems);
}

void OktInsertMenuItem(OktMenuHandle menu, const uint8_t* text, int16_t afterItem)
{
    // 0 or less inserts before the first item, 2 makes the new item the third, and a number past
    // the end appends.
    insert_items(menu, text, size_t(std::max<int16_t>(afterItem, 0)));
}

void OktDeleteMenuItem(OktMenuHandle menu, int16_t item)
{
    if (menu_item(menu, item)) {
        auto& items = (*menu)->contents->items;
        // Later items move up, so their numbers drop by one.
        items.erase(items.begin() + (item - 1));
    }
}

void OktAppendDeskAccessories(OktMenuHandle) {}

int16_t OktCountMenuItems(OktMenuHandle menu)
{
    const OktMenuContents* c = menu_contents(menu);
    // The cast fits because insert_items stops at kMaxMenuItems.
    return c ? int16_t(c->items.size()) : 0;
}

void OktGetMenuItemText(OktMenuHandle menu, int16_t item, uint8_t* text)
{
    const OktMenuItemRecord* i = menu_item(menu, item);
    copy_counted(text, i ? i->name : nullptr);
}

// The text is taken literally, without metacharacters, and the enabled flag stays as it was.
void OktSetMenuItemText(OktMenuHandle menu, int16_t item, const uint8_t* text)
{
    if (OktMenuItemRecord* i = menu_item(menu, item))
        copy_counted(i->name, text);
}

void OktGetMenuTitle(OktMenuHandle menu, uint8_t* title)
{
    const OktMenuContents* c = menu_contents(menu);
    copy_counted(title, c ? c->title : nullptr);
}

void OktEnableMenuItem(OktMenuHandle menu, int16_t item)
{
    // Item 0 stands for the whole menu; the items keep their own flags, which count again once the
    // menu is enabled.
    if (item == 0) {
        if (OktMenuContents* c = menu_contents(menu))
            c->enabled = true;
    } else if (OktMenuItemRecord* i = menu_item(menu, item)) {
        // A separator stays disabled even when asked for by number.
        i->enabled = !is_separator(*i);
    }
}

void OktDisableMenuItem(OktMenuHandle menu, int16_t item)
{
    if (item == 0) {
        if (OktMenuContents* c = menu_contents(menu))
            c->enabled = false;
    } else if (OktMenuItemRecord* i = menu_item(menu, item)) {
        i->enabled = false;
    }
}

bool OktIsMenuItemEnabled(OktMenuHandle menu, int16_t item)
{
    if (item == 0) {
        const OktMenuContents* c = menu_contents(menu);
        return c && c->enabled;
    }
    // The item's own flag only: it can be true in a disabled menu, where can_choose still says no.
    const OktMenuItemRecord* i = menu_item(menu, item);
    return i && i->enabled;
}

void OktCheckMenuItem(OktMenuHandle menu, int16_t item, bool checked)
{
    // Replaces any other mark. On a hierarchical item this would overwrite the submenu's id.
    OktSetItemMark(menu, item, checked ? kOktCheckMark : kOktNoMark);
}

void OktSetItemMark(OktMenuHandle menu, int16_t item, uint8_t mark)
{
    if (OktMenuItemRecord* i = menu_item(menu, item))
        i->mark = mark;
}

uint8_t OktGetItemMark(OktMenuHandle menu, int16_t item)
{
    const OktMenuItemRecord* i = menu_item(menu, item);
    return i ? i->mark : 0;
}

// Setting kOktHierarchicalItem turns the item into one that opens a submenu, with its mark then
// read as that menu's id.
void OktSetItemCmd(OktMenuHandle menu, int16_t item, uint8_t cmd)
{
    if (OktMenuItemRecord* i = menu_item(menu, item))
        i->cmd = cmd;
}

uint8_t OktGetItemCmd(OktMenuHandle menu, int16_t item)
{
    const OktMenuItemRecord* i = menu_item(menu, item);
    return i ? i->cmd : 0;
}

// Replaces all style bits rather than adding to them.
void OktSetItemStyle(OktMenuHandle menu, int16_t item, uint8_t style)
{
    if (OktMenuItemRecord* i = menu_item(menu, item))
        i->style = style;
}

uint8_t OktGetItemStyle(OktMenuHandle menu, int16_t item)
{
    const OktMenuItemRecord* i = menu_item(menu, item);
    return i ? i->style : 0;
}
