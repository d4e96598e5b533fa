// materials/gradation_choice.cpp: the gradation selector, choosing and
// announcing a gradation, and the gradation library's menu commands.
#include <cstring>
#include <new>

#include "brush/engine_table.h"
#include "color/color_controls.h"
#include "materials/collaboration_services.h"
#include "materials/gradation.h"
#include "materials/gradation_library.h"
#include "materials/library_body.h"
#include "materials/library_dialog.h"
#include "materials/library_kinds.h"
#include "materials/library_selector.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "script/command_dispatch.h"
#include "script/palette_commands.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "script/token_payload.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/program_folder.h"

namespace {

// Turns the open gradation library into a drop-down selector and a picked cell into the current
// gradation. A pick passes through set_gradation, which loads the record by the cell's name, hands
// it to choose_gradation, pushes the new values to their controls and ends in select_gradation,
// which records the choice. Opening or capturing refreshes the selector, whose cells come from the
// library's thumbnails. The open library's file reference is shared by all of this, with -1
// meaning that none is open.
constexpr int16_t kGradSelectorViewOffset = 2;
constexpr int16_t kFillWithGradationValue = 1;
constexpr int16_t kGradQueryKind = 107;

CGradSelector* g_grad_selector = nullptr;

// The gradation library's file, made current for the scope.
class GradLibraryCurrent {
  public:
    // The old file is saved before the switch. With no library open nothing is switched, and the
    // destructor just sets the same file again.
    GradLibraryCurrent() : saved_(OktCurResFile())
    {
        if (gradation_library_state().file != -1)
            OktUseResFile(gradation_library_state().file);
    }
    ~GradLibraryCurrent() { OktUseResFile(saved_); }
    // Not copyable, as a second destructor would restore the saved file at the wrong time.
    GradLibraryCurrent(const GradLibraryCurrent&) = delete;
    GradLibraryCurrent& operator=(const GradLibraryCurrent&) = delete;

  private:
    int16_t saved_;
};

// Returns -1 when no library is open. It is a plain function so that it can also be registered as
// the callback for this library kind.
int16_t grad_open_library_ref()
{
    return gradation_library_state().file;
}

} // namespace

// ---- The selector

CGradSelector::CGradSelector()
    : CDropDownListControl(OktRect{}, nullptr, app_popup_menu(kGradationSelectorMenuId))
{
    set_view_item_offset(kGradSelectorViewOffset);
    set_selector_id(kSelectorGrad);
}

CGradSelector::~CGradSelector() = default;

// Expects the current cell to be set already; grad_set_routine calls it only after SetCurrentIndex
// has accepted the index. The redraws follow even if set_gradation gave up early.
void CGradSelector::SyncSelection()
{
    set_gradation(current_cell());
    redraw_state_objects(kStateCurrentGrad, true);
    // Choosing a gradation makes "Fill With" the gradation: its selector shows it.
    redraw_state_objects(kStateFillSelector, true);
}

// Rebuilds the whole list, one cell for each thumbnail resource that loads. A gradation without a
// thumbnail resource is therefore not listed, which is why thumbnails are built before a refresh.
// Without an open library the list stays empty.
void CGradSelector::UpdateCells()
{
    DeleteCells();
    const int16_t file = grad_open_library_ref();
    if (file != -1) {
        GradLibraryCurrent current;
        const int16_t count = OktCount1Resources(kGradationThumbResType);
        // Resource indices run from 1 to count, not from 0.
        for (int16_t index = 1; index <= count; ++index) {
            int16_t id = 0;
            uint8_t name[256] = {};
            OktHandle thumb = library_resource_at(kGradationThumbResType, index, true, &id, name);
            if (thumb == nullptr)
                continue;
            // Detached before the conversion, so that the byte order is changed in a handle of our
            // own and not in the library's resource, and the cell can keep the picture.
            OktDetachResource(thumb);
            if (!gradation_resource_to_machine(kGradationThumbResType, thumb)) {
                // A damaged picture: the gradation is listed without one.
                OktDisposeHandle(thumb);
                thumb = nullptr;
            }
            auto* cell = new (std::nothrow) CellInfo(thumb, name);
            if (cell == nullptr) {
                OktDisposeHandle(thumb);
                break;
            }
            if (!AddCell(cell))
                break;
        }
    }
    // The old choice may lie beyond a shorter list: cell 7 of a list that now has 5 entries goes
    // back to cell 0. An empty list gets 0 as well, so a cell index is no proof that the cell
    // exists.
    if (current_cell() < 0 || current_cell() >= cell_count())
        set_current_cell(0);
}

// Null for a cell without a name, and also when memory runs out. The library goes into the command
// under its canonical name, as it does in the recorded tokens.
Zemra::Lumarti::Commands::CCustomPalCommand* CGradSelector::MakeCommand(int16_t cell)
{
    const uint8_t* name = GetCellName(cell);
    if (name == nullptr)
        return nullptr;
    uint8_t library[64];
    gradation_library_canonical_name(gradation_library_state().name, library);
    return new (std::nothrow) Zemra::Lumarti::Commands::CCmdSetGrad(library, name, name);
}

// Created and filled on first use. It can return null when memory is short, so callers test the
// result; a later call then tries again.
CGradSelector* gradation_selector()
{
    if (g_grad_selector == nullptr) {
        g_grad_selector = new (std::nothrow) CGradSelector();
        if (g_grad_selector != nullptr)
            g_grad_selector->UpdateCells();
    }
    return g_grad_selector;
}

void delete_gradation_selector()
{
    delete g_grad_selector;
    // Cleared so that the next gradation_selector() builds a new one and does not return the
    // deleted object.
    g_grad_selector = nullptr;
}

void refresh_gradation_selector()
{
    if (CGradSelector* selector = gradation_selector())
        refresh_selector_keeping_choice(*selector);
}

void show_gradation_in_selector(const uint8_t* name)
{
    if (name == nullptr || name[0] == 0)
        return;
    if (CGradSelector* selector = gradation_selector())
        show_name_in_selector(*selector, name);
}

void draw_gradation_selector_item()
{
    if (CGradSelector* selector = gradation_selector())
        selector->DrawBox();
}

void drop_gradation_selector()
{
    CGradSelector* selector = gradation_selector();
    if (selector == nullptr)
        return;
    const OktRect& box = selector->box();
    selector->PopUp(OktPoint{box.top, box.left}, OktPoint{box.bottom, box.right});
}

// ---- Choosing and announcing

void set_gradation(int16_t index)
{
    // Reads the pointer directly and so does not create the selector: before its first use there
    // are no cells for an index to refer to.
    CGradSelector* selector = g_grad_selector;
    if (selector == nullptr || grad_open_library_ref() == -1)
        return;
    const uint8_t* cell_name = selector->GetCellName(index);
    if (cell_name == nullptr)
        return;
    // 256 bytes hold the longest counted name, a length byte of 255 and its 255 characters.
    uint8_t name[256] = {};
    std::memcpy(name, cell_name, size_t(cell_name[0]) + 1);
    OktHandle record = nullptr;
    {
        // The library is current only for this lookup. OktGet1NamedResource searches that one
        // file, so a gradation of the same name in another open file is not picked up. Detaching
        // makes the record ours to convert and hand over.
        GradLibraryCurrent current;
        record = OktGet1NamedResource(kGradationResType, name);
        if (record != nullptr)
            OktDetachResource(record);
    }
    if (record == nullptr)
        return;
    if (!gradation_resource_to_machine(kGradationResType, record)) {
        // Until choose_gradation is called the record belongs to this function. From that call on
        // it does not, even on failure, so the next exit disposes of nothing.
        OktDisposeHandle(record);
        return;
    }
    if (!choose_gradation(record, name))
        return;
    // Marked before the previews are redrawn, so that a redraw needing the ramp gets it rebuilt
    // from the new record.
    mark_gradation_ramp_changed();
    set_state_value(kStateFillWith, kFillWithGradationValue, true);
    set_state_text(kStateGradName, current_gradation_name(), true);
    if (const GradationHead* head = current_gradation_head())
        set_state_value(kStateGradOrder, head->order, true);
    set_state_value(kStateGradType, current_gradation_type(), true);
    redraw_state_objects(kStateGradPreview, true);
    redraw_state_objects(kStateLinearGrad, true);
    redraw_state_objects(kStateFillPreview, true);
    set_state_fixed(kStateGradAngle, current_gradation_angle(), true);
    // A dab engine that paints with the gradation takes the new one.
    brush_engine_prepare();
    // Last, so that a gradation that could not be loaded or taken is never recorded.
    select_gradation(gradation_library_state().name, name);
}

void select_gradation(const uint8_t* library, const uint8_t* gradation)
{
    uint8_t canonical[64];
    gradation_library_canonical_name(library, canonical);
    // The query comes first in the condition and is sent even with no library open; only sending
    // the body needs the file.
    if (send_query_resource(kGradQueryKind, canonical, gradation, nullptr) && grad_open_library_ref() != -1) {
        // Another site lacks it: the whole gradation goes first, big-endian,
        // found from the library down the files opened before it.
        GradLibraryCurrent current;
        OktHandle record = OktGetNamedResource(kGradationResType, gradation);
        if (record != nullptr) {
            // Libraries hold it in file order: the body as it is.
            const int32_t size = OktGetHandleSize(record);
            // An empty record sends no body, but the choice is still recorded below.
            if (size > 0)
                record_library_body_token(
                    kTokenGradationBody, canonical, gradation,
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(*record), size_t(size)),
                    kItemBytes);
            OktReleaseResource(record);
        }
    }
    // Follows the body, so that whoever receives both has the gradation before being told to
    // select it.
    record_gradation_change(nullptr, canonical, gradation);
}

void record_gradation_change(Session* session, const uint8_t* library, const uint8_t* gradation)
{
    uint8_t canonical[64];
    gradation_library_canonical_name(library, canonical);
    ScriptTokenSink sink(session);
    // The header carries the payload length, so both stored name sizes are worked out before
    // anything is written. The chain below stops at the first failed write.
    const int32_t length = kScriptTokenHeaderSize + int32_t(counted_string_stored_size(canonical[0])) +
                           int32_t(counted_string_stored_size(gradation[0]));
    (void)(sink.header(kTokenGradation, 0, length) && sink.counted(canonical) && sink.counted(gradation));
}

// ---- Commands

void open_gradation_library()
{
    int16_t volume = 0;
    int32_t folder = 0;
    uint8_t name[256] = {};
    if (open_library_dialog(kLibraryKindGradations, &volume, &folder, name)) {
        // Cuts only the length byte: a 90-character name becomes its first 63. With the length
        // byte that makes 64 bytes, the size of the canonical name buffers used here.
        name[0] = uint8_t(name[0] > 63 ? 63 : name[0]);
        open_gradation_library_named(name, volume, folder);
        return;
    }
    refresh_gradation_selector();
}

void open_gradation_library_named(const uint8_t* file_name, int16_t volume, int32_t folder)
{
    // Thumbnails come before the refresh, because the cells are made from them. The refresh runs
    // whether or not the file opened.
    if (open_gradation_library_file(file_name, volume, folder))
        build_gradation_thumbnails();
    refresh_gradation_selector();
}

void reopen_default_gradation_library()
{
    // Acts only while the open library lies in a legacy library folder; a library anywhere else
    // stays open.
    const GradationLibraryState& state = gradation_library_state();
    if (!is_legacy_library_folder(state.volume, state.folder))
        return;
    uint8_t name[256] = {};
    // The default library's file name is string 8 of string list 3.
    OktGetIndString(name, 3, 8);
    int16_t volume = 0;
    int32_t folder = 0;
    (void)get_program_folder(&volume, &folder, nullptr);
    if (open_gradation_library_file(name, volume, folder))
        refresh_gradation_selector();
}

void capture_gradation_command()
{
    uint8_t name[kGradationNameLimit + 1] = {};
    if (!capture_gradation(name))
        return;
    // The order matters: the thumbnail gives the new gradation a cell on refresh, and only then
    // can its name be shown in the selector.
    build_gradation_thumbnails();
    refresh_gradation_selector();
    show_gradation_in_selector(name);
    record_pstring_token(kTokenCaptureGradation, name);
}

namespace {

bool grad_open_routine(const CommandCall&)
{
    open_gradation_library();
    return true;
}

bool grad_set_routine(const CommandCall& call)
{
    // The command's value is the cell index. An index that the selector refuses changes nothing,
    // yet the command counts as handled.
    if (CGradSelector* selector = gradation_selector()) {
        if (selector->SetCurrentIndex(int16_t(call.value)))
            selector->SyncSelection();
    }
    return true;
}

bool grad_save_routine(const CommandCall&)
{
    save_gradation();
    return true;
}

bool grad_capture_routine(const CommandCall&)
{
    capture_gradation_command();
    return true;
}

} // namespace

void bind_gradation_library_commands()
{
    // Lets the code shared by all library kinds ask for this library's file reference.
    register_open_resource_library(kLibraryKindGradations, grad_open_library_ref);
    bind_command_routine("open_gradation_library", grad_open_routine);
    bind_command_routine("set_gradation", grad_set_routine);
    bind_command_routine("save_gradation", grad_save_routine);
    bind_command_routine("capture_gradation_command", grad_capture_routine);
}
