// toolkit/qz_file_internal.h: what the file-object sources share.
#pragma once
#include <cstdint>

class FileFilter;
class TQZString;

// FILETIME (100-ns units since 1601-01-01 UTC) from POSIX time and back;
// times before 1601 become 0.
uint64_t qz_filetime_from_unix(int64_t seconds, uint32_t nanoseconds);
void qz_unix_from_filetime(uint64_t filetime, int64_t& seconds, uint32_t& nanoseconds);

// True when the text holds a character a path would read as a separator.
bool qz_has_separator(const TQZString& text);
// A name that came from outside is a name: not empty, not "." or "..", and
// without separators.
bool qz_is_plain_name(const TQZString& name);

// True when the filter lists the code.
bool qz_filter_lists(const FileFilter& filter, uint32_t code);
// The filter's first code; false when it lists none.
bool qz_filter_first_type(const FileFilter& filter, uint32_t& code);
