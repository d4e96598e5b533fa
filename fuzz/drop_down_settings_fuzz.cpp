// fuzz/drop_down_settings_fuzz.cpp: the stored list geometry of a selector
// ('DDSS'), as the preferences file hands it over.
//
// A record the reader takes must hold a view mode of 1 to 3 and a list
// rectangle with room in it; writing what was read gives back the input
// byte for byte (bar the two reserved bytes, always written as 0), and
// reading that again gives the same settings. A refused record leaves the
// settings as they were.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "palettes/drop_down_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DropDownSettings before{kViewModeVariants, OktRect{1, 2, 3, 4}};
    DropDownSettings read = before;
    const auto length = int32_t(size > 0x7FFFFFFF ? 0x7FFFFFFF : size);
    if (!decode_drop_down_settings(data, length, &read)) {
        fuzz_check(read == before, "a refused record changed the settings");
        return 0;
    }
    fuzz_check(size == size_t(kDropDownSettingsSize), "a record of another length was taken");
    fuzz_check(read.view_mode >= kViewModeList && read.view_mode <= kViewModeVariants, "mode out of range");
    fuzz_check(read.list.bottom > read.list.top && read.list.right > read.list.left, "empty list taken");

    uint8_t written[kDropDownSettingsSize] = {};
    encode_drop_down_settings(read, written);
    uint8_t expected[kDropDownSettingsSize] = {};
    std::memcpy(expected, data, sizeof expected);
    expected[2] = expected[3] = 0;
    fuzz_check(std::memcmp(written, expected, sizeof expected) == 0, "written bytes differ from the record");

    DropDownSettings again;
    fuzz_check(decode_drop_down_settings(written, kDropDownSettingsSize, &again) && again == read,
               "the written record reads back differently");
    return 0;
}
