// tests/toolkit/string_test_support.h: small helpers shared by the string tests.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "toolkit/mb_chars.h"

// A full-form counted string holding text.
inline std::array<uint8_t, 256> counted(const std::string& text)
{
    std::array<uint8_t, 256> out{};
    out[0] = uint8_t(text.size());
    std::memcpy(out.data() + 1, text.data(), text.size());
    return out;
}

// The characters of a counted string.
inline std::string counted_text(const uint8_t* p)
{
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Runs a scope as if the system's default language were (or were not)
// Japanese, by setting the cached flag the character helpers read.
class JapaneseSystemScope {
  public:
    explicit JapaneseSystemScope(bool japanese) : saved_(g_isJapanese) { g_isJapanese = japanese ? 1 : 0; }
    ~JapaneseSystemScope() { g_isJapanese = saved_; }
    JapaneseSystemScope(const JapaneseSystemScope&) = delete;
    JapaneseSystemScope& operator=(const JapaneseSystemScope&) = delete;

  private:
    int8_t saved_;
};
