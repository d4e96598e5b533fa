/*
 * Implements a string measured both in bytes and in characters, where a character may take two
 * bytes. The base class edits through Buffer() and capacity_ and asks for more space through the
 * virtual SetByteLength: the base version cuts at the capacity, while the dynamic form moves to a
 * larger heap block. Character positions are turned into byte offsets by ByteOffset, and edits
 * that change the length finish in SetLength, which restores the terminator and the character
 * count. Growth can move the text, so Buffer() has to be fetched after Room, not before.
 */
#include "toolkit/qz_string.h"

#include <algorithm>
#include <cstring>

#include "platform/plat_system.h"
#include "toolkit/mb_chars.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/string_functions.h"
#include "toolkit/translit_table.h"

namespace {

// Bytes a 16-bit character takes: two for a lead byte in the high byte.
uint32_t char_width(uint16_t character)
{
    // 0x0041 takes one byte. 0x8260 takes two only if 0x82 counts as a lead byte; otherwise just
    // the low byte 0x60 is stored.
    return character > 0xFF && mb_char_width(uint8_t(character >> 8)) == 2 ? 2 : 1;
}

} // namespace

// ---- base: bookkeeping ----

void TQZString::SetLength(uint32_t n)
{
    // Does no range check: callers must keep n within capacity_, and the buffer needs one byte
    // more for the terminator. The characters are recounted because an edit may have changed them.
    byteLength_ = n;
    char* text = Buffer();
    text[n] = '\0';
    charCount_ = mb_char_count(text, n);
}

bool TQZString::Room(uint32_t n)
{
    if (n <= capacity_)
        return true;
    // SetByteLength is how the dynamic form grows; the length is put back after.
    const uint32_t length = byteLength_;
    SetByteLength(n);
    const bool fits = capacity_ >= n;
    // A failed growth empties the dynamic form, so the smaller value is taken. With length 10 and
    // a failed request for 20, byteLength_ is 0 here and stays 0.
    SetByteLength(std::min(length, byteLength_));
    return fits;
}

uint32_t TQZString::CharBytesAt(uint32_t byte) const
{
    return mb_char_size(Text() + byte, byteLength_ - byte);
}

uint32_t TQZString::ByteOffset(uint32_t fromByte, uint32_t chars) const
{
    // Here a character is one byte, so the count is added directly and clamped to the end.
    // fromByte must not exceed byteLength_, or the subtraction would wrap.
    if (!is_japanese_system())
        return fromByte + std::min(chars, byteLength_ - fromByte);
    uint32_t byte = fromByte;
    for (; chars > 0 && byte < byteLength_; --chars)
        byte += CharBytesAt(byte);
    return byte;
}

void TQZString::SubstringBytes(const TQZString& source, int32_t start, int32_t count, uint32_t& offset,
                               uint32_t& bytes)
{
    // Both results stay 0 for a start outside the text. For "hello" with start 1, a count of 3
    // gives offset 1 and 3 bytes, while a count of 0 or less takes the remaining 4.
    offset = 0;
    bytes = 0;
    if (start < 0 || uint32_t(start) >= source.charCount_)
        return;
    offset = source.ByteOffset(0, uint32_t(start));
    const uint32_t rest = source.byteLength_ - offset;
    bytes = count <= 0 ? rest : source.ByteOffset(offset, uint32_t(count)) - offset;
}

// ---- base: virtual operations ----

TQZString& TQZString::operator=(const TQZString& other)
{
    if (&other != this)
        Assign(other.Text(), other.byteLength_);
    return *this;
}

void TQZString::AppendChar(uint16_t character)
{
    const uint32_t width = char_width(character);
    // Both bytes must fit or nothing is added, so a two-byte character is not split at the
    // capacity.
    if (!Room(byteLength_ + width))
        return;
    char* end = Buffer() + byteLength_;
    if (width == 2)
        *end++ = char(character >> 8);
    *end = char(character);
    SetLength(byteLength_ + width);
}

void TQZString::AppendString(const TQZString& other)
{
    Room(byteLength_ + other.byteLength_);
    // Read the other's text only now: it may be this string, just grown.
    const uint32_t start = byteLength_;
    // Room's answer is not needed because the copy is cut here. With capacity 15 and length 10, an
    // 8-byte text adds its first 5 bytes.
    const uint32_t n = std::min(other.byteLength_, capacity_ - start);
    std::memmove(Buffer() + start, other.Text(), n);
    SetLength(start + n);
}

bool TQZString::IsLessNoCase(const TQZString& other) const
{
    return string_compare_nocase(*this, other) < 0;
}

bool TQZString::IsGreaterNoCase(const TQZString& other) const
{
    return string_compare_nocase(*this, other) > 0;
}

bool TQZString::IsLessEqualNoCase(const TQZString& other) const
{
    return string_compare_nocase(*this, other) <= 0;
}

bool TQZString::IsGreaterEqualNoCase(const TQZString& other) const
{
    return string_compare_nocase(*this, other) >= 0;
}

bool TQZString::IsEqual(const TQZString& other) const
{
    return byteLength_ == other.byteLength_ && std::memcmp(Text(), other.Text(), byteLength_) == 0;
}

bool TQZString::IsNotEqual(const TQZString& other) const
{
    return !IsEqual(other);
}

void TQZString::Insert(const TQZString& other, int32_t index)
{
    if (other.byteLength_ == 0 || index < 0 || uint32_t(index) > charCount_)
        return;
    if (&other == this) {
        // Only a fixed form gets here, and its text fits the scratch string.
        const TQZString1023 copy(*this);
        Insert(copy, index);
        return;
    }
    // The result is prefix + other + tail, cut at the capacity.
    const uint32_t at = ByteOffset(0, uint32_t(index));
    const uint32_t k = other.byteLength_;
    const uint32_t total = std::min(byteLength_ + k, capacity_);
    char* text = Buffer();
    // The tail moves first, since the inserted bytes overwrite its old place. With capacity 15, 12
    // bytes of text and 6 bytes inserted at byte 4, total is 15: 5 of the 8 tail bytes move to
    // byte 10 and the last 3 drop off. If at + k reaches total, the whole tail is lost.
    if (at + k < total)
        std::memmove(text + at + k, text + at, total - at - k);
    std::memcpy(text + at, other.Text(), std::min(k, total - at));
    SetLength(total);
}

void TQZString::SetByteLength(uint32_t n)
{
    // Bytes gained by lengthening hold whatever the buffer had, so the caller must fill them.
    SetLength(std::min(n, capacity_));
}

// ---- base: text ----

void TQZString::Assign(const void* bytes, uint32_t n)
{
    Room(n);
    const uint32_t kept = std::min(n, capacity_);
    // memmove allows a source inside this string's own buffer, provided Room did not have to move
    // it. The test keeps a null source with n 0 away from the call.
    if (kept > 0)
        std::memmove(Buffer(), bytes, kept);
    SetLength(kept);
}

void TQZString::AssignCString(const char* text)
{
    if (text)
        Assign(text, uint32_t(std::strlen(text)));
}

// The first byte is the length: with text[0] equal to 3, the text is text[1] to text[3]. Null
// leaves the string as it was.
void TQZString::AssignPString(const uint8_t* text)
{
    if (text)
        Assign(text + 1, text[0]);
}

void TQZString::Truncate(uint32_t count)
{
    if (count < charCount_)
        SetLength(ByteOffset(0, count));
}

void TQZString::Keep(int32_t start, int32_t count)
{
    // A negative start becomes 0 without shortening count. From "abcdef", start 2 and count 3 keep
    // "cde", and start -1 with count 3 keeps "abc".
    const uint32_t first = uint32_t(std::max(start, 0));
    if (count <= 0 || first >= charCount_) {
        SetLength(0);
        return;
    }
    const uint32_t from = ByteOffset(0, first);
    const uint32_t n = ByteOffset(from, uint32_t(count)) - from;
    char* text = Buffer();
    std::memmove(text, text + from, n);
    SetLength(n);
}

// Returns false and changes nothing for a bad range, but a count past the end just removes the
// rest: start 4 and count 10 turn "abcdef" into "abcd".
bool TQZString::Delete(int32_t start, int32_t count)
{
    if (start < 0 || count < 1 || uint32_t(start) >= charCount_)
        return false;
    const uint32_t from = ByteOffset(0, uint32_t(start));
    const uint32_t n = ByteOffset(from, uint32_t(count)) - from;
    char* text = Buffer();
    std::memmove(text + from, text + from + n, byteLength_ - from - n);
    SetLength(byteLength_ - n);
    return true;
}

uint32_t TQZString::Find(const TQZString& other, int32_t start) const
{
    if (start < 0 || uint32_t(start) > charCount_)
        return kQZStringNotFound;
    const char* text = Text();
    const char* pattern = other.Text();
    const uint32_t k = other.byteLength_;
    uint32_t index = uint32_t(start);
    // Steps by whole characters, so a match that begins at the second byte of a two-byte character
    // is not reported. The end test comes after the comparison, so an empty pattern is found at
    // start even when start is the end of the text.
    for (uint32_t byte = ByteOffset(0, index);; byte += CharBytesAt(byte), ++index) {
        if (byte + k <= byteLength_ && std::memcmp(text + byte, pattern, k) == 0)
            return index;
        if (byte >= byteLength_)
            return kQZStringNotFound;
    }
}

uint32_t TQZString::FindChar(uint16_t character, int32_t start) const
{
    if (start < 0 || uint32_t(start) >= charCount_)
        return kQZStringNotFound;
    const char* text = Text();
    uint32_t index = uint32_t(start);
    for (uint32_t byte = ByteOffset(0, index); byte < byteLength_; byte += CharBytesAt(byte), ++index)
        if (mb_char_value(text + byte) == character)
            return index;
    return kQZStringNotFound;
}

uint32_t TQZString::FindCharReverse(uint16_t character, int32_t start) const
{
    if (start < 0 || charCount_ == 0)
        return kQZStringNotFound;
    // The scan runs forward and remembers the latest match, because character boundaries can only
    // be told from the front. In "aXbX", searching for X from index 2 gives 1.
    const uint32_t last = std::min(uint32_t(start), charCount_ - 1);
    const char* text = Text();
    uint32_t found = kQZStringNotFound;
    uint32_t byte = 0;
    for (uint32_t index = 0; index <= last; ++index, byte += CharBytesAt(byte))
        if (mb_char_value(text + byte) == character)
            found = index;
    return found;
}

uint16_t TQZString::CharAt(int32_t index) const
{
    // A negative index reads the first character; one past the end gives 0.
    const uint32_t i = uint32_t(std::max(index, 0));
    if (i >= charCount_)
        return 0;
    return mb_char_value(Text() + ByteOffset(0, i));
}

void TQZString::SetCharAt(uint16_t character, int32_t index)
{
    const uint32_t i = uint32_t(std::max(index, 0));
    if (i >= charCount_)
        return;
    const uint32_t at = ByteOffset(0, i);
    const uint32_t oldWidth = CharBytesAt(at);
    const uint32_t newWidth = char_width(character);
    const uint32_t length = byteLength_ - oldWidth + newWidth;
    // No growth is tried here: a wider character that exceeds the present capacity leaves the text
    // unchanged.
    if (length > capacity_)
        return;
    char* text = Buffer();
    if (oldWidth != newWidth)
        std::memmove(text + at + newWidth, text + at + oldWidth, byteLength_ - at - oldWidth);
    if (newWidth == 2)
        text[at] = char(character >> 8);
    // The low byte is the character's last byte, at offset 0 or 1 depending on the new width. The
    // tail was shifted beforehand, so it is not overwritten.
    text[at + newWidth - 1] = char(character);
    SetLength(length);
}

uint32_t TQZString::CharsToBytes(int32_t start, int32_t count) const
{
    const uint32_t from = ByteOffset(0, uint32_t(std::max(start, 0)));
    return ByteOffset(from, uint32_t(std::max(count, 0))) - from;
}

void TQZString::CopyToCString(char* buffer) const
{
    // The extra byte is the terminator, so the buffer needs ByteLength() + 1 bytes.
    std::memcpy(buffer, Text(), byteLength_ + 1);
}

void TQZString::CopyToPString(uint8_t* buffer) const
{
    // One length byte can state at most 255, so longer text is cut there, counted in bytes. The
    // buffer may need 256 bytes.
    const uint32_t n = std::min(byteLength_, uint32_t(255));
    buffer[0] = uint8_t(n);
    std::memcpy(buffer + 1, Text(), n);
}

bool TQZString::EqualsNoCase(const TQZString& other) const
{
    // Works on upper-cased copies, so neither string is changed.
    TQZString1023 a(*this), b(other);
    a.ToUpper();
    b.ToUpper();
    return a.IsEqual(b);
}

int TQZString::Compare(const TQZString& other) const
{
    // Orders by unsigned byte value, and a string that is a prefix of the other comes first: "ab"
    // against "abc" ties over 2 bytes, then gives -1 by length.
    const int order = std::memcmp(Text(), other.Text(), std::min(byteLength_, other.byteLength_));
    if (order != 0)
        return order < 0 ? -1 : 1;
    if (byteLength_ == other.byteLength_)
        return 0;
    return byteLength_ < other.byteLength_ ? -1 : 1;
}

void TQZString::ToUpper()
{
    plat_text_upper(Buffer());
}

void TQZString::ToLower()
{
    plat_text_lower(Buffer());
}

void TQZString::Capitalize()
{
    ToLower();
    char* text = Buffer();
    // Only ASCII letters are raised; any other first byte is left alone.
    if (byteLength_ > 0 && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
}

// ---- base: stored form ----

void TQZString::Transliterate(bool direction)
{
    const TranslitTable* table = current_translit_table();
    if (!table)
        return;
    const int which = direction ? 1 : 0;
    // Maps byte by byte and steps i past each replacement, so inserted bytes are not mapped again.
    // If X in "aXb" becomes "YZ", i is 1 and n is 2: "b" moves from 2 to 3, the length becomes 4
    // and i becomes 3. Buffer() is fetched anew because Room may move the text.
    for (uint32_t i = 0; i < byteLength_;) {
        const uint8_t c = uint8_t(Buffer()[i]);
        const uint8_t entry = table->map[which][c];
        if (entry != kTranslitDrop && entry != kTranslitReplace) {
            Buffer()[i++] = char(entry);
            continue;
        }
        std::string_view replacement;
        if (entry == kTranslitReplace)
            replacement = table->Replacement(which, c);
        // A replacement that does not fit is dropped like a character without one.
        if (!replacement.empty() && !Room(byteLength_ - 1 + uint32_t(replacement.size())))
            replacement = {};
        if (i >= byteLength_)
            break; // growing failed and emptied the string
        char* text = Buffer();
        const uint32_t n = uint32_t(replacement.size());
        std::memmove(text + i + n, text + i + 1, byteLength_ - i - 1);
        if (n > 0)
            std::memcpy(text + i, replacement.data(), n);
        byteLength_ = byteLength_ - 1 + n;
        i += n;
    }
    // The loop adjusts byteLength_ directly, so the terminator and character count are brought up
    // to date here.
    SetLength(byteLength_);
}

void TQZString::ToStoredForm(TQZString& target) const
{
    target = *this;
    // Map 1 is applied to the copy, so this string keeps its text unless it is itself the target.
    // FromStoredForm applies map 0.
    target.Transliterate(true);
}

void TQZString::FromStoredForm()
{
    if (byteLength_ > 0 && Text()[0] == '@') {
        // Removes everything up to and including "@W", then cuts at the next '@'. For
        // "@x@Wname@rest", variant is 2, four characters go, and "name@rest" is cut to "name".
        const uint32_t variant = Find(TQZString15("@W"), 0);
        if (variant != kQZStringNotFound)
            Delete(0, int32_t(variant) + 2);
        const uint32_t end = FindChar('@', 0);
        if (end != kQZStringNotFound)
            Truncate(end);
    }
    Transliterate(false);
}

// ---- the dynamic form ----

TQZDynamicString::TQZDynamicString() : TQZString(0)
{
    InitHeap(0);
}

TQZDynamicString::TQZDynamicString(const char* text)
    : TQZDynamicString(text, text ? uint32_t(std::strlen(text)) : 0)
{
}

TQZDynamicString::TQZDynamicString(const void* bytes, uint32_t n) : TQZString(0)
{
    // Reserves exactly n bytes so that Assign normally need not grow. If this allocation failed,
    // Assign tries once more through Room.
    InitHeap(n);
    Assign(bytes, n);
}

TQZDynamicString::TQZDynamicString(const TQZString& other)
    : TQZDynamicString(other.Text(), other.ByteLength())
{
}

// Needed beside the TQZString form, which does not count as a copy constructor. Copying heap_
// itself would make two strings free the same block.
TQZDynamicString::TQZDynamicString(const TQZDynamicString& other)
    : TQZDynamicString(other.Text(), other.ByteLength())
{
}

TQZDynamicString::TQZDynamicString(const TQZString& source, int32_t start, int32_t count) : TQZString(0)
{
    uint32_t offset = 0, bytes = 0;
    SubstringBytes(source, start, count, offset, bytes);
    InitHeap(bytes);
    Assign(source.Text() + offset, bytes);
}

TQZDynamicString::~TQZDynamicString()
{
    memmgr_free(heap_);
}

TQZDynamicString& TQZDynamicString::operator=(const TQZDynamicString& other)
{
    TQZString::operator=(other);
    return *this;
}

void TQZDynamicString::InitHeap(uint32_t n)
{
    // One byte more than the capacity, for the terminator. On failure the string is usable but
    // empty, with capacity 0.
    heap_ = static_cast<char*>(memmgr_alloc(n + 1));
    capacity_ = heap_ ? n : 0;
    SetLength(0);
}

char* TQZDynamicString::Buffer()
{
    // Without a heap block the capacity is 0, and noText_ gives SetLength a place for the
    // terminator.
    return heap_ ? heap_ : noText_;
}

// Gives a block of exactly n usable bytes and frees the old one, so pointers into the old text
// become invalid. When memory is short the old text is given up too and the string ends empty,
// which Room and Transliterate allow for.
char* TQZDynamicString::Reserve(uint32_t n)
{
    auto* block = static_cast<char*>(memmgr_alloc(n + 1));
    if (!block) {
        memmgr_free(heap_);
        heap_ = nullptr;
        capacity_ = 0;
        SetLength(0);
        return nullptr;
    }
    const uint32_t kept = std::min(byteLength_, n);
    std::memcpy(block, Buffer(), kept);
    memmgr_free(heap_);
    heap_ = block;
    capacity_ = n;
    SetLength(kept);
    return block;
}

void TQZDynamicString::SetByteLength(uint32_t n)
{
    if (n > capacity_)
        Reserve(n);
    // The base version clamps to capacity_, so after a failed Reserve the length becomes 0.
    TQZString::SetByteLength(n);
}

void TQZDynamicString::Insert(const TQZString& other, int32_t index)
{
    if (other.ByteLength() == 0 || index < 0 || uint32_t(index) > charCount_)
        return;
    const uint32_t total = byteLength_ + other.ByteLength();
    // Shifting in place is used only when the result fits and the text is not inserted into
    // itself.
    if (total <= capacity_ && &other != this) {
        TQZString::Insert(other, index);
        return;
    }
    // Built beside the old text, which may also be the text inserted.
    const uint32_t size = std::max(total, capacity_);
    auto* block = static_cast<char*>(memmgr_alloc(size + 1));
    // Unlike Reserve, running out of memory here keeps the old text unchanged.
    if (!block)
        return;
    const uint32_t at = ByteOffset(0, uint32_t(index));
    const char* text = Buffer();
    std::memcpy(block, text, at);
    std::memcpy(block + at, other.Text(), other.ByteLength());
    std::memcpy(block + at + other.ByteLength(), text + at, byteLength_ - at);
    // Freed only after the three copies, since both the old text and other may lie in this block.
    memmgr_free(heap_);
    heap_ = block;
    capacity_ = size;
    SetLength(total);
}

TQZString1023 concat_string1023(const TQZString& a, const TQZString& b)
{
    TQZString1023 result(a);
    // What exceeds the result's capacity is cut off, as AppendString does.
    result.AppendString(b);
    return result;
}
