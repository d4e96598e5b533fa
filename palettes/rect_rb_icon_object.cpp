/*
 * Draws and tracks the icons of a radio group, some of which share one place as a switch group.
 * Reading an icon from a cursor links it to the group records that hold its id, and those records
 * carry the selection that the icons share. A press is followed until it is released or held long
 * enough to open the flyout. A release inside then selects the icon and sends the group's command,
 * or runs the double-click procedure. The time and place of the last release are shared by the
 * icons, so they must be read before a new release overwrites them.
 */
#include "palettes/rect_rb_icon_object.h"

#include <cstdlib>

#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_picture.h"
#include "palettes/palette_records.h"
#include "platform/okt_colors.h"
#include "platform/okt_events.h"
#include "platform/okt_pen.h"
#include "platform/okt_theme.h"
#include "platform/okt_time.h"
#include "script/palette_callbacks.h"
#include "script/state_binding.h"
#include "script/state_radio_groups.h"
#include "shell/alpha_blit.h"
#include "shell/toolbox.h"

namespace {

constexpr uint32_t kIconDoubleClickTicks = 15;
constexpr int kIconDoubleClickSlop = 3;
// The written value of the word at offset 10, which is never read.
constexpr int16_t kIconUnreadWord = -1;
// The switch-group mark in the bottom-right corner.
constexpr OktRGBColor kIconTriangleColor{0x2222, 0x2222, 0x2222};
constexpr OktRGBColor kIconPenBlack{0, 0, 0};

bool is_icon_double_click(const OktEventRecord& event)
{
    // From the last release to this press, both as the input stamped them:
    // however late a busy program takes two clicks, their gap stays what it
    // was. A release without a stamp is timed when it was handled, after a
    // press queued meanwhile: a negative gap is a double click too, not a
    // wrapped-around long one.
    const IconClick& last = last_icon_click();
    // A press stamped 1000 after a release stamped 1005 gives -5, which passes; unsigned it would
    // be a huge gap and fail. An offset of 2 pixels on an axis passes and 3 does not.
    return int32_t(event.when - last.when) <= int32_t(kIconDoubleClickTicks) &&
           std::abs(event.where.h - last.where.h) < kIconDoubleClickSlop &&
           std::abs(event.where.v - last.where.v) < kIconDoubleClickSlop;
}

// With right and bottom both 20, the line runs from (16,16) to (18,16) to (17,17) and back. The
// pen colour is set back to black so later drawing in this port does not inherit the triangle's
// grey.
void draw_switch_triangle(const OktRect& b)
{
    OktRGBForeColor(&kIconTriangleColor);
    OktMoveTo(static_cast<int16_t>(b.right - 4), static_cast<int16_t>(b.bottom - 4));
    OktLineTo(static_cast<int16_t>(b.right - 2), static_cast<int16_t>(b.bottom - 4));
    OktLineTo(static_cast<int16_t>(b.right - 3), static_cast<int16_t>(b.bottom - 3));
    OktLineTo(static_cast<int16_t>(b.right - 4), static_cast<int16_t>(b.bottom - 4));
    OktRGBForeColor(&kIconPenBlack);
}

} // namespace

// One record serves the whole program, so a release on one icon and a quick press close by on its
// neighbour can also pair up. TrackClick writes to it through the reference.
IconClick& last_icon_click()
{
    static IconClick last;
    return last;
}

rect_rb_icon_object::rect_rb_icon_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    picture_id = cursor.s16();
    cursor.u8(); // reserved, written 0
    radio.selected = cursor.u8();
    radio.disabled = static_cast<int8_t>(cursor.u8());
    radio.pressed = cursor.u8();
    radio.index = cursor.s16();
    word_8 = cursor.s16();
    cursor.s16(); // written -1, never read
    cursor.counted(text, kButtonNameField);
    cursor.counted(state_name, kButtonNameField);
    picture.reset(fetch_palette_picture(kPalettePictureType, picture_id, owner));
    // Without a group list the icon stays unbound and without hot tracking, and TrackClick will
    // turn its clicks down.
    if (cursor.groups == nullptr)
        return;
    // An icon can be in both kinds of group, so the walk goes on after a match. The switch-group
    // branch returns early to keep such a group out of radio.group.
    for_each_in_added_order<RadioGroupRecord>(*cursor.groups, [this](RadioGroupRecord* g) {
        if (!g->holds_id(id))
            return;
        if ((g->group_flags & kGroupSwitch) != 0) {
            radio.switch_group = g;
            // The first member is the one shown at the start. For a switch group selected_index
            // holds an object id, which hidden_by_switch_group compares with the icon's own.
            if (id == g->first_member_id) {
                g->selected_member = this;
                g->selected_index = id;
            }
            return;
        }
        radio.group = g;
        // The stored selected flag decides which member the group record points to; if several are
        // set, the last one read wins.
        if (radio.selected != 0)
            g->selected_member = this;
        // Only the first member of a group is bound.
        if (id == g->first_member_id)
            BindState(true);
    });
    if (radio.group != nullptr || radio.switch_group != nullptr) {
        flags |= kObjHotTracking;
        corner = OktPoint{draw_rect.top, draw_rect.left};
    }
}

rect_rb_icon_object::rect_rb_icon_object(const PaletteLayerSource& source) : palette_obj(source)
{
    picture.reset(layer_picture(source, true));
    compiled_picture.take(picture.get());
    radio.group = source.group;
    if (radio.group != nullptr) {
        RadioGroupRecord& group = *radio.group;
        // The first icon to arrive sets the base id and later ones count from it: with a base of
        // 40, the icon with id 42 gets index 2. Icons must therefore be built in id order, or an
        // index would come out negative.
        if (group.first_member_id == -1)
            group.first_member_id = id;
        ++group.member_count;
        radio.index = int16_t(id - group.first_member_id);
    }
    corner = OktPoint{draw_rect.top, draw_rect.left};
}

rect_rb_icon_object::rect_rb_icon_object(int16_t object_id, PaletteRecord* palette,
                                         PaletteStateRecord* palette_state, const OktRect* rect,
                                         const uint8_t* label)
    : rect_rb_icon_object(object_id, kRectRbIconObject, palette, palette_state, rect, label)
{
}

// Takes the type as a parameter so that the derived icon can pass its own. No group is set, so
// TrackClick refuses clicks until radio.group is filled in.
rect_rb_icon_object::rect_rb_icon_object(int16_t object_id, int16_t object_type, PaletteRecord* palette,
                                         PaletteStateRecord* palette_state, const OktRect* rect,
                                         const uint8_t* label)
    : palette_obj(object_id, object_type, kObjClickable, palette, palette_state, rect, label)
{
}

// Mirrors the cursor constructor field by field, including the two fields it discards. The numbers
// take 12 bytes, which leaves 128 of the 140 for the two names.
void rect_rb_icon_object::WritePayload(PaletteWriteCursor& out) const
{
    out.s16(compiled_picture.id_for_writing(picture_id, name));
    out.u8(0);
    out.u8(radio.selected);
    out.u8(static_cast<uint8_t>(radio.disabled));
    out.u8(radio.pressed);
    out.s16(radio.index);
    out.s16(word_8);
    out.s16(kIconUnreadWord);
    out.counted(text, kButtonNameField);
    out.counted(state_name, kButtonNameField);
}

bool rect_rb_icon_object::hidden_by_switch_group() const
{
    return radio.switch_group != nullptr && radio.switch_group->selected_index != id;
}

bool rect_rb_icon_object::Draw(PixelMapHandle, const OktRect& clip, int16_t pass)
{
    // A negative disabled value hides the icon altogether; otherwise bit 0 picks the disabled face
    // below.
    if (pass != kPassWindow || !rects_meet(draw_rect, clip) || radio.disabled < 0 || hidden_by_switch_group())
        return false;
    if (picture.get() == nullptr)
        return false;
    set_button_port(*this);
    const int16_t state = face_theme_state((radio.disabled & 1) != 0, radio.pressed != 0, radio.selected != 0,
                                           hot_object() == this);
    OktDrawThemePart(kOktThemeToolBarClass, kOktThemeToolBarButtonPart, state, &bounds);
    AlphaBlit(button_port(*this), picture.get(), &bounds, &clip, false);
    // The mark is drawn last, or the picture could cover it.
    if (radio.switch_group != nullptr)
        draw_switch_triangle(bounds);
    return true;
}

bool rect_rb_icon_object::TrackClick(const OktEventRecord& event)
{
    palette_object_send_command();
    // Clicks are taken just for a group numbered -1. A null group has to be ruled out before its
    // number is read.
    if (radio.disabled != 0 || menu_capture_mode || hidden_by_switch_group() || radio.group == nullptr ||
        radio.group->group_number != -1)
        return false;
    // This has to be settled before tracking, because the coming release overwrites the record it
    // is compared with.
    const bool double_click = is_icon_double_click(event);
    set_button_port(*this);
    radio.pressed = 1;
    Redraw(true);
    OktPoint release{};
    if (track_icon_press(&release)) {
        // The release arrives in local coordinates, while the next press is compared in global
        // ones. It is recorded even when it falls outside the icon, but a flyout leaves the record
        // alone.
        OktPoint global = release;
        OktLocalToGlobal(&global);
        last_icon_click() = IconClick{global, OktMouseUpTicks()};
        if (OktPtInRect(release, &draw_rect))
            take_click(double_click, event.modifiers);
    } else {
        // Held on a switch group: its members are offered instead.
        tool_group_popup(this, radio.switch_group);
    }
    radio.pressed = 0;
    Redraw(true);
    return true;
}

// The caller has already set radio.pressed to 1, so the hold is timed from the start. Dragging out
// stops the timing and coming back in starts it afresh. Without a switch group the wait has no
// time limit and ends with the release.
bool rect_rb_icon_object::track_icon_press(OktPoint* release)
{
    OktPort* port = button_port(*this);
    const uint32_t hold_ticks = OktGetDblTime();
    uint32_t held_since = OktTickCount();
    for (;;) {
        // Only a press held inside the icon counts towards the flyout.
        const bool timing = radio.switch_group != nullptr && radio.pressed != 0;
        const uint32_t held = OktTickCount() - held_since;
        if (timing && held > hold_ticks)
            return false;
        int16_t kind = kTrackMouseUp;
        // The extra tick makes the wait end just past the limit. With a limit of 30 and 10 ticks
        // held, it waits 21/60 of a second, and the next turn finds 31 > 30. The test above
        // ensures held is not over the limit here, so the unsigned difference is at least 1.
        if (timing)
            wait_mouse_move_or_up_timed(port, 0, (hold_ticks + 1 - held) / 60.0, release, nullptr, &kind);
        else
            wait_mouse_move_or_up(port, release, &kind);
        if (kind == kTrackMouseUp)
            return true;
        if (kind != kTrackMouseMoved)
            continue;
        const uint8_t inside = OktPtInRect(*release, &draw_rect) ? 1 : 0;
        // Redrawing is limited to crossings of the edge, so moves within the icon cause no
        // flicker.
        if (inside == radio.pressed)
            continue;
        radio.pressed = inside;
        if (inside != 0)
            held_since = OktTickCount();
        Redraw(true);
    }
}

void rect_rb_icon_object::take_click(bool double_click, uint16_t modifiers)
{
    // The first click of the pair has already selected the icon and sent the command, so the
    // second just runs the procedure found by the icon's name. If there is none, it does nothing.
    if (double_click) {
        if (IconDoubleClickProc proc = rect_rb_icon_click_proc(name))
            proc(radio.index);
        return;
    }
    palette_radio_select(radio.group, radio.index, true);
    dispatch_named_command(radio.group->command_name, this, 0, modifiers);
}

void rect_rb_icon_object::MoveContentBy(int16_t dh, int16_t dv)
{
    corner.h = static_cast<int16_t>(corner.h + dh);
    corner.v = static_cast<int16_t>(corner.v + dv);
}

palette_obj* rect_rb_icon_object::FindObjectAt(OktPoint point)
{
    // Members of a switch group can lie on the same spot, so hidden ones must not answer for the
    // point.
    if (hidden_by_switch_group())
        return nullptr;
    return palette_obj::FindObjectAt(point);
}

void rect_rb_icon_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}

void rect_rb_icon_object::SetEnabled(bool enabled, bool mode)
{
    // A hidden icon, with a negative value, matches neither 0 nor 1 and so passes this test;
    // outside a group it then becomes visible.
    if (radio.disabled == (enabled ? 0 : 1))
        return;
    // Enabling works on the group as a whole, which is why binding one member to the state is
    // enough.
    if (radio.group != nullptr) {
        radio_group_set_enabled(enabled, radio.group, mode);
        return;
    }
    radio.disabled = enabled ? 0 : 1;
    Redraw(mode);
}

void rect_rb_icon_object::SetIndexValue(int16_t value, bool mode)
{
    palette_radio_select(radio.group, value, mode);
    // Both groups are updated so that the selected icon is also the one showing in its place.
    palette_radio_select(radio.switch_group, static_cast<int16_t>(value + 1), mode);
}

rect_rb_icon_X_object::rect_rb_icon_X_object(PaletteReadCursor& cursor) : rect_rb_icon_object(cursor)
{
    // The base constructor has already consumed its 140 bytes, so the cursor now stands at the
    // last two of the 142.
    second_picture_id = cursor.s16();
}

rect_rb_icon_X_object::rect_rb_icon_X_object(const PaletteLayerSource& source) : rect_rb_icon_object(source)
{
}

rect_rb_icon_X_object::rect_rb_icon_X_object(int16_t object_id, PaletteRecord* palette,
                                             PaletteStateRecord* palette_state, const OktRect* rect,
                                             const uint8_t* label)
    : rect_rb_icon_object(object_id, kRectRbIconXObject, palette, palette_state, rect, label)
{
}

bool rect_rb_icon_X_object::Draw(PixelMapHandle, const OktRect&, int16_t)
{
    return false;
}

void rect_rb_icon_X_object::WritePayload(PaletteWriteCursor& out) const
{
    // The base part must be written first, because the reader takes the second id from after it.
    rect_rb_icon_object::WritePayload(out);
    out.s16(second_picture_id);
}
