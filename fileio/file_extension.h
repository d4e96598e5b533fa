// fileio/file_extension.h: making a name the user typed carry the extension
// of the file type it is about to be written as.
//
// The extensions come from the file-type table (toolkit/file_types.h): each
// entry's three-letter extension in capitals. User-interface thread only
// (the table is shared).
#pragma once
#include <cstdint>

// `name` is a counted string (length byte first) in a buffer of `capacity`
// bytes, the length byte included; it is changed in place.
//
// An unknown type leaves the name alone. A name that has an extension
// already keeps it when `replace` is false; otherwise a name whose last
// extension is the type's (letters compared as capitals, at most three of
// them, ending the name) is left alone too. Every other name gets "." and
// the table's extension appended; when that would not fit in `capacity`,
// the name is cut first. An extension that differs is never removed: it is
// kept in front of the new one.
//
// True when an extension was appended. A capacity below 5 (no room for
// an extension) leaves the name unchanged.
bool set_file_extension_for_type(uint8_t* name, uint32_t type, bool replace, int32_t capacity);
