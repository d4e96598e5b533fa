// fuzz/wind_direction_text_fuzz.cpp: the wind direction indicator's text,
// whose format comes from the localized resource library and is handed to
// printf only when it reads exactly one whole number. Whatever the format,
// the text is never empty and fits a counted string.
//
// Input: a word of degrees, then the format's bytes (at most 255).
#include <algorithm>
#include <vector>

#include "brush/media_options.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const int32_t degrees = int32_t(in.Word() % 360);
    const size_t length = std::min<size_t>(in.RestSize(), 255);
    std::vector<uint8_t> format{uint8_t(length)};
    format.insert(format.end(), in.Rest(), in.Rest() + length);
    const std::string text = wind_direction_text(degrees, format.data());
    fuzz_check(!text.empty(), "the text is never empty");
    fuzz_check(text.size() <= 255, "the text fits a counted string");
    return 0;
}
