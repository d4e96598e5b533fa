// shell/toolbox_popup.cpp: the row of a tool group's members that pops up
// while a toolbox button is held, and its tracking.
#include "shell/toolbox.h"

#include "palettes/palette_records.h"
#include "palettes/palette_windows.h"
#include "palettes/rect_rb_icon_object.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_theme.h"
#include "platform/okt_windows.h"
#include "script/state_radio_groups.h"
#include "shell/alpha_blit.h"
#include "shell/dialog_controls.h"
#include "shell/screen_constrain.h"
#include "shell/toolbox_internal.h"

namespace {

constexpr int16_t kCellNormal = 1;
constexpr int16_t kCellPressed = 3;

// The group's members as the pop-up shows them, by cell.
class GroupPopup {
  public:
    GroupPopup(rect_rb_icon_object& button, RadioGroupRecord& group)
        : group_(group), width_(int16_t(button.bounds.right - button.bounds.left)),
          height_(int16_t(button.bounds.bottom - button.bounds.top)), themed_(OktIsThemeActive())
    {
        // A button that belongs to a state record has its fellow members in that record's list;
        // any other button finds them among its owner's objects.
        const TQueue* list =
            button.state_record != nullptr ? &button.state_record->objects : &button.owner->objects;
        for_each_in_added_order<palette_obj>(*list, [&](palette_obj* object) {
            // The cell follows from the id, not from the list order: with a first member id of 40,
            // object 42 fills cell 2.
            const int16_t n = int16_t(object->id - group.first_member_id);
            // The type test has to pass before the cast, since the list may hold other kinds of
            // palette object. The limit on n keeps the write inside members_.
            if (group.holds_id(object->id) && n < kMaxCells && is_icon(object))
                members_[n] = static_cast<rect_rb_icon_object*>(object);
        });
    }

    // Bounds, drawing and hit testing all take this capped count, so a cell number never runs past
    // members_. A group of ten would show eight cells.
    int16_t count() const { return group_.member_count < kMaxCells ? group_.member_count : kMaxCells; }
    int16_t width() const { return width_; }
    int16_t height() const { return height_; }
    bool themed() const { return themed_; }

    void draw_cell(OktWindowRecord* window, int16_t n, bool pressed) const
    {
        const OktRect cell = tool_popup_cell(n, width_, height_, themed_);
        OktDrawThemePart(kOktThemeToolBarClass, kOktThemeToolBarButtonPart,
                         pressed ? kCellPressed : kCellNormal, &cell);
        // A cell whose member was not found shows the bare button part. It can still be chosen,
        // because tracking goes by geometry alone.
        if (const rect_rb_icon_object* member = members_[n]; member != nullptr)
            AlphaBlit(window, member->picture.get(), &cell, &cell, false);
    }

  private:
    static constexpr int16_t kMaxCells = 8;
    static bool is_icon(const palette_obj* object)
    {
        return object->type == kRectRbIconObject || object->type == kRectRbIconXObject;
    }

    RadioGroupRecord& group_;
    // Borrowed pointers that the pop-up does not free; an entry stays null when no icon matched
    // its cell.
    rect_rb_icon_object* members_[kMaxCells] = {};
    int16_t width_, height_;
    bool themed_;
};

OktRect global_rect(const palette_obj& object)
{
    OktPort* port = object.OwnerWindow();
    // Without an owner window the bounds are taken as coordinates of the current port.
    if (port == nullptr)
        OktGetPort(&port);
    // Where the screen's origin lies in the window's coordinates.
    const OktPoint origin = OktGlobalToLocalIn(port, OktPoint{0, 0});
    // If the window's origin is at global v 100, h 50, the global zero is local -100, -50, and
    // subtracting it turns a top of 10 into 110.
    const OktRect& b = object.bounds;
    return OktRect{int16_t(b.top - origin.v), int16_t(b.left - origin.h), int16_t(b.bottom - origin.v),
                   int16_t(b.right - origin.h)};
}

// Follows the held mouse over the cells until the release: the cell then
// under it, or -1.
int16_t track_cells(OktWindowRecord* window, const GroupPopup& popup)
{
    // The cells are laid out in the pop-up's own coordinates, so its port must be current before
    // the mouse is read and the cells are drawn.
    OktSetPort(window);
    OktPoint mouse{};
    OktGetMouse(&mouse);
    int16_t hot = tool_popup_cell_at(mouse, popup.count(), popup.width(), popup.height(), popup.themed());
    for (int16_t n = 0; n < popup.count(); ++n)
        popup.draw_cell(window, n, n == hot);
    for (;;) {
        // Starting as a release means that a wait which leaves the kind untouched ends the
        // tracking instead of looping forever.
        int16_t kind = kTrackMouseUp;
        wait_mouse_move_or_up(window, &mouse, &kind);
        // The cell is worked out again from the release position; hot may be out of date if the
        // mouse moved since the last redraw.
        if (kind == kTrackMouseUp)
            return tool_popup_cell_at(mouse, popup.count(), popup.width(), popup.height(), popup.themed());
        if (kind != kTrackMouseMoved)
            continue;
        const int16_t now =
            tool_popup_cell_at(mouse, popup.count(), popup.width(), popup.height(), popup.themed());
        if (now == hot)
            continue;
        OktSetPort(window);
        // The old cell is restored before the new one is pressed. Unthemed neighbours share a
        // border pixel, so the cell drawn last, the pressed one, owns it.
        if (hot >= 0)
            popup.draw_cell(window, hot, false);
        if (now >= 0)
            popup.draw_cell(window, now, true);
        hot = now;
    }
}

} // namespace

void tool_group_popup(rect_rb_icon_object* button, RadioGroupRecord* group)
{
    // The bounds are measured from cell count - 1, so an empty group has to stop here.
    if (button == nullptr || group == nullptr || group->member_count < 1)
        return;
    const GroupPopup popup(*button, *group);
    OktRect rect = tool_popup_bounds(global_rect(*button), popup.count(), popup.themed());
    constrain_rect_to_screens(&rect);
    OktPort* saved = nullptr;
    // Saved before tracking makes the pop-up's port current, and put back once that window is
    // disposed of, so drawing does not go on in a dead window.
    OktGetPort(&saved);
    OktWindowRecord* window = new_popup_window(rect);
    if (window == nullptr)
        return;
    const int16_t chosen = track_cells(window, popup);
    OktDisposeWindow(window);
    OktSetPort(saved);
    // A release outside the cells leaves both the group's radio state and the tool as they were.
    if (chosen < 0)
        return;
    palette_radio_select(group, int16_t(group->first_member_id + chosen), true);
    // The held button's index less its place in the group is the group's first.
    select_tool_by_button(int16_t(button->radio.index - (button->id - group->first_member_id) + chosen));
}
