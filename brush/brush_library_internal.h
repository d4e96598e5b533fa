// brush/brush_library_internal.h: what the brush library's files share.
#pragma once
#include <cstdint>

#include "toolkit/qz_file.h"

class TQZstrstream;
struct OktFileSpec;

// The file names and name parts the listing and the paths agree on; the
// tests of them are byte-exact.
inline constexpr char kCategoryDataName[] = "CategoryData.xml";
inline constexpr char kChangedPrefix[] = "c_";
inline constexpr char kVariantExtension[] = "xml";

// Messages of string list 1.
constexpr int16_t kMessageNoMemory = 11;
constexpr int16_t kMessageCannotCreateFile = 21;
constexpr int16_t kMessageNoLibrary = 117;
constexpr int16_t kMessageNoCategory = 143;
constexpr int16_t kMessageLibraryReadOnly = 152;
constexpr int16_t kMessageNoVariant = 628;

// The path names an existing folder (`folder`) or file.
bool library_path_exists(const TQZString& path, bool folder);
// Makes the folder `path` (ending in '/') unless it exists.
bool make_library_folder(const TQZString& path);
// Replaces the file at `path` with what `text` holds (the stream is spent):
// a temporary file beside it renamed over the old, so a failed write leaves
// the old file whole; a file that already holds those bytes is left as it
// is. False when the stream failed or the write did.
[[nodiscard]] bool replace_library_file(const TQZString& path, TQZstrstream& text);
// The import of the old library file `spec` without the dialog.
bool import_old_brush_library_file(const OktFileSpec& spec, uint8_t* out_name);
// write_category_current_variant in any library.
[[nodiscard]] bool write_category_current_variant_in(const uint8_t* library, const uint8_t* category,
                                                     const uint8_t* name);
// Whether the variant listing takes the file `name` (system set, NUL-ended).
bool is_variant_file_name(const char* name);

// Calls `visit` (IQZFile* entry -> bool) with each entry of `folder` in the
// listing's order until it answers false. False when the folder cannot be
// listed.
template <class Visit> bool for_each_folder_entry(const TQZString& folder, Visit visit)
{
    TQZFileIterator* listing = new_file_iterator(folder, nullptr, false);
    QZRef<IQZFile> entry;
    new_file_object(entry.Address());
    const bool listed = listing && entry.Get();
    if (listed)
        for (listing->First(entry.Get()); listing->HasMore() && visit(entry.Get());
             listing->Next(entry.Get())) {
        }
    delete listing;
    return listed;
}
