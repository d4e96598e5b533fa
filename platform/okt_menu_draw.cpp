// Open menus on the screen: their layout, their look and the pixels they
// cover. One flat look, the same on every backend: a white box with a black
// 1-pixel frame and drop shadow, the chosen item inverted, disabled items in
// grey.
#include "platform/okt_menus_internal.h"

#include <algorithm>
#include <cstring>

#include "platform/okt_colors.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_regions.h"
#include "platform/okt_screen.h"
#include "platform/okt_windows.h"

namespace okt_menus_internal {

namespace {

constexpr int16_t kFrame = 1;  // the border line
constexpr int16_t kShadow = 1; // right and below the frame
constexpr int16_t kItemPadV = 2;
constexpr int16_t kSeparatorHeight = 8;
constexpr int16_t kMarkColumn = 18;  // the mark's room, left of the names
constexpr int16_t kRightPad = 10;    // right of the names, shortcuts and arrows
constexpr int16_t kShortcutGap = 24; // between a name and its shortcut
constexpr int16_t kArrowRoom = 12;   // a submenu's arrow
constexpr int16_t kScrollStrip = 12; // top and bottom of a menu cut by the screen

constexpr OktRGBColor kMenuColor{0xFFFF, 0xFFFF, 0xFFFF};
constexpr OktRGBColor kMenuFrameColor{0, 0, 0};
constexpr OktRGBColor kMenuTextColor{0, 0, 0};
constexpr OktRGBColor kMenuHiliteColor{0, 0, 0};
constexpr OktRGBColor kMenuHiliteTextColor{0xFFFF, 0xFFFF, 0xFFFF};
constexpr OktRGBColor kMenuDisabledColor{0x8080, 0x8080, 0x8080};

// The command key is the Ctrl key.
constexpr uint8_t kShortcutPrefix[] = "\x05"
                                      "Ctrl+";

struct MenuPort {
    OktPort port;
    OktRegion vis, clip;
    MenuPort()
    {
        port.visRgn = &vis;
        port.clipRgn = &clip;
    }
};

OktPort* menu_port()
{
    static auto* s = new MenuPort; // lives as long as the process: it may be current at exit
    return &s->port;
}

void paint(const OktRect& r, const OktRGBColor& color)
{
    OktRGBForeColor(&color);
    OktPaintRect(&r);
}

// The menu's font, and the item's style on top of it.
void use_menu_font(const OktMenuContents& c, uint8_t style)
{
    OktTextFont(c.font);
    OktTextSize(c.size);
    OktTextFace(uint8_t(style & (kOktItemBold | kOktItemItalic | kOktItemUnderline)));
}

int16_t item_height(const OktMenuItemRecord& item, const OktFontInfo& font)
{
    return is_separator(item) ? kSeparatorHeight : int16_t(font.ascent + font.descent + 2 * kItemPadV);
}

// "Ctrl+X" for an item with a shortcut; empty otherwise.
void shortcut_text(const OktMenuItemRecord& item, uint8_t* out)
{
    out[0] = 0;
    if (item.cmd == 0 || is_hierarchical(item))
        return;
    std::memcpy(out, kShortcutPrefix, sizeof kShortcutPrefix);
    out[++out[0]] = item.cmd;
}

// What the right of an item needs: the shortcut with its gap, or the arrow.
int16_t right_room(const OktMenuItemRecord& item)
{
    if (is_hierarchical(item))
        return kArrowRoom;
    uint8_t shortcut[16];
    shortcut_text(item, shortcut);
    return shortcut[0] ? int16_t(kShortcutGap + OktStringWidth(shortcut)) : int16_t(0);
}

// Width and height of the menu's frame, and each item's height.
struct MenuSize {
    int32_t width = 0, height = 0;
    std::vector<int16_t> heights;
};

MenuSize measure_menu(const OktMenuContents& c)
{
    MenuSize size;
    use_menu_font(c, 0);
    OktFontInfo font;
    OktGetFontInfo(&font);
    int32_t inner = 0;
    for (const OktMenuItemRecord& item : c.items) {
        const int16_t height = item_height(item, font);
        size.heights.push_back(height);
        size.height += height;
        const int16_t right = right_room(item);
        use_menu_font(c, item.style);
        const int16_t nameWidth = is_separator(item) ? int16_t(0) : OktStringWidth(item.name);
        use_menu_font(c, 0);
        inner = std::max<int32_t>(inner, kMarkColumn + nameWidth + right + kRightPad);
    }
    size.width = inner + 2 * kFrame;
    size.height += 2 * kFrame;
    return size;
}

int16_t to_int16(int32_t v)
{
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// Moves the frame to keep it and its shadow on the screen and below
// `minTop`, cutting its height when the screen is too short.
OktRect keep_on_screen(int32_t top, int32_t left, int32_t width, int32_t height, int16_t minTop)
{
    const OktRect screen = OktScreenBounds();
    width = std::min<int32_t>(width, screen.right - screen.left - kShadow);
    height = std::min<int32_t>(height, screen.bottom - minTop - kShadow);
    left = std::clamp<int32_t>(left, screen.left, screen.right - kShadow - width);
    top = std::clamp<int32_t>(top, minTop, screen.bottom - kShadow - height);
    return OktRect{to_int16(top), to_int16(left), to_int16(top + height), to_int16(left + width)};
}

OktRect inside_of(const OktRect& frame)
{
    return OktRect{int16_t(frame.top + kFrame), int16_t(frame.left + kFrame), int16_t(frame.bottom - kFrame),
                   int16_t(frame.right - kFrame)};
}

int32_t content_height(const MenuBox& box)
{
    int32_t sum = 0;
    for (const int16_t h : box.heights)
        sum += h;
    return sum;
}

// Whether the screen cut the menu, so that it scrolls between two strips.
bool is_cut(const MenuBox& box)
{
    const OktRect inside = inside_of(box.frame);
    return content_height(box) > inside.bottom - inside.top;
}

// Where the items show: the inside, less the two strips of a cut menu.
OktRect item_area(const MenuBox& box)
{
    OktRect area = inside_of(box.frame);
    if (is_cut(box)) {
        area.top = int16_t(area.top + kScrollStrip);
        area.bottom = int16_t(std::max<int32_t>(area.top, area.bottom - kScrollStrip));
    }
    return area;
}

int32_t max_scroll(const MenuBox& box)
{
    const OktRect area = item_area(box);
    return is_cut(box) ? std::max<int32_t>(0, content_height(box) - (area.bottom - area.top)) : 0;
}

// The items' rectangles in the item area, scrolled and cut to it (an item
// out of sight has an empty rectangle).
void lay_items(MenuBox& box)
{
    const OktRect area = item_area(box);
    box.items.clear();
    int32_t top = area.top - box.scroll;
    for (const int16_t h : box.heights) {
        OktRect r{to_int16(top), area.left, to_int16(top + h), area.right};
        if (!OktSectRect(&r, &area, &r))
            r = OktRect{};
        box.items.push_back(r);
        top += h;
    }
}

OktRect scroll_strip(const MenuBox& box, int direction)
{
    const OktRect inside = inside_of(box.frame);
    return direction < 0
               ? OktRect{inside.top, inside.left, int16_t(inside.top + kScrollStrip), inside.right}
               : OktRect{int16_t(inside.bottom - kScrollStrip), inside.left, inside.bottom, inside.right};
}

// A strip with a small triangle when the items can move that way.
void draw_scroll_strip(const MenuBox& box, int direction)
{
    const OktRect r = scroll_strip(box, direction);
    paint(r, kMenuColor);
    const bool more = direction < 0 ? box.scroll > 0 : box.scroll < max_scroll(box);
    if (!more)
        return;
    OktRGBForeColor(&kMenuTextColor);
    const int16_t mid = int16_t(r.left + (r.right - r.left) / 2);
    const int16_t apexV = direction < 0 ? int16_t(r.top + 3) : int16_t(r.bottom - 4);
    for (int16_t i = 0; i < 4; ++i) {
        const int16_t v = int16_t(apexV - direction * i);
        OktMoveTo(int16_t(mid - i), v);
        OktLineTo(int16_t(mid + i), v);
    }
}

// The top of item `item` (1-based) below the frame's top.
int32_t item_offset(const MenuSize& size, int16_t item)
{
    int32_t offset = kFrame;
    for (int16_t i = 1; i < item; ++i)
        offset += size.heights[size_t(i) - 1];
    return offset;
}

MenuBox place_menu(OktMenuHandle menu, const MenuSize& size, int32_t top, int32_t left, int16_t minTop)
{
    MenuBox box;
    box.menu = menu;
    box.frame = keep_on_screen(top, left, size.width, size.height, minTop);
    box.heights = size.heights;
    lay_items(box);
    return box;
}

bool shows_enabled(const OktMenuContents& c, const OktMenuItemRecord& item)
{
    return c.enabled && item.enabled && !is_separator(item);
}

// The tick of the check mark, in the mark column.
void draw_check(const OktRect& r)
{
    const int16_t x = int16_t(r.left + 5);
    const int16_t y = int16_t(r.top + (r.bottom - r.top - 7) / 2);
    OktPenSize(1, 2);
    OktMoveTo(x, int16_t(y + 3));
    OktLineTo(int16_t(x + 2), int16_t(y + 5));
    OktLineTo(int16_t(x + 7), y);
    OktPenNormal();
}

// A small triangle pointing right: the item opens a submenu.
void draw_arrow(const OktRect& r)
{
    const int16_t x = int16_t(r.right - kRightPad);
    const int16_t mid = int16_t(r.top + (r.bottom - r.top) / 2);
    for (int16_t i = 0; i < 4; ++i) {
        OktMoveTo(int16_t(x + i), int16_t(mid - 3 + i));
        OktLineTo(int16_t(x + i), int16_t(mid + 3 - i));
    }
}

} // namespace

MenuDrawing::MenuDrawing()
{
    OktGetPort(&saved_);
    OktSetPort(menu_port());
    OktInitPort(menu_port());
}

MenuDrawing::~MenuDrawing()
{
    OktSetPort(saved_);
}

ScreenSave::ScreenSave(const OktRect& global) : screen_(OktScreenPixels()), screenSize_(OktScreenSize())
{
    const OktRect screen = OktScreenBounds();
    if (!OktSectRect(&global, &screen, &rect_))
        return;
    const size_t width = size_t(rect_.right - rect_.left);
    pixels_.resize(width * size_t(rect_.bottom - rect_.top));
    const int32_t rowWords = OktScreenRowWords();
    for (int32_t v = rect_.top; v < rect_.bottom; ++v)
        std::memcpy(&pixels_[size_t(v - rect_.top) * width], screen_ + v * rowWords + rect_.left,
                    width * sizeof(uint32_t));
}

ScreenSave::~ScreenSave()
{
    restore();
}

ScreenSave::ScreenSave(ScreenSave&& other) noexcept
    : rect_(other.rect_), pixels_(std::move(other.pixels_)), screen_(other.screen_),
      screenSize_(other.screenSize_)
{
    other.drop();
}

ScreenSave& ScreenSave::operator=(ScreenSave&& other) noexcept
{
    if (this != &other) {
        restore();
        rect_ = other.rect_;
        pixels_ = std::move(other.pixels_);
        screen_ = other.screen_;
        screenSize_ = other.screenSize_;
        other.drop();
    }
    return *this;
}

bool ScreenSave::screen_unchanged() const
{
    return screen_ == OktScreenPixels() && screenSize_ == OktScreenSize();
}

void ScreenSave::drop()
{
    pixels_.clear();
    screen_ = nullptr;
}

void ScreenSave::restore()
{
    if (pixels_.empty() || !screen_unchanged())
        return;
    uint32_t* screen = OktScreenPixels();
    const size_t width = size_t(rect_.right - rect_.left);
    const int32_t rowWords = OktScreenRowWords();
    for (int32_t v = rect_.top; v < rect_.bottom; ++v)
        std::memcpy(screen + v * rowWords + rect_.left, &pixels_[size_t(v - rect_.top) * width],
                    width * sizeof(uint32_t));
    OktScreenInvalidate(rect_);
    drop();
}

MenuBox layout_menu(OktMenuHandle menu, OktPoint at, int16_t anchorItem, int16_t minTop)
{
    const OktMenuContents* c = menu_contents(menu);
    if (!c)
        return {};
    MenuDrawing drawing;
    const MenuSize size = measure_menu(*c);
    const bool anchored = anchorItem >= 1 && size_t(anchorItem) <= c->items.size();
    const int32_t top = at.v - (anchored ? item_offset(size, anchorItem) : kFrame);
    return place_menu(menu, size, top, at.h - kFrame, minTop);
}

MenuBox layout_submenu(OktMenuHandle menu, const MenuBox& parent, int16_t item)
{
    const OktMenuContents* c = menu_contents(menu);
    if (!c || item < 1 || size_t(item) > parent.items.size())
        return {};
    MenuDrawing drawing;
    const MenuSize size = measure_menu(*c);
    const OktRect& from = parent.items[size_t(item) - 1];
    int32_t left = parent.frame.right - kFrame;
    if (left + size.width + kShadow > OktScreenBounds().right)
        left = parent.frame.left + kFrame - size.width;
    return place_menu(menu, size, from.top - kFrame, left, OktGetMBarHeight());
}

OktRect menu_bounds(const MenuBox& box)
{
    return OktRect{box.frame.top, box.frame.left, int16_t(box.frame.bottom + kShadow),
                   int16_t(box.frame.right + kShadow)};
}

int menu_scroll_at(const MenuBox& box, OktPoint global)
{
    if (!is_cut(box))
        return 0;
    for (const int direction : {-1, 1}) {
        const OktRect strip = scroll_strip(box, direction);
        if (OktPtInRect(global, &strip))
            return direction;
    }
    return 0;
}

bool scroll_menu(MenuBox& box, int direction)
{
    // One step brings the next item out of sight wholly into sight.
    const OktRect area = item_area(box);
    int32_t step = 0, top = area.top - box.scroll;
    for (const int16_t h : box.heights) {
        if (direction < 0 && top < area.top)
            step = area.top - top; // the last such item is the nearest
        if (direction > 0 && top + h > area.bottom) {
            step = top + h - area.bottom;
            break;
        }
        top += h;
    }
    const int32_t next = std::clamp<int32_t>(box.scroll + direction * step, 0, max_scroll(box));
    if (next == box.scroll)
        return false;
    box.scroll = next;
    lay_items(box);
    draw_menu(box);
    return true;
}

int16_t menu_item_at(const MenuBox& box, OktPoint global)
{
    for (size_t i = 0; i < box.items.size(); ++i)
        if (OktPtInRect(global, &box.items[i]))
            return int16_t(i + 1);
    return 0;
}

void draw_menu(const MenuBox& box)
{
    MenuDrawing drawing;
    const OktRect& f = box.frame;
    paint(OktRect{int16_t(f.top + kShadow), f.right, int16_t(f.bottom + kShadow), int16_t(f.right + kShadow)},
          kMenuFrameColor);
    paint(OktRect{f.bottom, int16_t(f.left + kShadow), int16_t(f.bottom + kShadow), f.right},
          kMenuFrameColor);
    paint(f, kMenuColor);
    OktRGBForeColor(&kMenuFrameColor);
    OktFrameRect(&f);
    if (is_cut(box)) {
        draw_scroll_strip(box, -1);
        draw_scroll_strip(box, 1);
    }
    // Last: each item clips the port to itself.
    for (size_t i = 0; i < box.items.size(); ++i)
        draw_menu_item(box, int16_t(i + 1), box.hilited == int16_t(i + 1));
}

void draw_menu_item(const MenuBox& box, int16_t item, bool hilited)
{
    const OktMenuContents* c = menu_contents(box.menu);
    if (!c || item < 1 || size_t(item) > box.items.size() || size_t(item) > c->items.size())
        return;
    const OktRect& r = box.items[size_t(item) - 1];
    if (OktEmptyRect(&r))
        return;
    const OktMenuItemRecord& it = c->items[size_t(item) - 1];
    MenuDrawing drawing;
    OktClipRect(&r);
    paint(r, hilited ? kMenuHiliteColor : kMenuColor);
    if (is_separator(it)) {
        const int16_t v = int16_t(r.top + (r.bottom - r.top) / 2);
        paint(OktRect{v, int16_t(r.left + 1), int16_t(v + 1), int16_t(r.right - 1)}, kMenuDisabledColor);
        return;
    }
    const OktRGBColor& text = !shows_enabled(*c, it) ? kMenuDisabledColor
                              : hilited              ? kMenuHiliteTextColor
                                                     : kMenuTextColor;
    OktRGBForeColor(&text);
    use_menu_font(*c, 0);
    OktFontInfo font;
    OktGetFontInfo(&font);
    const auto baseline = int16_t(r.top + (r.bottom - r.top + font.ascent - font.descent) / 2);

    if (it.mark == kOktCheckMark && !is_hierarchical(it)) {
        draw_check(r);
    } else if (it.mark != kOktNoMark && !is_hierarchical(it)) {
        OktMoveTo(int16_t(r.left + 4), baseline);
        OktDrawChar(it.mark);
    }
    if (is_hierarchical(it)) {
        draw_arrow(r);
    } else {
        uint8_t shortcut[16];
        shortcut_text(it, shortcut);
        OktMoveTo(int16_t(r.right - kRightPad - OktStringWidth(shortcut)), baseline);
        OktDrawString(shortcut);
    }

    uint8_t name[256];
    std::memcpy(name, it.name, size_t(it.name[0]) + 1);
    const int16_t room = int16_t(r.right - r.left - kMarkColumn - right_room(it) - kRightPad);
    use_menu_font(*c, it.style);
    OktTruncString(std::max<int16_t>(room, 0), name, kOktTruncEnd);
    OktMoveTo(int16_t(r.left + kMarkColumn), baseline);
    OktDrawString(name);
}

} // namespace okt_menus_internal
