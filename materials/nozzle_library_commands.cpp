// The nozzle library's commands: the choice and its recording, a played-back
// nozzle stored into its library, Add Nozzle To Library, Check Out Nozzle
// with its scale dialog, and the dispatcher bindings.
#include "materials/nozzle_library.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "layers/floater_lifecycle.h"
#include "layers/selection_marquee.h"
#include "materials/library_body.h"
#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "materials/library_item_store.h"
#include "materials/nozzle_library_internal.h"
#include "media/media_dialog_internal.h"
#include "media/nozzle.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_memory.h"
#include "platform/okt_text.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/tile_rows.h"
#include "script/command_dispatch.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/token_payload.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_files.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/new_document_settings.h"

namespace {

// Records nozzle choices, stores played-back nozzles, and moves nozzles between the library and
// document windows. A choice arrives at select_nozzle, which may embed the nozzle's body ahead of
// the change token, or put the earlier choice back if the user cancels. On playback,
// load_nozzle_from_library turns such a body back into a library item. Loading and writing items
// both go through the shared g_current_nozzle, so the code here saves it before such a step and
// restores it afterwards, on failure too.
constexpr int16_t kNozzleDialogOk = 1;
constexpr int16_t kNozzleDialogCancel = 2;
constexpr int16_t kAddNozzleNameField = 3;

void nozzle_cmd_copy(uint8_t* to, const uint8_t* from)
{
    std::memmove(to, from, size_t(from[0]) + 1);
}

bool nozzle_cmd_same(const uint8_t* a, const uint8_t* b)
{
    // The lengths are compared first, so memcmp never reads beyond the shorter name. Two empty
    // names count as equal.
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// The nozzle's body: the head of its description, then its rows. The
// description the load sets is the hose's, saved and restored around it.
bool make_nozzle_body(const uint8_t* item, std::vector<uint8_t>& body)
{
    const LibraryNozzleState saved = g_current_nozzle;
    RecordAddress address = kNoRecordAddress;
    LibraryNozzleState description;
    // The body is made at scale 1.0 whatever the current nozzle scale is. The address is a local
    // one, so the lookup by name leaves the library's remembered address alone.
    DocumentRecord* picture = load_nozzle_picture(item, &address, 0x10000, &description);
    g_current_nozzle = saved;
    if (picture == nullptr)
        return false;
    NozzleBodyHead head;
    head.height = picture->height;
    head.width = picture->width;
    head.item_width = description.description.cell_width;
    head.item_height = description.description.cell_height;
    head.ranks = description.description.ranks;
    for (int rank = 0; rank < 3; ++rank)
        head.rank_items[rank] = description.description.counts[rank];
    head.columns = description.columns;
    head.rows = description.rows;
    head.use_brush_grid = description.use_brush_grid;
    // The head takes the first 112 bytes and the rows are appended behind it, which is the layout
    // decode_nozzle_body_head checks. A picture of 20 by 30 pixels needs 112 + 20 x 30 x 4 = 2512
    // bytes.
    body.resize(kNozzleBodyHeadBytes);
    encode_nozzle_body_head(head, body.data());
    const bool made = append_body_rows(picture, picture->height, picture->width, body);
    picture_release(picture);
    return made;
}

// A file of the library's kind that this call opened, closed on the way out.
void put_nozzle_change(Session* session, const uint8_t* library, const uint8_t* name)
{
    uint8_t recorded[256] = {};
    nozzle_name_for_recording(library, recorded);
    uint8_t mac_name[256] = {};
    nozzle_cmd_copy(mac_name, name);
    // The conversion works in place, so it is done on a copy and the caller's name keeps its text.
    OktWinToMacText(mac_name);
    ScriptTokenSink sink(session);
    // The header carries the length of the whole token, so it is added up before anything is
    // written. It must match what follows: the library name, then the nozzle name. The chain of &&
    // stops at the first part that fails.
    const auto length = int32_t(kScriptTokenHeaderSize + counted_string_stored_size(recorded[0]) +
                                counted_string_stored_size(mac_name[0]));
    (void)(sink.header(kNozzleChangeToken, 0, length) && sink.counted(recorded) && sink.counted(mac_name));
}

} // namespace

// ---- Recording the choice

void record_nozzle_change(Session* session, const uint8_t* library, const uint8_t* name)
{
    put_nozzle_change(session, library, name);
}

void select_nozzle(const uint8_t* library, const uint8_t* name, const uint8_t* previous_name,
                   const uint8_t* previous_library, int16_t volume, int32_t folder)
{
    NozzleLibraryState& state = g_nozzle_library;
    if (library == nullptr || name == nullptr || name[0] == 0)
        return;
    uint8_t recorded[256] = {};
    nozzle_name_for_recording(library, recorded);
    static const LibraryEmbedKind kEmbed{kNozzleQueryKind, kNozzleBodyToken, kNozzleTransferAlert, false,
                                         kItemBytes,       make_nozzle_body};
    const bool previous_known = previous_name != nullptr && previous_name[0] != 0;
    // The body is offered for embedding before the change token is written, so a playback meets
    // the nozzle before the choice that needs it. A failed embedding records no change and leaves
    // the new nozzle selected.
    switch (embed_library_item(kEmbed, recorded, name, previous_known)) {
    case LibraryEmbedResult::NotNeeded:
    case LibraryEmbedResult::Recorded:
        put_nozzle_change(nullptr, library, name);
        return;
    case LibraryEmbedResult::Failed:
        return;
    case LibraryEmbedResult::Cancelled:
        break;
    }
    // The second button: back to what was chosen before, recording nothing.
    const bool was_suppressed = state.suppress;
    // Reopening the library and reselecting the nozzle below would both call select_nozzle again.
    // The flag stops that, so going back is not recorded; its earlier value is put back at the
    // end.
    state.suppress = true;
    state.scale = 0x10000;
    // The library is reopened only if the choice had changed it. The name is copied first, since
    // opening a library may overwrite the buffer it came from.
    if (previous_library != nullptr && previous_library[0] != 0 &&
        !nozzle_cmd_same(previous_library, state.name)) {
        uint8_t reopened[256] = {};
        nozzle_cmd_copy(reopened, previous_library);
        if (open_nozzle_library_file(reopened, volume, folder))
            after_nozzle_library_opened(nullptr, 0, 0);
        else
            playback_state().abort = 1;
    }
    // A choice of B after A arrives here with B in the state and A as the previous name, so A is
    // loaded again by name. Without an earlier nozzle, nothing is reselected.
    if (previous_known && !nozzle_cmd_same(previous_name, state.nozzle_name)) {
        uint8_t previous[256] = {};
        nozzle_cmd_copy(previous, previous_name);
        select_nozzle_by_name(previous);
    }
    state.suppress = was_suppressed;
}

void record_nozzle_to(Session* session)
{
    const NozzleLibraryState& state = g_nozzle_library;
    // The pictures are compared as well as the name, because the hose may have been given another
    // nozzle since the library one was loaded. In that case the library choice would be the wrong
    // thing to record.
    if (state.nozzle != nullptr && static_cast<FloaterRecord*>(hose_nozzle.picture) == state.nozzle &&
        state.nozzle_name[0] != 0) {
        put_nozzle_change(session, state.name, state.nozzle_name);
        return;
    }
    // A nozzle loaded from a file is recorded by its file name.
    put_load_nozzle_token(session);
}

// ---- Storing a played-back nozzle

bool load_nozzle_from_library(bool check, const uint8_t* library, int16_t volume, int32_t folder,
                              const uint8_t* name, const uint8_t* body, size_t body_size)
{
    NozzleLibraryState& state = g_nozzle_library;
    if (library == nullptr || name == nullptr || name[0] == 0 || name[0] > kLibraryFloaterNameMax)
        return false;
    uint8_t file_name[256] = {};
    // A recording holds an alias for the default library's name; this turns it back into the local
    // file name before the file is looked for.
    nozzle_name_for_playback(library, file_name);
    // A body that cannot be stored opens and creates nothing.
    NozzleBodyHead head;
    if (!check && !decode_nozzle_body_head(body, body_size, &head))
        return false;
    PlaybackLibrary handle;
    // A library that is already open under this name and folder is handed over for use. The file
    // type is passed only for storing, so a mere check does not create a missing file.
    if (!handle.open(library, file_name, volume, folder,
                     library_file_if_open_as(state, file_name, volume, folder),
                     check ? 0 : kNozzleLibraryFileType))
        return false;
    RecordAddress address = kNoRecordAddress;
    // An item of that name answers true in both modes. When storing, the existing nozzle is kept
    // and the body is not written over it.
    if (find_library_item_address(handle.file(), name, &address))
        return true;
    if (check)
        return false;
    FloaterRecord* layer =
        layer_from_body_rows(body, body_size, kNozzleBodyHeadBytes, head.height, head.width);
    if (layer == nullptr) {
        (void)alert_message(kNozzleNoMemoryMessage);
        return false;
    }
    // The record's nozzle fields come from the body's description.
    const LibraryNozzleState saved = g_current_nozzle;
    // write_library_floater takes the nozzle fields from g_current_nozzle, not from the layer, so
    // the head's values are lent to it for the one call.
    g_current_nozzle.description.ranks = int16_t(head.ranks);
    for (int rank = 0; rank < 3; ++rank)
        g_current_nozzle.description.counts[rank] = int16_t(head.rank_items[rank]);
    g_current_nozzle.description.cell_height = int16_t(head.item_height);
    g_current_nozzle.description.cell_width = int16_t(head.item_width);
    g_current_nozzle.columns = int16_t(head.columns);
    g_current_nozzle.rows = int16_t(head.rows);
    g_current_nozzle.use_brush_grid = head.use_brush_grid != 0 ? 1 : 0;
    RecordAddress stored = kNoRecordAddress;
    const bool written = write_library_floater(handle.file(), layer, name, true, 0, 0, &stored);
    g_current_nozzle = saved;
    release_floater(layer);
    // A file opened just for this call is not the one the selector shows, so the cells are rebuilt
    // only when the current library gained the nozzle.
    if (written && !handle.opened_here())
        refresh_nozzle_selector();
    return written;
}

// ---- Add Nozzle To Library

void add_nozzle_to_library()
{
    NozzleLibraryState& state = g_nozzle_library;
    DocumentRecord* nozzle = hose_nozzle.picture;
    // Only a nozzle that stands in a document window and is not already the library's own can be
    // added, and the library must be open and writable.
    if (nozzle == nullptr || static_cast<FloaterRecord*>(nozzle) == state.nozzle ||
        !nozzle_picture_in_window(nozzle) || state.file == nullptr || state.file->read_only != 0)
        return;
    OktDialogRecord* dialog = open_dialog(kAddNozzleDialogId, nullptr, kOktDialogInFront);
    if (dialog == nullptr) {
        (void)alert_message(kNozzleNoMemoryMessage);
        return;
    }
    uint8_t name[256] = {};
    file_name_to_display(nozzle->file_name, name);
    OktSetDialogItemText(dialog_item_handle(dialog, kAddNozzleNameField), name);
    OktSelectDialogItemText(dialog, kAddNozzleNameField, 0, 32767);
    bool accepted = false;
    {
        // The braces end the modal run before the caution alert and the writing that follow.
        MediaModalDialog run(dialog);
        for (bool open = true; open;) {
            // The text is read on each pass so that OK is active only while there is a name. The
            // test is repeated when OK arrives, so an empty name just goes round again.
            OktGetDialogItemText(dialog_item_handle(dialog, kAddNozzleNameField), name);
            if (OktControl* ok = dialog_item_control(dialog, kNozzleDialogOk))
                OktHiliteControl(ok, name[0] != 0 ? 0 : 255);
            const int16_t item = run.next_item();
            if (item == kNozzleDialogOk && name[0] != 0) {
                // The text may have changed while next_item ran, so it is read once more before
                // its length is judged. A name over 31 bytes gives a message and keeps the dialog
                // open for another try.
                OktGetDialogItemText(dialog_item_handle(dialog, kAddNozzleNameField), name);
                if (name[0] > kNozzleItemNameMax) {
                    (void)alert_message(kNozzleNameTooLongMessage);
                    continue;
                }
                accepted = true;
                open = false;
            } else if (item == kNozzleDialogCancel || item == 0) {
                open = false;
            }
        }
    }
    if (!accepted)
        return;
    if (delete_library_item(state.file, name) && caution_alert(kNozzleReplaceAlert) == 2)
        return;
    // The record's nozzle fields are the hose's description.
    const LibraryNozzleState saved = g_current_nozzle;
    g_current_nozzle.description.ranks = hose_nozzle.ranks;
    for (int rank = 0; rank < 3; ++rank)
        g_current_nozzle.description.counts[rank] = hose_nozzle.counts[rank];
    g_current_nozzle.description.cell_height = hose_nozzle.cell_height;
    g_current_nozzle.description.cell_width = hose_nozzle.cell_width;
    g_current_nozzle.columns = hose_nozzle.columns;
    g_current_nozzle.rows = hose_nozzle.rows;
    g_current_nozzle.use_brush_grid = hose_nozzle.use_brush_grid;
    RecordAddress stored = kNoRecordAddress;
    const bool written = write_library_floater(state.file, nozzle, name, true, 0, 0, &stored);
    g_current_nozzle = saved;
    if (!written)
        return;
    forget_library_nozzle();
    refresh_nozzle_selector();
    // The selector has to be refreshed first, so that the new item has a cell to show.
    show_nozzle_in_selector(name);
}

// ---- Check Out Nozzle

bool ask_nozzle_scale()
{
    NozzleLibraryState& state = g_nozzle_library;
    OktDialogRecord* dialog = open_dialog(kNozzleScaleDialogId, nullptr, kOktDialogInFront);
    if (dialog == nullptr) {
        (void)alert_message(kNozzleNoMemoryMessage);
        return false;
    }
    uint8_t text[256] = {};
    // The dialog starts from the last accepted percentage, which stays in the state between
    // check-outs.
    OktNumToString(check_out_percent_from_scale(state.check_out_scale), text);
    OktSetDialogItemText(dialog_item_handle(dialog, kNozzleScaleDialogField), text);
    OktSelectDialogItemText(dialog, kNozzleScaleDialogField, 0, 32767);
    MediaModalDialog run(dialog);
    for (;;) {
        const int16_t item = run.next_item();
        if (item == kNozzleDialogOk) {
            int16_t percent = 0;
            int32_t scale = 0;
            // A percent outside 1..10,000 keeps the dialog open.
            if (dialog_item_get_short(dialog_item_handle(dialog, kNozzleScaleDialogField), &percent,
                                      int16_t(kCheckOutPercentMin), int16_t(kCheckOutPercentMax)) &&
                check_out_scale_from_percent(percent, &scale)) {
                // The scale is stored only once the percentage is accepted, so Cancel leaves the
                // old one. For 33 percent, 33 x 0.01 x 65,536 + 0.5 is 21,627.38, which is cut to
                // 21,627.
                state.check_out_scale = scale;
                return true;
            }
        } else if (item == kNozzleDialogCancel || item == 0) {
            return false;
        }
    }
}

void check_out_nozzle_command()
{
    NozzleLibraryState& state = g_nozzle_library;
    if (state.file == nullptr || state.nozzle_name[0] == 0)
        return;
    if (!ask_nozzle_scale())
        return;
    const LibraryNozzleState saved = g_current_nozzle;
    LibraryNozzleState description;
    // The check-out scale is used here, not the nozzle scale. The picture is a separate one that
    // belongs to this function for now, so the hose and the library nozzle stay as they are.
    DocumentRecord* picture =
        load_nozzle_picture(state.nozzle_name, &state.address, state.check_out_scale, &description);
    g_current_nozzle = saved;
    if (picture == nullptr) {
        (void)alert_message(kNozzleNoMemoryMessage);
        return;
    }
    picture->file_volume = state.volume;
    picture->file_parent = state.folder;
    // The new document is given the library's folder and the nozzle's own name, converted to its
    // stored form, as its file name.
    file_name_to_storage(picture->name, picture->file_name);
    const NewDocumentSettings& defaults = new_document_settings();
    picture->resolution = float(defaults.resolution);
    picture->unit_codes[0] = defaults.width_unit;
    picture->unit_codes[1] = defaults.height_unit;
    picture->unit_codes[2] = defaults.resolution_unit;
    picture->paper_color = defaults.paper_color;
    picture->changed = 0;
    // nozzle_check_out_note reads its counts from 32-bit values, so they are copied into an array
    // of that type.
    int32_t counts[3] = {description.description.counts[0], description.description.counts[1],
                         description.description.counts[2]};
    const std::string note =
        nozzle_check_out_note(description.description.ranks, counts, description.description.cell_height,
                              description.description.cell_width);
    (void)set_floater_link_text(picture, reinterpret_cast<const uint8_t*>(note.data()), note.size());
    if (!open_document_window(picture))
        return; // the window code has released the picture
    // The rectangle is in the order top, left, bottom, right, so height comes before width. It
    // covers the whole picture.
    const OktRect whole{0, 0, picture->height, picture->width};
    update_selection_marquee(&whole);
    // Recording waits until the window is open, so a cancelled or failed check-out leaves no
    // token.
    record_check_out_nozzle(nullptr);
    update_menus();
}

void record_check_out_nozzle(Session* session)
{
    // The length is that of the header alone: the token has no payload and does not carry the
    // chosen scale.
    ScriptTokenSink sink(session);
    (void)sink.header(kCheckOutNozzleToken, 0, kScriptTokenHeaderSize);
}

// ---- Bindings

void bind_nozzle_library_commands()
{
    bind_command_routine("open_nozzle_library", [](const CommandCall&) {
        open_nozzle_library();
        return true;
    });
    // The command's value is the cell index. set_nozzle ignores an index outside the cells, and
    // the routine returns true in that case as well.
    bind_command_routine("set_nozzle", [](const CommandCall& call) {
        set_nozzle(int16_t(call.value));
        return true;
    });
    bind_command_routine("check_out_nozzle_command", [](const CommandCall&) {
        check_out_nozzle_command();
        return true;
    });
    bind_command_routine("add_nozzle_to_library", [](const CommandCall&) {
        add_nozzle_to_library();
        return true;
    });
}
