// brush/variant_files_internal.h: what the variant file commands share.
// User-interface thread only.
#pragma once
#include <cstdint>

class TQZString;

// Caution alerts and messages of the commands.
constexpr int16_t kBuildStaleDabAlert = 3;
constexpr int16_t kReplaceCategoryAlert = 8;
constexpr int16_t kReplaceVariantAlert = 28;
constexpr int16_t kDeleteVariantAlert = 31;
constexpr int16_t kRestoreAllAlert = 85;
constexpr int16_t kTooManyVariantsMessage = 85;
constexpr int16_t kLastVariantMessage = 559;
constexpr int16_t kNoSelectedAreaMessage = 623;
constexpr int16_t kOutOfMemoryMessage = 11;
// The item of the caution alerts that declines.
constexpr int16_t kDeclineItem = 2;

// A name typed into dialogs 7 and 27.
enum class TypedName : uint8_t {
    kEmpty,
    kTooLong, // more than kMaxTypedVariantName characters
    kAcceptable,
};
TypedName typed_name_verdict(const uint8_t* name);
// Every '/' of the counted name becomes '-'.
void slashes_to_dashes(uint8_t* name);

// Caution alert `alert` with ^0 the library's own word for itself (string
// 129 of list 1) and the counted ^1 and ^2 (null: empty). The item hit.
int16_t ask_with_library_word(int16_t alert, const uint8_t* first, const uint8_t* second);

// Whether a file exists at `path`; removes it (a missing one is no error).
bool library_file_exists(const TQZString& path);
void delete_library_file(const TQZString& path);

// The current variant's name in the variant drop-down into `name` (68
// bytes): current_variant_index, made 1 when it was 0. False while the
// drop-down has no cells.
bool current_cell_variant_name(uint8_t* name);

// When the current variant is a captured dab and one is loaded, writes it
// as the captured dab image of (category, variant) of the current library.
// True when there was nothing to write or it was written.
bool write_captured_dab_of(const uint8_t* category, const uint8_t* variant);
// Whether the current variant uses a loaded captured dab.
bool current_variant_has_captured_dab();

// The pre-built brush file's entry of the definition of (category, variant)
// of the current library: dropped, or replaced by the current brush.
void drop_prebuilt_definition(const uint8_t* category, const uint8_t* variant);
void store_prebuilt_definition(const uint8_t* category, const uint8_t* variant);
