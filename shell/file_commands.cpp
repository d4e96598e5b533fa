/*
 * Carries out the File menu's document commands and binds them by name for the command dispatcher.
 * Open and Open Recent share one finishing step that opens the window, records the open and
 * refreshes channels and palettes; Revert keeps the front document's record, empties it and reads
 * the file back into it. selection_loaded links the reader to these commands: it is cleared before
 * such a read and tested after it. Save, Save As and Revert first ask whether the document has a
 * frame stack, which takes a separate path.
 */
#include "shell/file_commands.h"

#include "layers/floater_attribute_commands.h"
#include "layers/magic_wand.h"
#include "layers/place_file.h"
#include "layers/selection_commands.h"
#include "layers/selection_marquee.h"

#include <climits>
#include <cstring>

#include "fileio/document_commands.h"
#include "fileio/document_script_commands.h"
#include "fileio/file_routing.h"
#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/cursor_feedback.h"
#include "shell/document_window.h"
#include "shell/file_script_commands.h"
#include "shell/filecmds_services.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/new_document_dialog.h"
#include "shell/new_document_settings.h"
#include "shell/open_recent.h"
#include "shell/quit_sequence.h"
#include "shell/toolbox.h"
#include "shell/window_title.h"
#include "toolkit/folder_helpers.h"

// Must be cleared before each open or revert, or a selection from an earlier file would make the
// marquee show on a document that has none.
uint8_t selection_loaded = 0;

namespace {

// The scroll bars' breadth, as the window metrics give it until read.
constexpr int16_t kScrollBarMetric = 15;
// The brush-creator canvas fills a window of this size less its scroll bars.
constexpr int16_t kBrushCreatorWindowWidth = 369;
constexpr int16_t kBrushCreatorWindowHeight = 448;
// Tools whose state Revert clears first.
constexpr int16_t kMagicWandTool = 6;
// The name of the composite channel a reverted document starts with.
constexpr int16_t kChannelNamesList = 400;
constexpr int16_t kCompositeChannelName = 22;

void show_loaded_selection_marquee(DocumentRecord* document)
{
    if (selection_loaded == 0)
        return;
    document->marquee_visible = 1;
    (void)set_marquee_visible(1);
}

// What the open commands do once a document was read: its window, the
// recorded open, the channel list and the palettes.
void finish_document_open(DocumentRecord* document)
{
    // Comes first because a failure here ends the document's life; nothing below may touch it
    // then.
    if (!open_document_window(document))
        return; // the window code has released the document
    char path[PATH_MAX];
    if (make_file_path(reinterpret_cast<const char*>(document->file_name + 1), document->file_volume,
                       document->file_parent, path, sizeof path)[0] != '\0')
        record_open_token(path);
    // Runs even when no path could be made; only the recorded open is left out.
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    show_loaded_selection_marquee(document);
}

// Shows the saved document's new name and clears its changed flag.
void show_saved_document(DocumentRecord* document)
{
    // Call only after a successful save: the title is taken from the record, which by then holds
    // the name saved under, and the changed flag is dropped.
    update_document_window_title(document->window, document);
    rebuild_image_menus();
    document->changed = 0;
}

// Empties a document for Revert, keeping the record: its channels, masks and
// marquee, with a new composite channel made current and the selection gone.
void empty_document_for_revert(DocumentRecord* document)
{
    free_channels_and_masks(document);
    free_marquee_pools(document);
    // The nodes were just freed, so the list head and the current channel must be reset before
    // add_channel_node walks or extends the list.
    list_init(&document->channels);
    document->current_channel = nullptr;
    uint8_t name[256];
    OktGetIndString(name, kChannelNamesList, kCompositeChannelName);
    // If the node cannot be made, current_channel stays null.
    if (ChannelNode* composite = add_channel_node(document, nullptr, 0, name, nullptr))
        select_channel(document, composite);
    document->has_selection = 0;
    document->marquee_visible = 0;
    document->marquee_traced = 0;
}

// Tests by opening for reading and closing at once, so a file that is there but cannot be read
// counts as gone too.
bool recent_file_exists(const OktFileSpec& spec)
{
    int16_t file = 0;
    if (OktHOpen(spec.volume, spec.parID, spec.name, kOktPermRead, &file) != kOktNoErr)
        return false;
    (void)OktFSClose(file);
    return true;
}

// ---- The dispatcher's routines

bool run_file_new(const CommandCall&)
{
    // The commands return nothing, so these routines answer true whatever happened: a cancelled
    // dialog looks the same to the dispatcher as a new document.
    command_file_new(false);
    return true;
}
bool run_file_open(const CommandCall&)
{
    command_file_open();
    return true;
}
bool run_open_recent(const CommandCall& call)
{
    command_open_recent(call.request.menu_item());
    return true;
}
bool run_file_place(const CommandCall&)
{
    command_file_place();
    return true;
}
bool run_file_save(const CommandCall&)
{
    command_file_save();
    return true;
}
bool run_file_save_as(const CommandCall&)
{
    command_file_save_as();
    return true;
}
bool run_file_revert(const CommandCall&)
{
    // Called through the dispatcher, Revert is never quiet and so asks first.
    command_file_revert(false);
    return true;
}

} // namespace

void command_file_new(bool brush_creator)
{
    // A reference, so values the dialog writes through the pointers below land in the shared
    // settings, not in a copy.
    NewDocumentSettings& settings = new_document_settings();
    // Movie is switched off before each New; the other settings go into the dialog as they stand.
    settings.movie = 0;
    if (brush_creator) {
        // The whole record is reset, so a paper color or unit picked in the dialog earlier cannot
        // reach the brush-creator canvas.
        settings = NewDocumentSettings{};
        settings.resolution = 72.0;
        // Gives a canvas of 354 by 433: 369 and 448, each less 15 for a scroll bar.
        settings.width = int16_t(kBrushCreatorWindowWidth - kScrollBarMetric);
        settings.height = int16_t(kBrushCreatorWindowHeight - kScrollBarMetric);
        settings.width_unit = settings.height_unit = settings.resolution_unit = 1;
    } else if (!new_document_dialog(&settings.width, &settings.height, &settings.resolution,
                                    &settings.width_unit, &settings.height_unit, &settings.resolution_unit,
                                    &settings.paper_color, &settings.movie, &settings.frames)) {
        return;
    }
    // Width, height and resolution units, in that order, as both creation calls below take them.
    const int16_t units[3] = {settings.width_unit, settings.height_unit, settings.resolution_unit};
    // Testing brush_creator as well keeps its canvas an ordinary document, whatever the reset
    // settings hold for movie.
    const bool created = !brush_creator && settings.movie != 0
                             ? new_frame_stack(settings.frames, settings.width, settings.height,
                                               settings.resolution, units, settings.paper_color)
                             : new_untitled_document(settings.width, settings.height, settings.resolution,
                                                     units, settings.paper_color, 0, brush_creator);
    // A brush-creator canvas is not recorded, nor is a document that could not be made.
    if (created && !brush_creator)
        record_new_document();
}

void command_file_open()
{
    selection_loaded = 0;
    DocumentRecord* document = open_document_file(nullptr, false, false, false, true, false, false);
    // The marker is a pointer value to compare with, not a document; it must not reach
    // finish_document_open.
    if (document == nullptr || document == chosen_only_marker())
        return;
    finish_document_open(document);
}

void command_open_recent(int16_t menu_item)
{
    // Turns the menu item into a zero-based entry: with a base of 20, item 21 is entry 0 and item
    // 23 is entry 2. It is kept in a global because open_recent_remove_failed takes no argument
    // and needs to know which entry is meant.
    open_recent_failing_index = int16_t(menu_item - open_recent_base - 1);
    selection_loaded = 0;
    uint8_t folder[kOpenRecentPathSize];
    uint8_t name[kOpenRecentNameSize];
    if (open_recent_entry(open_recent_failing_index, folder, name)) {
        FolderRef ref;
        OktFileSpec spec{};
        spec.volume = 0;
        // Both parts must hold: a folder that resolves to volume 0 is treated as not found.
        const bool located = resolve_local_folder(&ref, folder) == 0 && ref.volume != 0;
        if (located) {
            // The file spec takes the folder's volume number negated: 3 becomes -3.
            spec.volume = int16_t(-ref.volume);
            spec.parID = ref.dirID;
            std::memcpy(spec.name, name, size_t(name[0]) + 1);
        }
        // An entry whose folder or file is gone can never open again.
        if (!located || !recent_file_exists(spec)) {
            open_recent_remove_failed();
        } else {
            // The entry stays in the list when the file exists but is not read; only a missing
            // folder or file removes it here.
            DocumentRecord* document = nullptr;
            int16_t kind = 0;
            if (read_document_file(&spec, nullptr, true, &document, &kind, true, false, false) &&
                document != nullptr)
                finish_document_open(document);
        }
    }
    // Every path through the command ends here, so no stale index is left for a later removal.
    open_recent_failing_index = -1;
}

void command_file_place()
{
    OktFileSpec spec{};
    // This call only chooses: the marker means a file was picked and `spec` filled, and any other
    // result ends the command.
    if (front_document() == nullptr ||
        open_document_file(&spec, false, false, true, true, false, false) != chosen_only_marker())
        return;
    // The type itself is not used; the call serves as a check that the file can be asked for it.
    uint32_t type = 0;
    if (!get_file_type_checked(&spec, &type))
        return;
    char path[PATH_MAX];
    if (make_file_path(reinterpret_cast<const char*>(spec.name + 1), spec.volume, spec.parID, path,
                       sizeof path)[0] == '\0' ||
        std::strlen(path) > 255)
        return;
    // The length of a counted string is one byte, so paths over 255 characters were turned away
    // above; cut short, the path would name another file.
    uint8_t counted[256];
    counted[0] = uint8_t(std::strlen(path));
    std::memcpy(counted + 1, path, counted[0]);
    // The picture is read into a document of its own, which placing consumes.
    DocumentRecord* picture = open_document_file(&spec, false, false, false, true, false, false);
    if (picture != nullptr)
        (void)place_file_command(picture, counted);
}

void command_file_save()
{
    DocumentRecord* document = front_document();
    // Both are needed: show_saved_document writes the title of the document's window.
    if (front_document_window() == nullptr || document == nullptr)
        return;
    if (document->frame_stack != nullptr) {
        (void)frame_stack_frame_valid(document->frame_stack);
    } else if (save_document(document, false, 0)) {
        show_saved_document(document);
    }
    // Menus are refreshed whether or not the save went through.
    update_menus();
}

void command_file_save_as()
{
    DocumentRecord* document = front_document();
    if (front_document_window() == nullptr || document == nullptr)
        return;
    if (document->frame_stack != nullptr) {
        int16_t option = 0;
        const int16_t kind = save_movie_as_dialog(&option);
        // A negative kind means no format was chosen, and nothing is written.
        if (kind < 0)
            return;
        (void)frame_stack_frame_valid(document->frame_stack);
        // Kind 0 writes through the ordinary Save As, any other kind as a movie. Neither calls
        // show_saved_document, so the movie's window keeps its title and its changed flag is not
        // cleared here.
        if (kind == 0) {
            (void)save_document_as(document);
            update_menus();
        } else {
            (void)save_movie_as(document, kind, option);
        }
        return;
    }
    if (save_document_as(document))
        show_saved_document(document);
}

void command_file_revert(bool quiet)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // Only answer 1 goes on; any other button leaves the document as it was. With `quiet` the
    // alert is not shown at all.
    if (!quiet && caution_alert(kRevertAlert) != 1)
        return;
    // A frame stack has its current frame read again into the same document; the emptying and file
    // reading below are not for it.
    if (document->frame_stack != nullptr) {
        read_frame_stack_frame(document->frame_stack, frame_stack_current_frame(document->frame_stack),
                               document);
        update_menus();
        return;
    }
    // The document is emptied only when its file can be read again: a file
    // that has gone would otherwise leave the user with an empty document.
    OktFileSpec spec{document->file_volume, document->file_parent, {}};
    // The count byte is copied with the name, hence the one added: a 9-character name takes 10
    // bytes.
    std::memcpy(spec.name, document->file_name, size_t(document->file_name[0]) + 1);
    uint32_t type = 0;
    if (!get_file_type_checked(&spec, &type))
        return;
    if (current_tool == kMagicWandTool)
        wand_clear_color_selection();
    clear_brush_cursor_if_brush_tool();
    // Selection and floater are dropped while the channels and masks still exist; the next step
    // frees them.
    deselect(document);
    deselect_current_floater(document, 0);
    empty_document_for_revert(document);
    selection_loaded = 0;
    DocumentRecord* read = document;
    int16_t kind = 0;
    // Passing the document reads into the record just emptied, where Open Recent passes null to
    // get a new one. Its window is already open, so finish_document_open is not called.
    if (read_document_file(&spec, document, true, &read, &kind, true, false, false))
        show_loaded_selection_marquee(document);
    record_revert_token();
}

// The strings are the keys the routines are bound under; renaming a function must not change them,
// or commands asked for by the old name find nothing.
void bind_file_commands()
{
    bind_command_routine("command_file_new", run_file_new);
    bind_command_routine("command_file_open", run_file_open);
    bind_command_routine("command_open_recent", run_open_recent);
    bind_command_routine("command_file_place", run_file_place);
    bind_command_routine("command_file_save", run_file_save);
    bind_command_routine("command_file_save_as", run_file_save_as);
    bind_command_routine("command_file_revert", run_file_revert);
    bind_quit_command();
}
