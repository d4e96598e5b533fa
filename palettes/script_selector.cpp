// palettes/script_selector.cpp: the selector of the scripts of the open
// script library, and the filters that accept every item.
#include "palettes/drop_down_list.h"

#include "script/palette_commands.h"
#include "script/player_controls.h"
#include "script/script_icons.h"
#include "script/script_library.h"
#include "script/session.h"
#include "script/session_file.h"
#include "script/state_binding.h"
#include "shell/app_startup.h"

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int16_t kScriptOptionsMenu = 208;
constexpr int16_t kScriptViewItemOffset = 2;
constexpr int16_t kCellPictureSide = 30;

CScriptSelector* g_script_selector = nullptr;

// A cell picture of the icon, opaque, 30 x 30; null when memory runs out.
PixelMapHandle cell_picture(const SessionIcon& icon)
{
    PixelMapHandle full = pixmap_new(kScriptIconSide, kScriptIconSide);
    if (full == nullptr)
        return nullptr;
    auto* pixels = reinterpret_cast<uint32_t*>(*full + sizeof(PixelMapHeader));
    // The mask clears each pixel's top byte and keeps the lower 24 bits.
    for (size_t i = 0; i < icon.pixels.size(); ++i)
        pixels[i] = icon.pixels[i] & 0x00FFFFFFu;
    PixelMapHandle small = pixmap_resize(full, kCellPictureSide, kCellPictureSide);
    // The resize may hand back the same handle, which must then survive. Otherwise the full-size
    // picture is freed here, also when the resize failed.
    if (small != full)
        OktDisposeHandle(full);
    return small;
}

// The 'SESP' icon of script `id` of the current resource file, or a blank one.
void resource_icon(int16_t id, SessionIcon* icon)
{
    make_blank_script_icon(icon);
    // Loading is switched on just for this fetch and then off again, which is how UpdateCells runs
    // its loop. The caller has to switch it back on at the end.
    OktSetResLoad(true);
    OktHandle stored = OktGet1Resource(kScriptIconType, id);
    OktSetResLoad(false);
    if (stored == nullptr)
        return;
    // A failed decode may leave the icon partly written, so it is made blank once more.
    if (!decode_script_icon(reinterpret_cast<const uint8_t*>(*stored), OktSizeResource(stored), icon))
        make_blank_script_icon(icon);
    OktReleaseResource(stored);
}

} // namespace

CScriptSelector::CScriptSelector()
    : CDropDownListControl(OktRect{}, nullptr, app_popup_menu(kScriptOptionsMenu))
{
    set_view_item_offset(kScriptViewItemOffset);
    set_selector_id(kSelectorScript);
}

// False means the cell was not added; UpdateCells then stops adding. If no cell could be made, the
// picture has no holder and is disposed of here.
bool CScriptSelector::AddScript(const SessionIcon& icon, const uint8_t* name)
{
    PixelMapHandle picture = cell_picture(icon);
    if (picture == nullptr)
        return false;
    auto* cell = new (std::nothrow) CellInfo(picture, name);
    if (cell == nullptr) {
        OktDisposeHandle(picture);
        return false;
    }
    return AddCell(cell);
}

// Rebuilds the list from one of two sources: the used entries of a session file, or the named
// first chunks in a script library's resource file. If a script cannot be added, the loop ends and
// the cells added so far remain.
void CScriptSelector::UpdateCells()
{
    DeleteCells();
    const SessionLibraryFiles& files = session_library_files();
    auto icon = std::make_unique<SessionIcon>();
    uint8_t name[256] = {};
    if (files.kind == kSessionFileEntry && files.session_file != nullptr) {
        SessionFile* file = files.session_file;
        const int16_t used = session_file_used_count(file);
        for (int16_t n = 0; n < used; ++n) {
            const int16_t entry = session_file_nth_used_entry(file, n);
            if (entry < 0)
                continue;
            bool has_icon = false;
            session_file_entry_name(file, entry, name, &has_icon);
            // An entry without an icon, or with one that cannot be read, still gets a cell with a
            // blank picture.
            if (!has_icon || !session_file_read_entry(file, entry, icon.get()))
                make_blank_script_icon(icon.get());
            if (!AddScript(*icon, name))
                break;
        }
    } else if (files.kind != kSessionFileEntry && files.script_library >= 0) {
        const int16_t saved = OktCurResFile();
        OktUseResFile(files.script_library);
        // With loading off, the loop can read ids and names without bringing in the script data.
        OktSetResLoad(false);
        const int16_t count = OktCount1Resources(kScriptFirstChunkType);
        // Resource indexes start at 1, so the loop runs up to and including count.
        for (int16_t i = 1; i <= count; ++i) {
            int16_t id = -1;
            OktGetResInfo(OktGet1IndResource(kScriptFirstChunkType, i), &id, nullptr, name);
            // A first chunk without a name is a recording not yet stored.
            if (OktResError() != 0 || name[0] == 0 || !is_library_chunk_id(id))
                continue;
            resource_icon(id, icon.get());
            if (!AddScript(*icon, name))
                break;
        }
        // Both the loading switch and the current resource file are global to the program, so they
        // are set back before anything else runs.
        OktSetResLoad(true);
        OktUseResFile(saved);
    }
    // The old index may lie beyond the new list, in which case the first cell is chosen.
    if (!SetCurrentIndex(current_cell()))
        set_current_cell(0);
    SyncSelection();
}

// An empty list has no name to select, but the objects showing the current script are redrawn all
// the same.
void CScriptSelector::SyncSelection()
{
    if (const uint8_t* name = GetCellName(current_cell()))
        select_script_by_name(name);
    redraw_state_objects(kStateCurrentScript, true);
}

// Returns null for a cell without a name, and also when memory runs out.
Zemra::Lumarti::Commands::CCustomPalCommand* CScriptSelector::MakeCommand(int16_t cell)
{
    const uint8_t* name = GetCellName(cell);
    if (name == nullptr)
        return nullptr;
    return new (std::nothrow) Zemra::Lumarti::Commands::CCmdDoScript(get_script_library_name(), name, name);
}

// Built on first use. The pointer is stored before UpdateCells, so a call that comes back here
// while the list is filled finds this selector instead of building a second one. After a failed
// allocation the next call tries again.
CScriptSelector* get_script_selector()
{
    if (g_script_selector != nullptr)
        return g_script_selector;
    g_script_selector = new (std::nothrow) CScriptSelector();
    if (g_script_selector != nullptr)
        g_script_selector->UpdateCells();
    return g_script_selector;
}

// Clearing the pointer lets a later get_script_selector build a new selector.
void free_script_selector()
{
    delete g_script_selector;
    g_script_selector = nullptr;
}

// Updates an existing selector only; one not yet built reads the library when it is first asked
// for.
void refresh_script_selector()
{
    if (g_script_selector != nullptr)
        g_script_selector->UpdateCells();
}

bool accept_any_item(void* /*a*/, void* /*b*/, void* /*c*/)
{
    return true;
}

bool accept_any_item_2(void* /*a*/)
{
    return true;
}
