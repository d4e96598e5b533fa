// palettes/menu_bar_object.cpp: the palette menu bar.
#include "palettes/menu_bar_object.h"

#include <algorithm>
#include <cmath>

#include "palettes/palette_area_internal.h"
#include "palettes/palette_colors.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_drawing.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_records.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_startup.h"
#include "platform/okt_windows.h"
#include "raster/pixel_map_view.h"
#include "shell/dialog_numbers.h"
#include "shell/menu_routing.h"

namespace {

constexpr OktResType kMenuResType = OktFourCC("MENU");

// What the menu-tracking hook sees during one pop-up: the region the menu
// belongs to and the last pointer position (both global).
struct SlideTracking {
    OktRegion* region = nullptr;
    OktPoint last{};
    bool left_region = false;
};
// The hook receives nothing but a point, so its region and results have to live at file level.
// They serve one pop-up at a time.
SlideTracking g_slide;

bool slide_hook(OktPoint global)
{
    // TrackClick reads both results once the pop-up has returned: the flag tells it that the
    // pointer slid off, the point tells it which way.
    g_slide.last = global;
    g_slide.left_region = !OktPtInRgn(global, g_slide.region);
    return g_slide.left_region;
}

// The menu and the submenus its items open (command character 27, the
// submenu's id in the mark) in the palette menu font.
void set_menu_tree_font(OktMenuHandle menu)
{
    OktSetMenuFont(menu, kPaletteMenuFont, kPaletteMenuFontSize);
    const int16_t items = OktCountMenuItems(menu);
    // Items count from 1. Only submenus opened directly from this menu are reached; the loop does
    // not go into theirs.
    for (int16_t i = 1; i <= items; ++i)
        if (OktGetItemCmd(menu, i) == kOktHierarchicalItem)
            if (OktMenuHandle sub = OktGetMenuHandle(int16_t(OktGetItemMark(menu, i))))
                OktSetMenuFont(sub, kPaletteMenuFont, kPaletteMenuFontSize);
}

OktPoint to_global(OktPoint local)
{
    // The conversion goes by the current port, so the palette window must be set as the port
    // before this is called.
    OktLocalToGlobal(&local);
    return local;
}

} // namespace

menu_bar_object::menu_bar_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    margin = cursor.s16();
    spacing = cursor.s16();
    count = cursor.s16();
    // All five ids are read whatever the count says, because the payload has a fixed size of 28
    // bytes.
    for (int16_t& id : menu_ids)
        id = cursor.s16();
    color_a = cursor.u32();
    color_b = cursor.u32();
    font_id = cursor.s16();
    text_size = cursor.s16();
}

menu_bar_object::menu_bar_object(const PaletteLayerSource& source) : palette_obj(source)
{
    margin = 8;
    // The single menu gets the whole palette width as its slot. Without an owner the spacing is 0,
    // and TrackClick then takes no click.
    spacing = source.owner == nullptr ? 0 : source.owner->width;
    count = 1;
    color_a = 0x00FFFFFF;
    color_b = 0;
    font_id = -1;
    text_size = 9;
}

void menu_bar_object::WritePayload(PaletteWriteCursor& out) const
{
    out.s16(margin);
    out.s16(spacing);
    out.s16(count);
    for (int16_t id : menu_ids)
        out.s16(id);
    out.u32(color_a);
    out.u32(color_b);
    out.s16(font_id);
    out.s16(text_size);
}

int16_t menu_bar_object::MenuCount() const
{
    // A stored 0 gives 1 and a stored 9 gives 5. The count field itself is not corrected, so
    // WritePayload writes back what was read.
    return std::clamp<int16_t>(count, 1, kMaxMenus);
}

OktMenuHandle menu_bar_object::MenuAt(int16_t index) const
{
    if (index < 0 || index >= MenuCount())
        return nullptr;
    const int16_t id = menu_ids[index];
    if (OktMenuHandle installed = OktGetMenuHandle(id))
        return installed;
    // A menu of the bar's own: made once from its resource and left in the
    // list of pop-up menus, which owns it from then on.
    OktMenuHandle made = OktGetMenu(id);
    if (made != nullptr)
        OktInsertMenu(made, kOktHierMenu);
    return made;
}

int16_t menu_bar_object::TitleOffset(int16_t index) const
{
    if (index < 0 || index >= MenuCount())
        return 0;
    // Only the resource's name is wanted, so its data need not be loaded. Loading must be switched
    // on again straight after the lookup, before any return, or later resource calls would get
    // handles without data.
    OktSetResLoad(false);
    const OktHandle resource = OktGetResource(kMenuResType, menu_ids[index]);
    OktSetResLoad(true);
    if (resource == nullptr)
        return 0;
    uint8_t name[256] = {};
    OktGetResInfo(resource, nullptr, nullptr, name);
    double value = 0;
    // The range check off (minimum above maximum): no messages.
    if (!parse_real_in_range(name, &value, 1, 0) || !std::isfinite(value))
        return 0;
    // The value is held to the 16-bit range first, since converting a double outside it is
    // undefined. Fractions are cut toward zero: -2.7 becomes -2.
    return int16_t(std::clamp(value, -32768.0, 32767.0));
}

int16_t menu_bar_object::ShownMenuCount() const
{
    // Gaps still count: if only the first and third of three menus exist, the result is 3.
    for (int16_t i = MenuCount(); i > 0; --i)
        if (MenuAt(int16_t(i - 1)) != nullptr)
            return i;
    return 0;
}

void menu_bar_object::TitleExtent(int16_t l, int16_t shown, int16_t* x0, int16_t* x1) const
{
    // An offset below zero pulls the left edge along, one above zero does not; a next title with a
    // smaller offset shortens the right end. With left 0, margin 8, spacing 40, l = 1, b = -5 and
    // c = -9, x0 is 43 and x1 is 78. The last title has no neighbour and compares with itself.
    const int16_t b = TitleOffset(l);
    const int16_t c = l + 1 < shown ? TitleOffset(int16_t(l + 1)) : b;
    *x0 = int16_t(draw_rect.left + margin + l * spacing + std::min<int16_t>(b, 0));
    *x1 = int16_t(*x0 + spacing - 1 + (c < b ? c - b : 0));
}

int16_t menu_bar_object::TitleAt(int16_t h, int16_t shown) const
{
    if (shown <= 0 || spacing <= 0)
        return -1;
    // Equal slots give a first guess, and the real extent then corrects it by one title at most.
    // With left 0, margin 8 and spacing 40, h = 45 guesses title 0; if the next title's offset is
    // -5, title 0 ends at 42, and 45 >= 44 moves on to title 1. The allowances of 4 and 2 pixels
    // match the column in TrackClick.
    int16_t l = int16_t(std::clamp((h - draw_rect.left - margin) / spacing, 0, shown - 1));
    int16_t x0 = 0;
    int16_t x1 = 0;
    TitleExtent(l, shown, &x0, &x1);
    if (h < x0 - 4 && l > 0)
        --l;
    else if (h >= x1 + 2 && l < shown - 1)
        ++l;
    return l;
}

bool menu_bar_object::Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass)
{
    OktRect meet{};
    if (pass != kPassOffscreen || !OktSectRect(&draw_rect, &clip, &meet))
        return false;
    draw_tab_label(offscreen, clip, draw_rect, kPaletteMenuColor);
    const OktRect bottom_row{int16_t(draw_rect.bottom - 1), draw_rect.left, draw_rect.bottom,
                             draw_rect.right};
    const uint32_t text_color = kPaletteMenuTextColor;
    // The bottom pixel row is painted over the background as a line in the text colour.
    draw_tab_label(offscreen, clip, bottom_row, text_color);
    PixelMapView view;
    pixmap_view(offscreen, &view);
    for (int16_t i = 0; i < MenuCount(); ++i) {
        OktMenuHandle menu = MenuAt(i);
        if (menu == nullptr)
            continue; // the next title still moves on by one spacing
        uint8_t title[256] = {};
        OktGetMenuTitle(menu, title);
        char ztitle[257] = {};
        pstr_to_cstr(title, ztitle);
        const int32_t x = draw_rect.left + margin + i * spacing + TitleOffset(i);
        // The off-screen picture begins at the clip's corner, so window coordinates lose clip.left
        // and clip.top. A title at x = 91 under a clip starting at 50 is drawn at 41. The baseline
        // lies 4 pixels above the bar's bottom.
        FixedPoint pen{(x - clip.left) * kFixedOne, (draw_rect.bottom - 4 - clip.top) * kFixedOne};
        draw_palette_text(view, g_interface_font, ztitle, kPaletteTextSize, &pen, text_color,
                          kMenuTextCoverage, 0, false);
    }
    return true;
}

bool menu_bar_object::TrackClick(const OktEventRecord& event)
{
    OktWindowRecord* window = OwnerWindow();
    if (window == nullptr)
        return false;
    OktSetPort(window);
    // Pending updates are drawn first, because the highlight below inverts whatever pixels are on
    // the screen.
    if (window->updateRgn != nullptr && !OktEmptyRgn(window->updateRgn)) {
        OktRect pending{};
        OktGetRegionBounds(window->updateRgn, &pending);
        draw_palette_objects(owner, &pending, 0);
    }
    const int16_t shown = ShownMenuCount();
    if (shown == 0 || spacing <= 0)
        return false; // nothing to pull down, or no way to tell the titles apart
    palette_object_send_command();
    OktPoint click = event.where;
    OktGlobalToLocal(&click);
    int16_t l = TitleAt(click.h, shown);

    OktRect screen{};
    OktGetRegionBounds(OktGetGrayRgn(), &screen);
    OktRegion* column = OktNewRgn();
    OktRegion* below = OktNewRgn();
    g_slide.region = OktNewRgn();
    const OktPoint bar_bottom_left = to_global(OktPoint{draw_rect.bottom, draw_rect.left});
    // A slide's direction is judged against this position: first the click, later the middle of
    // the title last moved to.
    int32_t reference = click.h;
    OktRect highlight{};
    for (;;) {
        OktMenuHandle menu = MenuAt(l);
        if (menu == nullptr)
            break;
        uint8_t title[256] = {};
        OktGetMenuTitle(menu, title);
        // Every title but the last is cut to its slot, so its highlight does not run into the
        // neighbour. The width is measured again afterwards.
        if (l < shown - 1 && palette_text_width(title) >= spacing - 2)
            shorten_palette_text(title, int16_t(spacing - 2));
        const int16_t w = palette_text_width(title);
        const int16_t x = int16_t(draw_rect.left + margin + l * spacing + TitleOffset(l));
        highlight = OktRect{draw_rect.top, int16_t(x - 2), int16_t(draw_rect.bottom - 1), int16_t(x + w + 2)};
        OktInvertRect(&highlight);

        int16_t x0 = 0;
        int16_t x1 = 0;
        TitleExtent(l, shown, &x0, &x1);
        // The first and last columns reach to the screen's edges, so going past either end of the
        // bar does not count as leaving the title.
        const int16_t col_left = l == 0 ? screen.left : to_global(OktPoint{0, int16_t(x0 - 4)}).h;
        const int16_t col_right = l == shown - 1 ? screen.right : to_global(OktPoint{0, int16_t(x1 + 2)}).h;
        // The column covers the bar and all above it, and the second region everything below the
        // bar, so the pointer can roam the open menu freely. They overlap by one row, which leaves
        // no gap between them.
        OktSetRectRgn(column, col_left, int16_t(screen.top - 1), col_right, int16_t(bar_bottom_left.v + 1));
        OktSetRectRgn(below, screen.left, bar_bottom_left.v, screen.right, screen.bottom);
        OktUnionRgn(column, below, g_slide.region);
        g_slide.left_region = false;
        // The hook is installed for this one pop-up and removed as soon as it returns, since the
        // region it tests is disposed at the end.
        OktSetParameter(kOktMenuTrackingGroup, kOktMenuTrackingId, reinterpret_cast<intptr_t>(&slide_hook));
        set_menu_tree_font(menu);
        const OktPoint at = to_global(OktPoint{draw_rect.bottom, int16_t(x - 2 + 1)});
        const int32_t choice = OktPopUpMenuSelect(menu, at.v, at.h, 1);
        OktSetParameter(kOktMenuTrackingGroup, kOktMenuTrackingId, 0);
        OktSetPort(window);

        if (g_slide.left_region) {
            const OktPoint last = OktGlobalToLocalIn(window, g_slide.last);
            // With the reference at 68, a pointer at 50 goes to the title before and one at 90 to
            // the title after. Each slide moves by one title, and any choice from the menu that
            // was left is ignored.
            const int16_t next = int16_t(last.h < reference ? l - 1 : l + 1);
            if (next < 0 || next >= shown || MenuAt(next) == nullptr)
                break;
            // A second inversion restores the old title before the loop highlights the next one.
            OktInvertRect(&highlight);
            l = next;
            // The middle of the new slot can lie beyond a narrow bar, so it is held inside: 68
            // becomes 58 when the bar's right edge is at 60.
            reference = std::clamp<int32_t>(draw_rect.left + margin + l * spacing + spacing / 2,
                                            draw_rect.left - 1, draw_rect.right - 2);
            continue;
        }
        if (choice != 0) {
            // In capture mode the choice is only stored and no command runs. A choice of 0 leaves
            // the stored one untouched.
            if (menu_capture_mode)
                captured_menu_choice = uint32_t(choice);
            else
                menu_command_router(uint32_t(choice), event.modifiers, this);
        }
        break;
    }
    // The loop is left only through its breaks, so the three regions, reused for each title, are
    // disposed here exactly once.
    OktDisposeRgn(column);
    OktDisposeRgn(below);
    OktDisposeRgn(g_slide.region);
    g_slide.region = nullptr;
    OktSetPort(window);
    // The last title is still inverted at this point; invalidating its rectangle has it redrawn
    // normally. If no menu was opened, the rectangle is empty.
    OktInvalRect(&highlight);
    return true;
}
