// brush/old_variant.h: the 452-byte fixed-layout variant record of older
// brush libraries and of recorded "variant_body" commands, turned into a
// BrushVariant.
//
// The old record arrives in the machine's native (little-endian) order,
// packed on 2-byte boundaries. Its fields of type real hold 16.16 fixed point
// below version 6 and IEEE singles from version 6 on. The conversion copies
// every field to its new place, brings the contents up through each later
// format version and fills the fields the newer versions added with their
// standard values.
//
// The record is outside data: it is refused unless it is exactly 452 bytes
// and both its counted names fit their 32-byte fields, and a record whose
// conversion gives a non-finite real is refused too. Reals that leave the
// range of their slider are clamped into it. A refused record leaves the
// variant as it was. User-interface thread only.
#pragma once
#include "brush/variant_record.h"

#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::size_t kOldVariantRecordBytes = 452;
// The version from which reals are floats and the newer fields are stored.
constexpr int16_t kOldRecordFloatVersion = 6;

// Byte offsets of the old record that the callers and the conversion share.
constexpr std::size_t kOldRecordVersionOffset = 114;
constexpr std::size_t kOldRecordPluginFloaterNameOffset = 242;
constexpr std::size_t kOldRecordPluginBrushNameOffset = 322;
constexpr std::size_t kOldRecordNameFieldBytes = 32;

// Fills `variant` from `old_record`; `name` (a counted string, null for none)
// becomes its `variant-name`, cut to 63 characters. False, and `variant`
// untouched, when the record is refused (see the file comment). The current
// built dab table is never changed by a conversion.
[[nodiscard]] bool variant_from_old_record(BrushVariant& variant, std::span<const uint8_t> old_record,
                                           const uint8_t* name);

// The field copy alone: every field of the old record into its new place,
// reals divided by 65536 below version 6, the version-6 reals only from
// version 6 on. The dab table words of the old record (offsets 56 to 64) are
// not copied anywhere: their pointer is meaningless outside the program that
// wrote it.
void copy_old_record_fields(std::span<const uint8_t, kOldVariantRecordBytes> old_record,
                            BrushVariant& variant);

// Brings a variant whose version is below 8 up to date, step by step, and
// checks the impasto and expression-source fields of any variant. A record
// that started at version 6 or below ends at 6, one at 7 stays at 7.
void upgrade_variant_record(BrushVariant& variant);
