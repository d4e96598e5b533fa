// fuzz/palette_locations_fuzz.cpp: the saved palette locations as start-up
// and the layouts read them: a 'PLOC' or 'PLYT' record of the preferences
// file.
//
// A record the reader accepts must be exactly 34 + 420 x its count bytes of
// version 6, palette_state_ok must agree with the reader, and writing it
// back and reading that again must give the same bytes. The record is then
// kept as start-up keeps it, its queries answered, and applied the way a
// chosen layout is; a rejected one must be gone from the file afterwards.
//
// Input: byte 0 picks the kind (even: 'PLOC' through the start-up's read,
// odd: 'PLYT' through applying a layout); the rest is the resource's data,
// stored as id 10002 of a file of its own that is the preferences file for
// the run.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "palettes/palette_locations.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/app_startup.h"
#include "shell/window_object.h"

namespace {

constexpr int16_t kRecordId = 10002;

bool check_record(const uint8_t* data, size_t size)
{
    PaletteLocations record;
    const bool accepted = decode_palette_locations(data, size, &record);
    OktHandle handle = OktNewHandle(int32_t(size));
    if (handle != nullptr) {
        if (size != 0)
            std::memcpy(*handle, data, size);
        fuzz_check(palette_state_ok(handle) == accepted, "palette_state_ok agrees with the reader");
        OktDisposeHandle(handle);
    }
    if (!accepted)
        return false;
    fuzz_check(size == kLocationsHeaderSize + kPaletteEntrySize * record.header.count,
               "an accepted record is 34 + 420 x count bytes");
    fuzz_check(record.header.version == kPaletteLocationsVersion, "an accepted record is version 6");
    const std::vector<uint8_t> written = encode_palette_locations(record);
    fuzz_check(written.size() == size, "a record writes back at its size");
    PaletteLocations again;
    fuzz_check(decode_palette_locations(written.data(), written.size(), &again), "a written record reads");
    fuzz_check(encode_palette_locations(again) == written, "a written record round-trips byte for byte");
    for (const PaletteLocationEntry& entry : record.entries)
        fuzz_check(palette_card_row_count(entry) <= kPaletteCardRowSlots, "card rows stop after 40");
    return true;
}

void check_kept(int16_t id, bool accepted)
{
    fuzz_check(load_saved_palette_locations(id) == accepted, "start-up keeps exactly the accepted records");
    uint8_t header[kLocationsHeaderSize];
    uint8_t entry[kPaletteEntrySize];
    OktRect rect{};
    bool shown = false;
    fuzz_check(saved_locations_header(header) == accepted, "a kept record has a header");
    (void)saved_palette_entry(1, entry);
    (void)saved_palette_position(6, &rect);
    (void)get_palette_state_rect(&rect);
    (void)get_saved_palette_state(&rect, &shown);
    (void)get_palette_state_value(&rect);
    free_saved_palette_locations();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (window_object_list.next == nullptr)
        window_object_list_init();
    const bool layout = (data[0] & 1) != 0;
    const uint32_t type = layout ? kPaletteLayoutType : kPaletteLocationsType;
    const bool accepted = check_record(data + 1, size - 1);
    FuzzResFile file(type, kRecordId, data + 1, size - 1, kOktResReadWrite);
    prefs_file_refnum = file.Ref();
    if (layout)
        fuzz_check(get_app_resource(type, kRecordId), "a stored layout is applied");
    else
        check_kept(kRecordId, accepted);
    bool found = false;
    (void)file.Stored(type, kRecordId, &found);
    fuzz_check(found == accepted, "a rejected record is removed, an accepted one kept");
    prefs_file_refnum = -1;
    return 0;
}
