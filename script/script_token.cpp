/*
 * Converts script tokens between their big-endian stored form and native values, and reads
 * payloads with bounds checks. A full or compact header is decoded into the same ScriptToken and
 * passes the same check, so later code need not know which form it came from. Splitting a full
 * token gives a view of its payload, which ScriptPayloadReader then walks item by item, using the
 * same per-kind loader that mirrors the storing side. The storing functions check nothing and rely
 * on the caller for a valid header and enough room. The reader keeps its first error and refuses
 * further reads, so a caller can chain reads and look at the status once.
 */
#include "script/script_token.h"

#include "toolkit/be_io.h"

#include <bit>
#include <cstring>

namespace {

// This is bit 63, which serves twice: as the sign of a native double, and as the explicit leading
// 1 that the stored 64-bit mantissa carries and a native double leaves out.
constexpr uint64_t kTokenDoubleSign = uint64_t(1) << 63;
constexpr uint64_t kTokenDoubleFraction = (uint64_t(1) << 52) - 1;
// The double's 11-bit exponent is carried as this much more in the 15-bit field.
constexpr unsigned kTokenExponentShift = 15360;
// A compact header has one byte for the id, so only a full header can carry an id of 256 or more.
constexpr int kTokenCompactFullIdMin = 256;
constexpr int32_t kTokenCompactFullLengthLimit = 0x10000;

// Swaps only whole words and copies the rest unchanged: with n = 7 and width 4, bytes 0 to 3 are
// swapped and bytes 4 to 6 go over as they are. The memcpy into a local lets native be unaligned.
// Any width other than 2 is handled as 4.
void store_token_words(const uint8_t* native, std::size_t n, std::size_t width, uint8_t* stored)
{
    const std::size_t whole = n / width * width;
    for (std::size_t i = 0; i < whole; i += width) {
        if (width == 2) {
            uint16_t v;
            std::memcpy(&v, native + i, 2);
            store_be16(stored + i, v);
        } else {
            uint32_t v;
            std::memcpy(&v, native + i, 4);
            store_be32(stored + i, v);
        }
    }
    std::memcpy(stored + whole, native + whole, n - whole);
}

// Exact inverse of store_token_words, with the same split between whole words and tail; change
// both together, or odd-sized items will no longer survive a round trip.
void load_token_words(const uint8_t* stored, std::size_t n, std::size_t width, uint8_t* native)
{
    const std::size_t whole = n / width * width;
    for (std::size_t i = 0; i < whole; i += width) {
        if (width == 2) {
            const uint16_t v = load_be16(stored + i);
            std::memcpy(native + i, &v, 2);
        } else {
            const uint32_t v = load_be32(stored + i);
            std::memcpy(native + i, &v, 4);
        }
    }
    std::memcpy(native + whole, stored + whole, n - whole);
}

// The leading four bytes are written as zero whatever block.word holds, so that field does not
// survive storing; only the doubles do.
void store_token_double_block(const ScriptDoubleBlock& block, uint8_t* stored)
{
    store_be32(stored, 0);
    for (int i = 0; i < kDoubleBlockCount; ++i)
        store_extended_double(block.values[i], stored + 4 + i * kExtendedDoubleSize);
}

// The stored leading word is not read, and word is set to 0, which leaves no part of the block
// uninitialised.
void load_token_double_block(const uint8_t* stored, ScriptDoubleBlock* block)
{
    block->word = 0;
    for (int i = 0; i < kDoubleBlockCount; ++i)
        block->values[i] = load_extended_double(stored + 4 + i * kExtendedDoubleSize);
}

} // namespace

// The switch has no default, so a compiler can warn when a new status has no text. The return
// after it covers a value outside the enumeration.
const char* script_token_status_text(ScriptTokenStatus status)
{
    switch (status) {
    case ScriptTokenStatus::Ok:
        return "token read";
    case ScriptTokenStatus::BadType:
        return "session_get_bytes: bad token type";
    case ScriptTokenStatus::BadLength:
        return "session_get_bytes: bad token length";
    case ScriptTokenStatus::Truncated:
        return "damaged token: the data ends inside it";
    case ScriptTokenStatus::PastEnd:
        return "damaged token: a value reaches past its end";
    case ScriptTokenStatus::NameTooLong:
        return "damaged token: a name is longer than its field";
    case ScriptTokenStatus::BadExtended:
        return "damaged token: unknown or mismatched parameter";
    }
    return "damaged token";
}

// Casting the id to uint16_t turns a negative one into a large number, -1 into 65535, so one
// comparison covers both ends of the range. The length counts the header itself, so the smallest
// legal token is a bare header with no payload, and an odd length is refused.
ScriptTokenStatus check_script_token(const ScriptToken& header)
{
    if (uint16_t(header.id) >= kScriptTokenIdCount)
        return ScriptTokenStatus::BadType;
    if ((header.length & 1) != 0 || header.length < kScriptTokenHeaderSize ||
        header.length >= kScriptTokenLengthLimit)
        return ScriptTokenStatus::BadLength;
    return ScriptTokenStatus::Ok;
}

// Writes eight bytes without checking the header; call check_script_token first if the values are
// not known to be in range.
void store_script_token(const ScriptToken& header, uint8_t* stored)
{
    store_be16(stored, uint16_t(header.id));
    store_be16(stored + 2, header.aux);
    store_be32(stored + 4, uint32_t(header.length));
}

// The header is built in a local and copied out only when it passes, so *out keeps its old value
// on failure.
ScriptTokenStatus load_script_token(const uint8_t* stored, ScriptToken* out)
{
    const ScriptToken header{int16_t(load_be16(stored)), load_be16(stored + 2),
                             int32_t(load_be32(stored + 4))};
    const ScriptTokenStatus status = check_script_token(header);
    if (status == ScriptTokenStatus::Ok)
        *out = header;
    return status;
}

// Reads a one-byte id, a one-byte aux and a 16-bit length, or a 32-bit length after the escape
// value. Adding 4 turns the stored length into that of the same token with a full header: a stored
// 10 becomes 14, eight header bytes and six of payload. *consumed gets the size of the header
// alone, and *out and *consumed are written only on success. Whether the payload is all there is
// left to the caller.
ScriptTokenStatus load_compact_script_token(const uint8_t* stored, std::size_t available, ScriptToken* out,
                                            std::size_t* consumed)
{
    if (available < std::size_t(kCompactHeaderSize))
        return ScriptTokenStatus::Truncated;
    const uint16_t l = load_be16(stored + 2);
    std::size_t size = kCompactHeaderSize;
    int64_t length = int64_t(int16_t(l)) + 4;
    // The escape is compared with the raw unsigned value, and the length already worked out from
    // it is then replaced. The sum is done in 64 bits, so a stored 0xFFFFFFFF plus 4 cannot wrap
    // round to a small length.
    if (l == kCompactLengthEscape) {
        if (available < std::size_t(kCompactHeaderEscapedSize))
            return ScriptTokenStatus::Truncated;
        size = kCompactHeaderEscapedSize;
        length = int64_t(load_be32(stored + 4)) + 4;
    }
    // A negative or overlarge length is refused before it is narrowed.
    if (length < kScriptTokenHeaderSize || length >= kScriptTokenLengthLimit)
        return ScriptTokenStatus::BadLength;
    // The range of the length is settled by now, but check_script_token still has work to do: a
    // stored 9 gives 13, which is refused as odd.
    const ScriptToken header{int16_t(stored[0]), stored[1], int32_t(length)};
    const ScriptTokenStatus status = check_script_token(header);
    if (status != ScriptTokenStatus::Ok)
        return status;
    *out = header;
    *consumed = size;
    return ScriptTokenStatus::Ok;
}

// Decides from the first header. A full header starts with the high byte of its id, which is 0 for
// ids below 256, while a compact one starts with the id itself. A nonzero first byte is still
// ambiguous, since a full id of 300 is 0x012C and starts with 1, so the bytes are tried as a full
// header and taken as one only if they pass and the length is below 0x10000. Empty input counts as
// not compact.
bool script_stream_is_compact(std::span<const uint8_t> first)
{
    if (first.empty() || first[0] == 0)
        return false;
    if (first.size() < std::size_t(kScriptTokenHeaderSize))
        return true;
    ScriptToken header;
    if (load_script_token(first.data(), &header) != ScriptTokenStatus::Ok)
        return true;
    return header.id < kTokenCompactFullIdMin || header.length >= kTokenCompactFullLengthLimit;
}

// Gives the bytes an item takes in the payload. For a double, a header or a double block the size
// is fixed and n is ignored; for the other kinds it is n itself, a count of bytes and not of
// words.
std::size_t script_item_stored_size(ScriptItemKind kind, std::size_t n)
{
    switch (kind) {
    case kItemDouble:
        return kExtendedDoubleSize;
    case kItemHeader:
        return kScriptTokenHeaderSize;
    case kItemDoubleBlock:
        return kDoubleBlockStoredSize;
    case kItemBytes:
    case kItemWords16:
    case kItemRgb32:
    case kItemInt32:
    case kItemLong32:
        break;
    }
    return n;
}

// The native counterpart of script_item_stored_size. The two differ for kinds whose stored layout
// is not the native one, so size a native buffer with this and a payload with the other.
std::size_t script_item_memory_size(ScriptItemKind kind, std::size_t n)
{
    switch (kind) {
    case kItemDouble:
        return sizeof(double);
    case kItemHeader:
        return sizeof(ScriptToken);
    case kItemDoubleBlock:
        return sizeof(ScriptDoubleBlock);
    case kItemBytes:
    case kItemWords16:
    case kItemRgb32:
    case kItemInt32:
    case kItemLong32:
        break;
    }
    return n;
}

// The caller provides script_item_stored_size(kind, n) bytes at stored. Most kinds are copied
// through memcpy, so native may be unaligned, but a double block is used through a cast pointer
// and must be a real, aligned ScriptDoubleBlock.
void store_script_item(ScriptItemKind kind, const void* native, std::size_t n, uint8_t* stored)
{
    const auto* bytes = static_cast<const uint8_t*>(native);
    switch (kind) {
    case kItemBytes:
        if (n != 0) // an empty item may come with no buffer at all
            std::memcpy(stored, bytes, n);
        return;
    case kItemWords16:
        store_token_words(bytes, n, 2, stored);
        return;
    case kItemRgb32:
    case kItemInt32:
    case kItemLong32:
        store_token_words(bytes, n, 4, stored);
        return;
    case kItemDouble: {
        double value;
        std::memcpy(&value, bytes, sizeof value);
        store_extended_double(value, stored);
        return;
    }
    case kItemHeader: {
        ScriptToken header;
        std::memcpy(&header, bytes, sizeof header);
        store_script_token(header, stored);
        return;
    }
    case kItemDoubleBlock:
        store_token_double_block(*static_cast<const ScriptDoubleBlock*>(native), stored);
        return;
    }
}

// Does no bounds check; ScriptPayloadReader::item makes sure of the stored bytes before calling.
// Only a header item can fail, and native is then left untouched.
ScriptTokenStatus load_script_item(ScriptItemKind kind, const uint8_t* stored, std::size_t n, void* native)
{
    auto* bytes = static_cast<uint8_t*>(native);
    switch (kind) {
    case kItemBytes:
        std::memcpy(bytes, stored, n);
        break;
    case kItemWords16:
        load_token_words(stored, n, 2, bytes);
        break;
    case kItemRgb32:
    case kItemInt32:
    case kItemLong32:
        load_token_words(stored, n, 4, bytes);
        break;
    case kItemDouble: {
        const double value = load_extended_double(stored);
        std::memcpy(bytes, &value, sizeof value);
        break;
    }
    case kItemHeader: {
        ScriptToken header;
        const ScriptTokenStatus status = load_script_token(stored, &header);
        if (status != ScriptTokenStatus::Ok)
            return status;
        std::memcpy(bytes, &header, sizeof header);
        break;
    }
    case kItemDoubleBlock:
        load_token_double_block(stored, static_cast<ScriptDoubleBlock*>(native));
        break;
    }
    return ScriptTokenStatus::Ok;
}

// Writes twelve bytes: sign and exponent, the same word again, then a 64-bit mantissa. For 1.0 the
// exponent 1023 becomes 1023 + 15360 = 16383, giving 0x3FFF twice and a mantissa of
// 0x8000000000000000.
void store_extended_double(double value, uint8_t* stored)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    // Masking off the sign catches -0.0 as well as 0.0; both are stored as all zeros, so the sign
    // of a zero is lost. Without this case the leading 1 set below would be given to zero too.
    if ((bits & ~kTokenDoubleSign) == 0) {
        std::memset(stored, 0, kExtendedDoubleSize);
        return;
    }
    const unsigned exponent = unsigned(bits >> 52) & 0x7FF;
    const uint16_t word0 =
        uint16_t((bits & kTokenDoubleSign ? 0x8000u : 0u) | (exponent + kTokenExponentShift));
    // Shifting the 52 fraction bits left by 11 places them just below bit 63, which is the
    // explicit leading 1.
    const uint64_t mantissa = kTokenDoubleSign | (bits & kTokenDoubleFraction) << 11;
    store_be16(stored, word0);
    store_be16(stored + 2, word0);
    store_be32(stored + 4, uint32_t(mantissa >> 32));
    store_be32(stored + 8, uint32_t(mantissa));
}

// Looks only at the first word for sign and exponent and skips its repeat. For 1.0, 0x3FFF has low
// bits 2047, read as -1, and adding 1024 gives 1023; for 2.0, 0x4000 has low bits 0 and gives
// 1024.
double load_extended_double(const uint8_t* stored)
{
    const uint16_t word0 = load_be16(stored);
    if (word0 == 0)
        return 0.0;
    // The low 11 bits as a signed number plus 1024: the inverse of the shift
    // by 15360 for every exponent a double can have.
    const int low = int(word0 & 0x7FF);
    const uint64_t exponent = uint64_t((low >= 1024 ? low - 2048 : low) + 1024);
    const uint64_t mantissa = uint64_t(load_be32(stored + 4)) << 32 | load_be32(stored + 8);
    const uint64_t sign = (word0 & 0x8000) ? kTokenDoubleSign : 0;
    // The shift moves the explicit leading 1 to bit 52, where the mask removes it. The lowest 11
    // mantissa bits are cut off, not rounded; values written by store_extended_double have zeros
    // there.
    return std::bit_cast<double>(sign | exponent << 52 | (mantissa >> 11 & kTokenDoubleFraction));
}

// The stored string always fills an even number of bytes, in keeping with the even token length.
// Length 4 takes five bytes plus a zero pad, six in all; length 3 takes four and needs no pad; an
// empty string takes two. The buffer must have room for the pad.
void store_counted_string(const uint8_t* counted, uint8_t* stored)
{
    const uint8_t length = counted[0];
    std::memcpy(stored, counted, std::size_t(length) + 1);
    if ((length & 1) == 0)
        stored[length + 1] = 0;
}

// Item, skip and counted_string all advance through here. Comparing n with what remains, rather
// than adding it to the position, keeps a huge n from overflowing. On failure the position stays
// where it was.
const uint8_t* ScriptPayloadReader::take(std::size_t n)
{
    if (!ok())
        return nullptr;
    if (n > remaining()) {
        (void)fail(ScriptTokenStatus::PastEnd);
        return nullptr;
    }
    const uint8_t* p = payload_.data() + position_;
    position_ += n;
    return p;
}

// Keeps the first error, since later ones are likely to follow from it. It returns false each time
// so that callers can report and leave in one statement.
bool ScriptPayloadReader::fail(ScriptTokenStatus status)
{
    if (ok())
        status_ = status;
    return false;
}

// The position has already moved past the item when the loader refuses it, but the recorded status
// then blocks any further read.
bool ScriptPayloadReader::item(ScriptItemKind kind, void* native, std::size_t n)
{
    const uint8_t* p = take(script_item_stored_size(kind, n));
    if (p == nullptr)
        return false;
    const ScriptTokenStatus status = load_script_item(kind, p, n, native);
    return status == ScriptTokenStatus::Ok || fail(status);
}

bool ScriptPayloadReader::skip(std::size_t n)
{
    return take(n) != nullptr;
}

// The field receives the length byte too, so a capacity of 32 holds at most 31 characters. An
// oversized name is refused before anything is taken or copied.
bool ScriptPayloadReader::counted_string(uint8_t* field, std::size_t capacity)
{
    // With nothing left, take(1) is certain to fail and is called to record PastEnd; after an
    // earlier error it returns null and leaves that status alone.
    if (!ok() || remaining() == 0)
        return take(1) != nullptr;
    const uint8_t length = payload_[position_];
    if (std::size_t(length) + 1 > capacity)
        return fail(ScriptTokenStatus::NameTooLong);
    // Takes the whole stored size, while the copy below moves only the length byte and the
    // characters.
    const uint8_t* p = take(counted_string_stored_size(length));
    if (p == nullptr)
        return false;
    std::memcpy(field, p, std::size_t(length) + 1);
    return true;
}

// Lets a caller test a count read from the data before allocating or looping over it; nothing is
// consumed. Dividing avoids the overflow that count * stored_size could have: with 10 bytes left
// and items of 4, a count of 2 passes and 3 fails. A stored size of 0 skips the division and
// accepts any count.
bool ScriptPayloadReader::fits(std::size_t count, std::size_t stored_size)
{
    if (!ok())
        return false;
    if (stored_size != 0 && count > remaining() / stored_size)
        return fail(ScriptTokenStatus::PastEnd);
    return true;
}

// The payload is a view into stored, not a copy, so it is valid only as long as those bytes are.
// Bytes after the token's own length are allowed and left out of the view. Neither output is
// written on failure.
ScriptTokenStatus split_script_token(std::span<const uint8_t> stored, ScriptToken* header,
                                     std::span<const uint8_t>* payload)
{
    if (stored.size() < std::size_t(kScriptTokenHeaderSize))
        return ScriptTokenStatus::Truncated;
    ScriptToken read;
    const ScriptTokenStatus status = load_script_token(stored.data(), &read);
    if (status != ScriptTokenStatus::Ok)
        return status;
    // The length has passed the check by now, so it is at least the header size: the cast is sound
    // and the subtraction below cannot go negative. A bare header yields an empty payload.
    if (stored.size() < std::size_t(read.length))
        return ScriptTokenStatus::Truncated;
    *header = read;
    *payload = stored.subspan(kScriptTokenHeaderSize, std::size_t(read.length) - kScriptTokenHeaderSize);
    return ScriptTokenStatus::Ok;
}
