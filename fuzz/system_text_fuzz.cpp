// fuzz/system_text_fuzz.cpp: text passed between the system character set
// and UTF-8, as clipboard text is. Read as UTF-8 from another program, the
// input gives one system byte per character or malformed byte, never a NUL,
// and an exact conversion comes back to the same UTF-8. Read as system text,
// it gives one to three UTF-8 bytes a byte, unless it holds one of the
// undefined bytes, and comes back byte for byte.
//
// Input: text, taken both ways.
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/plat_codepage.h"

namespace {

constexpr uint8_t kUndefinedBytes[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

bool is_undefined(uint8_t byte)
{
    for (uint8_t b : kUndefinedBytes)
        if (b == byte)
            return true;
    return false;
}

void from_utf8(std::string_view text)
{
    bool exact = false;
    const std::string system = plat_utf8_to_system(text, &exact);
    fuzz_check(system.size() <= text.size() && system.size() * 4 >= text.size(),
               "one system byte for one to four UTF-8 bytes");
    fuzz_check(system.find('\0') == std::string::npos, "no NUL reaches system text");
    if (!exact)
        return;
    std::string back;
    fuzz_check(plat_system_to_utf8(system.data(), system.size(), &back) && back == text,
               "an exact conversion comes back to the same UTF-8");
}

void from_system(std::string_view text)
{
    bool undefined = false;
    for (char c : text)
        undefined = undefined || is_undefined(uint8_t(c));
    std::string utf8 = "unchanged";
    const bool converted = plat_system_to_utf8(text.data(), text.size(), &utf8);
    fuzz_check(converted != undefined, "system text converts unless it holds an undefined byte");
    if (!converted) {
        fuzz_check(utf8 == "unchanged", "a refused conversion leaves its output alone");
        return;
    }
    fuzz_check(utf8.size() >= text.size() && utf8.size() <= 3 * text.size(),
               "one to three UTF-8 bytes for a system byte");
    bool exact = false;
    const std::string back = plat_utf8_to_system(utf8, &exact);
    const bool has_nul = text.find('\0') != std::string_view::npos;
    fuzz_check(exact != has_nul, "converted system text comes back exactly unless it holds a NUL");
    if (exact)
        fuzz_check(back == text, "system text comes back byte for byte");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    from_utf8(text);
    from_system(text);
    return 0;
}
