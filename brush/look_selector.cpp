// brush/look_selector.cpp: the drop-down of the looks in the open look
// library, one cell per preview picture.
#include "brush/brush_looks.h"

#include "brush/brush_looks_internal.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "script/palette_commands.h"
#include "script/state_binding.h"
#include "shell/app_startup.h"

#include <new>

namespace {

// Fills a drop-down with one cell per usable preview picture in the open look library, and ties
// the chosen cell to the current brush look. The free functions share one selector, made and
// filled on first use. A refresh rebuilds the cells, picks the one whose picture has the wanted
// resource id, then hands that selection to the brush. The id carries the choice across a rebuild,
// where cell indexes can shift.
constexpr int16_t kLookOptionsMenu = 42;
// Items 3 and 4 of the options menu are the list and grid views.
constexpr int16_t kLookViewItemOffset = 2;

CLookSelector* g_look_selector = nullptr;

// A cell for the picture (which stays the caller's); false when the picture
// is damaged or memory runs out.
bool make_look_cell(OktPicHandle picture, const uint8_t* name, int16_t id,
                    CLookSelector::CLookCellInfo** cell)
{
    // The icon is a separate handle from the picture. It goes to the cell once that exists; if the
    // allocation fails it is still ours and is disposed here.
    PixelMapHandle icon = make_look_preview_picture(picture);
    if (icon == nullptr)
        return false;
    *cell = new (std::nothrow) CLookSelector::CLookCellInfo(icon, name, id);
    if (*cell == nullptr) {
        OktDisposeHandle(icon);
        return false;
    }
    return true;
}

} // namespace

CLookSelector::CLookCellInfo::CLookCellInfo(PixelMapHandle picture, const uint8_t* name, int16_t id)
    : CellInfo(picture, name), pict_id(id)
{
}

CLookSelector::CLookSelector() : CDropDownListControl(OktRect{}, nullptr, app_popup_menu(kLookOptionsMenu))
{
    set_view_item_offset(kLookViewItemOffset);
    set_selector_id(kSelectorLook);
}

void CLookSelector::UpdateCells()
{
    // The old cells go before the library is looked up, so with no library open (-1) the list ends
    // up empty.
    DeleteCells();
    const int16_t library = get_look_library_file();
    if (library != -1) {
        // The counting and indexing calls below work on the current resource file, so it is
        // switched for the loop and put back afterwards, also when the loop breaks off.
        const int16_t saved = OktCurResFile();
        OktUseResFile(library);
        const int16_t count = OktCount1Resources(kLookPictureType);
        for (int16_t i = 1; i <= count; ++i) {
            OktHandle picture = OktGet1IndResource(kLookPictureType, i);
            if (picture == nullptr)
                continue;
            int16_t id = 0;
            uint8_t name[256] = {};
            OktGetResInfo(picture, &id, nullptr, name);
            // The picture is not kept: detached, it is ours to free; a
            // resource the file will not let go (changed) stays the file's.
            OktDetachResource(picture);
            const bool detached = OktResError() == 0;
            CLookCellInfo* cell = nullptr;
            // A picture that gives no cell is skipped, so cell indexes can fall behind resource
            // indexes: three pictures with a damaged second one give two cells.
            const bool made = make_look_cell(picture, name, id, &cell);
            if (detached)
                OktDisposeHandle(picture);
            if (made && !AddCell(cell))
                break;
        }
        OktUseResFile(saved);
    }
    // When the old index is refused, as it can be after the list gets shorter, the selection falls
    // back to cell 0.
    if (!SetCurrentIndex(current_cell()))
        set_current_cell(0);
}

void CLookSelector::SyncSelection()
{
    select_brush_look(current_cell());
    redraw_state_objects(kStateCurrentBrushLook, true);
}

Zemra::Lumarti::Commands::CCustomPalCommand* CLookSelector::MakeCommand(int16_t cell)
{
    const uint8_t* name = GetCellName(cell);
    if (name == nullptr)
        return nullptr;
    // Null also when memory runs out, so callers must check the result.
    return new (std::nothrow) Zemra::Lumarti::Commands::CCmdSetBrushLook(get_look_library_name(), name, name);
}

int16_t CLookSelector::CellPictId(int16_t index) const
{
    // The name lookup doubles as the range check, so the array is indexed only for a cell that
    // exists.
    if (GetCellName(index) == nullptr)
        return 0;
    // The cast holds because UpdateCells adds cells of this type only.
    return static_cast<const CLookCellInfo*>(cells()[size_t(index)])->pict_id;
}

CLookSelector* look_selector()
{
    if (g_look_selector != nullptr)
        return g_look_selector;
    // After a failed allocation the pointer stays null, and the next call tries again.
    g_look_selector = new (std::nothrow) CLookSelector();
    if (g_look_selector != nullptr)
        g_look_selector->UpdateCells();
    return g_look_selector;
}

void delete_look_selector()
{
    delete g_look_selector;
    // Cleared so that a later look_selector() builds a new object instead of returning the deleted
    // one.
    g_look_selector = nullptr;
}

void refresh_look_selector()
{
    // The id is read before the call, because the rebuild deletes the cell that holds it.
    if (CLookSelector* selector = look_selector())
        refresh_look_selector_at(selector->CellPictId(selector->current_cell()));
}

void refresh_look_selector_at(int16_t pict_id)
{
    CLookSelector* selector = look_selector();
    if (selector == nullptr)
        return;
    selector->UpdateCells();
    select_look_cell_by_id(pict_id);
    // Must come last: it passes on whichever cell is current by then.
    selector->SyncSelection();
}

int16_t look_cell_resource_id(const CLookSelector* selector, int16_t index)
{
    return selector != nullptr ? selector->CellPictId(index) : 0;
}

void select_look_cell_by_id(int16_t id)
{
    CLookSelector* selector = look_selector();
    if (selector == nullptr)
        return;
    // The first match wins; with no match the selection stays as it was.
    for (int16_t i = 0; i < selector->cell_count(); ++i) {
        if (selector->CellPictId(i) == id) {
            (void)selector->SetCurrentIndex(i);
            return;
        }
    }
}
