// platform/okt_resources.h: the framework's resource manager over a chain of
// open resource files.
//
// Opening a file puts it at the top of the chain and makes it current. The
// OktGet... calls search from the current file down to the oldest; the
// OktGet1... calls search the current file only. Fetching one resource twice
// gives the same handle. A resource handle is an OktHandle from okt_memory.h;
// the file owns it until it is detached or removed.
//
// Resource data is kept as it is stored (big-endian): the byte-order callbacks
// of the start record are not installed yet, so callers read stored fields
// through big-endian loads. An open file keeps only its map in memory; a
// resource's data are read from the file when its handle is loaded, so
// fetching with loading off (OktSetResLoad) costs no data memory at all.
//
// Every call records its result for OktResError (0, or a negative framework
// code: -192 not found, -193 file not open or damaged, -194 add failed, -196
// remove failed, -198 refused by the resource's attributes, -199 a typed
// resource's record damaged, file errors).
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktFileSpec;

using OktResType = uint32_t; // four-character code, first character in the high byte

constexpr OktResType OktFourCC(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Permissions for opening a resource file.
enum : int8_t { kOktResReadOnly = 1, kOktResReadWrite = 3 };

// Reference attributes kept in the file.
enum : uint8_t {
    kOktResChanged = 0x02,
    kOktResPreload = 0x04,
    kOktResProtected = 0x08,
    kOktResLocked = 0x10,
    kOktResPurgeable = 0x20,
    kOktResSysHeap = 0x40,
};

constexpr OktErr kOktResAttrErr = -198;
// A resource whose data do not hold a valid record of its type.
constexpr OktErr kOktResDamaged = -199;

// Opens the resource file at `path` (UTF-8 POSIX path): its reference, or -1
// with OktResError set (-43 missing, -54 refused, -46 on a read-only file
// system, -193 damaged). A file that
// is open already gives its reference again and does not become current.
int16_t OktOpenResFile(const char* path, int8_t permission);
// The same for the file at (volume or working directory, folder id, counted
// name in the system set) as okt_files.h addresses files; -1 with -37 for an
// empty name or one the file system cannot take, -35 or -120 for an unknown
// volume or folder.
int16_t OktHOpenResFile(int16_t volume, int32_t dirID, const uint8_t* name, int8_t permission);
int16_t OktFSpOpenResFile(const OktFileSpec* spec, int8_t permission);
// Creates the file `spec` names holding an empty resource map (the 286-byte
// empty resource file); OktResError gives 0, -48 when a file of that name
// exists already, or the error of the name or of the file system. Creator
// and type are not stored (a file here has neither apart from its name, as
// with OktHCreate) and the script is not used (Roman only).
void OktFSpCreateResFile(const OktFileSpec* spec, uint32_t creator, uint32_t fileType, int16_t scriptTag);
// Writes pending changes (OktUpdateResFile), disposes every resource handle of
// the file and closes it. When it was current, the next file down the chain
// (else the newest remaining) becomes current.
void OktCloseResFile(int16_t refNum);
// True when the open file `refNum` was opened read-write (a file opened
// again gives its first opening's reference and permission); false for a
// read-only file or no such file.
bool OktResFileWritable(int16_t refNum);
void OktUseResFile(int16_t refNum);
// The current file's reference, or 0 when no file is open.
int16_t OktCurResFile();
OktErr OktResError();
// Records `e` for OktResError. The layer's readers of typed resources
// (dialogs, alerts, menus) report a damaged record this way (kOktResDamaged).
void OktSetResError(OktErr e);

// Opens the program's standard resource files from plat_program_folder(),
// bottom to top: OKTPORT.RSR (only when it exists), LumartiIntl.rsr and
// Lumarti8.rsr, read-only; the last becomes current. 0, or the error of the
// first file that would not open (the files opened before it stay open).
OktErr OktOpenStandardResources();

// With false, later fetches return handles whose master pointer is null
// until OktLoadResource; true restores automatic loading.
void OktSetResLoad(bool load);

OktHandle OktGetResource(OktResType type, int16_t id);
OktHandle OktGet1Resource(OktResType type, int16_t id);
// `name` is a counted string (program set), compared byte for byte.
OktHandle OktGetNamedResource(OktResType type, const uint8_t* name);
OktHandle OktGet1NamedResource(OktResType type, const uint8_t* name);
// The index-th (1-based) resource of the type in the current file.
OktHandle OktGet1IndResource(OktResType type, int16_t index);
// Resources of the type in the current file; a type with more than 32767
// gives 32767, all that OktGet1IndResource can reach.
int16_t OktCount1Resources(OktResType type);

// Data size in bytes, loaded or not; -1 (and an error) for a handle that is
// not a resource.
int32_t OktSizeResource(OktHandle h);
void OktLoadResource(OktHandle h);
// Disposes the data and the handle: h is dead afterwards. A changed resource
// is refused (-198) so that its changes are not lost.
void OktReleaseResource(OktHandle h);
// Turns the resource into an ordinary handle the caller owns and disposes
// (a changed one is refused with -198). An unloaded one becomes an empty handle.
void OktDetachResource(OktHandle h);

// id, type and name (counted string, 256 bytes; length 0 when unnamed) of a
// resource; any output may be null. OktResError is non-zero when h is not one.
void OktGetResInfo(OktHandle h, int16_t* id, OktResType* type, uint8_t* name);
// New id and, when `name` is not null, new name (counted string); marks the
// map changed. Refused (-198) for a protected resource.
void OktSetResInfo(OktHandle h, int16_t id, const uint8_t* name);

// Makes a plain handle a resource of the current file (which then owns it),
// marked changed; `name` is a counted string or null.
void OktAddResource(OktHandle h, OktResType type, int16_t id, const uint8_t* name);
void OktChangedResource(OktHandle h);
// Writes a changed resource's present data to the file now, after the end of
// what the file holds, so the file as it was stays whole; its map, and with
// it the new data, take effect with the file's next update, which rewrites
// the file compacted. A file opened read-only refuses (-54).
void OktWriteResource(OktHandle h);
// Takes the resource out of its file's map; the handle becomes the caller's.
// A protected resource stays (-196), its handle still the map's.
void OktRemoveResource(OktHandle h);
// Takes the resource out of its file's map and disposes of its handle: true.
// One that cannot be taken out (protected) stays in the file and only its
// handle is released, so that the map never keeps a handle freed under it.
bool OktRemoveAndDisposeResource(OktHandle h);
// Rewrites the file when anything changed: to a temporary file in the same
// folder, then renamed over it, so a failure leaves the old file whole.
void OktUpdateResFile(int16_t refNum);

// An id no resource of the type has, across the chain (OktUniqueID) or in the
// current file (OktUnique1ID); successive calls give different ids (128..32767).
int16_t OktUniqueID(OktResType type);
int16_t OktUnique1ID(OktResType type);

// Item `index` (1-based) of string list 'STR#' `listId`, searched through the
// chain from the current file, into `out` (counted string, 256 bytes); length
// 0 when the list or the item is missing.
void OktGetIndString(uint8_t* out, int16_t listId, int16_t index);
// The 'STR ' resource `id` (a counted string), through the chain; null when missing.
OktHandle OktGetString(int16_t id);
