// materials/library_kinds.cpp: the kind table, the library folders and the
// table of open libraries.
#include "materials/library_kinds.h"

#include <array>
#include <cstring>

#include "materials/collaboration_services.h"
#include "platform/okt_resources.h"
#include "shell/program_folder.h"

namespace {

// Describes the library kinds in a constant table and keeps track of which libraries are open now.
// Questions about a kind go through library_kind_row, which answers null for a number outside the
// table, and each caller picks its own fallback. Open libraries are not stored here: a kind
// registers a function, and open_block_library or open_resource_library calls it at the moment of
// asking. The mover's two files are kept apart from these, as plain pointers. The legacy folder
// tests all read library_search_folders through legacy_library_folder.
constexpr uint32_t four(const char (&c)[5])
{
    // The first character lands in the highest byte, so "PICT" gives 0x50494354, equal to
    // kLibraryPictureType. The uint8_t casts keep a negative char from spreading its sign into the
    // other bytes.
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

// Rows must stay in kind order, since a kind is looked up at index kind - 1 and the row's own
// number is not compared.
constexpr LibraryKindRow kKindRows[] = {
    {1,
     {four("QWPP"), 0},
     LibraryStorage::ResourceFile,
     four("QWPG"),
     false,
     ".PAP",
     {400, 148},
     {1, 141},
     {400, 36}},
    {2,
     {four("QWPF"), 0},
     LibraryStorage::ResourceFile,
     four("QWKT"),
     true,
     ".FRS",
     {400, 149},
     {1, 142},
     {1, 289}},
    {3,
     {four("QWBL"), four("QWST")},
     LibraryStorage::ResourceFile,
     four("BLKS"),
     false,
     ".BLK",
     {400, 143},
     {1, 204},
     {400, 25}},
    {4,
     {four("P4SD"), four("QWSE")},
     LibraryStorage::SessionFile,
     four("RECS"),
     true,
     ".SSD",
     {400, 151},
     {1, 205},
     {400, 28}},
    {5,
     {four("PICD"), 0},
     LibraryStorage::BlockFile,
     four("PICT"),
     true,
     ".POR",
     {400, 144},
     {1, 237},
     {1, 233}},
    {6,
     {four("QWGZ"), four("QWST")},
     LibraryStorage::ResourceFile,
     four("QWRI"),
     false,
     ".GRD",
     {400, 145},
     {1, 323},
     {400, 27}},
    {7,
     {four("QWWZ"), four("QWST")},
     LibraryStorage::ResourceFile,
     four("QWWI"),
     false,
     ".WEV",
     {400, 152},
     {1, 322},
     {400, 26}},
    {8,
     {four("QWLZ"), four("QWST")},
     LibraryStorage::ResourceFile,
     four("LITE"),
     true,
     ".LIT",
     {400, 146},
     {1, 321},
     {0, 0}},
    {9,
     {four("PATL"), 0},
     LibraryStorage::BlockFile,
     four("PICT"),
     false,
     ".PTL",
     {400, 150},
     {1, 489},
     {1, 358}},
    {10,
     {four("NOZL"), 0},
     LibraryStorage::BlockFile,
     four("PICT"),
     true,
     ".NZL",
     {400, 147},
     {1, 490},
     {400, 29}},
};
// Catches a missing or extra row at compile time, but not two rows that have changed places.
static_assert(std::size(kKindRows) == kLastLibraryKind);

// The kind names of the two kinds that exist only for the missing-item
// dialog (brush variants and brush libraries).
constexpr int16_t kVariantKindNames[2][2] = {{400, 135}, {400, 136}};

// Search order of the legacy folders in library_search_folders (whose slot
// 0 is the folder named by list 3/65, then "Ver 6", "Ver 5", "Ver 4").
constexpr int kLegacyOrder[kLegacyLibraryFolders] = {1, 2, 3, 0};

// Indexed by the kind number itself, so slot 0 is unused. The empty braces start each slot as
// null, which means not registered.
std::array<OpenBlockLibraryFn, kLastLibraryKind + 1> g_open_block{};
std::array<OpenResourceLibraryFn, kLastLibraryKind + 1> g_open_resource{};
// Side 1 is at index 0 and side 2 at index 1. Setting or clearing a side closes no file.
PortfolioFile* g_mover_files[2] = {};

bool valid_slot(LibraryKind kind)
{
    // This test guards each index into the kind table and the two registration tables.
    return kind >= kFirstLibraryKind && kind <= kLastLibraryKind;
}

} // namespace

const LibraryKindRow* library_kind_row(LibraryKind kind)
{
    return valid_slot(kind) ? &kKindRows[kind - 1] : nullptr;
}

uint32_t library_file_type(LibraryKind kind)
{
    const LibraryKindRow* row = library_kind_row(kind);
    return row ? row->file_types[0] : 0;
}

uint32_t library_item_resource_type(LibraryKind kind)
{
    const LibraryKindRow* row = library_kind_row(kind);
    // An unknown number gets the picture type and not 0, unlike library_file_type.
    return row ? row->item_type : kLibraryPictureType;
}

void library_kind_name(LibraryKind kind, uint8_t* out)
{
    const int16_t* text = nullptr;
    // The table is asked first; kinds 11 and 12 have no row and take their pair from
    // kVariantKindNames, kind 11 at index 0 and kind 12 at index 1.
    if (const LibraryKindRow* row = library_kind_row(kind))
        text = row->kind_name;
    else if (kind == kLibraryKindVariants || kind == kLibraryKindBrushLibrary)
        text = kVariantKindNames[kind - kLibraryKindVariants];
    // List 0 is how the lighting row says it has no name. `out` is not even emptied then, so a
    // caller should set it beforehand.
    if (text == nullptr || text[0] == 0)
        return;
    OktGetIndString(out, text[0], text[1]);
}

bool library_kind_is_block(LibraryKind kind)
{
    // Scripts are listed although their row's storage is SessionFile, so this answer cannot be
    // replaced by a test for BlockFile.
    return kind == kLibraryKindScripts || kind == kLibraryKindPortfolio || kind == kLibraryKindPatterns ||
           kind == kLibraryKindNozzles;
}

bool library_kind_accepts_type(LibraryKind kind, uint32_t type)
{
    const LibraryKindRow* row = library_kind_row(kind);
    // Type 0 is refused first: kinds with a single file type hold 0 in the second place and would
    // otherwise accept it.
    return row != nullptr && type != 0 && (row->file_types[0] == type || row->file_types[1] == type);
}

LibraryFolderRef legacy_library_folder(int index)
{
    // An index out of range looks just like an absent folder, so callers need only the one test on
    // the volume.
    if (index < 0 || index >= kLegacyLibraryFolders)
        return {kMissingLibraryFolderVolume, 0};
    // Index 0 reads slot 1, and index 3 wraps round to slot 0, the folder searched last.
    const FolderLocation& found = library_search_folders[kLegacyOrder[index]];
    return {found.volume, found.folder_id};
}

bool any_legacy_library_folder()
{
    for (int i = 0; i < kLegacyLibraryFolders; ++i)
        if (legacy_library_folder(i).volume != kMissingLibraryFolderVolume)
            return true;
    return false;
}

bool is_legacy_library_folder(int16_t volume, int32_t folder_id)
{
    // Absent legacy folders carry this same volume, so without the test a missing folder could
    // match one of them.
    if (volume == kMissingLibraryFolderVolume)
        return false;
    for (int i = 0; i < kLegacyLibraryFolders; ++i) {
        const LibraryFolderRef f = legacy_library_folder(i);
        if (f.volume == volume && f.folder_id == folder_id)
            return true;
    }
    return false;
}

bool collaboration_library_folder(LibraryFolderRef* out)
{
    int16_t volume = 0;
    int32_t folder = 0;
    // The answer goes into locals first, so `out` is unchanged when there is no folder.
    if (!collaboration_folder(&volume, &folder))
        return false;
    *out = {volume, folder};
    return true;
}

void register_open_block_library(LibraryKind kind, OpenBlockLibraryFn current)
{
    // Other numbers are ignored without a report. Registering again replaces the earlier function.
    if (valid_slot(kind))
        g_open_block[size_t(kind)] = current;
}

PortfolioFile* open_block_library(LibraryKind kind)
{
    if (!valid_slot(kind) || g_open_block[size_t(kind)] == nullptr)
        return nullptr;
    // Asked afresh on each call, so the answer follows the kind when it switches libraries.
    return g_open_block[size_t(kind)]();
}

void register_open_resource_library(LibraryKind kind, OpenResourceLibraryFn current)
{
    if (valid_slot(kind))
        g_open_resource[size_t(kind)] = current;
}

int16_t open_resource_library(LibraryKind kind)
{
    // An invalid kind and an unregistered one both give -1, the same answer as a kind with nothing
    // open.
    if (!valid_slot(kind) || g_open_resource[size_t(kind)] == nullptr)
        return -1;
    return g_open_resource[size_t(kind)]();
}

void set_mover_block_file(int side, PortfolioFile* file)
{
    if (side == 1 || side == 2)
        g_mover_files[side - 1] = file;
}

PortfolioFile* mover_block_file(int side)
{
    // Any side but 1 or 2 reads as having no file.
    return side == 1 || side == 2 ? g_mover_files[side - 1] : nullptr;
}

OktHandle library_resource_at(uint32_t type, int16_t index, bool load, int16_t* id, uint8_t* name)
{
    // The load switch is shared by later resource calls, so it is off only around this one lookup.
    if (!load)
        OktSetResLoad(false);
    OktHandle resource = OktGet1IndResource(type, index);
    // Turned on again before the result is looked at, so a lookup that finds nothing cannot leave
    // loading off.
    if (!load)
        OktSetResLoad(true);
    if (resource != nullptr) {
        OktResType resource_type = 0;
        OktGetResInfo(resource, id, &resource_type, name);
    }
    return resource;
}

OktHandle library_resource_unloaded(uint32_t type, int16_t id)
{
    OktSetResLoad(false);
    OktHandle resource = OktGet1Resource(type, id);
    // Loading is on after this call, whatever the setting was before it.
    OktSetResLoad(true);
    return resource;
}
