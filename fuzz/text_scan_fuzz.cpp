// fuzz/text_scan_fuzz.cpp: the text scanners over the input as one
// NUL-terminated text. At each item every scanner is tried from the same
// place, with destination buffers of changing sizes; the cursor then moves on
// past the longest item recognised (or one character).
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "toolkit/text_scan.h"

namespace {

constexpr size_t kBufferSizes[] = {0, 1, 2, 8, kScanIdentifierMax, kScanIdentifierMax + 1, 200};

// Every scanner behind one signature; the buffer serves those that store text.
struct Scanner {
    const char* name;
    bool (*scan)(const char** cursor, char* buffer, size_t size, bool upper);
};

template <class T, bool (*Scan)(const char**, T*)> bool scan_value(const char** cursor, char*, size_t, bool)
{
    T value{};
    return Scan(cursor, &value);
}

bool identifier(const char** cursor, char* buffer, size_t size, bool upper)
{
    const bool found = scan_identifier(cursor, buffer, size, upper);
    if (found && size > 0)
        fuzz_check(std::strlen(buffer) <= std::min(size - 1, kScanIdentifierMax),
                   "an identifier fits its buffer and the limit");
    return found;
}

bool quoted(const char** cursor, char* buffer, size_t size, bool)
{
    const bool found = scan_quoted_string(cursor, buffer, size);
    fuzz_check(size == 0 || std::memchr(buffer, '\0', size) != nullptr, "a quoted string is terminated");
    return found;
}

bool hex_byte(const char** cursor, char*, size_t, bool)
{
    const char* const at = *cursor;
    uint8_t byte = 0;
    const bool found = scan_hex_byte(cursor, &byte);
    fuzz_check(!found || *cursor == at + 2, "scan_hex_byte takes two characters");
    return found;
}

constexpr Scanner kScanners[] = {
    {"scan_identifier", identifier},
    {"scan_quoted_string", quoted},
    {"scan_integer", scan_value<int32_t, scan_integer>},
    {"scan_short", scan_value<int16_t, scan_short>},
    {"scan_hex_byte", hex_byte},
    {"scan_fixed_decimal", scan_value<int32_t, scan_fixed_decimal>},
    {"scan_double", scan_value<double, scan_double>},
    {"scan_float", scan_value<float, scan_float>},
};

// Every scanner from `at`; returns the farthest place one of them reached.
// A scanner that refuses leaves the cursor where it was; one that accepts
// moves it forward within the text.
const char* scan_all(const char* at, const char* end, size_t step)
{
    const size_t size = kBufferSizes[step % std::size(kBufferSizes)];
    const FuzzBuffer buffer(size);
    const char* farthest = at;
    for (const Scanner& scanner : kScanners) {
        const char* cursor = at;
        const bool accepted = scanner.scan(&cursor, buffer.Get(), size, step % 2 == 1);
        fuzz_check(accepted ? cursor > at && cursor <= end : cursor == at, scanner.name);
        farthest = std::max(farthest, cursor);
    }
    const char* cursor = at;
    const bool cr = scan_to_line_end(&cursor);
    fuzz_check(cursor >= at && cursor <= end && cr == (*cursor == '\r') && (cr || cursor == end),
               "scan_to_line_end stops at a CR or the end");
    return farthest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_check(build_char_class_table(), "the class table can be built");
    // An exact copy with its terminator: reading past it is caught.
    const std::string copy(reinterpret_cast<const char*>(data), size);
    const auto text = std::make_unique<char[]>(size + 1);
    std::memcpy(text.get(), copy.c_str(), size + 1);
    const char* const end = text.get() + std::strlen(text.get());

    const char* at = text.get();
    for (size_t step = 0; *at != '\0'; ++step) {
        const char* skipped = at;
        scan_skip_blanks(&skipped);
        fuzz_check(skipped >= at && skipped <= end && char_class(uint8_t(*skipped)) != kCharClassBlank,
                   "scan_skip_blanks stops on a character that is not blank");
        at = skipped;
        if (*at == '\0')
            break;
        const char* next = scan_all(at, end, step);
        at = next > at ? next : at + 1;
    }
    return 0;
}
