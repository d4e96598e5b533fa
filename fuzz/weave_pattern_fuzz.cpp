// fuzz/weave_pattern_fuzz.cpp: weave pattern texts through getpat, over the
// thread alphabet, the default colour alphabet or an alphabet of the input's
// own (a weave's colour alphabet is stored with it). A result must stay
// within its 1,020 symbols, and the three stages run by hand must give the
// same symbols again, none of them a 0 byte that would cut the copy short.
//
// Input: one byte choosing the alphabet (bits 0 and 1: thread, colours, own),
// for its own alphabet the symbols up to a newline, then the pattern text
// (up to a 0 byte).
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "materials/weave_pattern.h"
#include "platform/okt_memory.h"

namespace {

std::string evaluate(const std::string& alphabet, const std::string& text, bool* ok)
{
    pat_reset();
    pat_set_alphabet(alphabet.c_str());
    char* result = getpat(text.c_str());
    *ok = result != nullptr;
    std::string symbols = result ? std::string(result) : std::string();
    OktDisposePtr(result);
    return symbols;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const char* end = reinterpret_cast<const char*>(data + size);
    std::string alphabet;
    switch (data[0] & 3) {
    case 0:
        alphabet = kPatThreadAlphabet;
        break;
    case 1:
        alphabet = kPatDefaultColorAlphabet;
        break;
    default: {
        const char* line_end = static_cast<const char*>(std::memchr(rest, '\n', size_t(end - rest)));
        if (!line_end)
            line_end = end;
        alphabet.assign(rest, line_end);
        alphabet = alphabet.c_str(); // up to its first 0, as the language reads it
        rest = line_end == end ? end : line_end + 1;
        break;
    }
    }
    std::string text(rest, end);
    text = text.c_str();

    bool ok = false;
    const std::string symbols = evaluate(alphabet, text, &ok);
    if (!ok)
        return 0;
    fuzz_check(symbols.size() <= size_t(kPatResultMax), "a result holds at most 1,020 symbols");
    pat_reset();
    pat_set_alphabet(alphabet.c_str());
    fuzz_check(pat_scan(text.c_str()), "an evaluated text scans again");
    const PatLangNode* root = bparse();
    PatText again;
    fuzz_check(root != nullptr && pat_eval(root, &again), "an evaluated text parses and evaluates again");
    fuzz_check(std::string(reinterpret_cast<const char*>(again.bytes), size_t(again.length)) == symbols,
               "the stages give the symbols getpat handed back, with no 0 among them");
    std::vector<uint8_t> positions(symbols.begin(), symbols.end());
    pat_to_positions(positions.data(), int32_t(positions.size()));
    return 0;
}
