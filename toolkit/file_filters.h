// toolkit/file_filters.h: named lists of file-type and extension codes, and
// the program's list of registered file-type names.
//
// An extension code is the extension's three lower-case letters followed by
// a zero byte ('arp' + 0 = 0x61727000). Not thread-safe: the lists belong to
// the user-interface thread.
#pragma once
#include <cstdint>

#include "toolkit/growable_array.h"
#include "toolkit/qz_string.h"

class IQZFile;

// A GrowableArray element: moved bytewise.
class FileFilter {
  public:
    FileFilter();
    // A copy lists the same codes (as many as memory allows).
    FileFilter(const FileFilter& other);
    FileFilter& operator=(const FileFilter&) = delete;

    uint32_t Id() const { return id_; }
    void SetId(uint32_t id) { id_ = id; }
    // Appends the code unless the filter lists it already.
    void AddType(uint32_t code);
    bool HasType(uint32_t code) const;
    // The first code the filter lists; false (code untouched) when it lists none.
    bool FirstType(uint32_t* code) const;

    TQZString31& Name() { return name_; }
    uint32_t Mode() const { return mode_; }
    void SetMode(uint32_t mode) { mode_ = mode; }

  private:
    GrowableArray<uint32_t> codes_{GrowableFill::Zero};
    uint32_t id_ = 0;
    TQZString31 name_;
    uint32_t mode_ = 0;
};

class FileFilterList {
  public:
    FileFilterList();

    // Appends an empty filter and returns it (valid until the list changes),
    // or null when the list cannot grow.
    FileFilter* Add();
    uint32_t Count() const { return filters_.Count(); }

    // The first filter listing the file's type (IQZFile::GetType), or null.
    FileFilter* FindForFile(IQZFile* file);
    // That filter's id, or 0.
    uint32_t FilterIdForFile(IQZFile* file);
    FileFilter* FindById(uint32_t id);
    FileFilter* FindByType(uint32_t code);
    // True when the list is empty or every filter has the first one's mode.
    bool AllSameMode() const;
    void Clear();

  private:
    GrowableArray<FileFilter> filters_;
};

// 52-byte element of the type-name list.
struct FileTypeName {
    uint32_t type = 0;
    TQZString31 name;
};

// Consulted by the file objects' filter operations; null until someone makes it.
extern FileFilterList* g_fileFilters;
extern GrowableArray<FileTypeName>* g_fileTypeNames;

// Appends (type, name), making the list on first use; false when it cannot.
bool register_file_type_name(uint32_t type, const TQZString& name);
bool file_type_name_known(uint32_t type);
// Destroys and frees both global lists.
void free_file_filter_globals();
