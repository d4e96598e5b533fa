// shell/dialog_controls.cpp: tracking steps, reference pointers and the
// one-line dialog helpers.
#include "shell/dialog_controls.h"

#include <unordered_map>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_events.h"
#include "platform/okt_fonts.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_time.h"

namespace {

// Longest sleep of one untimed step between looks at the button: input
// wakes it at once, so the figure only bounds a missed wake-up.
constexpr uint32_t kTrackUntimedWaitTicks = 6;
constexpr double kTrackEndlessTimeoutSeconds = 99999.0;

// Makes `port` current for a step and puts the previous port back after it.
class TrackStepPort {
  public:
    explicit TrackStepPort(OktPort* port)
    {
        OktGetPort(&saved_);
        if (port)
            OktSetPort(port);
    }
    ~TrackStepPort() { OktSetPort(saved_); }
    TrackStepPort(const TrackStepPort&) = delete;
    TrackStepPort& operator=(const TrackStepPort&) = delete;

  private:
    OktPort* saved_ = nullptr;
};

void track_remove_mouse_up()
{
    OktEventRecord up;
    OktGetNextEvent(kOktMouseUpMask, &up);
}

// Where the button came up, in the current port, taking the mouse-up from the
// queue unless `keep`. The queued event's own point counts: by the time it is
// read the pointer may have gone on to a press and drag that followed at once.
// Without a queued mouse-up, the pointer.
OktPoint track_mouse_up_point(bool keep)
{
    OktEventRecord up;
    const bool queued = keep ? OktOSEventAvail(kOktMouseUpMask, &up) : OktGetNextEvent(kOktMouseUpMask, &up);
    OktPoint point;
    if (queued) {
        point = up.where;
        OktGlobalToLocal(&point);
    } else {
        OktGetMouse(&point);
    }
    return point;
}

std::unordered_map<const OktWindowRecord*, WindowRefPointer>& window_ref_table()
{
    static std::unordered_map<const OktWindowRecord*, WindowRefPointer> table;
    return table;
}

int16_t g_measured_string_max = 0;

} // namespace

void wait_mouse_move_or_up(OktPort* port, OktPoint* point, int16_t* kind)
{
    const TrackStepPort step(port);
    OktPoint start;
    OktGetMouse(&start);
    for (;;) {
        if (!OktStillDown()) {
            *point = track_mouse_up_point(false);
            *kind = kTrackMouseUp;
            return;
        }
        OktPoint now;
        OktGetMouse(&now);
        if (now != start) {
            *point = now;
            *kind = kTrackMouseMoved;
            return;
        }
        if (!OktWaitForInput(kTrackUntimedWaitTicks)) {
            track_remove_mouse_up();
            *point = now;
            *kind = kTrackMouseUp;
            return;
        }
    }
}

void wait_mouse_move_or_up_timed(OktPort* port, uint16_t flags, double timeout, OktPoint* point,
                                 uint16_t* modifiers, int16_t* kind)
{
    const TrackStepPort step(port);
    if (timeout <= 0.0)
        timeout = kTrackEndlessTimeoutSeconds;
    const uint32_t start_tick = OktTickCount();
    const auto span = uint32_t(timeout * 60.0);
    OktPoint start;
    OktGetMouse(&start);
    for (;;) {
        OktPoint now;
        if (!OktStillDown()) {
            *point = track_mouse_up_point((flags & kTrackKeepMouseUp) != 0);
            *kind = kTrackMouseUp;
            break;
        }
        OktGetMouse(&now);
        if (now != start) {
            *point = now;
            *kind = kTrackMouseMoved;
            break;
        }
        // Unsigned differences keep the deadline right across a wrapped tick counter.
        const uint32_t elapsed = OktTickCount() - start_tick;
        if (elapsed >= span) {
            *point = now;
            *kind = kTrackTimedOut;
            break;
        }
        // Sleeping until input or the deadline answers the same events as a
        // busy poll would, without holding a processor while the button is held.
        if (!OktWaitForInput(span - elapsed)) {
            if (!(flags & kTrackKeepMouseUp))
                track_remove_mouse_up();
            *point = now;
            *kind = kTrackMouseUp;
            break;
        }
    }
    if (modifiers) {
        OktEventRecord state;
        OktOSEventAvail(kOktMouseDownMask, &state);
        *modifiers = state.modifiers;
    }
}

WindowRefPointer window_ref_pointer(const OktWindowRecord* window)
{
    const auto found = window_ref_table().find(window);
    return found == window_ref_table().end() ? WindowRefPointer{} : found->second;
}

void window_set_ref_pointer(const OktWindowRecord* window, WindowRefPointer ref)
{
    if (ref.pointer)
        window_ref_table()[window] = ref;
    else
        window_ref_table().erase(window);
}

void window_clear_ref_con(const OktWindowRecord* window)
{
    window_set_ref_pointer(window, WindowRefPointer{});
}

void get_dialog_item(OktDialogRecord* dialog, int16_t item, int16_t* type, OktHandle* handle, OktRect* box)
{
    OktGetDialogItem(dialog, item, type, handle, box);
}

OktHandle dialog_item_handle(OktDialogRecord* dialog, int16_t item)
{
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, nullptr, &handle, nullptr);
    return handle;
}

OktControl* dialog_item_control(OktDialogRecord* dialog, int16_t item)
{
    return reinterpret_cast<OktControl*>(dialog_item_handle(dialog, item));
}

bool get_next_event(uint16_t mask, OktEventRecord* event)
{
    return OktGetNextEvent(mask, event);
}

int16_t string_width_in_font(const uint8_t* text, int16_t font, int16_t size)
{
    OktPort* port = nullptr;
    OktGetPort(&port);
    const int16_t saved_font = port->txFont;
    const int16_t saved_size = port->txSize;
    OktTextFont(font);
    OktTextSize(size);
    const int16_t width = OktStringWidth(text);
    OktTextFont(saved_font);
    OktTextSize(saved_size);
    return width;
}

int16_t measure_indexed_string(int16_t list, int16_t index, int16_t font, int16_t size)
{
    uint8_t text[256] = {};
    OktGetIndString(text, list, index);
    const int16_t width = string_width_in_font(text, font, size);
    if (width > g_measured_string_max)
        g_measured_string_max = width;
    return width;
}

int16_t measured_string_width_max()
{
    return g_measured_string_max;
}

void reset_measured_string_width_max()
{
    g_measured_string_max = 0;
}
