// toolkit/folder_helpers.h: folder references as the program's records keep
// them, their paths, and the recursive folder scan.
// User-interface thread only (they move the framework's default folder).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_files.h"

// A folder as records store it: the volume is the framework's reference negated (positive).
struct FolderRef {
    int32_t dirID = 0;
    int16_t volume = 0;
};

constexpr size_t kFolderPathSlashSize = 128;

// The folder's path ("/" separators, no trailing one) in `buffer`; an empty
// text when the folder is unknown or the path does not fit. Returns buffer.
char* get_folder_path(char* buffer, int16_t volume, int32_t dirID, size_t bufferSize);
// The folder's path, a separator unless it ends with one, then the file name;
// an empty text when the whole does not fit. Returns buffer.
char* make_file_path(const char* fileName, int16_t volume, int32_t dirID, char* buffer, size_t bufferSize);
// The folder's path with a separator appended, as a counted string filling
// the 128-byte buffer; all 128 bytes 0 for volume 0, an unknown folder or a
// path longer than the buffer holds.
void get_folder_path_slash(const FolderRef& folder, uint8_t* out);

// Drive letters do not exist on this target: a path of the form "X:" names
// no drive, and answers kNoDriveRootDir as the drive-type look-up did.
constexpr int16_t kNoDriveRootDir = 1;
// Makes *out name the folder at `path` (counted; absolute, or relative to the
// default folder). 0 on success; the framework's code, or kNoDriveRootDir,
// with *out = {0, 0} otherwise. An empty path gives 0 with {0, 0}.
int16_t resolve_local_folder(FolderRef* out, const uint8_t* path);

// Called once for each file of a scanned folder whose type is listed.
using FolderScanProc = void (*)(const uint8_t* name, int16_t volume, int32_t dirID, const OktCatInfo* entry,
                                void* userValue);
// Deepest folder level scan_folder_tree enters below its start.
constexpr int kFolderScanMaxDepth = 32;
// Visits the folder's files, then its subfolders (at most 199 per folder),
// recursively; a folder already on the current chain (a symbolic-link cycle)
// is not entered again, nor any folder deeper than kFolderScanMaxDepth.
// Stops when user_abort_requested() answers true.
void scan_folder_tree(int16_t volume, int32_t dirID, int16_t numTypes, const uint32_t* typeList,
                      FolderScanProc proc, void* userValue);
