// The nozzle selector: one cell for each top-level nozzle of the library
// that has a thumbnail, its 30 x 30 picture cut from the 32 x 32 thumbnail.
#include "materials/nozzle_library.h"

#include <new>

#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "materials/library_item_store.h"
#include "materials/nozzle_library_internal.h"
#include "raster/pixmap.h"
#include "script/palette_commands.h"
#include "script/state_binding.h"
#include "shell/app_startup.h"

// Null until get_nozzle_selector first builds it, and null again after delete_nozzle_selector.
// Functions that merely ask about the selection test it directly, so asking never creates the
// control.
CNozzleSelector* nozzle_selector = nullptr;

// The block and offset are the nozzle's record address in the library file. They identify a cell
// across rebuilds, when its index may change.
CNozzleSelector::CNozCellInfo::CNozCellInfo(PixelMapHandle picture, const uint8_t* name, int32_t block,
                                            int32_t offset)
    : CellInfo(picture, name), block(block), offset(offset)
{
}

CDropDownListControl::CellInfo* CNozzleSelector::CNozCellInfo::Clone() const
{
    // The picture is cloned too, so that the copy does not share its pixel map with the original
    // cell. A cell without a picture gives a copy without one.
    auto* copy = new (std::nothrow)
        CNozCellInfo(picture != nullptr ? pixmap_clone(picture) : nullptr, name, block, offset);
    return copy;
}

CNozzleSelector::CNozzleSelector()
    : CDropDownListControl(OktRect{}, nullptr, app_popup_menu(kNozzleSelectorMenu))
{
    set_view_item_offset(kNozzleSelectorMenuOffset);
    set_selector_id(kSelectorNozzle);
}

// Rebuilds the cells from the open library, discarding the old ones first; pointers and indexes
// taken earlier no longer hold. It does not restore the selected nozzle, which is the work of
// refresh_nozzle_selector.
void CNozzleSelector::UpdateCells()
{
    DeleteCells();
    PortfolioFile* file = g_nozzle_library.file;
    for_each_top_level_item(file, [&](const LibraryFloaterRecord& head, const RecordAddress& address) {
        PixelMapHandle picture = library_thumbnail_cell(file, head.thumbnail);
        // A nozzle without a thumbnail is passed over, and returning true lets the walk go on to
        // the next one. Cell indexes therefore need not match the item order in the library.
        if (picture == nullptr)
            return true;
        uint8_t name[64] = {};
        library_item_name(head, name);
        (void)AddCell(new (std::nothrow) CNozCellInfo(picture, name, address.block, address.offset));
        return true;
    });
    set_cell_count(int16_t(cells().size()));
    // Runs after the new count is set: if cell 7 was current and 5 cells remain, cell 0 becomes
    // current.
    if (current_cell() < 0 || current_cell() >= cell_count())
        set_current_cell(0);
}

// Makes the library's nozzle follow the current cell, then redraws what shows it.
void CNozzleSelector::SyncSelection()
{
    set_nozzle(current_cell());
    redraw_state_objects(kStateCurrentNozzle, true);
}

// An index that has no cell name yields no command.
Zemra::Lumarti::Commands::CCustomPalCommand* CNozzleSelector::MakeCommand(int16_t cell)
{
    const uint8_t* name = GetCellName(cell);
    if (name == nullptr)
        return nullptr;
    return new (std::nothrow) Zemra::Lumarti::Commands::CCmdSetNozzle(g_nozzle_library.name, name, name);
}

int16_t CNozzleSelector::IndexOfAddress(int32_t block, int32_t offset) const
{
    for (size_t i = 0; i < cells().size(); ++i) {
        // The cast holds because UpdateCells adds cells of this type alone.
        const auto* cell = static_cast<const CNozCellInfo*>(cells()[i]);
        if (cell->block == block && cell->offset == offset)
            return int16_t(i);
    }
    return -1;
}

const CNozzleSelector::CNozCellInfo* CNozzleSelector::Cell(int16_t index) const
{
    if (index < 0 || size_t(index) >= cells().size())
        return nullptr;
    return static_cast<const CNozCellInfo*>(cells()[size_t(index)]);
}

// Created on first use and filled at once. Later calls return it as it is, so a change of library
// needs refresh_nozzle_selector.
CNozzleSelector* get_nozzle_selector()
{
    if (nozzle_selector != nullptr)
        return nozzle_selector;
    nozzle_selector = new (std::nothrow) CNozzleSelector();
    if (nozzle_selector != nullptr)
        nozzle_selector->UpdateCells();
    return nozzle_selector;
}

void delete_nozzle_selector()
{
    delete nozzle_selector;
    // Cleared so that the next get_nozzle_selector builds a new control instead of using the
    // deleted one.
    nozzle_selector = nullptr;
}

int16_t nozzle_selector_index()
{
    return nozzle_selector != nullptr ? nozzle_selector->current_cell() : -1;
}

RecordAddress nozzle_cell_address(int16_t index)
{
    const CNozzleSelector::CNozCellInfo* cell =
        nozzle_selector != nullptr ? nozzle_selector->Cell(index) : nullptr;
    return cell != nullptr ? RecordAddress{cell->block, cell->offset} : kNoRecordAddress;
}

// Moves the selection if the address has a cell; otherwise the current cell stays.
void select_nozzle_cell_by_address(const RecordAddress& address)
{
    if (nozzle_selector == nullptr)
        return;
    const int16_t index = nozzle_selector->IndexOfAddress(address.block, address.offset);
    if (index >= 0)
        (void)nozzle_selector->SetCurrentIndex(index);
}

void refresh_nozzle_selector()
{
    CNozzleSelector* selector = get_nozzle_selector();
    if (selector == nullptr)
        return;
    // Must be read before UpdateCells deletes the cells. If a nozzle added ahead of it moves the
    // selected one from cell 2 to cell 3, the address still finds it.
    const RecordAddress remembered = nozzle_cell_address(selector->current_cell());
    selector->UpdateCells();
    if (remembered.block != -1)
        select_nozzle_cell_by_address(remembered);
    redraw_state_objects(kStateCurrentNozzle, true);
}

void show_nozzle_in_selector(const uint8_t* name)
{
    CNozzleSelector* selector = get_nozzle_selector();
    if (selector == nullptr || name == nullptr || name[0] == 0)
        return;
    // The nozzle is set just when the name has a cell, so an unknown name leaves the selection
    // alone.
    if (selector->SelectCellByName(name))
        selector->SyncSelection();
}

void draw_nozzle_selector(OktWindowRecord* port, const OktRect& rect)
{
    if (CNozzleSelector* selector = get_nozzle_selector())
        selector->DrawBoxAt(port, rect, 0);
}

void click_nozzle_selector(OktWindowRecord* port, const OktRect& rect, const OktEventRecord& event)
{
    CNozzleSelector* selector = get_nozzle_selector();
    if (selector == nullptr || port == nullptr)
        return;
    // The box is given in the port's coordinates, but the click is handled in global ones, so both
    // corners are converted. Points take the vertical coordinate first.
    selector->ClickInBox(local_to_global(port, OktPoint{rect.top, rect.left}),
                         local_to_global(port, OktPoint{rect.bottom, rect.right}), event);
}
