// The file objects' use of the program's file filters.
#include "toolkit/qz_file.h"

#include "toolkit/file_filters.h"
#include "toolkit/qz_file_internal.h"

bool qz_filter_lists(const FileFilter& filter, uint32_t code)
{
    return filter.HasType(code);
}

bool qz_filter_first_type(const FileFilter& filter, uint32_t& code)
{
    return filter.FirstType(&code);
}

QZResult TQZFile::GetFilterId(uint32_t& id)
{
    uint32_t type = 0;
    GetType(type);
    const FileFilter* filter = g_fileFilters ? g_fileFilters->FindByType(type) : nullptr;
    if (!filter)
        return kQZFileSystemFailed;
    id = filter->Id();
    return kQZNoError;
}

QZResult TQZFile::ApplyFilterType(uint32_t filterId)
{
    const FileFilter* filter = g_fileFilters ? g_fileFilters->FindById(filterId) : nullptr;
    if (!filter)
        return kQZFileSystemFailed;
    uint32_t type = 0;
    GetType(type);
    uint32_t first = 0;
    // A listed type stays; a filter that lists no types has none to give.
    if (filter->HasType(type) || !qz_filter_first_type(*filter, first))
        return kQZNoError;
    return SetType(&first);
}
