// What the variant file commands share: the library's files by path, the
// captured dab image, the pre-built brush file's entries and the questions.
#include "brush/variant_files.h"

#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/captured_dab.h"
#include "brush/prebuilt_brush_file.h"
#include "brush/variant_files_internal.h"
#include "brush/variant_record.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "toolkit/counted_string.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_string.h"

namespace {

// String 129 of the messages: what the questions call the library.
constexpr int16_t kLibraryWordString = 129;

} // namespace

int16_t ask_with_library_word(int16_t alert, const uint8_t* first, const uint8_t* second)
{
    CountedString word;
    OktGetIndString(word, kGeneralMessagesList, kLibraryWordString);
    // caution_alert takes only the alert's number, so the word and the two names reach the
    // question through these texts and have to be set first.
    OktParamText(word, first, second, nullptr);
    return caution_alert(alert);
}

bool library_file_exists(const TQZString& path)
{
    QZRef<IQZFile> file;
    new_file_object(file.Address());
    // The tests run in this order because Exists and IsFolder ask about the path SetFullPath has
    // just set. A folder at the path counts as no file, so the callers ask no replace or delete
    // question for it.
    return file.Get() != nullptr && file->SetFullPath(path, false) == kQZNoError && file->Exists() &&
           !file->IsFolder();
}

void delete_library_file(const TQZString& path)
{
    QZRef<IQZFile> file;
    new_file_object(file.Address());
    // Whether the deletion succeeded is not reported, so callers carry on either way.
    if (file.Get() != nullptr && file->SetFullPath(path, false) == kQZNoError && file->Exists() &&
        !file->IsFolder())
        (void)file->Delete();
}

bool current_cell_variant_name(uint8_t* name)
{
    if (variant_selector_count() < 1)
        return false;
    // This changes the shared index, and it stays 1 even if the lookup below fails. Only 0 is
    // adjusted; the -1 set by remove_variant is passed on as it is.
    if (current_variant_index == 0)
        current_variant_index = 1;
    // Read into a local first, so that a failed lookup leaves the caller's name untouched.
    CountedString cell;
    if (!get_variant_name_at(current_variant_index, cell))
        return false;
    pstr_copy_to_str63(name, cell);
    return true;
}

bool current_variant_has_captured_dab()
{
    return current_variant.dab_type == kDabCaptured && captured_dab.pixels != nullptr &&
           captured_dab.width > 0 && captured_dab.height > 0;
}

bool write_captured_dab_of(const uint8_t* category, const uint8_t* variant)
{
    // Nothing to write has to count as success, since save_current_variant_changes stops on false
    // before it updates the pre-built entry.
    if (!current_variant_has_captured_dab())
        return true;
    TQZString1023 path;
    return captured_dab_image_path(category, variant, path) &&
           write_grey_jpeg_file(path, captured_dab.pixels, captured_dab.height, captured_dab.width);
}

void drop_prebuilt_definition(const uint8_t* category, const uint8_t* variant)
{
    // The entry is keyed by the definition's path, even when the caller has just written the
    // changed copy.
    TQZString1023 path;
    if (variant_file_path(category, variant, path))
        prebuilt_remove_variant(path.Text());
}

void store_prebuilt_definition(const uint8_t* category, const uint8_t* variant)
{
    TQZString1023 path;
    // Only the path is passed, so current_variant must already hold the brush to store;
    // restore_variant_defaults therefore reloads the variant before calling this.
    if (variant_file_path(category, variant, path))
        prebuilt_store_current_variant(path.Text());
}
