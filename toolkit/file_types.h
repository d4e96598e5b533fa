// toolkit/file_types.h: the file-type table that binds four-character type
// codes to extensions, and the look-up of a file's type from its name.
//
// The table is shared in place with the framework layer and lent to
// plug-ins, so its 52-byte entry layout is fixed (OktFileTypeEntry). Its
// display names are filled once at start; read it from the user-interface
// thread only.
#pragma once
#include <cstdint>

#include "platform/okt_files.h"

using FileTypeEntry = OktFileTypeEntry;
using TypeCode = uint32_t;

constexpr int kFileTypeCount = 49;
constexpr int16_t kFileTypeNameFirstId = 4097; // 'STR ' id of entry i's name: 4097 + 2 i

// 49 entries and the terminator (type 0, extension "???").
extern FileTypeEntry g_fileTypeTable[kFileTypeCount + 1];

// Fills every entry's display name from its 'STR ' resource in the resource
// chain (at most 32 characters; an entry whose string is missing gets an
// empty name). Returns how many names were found.
int load_file_type_names();

// Leaves *type alone when it is one of the table's types; otherwise sets it
// to the type the name's extension gives (OktFileTypeFromName), when any.
// name is a counted string.
void file_type_for_name(const uint8_t* name, TypeCode* type);
