// script/script_token.h: the binary form of a script command.
//
// A command is a `ScriptToken` header followed by a payload of items. Stored
// and transmitted streams are big-endian; in memory every item is native. Each
// item is written and read with an item kind that fixes its stored form:
//
//   0 raw bytes (text, counted strings, packed records), copied unchanged
//   1 16-bit words, each big-endian
//   2, 3, 4 32-bit words, each big-endian (packed RGB, integers, other)
//   5 one double, stored as a 12-byte extended real
//   6 a token header: 16-bit id, 16-bit aux, 32-bit length
//   7 a block of 33 doubles: a 32-bit word (always 0) and 33 extended reals,
//     400 bytes stored
//
// Everything here is pure conversion on caller buffers: safe on any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// ---- The header

// In memory, native order. Stored as 8 bytes: id, aux, length, big-endian.
struct ScriptToken {
    int16_t id = 0;     // 1..333; 0 is never used
    uint16_t aux = 0;   // variant field; for tokens 5 and 6 the low byte is the extended id
    int32_t length = 0; // whole token in bytes, header included: even, 8 <= length < 2^24
    friend constexpr bool operator==(const ScriptToken&, const ScriptToken&) = default;
};

constexpr int kScriptTokenHeaderSize = 8;
constexpr int kScriptTokenIdCount = 334;             // ids 0..333
constexpr int32_t kScriptTokenLengthLimit = 1 << 24; // lengths are below this

// Why a header or a payload was refused. Every refusal means a damaged token:
// the reader stops and the caller reports it.
enum class ScriptTokenStatus : uint8_t {
    Ok,
    BadType,     // id 334 or more
    BadLength,   // odd, below 8, or 2^24 and more
    Truncated,   // the stored bytes end inside the header or an item
    PastEnd,     // an item, run or count reaches past the token's length
    NameTooLong, // a counted string longer than the field it is read into
    BadExtended, // tokens 5 and 6: extended id outside the table, or a wrong size
};

// The text shown for a refused header: "session_get_bytes: bad token type"
// for BadType, "session_get_bytes: bad token length" for BadLength, a plain
// description for the others (never null).
const char* script_token_status_text(ScriptTokenStatus status);

// The checks every header read passes (id below 334; length even, at least 8
// and below 2^24).
ScriptTokenStatus check_script_token(const ScriptToken& header);

// Writes the 8 stored bytes of a header (no check: the engine writes only
// headers it made).
void store_script_token(const ScriptToken& header, uint8_t* stored);
// Reads 8 stored bytes into `out` and checks them; `out` is written only when Ok.
[[nodiscard]] ScriptTokenStatus load_script_token(const uint8_t* stored, ScriptToken* out);

// ---- The compact header form (read only)
//
// 4 bytes: 8-bit id, 8-bit aux, 16-bit L = full length - 4 (read as signed);
// L = 0xFFFF is an escape followed by a 32-bit value v, the full length then
// being v + 4. The engine never writes this form.

constexpr int kCompactHeaderSize = 4;
constexpr int kCompactHeaderEscapedSize = 8;
constexpr uint16_t kCompactLengthEscape = 0xFFFF;

// Reads one compact header from `stored` (the `available` bytes there),
// expands it into `out` and checks it like a full header. `consumed` gets 4,
// or 8 with the escape. Truncated when the bytes end inside the header; `out`
// and `consumed` are written only when Ok.
[[nodiscard]] ScriptTokenStatus load_compact_script_token(const uint8_t* stored, std::size_t available,
                                                          ScriptToken* out, std::size_t* consumed);

// Whether a stream of stored tokens that begins with `first` holds compact
// headers. A first byte of 0 is always the full form. With a non-zero first
// byte the stream is full when its first 8 bytes read as a full header with
// an id of 256 to 333 and an even length from 8 to 65535 (the system's own
// recordings begin with token 263, whose first stored byte is 1); otherwise
// compact. A compact first header with id 1 can never pass, since its L of at
// least 4 puts the full-form length at 4 x 65536 or more. Fewer than 8 bytes
// with a non-zero first byte read as compact; no bytes as full.
bool script_stream_is_compact(std::span<const uint8_t> first);

// ---- Items

enum ScriptItemKind : int16_t {
    kItemBytes = 0,
    kItemWords16 = 1,
    kItemRgb32 = 2,
    kItemInt32 = 3,
    kItemLong32 = 4,
    kItemDouble = 5,
    kItemHeader = 6,
    kItemDoubleBlock = 7,
};

// The block of kind 7 in memory: the word, then the doubles at the next 8-byte boundary.
constexpr int kDoubleBlockCount = 33;
struct ScriptDoubleBlock {
    int32_t word = 0; // written as 0 and set to 0 when read
    double values[kDoubleBlockCount] = {};
};

constexpr int kExtendedDoubleSize = 12;
constexpr int kDoubleBlockStoredSize = 4 + kDoubleBlockCount * kExtendedDoubleSize; // 400

// Bytes an item occupies in a stream: 12 for kind 5, 8 for kind 6, 400 for
// kind 7, `n` for the others (kinds 1 to 4 convert n/2 or n/4 whole words).
std::size_t script_item_stored_size(ScriptItemKind kind, std::size_t n);
// Bytes the item occupies in memory: 8 for kind 5 (a double), 8 for kind 6
// (a ScriptToken), sizeof(ScriptDoubleBlock) for kind 7, `n` for the others.
std::size_t script_item_memory_size(ScriptItemKind kind, std::size_t n);

// Converts the item at `native` (script_item_memory_size bytes) into its
// stored form at `stored` (script_item_stored_size bytes). The two must not overlap.
void store_script_item(ScriptItemKind kind, const void* native, std::size_t n, uint8_t* stored);
// The reverse. For a header (kind 6) the header is checked, and `native` is
// written only when Ok; the other kinds always succeed.
[[nodiscard]] ScriptTokenStatus load_script_item(ScriptItemKind kind, const uint8_t* stored, std::size_t n,
                                                 void* native);

// ---- The extended double
//
// Word 0: sign (bit 15) and exponent biased by 16383; word 1: a copy of word
// 0, ignored when read; words 2-5: the 64-bit mantissa with its explicit
// leading one. Both zeros are written as 12 zero bytes. The exponent is
// carried as the double's 11-bit exponent plus 15360 and read back as the low
// 11 bits taken as a signed number plus 1024, so every double other than -0
// (which reads back as +0) comes back bit for bit, denormals, infinities and
// NaNs included.
void store_extended_double(double value, uint8_t* stored);
double load_extended_double(const uint8_t* stored);

// ---- Counted strings
//
// A length byte and the characters, padded with one zero byte when the length
// is even, so that the item always fills an even number of bytes.

// length + 1 when odd, length + 2 when even.
constexpr std::size_t counted_string_stored_size(uint8_t length)
{
    return (length & 1) ? std::size_t(length) + 1 : std::size_t(length) + 2;
}

// Writes the counted string `counted` (length byte first) and its pad byte:
// counted_string_stored_size(counted[0]) bytes at `stored`.
void store_counted_string(const uint8_t* counted, uint8_t* stored);

// ---- Extended parameter tokens

constexpr int16_t kScriptParam32Token = 5;  // one 32-bit value (kind 3)
constexpr int16_t kScriptParam16Token = 6;  // one 16-bit value (kind 1)
constexpr int kScriptExtendedIdCount = 166; // ids 0..165
constexpr int32_t kScriptParam32Length = 12;
constexpr int32_t kScriptParam16Length = 10;

constexpr ScriptToken script_param32_header(uint8_t extended_id)
{
    return ScriptToken{kScriptParam32Token, extended_id, kScriptParam32Length};
}
constexpr ScriptToken script_param16_header(uint8_t extended_id)
{
    return ScriptToken{kScriptParam16Token, extended_id, kScriptParam16Length};
}

// ---- Reading a token's payload

// Reads the items of one token's payload (the length - 8 stored bytes after
// its header), which it borrows. Nothing is read past the payload: a read
// that would is refused, latches the status and leaves its destination as it
// was, and so does every read after it; the caller checks status() once.
class ScriptPayloadReader {
  public:
    explicit ScriptPayloadReader(std::span<const uint8_t> payload) : payload_(payload) {}

    ScriptTokenStatus status() const { return status_; }
    bool ok() const { return status_ == ScriptTokenStatus::Ok; }
    std::size_t remaining() const { return payload_.size() - position_; }

    // One item of kind `kind` and memory size `n` (see script_item_memory_size).
    bool item(ScriptItemKind kind, void* native, std::size_t n);
    // Skips `n` stored bytes.
    bool skip(std::size_t n);
    // A counted string and its pad into a field of `capacity` bytes (length
    // byte included): NameTooLong when the length does not fit the field.
    bool counted_string(uint8_t* field, std::size_t capacity);
    // Checks that `count` items of `stored_size` bytes each remain, before a
    // caller sizes anything by a count read from the payload.
    bool fits(std::size_t count, std::size_t stored_size);

  private:
    const uint8_t* take(std::size_t n);
    bool fail(ScriptTokenStatus status);

    std::span<const uint8_t> payload_;
    std::size_t position_ = 0;
    ScriptTokenStatus status_ = ScriptTokenStatus::Ok;
};

// Splits a whole stored token (full header form) at the front of `stored`:
// checks the header and that the bytes hold its whole length. On Ok, `header`
// and `payload` (the length - 8 bytes after the header) are written.
[[nodiscard]] ScriptTokenStatus split_script_token(std::span<const uint8_t> stored, ScriptToken* header,
                                                   std::span<const uint8_t>* payload);
