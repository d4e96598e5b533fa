// brush/prebuilt_brush_cache.cpp: the program's one cache file: opening it
// at start-up, and storing, finding, loading and dropping variants by the
// path of their definition files (see brush/prebuilt_brush_file.h).
#include "brush/prebuilt_brush_file.h"

#include <cstring>

#include "brush/brush_library.h"
#include "brush/brush_packing.h"
#include "brush/brush_selectors.h"
#include "brush/build_state.h"
#include "brush/captured_dab.h"
#include "brush/dab_builder.h"
#include "brush/variant_record.h"
#include "brush/variant_selection.h"
#include "platform/okt_memory.h"
#include "script/player.h"
#include "shell/alerts.h"
#include "toolkit/counted_string.h"
#include "toolkit/le_io.h"

namespace {

// The caution alert that asks whether a stale dab is built before it is stored.
constexpr int16_t kBuildBeforeStoringAlert = 3;
constexpr int16_t kOutOfMemoryMessage = 11;
// Where the packed record keeps its dab type and flags.
constexpr int32_t kPackedDabTypeAt = 68;
constexpr int32_t kPackedFlagsAt = 72;

// The path in the 1024-byte buffer the hash works in; its key, 0 when the
// path cannot be hashed.
struct HashedPath {
    char text[kBrushPathBuffer] = {};
    int32_t key = 0;

    explicit HashedPath(const char* path)
    {
        const size_t length = strnlen(path, kBrushPathBuffer);
        if (length >= size_t(kBrushPathBuffer))
            return;
        std::memcpy(text, path, length);
        key = brush_path_hash(text);
    }
};

// The captured dab image beside a definition file: its extension's last
// three characters become "jpg".
void read_captured_dab_beside(const char* path)
{
    TQZString1023 image(path);
    const int32_t length = int32_t(std::strlen(image.Text()));
    if (length < 3)
        return;
    TQZString1023 stem(image, 0, length - 3);
    read_captured_dab(concat_string1023(stem, TQZString1023("jpg")));
}

bool store_is_refused()
{
    return playback_state().playing != 0 || current_variant.dab_type > kLastStaticDabType ||
           current_variant.stroke_type == kStrokeImageHose;
}

} // namespace

bool open_prebuilt_brush_file()
{
    close_brush_file(prebuilt_brush_file);
    prebuilt_brush_file = nullptr;
    TQZString1023 path;
    if (!prebuilt_brush_file_path(path))
        return false;
    prebuilt_brush_file = open_brush_file(path);
    if (prebuilt_brush_file == nullptr && create_brush_file(path))
        prebuilt_brush_file = open_brush_file(path);
    return prebuilt_brush_file != nullptr;
}

bool prebuilt_has_variant(const char* path)
{
    const HashedPath hashed(path);
    return prebuilt_brush_file != nullptr && hashed.key != 0 &&
           prebuilt_brush_file->Contains(hashed.key, hashed.text);
}

OktHandle prebuilt_load_variant(const char* path)
{
    const HashedPath hashed(path);
    if (prebuilt_brush_file == nullptr || hashed.key == 0)
        return nullptr;
    return prebuilt_brush_file->Load(hashed.key, hashed.text);
}

void prebuilt_remove_variant(const char* path)
{
    const HashedPath hashed(path);
    if (prebuilt_brush_file != nullptr && hashed.key != 0)
        prebuilt_brush_file->Remove(hashed.key, hashed.text);
}

void prebuilt_store_current_variant(const char* path)
{
    if (store_is_refused())
        return;
    if (brush_needs_rebuild()) {
        if (caution_alert(kBuildBeforeStoringAlert) != 1)
            return;
        (void)build_current_dab(true);
        (void)brush_build_if_stale();
        // A build that failed has said why; its old masks must not be stored
        // as this variant's.
        if (brush_needs_rebuild())
            return;
    }
    bool live = false;
    OktHandle packed = PenPack(live);
    prebuilt_remove_variant(path);
    if (packed == nullptr)
        return;
    const HashedPath hashed(path);
    if (prebuilt_brush_file != nullptr && hashed.key != 0)
        (void)prebuilt_brush_file->Add(packed, hashed.key, hashed.text);
    if (live)
        (void)unpack_brush_record(packed);
    else
        OktDisposeHandle(packed);
}

void load_variant_from_prebuilt(const char* path)
{
    free_captured_dab();
    free_dab_table();
    uint8_t name[256] = {};
    if (get_variant_name_at(current_variant_index, name))
        pstr_copy_to_str63(current_variant_name, name);
    OktHandle packed = prebuilt_load_variant(path);
    if (packed == nullptr) {
        // The next staleness test asks for a build.
        last_built_variant.radius = 0;
        last_built_variant.min_radius_fraction = 0;
        (void)alert_message(kOutOfMemoryMessage);
        return;
    }
    const uint8_t* block = reinterpret_cast<const uint8_t*>(*packed);
    const bool new_format = OktGetHandleSize(packed) >= int32_t(kVariantRecordBytes) &&
                            (load_le32(block + kPackedFlagsAt) & kDabFlagNewFormat) != 0;
    if (new_format) {
        if (int32_t(load_le32(block + kPackedDabTypeAt)) == kDabCaptured)
            read_captured_dab_beside(path);
        if (unpack_brush_record(packed)) {
            pstr_copy_to_str31(loaded_category_name, current_category_name);
            pstr_copy_to_str31(loaded_variant_name, current_variant_name);
            return;
        }
    }
    // An earlier form, or a record that does not check out: built again from
    // the variant's files and stored anew.
    OktDisposeHandle(packed);
    prebuilt_remove_variant(path);
    load_selected_variant();
    prebuilt_store_current_variant(path);
}
