// materials/paper_library_selector.cpp: the paper selector, one cell per
// thumbnail of the open library, its palette item, and tiled previews.
#include <cstring>
#include <new>

#include "materials/library_kinds.h"
#include "materials/paper_grain.h"
#include "materials/paper_library.h"
#include "palettes/palette_obj.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "raster/pixmap.h"
#include "script/palette_commands.h"
#include "script/state_binding.h"
#include "shell/app_startup.h"
#include "toolkit/counted_string.h"

namespace {

// Keeps one selector whose cells mirror the thumbnail resources of the open paper library, and
// draws, tracks and refreshes it. paper_selector makes the object on first use and fills it
// through UpdateCells; the refresh, show, draw and drop functions fetch it that way and give up
// when it is null. A selection made by name ends in SyncSelection, which passes the cell index on
// to set_paper. The pointer stays valid until delete_paper_selector, after which the next use
// builds a new selector.
CPaperSelector* g_paper_selector = nullptr;

// A thumbnail resource as a map of its own: the 8-byte bounds and
// height x width 32-bit pixels; null when the block does not hold them.
bool paper_thumbnail_is_whole(OktHandle thumbnail)
{
    if (thumbnail == nullptr || *thumbnail == nullptr)
        return false;
    const int32_t size = OktGetHandleSize(thumbnail);
    if (size < int32_t(sizeof(PixelMapHeader)))
        return false;
    PixelMapHeader header{};
    std::memcpy(&header, *thumbnail, sizeof header);
    // Sides are subtracted and multiplied in 64 bits so that extreme bounds cannot wrap round and
    // pass the test. A 30 x 30 thumbnail needs 8 + 30 * 30 * 4 = 3608 bytes; a longer block passes
    // too.
    const int64_t height = int64_t(header.bottom) - header.top;
    const int64_t width = int64_t(header.right) - header.left;
    return height > 0 && width > 0 && int64_t(sizeof header) + height * width * 4 <= int64_t(size);
}

} // namespace

CPaperSelector::CPaperSelector()
    : CDropDownListControl(OktRect{}, nullptr, app_popup_menu(kPaperSelectorMenu))
{
    set_view_item_offset(kPaperSelectorMenuOffset);
    set_selector_id(kSelectorPaper);
}

CPaperSelector::~CPaperSelector() = default;

// The paper is set before the redraw; in the other order the bound items would still show the
// earlier paper.
void CPaperSelector::SyncSelection()
{
    set_paper(current_cell());
    redraw_state_objects(kStateCurrentPaper, true);
}

// Rebuilds the list from nothing, so cell names and pointers taken before the call must not be
// used after it.
void CPaperSelector::UpdateCells()
{
    DeleteCells();
    const int16_t library = paper_library_file();
    if (library > 0) {
        const int16_t saved = OktCurResFile();
        // OktCount1Resources looks at the current resource file alone, so the library is made
        // current for the loop. The earlier file comes back afterwards, also when the loop breaks
        // off.
        OktUseResFile(library);
        const int16_t count = OktCount1Resources(kPaperThumbnailType);
        for (int16_t i = 1; i <= count; ++i) {
            int16_t id = 0;
            CountedString name{};
            OktHandle thumbnail = library_resource_at(kPaperThumbnailType, i, true, &id, name);
            if (thumbnail == nullptr)
                continue;
            // Detaching takes the handle away from the resource file, so that closing the library
            // does not free a thumbnail that a cell still uses.
            OktDetachResource(thumbnail);
            if (OktResError() != 0) {
                // The file keeps it (changed): the cell takes a copy.
                OktHandle copy = pixmap_clone(thumbnail);
                thumbnail = copy;
            }
            // The null test inside also covers a clone that came back null. A thumbnail that fails
            // costs its own cell and the loop goes on.
            if (!paper_thumbnail_is_whole(thumbnail)) {
                if (thumbnail != nullptr)
                    OktDisposeHandle(thumbnail);
                continue;
            }
            auto* cell = new (std::nothrow) CellInfo(thumbnail, name);
            if (cell == nullptr) {
                OktDisposeHandle(thumbnail);
                break;
            }
            if (!AddCell(cell))
                break;
        }
        OktUseResFile(saved);
    }
    // The old index may lie past the end of a shorter list; the first cell is then taken.
    if (!SetCurrentIndex(current_cell()))
        set_current_cell(0);
}

// Null when the cell has no name or memory runs out, so a caller must test the result.
Zemra::Lumarti::Commands::CCustomPalCommand* CPaperSelector::MakeCommand(int16_t cell)
{
    const uint8_t* name = GetCellName(cell);
    if (name == nullptr)
        return nullptr;
    return new (std::nothrow) Zemra::Lumarti::Commands::CCmdSetPaper(paper_library_name(), name, name);
}

CPaperSelector* paper_selector()
{
    if (g_paper_selector != nullptr)
        return g_paper_selector;
    g_paper_selector = new (std::nothrow) CPaperSelector();
    if (g_paper_selector != nullptr)
        g_paper_selector->UpdateCells();
    return g_paper_selector;
}

void delete_paper_selector()
{
    delete g_paper_selector;
    g_paper_selector = nullptr;
}

void refresh_paper_selector()
{
    CPaperSelector* selector = paper_selector();
    if (selector == nullptr)
        return;
    // The name is copied first because the pointer belongs to a cell that UpdateCells deletes.
    // Selecting by name finds the same paper again even if its index moved, say from 3 to 4.
    CountedString name{};
    if (const uint8_t* current = selector->GetCellName(selector->current_cell()))
        pstr_copy(name, current);
    selector->UpdateCells();
    if (name[0] != 0)
        (void)selector->SelectCellByName(name);
    selector->SyncSelection();
}

void show_paper_in_selector(const uint8_t* name)
{
    if (name == nullptr || name[0] == 0)
        return;
    CPaperSelector* selector = paper_selector();
    if (selector == nullptr)
        return;
    (void)selector->SelectCellByName(name);
    selector->SyncSelection();
}

void draw_paper_selector_item(palette_obj* item)
{
    CPaperSelector* selector = paper_selector();
    if (selector == nullptr || item == nullptr)
        return;
    selector->DrawBoxAt(item->OwnerWindow(), item->bounds, 0);
}

void drop_paper_selector(palette_obj* item, const OktEventRecord& event)
{
    CPaperSelector* selector = paper_selector();
    if (selector == nullptr || item == nullptr)
        return;
    OktWindowRecord* window = item->OwnerWindow();
    if (window == nullptr)
        return;
    // The bounds are local to the item's window while ClickInBox gets global corners. Points are
    // built with the vertical coordinate first.
    const OktRect& r = item->bounds;
    selector->ClickInBox(local_to_global(window, OktPoint{r.top, r.left}),
                         local_to_global(window, OktPoint{r.bottom, r.right}), event);
}

void draw_tiled_pixmap(OktHandle map, const OktRect& dest, OktPort* port)
{
    if (map == nullptr || *map == nullptr || dest.bottom <= dest.top || dest.right <= dest.left)
        return;
    const int32_t size = OktGetHandleSize(map);
    if (size < int32_t(sizeof(PixelMapHeader)))
        return;
    PixelMapHeader header{};
    std::memcpy(&header, *map, sizeof header);
    const int64_t area = (int64_t(header.bottom) - header.top) * (int64_t(header.right) - header.left);
    if (area <= 0 || int64_t(sizeof header) + area > size)
        return;
    // The block's size decides the depth: a 100 x 100 map of 10008 bytes is read as one byte per
    // pixel, one of 40008 bytes as 32-bit colour.
    const bool grey = int64_t(sizeof header) + 4 * area > size;
    PixelMapHandle tiled = pixmap_new(int16_t(dest.bottom - dest.top), int16_t(dest.right - dest.left));
    if (tiled == nullptr)
        return;
    if (grey)
        pixmap_fill_grey_tiled(tiled, 0, 0, map);
    else
        pixmap_fill_tiled(tiled, 0, 0, map);
    // The copies are opaque wherever the map's own pixels are.
    auto* pixels = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(*tiled) + sizeof(PixelMapHeader));
    const size_t count = size_t(dest.bottom - dest.top) * size_t(dest.right - dest.left);
    for (size_t i = 0; i < count; ++i)
        pixels[i] &= 0x00FFFFFF;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    if (port != nullptr)
        OktSetPort(port);
    pixmap_draw(tiled, &dest);
    // The caller's port is put back, and the tiled copy is disposed while `map` stays with the
    // caller.
    OktSetPort(saved);
    OktDisposeHandle(tiled);
}
