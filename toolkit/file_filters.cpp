/*
 * Keeps the list of file filters, each a set of type codes with an id, name and mode, and a
 * separate table of names for file types. A file is matched by reading its type and searching the
 * filters in the order they were added. The filter list and the name table hang on two globals
 * that one function frees.
 */
#include "toolkit/file_filters.h"

#include <new>

#include "toolkit/qz_file.h"

// free_file_filter_globals deletes this, so the list set here must come from new.
FileFilterList* g_fileFilters = nullptr;
// Null until the first register_file_type_name call creates it.
GrowableArray<FileTypeName>* g_fileTypeNames = nullptr;

namespace {

constexpr uint32_t kFilterListGrowthLimit = 1820;
constexpr uint32_t kTypeNameGrowthLimit = 2520;

} // namespace

FileFilter::FileFilter() = default;

FileFilter::FileFilter(const FileFilter& other) : id_(other.id_), name_(other.name_), mode_(other.mode_)
{
    for (uint32_t code : other.codes_)
        codes_.Append(code);
}

// Adding a code twice has no effect, so the codes stay unique and in the order of their first
// adding.
void FileFilter::AddType(uint32_t code)
{
    if (!HasType(code))
        codes_.Append(code);
}

bool FileFilter::HasType(uint32_t code) const
{
    return codes_.Find(code) != nullptr;
}

// Leaves *code untouched when the filter has no types.
bool FileFilter::FirstType(uint32_t* code) const
{
    if (codes_.Count() == 0)
        return false;
    *code = codes_[0];
    return true;
}

FileFilterList::FileFilterList()
{
    filters_.SetGrowthLimit(kFilterListGrowthLimit);
}

FileFilter* FileFilterList::Add()
{
    if (!filters_.Append(FileFilter()))
        return nullptr;
    // Points at the element in the list, not at the temporary, so the caller fills in the stored
    // filter.
    return &filters_[filters_.Count() - 1];
}

FileFilter* FileFilterList::FindForFile(IQZFile* file)
{
    uint32_t type = 0;
    // A file whose type cannot be read gets the same null as one that no filter matches.
    if (file->GetType(type) != kQZNoError)
        return nullptr;
    return FindByType(type);
}

uint32_t FileFilterList::FilterIdForFile(IQZFile* file)
{
    const FileFilter* filter = FindForFile(file);
    // 0 stands for no match, so a filter with id 0 could not be told apart from it.
    return filter ? filter->Id() : 0;
}

FileFilter* FileFilterList::FindById(uint32_t id)
{
    for (FileFilter& filter : filters_) {
        if (filter.Id() == id)
            return &filter;
    }
    return nullptr;
}

// When several filters hold the code, the one added first wins.
FileFilter* FileFilterList::FindByType(uint32_t code)
{
    for (FileFilter& filter : filters_) {
        if (filter.HasType(code))
            return &filter;
    }
    return nullptr;
}

// True for an empty list: the loop does not run, so element 0 is not read.
bool FileFilterList::AllSameMode() const
{
    for (const FileFilter& filter : filters_) {
        if (filter.Mode() != filters_[0].Mode())
            return false;
    }
    return true;
}

void FileFilterList::Clear()
{
    (void)filters_.SetCount(0);
}

// Does not look for an existing entry, so registering a type twice appends two;
// file_type_name_known lets a caller check first. False when the table cannot be allocated or the
// append fails.
bool register_file_type_name(uint32_t type, const TQZString& name)
{
    if (!g_fileTypeNames) {
        g_fileTypeNames = new (std::nothrow) GrowableArray<FileTypeName>();
        if (!g_fileTypeNames)
            return false;
        g_fileTypeNames->SetGrowthLimit(kTypeNameGrowthLimit);
    }
    FileTypeName entry;
    entry.type = type;
    entry.name = name;
    return g_fileTypeNames->Append(entry);
}

bool file_type_name_known(uint32_t type)
{
    if (!g_fileTypeNames)
        return false;
    for (const FileTypeName& entry : *g_fileTypeNames) {
        if (entry.type == type)
            return true;
    }
    return false;
}

// Resetting the pointers makes a second call harmless and lets a later registration start a new
// table.
void free_file_filter_globals()
{
    delete g_fileFilters;
    g_fileFilters = nullptr;
    delete g_fileTypeNames;
    g_fileTypeNames = nullptr;
}
