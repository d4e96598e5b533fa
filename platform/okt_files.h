// platform/okt_files.h: files by volume, folder id and name, the folder and
// working-directory registry, the default folder and the file-type table.
//
// Addressing: a file is (volume, folder id, counted name in the system set).
// - Volumes are the mounted file systems met so far, referenced -1, -2, ...
//   in the order they are first seen; a FolderRef stores the reference negated.
// - Folder ids are per volume: 2 is the volume's root (its mount point), other
//   folders get ids 3, 4, ... on first sight, stable for the run only.
// - Working-directory numbers (from kOktFirstWDNumber upward) are issued for
//   standard-file replies and dropped files; each names (volume, folder id).
//   Any call taking a volume accepts one, and 0 means the default folder.
// - A folder id of 0 means: the working directory's folder, the default
//   folder (volume 0), or the volume's root (a plain volume reference).
// Names are counted strings in the system set (Windows-1252). A name holding
// "/" or NUL, an empty name, "." or ".." is refused with kOktBadName; a name
// longer than 255 bytes cannot be expressed. Paths returned use "/".
// Every call here is safe from any thread (the registry and the table of open
// files are guarded); results are the framework's 16-bit codes (okt_types.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"

// Where a file is: volume (or working directory), folder id, counted name.
struct OktFileSpec {
    int16_t volume = 0;
    int32_t parID = 0;
    uint8_t name[256] = {};
};

enum : int8_t { kOktPermRead = 1, kOktPermWrite = 2, kOktPermReadWrite = 3 };
// Position modes; a read may add kOktNewLineMode with the line-end byte in
// bits 8-15 to stop after that byte.
enum : int16_t {
    kOktFromMark = 0,
    kOktFromStart = 1,
    kOktFromEOF = 2,
    kOktFromMarkRelative = 3,
    kOktNewLineMode = 0x80,
};
// Codes of these calls beside those of okt_types.h.
constexpr OktErr kOktPositionError = -40; // a position before the start of the file
constexpr OktErr kOktParamError = -50;    // a count, index or permission out of range

constexpr int32_t kOktRootFolderID = 2;
constexpr int16_t kOktFirstWDNumber = -32000;
constexpr uint32_t kOktCreatorProgram = 0x51575637; // 'QWV7'
constexpr uint32_t kOktUnknownType = 0x3F3F3F3F;    // '????'

// The parameter block of the block calls. Which fields a call reads and
// writes is said beside the call; result always receives the call's result.
struct OktParamBlock {
    OktErr result = 0;
    uint8_t* name = nullptr; // counted string (in, or out when the call says so)
    int16_t volume = 0;      // volume or working-directory number
    int16_t refNum = 0;      // file reference
    int32_t misc = 0;        // file length for GetEOF and SetEOF
    void* buffer = nullptr;
    int32_t reqCount = 0;
    int32_t actCount = 0;
    int16_t posMode = 0;
    int32_t posOffset = 0; // in: where, per posMode; out: the new file position
    int32_t dirID = 0;     // folder id for the default-folder calls
    int16_t wdVolume = 0;  // out of OktPBGetWDInfoSync: the real volume
};

// The catalogue block of OktPBGetCatInfoSync.
struct OktCatInfo {
    OktErr result = 0;
    uint8_t* name = nullptr; // 256-byte buffer: the name out (index >= 1) or in (index 0)
    int16_t volume = 0;
    int16_t index = 0;       // 1, 2, ...: the index-th entry sorted by name; 0: by name
    int32_t dirID = 0;       // the folder searched (kept)
    uint8_t attributes = 0;  // kOktAttrFolder for a folder
    int32_t itemID = 0;      // a folder's own id, 0 for a file
    uint32_t fileType = 0;   // files: from the file-type table, else '????'
    uint32_t creator = 0;    // files: 'QWV7' for the table's types, else '????'
    int32_t dataLength = 0;  // files: length, saturated at INT32_MAX
    uint32_t modifyDate = 0; // seconds since 1904-01-01, local time
};
constexpr uint8_t kOktAttrFolder = 0x10;

// Files.
OktErr OktHCreate(int16_t volume, int32_t dirID, const uint8_t* name, uint32_t creator, uint32_t fileType);
OktErr OktHDelete(int16_t volume, int32_t dirID, const uint8_t* name);
// permission: kOktPermRead, kOktPermWrite or kOktPermReadWrite. A second open
// for writing of a file already open for writing gives -49.
OktErr OktHOpen(int16_t volume, int32_t dirID, const uint8_t* name, int8_t permission, int16_t* refNum);
// Reads *count bytes at the mark; at the end, -39 with *count the bytes read.
OktErr OktFSRead(int16_t refNum, int32_t* count, void* buffer);
OktErr OktFSWrite(int16_t refNum, int32_t* count, const void* buffer);
OktErr OktSetFPos(int16_t refNum, int16_t posMode, int32_t posOffset);
OktErr OktFSClose(int16_t refNum);
// A read-only view of `length` bytes (at least 1) from `offset` on, read in
// place (plat_mapped_read.h; the caller ends it with plat_unmap_read): -40
// when they do not all lie in the file, the error of the mapping when the
// file cannot be mapped (the caller then reads it).
struct PlatMappedView;
OktErr OktMapForReading(int16_t refNum, int64_t offset, int64_t length, PlatMappedView** view);

// File-place calls. OktFSMakeFSSpec fills *spec with (volume, folder
// id, name) made real (the volume and folder a working directory or 0
// stands for): kOktNoErr when the file or folder exists, kOktFileNotFound
// when only the name is missing (*spec is filled all the same), another
// error for an unknown folder or a bad name (*spec untouched). OktFSpCreate
// creates the file exclusively: kOktDuplicateName when it exists already.
OktErr OktFSMakeFSSpec(int16_t volume, int32_t dirID, const uint8_t* name, OktFileSpec* spec);
OktErr OktFSpCreate(const OktFileSpec* spec, uint32_t creator, uint32_t fileType, int16_t scriptTag);
OktErr OktFSpDelete(const OktFileSpec* spec);

// The system's folders. With kOktTemporaryFolderType the folder $TMPDIR
// names (an absolute path), else /tmp; it is made when missing and
// `createFolder` is set. `volume` kOktOnSystemDisk (or 0) is the only disk
// of this target. Outputs written only on success; kOktFolderNotFound for
// another type or a folder that is not there.
constexpr uint32_t kOktTemporaryFolderType = 0x74656D70; // 'temp'
constexpr int16_t kOktOnSystemDisk = -32768;
OktErr OktFindFolder(int16_t volume, uint32_t folderType, bool createFolder, int16_t* foundVolume,
                     int32_t* foundDirID);

// Block calls. Read/Write: refNum, buffer, reqCount, posMode, posOffset in;
// actCount and posOffset (the new mark) out. GetEOF: misc out. SetEOF: misc
// in. Close: refNum. FlushVol: volume (0 = the default volume).
OktErr OktPBReadSync(OktParamBlock* pb);
OktErr OktPBWriteSync(OktParamBlock* pb);
OktErr OktPBGetEOFSync(OktParamBlock* pb);
OktErr OktPBSetEOFSync(OktParamBlock* pb);
OktErr OktPBCloseSync(OktParamBlock* pb);
OktErr OktPBFlushVolSync(OktParamBlock* pb);
OktErr OktPBGetCatInfoSync(OktCatInfo* pb);

// Default folder. HGetVol: volume and dirID out (name, when given, receives
// the volume's name). HSetVol: with a non-empty path (absolute, or relative
// to the default folder; "/" or "\" separate), that folder; otherwise
// (volume, dirID). PB forms: HGetVol fills volume and dirID; HSetVol reads
// name, volume, dirID; SetVol reads name (a path) or volume; GetWDInfo reads
// volume (0 = the default) and fills wdVolume and dirID.
OktErr OktHGetVol(uint8_t* name, int16_t* volume, int32_t* dirID);
OktErr OktHSetVol(const uint8_t* path, int16_t volume, int32_t dirID);
OktErr OktPBHGetVolSync(OktParamBlock* pb);
OktErr OktPBHSetVolSync(OktParamBlock* pb);
OktErr OktPBSetVolSync(OktParamBlock* pb);
OktErr OktPBGetWDInfoSync(OktParamBlock* pb);

// A working-directory number (or volume reference, or 0) to the real volume
// and folder id; procID receives 0. Outputs written only on success.
OktErr OktGetWDInfo(int16_t wdRefNum, int16_t* volume, int32_t* dirID, int32_t* procID);
// The absolute path of (volume, folder id, name) in the system set, NUL-ended;
// with a null or empty name, the folder's path (no trailing "/"). -37 when it
// does not fit bufferSize bytes or a path component has no system-set form.
OktErr OktGetFullPath(int16_t volume, int32_t dirID, const uint8_t* name, char* buffer, size_t bufferSize);

// Stored framework settings: bits of the first word under mask1 become
// value1, of the second under mask2 value2. Nothing in this layer reads them.
void OktSetOptionBits(uint32_t mask1, uint32_t value1, uint32_t mask2, uint32_t value2);
uint32_t OktGetOptionBits(int which); // 0 or 1

// One entry of the program's file-type table, read in place (52 bytes).
struct OktFileTypeEntry {
    uint32_t type;         // 0 ends the table
    char extension[6];     // upper case, NUL-padded
    char longExtension[6]; // second accepted extension, or empty
    char name[33];         // display name
    uint8_t zero[3];
};
static_assert(sizeof(OktFileTypeEntry) == 52);

// Registers the file-type table (kept by address, not copied) that derives
// file types from names here and in the file dialogs. The second table is
// the start-up's two-entry table; this layer has no use for it.
void OktSetFileTypeTable(const OktFileTypeEntry* table, const void* twoEntryTable);
const OktFileTypeEntry* OktGetFileTypeTable();
// The type a table gives a name, or 0. The extension is the text after a
// "." that stands at one of the positions 2 to 6 from the end, not first;
// it is upper-cased and compared with each entry's extension and then its
// long extension, in table order.
uint32_t OktFileTypeFromName(const OktFileTypeEntry* table, const uint8_t* name);

// The standard-file reply.
struct OktFileReply {
    uint8_t good = 0;
    uint8_t copy = 0;
    uint32_t fType = 0;
    int16_t vRefNum = 0; // working-directory number
    int16_t version = 0;
    uint8_t fName[256] = {}; // counted name
};
// Fills the reply for a file named by a full path (command line, dropped
// files); good = 0 when the path does not name a file.
OktErr OktPathToFileReply(const char* path, OktFileReply* reply);
