// tests/color/kromble_test_formula.h: formulas written as token lists for
// the Kromble tests, owning their tokens.
#pragma once
#include <cstring>
#include <initializer_list>
#include <string>

#include "color/kromble_code.h"

namespace kromble_test {

struct TokenSpec {
    int16_t code;
    int16_t value = 0;
    const char* name = "";
};

// A token list built from specs; the tokens are freed with it.
class TestFormula {
  public:
    TestFormula() { list_init(&head_); }
    TestFormula(std::initializer_list<TokenSpec> specs) : TestFormula()
    {
        for (const TokenSpec& spec : specs)
            add(spec);
    }
    ~TestFormula() { kromble_free_tokens(&head_); }
    TestFormula(const TestFormula&) = delete;
    TestFormula& operator=(const TestFormula&) = delete;

    void add(const TokenSpec& spec)
    {
        uint8_t name[256];
        const size_t length = std::strlen(spec.name);
        name[0] = uint8_t(length);
        std::memcpy(name + 1, spec.name, length);
        kromble_append_token(&head_, kromble_new_token(spec.code, spec.value, name, 0));
    }
    CircularList* list() { return &head_; }

  private:
    CircularList head_;
};

// Shorthands of the tokens the tests use most.
inline TokenSpec var(const char* name)
{
    return {kKrombleVariableToken, 0, name};
}
inline TokenSpec num(int16_t value)
{
    return {kKrombleNumberToken, value, "n"};
}
constexpr TokenSpec kRed{16}, kGreen{17}, kBlue{18};
constexpr TokenSpec kRedB{30};
constexpr TokenSpec kAssign{kKrombleAssignment}, kPlus{kKrombleAddition}, kMinus{kKrombleSubtraction};
constexpr TokenSpec kTimes{kKrombleMultiplication}, kAddTo{kKrombleAddTo};
constexpr TokenSpec kOpen{kKrombleOpenParenthesis}, kClose{kKrombleCloseParenthesis};
constexpr TokenSpec kComma{kKrombleArgumentSeparator}, kSemicolon{kKrombleStatementSeparator};
constexpr TokenSpec kEnd{kKrombleEnd};

} // namespace kromble_test
