// fuzz/text_lines_fuzz.cpp: the whole-file text loader and its line reader
// over a file made of the input. Every line delivered must be the file's next
// line (cut to the destination), runs of line ends are skipped, and rewinding
// starts over.
//
// Input: a byte choosing the destination size, then the file's bytes.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "toolkit/text_file.h"

namespace {

constexpr size_t kSizes[] = {0, 1, 2, 8, 255, 256, 4096};

bool is_line_end(uint8_t c)
{
    return c == '\r' || c == '\n';
}

// Reads every line, checking each against the text at the expected place.
void read_lines(const uint8_t* text, size_t length, size_t size)
{
    const FuzzBuffer destination(size);
    size_t at = 0;
    while (text_lines_next(destination.Get(), size) == 0) {
        fuzz_check(at < length, "a line is delivered only before the end");
        size_t lineEnd = at;
        while (lineEnd < length && !is_line_end(text[lineEnd]))
            ++lineEnd;
        if (size > 0) {
            const size_t kept = std::min(lineEnd - at, size - 1);
            fuzz_check(std::memcmp(destination.Get(), text + at, kept) == 0 &&
                           destination.Get()[kept] == '\0',
                       "a line is the text up to its line end, cut to the destination");
        }
        at = lineEnd;
        while (at < length && is_line_end(text[at]))
            ++at;
    }
    fuzz_check(at == length, "the reader ends only at the end of the text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const size_t destinationSize = kSizes[input.Byte() % std::size(kSizes)];
    const FuzzFile file(input.Rest(), input.RestSize());
    uint8_t name[256];
    std::memcpy(name, file.Name(), size_t(file.Name()[0]) + 1);
    int16_t volume = 0;
    int32_t dirID = 0;
    fuzz_check(load_text_file(name, &volume, &dirID, nullptr) == kTextLoaded, "the text file loads");
    read_lines(input.Rest(), input.RestSize(), destinationSize);
    text_lines_rewind();
    read_lines(input.Rest(), input.RestSize(), destinationSize);
    text_lines_free();
    fuzz_check(text_lines_next(nullptr, 0) == 1, "a freed text has no lines");
    return 0;
}
