// toolkit/qz_iostream.cpp: the base stream's text forms and bookkeeping.
#include "toolkit/qz_iostream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "toolkit/ascii_digit.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/qz_string.h"

namespace {

// Powers applied to a text number's exponent; other exponents give 0.0.
constexpr int32_t kMinTextExponent = -5;
// The entry for an exponent sits at exponent - kMinTextExponent: 1e-5 at index 0, 1e-2 at 3, 1e4
// at 9. An entry added at the front needs kMinTextExponent lowered with it, or every lookup
// shifts.
constexpr double kTextExponentPowers[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4};

// A double's fraction below 2^31 has at most 52 binary places, so its exact
// decimal expansion has at most 52 digits.
constexpr int32_t kMaxFractionDigits = 64;

// Quoted text longer than a 16-bit signed count is written as "" alone.
constexpr std::size_t kMaxQuotedLength = 32767;

} // namespace

TQZiostream::TQZiostream() = default;

// The stream owns the attached copies as well as the table that lists them, so the blocks go
// first, while the table can still be read.
TQZiostream::~TQZiostream()
{
    for (uint32_t i = 0; i < attachedCount_; ++i)
        memmgr_free(attached_[i].block);
    memmgr_free(attached_);
}

// ch changes only when a byte arrived. On a failed read the caller still holds its previous
// character, so loops here test the stream state before using it.
void TQZiostream::Get(char& ch)
{
    char byte = 0;
    Read(&byte, 1);
    if (LastCount() == 1)
        ch = byte;
}

TQZiostream& TQZiostream::ApplyOutput(QZStreamManipulator manipulator)
{
    return manipulator(*this);
}

TQZiostream& TQZiostream::ApplyInput(QZStreamManipulator manipulator)
{
    return manipulator(*this);
}

// The error argument is dropped: every cause ends up as the same fail bit, so a caller cannot tell
// a missing digit from another failure by the state.
void TQZiostream::Fail(int32_t /*error*/)
{
    state_ |= kQZStreamFail;
}

bool TQZiostream::IsBlank(char ch) const
{
    // strchr also matches the string's own terminator, so without the first test NUL would count
    // as a blank.
    return ch != '\0' && std::strchr(blanks_, ch) != nullptr;
}

// Returns the previous precision so that a caller can restore it later; SetWidth does the same,
// while the flag methods return the new flags.
int32_t TQZiostream::SetPrecision(int32_t precision)
{
    return std::exchange(precision_, precision);
}

int32_t TQZiostream::SetWidth(int32_t width)
{
    return std::exchange(width_, width);
}

uint32_t TQZiostream::SetFlags(uint32_t bits, uint32_t mask)
{
    // Bits outside the mask survive. With flags 5, bits 2 and mask 3 the result is 6: the low pair
    // is replaced and bit 4 stays.
    format_ = (format_ & ~mask) | bits;
    return format_;
}

uint32_t TQZiostream::OrFlags(uint32_t bits)
{
    format_ |= bits;
    return format_;
}

uint32_t TQZiostream::ClearFlags(uint32_t bits)
{
    format_ &= ~bits;
    return format_;
}

// Keeps a private copy of data under key, replacing an earlier block with the same key. On false
// the table and its blocks are as before, because nothing is changed until the allocations have
// succeeded.
bool TQZiostream::AttachBuffer(uint32_t key, const void* data, uint32_t size)
{
    // An empty attachment still gets a one-byte block, so FindBuffer can tell it from a missing
    // key by a non-null pointer.
    void* block = memmgr_alloc(std::max<uint32_t>(size, 1));
    if (!block)
        return false;
    if (size)
        std::memcpy(block, data, size);
    for (uint32_t i = 0; i < attachedCount_; ++i) {
        if (attached_[i].key == key) {
            // The new copy is already complete here, so data may even point into the block being
            // released.
            memmgr_free(attached_[i].block);
            attached_[i].block = block;
            return true;
        }
    }
    // The result goes to a separate pointer so that attached_ is not overwritten with null when
    // growing fails.
    auto* grown = static_cast<AttachedBlock*>(
        memmgr_realloc(attached_, (attachedCount_ + 1) * uint32_t(sizeof(AttachedBlock))));
    if (!grown) {
        memmgr_free(block);
        return false;
    }
    attached_ = grown;
    attached_[attachedCount_++] = {key, block};
    return true;
}

// The block stays owned by the stream. The pointer holds until the same key is attached again or
// the stream is destroyed, and the size is not recorded, so the caller must know it.
void* TQZiostream::FindBuffer(uint32_t key) const
{
    for (uint32_t i = 0; i < attachedCount_; ++i)
        if (attached_[i].key == key)
            return attached_[i].block;
    return nullptr;
}

// Measured by seeking to the end (whence 2) and back to the remembered position (whence 0), so it
// needs a stream that can seek.
int32_t TQZiostream::Size()
{
    const int32_t position = Tell();
    Seek(0, 2);
    const int32_t size = Tell();
    Seek(position, 0);
    return size;
}

// ---- text reads ----

char TQZiostream::SkipBlanks()
{
    // NUL is the answer when nothing at all is delivered. If the input ends after some blanks, the
    // last blank is returned instead, which is why ReadWord and the number parsers also test the
    // stream's condition.
    char ch = '\0';
    do
        Get(ch);
    while (!AtEnd() && IsBlank(ch));
    return ch;
}

void TQZiostream::EndItem(char terminator)
{
    // A failed Get leaves a stale character behind: nothing to put back then.
    if (state_ == 0 && !IsBlank(terminator))
        PutBack(terminator);
}

void TQZiostream::ReadWord(char* buffer, std::size_t size)
{
    // The whole word is consumed whatever the buffer holds, so the next read
    // starts after it; only the first size - 1 characters are stored.
    std::size_t stored = 0;
    char ch = SkipBlanks();
    while (!AtEnd() && ch != '\0' && !IsBlank(ch)) {
        if (stored + 1 < size)
            buffer[stored++] = ch;
        Get(ch);
    }
    if (size > 0)
        buffer[stored] = '\0';
    // A blank goes back for the next read to see, while a NUL that ended the word stays consumed.
    if (!AtEnd() && IsBlank(ch))
        PutBack(ch);
}

// Digits from ch on while the stream delivers them; ch ends as the terminator.
static uint32_t accumulate_digits(TQZiostream& stream, char& ch)
{
    uint32_t value = 0;
    do {
        // The caller must pass a digit in ch. The sum wraps modulo 2^32, so 4294967297 gives 1.
        value = value * 10 + uint32_t(ch - '0');
        stream.Get(ch);
    } while (stream.State() == 0 && is_ascii_digit(ch));
    return value;
}

// Exponent digits saturate instead of wrapping: every exponent past the
// table gives 0.0, and a wrapped one could land back inside it
// ("1e4294967296" would read as 1).
static int32_t accumulate_exponent(TQZiostream& stream, char& ch)
{
    constexpr int32_t kCeiling = 1000000; // far past the table, far from overflow
    int32_t value = 0;
    do {
        // value is at most 1000000 before each step, so the intermediate result is at most
        // 10000009 and fits.
        value = std::min(value * 10 + (ch - '0'), kCeiling);
        stream.Get(ch);
    } while (stream.State() == 0 && is_ascii_digit(ch));
    return value;
}

bool TQZiostream::ParseSigned(int32_t& value)
{
    char ch = SkipBlanks();
    bool negative = false;
    if (state_ == 0 && (ch == '+' || ch == '-')) {
        negative = ch == '-';
        Get(ch);
    }
    // The state is tested along with the character because a failed Get after a sign leaves the
    // sign in ch.
    if (state_ != 0 || !is_ascii_digit(ch)) {
        value = 0;
        Fail(kQZStreamNoDigit);
        return false;
    }
    const uint32_t magnitude = accumulate_digits(*this, ch);
    EndItem(ch);
    // Negating as unsigned keeps the lowest value reachable: for -2147483648 the magnitude
    // 2147483648 negates to itself modulo 2^32 and converts to INT32_MIN.
    value = int32_t(negative ? 0u - magnitude : magnitude);
    return true;
}

// Takes a leading '-' but no '+'. A negative number wraps, so -1 gives 4294967295. value is
// written only on success, unlike in ParseSigned.
bool TQZiostream::ParseUnsigned(uint32_t& value)
{
    char ch = SkipBlanks();
    bool negative = false;
    if (state_ == 0 && ch == '-') {
        negative = true;
        Get(ch);
    }
    if (state_ != 0 || !is_ascii_digit(ch)) {
        Fail(kQZStreamNoDigit);
        return false;
    }
    const uint32_t magnitude = accumulate_digits(*this, ch);
    EndItem(ch);
    value = negative ? 0u - magnitude : magnitude;
    return true;
}

// Reads sign, integer digits, fraction and exponent in turn, each part optional as long as the
// text starts with a digit or a point after the sign. value is written only at the end, so a
// failure leaves it alone.
bool TQZiostream::ParseDouble(double& value)
{
    char ch = SkipBlanks();
    bool negative = false;
    if (state_ == 0 && (ch == '+' || ch == '-')) {
        negative = ch == '-';
        Get(ch);
    }
    if (state_ != 0 || !(is_ascii_digit(ch) || ch == '.')) {
        Fail(kQZStreamNoDigit);
        return false;
    }
    uint32_t integer = 0;
    if (is_ascii_digit(ch))
        integer = accumulate_digits(*this, ch);
    long double fraction = 0;
    if (state_ == 0 && ch == '.') {
        // Each further digit weighs a tenth of the one before: .25 adds 0.1 * 2 and then 0.01 * 5.
        long double weight = 0.1L;
        for (Get(ch); state_ == 0 && is_ascii_digit(ch); Get(ch)) {
            fraction += weight * (ch - '0');
            weight *= 0.1L;
        }
    }
    int32_t exponent = 0;
    if (state_ == 0 && (ch == 'e' || ch == 'E')) {
        bool negativeExponent = false;
        Get(ch);
        if (state_ == 0 && (ch == '+' || ch == '-')) {
            negativeExponent = ch == '-';
            Get(ch);
        }
        // Once an 'e' has been consumed at least one digit must follow; the characters read so far
        // are not put back.
        if (state_ != 0 || !is_ascii_digit(ch)) {
            Fail(kQZStreamNoDigit);
            return false;
        }
        const int32_t digits = accumulate_exponent(*this, ch);
        exponent = negativeExponent ? -digits : digits;
    }
    // Colons and slashes after a number are swallowed as separators. From 10/20 the first read
    // gives 10 and puts back the 2, so the next read gives 20.
    while (state_ == 0 && (ch == ':' || ch == '/'))
        Get(ch);
    EndItem(ch);

    double result = double((integer + fraction) * (negative ? -1 : 1));
    if (exponent != 0) {
        // For 2.5e3 the index is 3 + 5 = 8, which holds 1e3, giving 2500. For 1e5 the index is 10,
        // one past the table, and the result is 0.0.
        const int32_t index = exponent - kMinTextExponent;
        const bool inTable = index >= 0 && index < int32_t(std::size(kTextExponentPowers));
        result = inTable ? result * kTextExponentPowers[index] : 0.0;
    }
    value = result;
    return true;
}

TQZiostream& TQZiostream::ReadString(TQZString& value)
{
    char token[kQZTokenMaxChars + 1];
    // ReadToken is virtual, so on a TQZfstream this runs that class's file-name form.
    ReadToken(token, sizeof token);
    value.AssignCString(token);
    return *this;
}

TQZiostream& TQZiostream::ReadDouble(double& value)
{
    ParseDouble(value);
    return *this;
}

TQZiostream& TQZiostream::ReadFloat(float& value)
{
    // The temporary keeps value unchanged when no number can be read.
    double wide = 0;
    if (ParseDouble(wide))
        value = float(wide);
    return *this;
}

// The unsigned reads leave the target alone when no digit comes; the signed
// ones store 0 (ParseSigned does).
TQZiostream& TQZiostream::ReadULong(uint32_t& value)
{
    return ReadUInt(value);
}

TQZiostream& TQZiostream::ReadLong(int32_t& value)
{
    return ReadInt(value);
}

TQZiostream& TQZiostream::ReadUShort(uint16_t& value)
{
    uint32_t wide = 0;
    // Only the low 16 bits are kept: 65537 is stored as 1.
    if (ParseUnsigned(wide))
        value = uint16_t(wide);
    return *this;
}

TQZiostream& TQZiostream::ReadShort(int16_t& value)
{
    int32_t wide = 0;
    // The result is ignored on purpose of the signed rule: ParseSigned has put 0 in wide on
    // failure, and that 0 is stored.
    ParseSigned(wide);
    value = int16_t(wide);
    return *this;
}

TQZiostream& TQZiostream::ReadUInt(uint32_t& value)
{
    ParseUnsigned(value);
    return *this;
}

TQZiostream& TQZiostream::ReadInt(int32_t& value)
{
    ParseSigned(value);
    return *this;
}

TQZiostream& TQZiostream::ReadBool(bool& value)
{
    // Consumes one character; anything but NUL counts as true, the digit 0 included.
    value = SkipBlanks() != '\0';
    return *this;
}

TQZiostream& TQZiostream::ReadUChar(uint8_t& value)
{
    value = uint8_t(SkipBlanks());
    return *this;
}

TQZiostream& TQZiostream::ReadChar(char& value)
{
    value = SkipBlanks();
    return *this;
}

// Takes a plain word: quotes and backslashes are ordinary characters here, unlike in ReadToken.
TQZiostream& TQZiostream::ReadCString(char* buffer, std::size_t size)
{
    ReadWord(buffer, size);
    return *this;
}

TQZiostream& TQZiostream::ReadUCString(uint8_t* buffer, std::size_t size)
{
    ReadWord(reinterpret_cast<char*>(buffer), size);
    return *this;
}

// Reads what WriteQuoted writes: a token opened by a quote runs to the next unescaped quote,
// another one to a space, tab, CR or LF. A backslash makes the following character literal, so
// "a\"b" yields a"b. The ending character is consumed, not put back.
TQZiostream& TQZiostream::ReadToken(char* buffer, std::size_t size)
{
    // The stream moves exactly as for a 257-byte buffer: a smaller one only
    // stores less, so the following reads stay in step with the data.
    const std::size_t room = size > 0 ? std::min(size - 1, kQZTokenMaxChars) : 0;
    std::size_t length = 0; // characters of the token, stored or not
    std::size_t stored = 0;
    auto keep = [&](char ch) {
        if (stored < room)
            buffer[stored++] = ch;
        ++length;
    };

    char ch = SkipBlanks();
    const bool quoted = ch == '"';
    // SkipBlanks has already taken the first character of an unquoted token, so it is stored
    // before the loop; an opening quote is dropped.
    if (state_ == 0 && !quoted)
        keep(ch);
    while (state_ == 0) {
        Get(ch);
        if (state_ != 0)
            break;
        const bool ends = quoted ? ch == '"' : (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r');
        if (ends)
            break;
        if (ch == '\\') {
            Get(ch);
            if (state_ != 0)
                break;
        }
        // Tests length, not stored, so the stopping point does not depend on the caller's buffer.
        // The character just read is consumed and dropped, and the rest of the token stays in the
        // stream.
        if (length == kQZTokenMaxChars)
            break;
        keep(ch);
    }
    if (size > 0)
        buffer[stored] = '\0';
    return *this;
}

// Reads up to n characters and adds a NUL, so buffer needs n + 1 bytes, and one byte even when n
// is 0 or less. Returns true only when the line's end was met and consumed. With '\n' as
// delimiter, CR, LF and either order of the pair each end one line.
bool TQZiostream::GetLine(char* buffer, int32_t n, char delimiter)
{
    const bool lines = delimiter == '\n';
    auto ends_line = [&](char ch) { return lines ? (ch == '\n' || ch == '\r') : ch == delimiter; };
    int32_t stored = 0;
    int32_t pairCount = 0;
    bool ended = false;
    // Consumes a CRLF or LFCR partner of the line end just read.
    auto finish_line = [&](char first) {
        ended = true;
        if (!lines)
            return;
        char next = '\0';
        Get(next);
        if (state_ != 0)
            return;
        // Only a differing partner belongs to the same line end. In "\n\n" the second LF goes
        // back, so it ends an empty line of its own.
        if ((next == '\n' || next == '\r') && next != first)
            pairCount = 1;
        else
            PutBack(next);
    };

    buffer[0] = '\0';
    if (n <= 0) {
        lastCount_ = 0;
        return false;
    }
    while (stored < n) {
        char ch = '\0';
        Get(ch);
        if (state_ != 0)
            break;
        if (ends_line(ch)) {
            finish_line(ch);
            break;
        }
        buffer[stored++] = ch;
    }
    // A line of exactly n characters fills the buffer before its end is seen. Looking one
    // character further consumes that end; otherwise the next call would return an empty line.
    if (stored == n && !ended && state_ == 0) {
        char ch = '\0';
        Get(ch);
        if (state_ == 0) {
            if (ends_line(ch))
                finish_line(ch);
            else
                PutBack(ch);
        }
    }
    buffer[stored] = '\0';
    // Counts the stored characters and the second half of a line-end pair, but not the delimiter
    // itself: "ab\r\n" gives 3.
    lastCount_ = stored + pairCount;
    return ended;
}

void TQZiostream::GetLineKeep(char* buffer, int32_t n, char delimiter)
{
    // When GetLine stopped at n characters without meeting the end, there is no delimiter to
    // return to the stream.
    if (GetLine(buffer, n, delimiter))
        PutBack(delimiter);
}

void TQZiostream::GetLineDrop(char* buffer, int32_t n, char delimiter)
{
    GetLine(buffer, n, delimiter);
}

// ---- text writes ----

void TQZiostream::FormatUnsigned(uint32_t value)
{
    // Ten digits hold the largest value, 4294967295. They are filled from the back, and the loop
    // runs at least once so that 0 is written as "0".
    char digits[10];
    int32_t first = int32_t(sizeof digits);
    do {
        digits[--first] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    Write(digits + first, int32_t(sizeof digits) - first);
}

void TQZiostream::FormatSigned(int32_t value)
{
    if (value < 0)
        Write("-", 1);
    // The magnitude is formed as unsigned because INT32_MIN has no positive int32_t counterpart.
    FormatUnsigned(value < 0 ? 0u - uint32_t(value) : uint32_t(value));
}

// Writes the integer part and then at most precision_ fraction digits, cut off rather than
// rounded: 2.75 with precision 1 gives 2.7. Trailing zeros are never padded, and a whole number
// gets no point.
void TQZiostream::FormatDouble(double value)
{
    if (value < 0) {
        Write("-", 1);
        value = -value;
    }
    // Larger values, infinity and NaN are written as 2147483647. The test must precede the cast
    // below, which is undefined for values outside int32_t.
    if (!(value < 2147483647.0)) { // NaN included
        FormatUnsigned(2147483647u);
        return;
    }
    const int32_t integer = int32_t(value);
    FormatSigned(integer);

    char fraction[kMaxFractionDigits + 1];
    fraction[0] = '.';
    int32_t count = 0;
    const int32_t limit = std::min(precision_, kMaxFractionDigits);
    // Each turn moves one decimal digit in front of the point and removes it; the loop ends early
    // once nothing remains.
    for (long double rest = (long double)value - integer; count < limit && rest != 0;) {
        rest *= 10;
        const int digit = int(rest);
        fraction[++count] = char('0' + digit);
        rest -= digit;
    }
    if (count > 0)
        Write(fraction, count + 1);
}

void TQZiostream::WriteFloatRounded(double value)
{
    // FormatDouble cuts digits, so the rounding to nine places has to happen first. 0.1f, about
    // 0.10000000149, becomes about 0.100000001.
    FormatDouble(std::floor(value * 1e9 + 0.5) * 1e-9);
}

TQZiostream& TQZiostream::WriteString(const TQZString& value)
{
    return WriteQuoted(value.Text());
}

TQZiostream& TQZiostream::WriteDouble(double value)
{
    FormatDouble(value);
    return *this;
}

TQZiostream& TQZiostream::WriteFloat(float value)
{
    WriteFloatRounded(value);
    return *this;
}

TQZiostream& TQZiostream::WriteULong(uint32_t value)
{
    FormatUnsigned(value);
    return *this;
}

TQZiostream& TQZiostream::WriteLong(int32_t value)
{
    FormatSigned(value);
    return *this;
}

TQZiostream& TQZiostream::WriteUShort(uint16_t value)
{
    FormatUnsigned(value);
    return *this;
}

TQZiostream& TQZiostream::WriteShort(int16_t value)
{
    FormatSigned(value);
    return *this;
}

TQZiostream& TQZiostream::WriteUInt(uint32_t value)
{
    FormatUnsigned(value);
    return *this;
}

TQZiostream& TQZiostream::WriteInt(int32_t value)
{
    FormatSigned(value);
    return *this;
}

TQZiostream& TQZiostream::WriteUChar(uint8_t value)
{
    // Writes the raw byte, not its decimal digits, matching ReadUChar.
    Write(&value, 1);
    return *this;
}

TQZiostream& TQZiostream::WriteChar(char value)
{
    Write(&value, 1);
    return *this;
}

TQZiostream& TQZiostream::WriteCString(const char* text)
{
    // A null text writes nothing; the terminating NUL is not written either.
    if (text)
        Write(text, int32_t(std::strlen(text)));
    return *this;
}

TQZiostream& TQZiostream::WriteUCString(const uint8_t* text)
{
    return WriteCString(reinterpret_cast<const char*>(text));
}

TQZiostream& TQZiostream::WriteSCString(const signed char* text)
{
    return WriteCString(reinterpret_cast<const char*>(text));
}

// Collects the output in chunks to save Write calls. Null gives the same "" as an empty text.
TQZiostream& TQZiostream::WriteQuoted(const char* text)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    char chunk[256];
    std::size_t used = 0;
    chunk[used++] = '"';
    for (std::size_t i = 0; length <= kMaxQuotedLength && i < length; ++i) {
        // A character may need a backslash in front, so two bytes are kept free and an escaped
        // pair never overruns the chunk.
        if (used + 2 > sizeof chunk) {
            Write(chunk, int32_t(used));
            used = 0;
        }
        if (text[i] == '\\' || text[i] == '"')
            chunk[used++] = '\\';
        chunk[used++] = text[i];
    }
    // The loop can leave the chunk exactly full, when an escaped pair took its last two bytes; the
    // closing quote then needs a flush first.
    if (used == sizeof chunk) {
        Write(chunk, int32_t(used));
        used = 0;
    }
    chunk[used++] = '"';
    Write(chunk, int32_t(used));
    return *this;
}

TQZiostreamContext* TQZiostream::CreateContext()
{
    // The base has nothing to reopen, so callers must expect null; TQZfstream overrides this.
    return nullptr;
}

// ---- manipulators ----

TQZiostream& endl(TQZiostream& stream)
{
    // Writes CR LF on every platform and, unlike std::endl, does not flush. GetLine takes the pair
    // as one line end.
    stream.Write("\r\n", 2);
    return stream;
}

TQZiostream& ends(TQZiostream& stream)
{
    // The one byte written is the empty literal's terminating NUL.
    stream.Write("", 1);
    return stream;
}

TQZiostream& stream_format_1(TQZiostream& stream)
{
    // The mask 3 clears the low two flags together, so this format and stream_format_2 replace
    // each other and the other flags stay.
    stream.SetFlags(1, 3);
    return stream;
}

TQZiostream& stream_format_2(TQZiostream& stream)
{
    stream.SetFlags(2, 3);
    return stream;
}
