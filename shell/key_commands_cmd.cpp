// shell/key_commands_cmd.cpp: the cmd+key and cmd+shift+key shortcuts and
// the runner of routines bound by later parts of the
// program.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "brush/media_options.h"
#include "fileio/document_script_commands.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "mosaic/clone_source.h"
#include "platform/okt_events.h"
#include "platform/okt_input.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/front_view.h"
#include "shell/frontview_services.h"
#include "shell/key_commands.h"
#include "shell/key_commands_internal.h"
#include "shell/menu_not_available.h"
#include "shell/menu_routing.h"
#include "shell/render_services.h"
#include "shell/view_scale.h"
#include "toolkit/circular_list.h"

namespace {

constexpr OktFixed kMaxViewScale = 16 << 16;
// Asks whether tracing paper goes off: item 1 turns it off.
constexpr int16_t kTracingPaperAlert = 81;

// The row of the command table that names `routine` as its own; null for a
// routine no command runs directly.
const CommandTableRow* row_running(const char* routine)
{
    for (int id = 0; id < kCommandIdCount; ++id) {
        const CommandTableRow* row = command_table_row(id);
        if (row != nullptr && std::strcmp(row->routine, routine) == 0)
            return row;
    }
    return nullptr;
}

DocumentRecord* open_document_after(DocumentRecord* document, bool forward)
{
    CircularList* link = forward ? document->next : document->previous;
    if (link == &open_documents)
        link = forward ? open_documents.next : open_documents.previous;
    return link == &open_documents ? nullptr : static_cast<DocumentRecord*>(link);
}

// Activates the next (or previous) open document, wrapping around, unless it
// is the front one.
void activate_neighbour(bool forward)
{
    DocumentRecord* front = front_document();
    if (front == nullptr)
        return;
    DocumentRecord* other = open_document_after(front, forward);
    if (other != nullptr && other != front)
        activate_document(other);
}

// Closes every document that was open when the command began, front first,
// stopping at the first one whose closing is cancelled.
void close_every_document()
{
    std::vector<DocumentRecord*> open;
    for (CircularList* link = open_documents.next; link != &open_documents; link = link->next)
        open.push_back(static_cast<DocumentRecord*>(link));
    for (size_t closed = 0; closed < open.size() && front_document() != nullptr; ++closed) {
        if (!close_front_document())
            return;
        record_close_token();
    }
}

// cmd+shift+Q: the current floater is no longer selected; its parent (the
// canvas when that is the document) becomes current.
void deselect_current_floater_key(DocumentRecord* document)
{
    FloaterRecord* floater = document != nullptr ? document->current_floater : nullptr;
    if (floater == nullptr)
        return;
    floater->selected = 0;
    FloaterRecord* parent = find_floater_parent(document, floater);
    set_current_floater(document, parent == nullptr || parent == document ? nullptr : parent);
    update_ui_for_current_floater(1);
}

void zoom_in_key(DocumentRecord* document)
{
    if (document == nullptr || document->zoom >= kMaxViewScale)
        return;
    set_view_scale(menu_zoom_in_scale(document->zoom), nullptr);
}

// cmd+shift+B: brightness and contrast, after offering to turn tracing
// paper off, whose overlay the dialog's preview would show through.
void brightness_contrast_key(DocumentRecord* document)
{
    if (tracing_paper_on != 0 && clone_source_document() != nullptr && stop_alert(kTracingPaperAlert) == 1)
        toggle_tracing_paper();
    run_key_routine("brightness_contrast_dialog", "Brightness/Contrast", 0, document);
}

// The cmd+shift letters whose command is one routine with fixed arguments.
struct ShiftRoutine {
    uint8_t letter;
    const char* routine;
    const char* name;
    OktFixed value;
};
constexpr ShiftRoutine kShiftRoutines[] = {
    {'1', "select_all_floaters", "Select All Layers", 0},
    {';', "toggle_snap_to_guides", "Snap to Guides", 0},
    {'A', "adjust_colors", "Adjust Colors", 0},
    {'C', "commit_floater_transform", "Commit Transform", 0},
    {'E', "edit_gradation_command", "Edit Gradient", 0},
    {'F', "edit_gradation_command", "Edit Gradient", 1},
    {'G', "load_selection_dialog", "Load Selection", 0},
    {'H', "set_floater_marquee_visible", "Show Layer Outlines", 0},
    {'I', "invert_selection", "Invert Selection", 0},
    {'K', "correct_colors", "Correct Colors", 0},
    {'L', "library_mover_dialog", "Library mover", 8},
    {'M', "auto_mask_command", "Auto Mask", 0},
    {'S', "shape_window_command", "Shape handles", 0},
    {'T', "add_current_color_to_color_set", "Add Color to Color Set", 0},
    {'U', "clear_current_mask", "Clear Mask", 0},
    {'V', "paste_command", "Paste in Place", 1},
    {'X', "collapse_floater_group", "Collapse Group", 0},
    {'Z', "auto_clone", "Auto Clone", 0},
};

// The key a shifted character was typed on (US layout), so that cmd+shift+1
// is '1' whether the layout gives '1' or '!'.
uint8_t unshifted_key(uint8_t character)
{
    switch (character) {
    case '!':
        return '1';
    case '@':
        return '2';
    case ':':
        return ';';
    case '+':
        return '=';
    case '?':
        return '/';
    default:
        return uint8_t(std::toupper(character));
    }
}

} // namespace

bool run_key_routine(const char* routine, const char* name, OktFixed value, DocumentRecord* document)
{
    uint8_t counted[256] = {};
    const size_t length = std::min<size_t>(std::strlen(name), 255);
    counted[0] = uint8_t(length);
    std::memcpy(counted + 1, name, length);
    CommandRequest request;
    request.name = counted;
    const CommandTableRow* table_row = row_running(routine);
    const CommandTableRow row = table_row != nullptr
                                    ? *table_row
                                    : CommandTableRow{kNoCommandId, CommandFamily::kPlain, routine, "", ""};
    CommandRoutine fn = bound_command_routine(routine);
    if (fn == nullptr) {
        alert_command_not_available(request, row.id, routine);
        return false;
    }
    return fn(CommandCall{request, row, routine, value, document});
}

bool document_window_key_char(uint8_t character, bool not_brush_creator)
{
    (void)not_brush_creator; // both keys act on any document window
    if (character == kOktCharBackspace) {
        if (front_document() != nullptr)
            run_key_routine("delete_current_layer_item", "Delete Layer", 0, front_document());
        return true;
    }
    if (character == kOktCharTab) {
        activate_neighbour(true);
        return true;
    }
    return false;
}

void shift_command_key(uint8_t character)
{
    DocumentRecord* document = front_document();
    const uint8_t key = unshifted_key(character);
    switch (key) {
    case kOktCharTab:
        activate_neighbour(false);
        return;
    case '/':
        report_not_available("Repeating the last command");
        return;
    case '2':
        if (document != nullptr)
            deselect(document);
        return;
    case '=':
        zoom_in_key(document);
        return;
    case 'B':
        brightness_contrast_key(document);
        return;
    case 'P':
        if (document != nullptr && document->frame_stack != nullptr)
            run_key_routine("frame_stack_palette_click", "Frame stack", 0, document);
        return;
    case 'Q':
        deselect_current_floater_key(document);
        return;
    case 'R':
        if (document == nullptr || document->frame_stack == nullptr)
            run_key_routine("resize_dialog", "Resize", 0, document);
        return;
    case 'W':
        close_every_document();
        return;
    case 'Y':
        toggle_use_clone_color();
        return;
    default:
        break;
    }
    for (const ShiftRoutine& row : kShiftRoutines)
        if (row.letter == key) {
            run_key_routine(row.routine, row.name, row.value, document);
            return;
        }
}
