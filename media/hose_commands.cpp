// The hose's script commands (load_nozzle, use_brush_grid, add_to_mask)
// and the Set Nozzle Scale dialog.
#include "media/hose_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "brush/size_params.h"
#include "brush/variant_record.h"
#include "media/media_dialog_internal.h"
#include "media/nozzle.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "toolkit/system_services.h"

namespace {

// Connects script tokens, menu commands and a dialog to the hose nozzle's settings. Each script
// handler switches on an operation: register its keyword and token, parse text into a session,
// print, execute or describe what a session holds. Parsing writes what the other operations read
// back, so both sides must agree on the payload layout. The scale dialog turns the nozzle's cell
// size and the brush radius into a percent, and on OK turns the typed percent back into a radius,
// sets it and then records it. The grid option lives in hose_nozzle, and its setters record it
// after storing it.
constexpr int32_t kLoadNozzlePayloadMax = 256; // a counted string of 255 and its pad
constexpr int16_t kScaleMessageNotANumber = 12;
constexpr int16_t kScaleOutOfMemory = 11;

// The length in the header counts the header itself plus the name as stored, so it must agree with
// what sink.counted writes. A two-character name takes 1 + 2 bytes, padded to 4.
bool put_load_nozzle(Session* session, const uint8_t* name)
{
    ScriptTokenSink sink(session);
    const auto length = int32_t(kScriptTokenHeaderSize + counted_string_stored_size(name[0]));
    return sink.header(kLoadNozzleToken, 0, length) && sink.counted(name);
}

// On success position and size tell where the payload lies in the session. They are already set
// when the name check fails, so callers must go by the result.
bool read_load_nozzle(Session* session, const ScriptToken& header, uint8_t* name, int32_t* position,
                      int32_t* size)
{
    ScriptTokenPayload<kLoadNozzlePayloadMax> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    *size = payload.size;
    return load_nozzle_name_from_payload(payload.bytes, size_t(payload.size), name);
}

// Gives -1 when the read fails. Callers refuse any negative value, so a stored negative number
// counts as a failed read too.
int16_t read_ext16(Session* session)
{
    int16_t value = 0;
    if (session_get_bytes(session, &value, sizeof value, kItemWords16) != kSessionReadDone)
        return -1;
    return value;
}

void set_field_number(OktDialogRecord* dialog, int16_t item, int32_t value)
{
    uint8_t text[32];
    OktNumToString(value, text);
    OktSetDialogItemText(dialog_item_handle(dialog, item), text);
}

// OK: the field's percent becomes the brush radius. False when the field
// holds no number.
bool accept_nozzle_scale(OktDialogRecord* dialog)
{
    uint8_t text[256] = {};
    OktGetDialogItemText(dialog_item_handle(dialog, kNozzleScaleField), text);
    double percent = 0.0;
    // The finite test comes on top of the parse, so that no infinity or NaN reaches the radius
    // arithmetic.
    if (!parse_real_in_range(text, &percent, 1.0, 0.0) || !std::isfinite(percent)) {
        alert_message(kScaleMessageNotANumber);
        return false;
    }
    (void)nozzle_scale_apply(percent);
    // Also true when there is no nozzle and the brush kept its size: a valid number is enough to
    // close the dialog.
    return true;
}

} // namespace

// The stored size computed from the length byte must equal the payload size exactly: a length byte
// of 3 needs 4 bytes. The null and zero-size tests come first because that byte is read next.
// counted_name needs room for 256 bytes.
bool load_nozzle_name_from_payload(const uint8_t* bytes, size_t size, uint8_t* counted_name)
{
    if (bytes == nullptr || counted_name == nullptr || size == 0)
        return false;
    const size_t stored = counted_string_stored_size(bytes[0]);
    if (stored != size)
        return false;
    // Copies the length byte and the characters but leaves out any pad byte.
    std::memcpy(counted_name, bytes, size_t(bytes[0]) + 1);
    return true;
}

std::string load_nozzle_text_line(const uint8_t* counted_name)
{
    // A counted string has no terminating zero, so the length is taken from its first byte.
    return "load_nozzle \"" + std::string(reinterpret_cast<const char*>(counted_name + 1), counted_name[0]) +
           "\"\n";
}

// A diameter of 60 on cells of 40 x 20 has a mean of 30 and gives 200.
int32_t nozzle_scale_percent(double brush_diameter, int32_t cell_width, int32_t cell_height)
{
    const double mean = (double(cell_width) + double(cell_height)) / 2.0;
    // Written as a negated comparison so that a NaN mean would be caught too.
    if (!(mean > 0.0) || !std::isfinite(brush_diameter))
        return 100;
    const double percent = std::round(100.0 * brush_diameter / mean);
    // Clamped while still a double, because converting a value outside the int32 range is
    // undefined.
    return int32_t(std::clamp(percent, -2147483647.0, 2147483647.0));
}

// The inverse of nozzle_scale_percent, for a radius: a quarter of the sum is half the mean. Cells
// of 40 x 20 at 200 percent give 60 x 0.25 x 2 = 30, the radius of a diameter of 60.
double nozzle_scale_radius(int32_t cell_width, int32_t cell_height, double percent)
{
    const double radius = (double(cell_width) + double(cell_height)) * 0.25 * percent / 100.0;
    // An overflow to infinity ends at the minimum here, not at the maximum.
    if (!std::isfinite(radius))
        return kNozzleScaleRadiusMin;
    return std::clamp(radius, kNozzleScaleRadiusMin, kNozzleScaleRadiusMax);
}

bool nozzle_scale_apply(double percent)
{
    int16_t cell_height = 0, cell_width = 0;
    current_nozzle_cell(&cell_height, &cell_width);
    if (cell_width + cell_height <= 0 || !std::isfinite(percent))
        return false;
    const double radius = nozzle_scale_radius(cell_width, cell_height, percent);
    // To 16.16 with rounding: 0.1 becomes 6554. The upper limit of 4000 becomes 262144000, well
    // inside 32 bits.
    set_brush_size(int32_t(radius * 65536.0 + 0.5));
    // Takes no value of its own, so it has to follow the call that sets the size.
    record_brush_size();
    return true;
}

bool nozzle_scale_dialog()
{
    int16_t cell_height = 0, cell_width = 0;
    current_nozzle_cell(&cell_height, &cell_width);
    OktInitCursor();
    OktDialogRecord* dialog = open_dialog(kDialogNozzleScale, nullptr, kOktDialogInFront);
    if (dialog == nullptr) {
        alert_message(kScaleOutOfMemory);
        return false;
    }
    // The variant holds a radius while the percent is defined on the diameter, hence the factor 2.
    // Without a nozzle the cell stays 0 x 0 and the field shows 100.
    set_field_number(dialog, kNozzleScaleField,
                     nozzle_scale_percent(2.0 * double(current_variant.radius), cell_width, cell_height));
    set_field_number(dialog, kNozzleScaleReference, 100);
    // Selects the whole text, so that typing replaces the proposed percent.
    OktSelectDialogItemText(dialog, kNozzleScaleField, 0, 32767);
    MediaModalDialog run(dialog);
    bool accepted = false;
    for (bool open = true; open;) {
        const int16_t item = run.next_item();
        // A number that is refused leaves open set, so the user can correct the field after the
        // alert.
        if (item == kNozzleScaleOk) {
            if (accept_nozzle_scale(dialog))
                accepted = true, open = false;
        } else if (item == kNozzleScaleCancel || item == 0) {
            open = false;
        }
    }
    return accepted;
}

void set_use_brush_grid_refresh(uint8_t on)
{
    // Reduced to 0 or 1 before it is stored, so the state flag and the recorded parameter carry
    // the same value.
    hose_nozzle.use_brush_grid = on != 0 ? 1 : 0;
    set_state_flag(kStateNozzleUseBrushGrid, hose_nozzle.use_brush_grid, true);
    record_param16(kExtUseBrushGrid, hose_nozzle.use_brush_grid);
}

void set_use_brush_grid(uint8_t on)
{
    hose_nozzle.use_brush_grid = on != 0 ? 1 : 0;
    record_param16(kExtUseBrushGrid, hose_nozzle.use_brush_grid);
}

void record_brush_grid_to(Session* session)
{
    if (session == nullptr)
        record_param16(kExtUseBrushGrid, hose_nozzle.use_brush_grid);
    else
        (void)session_put_ext16(session, kExtUseBrushGrid, hose_nozzle.use_brush_grid);
}

uint8_t script_load_nozzle(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t)
{
    // Zeroed and large enough for the longest counted string, a length byte and 255 characters.
    uint8_t name[256] = {};
    int32_t position = 0, size = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("load_nozzle", script_load_nozzle);
        register_script_token(kLoadNozzleToken, script_load_nozzle, kLoadNozzleTokenFlags);
        return 1;
    // The token is written only after the name and the end of the line have both been accepted, so
    // a malformed line adds nothing to the session.
    case kScriptOpParseText:
        return script_parse_string(context.text, name) && script_parse_end_of_line(context.text) &&
               put_load_nozzle(session, name);
    case kScriptOpPrintText:
        return read_load_nozzle(session, *header, name, &position, &size) &&
               print_text(load_nozzle_text_line(name).c_str());
    case kScriptOpExecute:
        // Only a plain name is opened, from the nozzle folder: a name with a
        // folder part is refused before anything is looked for (or asked).
        return read_load_nozzle(session, *header, name, &position, &size) &&
               nozzle_file_name_is_plain(name) && load_nozzle_file(name);
    case kScriptOpDescribe:
        if (!read_load_nozzle(session, *header, name, &position, &size))
            return 0;
        // The description refers to the bytes in the session by position and size, not to the
        // local copy of the name.
        describe_param_bytes(kLoadNozzleParamLabel, position, size);
        return 1;
    }
    return 1;
}

uint8_t script_use_brush_grid(ScriptOp operation, Session* session, ScriptToken*, ScriptContext context,
                              int16_t)
{
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("use_brush_grid", script_use_brush_grid);
        register_script_extended(kExtUseBrushGrid, script_use_brush_grid, 0);
        return 1;
    case kScriptOpParseText:
        return script_parse_checked(session, context.text, kExtUseBrushGrid);
    case kScriptOpPrintText: {
        const int16_t value = read_ext16(session);
        return value >= 0 && print_checked_line("use_brush_grid", value);
    }
    case kScriptOpExecute: {
        const int16_t value = read_ext16(session);
        // Refused before the option is touched, so a failed read leaves the grid setting as it
        // was.
        if (value < 0)
            return 0;
        set_use_brush_grid_refresh(value != 0 ? 1 : 0);
        return 1;
    }
    case kScriptOpDescribe: {
        // Taken before the read, because the description needs the place where the value starts.
        const int32_t position = session_tell(session);
        if (read_ext16(session) < 0)
            return 0;
        describe_param_checkbox(kUseBrushGridParamLabel, position);
        return 1;
    }
    }
    return 1;
}

uint8_t script_add_to_mask(ScriptOp operation, Session* session, ScriptToken*, ScriptContext context, int16_t)
{
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("add_to_mask", script_add_to_mask);
        register_script_extended(kExtAddToMask, script_add_to_mask, 0);
        return 1;
    case kScriptOpParseText:
        return script_parse_checked(session, context.text, kExtAddToMask);
    case kScriptOpPrintText: {
        const int16_t value = read_ext16(session);
        return value >= 0 && print_checked_line("add_to_mask", value);
    }
    case kScriptOpExecute:
        // The value is read and nothing changes.
        return read_ext16(session) >= 0 ? 1 : 0;
    case kScriptOpDescribe: {
        // As for use_brush_grid, the position is noted before reading and the read only proves
        // that a value is there.
        const int32_t position = session_tell(session);
        if (read_ext16(session) < 0)
            return 0;
        describe_param_checkbox(kAddToMaskParamLabel, position);
        return 1;
    }
    }
    return 1;
}

void bind_hose_commands()
{
    bind_command_routine("nozzle_scale_dialog", [](const CommandCall&) { return nozzle_scale_dialog(); });
    // The menu route takes the new state from the call's value, and any nonzero value turns the
    // grid on.
    bind_command_routine("set_use_brush_grid", [](const CommandCall& call) {
        set_use_brush_grid(call.value != 0 ? 1 : 0);
        return true;
    });
}
