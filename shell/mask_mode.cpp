// shell/mask_mode.cpp: the mask mode keys, the pop-up over the document
// window's first chrome button, and the "frisket_draw_mode" script command.
#include "shell/mask_mode.h"

#include <algorithm>

#include "palettes/palette_windows.h"
#include "platform/okt_colors.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pictures.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "script/command_dispatch.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/dialog_controls.h"
#include "shell/document_window_internal.h"
#include "shell/front_document.h"
#include "shell/screen_constrain.h"

namespace {

// Sets the front document's mask mode and, on two of the three routes, records the choice as a
// script token. The key routine stops at set_mask_mode_and_redraw; the pop-up and script execution
// go through set_mask_mode_and_record, which calls the same function and then writes the token.
// The pop-up runs its own tracking loop until the mouse is released, so mask_mode_popup returns
// with the choice already applied. The script handler is one function switched by operation, and
// its token carries the mode as a single 16-bit word.
constexpr uint16_t kFrisketDrawModeFlags = 1;
constexpr int32_t kFrisketDrawModeLength = kScriptTokenHeaderSize + 2;
constexpr int16_t kFrisketDrawModeLabel = 114;
constexpr int16_t kMaskModeCount = 3;
// The pictures' place inside a cell, and the cells' grey.
constexpr int16_t kPictureSize = 40;
constexpr uint16_t kCellGrey = 0x9000;

// The cells leave a border of one pixel inside the pop-up: cell 0 spans 1 to 53 across, cell 1 53
// to 105 and cell 2 105 to 157, in a window 158 wide.
OktRect cell_rect(int16_t cell)
{
    const auto left = int16_t(1 + kMaskModeCellWidth * cell);
    return OktRect{1, left, int16_t(kMaskModePopupHeight - 1), int16_t(left + kMaskModeCellWidth)};
}

void draw_cell(int16_t cell, bool highlighted)
{
    const OktRect r = cell_rect(cell);
    const OktRGBColor grey{kCellGrey, kCellGrey, kCellGrey};
    OktRGBForeColor(&grey);
    OktPaintRect(&r);
    // Black has to be back before the highlight frame is drawn, or the frame would be grey on the
    // grey cell.
    const OktRGBColor black{};
    OktRGBForeColor(&black);
    // Centres the picture: (52 - 40) / 2 is 6, so in cell 0 it starts at 7 both across and down
    // and ends at 47.
    const int16_t left = int16_t(r.left + (kMaskModeCellWidth - kPictureSize) / 2);
    const int16_t top = int16_t(r.top + (r.bottom - r.top - kPictureSize) / 2);
    const OktRect box{top, left, int16_t(top + kPictureSize), int16_t(left + kPictureSize)};
    if (OktPicHandle picture = OktGetPicture(int16_t(kFirstMaskModePicture + cell)))
        OktDrawPicture(picture, &box);
    // There is no code to erase a frame: drawing the cell again without the highlight paints the
    // grey over it.
    if (highlighted) {
        OktRect frame = r;
        OktInsetRect(&frame, 1, 1);
        OktFrameRect(&frame);
        OktInsetRect(&frame, 1, 1);
        OktFrameRect(&frame);
    }
}

// The pop-up's rectangle on the screen: its bottom on the window's bottom,
// over the first chrome button at the left.
OktRect popup_rect(OktWindowRecord* window)
{
    const OktRect& port = window->portRect;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    // The conversion to screen coordinates uses the current port, so the window is made current
    // for it and the caller's port is put back afterwards.
    OktSetPort(window);
    OktPoint top_left{int16_t(port.bottom - kMaskModePopupHeight), port.left};
    OktLocalToGlobal(&top_left);
    OktSetPort(saved);
    OktRect rect{top_left.v, top_left.h, int16_t(top_left.v + kMaskModePopupHeight),
                 int16_t(top_left.h + kMaskModePopupWidth)};
    constrain_rect_to_screens(&rect);
    return rect;
}

// Follows the held mouse over the cells until the release: the cell then
// under it.
int16_t track_cells(OktWindowRecord* window)
{
    OktSetPort(window);
    OktPoint mouse{};
    OktGetMouse(&mouse);
    // Cell 0 starts highlighted wherever the mouse is. The highlight is feedback only: the result
    // is computed from the mouse point at the release, not from `hot`.
    int16_t hot = 0;
    for (int16_t cell = 0; cell < kMaskModeCount; ++cell)
        draw_cell(cell, cell == hot);
    for (;;) {
        int16_t kind = kTrackMouseUp;
        wait_mouse_move_or_up(window, &mouse, &kind);
        const int16_t now = mask_mode_cell_at(mouse);
        if (kind == kTrackMouseUp)
            return now;
        // A move inside the highlighted cell draws nothing, which avoids flicker; other kinds of
        // event just wait again.
        if (kind != kTrackMouseMoved || now == hot)
            continue;
        OktSetPort(window);
        draw_cell(hot, false);
        draw_cell(now, true);
        hot = now;
    }
}

void record_frisket_draw_mode(int16_t mode)
{
    // The mode is already set when this runs, so a failed write is ignored. A header that fails
    // keeps the word from being written without it.
    ScriptTokenSink sink(nullptr);
    (void)(sink.header(kTokenFrisketDrawMode, 0, kFrisketDrawModeLength) && sink.word(mode));
}

bool read_mode(Session* session, const ScriptToken& header, int16_t* mode)
{
    // `mode` is written only after the payload was read, so a failure leaves the caller's value
    // alone.
    int16_t words[1] = {};
    if (!read_payload_words(session, header, words))
        return false;
    *mode = words[0];
    return true;
}

bool set_mask_mode_routine(const CommandCall& call)
{
    set_mask_mode_and_redraw(int16_t(call.value));
    return true;
}

} // namespace

void set_mask_mode_and_redraw(int16_t mode)
{
    // The mode is set before the document is looked up: with no document in front it still
    // changes, and only the redraw is skipped.
    set_mask_mode(mode);
    if (const DocumentRecord* document = front_document(); document != nullptr && document->window != nullptr)
        invalidate_whole_window(document->window);
}

void set_mask_mode_and_record(int16_t mode)
{
    set_mask_mode_and_redraw(mode);
    record_frisket_draw_mode(mode);
}

int16_t mask_mode_cell_at(OktPoint local)
{
    // Only the horizontal position counts, and points outside are clamped, so a release anywhere
    // picks a cell. For example h = 52 gives 51 / 52 = 0, h = 53 gives 1, and h = 200 gives 3,
    // clamped to 2.
    return int16_t(std::clamp((local.h - 1) / kMaskModeCellWidth, 0, kMaskModeCount - 1));
}

void mask_mode_popup(int16_t)
{
    const DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr)
        return;
    OktWindowRecord* front = document->window;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktWindowRecord* popup = new_popup_window(popup_rect(front));
    if (popup == nullptr)
        return;
    const int16_t chosen = track_cells(popup);
    // Tracking left the pop-up as the current port, so the caller's port is restored once the
    // window is gone and before the mode is applied.
    OktDisposeWindow(popup);
    OktSetPort(saved);
    set_mask_mode_and_record(chosen);
}

void bind_mask_mode_commands()
{
    bind_command_routine("set_mask_mode_and_redraw", set_mask_mode_routine);
}

uint8_t script_cmd_frisket_draw_mode(ScriptOp op, Session* session, ScriptToken* header,
                                     ScriptContext context, int16_t)
{
    int16_t mode = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("frisket_draw_mode", script_cmd_frisket_draw_mode);
        register_script_token(kTokenFrisketDrawMode, script_cmd_frisket_draw_mode, kFrisketDrawModeFlags);
        return 1;
    case kScriptOpParseText: {
        // A mode outside 0 to 2 is refused, not clamped.
        if (!script_parse_short(context.text, nullptr, &mode, -32768, 32767))
            return 0;
        // The parse above accepts the full 16-bit range so that a number such as 3 gets as far as
        // this check and is reported as a bad number.
        if (mode < kMaskModeOff || mode > kMaskModeOutside) {
            script_parse_fail(kParseBadNumber);
            return 0;
        }
        // The rest of the line is checked before the sink is made, so a line with trailing text
        // leaves no partial token in the session.
        if (!script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(kTokenFrisketDrawMode, 0, kFrisketDrawModeLength) && sink.word(mode);
    }
    case kScriptOpPrintText:
        return read_mode(session, *header, &mode) && print_short_line("frisket_draw_mode", mode);
    case kScriptOpExecute:
        if (!read_mode(session, *header, &mode))
            return 0;
        // A token with a mode out of range is skipped but still counts as executed; only an
        // unreadable payload returns 0. A mode that is applied is recorded again.
        if (mode >= kMaskModeOff && mode <= kMaskModeOutside)
            set_mask_mode_and_record(mode);
        return 1;
    case kScriptOpDescribe: {
        // The position is noted before read_mode touches the session, and is what the parameter's
        // description is given.
        const int32_t position = session_tell(session);
        if (!read_mode(session, *header, &mode))
            return 0;
        describe_param_short_range(kFrisketDrawModeLabel, position, kMaskModeOff, kMaskModeOutside);
        return 1;
    }
    }
    return 1;
}
