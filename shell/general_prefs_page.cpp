// shell/general_prefs_page.cpp: the working copy of the general preferences
// and its load and store, with the consequences of the option bits.
#include "shell/general_prefs_page.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/okt_files.h"
#include "raster/tile_store.h"
#include "raster/vector_switch.h"
#include "shell/app_startup.h"
#include "shell/general_prefs.h"
#include "toolkit/qz_volume.h"

namespace {

// The C-text fields of GeneralPrefs the texts come from, in the record's order.
constexpr char (GeneralPrefs::*kGeneralTextFields[5])[64] = {
    &GeneralPrefs::brush_library, &GeneralPrefs::paper_library, &GeneralPrefs::path_library,
    &GeneralPrefs::portfolio_library, &GeneralPrefs::color_set_file};

void c_text_to_counted(const char* text, std::size_t capacity, uint8_t (&out)[256])
{
    const std::size_t length = std::min<std::size_t>(strnlen(text, capacity), 255);
    std::memset(out, 0, sizeof out);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, text, length);
}

// A counted text into a C-text field of N bytes: cut to N - 1 characters,
// ended, the rest zeroed.
template <std::size_t N> void counted_to_c_text(const uint8_t* counted, char (&field)[N])
{
    const std::size_t length = std::min<std::size_t>(counted[0], N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, counted + 1, length);
}

// The brush-size step as the page shows it: the float truncated; a stored
// value that is not a number or out of the field's reach shows 0, which the
// page's range check then refuses.
int16_t shown_brush_size_step(float step)
{
    if (!std::isfinite(step) || step <= -32768.0f || step >= 32768.0f)
        return 0;
    return int16_t(step);
}

} // namespace

int16_t zoom_step_percent(int32_t factor)
{
    // A stored factor far from the field's range shows as the nearest 16-bit
    // value, which the field's range check then refuses.
    return int16_t(std::clamp(std::trunc(100.0 * factor / 65536.0 - 99.5), -32768.0, 32767.0));
}

int32_t zoom_step_factor(int16_t percent)
{
    return int32_t(std::lround((1.0 + percent / 100.0) * 65536.0));
}

int16_t cursor_setting_for_kind(int16_t kind)
{
    return kind == 0 ? 0 : int16_t(kind + 1);
}

int16_t cursor_kind_for_setting(int16_t setting)
{
    return setting >= 2 ? int16_t(setting - 1) : 0;
}

bool volume_offered_for_swap(const TQZVolume& volume, bool root_writable)
{
    if (volume.readOnly || volume.cdRom || volume.remote || !root_writable)
        return false;
    return volume.totalBytes > kVolumeMinimumBytes || !volume.removable;
}

GeneralPageRecord general_page_record_from(const GeneralPrefs& prefs)
{
    GeneralPageRecord record;
    // A stored field without its ending shows its first 63 characters, what
    // storing it back can keep.
    for (int i = 0; i < 5; ++i)
        c_text_to_counted(prefs.*kGeneralTextFields[i], 63, record.text[i]);
    record.number[kGeneralNumberRecordingDays] = prefs.recording_keep_days;
    record.number[kGeneralNumberBrushSizeStep] = shown_brush_size_step(prefs.brush_size_step);
    record.number[kGeneralNumberZoomStep] = zoom_step_percent(prefs.zoom_step);
    for (int i = 0; i < 3; ++i)
        record.check[i] = (prefs.flags & kGeneralCheckFlagBits[i]) ? 1 : 0;
    record.check[3] = prefs.commit_without_asking ? 0 : 1;
    record.check[4] = prefs.brush_outline;
    record.unit = prefs.new_document_unit;
    uint8_t counted[256];
    std::memcpy(counted, prefs.swap_folder, sizeof counted);
    counted_to_c_text(counted, record.volume_name);
    record.cursor_setting = prefs.brush_cursor_kind;
    // The word's low byte is offset 68; the tile-budget bit is kept unpacked.
    record.option_bits = int16_t(prefs.option_bits | prefs.byte_69 << 8 |
                                 (prefs.smaller_tile_budget ? 0 : kOptionBitAllMemory));
    return record;
}

void general_page_record_to(const GeneralPageRecord& record, GeneralPrefs& prefs)
{
    prefs.version = kGeneralPrefsVersion;
    uint8_t flags = uint8_t(prefs.flags & kGeneralKeptFlagBits);
    for (int i = 0; i < 3; ++i)
        if (record.check[i])
            flags |= kGeneralCheckFlagBits[i];
    prefs.flags = flags;
    prefs.background_writing_off = 0; // bit 0x02 is among those storing clears
    prefs.brush_cursor_kind = record.cursor_setting;
    for (int i = 0; i < 5; ++i)
        counted_to_c_text(record.text[i], prefs.*kGeneralTextFields[i]);
    const uint16_t bits = uint16_t(record.option_bits);
    prefs.option_bits = uint8_t(bits & 0xFF & ~kOptionBitAllMemory);
    prefs.byte_69 = uint8_t(bits >> 8);
    prefs.smaller_tile_budget = (bits & kOptionBitAllMemory) ? 0 : 1;
    char volume[256];
    std::memcpy(volume, record.volume_name, sizeof volume);
    volume[255] = 0;
    c_text_to_counted(volume, sizeof volume, prefs.swap_folder);
    prefs.zoom_step = zoom_step_factor(record.number[kGeneralNumberZoomStep]);
    prefs.new_document_unit = record.unit;
    prefs.recording_keep_days = record.number[kGeneralNumberRecordingDays];
    prefs.commit_without_asking = record.check[3] ? 0 : 1;
    prefs.brush_size_step = float(record.number[kGeneralNumberBrushSizeStep]);
    prefs.brush_outline = record.check[4];
}

void preferences_load_general(GeneralPageRecord* record)
{
    if (record != nullptr)
        *record = general_page_record_from(general_prefs());
}

void preferences_store_general(const GeneralPageRecord* record)
{
    if (record == nullptr)
        return;
    GeneralPrefs& prefs = general_prefs();
    const uint8_t was_all_memory = prefs.smaller_tile_budget ? 0 : 1;
    general_page_record_to(*record, prefs);
    const int16_t bits = record->option_bits;
    mmx_available = (mmx_detected && (bits & kOptionBitSimd)) ? 1 : 0;
    g_mmx_available = mmx_available;
    OktSetOptionBits(0, 0, kFrameworkOption4096, (bits & kOptionBitFramework) ? kFrameworkOption4096 : 0);
    const uint8_t all_memory = (bits & kOptionBitAllMemory) ? 1 : 0;
    if (all_memory == was_all_memory)
        return;
    if (all_memory) {
        set_tile_slot_limit(tile_slot_max());
        return;
    }
    // Counted in 64 bits: a large machine's slot surplus passes 2^31 bytes.
    const int64_t surplus = int64_t(tile_slot_max() - tile_slot_base()) * kSlotAccountingSize;
    if (surplus > 0)
        (void)tile_cache_release(int32_t(std::min<int64_t>(surplus, INT32_MAX)));
    set_tile_slot_limit(tile_slot_base());
}
