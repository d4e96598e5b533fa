// fuzz/rescomp_source_fuzz.cpp: the resource compiler's parser over the input
// as a source text. A refused source leaves the model alone and names a line
// of the text; an accepted one writes into a resource file that reads back
// the same, with every string and pattern list counted right and every
// cursor the size of one.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "platform/okt_resfile.h"
#include "tools/rescomp/rescomp_source.h"

namespace {

constexpr uint32_t kStringList = 0x53545223;  // 'STR#'
constexpr uint32_t kPatternList = 0x50415423; // 'PAT#'
constexpr uint32_t kCursor = 0x43555253;      // 'CURS'
const std::string kFileName = "fuzz.rtext";

// A list's count, then exactly that many counted strings.
bool is_string_list(const std::vector<uint8_t>& data)
{
    if (data.size() < 2)
        return false;
    const size_t count = size_t(data[0]) << 8 | data[1];
    size_t at = 2;
    for (size_t i = 0; i < count && at < data.size(); ++i)
        at += 1 + size_t(data[at]);
    return at == data.size();
}

void check_error(const std::string& text, const std::string& error)
{
    const std::string prefix = kFileName + ":";
    fuzz_check(error.compare(0, prefix.size(), prefix) == 0, "an error begins with the file's name");
    const size_t colon = error.find(':', prefix.size());
    const std::string digits = error.substr(prefix.size(), colon - prefix.size());
    fuzz_check(colon != std::string::npos && !digits.empty() && digits.size() < 10 &&
                   std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }),
               "an error names a line");
    const long line = std::stol(digits);
    const long lines = long(std::count(text.begin(), text.end(), '\n')) + 1;
    fuzz_check(line >= 1 && line <= lines, "an error's line is a line of the text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    OktResFileModel model;
    model.file_ref = 0x1234; // a mark that a refused source must leave
    std::string error;
    if (!compile_resource_source(text, kFileName, model, error)) {
        fuzz_check(model.file_ref == 0x1234 && model.items.empty(), "a refused source leaves the model");
        check_error(text, error);
        return 0;
    }
    for (const OktResItem& item : model.items) {
        if (item.type == kStringList)
            fuzz_check(is_string_list(item.data), "a 'STR#' resource counts its strings");
        if (item.type == kPatternList)
            fuzz_check(item.data.size() >= 2 &&
                           item.data.size() == 2 + 8 * (size_t(item.data[0]) << 8 | item.data[1]),
                       "a 'PAT#' resource counts its patterns");
        if (item.type == kCursor)
            fuzz_check(item.data.size() == 68, "a 'CURS' resource is 68 bytes");
    }
    fuzz_check_round_trip(model);
    return 0;
}
