// fuzz/old_color_set_fuzz.cpp: the converter of an older colour set's
// swatch resource ('ARPL'). Data under 224 bytes is skipped; otherwise the
// text it makes reads as a set of 14 swatches in the converter's geometry,
// and the output name stays one short plain name.
//
// Input: a byte giving the resource name's length, that many name bytes,
// then the resource's data.
#include <algorithm>
#include <string>

#include "color/color_set_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    uint8_t name[256];
    name[0] = uint8_t(std::min<size_t>(input.Byte(), input.RestSize()));
    for (size_t i = 1; i <= name[0]; ++i)
        name[i] = input.Byte();
    const std::string file = old_color_set_file_name(name);
    fuzz_check(file.size() <= 12 && file.ends_with(".PCS"), "at most 8 characters, then .PCS");
    fuzz_check(file.find_first_of("/\\: ") == std::string::npos, "the name has no separator or blank");
    fuzz_check(file.find('.') == file.size() - 4, "the only dot is the extension's");

    std::string text;
    const bool made = old_color_set_text(input.Rest(), input.RestSize(), &text);
    fuzz_check(made == (input.RestSize() >= kOldColorSetBytes), "exactly the short data is skipped");
    if (!made)
        return 0;
    const ColorSetParseResult parsed = parse_color_set_text(text.data(), text.size());
    fuzz_check(parsed.error == ColorSetParseError::None, "the converted text reads");
    fuzz_check(parsed.count == 14, "fourteen swatches");
    fuzz_check(parsed.geometry == ColorSetGeometry{5, 3, 22, 19, 0, 5}, "the converter's geometry");
    ColorSet set;
    set.entries = parsed.entries;
    set.count = parsed.count;
    color_set_free(set);
    return 0;
}
