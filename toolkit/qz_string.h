// toolkit/qz_string.h: the toolkit's string class.
//
// A TQZString is a NUL-terminated byte text that also keeps its length in
// bytes and in characters (on a Japanese system a character may be two
// bytes; elsewhere every byte is one). Positions and counts are characters
// unless a name says bytes. The fixed forms hold their text inline and never
// allocate: text that does not fit is cut at the capacity. They hold no
// pointer to their own buffer, so records embedding one may be moved
// bytewise. TQZDynamicString keeps its text on the toolkit heap and grows on
// demand; when it cannot grow it becomes empty with capacity 0. Nothing here
// throws. Not thread-safe.
#pragma once
#include <cstdint>

// The "not found" result of the search operations (-1 as an unsigned value).
constexpr uint32_t kQZStringNotFound = 0xFFFFFFFF;

class TQZString {
  public:
    virtual ~TQZString() = default;

    // Assigns the other string's text; nothing on self-assignment.
    virtual TQZString& operator=(const TQZString& other);
    // Appends one character: a single byte in the low byte, or a lead byte in
    // the high byte and its trail byte in the low byte. A fixed form appends
    // only when the whole character fits.
    virtual void AppendChar(uint16_t character);
    virtual void AppendString(const TQZString& other);
    // Case-insensitive order of the texts (string_compare_nocase).
    virtual bool IsLessNoCase(const TQZString& other) const;
    virtual bool IsGreaterNoCase(const TQZString& other) const;
    virtual bool IsLessEqualNoCase(const TQZString& other) const;
    virtual bool IsGreaterEqualNoCase(const TQZString& other) const;
    // Byte-exact equality of the texts.
    virtual bool IsEqual(const TQZString& other) const;
    virtual bool IsNotEqual(const TQZString& other) const;
    // Inserts the other string's text before character `index` (0..count);
    // nothing for an empty other string or an index outside that range.
    virtual void Insert(const TQZString& other, int32_t index);
    // Sets the byte length, clipped to the capacity (the dynamic form grows
    // first); the bytes up to it are the caller's to fill.
    virtual void SetByteLength(uint32_t n);
    // The text's bytes: capacity + 1 of them, NUL after the byte length.
    virtual char* Buffer() = 0;

    uint32_t CharCount() const { return charCount_; }
    uint32_t ByteLength() const { return byteLength_; }
    uint32_t Capacity() const { return capacity_; }
    char* Text() { return Buffer(); }
    const char* Text() const { return const_cast<TQZString*>(this)->Buffer(); }

    // Text = the first n bytes (clipped to the capacity).
    void Assign(const void* bytes, uint32_t n);
    // Null changes nothing.
    void AssignCString(const char* text);
    void AssignPString(const uint8_t* text);

    void AssignInt(int32_t value);
    // The text with every "," removed, read as a C-library decimal integer
    // (leading blanks, a sign, digits up to the first other character).
    int32_t AsInt() const;
    // The code's four bytes, most significant first, when asked (exactly four)
    // or when the code is above 0x21212121 (up to the first zero byte);
    // otherwise its decimal text.
    void AssignTypeCode(uint32_t code, bool asCharacters);
    // The low bytes of characters 0-3 (0 where missing), most significant first.
    uint32_t AsTypeCode() const;

    void Truncate(uint32_t count);
    // Keeps `count` characters from `start` (a negative start keeps from the
    // beginning); a count reaching past the end is cut.
    void Keep(int32_t start, int32_t count);
    // False for start < 0, count < 1 or start >= the character count.
    bool Delete(int32_t start, int32_t count);
    // Index of the first occurrence at or after start; an empty pattern
    // matches at start. kQZStringNotFound outside 0..count or when absent.
    uint32_t Find(const TQZString& other, int32_t start) const;
    uint32_t FindChar(uint16_t character, int32_t start) const;
    // Last occurrence at or before start (a start past the end means the last character).
    uint32_t FindCharReverse(uint16_t character, int32_t start) const;
    // 0 at or beyond the count; a negative index reads character 0.
    uint16_t CharAt(int32_t index) const;
    // A negative index means 0; an index at or beyond the count does nothing.
    void SetCharAt(uint16_t character, int32_t index);
    // Bytes of `count` characters that follow `start` characters (cut at the end).
    uint32_t CharsToBytes(int32_t start, int32_t count) const;

    // The text and a NUL (byte length + 1 bytes).
    void CopyToCString(char* buffer) const;
    // A full-form counted string of the text, cut at 255 bytes.
    void CopyToPString(uint8_t* buffer) const;

    // Both texts upper-cased in TQZString1023 copies, compared byte for byte.
    bool EqualsNoCase(const TQZString& other) const;
    // -1, 0 or 1: unsigned byte order of the texts.
    int Compare(const TQZString& other) const;
    void ToUpper();
    void ToLower();
    // Lower-cases the text, then upper-cases a first character a-z.
    void Capitalize();

    // |value| rounded to `decimals` places, with the locale separator read
    // afresh; "-" only when the rounded magnitude is not zero.
    void AssignFloat(float value, int32_t decimals);
    // An optional sign, digits (with "," as thousands separator unless the
    // locale separator is ","), then at most 9 fraction characters.
    double AsFloat() const;
    // "%.2f" with the locale separator.
    void AssignDouble2(double value);
    double AsDouble() const;
    // Only digits, "+", "-" and the locale separator.
    bool IsNumeric() const;

    // Maps the text through map 1 (direction true) or map 0 of the installed
    // transliteration table; nothing when none is installed.
    void Transliterate(bool direction);
    // `target` receives this string in stored form (this one in place when
    // target is this string).
    void ToStoredForm(TQZString& target) const;
    // Converts a text just read in stored form to native: the "@W" variant of
    // a text beginning with "@", then map 0.
    void FromStoredForm();

  protected:
    explicit TQZString(uint32_t capacity) : capacity_(capacity) {}

    // Substring construction: the bytes of characters start..start + count - 1
    // of `source` (the rest of the text for a count of 0 or one past its end).
    static void SubstringBytes(const TQZString& source, int32_t start, int32_t count, uint32_t& offset,
                               uint32_t& bytes);
    // Makes room for n bytes of text: true when the capacity holds them (the
    // dynamic form grows; if that fails it is left empty).
    bool Room(uint32_t n);
    // Sets the byte length of text already in the buffer, terminates it and recounts.
    void SetLength(uint32_t n);
    uint32_t ByteOffset(uint32_t fromByte, uint32_t chars) const;
    uint32_t CharBytesAt(uint32_t byte) const;

    uint32_t charCount_ = 0;
    uint32_t byteLength_ = 0;
    uint32_t capacity_ = 0;
};

// The fixed forms, named by their capacity in bytes.
template <uint32_t N> class TQZFixedString final : public TQZString {
  public:
    TQZFixedString() : TQZString(N) { buffer_[0] = '\0'; }
    explicit TQZFixedString(const char* text) : TQZFixedString() { AssignCString(text); }
    TQZFixedString(const void* bytes, uint32_t n) : TQZFixedString() { Assign(bytes, n); }
    TQZFixedString(const TQZString& other) : TQZFixedString() { TQZString::operator=(other); }
    TQZFixedString(const TQZFixedString& other) : TQZFixedString() { TQZString::operator=(other); }
    TQZFixedString(const TQZString& source, int32_t start, int32_t count) : TQZFixedString()
    {
        uint32_t offset = 0, bytes = 0;
        SubstringBytes(source, start, count, offset, bytes);
        Assign(source.Text() + offset, bytes);
    }

    using TQZString::operator=;
    TQZFixedString& operator=(const TQZFixedString& other)
    {
        TQZString::operator=(other);
        return *this;
    }

    char* Buffer() override { return buffer_; }

  private:
    char buffer_[N + 1];
};

using TQZString15 = TQZFixedString<15>;
using TQZString31 = TQZFixedString<31>;
using TQZString63 = TQZFixedString<63>;
using TQZString255 = TQZFixedString<255>;
// The common scratch string.
using TQZString1023 = TQZFixedString<1023>;

class TQZDynamicString final : public TQZString {
  public:
    TQZDynamicString();
    explicit TQZDynamicString(const char* text);
    TQZDynamicString(const void* bytes, uint32_t n);
    TQZDynamicString(const TQZString& other);
    TQZDynamicString(const TQZDynamicString& other);
    TQZDynamicString(const TQZString& source, int32_t start, int32_t count);
    ~TQZDynamicString() override;

    using TQZString::operator=;
    TQZDynamicString& operator=(const TQZDynamicString& other);

    // Builds the result in a new block when it does not fit; nothing changes
    // when that block cannot be had.
    void Insert(const TQZString& other, int32_t index) override;
    void SetByteLength(uint32_t n) override;
    char* Buffer() override;
    // Reallocates the buffer to n + 1 bytes, keeping the text (cut at n).
    // Null, with the string left empty and capacity 0, when that fails.
    virtual char* Reserve(uint32_t n);

  private:
    // Starts with an exact buffer for n bytes (capacity 0 when it cannot be had).
    void InitHeap(uint32_t n);

    char* heap_ = nullptr;    // from memmgr_alloc, owned
    char noText_[1] = {'\0'}; // the text while heap_ is missing
};

// a followed by b, cut at 1023 bytes.
TQZString1023 concat_string1023(const TQZString& a, const TQZString& b);
