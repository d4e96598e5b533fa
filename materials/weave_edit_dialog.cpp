// materials/weave_edit_dialog.cpp: dialog 4, the weave editor: the four
// pattern texts with their lengths in symbols, the copy buttons and the
// tie-up grid, changed on the weave only when OK finds every text sound.
#include "materials/weave_edit_dialog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "materials/weave_commands.h"
#include "materials/weave_pattern.h"
#include "materials/weave_record.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_fonts.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

namespace {

// Runs the weave editor as a modal dialog on a working copy and supplies the tie-up drawing and
// the row and column read-outs. edit_weave_dialog fills the fields, loops over item hits and
// writes to the weave after OK has checked the texts; edit_weave wraps it with the rebuild, redraw
// and recording that follow a change. The tie-up drawing callback gets no state of its own, so
// g_edit gives it the running editor's copy. One cell geometry serves both drawing and mouse hits,
// which keeps them in step.
constexpr int16_t kRowsFormat = 374;
constexpr int16_t kColumnsFormat = 375;
constexpr int16_t kLabelFont = 4, kLabelSize = 9;
constexpr int16_t kDialogFont = 0, kDialogSize = 12;
constexpr size_t kTieupBytes = size_t(kWeaveTieupSide) * kWeaveTieupSide;

// The four texts in item order: the edit item, its length item, the text
// the weave keeps, whether it is a colour text, its default and the context
// entry its alerts name.
struct TextItem {
    int16_t edit;
    int16_t length;
    WeaveThreads WeaveRecord::*side;
    std::string WeaveThreads::*text;
    bool colour;
    const char* fallback;
    int16_t context;
};

// The index into this table is also the index into WeaveEditState::started, so both keep the order
// warp, weft, warp colour, weft colour.
constexpr TextItem kTextItems[4] = {
    {kWeaveEditWarpText, kWeaveEditWarpLength, &WeaveRecord::warp, &WeaveThreads::pattern, false,
     kWeaveDefaultThreadPattern, 448},
    {kWeaveEditWeftText, kWeaveEditWeftLength, &WeaveRecord::weft, &WeaveThreads::pattern, false,
     kWeaveDefaultThreadPattern, 450},
    {kWeaveEditWarpColorText, kWeaveEditWarpColorLength, &WeaveRecord::warp, &WeaveThreads::color_pattern,
     true, kWeaveDefaultWarpColorPattern, 449},
    {kWeaveEditWeftColorText, kWeaveEditWeftColorLength, &WeaveRecord::weft, &WeaveThreads::color_pattern,
     true, kWeaveDefaultWeftColorPattern, 451},
};

// The dialog while it runs: the tie-up being edited (the weave keeps its
// own until OK) and the texts it started with.
struct WeaveEditState {
    OktDialogRecord* dialog = nullptr;
    // The counts in use, which bound the visible grid; the tie-up below always has its full side,
    // with kWeaveTieupSide bytes per treadle.
    int16_t shafts = 0;
    int16_t treadles = 0;
    std::array<uint8_t, kTieupBytes> tieup{};
    // Kept whole, since a field shows at most 255 characters; kept_text compares against these.
    std::array<std::string, 4> started;
};
// Set while a WeaveEditWindow exists and null otherwise; draw_tieup_grid tells from it which
// tie-up to draw.
WeaveEditState* g_edit = nullptr;

// The text of an edit item, whole (the counted form stops at 255).
std::string item_text(OktDialogRecord* dialog, int16_t item)
{
    OktHandle handle = dialog_item_handle(dialog, item);
    if (handle == nullptr || *handle == nullptr)
        return {};
    // The handle's size is the text's length, as no closing 0 is stored. It is capped so that the
    // text and its 0 fit the weave's slot.
    const int32_t size = std::min(OktGetHandleSize(handle), int32_t(kWeaveTextSlot - 1));
    return size > 0 ? std::string(static_cast<const char*>(*handle), size_t(size)) : std::string();
}

void set_item_text(OktDialogRecord* dialog, int16_t item, const std::string& text)
{
    uint8_t counted[256];
    // A counted string has one length byte, hence the cut at 255.
    cstr_to_pstr(text.substr(0, 255).c_str(), counted);
    OktSetDialogItemText(dialog_item_handle(dialog, item), counted);
}

// The symbols a text evaluates to, or -1 when it does not evaluate.
int32_t evaluated_length(const std::string& text, const char* alphabet)
{
    // The pattern evaluator keeps its alphabet between calls, so it is reset and given the right
    // one before every evaluation.
    pat_reset();
    pat_set_alphabet(alphabet);
    char* result = getpat(text.c_str());
    if (result == nullptr)
        return -1;
    // The result belongs to the caller: it is measured first and then disposed of.
    const int32_t length = int32_t(std::strlen(result));
    OktDisposePtr(result);
    return length;
}

void show_lengths(OktDialogRecord* dialog, const WeaveRecord& weave)
{
    for (const TextItem& t : kTextItems) {
        const int32_t length = evaluated_length(item_text(dialog, t.edit),
                                                t.colour ? weave.color_alphabet : kWeaveThreadAlphabet);
        char shown[16];
        // A text that does not evaluate shows an exclamation mark in place of its length; the
        // unused argument is then ignored.
        std::snprintf(shown, sizeof shown, length < 0 ? "!" : "%d", length);
        set_item_text(dialog, t.length, shown);
    }
}

// The text OK keeps for an item: what the field holds, or the weave's whole
// text when the field still shows its first 255 characters unchanged.
std::string kept_text(OktDialogRecord* dialog, size_t index)
{
    const std::string shown = item_text(dialog, kTextItems[index].edit);
    const std::string& started = g_edit->started[index];
    // A text of 400 characters shows its first 255. Left alone, the field yields all 400 again;
    // once one character is changed, the field's content replaces the whole text.
    if (started.size() > 255 && shown == started.substr(0, 255))
        return started;
    return shown;
}

bool texts_are_sound(OktDialogRecord* dialog)
{
    // Stops at the first text that fails, so the user gets one alert at a time, and selects that
    // field; the end 32767 lies beyond any text and so selects it whole.
    for (size_t i = 0; i < 4; ++i) {
        pat_reset();
        pat_set_alphabet(kWeaveThreadAlphabet);
        char* result = getpat_with_alerts(kept_text(dialog, i).c_str(), kTextItems[i].context);
        if (result == nullptr) {
            OktSelectDialogItemText(dialog, kTextItems[i].edit, 0, 32767);
            return false;
        }
        OktDisposePtr(result);
    }
    return true;
}

OktRect item_rect(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    get_dialog_item(dialog, item, nullptr, nullptr, &box);
    return box;
}

int16_t grid_cell(const OktRect& item, int16_t treadles)
{
    // The 8 pixels at the left are kept for the shaft numbers. An item 206 wide with 8 treadles
    // gives 198 / 8 = 24, and the 6 pixels left over stay empty at the right.
    return treadles > 0 ? int16_t((item.right - item.left - 8) / treadles) : 0;
}

OktRect cell_rect(const OktRect& item, int16_t cell, int16_t treadle, int16_t shaft)
{
    // Leaves the grid lines out. With the item at 0, 0 and cells of 24, treadle 2 and shaft 1
    // start at left 56, top 34; the rectangle runs from 57 to 80 and from 35 to 58, so filling or
    // erasing it does not touch the lines.
    const int16_t left = int16_t(item.left + 8 + treadle * cell), top = int16_t(item.top + 10 + shaft * cell);
    return {int16_t(top + 1), int16_t(left + 1), int16_t(top + cell), int16_t(left + cell)};
}

void draw_cell(const OktRect& item, int16_t cell, int16_t treadle, int16_t shaft, bool on)
{
    const OktRect r = cell_rect(item, cell, treadle, shaft);
    if (on)
        OktPaintRect(&r);
    else
        OktEraseRect(&r);
}

void draw_number(int value, int16_t h, int16_t v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%d", value);
    // One length byte and the at most 7 characters that fit in text.
    uint8_t counted[8];
    cstr_to_pstr(text, counted);
    OktMoveTo(h, v);
    OktDrawString(counted);
}

// The grid of `tieup` ([treadle][shaft]) in the item's rectangle.
void draw_grid(const OktRect& item, const uint8_t* tieup, int16_t treadles, int16_t shafts)
{
    const int16_t cell = grid_cell(item, treadles);
    // No treadles, no shafts or an item too narrow for one pixel per treadle leaves an empty box.
    if (cell <= 0 || shafts <= 0) {
        OktEraseRect(&item);
        return;
    }
    const int16_t left = int16_t(item.left + 8), top = int16_t(item.top + 10);
    const int16_t right = int16_t(left + treadles * cell), bottom = int16_t(top + shafts * cell);
    OktPenNormal();
    // Runs to treadles inclusive, as a grid has one more line than it has cells; the shaft lines
    // do the same.
    for (int16_t t = 0; t <= treadles; ++t) {
        OktMoveTo(int16_t(left + t * cell), top);
        OktLineTo(int16_t(left + t * cell), bottom);
    }
    for (int16_t s = 0; s <= shafts; ++s) {
        OktMoveTo(left, int16_t(top + s * cell));
        OktLineTo(right, int16_t(top + s * cell));
    }
    OktTextFont(kLabelFont);
    OktTextSize(kLabelSize);
    // The numbers start at 1 although the indexes start at 0. They are centred for a digit about 5
    // wide: with cells of 24 the digit starts (24 - 5) / 2 + 1 = 10 pixels right of its line.
    for (int16_t t = 0; t < treadles; ++t)
        draw_number(t + 1, int16_t(left + t * cell + (cell - 5) / 2 + 1), int16_t(top - 3));
    for (int16_t s = 0; s < shafts; ++s)
        draw_number(s + 1, int16_t(item.left - 1), int16_t(top + s * cell + cell - (cell - 7) / 2));
    // Cells that are off are erased as well, so a redraw over an old grid leaves no stale marks.
    for (int16_t t = 0; t < treadles; ++t)
        for (int16_t s = 0; s < shafts; ++s)
            draw_cell(item, cell, t, s, tieup[size_t(t) * kWeaveTieupSide + size_t(s)] != 0);
    // The port is shared with the dialog's other items, so the dialog font is put back.
    OktTextFont(kDialogFont);
    OktTextSize(kDialogSize);
}

// A press in the grid: the cell under it flips, and every cell the mouse
// enters while the button stays down takes the same new value.
void track_tieup(OktDialogRecord* dialog)
{
    const OktRect item = item_rect(dialog, kWeaveEditTieup);
    OktPort* port = OktGetDialogPort(dialog);
    // The item's rectangle is in the dialog's coordinates, so its port is made current before the
    // mouse is read and cells are drawn.
    OktSetPort(port);
    OktPoint where{};
    OktGetMouse(&where);
    TieupCell cell;
    if (!tieup_cell_at(item, g_edit->treadles, g_edit->shafts, where, cell))
        return;
    // At least 1 here, because the hit test above has already refused an empty grid.
    const int16_t size = grid_cell(item, g_edit->treadles);
    uint8_t& first = g_edit->tieup[size_t(cell.treadle) * kWeaveTieupSide + size_t(cell.shaft)];
    // The first cell decides for the whole drag: starting on a set cell clears, starting on an
    // empty one sets. Cells crossed again therefore do not flicker back.
    const uint8_t value = first != 0 ? 0 : 1;
    first = value;
    draw_cell(item, size, cell.treadle, cell.shaft, value != 0);
    for (;;) {
        int16_t kind = 0;
        wait_mouse_move_or_up(port, &where, &kind);
        if (kind != kTrackMouseMoved)
            return;
        // Leaving the grid does not end the drag; marking goes on when the mouse comes back in
        // with the button still down.
        if (!tieup_cell_at(item, g_edit->treadles, g_edit->shafts, where, cell))
            continue;
        uint8_t& entry = g_edit->tieup[size_t(cell.treadle) * kWeaveTieupSide + size_t(cell.shaft)];
        // A cell that already has the value needs no redraw.
        if (entry == value)
            continue;
        entry = value;
        // Set again because the wait for the mouse may have left another port current.
        OktSetPort(port);
        draw_cell(item, size, cell.treadle, cell.shaft, value != 0);
    }
}

// ^0 of a format string of list 1 replaced by a number.
std::string formatted_count(int16_t format_index, int32_t value)
{
    uint8_t format[256];
    OktGetIndString(format, 1, format_index);
    char text[256];
    std::string out = pstr_to_cstr(format, text);
    const std::string number = std::to_string(value);
    // Just the first marker is replaced. A format without one gets the number at its end, so the
    // count still shows.
    const size_t at = out.find("^0");
    if (at == std::string::npos)
        return out + number;
    return out.replace(at, 2, number);
}

// Owns the running dialog: on every way out the menus come back and the
// dialog goes.
class WeaveEditWindow {
  public:
    // g_edit is set even when the dialog could not be opened; get() is then null, and the
    // destructor clears g_edit again.
    explicit WeaveEditWindow(WeaveEditState& state) : state_(state)
    {
        state_.dialog = open_dialog(kWeaveEditDialog, nullptr, kOktDialogInFront);
        g_edit = &state_;
    }
    ~WeaveEditWindow()
    {
        // The menus are given back only if show() took them, so a dialog that was never shown does
        // not upset their state.
        if (shown_)
            disable_menus_for_modal(false);
        if (state_.dialog != nullptr)
            OktDisposeDialog(state_.dialog);
        state_.dialog = nullptr;
        g_edit = nullptr;
    }
    // A copy would dispose of the same dialog twice.
    WeaveEditWindow(const WeaveEditWindow&) = delete;
    WeaveEditWindow& operator=(const WeaveEditWindow&) = delete;

    OktDialogRecord* get() const { return state_.dialog; }
    void show()
    {
        // Called once the fields are filled, so the window never appears with blank items.
        OktInitCursor();
        OktShowWindow(state_.dialog);
        draw_default_button_ring(state_.dialog);
        disable_menus_for_modal(true);
        shown_ = true;
    }

  private:
    // Held by reference, so the state has to be declared before the window and outlive it.
    WeaveEditState& state_;
    bool shown_ = false;
};

} // namespace

bool tieup_cell_at(const OktRect& item, int16_t treadles, int16_t shafts, OktPoint where, TieupCell& cell)
{
    const int16_t size = grid_cell(item, treadles);
    if (size <= 0 || shafts <= 0)
        return false;
    // The negative test has to come before the division: -5 / 24 is 0 in C++, which would count a
    // press in the number margin as the first cell. With cells of 24, offsets 52 and 30 give
    // treadle 2 and shaft 1.
    const int dh = where.h - (item.left + 8), dv = where.v - (item.top + 10);
    if (dh < 0 || dv < 0)
        return false;
    const int treadle = dh / size, shaft = dv / size;
    // Catches the strip that rounding leaves at the right as well as the space below the last
    // shaft. The caller's cell is written only on success.
    if (treadle >= treadles || shaft >= shafts)
        return false;
    cell = {int16_t(treadle), int16_t(shaft)};
    return true;
}

void draw_tieup_grid(const OktRect& item)
{
    // While the editor runs, its working copy is shown, so drawing follows edits the weave has not
    // received yet; at other times the current weave's own tie-up is used.
    if (g_edit != nullptr) {
        draw_grid(item, g_edit->tieup.data(), g_edit->treadles, g_edit->shafts);
        return;
    }
    const WeaveRecord* weave = current_weave();
    if (weave == nullptr) {
        OktEraseRect(&item);
        return;
    }
    draw_grid(item, &weave->tieup[0][0], weave->treadles, weave->shafts);
}

void draw_tieup_grid_item(OktDialogRecord* dialog, int16_t item)
{
    // Looks the rectangle up at each draw and passes it on, which gives the drawing the form a
    // dialog item's callback needs.
    draw_tieup_grid(item_rect(dialog, item));
}

bool edit_weave_dialog(WeaveRecord& weave)
{
    WeaveEditState state;
    // The counts serve as loop limits and indexes for the tie-up, so they are held within 0 and
    // kWeaveMaxThreads.
    state.shafts = std::clamp<int16_t>(weave.shafts, 0, kWeaveMaxThreads);
    state.treadles = std::clamp<int16_t>(weave.treadles, 0, kWeaveMaxThreads);
    std::memcpy(state.tieup.data(), weave.tieup, kTieupBytes);
    WeaveEditWindow window(state);
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        const std::string& text = weave.*kTextItems[i].side.*kTextItems[i].text;
        // An empty text starts from its default, and OK then stores that default in the weave
        // unless the user changes it.
        state.started[i] = text.empty() ? std::string(kTextItems[i].fallback) : text;
        set_item_text(dialog, kTextItems[i].edit, state.started[i]);
    }
    OktRect grid = item_rect(dialog, kWeaveEditTieup);
    // Makes the item a user item drawn by the callback, with its rectangle unchanged.
    OktSetDialogItem(dialog, kWeaveEditTieup, kOktUserItem, &draw_tieup_grid_item, &grid);
    OktSelectDialogItemText(dialog, kWeaveEditWarpText, 0, 32767);
    show_lengths(dialog, weave);
    window.show();
    for (;;) {
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        switch (item) {
        case kWeaveEditOk: {
            // This break leaves the switch, not the loop: the dialog stays open with the faulty
            // field selected and the weave untouched.
            if (!texts_are_sound(dialog))
                break;
            // Begins after all four texts have passed, so the weave never ends up with a mixture
            // of old and new texts. The dialog is still open here, as the fields are read once
            // more.
            for (size_t i = 0; i < 4; ++i)
                weave.*kTextItems[i].side.*kTextItems[i].text = kept_text(dialog, i);
            std::memcpy(weave.tieup, state.tieup.data(), kTieupBytes);
            (void)recompile_weave(weave);
            return true;
        }
        case kWeaveEditCopyWarp:
        case kWeaveEditCopyWarpColor: {
            const int16_t from = item == kWeaveEditCopyWarp ? kWeaveEditWarpText : kWeaveEditWarpColorText;
            // Relies on the item numbers: a weft field's number must be that of its warp field
            // plus 2.
            set_item_text(dialog, int16_t(from + 2), item_text(dialog, from));
            show_lengths(dialog, weave);
            break;
        }
        case kWeaveEditWarpText:
        case kWeaveEditWeftText:
        case kWeaveEditWarpColorText:
        case kWeaveEditWeftColorText:
            show_lengths(dialog, weave);
            break;
        case kWeaveEditTieup:
            track_tieup(dialog);
            break;
        default:
            // Cancel, or an item number that is not positive, ends the editor; the working copy
            // goes with it and the weave stays as it was.
            if (item == kWeaveEditCancel || item <= 0)
                return false;
            break;
        }
    }
}

bool edit_weave()
{
    WeaveRecord* weave = current_weave();
    // Without a weave, or after Cancel, nothing is redrawn or recorded.
    if (weave == nullptr || !edit_weave_dialog(*weave))
        return false;
    (void)build_drawdown(*weave);
    // The drawdown is rebuilt before this call, so the previews show the new pattern; the draft is
    // recorded last, from the finished weave.
    weave_changed(true);
    record_weaving_draft();
    return true;
}

std::string weave_rows_text()
{
    const WeaveRecord* weave = current_weave();
    // The height of one repeat in pixels: 8 weft threads of height 2 with a gap of 1 give 8 * 3 =
    // 24. Without a weave the count is 0.
    const int32_t rows =
        weave == nullptr ? 0 : int32_t(weave->weft.length) * (weave->weft_height + weave->weft_gap);
    return formatted_count(kRowsFormat, rows);
}

std::string weave_columns_text()
{
    const WeaveRecord* weave = current_weave();
    // The width of one repeat, worked out like the rows but from the warp threads.
    const int32_t columns =
        weave == nullptr ? 0 : int32_t(weave->warp.length) * (weave->warp_width + weave->warp_gap);
    return formatted_count(kColumnsFormat, columns);
}
