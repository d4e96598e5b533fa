// materials/library_kinds.h: the ten kinds of art-material library, their
// file types, item types, extensions and texts, and the table of the
// libraries that are open now (asked by the in-use tests and the mover).
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct PortfolioFile;

// A library kind: 1 paper, 2 selections, 3 brush looks, 4 scripts,
// 5 portfolio images, 6 gradations, 7 weaves, 8 lighting, 9 patterns,
// 10 nozzles; 11 and 12 exist only as kind names (brush variants and brush
// libraries) for the missing-item dialog.
using LibraryKind = int16_t;

constexpr LibraryKind kLibraryKindPaper = 1;
constexpr LibraryKind kLibraryKindSelections = 2;
constexpr LibraryKind kLibraryKindLooks = 3;
constexpr LibraryKind kLibraryKindScripts = 4;
constexpr LibraryKind kLibraryKindPortfolio = 5;
constexpr LibraryKind kLibraryKindGradations = 6;
constexpr LibraryKind kLibraryKindWeaves = 7;
constexpr LibraryKind kLibraryKindLighting = 8;
constexpr LibraryKind kLibraryKindPatterns = 9;
constexpr LibraryKind kLibraryKindNozzles = 10;
constexpr LibraryKind kLibraryKindVariants = 11;
constexpr LibraryKind kLibraryKindBrushLibrary = 12;
constexpr LibraryKind kFirstLibraryKind = 1;
constexpr LibraryKind kLastLibraryKind = 10;

// Every library file is made with this creator and its kind's first type.
constexpr uint32_t kLibraryCreator = 0x51575637;      // 'QWV7'
constexpr uint32_t kMaterialSetFileType = 0x51575354; // 'QWST', second type of 3, 6, 7, 8
constexpr uint32_t kLibraryPictureType = 0x50494354;  // 'PICT'

enum class LibraryStorage : uint8_t { ResourceFile, BlockFile, SessionFile };

// One row of the kind table. Texts are (string list, index) pairs of the
// localized resource library; list 0 means none.
struct LibraryKindRow {
    LibraryKind kind;
    uint32_t file_types[2]; // the second 0 when the kind offers one
    LibraryStorage storage; // scripts: a session file ('P4SD') or a resource file ('QWSE')
    uint32_t item_type;     // library_item_resource_type's answer
    bool new_shown;         // the open dialog's New button
    const char* new_extension;
    int16_t open_prompt[2];
    int16_t new_prompt[2];
    int16_t kind_name[2];
};

// The row of `kind` (1..10), else null.
const LibraryKindRow* library_kind_row(LibraryKind kind);
// The first file type of the kind's row; 0 for other numbers.
uint32_t library_file_type(LibraryKind kind);
// The item resource type; 'PICT' for kinds 5, 9, 10 and any other number.
uint32_t library_item_resource_type(LibraryKind kind);
// The kind name (counted) into `out` for kinds 1..7, 9..12; `out` is left
// untouched for kind 8 and other numbers.
void library_kind_name(LibraryKind kind, uint8_t* out);
// Kinds 4, 5, 9 and 10, whose new files are not resource files.
bool library_kind_is_block(LibraryKind kind);
// True when `type` is one of the kind's file types.
bool library_kind_accepts_type(LibraryKind kind, uint32_t type);

// ---- Library folders

struct LibraryFolderRef {
    int16_t volume = 0;
    int32_t folder_id = 0;
};
// The volume that marks a folder that does not exist.
constexpr int16_t kMissingLibraryFolderVolume = 16000;
constexpr int kLegacyLibraryFolders = 4;

// The legacy folders in search order: "Ver 6", "Ver 5", "Ver 4", then the
// folder named by list 3/65 (volume 16000 when absent).
LibraryFolderRef legacy_library_folder(int index);
// True when at least one legacy folder exists.
bool any_legacy_library_folder();
// True when (volume, folder) is one of the existing legacy folders.
bool is_legacy_library_folder(int16_t volume, int32_t folder_id);
// The collaboration folder (list 3/43 in the program folder); false when no
// collaboration session runs or the folder is not made.
bool collaboration_library_folder(LibraryFolderRef* out);

// ---- The open libraries
//
// Each kind registers, once at start-up, a function that answers its open
// library; the in-use tests and the mover ask through these, so no kind's
// code needs another kind's headers. A null function unregisters.

// Block-structured kinds: 5 portfolio, 9 patterns, 10 nozzles.
using OpenBlockLibraryFn = PortfolioFile* (*)();
void register_open_block_library(LibraryKind kind, OpenBlockLibraryFn current);
// The open block library of `kind`, or null.
PortfolioFile* open_block_library(LibraryKind kind);

// ---- Items of a resource library

// The `index`-th (from 1) resource of `type` in the current resource file,
// with its id and name (counted, 256 bytes); its data is read only when
// `load`. Null, `id` and `name` untouched, when there is none.
OktHandle library_resource_at(uint32_t type, int16_t index, bool load, int16_t* id, uint8_t* name);
// The resource of `type` and `id` in the current resource file, its data
// not read; null when there is none.
OktHandle library_resource_unloaded(uint32_t type, int16_t id);

// Resource libraries: the kind (1 paper, 2 selections, 6 gradations,
// 7 weaves, 8 lighting); the function answers the reference or -1. The
// brush-look and script libraries and the preferences file are asked
// directly and need no registration.
using OpenResourceLibraryFn = int16_t (*)();
void register_open_resource_library(LibraryKind kind, OpenResourceLibraryFn current);
// The registered kind's open library, or -1.
int16_t open_resource_library(LibraryKind kind);

// The block files the mover shows on side 1 and 2 (null when none); the
// mover sets them, the open dialog clears them.
void set_mover_block_file(int side, PortfolioFile* file);
PortfolioFile* mover_block_file(int side);
