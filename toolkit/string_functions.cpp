/*
 * Edits toolkit strings in place (letter case, caret parameters, decimal text), hashes them and
 * supplies the decimal separator. The caret functions all end in replace_caret_param_n, which does
 * the searching. read_decimal_separator prefers the separator set for tests over the platform's.
 * locale_decimal_char keeps the first answer in g_localeDecimal, so a later change shows there
 * only once that variable is 0 again.
 */
#include "toolkit/string_functions.h"

#include "platform/plat_system.h"
#include "toolkit/ascii_digit.h"
#include "toolkit/growable_array.h"
#include "toolkit/string_functions_testing.h"

char g_localeDecimal = 0;

namespace {

char s_testSeparator = 0;

} // namespace

int string_compare_nocase(const TQZString& a, const TQZString& b)
{
    return plat_compare_nocase(a.Text(), b.Text());
}

void string_to_upper(TQZString& s)
{
    s.ToUpper();
}

void string_to_lower(TQZString& s)
{
    s.ToLower();
}

void replace_caret_param_n(TQZString& s, const TQZString& text, int32_t n)
{
    TQZString15 pattern;
    pattern.AppendChar('^');
    TQZString15 number;
    number.AssignInt(n);
    pattern.AppendString(number);

    // With text "ab", "^0-^0" becomes "ab-^0"; the search resumes at 2, just past the insertion,
    // and finds the second pattern at 3.
    for (uint32_t at = s.Find(pattern, 0); at != kQZStringNotFound;
         at = s.Find(pattern, int32_t(at + text.CharCount()))) {
        s.Delete(int32_t(at), int32_t(pattern.CharCount()));
        s.Insert(text, int32_t(at));
    }
}

void replace_caret_param(TQZString& s, const TQZString& text)
{
    replace_caret_param_n(s, text, 0);
}

void replace_caret_params(TQZString& s, const GrowableArray<TQZString*>& list)
{
    for (uint32_t n = 0; n < list.Count(); ++n)
        if (const TQZString* text = list[n])
            replace_caret_param_n(s, *text, int32_t(n));
}

void set_decimal_separator_for_testing(char separator)
{
    s_testSeparator = separator;
}

char read_decimal_separator()
{
    return s_testSeparator != 0 ? s_testSeparator : plat_decimal_separator();
}

char locale_decimal_char()
{
    if (g_localeDecimal == 0)
        g_localeDecimal = read_decimal_separator();
    return g_localeDecimal;
}

void increment_decimal_text(TQZString& s)
{
    char* text = s.Text();
    int32_t i = int32_t(s.ByteLength()) - 1;
    // Finds the rightmost digit that can grow without a carry. In "1.99" that is the 1, and the
    // nines after it become zeros: "2.00". The length never changes, so "99" stays "99".
    while (i >= 0 && !(is_ascii_digit(text[i]) && text[i] != '9'))
        --i;
    if (i < 0)
        return; // nothing can take the carry
    ++text[i];
    for (uint32_t j = uint32_t(i) + 1; j < s.ByteLength(); ++j)
        if (text[j] == '9')
            text[j] = '0';
}

void strip_decimal_zeros(TQZString& s)
{
    const char* text = s.Text();
    int32_t separator = int32_t(s.ByteLength()) - 1;
    while (separator >= 0 && text[separator] != '.' && text[separator] != ',')
        --separator;
    if (separator < 0)
        return;
    uint32_t end = s.ByteLength();
    while (end > uint32_t(separator) + 1 && text[end - 1] == '0')
        --end;
    // "1.50" ends as "1.5", but "2.00" has only its separator left after the zeros, so that goes
    // too: "2".
    if (end == uint32_t(separator) + 1)
        end = uint32_t(separator);
    s.SetByteLength(end);
}

uint8_t string_hash8(const TQZString& s)
{
    const auto* text = reinterpret_cast<const uint8_t*>(s.Text());
    uint32_t hash = 0;
    for (uint32_t i = 0; i < s.ByteLength(); ++i) {
        // Rotates the byte left by its position modulo 8, which makes order count: "AB" hashes to
        // 0xC5 and "BA" to 0xC0.
        uint32_t v = uint32_t(text[i]) << (i % 8);
        v |= v >> 8;
        hash ^= v;
    }
    return uint8_t(hash);
}
