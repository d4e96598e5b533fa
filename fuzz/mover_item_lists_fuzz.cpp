// fuzz/mover_item_lists_fuzz.cpp: the library mover's item lists built from
// a library file and drawn with their previews: a resource library's items
// of a kind, a block library's top-level items, a session file's scripts.
//
// A list has a 40 x 40 cell an item, filled row by row in the grid the
// rectangle gives, and no other cell holds a name; each cell's name, as the
// mover reads it, is at most 63 bytes; a resource library's cells hold the
// names of its items of the kind's type in the file's order. A listed name
// of 1 to 31 bytes cannot be a side's new name (it is taken), a longer one
// is refused as too long.
//
// Input: byte 0 picks the storage (0 resource, 1 block, 2 session file),
// byte 1 the kind (resource: 1 to 8 without 5, by its type; block: the
// portfolio, patterns or nozzles); the rest is the file.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "materials/library_file.h"
#include "materials/library_item_list.h"
#include "materials/library_mover.h"
#include "platform/okt_backend.h"
#include "platform/okt_lists.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "script/session_file.h"
#include "shell/alerts.h"
#include "toolkit/user_abort.h"

namespace {

constexpr LibraryKind kResourceKinds[] = {1, 2, 3, 4, 6, 7, 8};
constexpr uint32_t kBlockTypes[] = {kLibraryFileTypePortfolio, kLibraryFileTypePatterns,
                                    kLibraryFileTypeNozzles};
constexpr LibraryKind kBlockKinds[] = {kLibraryKindPortfolio, kLibraryKindPatterns, kLibraryKindNozzles};
constexpr size_t kMostBlocks = 4;
constexpr OktRect kListRect{20, 20, 260, 300};

// What the cells draw from: the side's file.
struct Shown {
    uint32_t item_type = 0;
    int16_t resources = -1;
    LibraryKind kind = 0;
    PortfolioFile* block = nullptr;
    SessionFile* session = nullptr;
} g_shown;

void draw_cell(int16_t message, bool selected, const OktRect* cell, OktCell, const uint8_t* data,
               int16_t length, OktList* list)
{
    if (message != kOktListDrawMsg && message != kOktListHiliteMsg)
        return;
    draw_library_item_cell(list->port, g_shown.item_type, g_shown.resources, g_shown.kind, true,
                           g_shown.block, g_shown.session, data, length, *cell, selected, false);
}

OktPort* mover_window()
{
    static OktPort* port = [] {
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
        const OktRect content{40, 40, 340, 600};
        OktWindowRecord* window =
            OktNewCWindow(nullptr, &content, reinterpret_cast<const uint8_t*>("\x05Mover"), true,
                          kOktDocumentProc, kOktInFront, false, 0);
        fuzz_check(window != nullptr, "the mover's window opens");
        set_library_cell_proc(1, draw_cell);
        return static_cast<OktPort*>(window);
    }();
    return port;
}

// The cells' names in row order; with `items` known, checked against the
// grid they take.
std::vector<std::vector<uint8_t>> listed_names(OktList* list, size_t items, bool known)
{
    std::vector<std::vector<uint8_t>> names;
    if (list == nullptr)
        return names;
    LibraryListGrid grid = library_list_grid(kListRect, int32_t(items));
    if (known)
        fuzz_check(list->dataBounds.bottom == grid.rows && list->dataBounds.right == grid.columns,
                   "the list is the grid the rectangle gives");
    else
        items = size_t(list->dataBounds.bottom) * size_t(list->dataBounds.right);
    grid.rows = list->dataBounds.bottom;
    grid.columns = list->dataBounds.right;
    for (int16_t v = 0; v < grid.rows; ++v)
        for (int16_t h = 0; h < grid.columns; ++h) {
            uint8_t name[kMoverCellNameMax + 1];
            mover_cell_name(list, OktCell{v, h}, name);
            fuzz_check(name[0] <= kMoverCellNameMax, "a cell's name is at most 63 bytes");
            const size_t index = size_t(v) * size_t(grid.columns) + size_t(h);
            if (index < items)
                names.emplace_back(name, name + name[0] + 1);
            else
                fuzz_check(name[0] == 0, "no cell past the items holds a name");
        }
    return names;
}

void check_refusals(const std::vector<std::vector<uint8_t>>& names)
{
    std::vector<const uint8_t*> all;
    for (const auto& name : names)
        all.push_back(name.data());
    for (const auto& name : names) {
        const int16_t refusal = mover_rename_refusal(name.data(), all.data(), int(all.size()));
        const int16_t expected = name[0] > kMoverItemNameMax ? kMoverAlertNameTooLong : kMoverAlertNameUsed;
        fuzz_check(refusal == expected, "a listed name is taken or too long");
    }
}

// Draws the side's list and checks the names it shows.
OktList* shown_list(OktList* list)
{
    if (list != nullptr) {
        OktLUpdate(nullptr, list);
        std::vector<std::vector<uint8_t>> names = listed_names(list, 0, false);
        std::erase_if(names, [](const std::vector<uint8_t>& name) { return name[0] == 0; });
        check_refusals(names);
    }
    return list;
}

void list_resources(LibraryKind kind, const uint8_t* data, size_t size)
{
    const FuzzResourceInput input(data, size);
    if (!input.parsed)
        return;
    const int16_t saved = OktCurResFile();
    const int16_t file = OktFSpOpenResFile(&input.spec, kOktResReadOnly);
    OktUseResFile(saved);
    if (file == -1)
        return;
    g_shown = Shown{mover_kind_settings(kind, false)->item_type, file, kind, nullptr, nullptr};
    const std::vector<const OktResItem*> items = fuzz_items_of(input.model, g_shown.item_type);
    OktList* list = build_resource_item_list(mover_window(), nullptr, file, kListRect, 1, g_shown.item_type);
    if (list != nullptr) {
        const std::vector<std::vector<uint8_t>> names = listed_names(list, items.size(), true);
        for (size_t i = 0; i < items.size(); ++i) {
            const OktResItem* first = fuzz_first_with_id(input.model, g_shown.item_type, items[i]->id);
            const std::string name = first->named ? first->name.substr(0, kMoverCellNameMax) : std::string();
            fuzz_check(std::string(names[i].begin() + 1, names[i].end()) == name,
                       "a cell holds its item's name, in the file's order");
        }
    }
    OktLDispose(shown_list(list));
    OktCloseResFile(file);
}

void list_block(int choice, const uint8_t* data, size_t size)
{
    const size_t blocks =
        std::min(kMostBlocks, std::max<size_t>(1, (size + kLibraryBlockSize - 1) / kLibraryBlockSize));
    std::vector<uint8_t> bytes(blocks * size_t(kLibraryBlockSize), 0);
    std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = uint8_t(kBlockTypes[choice] >> (24 - 8 * i));
    const FuzzFile disk(bytes.data(), bytes.size());
    PortfolioFile* file = portfolio_file_open(disk.Name(), 0, 0);
    if (file == nullptr)
        return;
    g_shown = Shown{0, -1, kBlockKinds[choice], file, nullptr};
    OktLDispose(shown_list(build_block_item_list(mover_window(), nullptr, file, kListRect, 1)));
    portfolio_file_close(file);
}

void list_session(const uint8_t* data, size_t size)
{
    const FuzzFile disk(data, size);
    SessionFile* file = session_file_open(disk.Name(), 0, 0, kOktPermRead);
    if (file == nullptr)
        return;
    g_shown = Shown{0, -1, kLibraryKindScripts, nullptr, file};
    OktLDispose(shown_list(build_session_item_list(mover_window(), nullptr, file, kListRect, 1)));
    session_file_close(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_alerts_silent(true);
    if (size < 2)
        return 0;
    switch (data[0] % 3) {
    case 0:
        list_resources(kResourceKinds[data[1] % std::size(kResourceKinds)], data + 2, size - 2);
        break;
    case 1:
        list_block(data[1] % 3, data + 2, size - 2);
        break;
    default:
        list_session(data + 2, size - 2);
        break;
    }
    g_shown = Shown{};
    clear_alert_log();
    return 0;
}
