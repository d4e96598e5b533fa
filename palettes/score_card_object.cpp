// palettes/score_card_object.cpp: the palette card.
#include "palettes/score_card_object.h"

#include "palettes/custom_palettes.h"
#include "palettes/floating_palette.h"
#include "palettes/floating_palette_internal.h"
#include "palettes/palette_area_internal.h"
#include "palettes/palette_colors.h"
#include "palettes/palette_drawing.h"
#include "palettes/palette_layout_services.h"
#include "palettes/palette_records.h"
#include "palettes/palette_table.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_theme.h"
#include "platform/okt_windows.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/label_drawing.h"
#include "shell/loop_services.h"
#include "shell/menu_routing.h"
#include "toolkit/system_services.h"

namespace {

constexpr uint32_t kPressedTriangle = 0x00FF00;
constexpr uint32_t kTitleColor = 0x000000;
constexpr int16_t kTitleSizeKind = 1;
// Twelve points as a 16.16 fixed number.
constexpr OktFixed kTitleHitSize = 12 << 16;
// Palette numbers with a part in the click rules.
constexpr int16_t kMainPalette = 1;
constexpr int16_t kNotePalette = 30;
constexpr int16_t kPluginCardPalette = 31;
constexpr int16_t kAlwaysPaintPalette = 33;

// The title's width for clicks: in the interface font at 12 points, or,
// while that outline font is missing, as the strip's label text shows it.
int16_t title_hit_width_of(const uint8_t* title)
{
    if (g_interface_font == nullptr)
        return measure_label_text(title, kTitleSizeKind).width;
    // The measured width is 16.16 fixed; adding half a unit before the shift rounds it to the
    // nearest pixel, so 45.5 becomes 46.
    return int16_t((measure_palette_text(g_interface_font, title, kTitleHitSize) + 0x8000) >> 16);
}

constexpr uint32_t card_flags_from(uint32_t given)
{
    // Bits 8 to 15 of the given flags are cleared before the three anchors are set, so a caller's
    // own choice in those bits does not survive.
    return (given & 0xFFFF00FFu) | kObjAnchorTopStays | kObjAnchorRightFollows | kObjAnchorLeftStays;
}

OktRect card_rect(int top, int left, int bottom, int right)
{
    return OktRect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

void card_stroke(int h0, int v0, int h1, int v1)
{
    OktMoveTo(int16_t(h0), int16_t(v0));
    OktLineTo(int16_t(h1), int16_t(v1));
}

bool card_hit(OktPoint point, const OktRect& rect)
{
    return OktPtInRect(point, &rect);
}

} // namespace

score_card_object::score_card_object(int16_t card_id, uint32_t card_flags, PaletteRecord* card_owner,
                                     const OktRect& strip, const uint8_t* title, int16_t value,
                                     const uint8_t* card_state_name)
    : palette_obj(card_id, kScoreCardObject, card_flags_from(card_flags), card_owner, nullptr, &strip, title),
      construction_value(value)
{
    // The name has to be in place before BindState, which binds the card under state_name.
    if (card_state_name != nullptr)
        pstr_copy_to_str63(state_name, card_state_name);
    BindState(true);
}

score_card_object::~score_card_object()
{
    // Each child is unbound and unlinked while it still exists, then deleted. The walk must
    // already hold the next node when the callback runs.
    for_each_in_added_order<palette_obj>(children, [](palette_obj* child) {
        child->BindState(false);
        child->unlink();
        delete child;
    });
}

void score_card_object::AddChild(palette_obj* child)
{
    child->container = this;
    children.insert_first(child);
}

// A card bound to a state record sits in that record's list, otherwise in its owner's. With
// neither there is no list, and the result is null.
TQueue* score_card_object::HoldingList() const
{
    if (state_record != nullptr)
        return &state_record->objects;
    return owner != nullptr ? &owner->objects : nullptr;
}

// Shifts the cards added after this one in the same list, which makes or closes the gap for its
// content. Objects of other types stay put, and a card not linked into a list moves nothing.
void score_card_object::MoveFollowingCards(int16_t dv)
{
    const TQueue* list = HoldingList();
    if (list == nullptr || !linked())
        return;
    for (TQueue* node = newer(list); node != nullptr; node = node->newer(list)) {
        auto* object = static_cast<palette_obj*>(node);
        if (object->type == kScoreCardObject)
            object->MoveRectsBy(0, dv);
    }
}

// State 0 shows a child, any other value hides it. Children marked kChildKeeps are left out and
// keep both their state and their visibility. SetVisible is needed besides the state because a
// child such as a scroll bar has a platform control of its own to show or hide.
void score_card_object::MarkChildren(int16_t child_state)
{
    for_each_in_added_order<palette_obj>(children, [child_state](palette_obj* child) {
        if (child->state == kChildKeeps)
            return;
        child->state = child_state;
        child->SetVisible(child_state == 0);
    });
}

void score_card_object::MoveAndMarkChildren(int16_t dv, int16_t child_state)
{
    for_each_in_added_order<palette_obj>(children, [dv](palette_obj* child) { child->MoveRectsBy(0, dv); });
    MarkChildren(child_state);
}

// bounds stays the title strip; only draw_rect and extra_hit_rect take in the content. For a strip
// from 100 to 116 and a content height of 80, the content spans 116 to 196 and draw_rect 100 to
// 196.
void score_card_object::Open(bool redraw)
{
    if (!collapsed)
        return;
    collapsed = 0;
    MoveFollowingCards(content_height);
    extra_hit_rect = card_rect(bounds.bottom, bounds.left, bounds.bottom + content_height, bounds.right);
    draw_rect = card_rect(bounds.top, bounds.left, bounds.bottom + content_height, bounds.right);
    // While the card is folded, its children's vertical positions count from the strip's bottom.
    // Adding the present bottom puts them back in the window, even if the strip has moved since: a
    // child at 4 goes to 120 when the bottom is 116.
    MoveAndMarkChildren(bounds.bottom, 0);
    if (redraw)
        RefreshAfterFold();
}

void score_card_object::Close(bool redraw)
{
    if (collapsed)
        return;
    collapsed = 1;
    MoveFollowingCards(int16_t(-content_height));
    draw_rect = bounds;
    extra_hit_rect = OktRect{};
    // The reverse of the step in Open: taking off the strip's bottom leaves vertical positions
    // relative to it. Both must use the same bounds.bottom rule, or children drift with each fold.
    MoveAndMarkChildren(int16_t(-bounds.bottom), kChildHidden);
    if (redraw)
        RefreshAfterFold();
}

// Call this after the card's rectangles and the following cards have moved, since both the refit
// and the invalidated area depend on the new layout.
void score_card_object::RefreshAfterFold()
{
    refit_floating_palette(card_palette(*this), this, false);
    OktWindowRecord* window = OwnerWindow();
    if (window == nullptr)
        return;
    // Read after the refit, so the comparison uses the port size the refit left behind.
    const OktRect port = window->portRect;
    if (draw_rect.bottom >= port.bottom)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(window);
    // The area starts at this card's top and reaches the port's bottom, because the cards below
    // have moved as well. The caller's port is put back afterwards.
    const OktRect below = card_rect(bounds.top, port.left, port.bottom, port.right);
    OktInvalRect(&below);
    OktSetPort(saved);
}

// Leaves collapsed alone, so Show can bring the card back open or folded as it was. The menu check
// is updated even when no redraw is asked for.
void score_card_object::Hide(bool redraw)
{
    if (!shown)
        return;
    MarkChildren(kChildHidden);
    state = 1;
    shown = 0;
    if (redraw) {
        refit_floating_palette(card_palette(*this), nullptr, false);
        // The whole port is redrawn rather than the card alone; without a window the card's own
        // rectangle stands in.
        redraw_owner_rect(*this, OwnerWindow() ? OwnerWindow()->portRect : draw_rect, false);
    }
    update_palette_menu_check(palette_number);
}

void score_card_object::Show(bool redraw)
{
    if (shown)
        return;
    // Children of a collapsed card stay folded away.
    if (!collapsed)
        MarkChildren(0);
    state = 0;
    shown = 1;
    if (redraw) {
        refit_floating_palette(card_palette(*this), nullptr, false);
        redraw_owner_rect(*this, OwnerWindow() ? OwnerWindow()->portRect : draw_rect, false);
    }
    update_palette_menu_check(palette_number);
}

// Places the children from left to right in cells of kCell, in the order they were added. A child
// with a custom cell jumps to that column and row, and the children after it flow on from there.
void score_card_object::LayOut()
{
    OktRect content = card_rect(bounds.bottom, bounds.left, bounds.bottom + content_height, bounds.right);
    // A folded card keeps vertical child positions relative to the strip's bottom, so the layout
    // then starts from zero instead of the window position.
    if (collapsed)
        OktOffsetRect(&content, int16_t(-content.left), int16_t(-content.top));
    const int32_t first_x = content.left + kCellMargin;
    int32_t x = first_x;
    int32_t y = content.top + kCellMargin;
    for_each_in_added_order<palette_obj>(children, [&](palette_obj* child) {
        const int32_t w = child->bounds.right - child->bounds.left;
        const int32_t h = child->bounds.bottom - child->bounds.top;
        // Rounds the width up to whole cells: if kCell were 30, a child 31 wide would span 60.
        const int32_t span = (w + kCell - 1) / kCell * kCell;
        int16_t column = 0;
        int16_t row = 0;
        if (custom_palette_cell(child, &column, &row)) {
            x = first_x + column * kCell;
            y = content.top + kCellMargin + row * kCell;
        } else if (x + span > content.right - kCellMargin) {
            x = first_x;
            y += kCell;
        }
        // Centers the child across its span, and down the cell if it is lower than one cell. With
        // a cell of 30, a child of 24 by 20 lands 3 right and 5 down; a taller child starts at the
        // cell's top.
        const int32_t left = x + (span - w) / 2;
        const int32_t top = y + (h < kCell ? (kCell - h) / 2 : 0);
        child->MoveRectsBy(int16_t(left - child->bounds.left), int16_t(top - child->bounds.top));
        x += span;
    });
}

// The height change goes to the content as well as to the base rectangles, and each child gets the
// same change. A relayout comes last because it works from the children's new sizes.
void score_card_object::Resize(int16_t dh, int16_t dv)
{
    palette_obj::Resize(dh, dv);
    content_height = int16_t(content_height + dv);
    extra_hit_rect.right = int16_t(extra_hit_rect.right + dh);
    extra_hit_rect.bottom = int16_t(extra_hit_rect.bottom + dv);
    for_each_in_added_order<palette_obj>(children, [dh, dv](palette_obj* child) { child->Resize(dh, dv); });
    if (flags & kObjCardRelayout)
        LayOut();
}

void score_card_object::MoveContentBy(int16_t dh, int16_t dv)
{
    // Folded children are placed relative to the strip, and Open adds the strip's position then,
    // so moving them here would count the move twice.
    if (collapsed)
        return;
    for_each_in_added_order<palette_obj>(children,
                                         [dh, dv](palette_obj* child) { child->MoveRectsBy(dh, dv); });
}

// Paints the whole strip once any part of it meets the clip; the clip only decides whether to
// draw. The window is left as the current port.
void score_card_object::DrawStrip(const OktRect& clip)
{
    OktWindowRecord* window = OwnerWindow();
    if (window == nullptr)
        return;
    OktSetPort(window);
    const bool themed = OktIsThemeActive();
    uint32_t background = 0;
    uint32_t light_edge = kPaletteButtonHighlightColor;
    if (collapsed) {
        background = themed ? kPaletteMenuBarColor : kPaletteMenuColor;
    } else if (themed) {
        background = kPaletteButtonShadowColor;
        light_edge = kPalette3DLightColor;
    } else {
        background = kPaletteInactiveCaptionColor;
    }
    const uint32_t dark = kPaletteDarkShadowColor;
    const OktRect& b = bounds;
    OktRect meet{};
    if (!OktSectRect(&b, &clip, &meet))
        return;
    set_fore_color_rgb(background);
    OktPaintRect(&b);
    set_fore_color_rgb(dark);
    card_stroke(b.left, b.bottom - 1, b.right - 1, b.bottom - 1);
    set_fore_color_rgb(light_edge);
    card_stroke(b.left, b.top, b.right - 1, b.top);

    // The open state shifts the triangle down by 2 and widens it to the left by 2, keeping its
    // height.
    const int s = collapsed ? 0 : 2;
    set_fore_color_rgb(title_pressed ? kPressedTriangle : dark);
    const OktRect triangle = card_rect(b.top + s + 3, b.left + 5 - s, b.bottom + s - 4, b.left + 15);
    draw_score_card_entry(triangle, collapsed ? kScoreCardRight : kScoreCardDown);
    set_fore_color_rgb(dark);
    if (menu != nullptr) {
        const OktRect arrow = card_rect(b.top + 4, b.right - 12, b.bottom - 5, b.right - 2);
        draw_score_card_entry(arrow, kScoreCardRight);
    }
    // The close box, with two crossing strokes inside. Its left edge also limits the title, which
    // ends 5 pixels before it.
    const OktRect box = card_rect(b.top + 3, b.right - 29, b.bottom - 3, b.right - 18);
    OktFrameRect(&box);
    card_stroke(box.left + 2, box.top + 2, box.right - 3, box.bottom - 3);
    card_stroke(box.right - 3, box.top + 2, box.left + 2, box.bottom - 3);
    const OktRect title_rect = card_rect(b.top + 2, b.left + 15, b.bottom - 3, box.left - 5);
    // The drawn width is kept for GetCursor, which uses it to find where the title ends.
    title_width = draw_label_text_color(name, title_rect, kTitleSizeKind, kLabelAlignLeft, kTitleColor).width;
}

// The strip and the closing line are painted in the window pass alone; other passes go to the open
// card's children. The result says whether anything was drawn in this pass.
bool score_card_object::Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass)
{
    OktRect meet{};
    if (!shown || !OktSectRect(&draw_rect, &clip, &meet))
        return false;
    if (pass == kPassWindow)
        DrawStrip(clip);
    if (collapsed)
        return pass == kPassWindow;
    bool drew = false;
    for_each_in_added_order<palette_obj>(children, [&](palette_obj* child) {
        if (child->state == 0)
            drew = child->Draw(offscreen, clip, pass) || drew;
    });
    if (pass != kPassWindow)
        return drew;
    set_fore_color_rgb(kPaletteDarkShadowColor);
    card_stroke(draw_rect.left, draw_rect.bottom - 1, draw_rect.right - 1, draw_rect.bottom - 1);
    return true;
}

// The strip answers for the card itself. Below it, the first child from the front that reports a
// hit wins; the walk cannot stop early, so later children are skipped by the null test.
palette_obj* score_card_object::FindObjectAt(OktPoint point)
{
    if (card_hit(point, bounds))
        return this;
    if (collapsed)
        return nullptr;
    palette_obj* found = nullptr;
    for_each_front_to_back<palette_obj>(children, [&](palette_obj* child) {
        if (found == nullptr)
            found = child->FindObjectAt(point);
    });
    return found;
}

// Follows the mouse until the button is released and returns whether that happened inside the
// area. The pressed look is redrawn only when the mouse crosses the edge, and is cleared before
// returning.
bool score_card_object::TrackDisclosure(const OktRect& area)
{
    OktWindowRecord* window = OwnerWindow();
    title_pressed = 1;
    draw_palette_objects(owner, &area, 0);
    OktPoint point{};
    int16_t kind = 0;
    bool inside = true;
    do {
        wait_mouse_move_or_up(window, &point, &kind);
        const bool now = card_hit(point, area);
        if (now != inside) {
            inside = now;
            title_pressed = inside ? 1 : 0;
            draw_palette_objects(owner, &area, 0);
        }
    } while (kind != kTrackMouseUp);
    if (title_pressed) {
        title_pressed = 0;
        draw_palette_objects(owner, &area, 0);
    }
    return inside;
}

// Needs a menu and the window as current port, since the position is converted from local
// coordinates; TrackClick sees to the menu. In capture mode the choice is recorded and still
// routed.
void score_card_object::PopUpMenu(const OktEventRecord& event)
{
    OktSetMenuFont(menu, kPaletteMenuFont, kPaletteMenuFontSize);
    OktPoint at{int16_t(bounds.top + 1), bounds.right};
    OktLocalToGlobal(&at);
    const int32_t choice = OktPopUpMenuSelect(menu, at.v, at.h, 0);
    if (choice == 0)
        return;
    if (menu_capture_mode)
        captured_menu_choice = uint32_t(choice);
    menu_command_router(uint32_t(choice), event.modifiers, this);
}

// Offers the click to the open card's children first, then sorts a click on the strip into its
// parts. True means the click is used up, even where nothing was done with it, such as when
// painting is not allowed.
bool score_card_object::TrackClick(const OktEventRecord& event)
{
    if (!shown)
        return false;
    if (plugin_dialog_mode && (palette_number == kNotePalette || palette_number == kPluginCardPalette))
        return true;
    OktWindowRecord* window = OwnerWindow();
    if (window != nullptr)
        OktSetPort(window);
    OktPoint point = event.where;
    OktGlobalToLocal(&point);
    if (!collapsed) {
        bool handled = false;
        for_each_front_to_back<palette_obj>(children, [&](palette_obj* child) {
            // Once a child has handled the click, the rest are passed over. A child that returns
            // false lets the next one try.
            if (!handled && (child->flags & kObjClickable) && child->HitTest(point))
                handled = child->TrackClick(event);
        });
        if (handled)
            return true;
    }
    palette_object_send_command();
    if (!card_hit(point, bounds))
        return false;
    const bool may_paint = net_painting_allowed() || palette_number == kAlwaysPaintPalette;
    if (!may_paint || (plugin_dialog_mode && palette_number == kMainPalette))
        return true;

    const OktRect& b = bounds;
    const bool shift = (event.modifiers & kOktShiftKey) != 0;
    // These areas overlap: the title area also covers the disclosure's 15 pixels, so the
    // disclosure has to be tested first. On a strip 16 high, the close box runs from right - 32 to
    // right - 18.
    const OktRect disclosure = card_rect(b.top, b.left, b.bottom - 1, b.left + 15);
    const int16_t title_hit_width = title_hit_width_of(name);
    const OktRect title = card_rect(b.top, b.left, b.bottom - 1, b.left + 15 + title_hit_width);
    const OktRect menu_area = card_rect(b.top + 1, b.right - 12, b.bottom - 1, b.right - 1);
    const OktRect close_box =
        card_rect(b.top + 1, b.right - 16 - (b.bottom - b.top), b.bottom - 1, b.right - 18);
    if (card_hit(point, disclosure)) {
        if (!TrackDisclosure(disclosure))
            return true;
        // Taken before the toggle, because Open and Close change collapsed and the shift step
        // still needs the old state.
        const bool open = collapsed != 0;
        if (open)
            Open(true);
        else
            Close(true);
        if (shift && open)
            open_all_palette_cards(card_palette(*this));
        else if (shift)
            close_all_palette_cards(card_palette(*this));
    } else if (card_hit(point, title)) {
        if (collapsed) {
            Open(true);
            open_only_palette_card(card_palette(*this), this);
        } else {
            Close(true);
            redraw_owner_rect(*this, bounds, true);
        }
    } else if (menu != nullptr && card_hit(point, menu_area)) {
        PopUpMenu(event);
    } else if (card_hit(point, close_box)) {
        Hide(true);
    } else {
        drag_palette_card(card_palette(*this), this, event);
    }
    return true;
}

const OktCursor* score_card_object::GetCursor(const OktEventRecord& event)
{
    OktPoint point = event.where;
    OktGlobalToLocal(&point);
    if (card_hit(point, bounds)) {
        // The part between title and close box gets the move cursor. With left 0, a title width of
        // 50 and right 200, that is 66 up to but not including 170.
        const bool move_part = point.h >= bounds.left + title_width + 16 && point.h < bounds.right - 30;
        return move_part ? card_move_cursor() : card_strip_cursor();
    }
    if (collapsed)
        return nullptr;
    const OktCursor* cursor = nullptr;
    for_each_in_added_order<palette_obj>(children, [&](palette_obj* child) {
        if (cursor == nullptr)
            cursor = child->GetCursor(event);
    });
    return cursor;
}

int16_t score_card_object::GetIndexValue()
{
    // Rounds the 16.16 value to the nearest whole number, halves upward: 2.5 gives 3 and -2.5
    // gives -2.
    return int16_t((value_ + 0x8000) >> 16);
}

void score_card_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}

// Covers the strip only, and does nothing for a card without an owner or outside the current
// state.
void score_card_object::Redraw(bool mode)
{
    if (owner != nullptr && InCurrentState())
        redraw_owner_rect(*this, bounds, mode);
}

void score_card_object::SetEnabled(bool enabled, bool mode)
{
    if (store_disabled(disabled, enabled))
        Redraw(mode);
}

// The passed value is not stored; the call amounts to a redraw of the strip. SetFixedValue does
// the same.
void score_card_object::SetIndexValue(int16_t /*value*/, bool mode)
{
    Redraw(mode);
}

void score_card_object::SetFixedValue(OktFixed /*value*/, bool mode)
{
    Redraw(mode);
}
