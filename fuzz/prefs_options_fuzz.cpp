// fuzz/prefs_options_fuzz.cpp: the palette options ('PSTS') of the
// preferences file and the general page's working copy of the stored
// general preferences.
//
// Input: byte 0 picks what is read (even: 'PSTS', odd: the general page);
// for 'PSTS', the next word is the resource's id and the rest its data, the
// one resource of the preferences file: what the loader takes must be the
// first ten bytes (the defaults when fewer), and the saver leaves one 'PSTS'
// named "PSTS" holding them, which reads back the same. For the general
// page, the rest (cut or zero-padded to 674 bytes) is a stored 'PTRP' 2: the
// page's copy of it, stored back, must change no byte the page does not
// edit, end every text within its field, and read back as the same copy.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/okt_resources.h"
#include "shell/app_startup.h"
#include "shell/general_prefs.h"
#include "shell/general_prefs_page.h"
#include "shell/prefs_options.h"

namespace {

void check_prefs_options(FuzzInput& in)
{
    const int16_t id = int16_t(in.Word());
    FuzzResFile file(kPrefsOptionsType, id, in.Rest(), in.RestSize(), kOktResReadWrite);
    prefs_file_refnum = file.Ref();
    PrefsOptions loaded;
    prefs_load_psts(&loaded);
    PrefsOptions expected;
    if (in.RestSize() >= size_t(kPrefsOptionsBytes))
        fuzz_check(decode_prefs_options({in.Rest(), in.RestSize()}, &expected), "ten bytes or more decode");
    fuzz_check(loaded == expected, "the options are the first ten bytes, or the defaults");
    fuzz_check(prefs_save_psts(&loaded), "the options are saved");
    file.Reopen();
    prefs_file_refnum = file.Ref();
    OktUseResFile(file.Ref());
    fuzz_check(OktCount1Resources(kPrefsOptionsType) == 1, "one 'PSTS' is left");
    OktHandle h = OktGet1IndResource(kPrefsOptionsType, 1);
    fuzz_check(h != nullptr && OktSizeResource(h) == kPrefsOptionsBytes, "it holds ten bytes");
    uint8_t name[256] = {};
    OktGetResInfo(h, nullptr, nullptr, name);
    fuzz_check(name[0] == 4 && std::memcmp(name + 1, "PSTS", 4) == 0, "it is named PSTS");
    uint8_t bytes[kPrefsOptionsBytes];
    encode_prefs_options(loaded, bytes);
    fuzz_check(std::memcmp(*h, bytes, sizeof bytes) == 0, "it holds the options");
    OktReleaseResource(h);
    PrefsOptions again;
    prefs_load_psts(&again);
    fuzz_check(again == loaded, "the saved options read back the same");
    prefs_file_refnum = -1;
}

// Offsets the general page writes: the version and flags bytes, the cursor
// setting, the five texts, the option-bits word, the volume name, the zoom
// step, unit, recording days, the commit byte, the brush-size step and the
// brush-outline byte.
bool page_writes(size_t offset)
{
    struct Span {
        size_t from, to;
    };
    constexpr Span kSpans[] = {{0, 4},     {4, 68},    {68, 70},   {132, 388}, {388, 644},
                               {644, 652}, {652, 653}, {655, 659}, {659, 660}};
    for (const Span& s : kSpans)
        if (offset >= s.from && offset < s.to)
            return true;
    return false;
}

void check_general_page(FuzzInput& in)
{
    std::vector<uint8_t> stored(kGeneralPrefsSize, 0);
    std::memcpy(stored.data(), in.Rest(), std::min<size_t>(in.RestSize(), stored.size()));
    GeneralPrefs prefs = decode_general_prefs(stored.data());
    const GeneralPageRecord record = general_page_record_from(prefs);
    for (const uint8_t(&text)[256] : record.text)
        fuzz_check(text[0] <= 63, "a text from a 64-byte field holds at most 63 characters");
    fuzz_check(std::memchr(record.volume_name, 0, sizeof record.volume_name) != nullptr,
               "the volume name ends");
    general_page_record_to(record, prefs);
    std::vector<uint8_t> written(kGeneralPrefsSize);
    encode_general_prefs(prefs, written.data());
    for (size_t i = 0; i < written.size(); ++i)
        if (!page_writes(i))
            fuzz_check(written[i] == stored[i], "a byte the page does not edit is kept");
    for (size_t field : {size_t(4), size_t(388), size_t(452), size_t(516), size_t(580)})
        fuzz_check(std::memchr(written.data() + field, 0, 64) != nullptr,
                   "a stored text ends within its field");
    fuzz_check(written[0] == kGeneralPrefsVersion, "the version becomes 9");
    fuzz_check((written[1] & ~0x79) == 0, "storing clears the flag bits the page does not keep");
    const GeneralPageRecord again = general_page_record_from(decode_general_prefs(written.data()));
    fuzz_check(std::memcmp(again.text, record.text, sizeof record.text) == 0 &&
                   std::memcmp(again.check, record.check, sizeof record.check) == 0 &&
                   again.unit == record.unit && again.cursor_setting == record.cursor_setting &&
                   again.option_bits == record.option_bits &&
                   std::strcmp(again.volume_name, record.volume_name) == 0 &&
                   again.number[kGeneralNumberRecordingDays] == record.number[kGeneralNumberRecordingDays],
               "the stored copy reads back the same");
    const int16_t zoom = record.number[kGeneralNumberZoomStep];
    fuzz_check(zoom < 0 || zoom == 32767 || again.number[kGeneralNumberZoomStep] == zoom,
               "a zoom step the page can show reads back the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    if (in.Byte() % 2 == 0)
        check_prefs_options(in);
    else
        check_general_page(in);
    return 0;
}
