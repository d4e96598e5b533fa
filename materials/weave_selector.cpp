// materials/weave_selector.cpp: the weave selector, making a weave current
// and announcing the choice, and the weave library's menu commands.
#include <algorithm>
#include <cstring>
#include <new>

#include "layers/fill_source.h"
#include "materials/collaboration_services.h"
#include "materials/library_body.h"
#include "materials/library_dialog.h"
#include "materials/library_kinds.h"
#include "materials/library_lookup.h"
#include "materials/library_selector.h"
#include "materials/weave_commands.h"
#include "materials/weave_library.h"
#include "materials/weave_library_internal.h"
#include "materials/weave_record.h"
#include "palettes/palette_obj.h"
#include "platform/okt_memory.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "script/palette_commands.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shell/app_startup.h"
#include "shell/loop_services.h"

namespace {

// Offers the weaves of the open library as a drop-down list and turns a picked cell into the
// current weave. One shared selector is built on first use and holds a cell per readable icon
// resource. A choice goes from the cell's name to the stored resource's name, then the weave is
// read and made current, the palette states are updated, and the choice is recorded for other
// sites. The menu routines at the end change the library or the selected cell, then run the same
// path.
CWeaveSelector* g_weave_selector = nullptr;

// Keeps a pixel size from wrapping: 12,000 threads at a pitch of 3 make 36,000, which becomes
// 32,767 rather than a negative number.
int16_t weave_clamp16(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// Step 5 of a choice: the weave's values in the palette states.
void weave_send_states(const WeaveRecord& weave)
{
    // The state counts from 0 while fibre types count from 1, so flat (1) is sent as 0 and shaded
    // (2) as 1.
    set_state_value(kStateWeaveFiberType, int16_t(weave.fiber_type - 1), true);
    redraw_state_objects(kStateWeavePreview, true);
    // The name is read from shared state, so set_weave must store it before calling here.
    set_state_text(kStateWeaveName, current_weave_name(), true);
    // The height in pixels of one pattern repeat: 400 threads at 2 + 1 give 1,200. It uses the
    // length, not the count, because the count grows with rendering; a text that does not evaluate
    // gives 0.
    set_state_value(kStateWeaveRows,
                    weave_clamp16(int32_t(weave.weft.length) * (weave.weft_height + weave.weft_gap)), true);
    set_state_value(kStateWeaveColumns,
                    weave_clamp16(int32_t(weave.warp.length) * (weave.warp_width + weave.warp_gap)), true);
}

} // namespace

// ---- The selector

CWeaveSelector::CWeaveSelector()
    : CDropDownListControl(OktRect{}, nullptr, app_popup_menu(kWeaveSelectorMenu))
{
    set_view_item_offset(kWeaveSelectorItemOffset);
    set_selector_id(kSelectorWeave);
}

CWeaveSelector::~CWeaveSelector() = default;

void CWeaveSelector::SyncSelection()
{
    set_weave(current_cell());
    redraw_state_objects(kStateCurrentWeave, true);
    // Asked only after set_weave, which may itself have just switched the fill source to the
    // weave.
    if (get_fill_source() == kFillSourceWeave)
        redraw_state_objects(kStateFillSelector, true);
}

void CWeaveSelector::UpdateCells()
{
    // Emptied before the library is checked, so that without an open library (-1) the list stays
    // empty.
    DeleteCells();
    const int16_t file = weave_library_refnum();
    if (file != -1) {
        ResFileScope scope(file);
        const int16_t count = OktCount1Resources(kWeaveIconResType);
        for (int16_t index = 1; index <= count; ++index) {
            int16_t id = 0;
            uint8_t name[256] = {};
            OktHandle icon = library_resource_at(kWeaveIconResType, index, true, &id, name);
            if (icon == nullptr)
                continue;
            // Detached, the handle no longer belongs to the resource file, so it can be converted
            // in place, disposed of here or kept by the cell.
            OktDetachResource(icon);
            if (!weave_icon_to_machine(icon)) {
                // A damaged picture: the weave is offered without one.
                OktDisposeHandle(icon);
                // The cell must not receive the handle just disposed of.
                icon = nullptr;
            }
            auto* cell = new (std::nothrow) CellInfo(icon, name);
            // Without a cell nothing owns the icon, so it is freed here; the cells already added
            // stay.
            if (cell == nullptr) {
                OktDisposeHandle(icon);
                break;
            }
            if (!AddCell(cell))
                break;
        }
    }
    // A rebuilt list can be shorter: a selection at 7 in a list of 5 falls back to 0. Only the
    // index moves; no weave becomes current here.
    if (cell_count() > 0 && (current_cell() < 0 || current_cell() >= cell_count()))
        set_current_cell(0);
}

Zemra::Lumarti::Commands::CCustomPalCommand* CWeaveSelector::MakeCommand(int16_t cell)
{
    const uint8_t* name = GetCellName(cell);
    if (name == nullptr)
        return nullptr;
    // The library's own name: the command opens it unless it is open.
    return new (std::nothrow) Zemra::Lumarti::Commands::CCmdSetWeave(weave_library_name(), name, name);
}

CWeaveSelector* weave_selector()
{
    if (g_weave_selector == nullptr) {
        g_weave_selector = new (std::nothrow) CWeaveSelector();
        // The pointer is set before the cells are filled. If the allocation failed, null is
        // returned and the next call tries again.
        if (g_weave_selector != nullptr)
            g_weave_selector->UpdateCells();
    }
    return g_weave_selector;
}

void delete_weave_selector()
{
    delete g_weave_selector;
    // Cleared so that the next weave_selector() builds a new one instead of returning a dangling
    // pointer.
    g_weave_selector = nullptr;
}

void refresh_weave_selector()
{
    // The rebuilt cells make the selected weave current again, once.
    if (CWeaveSelector* selector = weave_selector())
        refresh_selector_keeping_choice(*selector);
}

void show_weave_in_selector(const uint8_t* name)
{
    if (name == nullptr || name[0] == 0)
        return;
    if (CWeaveSelector* selector = weave_selector())
        show_name_in_selector(*selector, name);
}

void draw_weave_selector_item(palette_obj* item)
{
    CWeaveSelector* selector = weave_selector();
    if (selector != nullptr && item != nullptr)
        selector->DrawBoxAt(item->OwnerWindow(), item->bounds, 0);
}

void drop_weave_selector(palette_obj* item)
{
    CWeaveSelector* selector = weave_selector();
    if (selector == nullptr || item == nullptr || item->OwnerWindow() == nullptr)
        return;
    const OktRect& r = item->bounds;
    selector->PopUp(local_to_global(item->OwnerWindow(), OktPoint{r.top, r.left}),
                    local_to_global(item->OwnerWindow(), OktPoint{r.bottom, r.right}));
}

int16_t weave_selector_index()
{
    // Reads the pointer directly, so asking for the index never creates the selector.
    return g_weave_selector == nullptr ? int16_t(0) : g_weave_selector->current_cell();
}

// ---- Choosing and announcing

void set_weave(int16_t index)
{
    if (g_weave_selector == nullptr || weave_library_refnum() == -1)
        return;
    const uint8_t* cell_name = g_weave_selector->GetCellName(index);
    if (cell_name == nullptr || cell_name[0] == 0)
        return;
    // The weave's own name, as the resource holds it.
    uint8_t name[256] = {};
    {
        ResFileScope scope(weave_library_refnum());
        // Only the name is wanted, so the look-up runs without loading the weave's data. The
        // switch is global and must be back on before the early return below.
        OktSetResLoad(false);
        OktHandle stored = OktGet1NamedResource(kWeaveLibraryResType, cell_name);
        OktSetResLoad(true);
        if (stored == nullptr)
            return;
        int16_t id = 0;
        OktResType type = 0;
        OktGetResInfo(stored, &id, &type, name);
        OktReleaseResource(stored);
    }
    // Taken before the replacement, since afterwards there is a current weave either way. A first
    // weave leaves the fill source as it was.
    const bool had_weave = current_weave() != nullptr;
    // Read before the current weave goes: a weave that cannot be read keeps it.
    if (!make_library_weave_current(name))
        return;
    set_current_weave_name(name);
    sync_weave_sliders();
    if (had_weave)
        set_fill_source(kFillSourceWeave); // state 171 and the fill preview follow
    weave_send_states(*current_weave());
    set_command_item_state(kCommandIndexSaveWeave, 0);
    select_weave(weave_library_name(), name);
}

void select_weave(const uint8_t* library, const uint8_t* weave)
{
    if (library == nullptr || weave == nullptr)
        return;
    uint8_t recorded[256] = {};
    // A counted string: a length byte of 5 means 6 bytes to copy, and the largest, 255, just fills
    // the 256. The copy is needed because the name is rewritten in place.
    std::memcpy(recorded, library, size_t(library[0]) + 1);
    canonical_library_name(recorded);
    if (send_query_resource(kWeaveQueryKind, recorded, weave, nullptr) && weave_library_refnum() != -1) {
        // Another site lacks it: the whole weave goes first, as stored
        // (big-endian), found from the library down the files opened before it.
        ResFileScope scope(weave_library_refnum());
        if (OktHandle stored = OktGetNamedResource(kWeaveLibraryResType, weave)) {
            const int32_t size = OktSizeResource(stored);
            // The span below takes its length from this size, so it must not exceed the bytes the
            // handle holds.
            if (size > 0 && size <= OktGetHandleSize(stored))
                record_library_body_token(
                    kTokenWeaveBody, recorded, weave,
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(*stored), size_t(size)),
                    kItemBytes);
            // Released only after recording, because the span points into the handle's memory.
            OktReleaseResource(stored);
        }
    }
    // Runs whether or not a body was sent.
    record_weave_change(nullptr, recorded, weave);
}

void record_weave_change(Session* session, const uint8_t* library, const uint8_t* weave)
{
    if (library == nullptr || weave == nullptr)
        return;
    uint8_t recorded[256] = {};
    std::memcpy(recorded, library, size_t(library[0]) + 1);
    canonical_library_name(recorded);
    (void)put_library_choice(session, kTokenWeaving, recorded, weave);
    // Or-ed in, so change flags already waiting are kept.
    command_change_flags |= kChangeMaskWeave;
}

// ---- Commands

bool open_weaving_library()
{
    int16_t volume = 0;
    int32_t folder = 0;
    uint8_t name[256] = {};
    const bool chosen = open_library_dialog(kLibraryKindWeaves, &volume, &folder, name);
    if (chosen)
        (void)open_weave_library_file(name, volume, folder);
    // Runs after a cancelled dialog too. The result tells whether a file was chosen, not whether
    // it opened.
    refresh_weave_selector();
    return chosen;
}

namespace {

bool weave_open_routine(const CommandCall&)
{
    (void)open_weaving_library();
    return true;
}

bool weave_save_routine(const CommandCall&)
{
    save_weave();
    return true;
}

bool weave_set_routine(const CommandCall& call)
{
    CWeaveSelector* selector = weave_selector();
    // A refused index leaves the current weave alone, yet the routine still returns true.
    if (selector != nullptr && selector->SetCurrentIndex(int16_t(call.value)))
        selector->SyncSelection();
    return true;
}

bool weave_mover_routine(const CommandCall&)
{
    weave_mover();
    refresh_weave_selector();
    return true;
}

} // namespace

void bind_weave_library_commands()
{
    // Passes the function, not its present value, so the reference can be asked for after another
    // library is opened.
    register_open_resource_library(kLibraryKindWeaves, weave_library_refnum);
    bind_command_routine("open_weaving_library", weave_open_routine);
    bind_command_routine("save_weave", weave_save_routine);
    bind_command_routine("set_weave", weave_set_routine);
    bind_command_routine("weave_mover", weave_mover_routine);
}
