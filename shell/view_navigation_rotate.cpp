// shell/view_navigation_rotate.cpp: the view's rotation: the rotate tool,
// the rotation setter and state 85 ("Canvas Rotation Angle").
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/state_binding.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/navigation_services.h"
#include "shell/view_navigation.h"
#include "shell/view_navigation_internal.h"

// A copy of the front document's rotation for the controls bound to state 85; the document's
// rotation_angle is what the view uses. update_rotation_display writes the copy from the document,
// and rotation_state_changed carries an edited copy back to it.
OktFixed rotation_state_value = 0;

namespace {

constexpr double kNavPi = std::numbers::pi;
constexpr double kNavTwoPi = 2.0 * std::numbers::pi;
// A release this close to the press, this soon, is a click.
constexpr int16_t kRotateClickDistance = 3;
// In ticks; kRotateClickDistance is in window pixels, and both must hold for a click.
constexpr uint32_t kRotateClickTicks = 30;

// The angle of a local point about the view's image centre, measured through
// `view` (the transforms as they were at the press, so that the angle of a
// window point does not change as the view turns under it).
double nav_angle_about_centre(const DocumentRecord& document, const ViewTransforms& view, OktPoint local)
{
    // The centre is picture_origin, in the same 16.16 units as the converted point, so the scale
    // cancels out in atan2. The result lies within -pi to pi.
    const FixedPoint p = view_window_point_to_picture_fixed(view, local);
    const double dx = double(p.x) - double(document.picture_origin.x);
    const double dy = double(p.y) - double(document.picture_origin.y);
    return std::atan2(dy, dx);
}

// fmod keeps the sign of its argument, so a negative remainder needs one more turn: -0.5 becomes
// about 5.78.
double nav_wrap_angle(double angle)
{
    angle = std::fmod(angle, kNavTwoPi);
    return angle < 0.0 ? angle + kNavTwoPi : angle;
}

// Expects an angle already wrapped to 0..2 pi. Each quarter turn takes the 45 degrees on either
// side: 50 degrees gives 90, and 350 gives 0 through the second test.
double nav_snap_to_quarter_turn(double angle)
{
    if (angle < kNavPi / 4.0 || angle > 7.0 * kNavPi / 4.0)
        return 0.0;
    if (angle < 3.0 * kNavPi / 4.0)
        return kNavPi / 2.0;
    if (angle < 5.0 * kNavPi / 4.0)
        return kNavPi;
    return 3.0 * kNavPi / 2.0;
}

bool nav_shift_held()
{
    // An empty event mask asks for no event, just the modifiers as they are now. Shift can
    // therefore be pressed or let go in the middle of a drag.
    OktEventRecord now;
    OktOSEventAvail(0, &now);
    return (now.modifiers & kOktShiftKey) != 0;
}

// The transform comes first, because the scroll bars and the drawing depend on what it rebuilds.
void nav_show_rotation(DocumentRecord* document)
{
    update_view_transform(document);
    update_scroll_bars(document->window);
    update_rotation_display(true);
    draw_document_view(document);
}

} // namespace

// Only stores the angle and matrix; the caller must run update_view_transform for the view to
// follow. A quarter turn, 102944, gives a cosine of 0 and a sine of 65536, so the matrix is 0,
// 65536, -65536, 0.
void store_view_rotation(DocumentRecord* document, OktFixed angle)
{
    document->rotation_angle = angle;
    const double radians = angle / 65536.0;
    const auto c = OktFixed(std::lround(std::cos(radians) * 65536.0));
    const auto s = OktFixed(std::lround(std::sin(radians) * 65536.0));
    document->rotation[0] = c;
    document->rotation[1] = s;
    document->rotation[2] = -s;
    document->rotation[3] = c;
}

void rotate_tool_track(const OktEventRecord* event)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr)
        return;
    ViewPortScope port(document->window);
    OktSetCursor(OktGetCursor(kOktPlusCursor));
    const OktPoint press = event->where;
    const uint32_t press_tick = event->when;
    // A copy, because store_view_rotation and the update change the document's own transforms
    // during the drag.
    const ViewTransforms view_at_press = document->transforms;
    const double rotation_at_press = document->rotation_angle / 65536.0;
    const double start = nav_angle_about_centre(*document, view_at_press, press);
    OktPoint last = press;
    while (OktStillDown()) {
        OktPoint mouse;
        OktGetMouse(&mouse);
        if (mouse == last)
            continue;
        last = mouse;
        // Each rotation is worked out from the press, not from the previous move, so rounding does
        // not add up. With 0.5 radians at the press and a pointer angle grown by 0.2, the view
        // turns to 0.3. Wrapping also absorbs the jump of a whole turn where atan2 passes from pi
        // to -pi.
        const double angle = nav_angle_about_centre(*document, view_at_press, mouse);
        // The turn since the press, applied to the rotation at the press.
        double rotation = nav_wrap_angle(rotation_at_press - (angle - start));
        if (nav_shift_held())
            rotation = nav_snap_to_quarter_turn(rotation);
        store_view_rotation(document, OktFixed(std::lround(rotation * 65536.0)));
        nav_show_rotation(document);
    }
    OktPoint release;
    OktGetMouse(&release);
    const bool click = std::abs(release.h - press.h) < kRotateClickDistance &&
                       std::abs(release.v - press.v) < kRotateClickDistance &&
                       OktMouseUpTicks() - press_tick < kRotateClickTicks;
    // A click sets the view upright again. The angle is read now, not at the press, so a slight
    // turn caused by a shaky click is undone as well.
    if (click && document->rotation_angle != 0) {
        store_view_rotation(document, 0);
        update_view_transform(document);
        update_scroll_bars(document->window);
        update_rotation_display(true);
    }
}

// Takes any angle and stores it unwrapped; update_rotation_display brings the published value into
// range.
void set_view_rotation(double angle)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    store_view_rotation(document, OktFixed(std::lround(65536.0 * angle)));
    update_view_transform(document);
    update_rotation_display(true);
}

void update_rotation_display(bool draw_now)
{
    const DocumentRecord* document = front_document();
    if (document == nullptr) {
        rotation_state_value = 0;
        set_state_fixed(kRotationStateId, 0, draw_now);
        return;
    }
    double x = document->rotation_angle / 65536.0;
    // Adds or removes one turn at most, so -0.5 is shown as about 5.78 while the document keeps
    // its own value.
    if (x < 0.0)
        x += kNavTwoPi;
    if (x > kNavTwoPi)
        x -= kNavTwoPi;
    rotation_state_value = OktFixed(std::lround(x * 65536.0));
    set_state_fixed(kRotationStateId, rotation_state_value, draw_now);
}

// The edited value is read from the global, which set_view_rotation then rewrites from the stored
// angle. Without a front document nothing changes.
void rotation_state_changed()
{
    set_view_rotation(rotation_state_value / 65536.0);
}

void bind_rotation_state(StateValueBinding* binding)
{
    // Hands out the address of the global itself, so a control edits it in place and then calls
    // the function below to apply it.
    binding->value = &rotation_state_value;
    binding->changed = &rotation_state_changed;
}
