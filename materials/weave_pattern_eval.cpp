// materials/weave_pattern_eval.cpp: the evaluator of the weave pattern
// language, its fifteen operators and the walks of its ranges.
#include "materials/weave_pattern.h"

#include <algorithm>

#include "materials/weave_pattern_internal.h"

namespace {

// The remainder in 0 .. divisor - 1, for a positive divisor.
int64_t pat_mod(int64_t value, int64_t divisor)
{
    // C++ gives the remainder the sign of the dividend: -1 % 4 is -1, which becomes 3 here.
    const int64_t r = value % divisor;
    return r < 0 ? r + divisor : r;
}

// A decimal number at the start of a symbol text: an optional "-" and at
// least one digit; `whole` also wants nothing after the digits. Magnitudes
// past every count the operators take are held at a bound.
bool pat_number(const PatText& t, bool whole, int64_t* out)
{
    int32_t i = 0;
    const bool negative = t.length > 0 && t.bytes[0] == '-';
    if (negative)
        ++i;
    const int32_t first_digit = i;
    int64_t value = 0;
    // The bound is applied after every digit, so the multiplication by 10 cannot overflow however
    // long the number is. The digits are still consumed, which keeps the `whole` test below
    // correct.
    for (; i < t.length && t.bytes[i] >= '0' && t.bytes[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (t.bytes[i] - '0'), 1'000'000'000);
    // A lone "-" has no digit and fails. "3x" gives 3, unless `whole` is set.
    if (i == first_digit || (whole && i != t.length))
        return false;
    *out = negative ? -value : value;
    return true;
}

// Latches a rejection met while writing: the text gives no result.
bool pat_reject(PatOut* out, int16_t error)
{
    pat_report(error);
    out->failed = true;
    return false;
}

// False, with `error` reported, once the result holds `limit` symbols.
bool pat_below(const PatOut& out, int32_t limit, int16_t error)
{
    // Unlike pat_reject, this leaves `failed` alone: the caller stops writing and the shortened
    // text stays a valid result.
    if (out.length < limit)
        return true;
    pat_report(error);
    return false;
}

bool pat_copy(PatOut* out, const PatText& t)
{
    for (int32_t i = 0; i < t.length; ++i)
        if (!pat_put(out, t.bytes[i]))
            return false;
    return true;
}

int pat_block_count(uint8_t symbol)
{
    // A count symbol "1" to "9" is its own value, "0" means 10, and an escape gives 0 to 127.
    // Everything else is -1, no count.
    if (symbol >= kPatEscapeBase)
        return symbol - kPatEscapeBase;
    if (symbol >= '1' && symbol <= '9')
        return symbol - '0';
    return symbol == '0' ? 10 : -1;
}

void pat_block(PatOut* out, const PatText& l, const PatText& r)
{
    // All counts are checked before the first symbol is written, including those the length limit
    // would keep from being used.
    for (int32_t i = 0; i < r.length; ++i)
        if (pat_block_count(r.bytes[i]) < 0) {
            pat_reject(out, kPatErrBlockCount);
            return;
        }
    if (l.length == 0 || r.length == 0) {
        pat_reject(out, kPatErrBlockCount);
        return;
    }
    // The shorter operand is reused cyclically until the longer one is through: "12" with counts
    // "321" gives "111221".
    const int32_t k_end = std::max(l.length, r.length);
    for (int32_t k = 0; k < k_end; ++k)
        for (int c = pat_block_count(r.bytes[k % r.length]); c > 0; --c)
            if (!pat_below(*out, kPatBlockMax, kPatErrBlockLong) || !pat_put(out, l.bytes[k % l.length]))
                return;
}

void pat_template(PatOut* out, const PatText& l, const PatText& r)
{
    for (int32_t i = 0; i < l.length; ++i)
        for (int32_t j = 0; j < r.length; ++j) {
            if (!pat_below(*out, kPatResultMax, kPatErrTemplateLong))
                return;
            // Each symbol of L shifts the whole of R, position 1 being no shift: "13" with "12"
            // gives "1234". Sums from 9 up lose one cycle, so 3 and 7 give 9, then 1. Two symbols
            // at position 0 give -1 and are rejected.
            int p = pat_position(l.bytes[i]) + pat_position(r.bytes[j]) - 1;
            if (p >= kPatCycleFirst + kPatCycleLength)
                p -= kPatCycleLength;
            if (p < 0 || p >= pat_alphabet_length()) {
                pat_reject(out, kPatErrTemplateLong);
                return;
            }
            if (!pat_put(out, pat_symbol(p)))
                return;
        }
}

void pat_repeat(PatOut* out, const PatText& l, const PatText& r)
{
    int64_t count = 0;
    // The whole operand must be a number here, while extend and rotate accept one followed by
    // other symbols.
    if (!pat_number(r, true, &count)) {
        pat_reject(out, kPatErrRepeatNumber);
        return;
    }
    if (count < 1 || count > kPatRepeatMax) {
        pat_reject(out, kPatErrRepeatRange);
        return;
    }
    for (int64_t n = 0; n < count; ++n)
        for (int32_t i = 0; i < l.length; ++i)
            if (!pat_below(*out, kPatResultMax, kPatErrRepeatLong) || !pat_put(out, l.bytes[i]))
                return;
}

void pat_palindrome(PatOut* out, const PatText& l)
{
    if (!pat_copy(out, l) || l.length <= 2)
        return;
    // Neither end is written twice, so the text can be repeated without doubled symbols: "1234"
    // becomes "123432". Texts of one or two symbols stay as they are.
    for (int32_t i = l.length - 2; i >= 1; --i)
        if (!pat_below(*out, kPatResultMax, kPatErrPalindromeLong) || !pat_put(out, l.bytes[i]))
            return;
}

uint8_t pat_last(const PatOut& out)
{
    // `out` must hold at least one symbol; the callers reject empty operands and write a symbol
    // first.
    return out.bytes[out.length - 1];
}

// Steps before it tests, so `from` itself is not written, and equal ends walk a full cycle. Up
// from 6 to 2 writes 7, 8, 1, 2; with one prime the first 2 is passed and the walk goes round once
// more.
bool pat_walk(PatOut* out, uint8_t from, uint8_t to, int primes, bool up)
{
    const int16_t error = up ? kPatErrWalkUpLong : kPatErrWalkDownLong;
    const int target = pat_position(to);
    const int cycle_end = kPatCycleFirst + kPatCycleLength;
    int x = pat_position(from);
    for (;;) {
        x = up ? (x + 1 == cycle_end ? kPatCycleFirst : x + 1)
               : (x - 1 == kPatCycleFirst - 1 ? cycle_end - 1 : x - 1);
        // Together with the length limit this ends every walk. Up from 1 to a symbol at position
        // 11 circles through 1 to 8 without meeting it, until the result is full and is cut with
        // the error.
        if (x < 0 || x >= pat_alphabet_length())
            return pat_reject(out, error);
        if (x == target && primes == 0)
            return pat_below(*out, kPatResultMax, error) && pat_put(out, to);
        if (x == target)
            --primes;
        if (!pat_below(*out, kPatResultMax, error) || !pat_put(out, pat_symbol(x)))
            return false;
    }
}

// upto and downto: L, the walk from its last symbol to R's first, and the
// rest of R when it still fits.
void pat_range(PatOut* out, const PatText& l, const PatText& r, int primes, bool up)
{
    const int16_t error = up ? kPatErrWalkUpLong : kPatErrWalkDownLong;
    if (l.length == 0 || r.length == 0) {
        pat_reject(out, error);
        return;
    }
    // For "12" upto "56" the walk starts at 2 and adds 3, 4, 5; the 5 is R's first symbol, so only
    // the 6 remains to be copied.
    if (!pat_copy(out, l) || !pat_walk(out, pat_last(*out), r.bytes[0], primes, up))
        return;
    // The rest of R is joined whole or not at all. With 1,000 symbols written, an R of 19 is
    // joined; one of 20 is left out and the error reported.
    if (out->length + r.length > kPatResultMax - 1) {
        pat_report(error);
        return;
    }
    pat_copy(out, PatText{r.bytes + 1, r.length - 1});
}

// downup (first_up false) and updown: turning points taken from L and R in
// turn, joined by walks.
void pat_zigzag(PatOut* out, const PatText& l, const PatText& r, int primes, bool first_up)
{
    if (l.length == 0 || r.length == 0) {
        pat_reject(out, first_up ? kPatErrWalkUpLong : kPatErrWalkDownLong);
        return;
    }
    if (!pat_put(out, l.bytes[0]))
        return;
    const int32_t k_end = std::max(l.length, r.length);
    for (int32_t k = 0; k < k_end; ++k) {
        if (!pat_walk(out, pat_last(*out), r.bytes[k % r.length], primes, first_up))
            return;
        // There is no walk back after the last turn, so an uncut text ends on a symbol of R.
        // Updown of "13" and "5" rises from 1 to 5, falls to 3 and rises to 5: "123454345".
        if (k != k_end - 1 && !pat_walk(out, pat_last(*out), l.bytes[(k + 1) % l.length], primes, !first_up))
            return;
    }
}

void pat_concat(PatOut* out, const PatText& l, const PatText& r)
{
    // A result never holds more than 1,020 symbols: the rest is left out.
    const int32_t right = std::min(r.length, std::max(0, kPatResultMax - l.length));
    // Leaving out the end of R reports no error.
    if (pat_copy(out, l))
        pat_copy(out, PatText{r.bytes, right});
}

void pat_interleave(PatOut* out, const PatText& l, const PatText& r)
{
    if (l.length == 0 || r.length == 0) {
        pat_reject(out, kPatErrInterleaveLong);
        return;
    }
    // "123" and "AB" give "1A2B3A". Symbols are written in pairs and 1,020 is even, so one limit
    // test covers both.
    const int32_t k_end = std::max(l.length, r.length);
    for (int32_t k = 0; k < k_end; ++k)
        if (!pat_below(*out, kPatResultMax, kPatErrInterleaveLong) || !pat_put(out, l.bytes[k % l.length]) ||
            !pat_put(out, r.bytes[k % r.length]))
            return;
}

void pat_permute(PatOut* out, const PatText& l, const PatText& r)
{
    if (l.length == 0 || r.length == 0) {
        pat_reject(out, kPatErrCount);
        return;
    }
    for (int32_t i = 0; i < l.length; ++i) {
        // R holds 1-based places within successive blocks of its own length: "5678" with "21"
        // gives "6587". Places past the end of L wrap round to its start; position 0 in the first
        // block gives -1 and is rejected.
        const int64_t at = i - i % r.length + pat_position(r.bytes[i % r.length]) - 1;
        if (at < 0) {
            pat_reject(out, kPatErrCount);
            return;
        }
        if (!pat_put(out, l.bytes[at % l.length]))
            return;
    }
}

void pat_extend(PatOut* out, const PatText& l, const PatText& r)
{
    int64_t count = 0;
    // An empty L has nothing to repeat and would make the remainder below divide by zero.
    // Otherwise "123" extended to 7 gives "1231231".
    if (!pat_number(r, false, &count) || count < 1 || count > kPatExtendMax || l.length == 0) {
        pat_reject(out, kPatErrCount);
        return;
    }
    // Counts 1,021 to 1,023 stop at 1,020 symbols like every other result.
    const int64_t n = std::min<int64_t>(count, kPatResultMax);
    for (int64_t i = 0; i < n; ++i)
        if (!pat_put(out, l.bytes[i % l.length]))
            return;
}

void pat_pbox(PatOut* out, const PatText& l, const PatText& r)
{
    for (int32_t i = 0; i < l.length; ++i) {
        const int p = pat_position(l.bytes[i]);
        // Symbols of L pick from R by 1-based position, so "312" with "ABC" gives "CAB". Position
        // 0 picks nothing and is rejected, like a place past R's end.
        if (p == 0 || p > r.length) {
            pat_reject(out, kPatErrCount);
            return;
        }
        if (!pat_put(out, r.bytes[p - 1]))
            return;
    }
}

void pat_reverse(PatOut* out, const PatText& l)
{
    for (int32_t i = l.length - 1; i >= 0; --i)
        if (!pat_below(*out, kPatResultMax, kPatErrReverseLong) || !pat_put(out, l.bytes[i]))
            return;
}

void pat_rotate(PatOut* out, const PatText& l, const PatText& r)
{
    int64_t s = 0;
    if (!pat_number(r, false, &s) || l.length == 0) {
        pat_reject(out, kPatErrCount);
        return;
    }
    // A positive number turns the text to the right, a negative one to the left: "1234" by 1 gives
    // "4123", by -1 "2341". pat_mod keeps the index in range for both.
    for (int32_t i = 0; i < l.length; ++i)
        if (!pat_below(*out, kPatResultMax, kPatErrRotateLong) ||
            !pat_put(out, l.bytes[pat_mod(i - s, l.length)]))
            return;
}

void pat_apply(PatOut* out, const PatLangNode* node, const PatText& l, const PatText& r)
{
    switch (node->op) {
    case kPatOpBlock:
        return pat_block(out, l, r);
    case kPatOpTemplate:
        return pat_template(out, l, r);
    case kPatOpRepeat:
        return pat_repeat(out, l, r);
    case kPatOpPalindrome:
        return pat_palindrome(out, l);
    case kPatOpUpto:
        return pat_range(out, l, r, node->primes, true);
    case kPatOpDownto:
        return pat_range(out, l, r, node->primes, false);
    case kPatOpConcat:
        return pat_concat(out, l, r);
    case kPatOpDownup:
        return pat_zigzag(out, l, r, node->primes, false);
    case kPatOpUpdown:
        return pat_zigzag(out, l, r, node->primes, true);
    case kPatOpInterleave:
        return pat_interleave(out, l, r);
    case kPatOpPermute:
        return pat_permute(out, l, r);
    case kPatOpExtend:
        return pat_extend(out, l, r);
    case kPatOpPbox:
        return pat_pbox(out, l, r);
    case kPatOpReverse:
        return pat_reverse(out, l);
    case kPatOpRotate:
        return pat_rotate(out, l, r);
    default:
        // An unknown operator code fails without setting an error index.
        out->failed = true;
        return;
    }
}

} // namespace

bool pat_walk_up(PatOut* out, uint8_t from, uint8_t to, int primes)
{
    return pat_walk(out, from, to, primes, true);
}

bool pat_walk_down(PatOut* out, uint8_t from, uint8_t to, int primes)
{
    return pat_walk(out, from, to, primes, false);
}

bool pat_eval(const PatLangNode* node, PatText* out)
{
    if (!node)
        return false;
    if (node->kind == kPatWord) {
        *out = PatText{node->word, node->word_length};
        return true;
    }
    PatText l;
    PatText r;
    // Both operands must be complete before pat_begin_out, because the result is written at the
    // free end of the pool, where evaluating an operand would also write. A failed left operand
    // ends the evaluation before the right is tried.
    if (!pat_eval(node->left, &l))
        return false;
    // Postfix operators have no right operand; `r` stays empty and pat_apply does not pass it to
    // them.
    if (!pat_is_postfix(node->op) && !pat_eval(node->right, &r))
        return false;
    PatOut result;
    if (!pat_begin_out(&result))
        return false;
    pat_apply(&result, node, l, r);
    if (result.failed)
        return false;
    *out = pat_finish_out(result);
    return true;
}
