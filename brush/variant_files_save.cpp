// The automatic save of a variant's changes, and the commands that restore
// a variant's definition or make the current state its new definition.
#include "brush/variant_files.h"

#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/build_state.h"
#include "brush/prebuilt_brush_file.h"
#include "brush/variant_files_internal.h"
#include "brush/variant_record.h"
#include "brush/variant_selection.h"
#include "script/player.h"
#include "script/recording.h"
#include "toolkit/counted_string.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_string.h"

namespace {

constexpr int16_t kTokenRestoreCurrentVariant = 319;

bool is_xml_file(IQZFile* entry)
{
    if (entry->IsFolder())
        return false;
    TQZString15 extension;
    static_cast<TQZFile*>(entry)->GetExtension(extension);
    return extension.IsEqual(TQZString15("xml"));
}

// Calls `visit` with every entry of the folder until it answers false; the
// listing is read whole before the first call, so a visit may delete.
template <class Visit> void for_each_entry(const TQZString& folder, Visit visit)
{
    TQZFileIterator* listing = new_file_iterator(folder, nullptr, false);
    if (listing == nullptr)
        return;
    QZRef<IQZFile> entry;
    new_file_object(entry.Address());
    if (entry.Get() != nullptr)
        for (listing->First(entry.Get()); listing->HasMore(); listing->Next(entry.Get()))
            if (!visit(entry.Get()))
                break;
    delete listing;
}

// The same with the path of every ".xml" file of the folder.
template <class Visit> void for_each_xml_file(const TQZString& folder, Visit visit)
{
    for_each_entry(folder, [&](IQZFile* entry) {
        if (!is_xml_file(entry))
            return true;
        TQZString1023 path;
        entry->GetPath(path);
        return visit(path);
    });
}

// Every changed copy of the category folder goes; the scan repeats until a
// whole scan finds none, as a listing may miss files renamed meanwhile.
void delete_changed_copies(const TQZString& folder)
{
    for (;;) {
        bool deleted = false;
        for_each_xml_file(folder, [&](const TQZString& path) {
            QZRef<IQZFile> file;
            new_file_object(file.Address());
            TQZString255 name;
            if (file.Get() == nullptr || file->SetFullPath(path, false) != kQZNoError ||
                file->GetName(name) != kQZNoError || name.CharAt(0) != 'c' || name.CharAt(1) != '_')
                return true;
            deleted = file->Delete() == kQZNoError || deleted;
            return true;
        });
        if (!deleted)
            return;
    }
}

// Every category folder of the current library loses its changed copies,
// and their definitions their pre-built entries.
void restore_whole_library()
{
    TQZString1023 library;
    if (!library_folder_path(library))
        return;
    for_each_entry(library, [](IQZFile* entry) {
        if (!entry->IsFolder())
            return true;
        TQZString1023 folder;
        entry->GetPath(folder);
        delete_changed_copies(folder);
        for_each_xml_file(folder, [](const TQZString& path) {
            prebuilt_remove_variant(path.Text());
            return true;
        });
        return true;
    });
}

} // namespace

void save_current_variant_changes()
{
    if (playback_state().playing != 0 || current_variant_index < 1 || brush_needs_rebuild())
        return;
    TQZString1023 changed;
    if (!changed_variant_file_path(loaded_category_name, loaded_variant_name, changed))
        return;
    // Written in place of the old copy only once complete: a failed write
    // keeps the last saved changes.
    if (!write_variant_file(current_variant, changed))
        return;
    if (!write_captured_dab_of(loaded_category_name, loaded_variant_name))
        return;
    if (current_variant.dab_type > kLastStaticDabType || current_variant.stroke_type == kStrokeImageHose)
        drop_prebuilt_definition(loaded_category_name, loaded_variant_name);
    else
        store_prebuilt_definition(loaded_category_name, loaded_variant_name);
    (void)write_category_current_variant(loaded_category_name, loaded_variant_name);
}

void restore_variant_defaults(uint16_t modifiers)
{
    if ((modifiers & kRestoreAllModifier) != 0) {
        if (ask_with_library_word(kRestoreAllAlert, nullptr, nullptr) != 1)
            return;
        restore_whole_library();
    }
    if (!current_cell_variant_name(current_variant_name))
        return;
    TQZString1023 changed;
    if (changed_variant_file_path(current_category_name, current_variant_name, changed))
        delete_library_file(changed);
    load_selected_variant();
    record_token(kTokenRestoreCurrentVariant);
    store_prebuilt_definition(current_category_name, current_variant_name);
}

void save_built_variant()
{
    if (variant_selector_count() < 1)
        return;
    save_current_variant_changes();
    CountedString63 name;
    if (!current_cell_variant_name(name))
        return;
    TQZString1023 definition, changed;
    if (!variant_file_path(current_category_name, name, definition) ||
        !changed_variant_file_path(current_category_name, name, changed))
        return;
    // The definition is replaced before the changed copy goes, so a failed
    // write leaves the variant as it was.
    if (!write_variant_file(current_variant, definition))
        return;
    delete_library_file(changed);
    (void)write_captured_dab_of(current_category_name, name);
}
