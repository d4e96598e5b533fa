/*
 * Shows the progress of long operations in a dialog whose marker moves along a track, with support
 * for nested operations. A begin saves the current level and starts a new one, updates report
 * cancellation and move the marker, and progress_end brings the saved level back, so each begin
 * needs its end. A delayed level opens its window from an update, and only if the work has lasted
 * long enough and is not nearly finished. The calls work on the shared current level in
 * g_progress. Begin, update and end return at once while app_starting is set, so that flag must
 * not change between a begin and its end.
 */
#include "shell/progress.h"

#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_pen.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "shell/dialog_placement.h"
#include "toolkit/counted_string.h"
#include "toolkit/user_abort.h"

#include <array>

int16_t progress_depth = 0;
uint8_t app_starting = 0;

namespace {

// Levels are saved and restored by plain struct copy, so ownership of the window and regions moves
// with the copy.
ProgressLevel g_progress;
// Slot d holds the level that was current before the d-th begin (slot 0 unused).
std::array<ProgressLevel, kProgressMaxDepth + 1> g_progress_saved;

// The marker's x for a fraction: 201 pixels of travel from 5 inside the track.
int16_t progress_marker_x(uint16_t fraction, const OktRect& bar)
{
    // Fraction 0x8000 gives 32768 * 201 >> 16 = 100 pixels of travel, and 0xFFFF gives 200. The
    // 32-bit product is needed, as 16 bits would overflow.
    return int16_t(((uint32_t(fraction) * kProgressMarkerTravel) >> 16) + bar.left + kProgressMarkerInset);
}

// kProgressWindowDelayed is a placeholder and not a real dialog, so it must be ruled out before
// the pointer is used.
bool progress_has_window(const ProgressLevel& level)
{
    return level.window != nullptr && level.window != kProgressWindowDelayed;
}

void show_progress_title(const uint8_t* title)
{
    OktParamText(nullptr, nullptr, nullptr, title);
}

// The level's device and the given port current for the scope: every drawing
// of the window happens on the device that was current when the level began;
// the caller's port and device come back afterwards.
class ProgressDrawScope {
  public:
    explicit ProgressDrawScope(OktPort* port) : device_(OktGetGDevice())
    {
        OktGetPort(&port_);
        if (g_progress.device != nullptr)
            OktSetGDevice(g_progress.device);
        if (port != nullptr)
            OktSetPort(port);
    }
    ~ProgressDrawScope()
    {
        OktSetPort(port_);
        OktSetGDevice(device_);
    }
    ProgressDrawScope(const ProgressDrawScope&) = delete;
    ProgressDrawScope& operator=(const ProgressDrawScope&) = delete;

  private:
    OktDevice* device_;
    OktPort* port_ = nullptr;
};

// The marker, a diamond 7 pixels high standing on the track's bottom edge.
void record_progress_marker(OktRegion* marker, int16_t x, int16_t bottom)
{
    // Between opening and closing the region, the lines define its outline. For x 100 and bottom
    // 50 the corners are (100, 49), (103, 46), (100, 43) and (97, 46).
    OktOpenRgn();
    OktMoveTo(x, int16_t(bottom - 1));
    OktLineTo(int16_t(x + 3), int16_t(bottom - 4));
    OktLineTo(x, int16_t(bottom - 7));
    OktLineTo(int16_t(x - 3), int16_t(bottom - 4));
    OktLineTo(x, int16_t(bottom - 1));
    OktCloseRgn(marker);
}

void open_and_draw_progress_window()
{
    // No port is given because the window does not exist yet. progress_open_window sets the
    // dialog's port, and the scope puts the caller's back.
    ProgressDrawScope scope(nullptr);
    progress_open_window();
    if (progress_has_window(g_progress))
        OktDrawDialog(g_progress.window);
}

void redraw_progress_update(OktDialogRecord* window)
{
    // Runs on each update that has a window, so a part uncovered during the work is redrawn at the
    // next progress_update.
    if (window->updateRgn == nullptr || OktEmptyRgn(window->updateRgn))
        return;
    ProgressDrawScope scope(window);
    OktBeginUpdate(window);
    OktDrawDialog(window);
    OktEndUpdate(window);
}

// Leaves level.window dangling: the caller must overwrite it, as progress_open_window and
// progress_end do.
void close_progress_window(ProgressLevel& level)
{
    OktDisposeDialog(level.window);
    OktDisposeRgn(level.marker);
    OktDisposeRgn(level.scratch);
    level.marker = level.scratch = nullptr;
}

} // namespace

const ProgressLevel& progress_current()
{
    return g_progress;
}

void progress_push_level()
{
    if (progress_depth >= kProgressMaxDepth)
        return;
    ++progress_depth;
    g_progress_saved[size_t(progress_depth)] = g_progress;
}

void progress_begin(const uint8_t* title)
{
    progress_begin_ex(title, true);
}

void progress_begin_ex(const uint8_t* title, bool delayed)
{
    if (app_starting)
        return;
    progress_push_level();
    // A cancel left over from an earlier operation must not carry into this one.
    user_cancelled = 0;
    g_progress.device = OktGetGDevice();
    if (title != nullptr)
        pstr_copy(g_progress.title, title);
    else
        g_progress.title[0] = 0;
    show_progress_title(g_progress.title);
    g_progress.delayed = delayed ? 1 : 0;
    g_progress.start_tick = g_progress.last_tick = OktTickCount();
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
    g_progress.fraction = 0;
    // The marker region is first recorded at x 0, and this field must match it, since
    // progress_bar_draw moves the region by the difference.
    g_progress.marker_position = 0;
    // The outer level's window and regions are saved with it: this level has
    // none of its own until it opens its window.
    g_progress.marker = g_progress.scratch = nullptr;
    if (delayed) {
        g_progress.window = kProgressWindowDelayed;
        return;
    }
    g_progress.window = nullptr;
    open_and_draw_progress_window();
}

void progress_open_window()
{
    if (progress_depth == 0)
        return;
    OktDialogRecord* dialog =
        open_dialog_at(kProgressDialog, nullptr, kOktDialogInFront, kProgressDialogPercent);
    if (dialog == nullptr) {
        g_progress.window = nullptr; // no window: updates only report cancellation
        return;
    }
    OktSetPort(dialog);
    int16_t type = 0;
    // The item's type and box are read first so that they can be written back unchanged with the
    // drawing procedure.
    OktGetDialogItem(dialog, kProgressBarItem, &type, nullptr, &g_progress.bar);
    OktSetDialogItem(dialog, kProgressBarItem, type, &progress_bar_item_proc, &g_progress.bar);
    g_progress.marker = OktNewRgn();
    g_progress.scratch = OktNewRgn();
    // Set before the regions are checked, so that close_progress_window can dispose of the dialog
    // if either is missing.
    g_progress.window = dialog;
    if (g_progress.marker == nullptr || g_progress.scratch == nullptr) {
        close_progress_window(g_progress);
        g_progress.window = nullptr;
        return;
    }
    record_progress_marker(g_progress.marker, g_progress.marker_position, g_progress.bar.bottom);
    // Shown only after the window and marker are recorded; without them progress_bar_item_proc
    // paints nothing.
    OktShowWindow(dialog);
    plat_set_window_user_data(OktGetWindowHWND(dialog), kProgressWindowTag);
}

bool progress_update(uint16_t fraction, uint8_t check_cancel)
{
    if (app_starting)
        return false;
    // Checked before the window state, so cancelling works with no window open. True means
    // cancelled and nothing else.
    if (check_cancel && user_abort_requested())
        return true;
    if (progress_depth == 0 || g_progress.window == nullptr)
        return false;
    if (g_progress.window == kProgressWindowDelayed) {
        if (OktTickCount() - g_progress.start_tick <= kProgressDelayTicks ||
            fraction >= kProgressLateFraction)
            return false;
        // If opening fails the window becomes null, so later updates stop above and do not try
        // again.
        open_and_draw_progress_window();
        if (!progress_has_window(g_progress))
            return false;
    }
    redraw_progress_update(g_progress.window);
    // A smaller fraction is ignored, so the marker never moves back. 0x8000 and 0x8010 both give
    // 100 pixels of travel, so going from one to the other draws nothing.
    if (fraction > g_progress.fraction) {
        g_progress.fraction = fraction;
        if (progress_marker_x(fraction, g_progress.bar) != g_progress.marker_position)
            progress_bar_draw(g_progress.window, kProgressBarItem);
    }
    return false;
}

void progress_bar_draw(OktDialogRecord* dialog, int16_t)
{
    if (progress_depth == 0 || g_progress.marker == nullptr)
        return;
    const int16_t x = progress_marker_x(g_progress.fraction, g_progress.bar);
    const auto step = int16_t(x - g_progress.marker_position);
    ProgressDrawScope scope(dialog);
    if (g_progress.delayed) {
        // Only the part of the old marker that the new one leaves is erased.
        OktCopyRgn(g_progress.marker, g_progress.scratch);
        OktOffsetRgn(g_progress.marker, step, 0);
        OktDiffRgn(g_progress.scratch, g_progress.marker, g_progress.scratch);
        OktEraseRgn(g_progress.scratch);
    } else {
        // Erased before the move, while the region still covers the old position.
        OktEraseRgn(g_progress.marker);
        OktOffsetRgn(g_progress.marker, step, 0);
    }
    OktPaintRgn(g_progress.marker);
    // Must follow each move of the region, as the next step is measured from here.
    g_progress.marker_position = x;
}

void progress_bar_item_proc(OktDialogRecord* dialog, int16_t item)
{
    if (dialog != g_progress.window || g_progress.marker == nullptr)
        return;
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    // The track: a rule above the marker's lane, from the marker's first to
    // its last position.
    const auto rule = int16_t(box.bottom - 9);
    // The rule lies 9 pixels above the bottom and the marker's top corner 7, so erasing the marker
    // leaves the rule intact.
    OktMoveTo(int16_t(box.left + kProgressMarkerInset), rule);
    OktLineTo(int16_t(box.left + kProgressMarkerInset + kProgressMarkerTravel), rule);
    OktPaintRgn(g_progress.marker);
}

void progress_end()
{
    if (app_starting || progress_depth == 0)
        return;
    // A delayed level that never opened its window must not open one now. For an open window, the
    // last update moves the marker to its end position, and its cancel result is ignored.
    if (progress_has_window(g_progress)) {
        (void)progress_update(0xFFFF, 1);
        close_progress_window(g_progress);
    }
    // Brings back the outer level's window, regions and fraction together, so its next update
    // carries on where it stopped.
    g_progress = g_progress_saved[size_t(progress_depth)];
    --progress_depth;
    // The dialog text is shared by all levels, so the outer title must be set again before its
    // window is redrawn.
    show_progress_title(g_progress.title);
}
