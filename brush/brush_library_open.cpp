// brush/brush_library_open.cpp: opening a library and checking that it can
// be used, and the library name kept in the preferences.
#include "brush/brush_library.h"

#include <algorithm>
#include <cstring>

#include "brush/brush_library_internal.h"
#include "brush/brush_selectors.h"
#include "brush/variant_selection.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_text.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"
#include "toolkit/counted_string.h"
#include "toolkit/qz_file.h"

namespace {

// Judges whether a library on disk can be used and makes it the current one, with a separate alert
// for each way it can fail. check_library walks from the brushes folder down to one variant file
// and returns the first level that fails. open_brush_library turns that result into an alert, an
// import or a new current_library_name, which it writes only for a usable library. The preference
// functions carry that name between the preferences' C string and the counted global.
enum class LibraryCheck : uint8_t { kUsable, kMissing, kNoCategory, kNoVariant, kReadOnly };

// The first entry of `folder` that `accept` takes, into `path`.
template <class Accept> bool first_entry(const TQZString& folder, TQZString& path, Accept accept)
{
    // Stays false when the callback never runs, and path is then left as it was.
    bool found = false;
    (void)for_each_folder_entry(folder, [&](IQZFile* entry) {
        found = accept(entry);
        if (found)
            entry->GetPath(path);
        // A false return ends the walk; going on would let a later entry overwrite found.
        return !found;
    });
    return found;
}

// Only the first category the folder lists is examined, and only its first
// variant: that one must open for writing.
LibraryCheck check_library(const uint8_t* library)
{
    TQZString1023 folder;
    // folder is used twice: it holds the brushes folder first, then the library's own. A name
    // refused as a path counts as missing too.
    if (!brushes_folder_path(folder) || !library_path_exists(folder, true) ||
        !library_folder_path(library, folder) || !library_path_exists(folder, true))
        return LibraryCheck::kMissing;
    TQZString1023 category;
    if (!first_entry(folder, category, [](IQZFile* entry) { return entry->IsFolder(); }))
        return LibraryCheck::kNoCategory;
    TQZString1023 variant;
    if (!first_entry(category, variant, [](IQZFile* entry) {
            TQZString255 name;
            entry->GetName(name);
            return !entry->IsFolder() && is_variant_file_name(name.Text());
        }))
        return LibraryCheck::kNoVariant;
    QZRef<IQZFile> file;
    new_file_object(file.Address());
    // A file object that cannot be made or given its path also ends as kReadOnly.
    if (!file.Get() || file->SetFullPath(variant, false) != kQZNoError ||
        file->SetOpenMode(2) != kQZNoError || file->Open() != kQZNoError)
        return LibraryCheck::kReadOnly;
    (void)file->Close();
    return LibraryCheck::kUsable;
}

} // namespace

bool open_brush_library(const uint8_t* name)
{
    uint8_t library[64];
    normalize_library_name(name, library);
    for (;;) {
        switch (check_library(library)) {
        case LibraryCheck::kUsable:
            std::memcpy(current_library_name, library, size_t(library[0]) + 1);
            return true;
        case LibraryCheck::kMissing:
            // A missing library can be made from an old brush file; after an
            // import everything is checked again.
            (void)alert_message(kMessageNoLibrary);
            // The continue belongs to the for loop, the only way round it again; the other cases
            // return.
            if (import_old_brush_library(nullptr))
                continue;
            (void)alert_message(kMessageNoLibrary);
            return false;
        case LibraryCheck::kNoCategory:
            (void)alert_message(kMessageNoCategory);
            return false;
        case LibraryCheck::kNoVariant:
            (void)alert_message(kMessageNoVariant);
            return false;
        case LibraryCheck::kReadOnly:
            (void)alert_message(kMessageLibraryReadOnly);
            return false;
        }
    }
}

void restore_brush_library_from_prefs()
{
    uint8_t name[256];
    OktCToPascal(general_prefs().brush_library, name);
    // The stored name is compared before it is normalized, so "Foo.x" is opened again even when
    // "Foo Brushes" is current.
    if (pstr_equal(name, current_library_name))
        return;
    (void)open_brush_library(name);
    clear_variant_icon_cache();
    sync_brush_selectors();
}

void save_brush_library_preference()
{
    // An empty current name leaves the stored library alone, but the category preference is saved
    // either way.
    if (current_library_name[0] != 0) {
        char* field = general_prefs().brush_library;
        const size_t n = std::min<size_t>(current_library_name[0], sizeof general_prefs().brush_library - 1);
        std::memcpy(field, current_library_name + 1, n);
        field[n] = 0;
    }
    save_brush_category_pref();
}

void frame_rect_2px(const OktRect* rect)
{
    // The four bars must not overlap, since a pixel inverted twice shows no change. For top 10,
    // left 10, bottom 20, right 30 the top bar takes rows 8 and 9 over columns 8 to 31, and the
    // right bar columns 30 and 31 of rows 10 to 19.
    const OktRect bars[] = {
        {int16_t(rect->top - 2), int16_t(rect->left - 2), rect->top, int16_t(rect->right + 2)},
        {rect->top, rect->right, rect->bottom, int16_t(rect->right + 2)},
        {rect->bottom, int16_t(rect->left - 2), int16_t(rect->bottom + 2), int16_t(rect->right + 2)},
        {rect->top, int16_t(rect->left - 2), rect->bottom, rect->left},
    };
    for (const OktRect& bar : bars)
        OktInvertRect(&bar);
}
