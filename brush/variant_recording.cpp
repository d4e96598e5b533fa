// brush/variant_recording.cpp: the current variant written into scripts:
// the "variant" token that names it, then the parameter commands that
// carry what was changed since it was chosen.
#include "brush/variant_selection.h"

#include "brush/brush_library.h"
#include "brush/variant_diff.h"
#include "brush/variant_record.h"
#include "brush/variant_selection_internal.h"
#include "brush/variant_xml.h"
#include "script/token_payload.h"
#include "toolkit/counted_string.h"
#include "toolkit/qz_file.h"

namespace {

// The stored definition only: the changed copy is what the user made of it,
// and the differences are taken against what a replay will load.
bool read_definition(BrushVariant& variant)
{
    TQZString1023 path;
    if (!variant_file_path(current_category_name, current_variant_name, path))
        return false;
    QZRef<IQZFile> file;
    new_file_object(file.Address());
    if (file.Get() == nullptr || file->SetFullPath(path, false) != 0 || file->SetOpenMode(1) != 0 ||
        file->Open() != 0)
        return false;
    const bool read = read_variant_xml(variant, file.Get(), path.Text());
    file->Close();
    return read;
}

void put_variant_changes(Session* session)
{
    if (current_variant_index == 0)
        current_variant_index = 1;
    CountedString library{};
    pstr_copy(library, current_library_name);
    map_library_name_from_old(library);
    ScriptTokenSink sink(session);
    (void)put_variant_token(sink, library, current_category_name, current_variant_name);
    BrushVariant stored;
    if (read_definition(stored))
        emit_variant_differences(current_variant, session, stored,
                                 session != nullptr ? kSessionDiffEmitters : kRecordingDiffEmitters);
}

} // namespace

bool put_variant_token(ScriptTokenSink& sink, const uint8_t* library, const uint8_t* category,
                       const uint8_t* variant)
{
    const int32_t strings = variant_strings_size(library, category, variant);
    return sink.header(kVariantToken, 0, kScriptTokenHeaderSize + strings) && sink.counted(library) &&
           sink.counted(category) && sink.counted(variant);
}

int32_t variant_strings_size(const uint8_t* library, const uint8_t* category, const uint8_t* variant)
{
    return int32_t(counted_string_stored_size(library[0]) + counted_string_stored_size(category[0]) +
                   counted_string_stored_size(variant[0]));
}

void record_variant_changes()
{
    put_variant_changes(nullptr);
}

void session_put_variant_changes(Session* session)
{
    if (session != nullptr)
        put_variant_changes(session);
}
