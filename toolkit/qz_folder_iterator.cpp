// Folder listings: the entries of one folder as file objects, in byte order
// of their names, with symbolic links (this target's shortcuts) resolved on
// request and an optional filter.
#include "toolkit/qz_file.h"

#include "toolkit/qz_file_internal.h"

#include "platform/plat_file.h"

#include <climits>
#include <new>

namespace {

// Scans recurse through listings, so the number of listings alive at once is
// the depth of the scan; past this a listing yields nothing.
constexpr uint32_t kMaxActiveListings = 64;

TQZFileIterator* g_activeListings = nullptr;

bool same_folder(const PlatFindData& a, const PlatFindData& b)
{
    return a.device == b.device && a.inode == b.inode;
}

void end_with_separator(TQZString& path)
{
    if (path.CharAt(int32_t(path.CharCount()) - 1) != kQZPathSeparator)
        path.AppendChar(kQZPathSeparator);
}

// Whether `target` (a real path) is the listed folder or one of its
// ancestors; the folder is compared by its real path, so links on the way to
// it do not hide the relation.
bool is_folder_or_ancestor(const char* target, const TQZString& folder)
{
    char real[PATH_MAX + 1];
    if (plat_real_path(folder.Text(), real, sizeof real) != 0)
        return false;
    TQZDynamicString listed(real), prefix(target);
    end_with_separator(listed);
    end_with_separator(prefix);
    return listed.Find(prefix, 0) == 0;
}

} // namespace

TQZFileIterator::TQZFileIterator(const TQZString& folderPath, FileFilter* filter, bool resolveLinks)
    : folderPath_(folderPath), filter_(filter), resolveLinks_(resolveLinks ? 1 : 0)
{
    normalize_path_separators(folderPath_);
    if (folderPath_.CharCount() > 0)
        end_with_separator(folderPath_);

    PlatFindData mine;
    const bool known = plat_file_status(folderPath_.Text(), true, mine) == 0;
    bool duplicate = false;
    uint32_t active = 0;
    for (TQZFileIterator* it = g_activeListings; it && !duplicate; it = it->next_) {
        // A duplicate by path without regard to case (compared on bounded copies,
        // so the lengths must agree too), or by identity: the same folder reached
        // through a link has another path.
        PlatFindData theirs;
        duplicate =
            ++active >= kMaxActiveListings ||
            (folderPath_.ByteLength() == it->folderPath_.ByteLength() &&
             folderPath_.EqualsNoCase(it->folderPath_)) ||
            (known && it->folderPath_.CharCount() > 0 &&
             plat_file_status(it->folderPath_.Text(), true, theirs) == 0 && same_folder(mine, theirs));
    }
    if (duplicate) {
        folderPath_.AssignCString("");
        primary_ = 0;
    }
    next_ = g_activeListings;
    g_activeListings = this;
}

TQZFileIterator::~TQZFileIterator()
{
    for (TQZFileIterator** link = &g_activeListings; *link; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
}

bool TQZFileIterator::HasMore()
{
    return hasEntry_ != 0;
}

TWIN_QZFileIterator::TWIN_QZFileIterator(const TQZString& folderPath, FileFilter* filter, bool resolveLinks)
    : TQZFileIterator(folderPath, filter, resolveLinks)
{
}

TWIN_QZFileIterator::~TWIN_QZFileIterator()
{
    plat_folder_listing_free(find_);
}

QZResult TWIN_QZFileIterator::First(IQZFile* file)
{
    plat_folder_listing_free(find_);
    find_ = nullptr;
    cursor_ = 0;
    hasEntry_ = 0;
    if (folderPath_.CharCount() == 0 || plat_folder_list(folderPath_.Text(), find_) != 0)
        return kQZNoError;
    Accept(file);
    return kQZNoError;
}

QZResult TWIN_QZFileIterator::Next(IQZFile* file)
{
    hasEntry_ = 0;
    if (!find_)
        return kQZNoError;
    ++cursor_;
    Accept(file);
    return kQZNoError;
}

void TWIN_QZFileIterator::Accept(IQZFile* file)
{
    // The platform listing leaves out "." and "..".
    for (; const char* name = plat_folder_listing_name(find_, cursor_); ++cursor_) {
        TQZDynamicString path(folderPath_);
        path.AppendString(TQZDynamicString(name));
        PlatFindData data;
        if (plat_file_status(path.Text(), false, data) != 0)
            continue;
        if (data.link) {
            char target[PATH_MAX + 1];
            if (resolveLinks_) {
                // A shortcut stands for its target; one that leads nowhere, or back up
                // into the folder being listed, is passed over.
                if (plat_real_path(path.Text(), target, sizeof target) != 0 ||
                    plat_file_status(target, true, data) != 0)
                    continue;
                if (data.folder && is_folder_or_ancestor(target, folderPath_))
                    continue;
                path.AssignCString(target);
            } else if (plat_file_status(path.Text(), true, data) != 0) {
                continue; // a link to nothing names no file
            }
        }
        if (filter_ && !data.folder && !qz_filter_lists(*filter_, type_code_for_path(path)))
            continue;
        if (!file || file->SetFullPath(path, data.folder) != kQZNoError)
            continue;
        // Every file object is a TQZFile: new_file_object makes them all.
        static_cast<TQZFile*>(file)->info_.FromFindData(data);
        hasEntry_ = 1;
        return;
    }
}

TQZFileIterator* new_file_iterator(const TQZString& folderPath, FileFilter* filter, bool resolveLinks)
{
    return new (std::nothrow) TWIN_QZFileIterator(folderPath, filter, resolveLinks);
}
