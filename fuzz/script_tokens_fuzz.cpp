// fuzz/script_tokens_fuzz.cpp: a stream of stored script tokens, as a script
// file or another site hands it over. Every header is either refused or
// checked; every payload is walked item by item, with the kinds taken from the
// payload itself, and no read may leave the token.
//
// Input: the stream's bytes, full or compact headers as the stream's first
// bytes say.
#include <bit>
#include <cmath>
#include <cstring>
#include <span>

#include "fuzz/fuzz_support.h"
#include "script/script_token.h"
#include "toolkit/be_io.h"

namespace {

void check_item_round_trip(ScriptItemKind kind, const uint8_t* stored, std::size_t n, const void* native)
{
    uint8_t again[kDoubleBlockStoredSize];
    store_script_item(kind, native, n, again);
    switch (kind) {
    case kItemDouble: {
        // Stored bytes are not canonical (word 1 and the low mantissa bits are
        // ignored), but the value read is: it must come back bit for bit.
        double first;
        std::memcpy(&first, native, sizeof first);
        const double second = load_extended_double(again);
        fuzz_check(first == 0.0 ? second == 0.0 && !std::signbit(second)
                                : std::bit_cast<uint64_t>(first) == std::bit_cast<uint64_t>(second),
                   "an extended double read back is stable");
        return;
    }
    case kItemDoubleBlock:
        fuzz_check(load_be32(again) == 0, "the block's word is stored as 0");
        return;
    case kItemBytes:
    case kItemWords16:
    case kItemRgb32:
    case kItemInt32:
    case kItemLong32:
    case kItemHeader:
        fuzz_check(std::memcmp(again, stored, script_item_stored_size(kind, n)) == 0,
                   "an item read stores back to the same bytes");
        return;
    }
}

// Reads the payload as items whose kinds and sizes come from its own bytes.
void walk_payload(std::span<const uint8_t> payload)
{
    ScriptPayloadReader in(payload);
    alignas(ScriptDoubleBlock) uint8_t native[sizeof(ScriptDoubleBlock)];
    while (in.ok() && in.remaining() > 0) {
        const std::size_t before = in.remaining();
        const uint8_t selector = payload[payload.size() - before];
        const auto kind = ScriptItemKind(selector % 9 == 8 ? kItemBytes : selector % 9);
        if (selector % 9 == 8) {
            uint8_t name[32];
            if (in.counted_string(name, sizeof name))
                fuzz_check(name[0] < sizeof name, "a name read fits its field");
        } else {
            const std::size_t n =
                kind == kItemBytes ? 1 + selector / 9 % 6 : script_item_memory_size(kind, 4);
            const uint8_t* stored = payload.data() + (payload.size() - before);
            if (in.item(kind, native, n))
                check_item_round_trip(kind, stored, n, native);
        }
        fuzz_check(in.remaining() <= before, "the reader never moves back");
        fuzz_check(!in.ok() || in.remaining() < before, "a read that succeeds consumes bytes");
    }
    fuzz_check(in.fits(in.remaining() + 1, 1) == false, "a count past the payload is refused");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> rest(data, size);
    const bool compact = script_stream_is_compact(rest);
    while (!rest.empty()) {
        ScriptToken header;
        std::size_t header_size = kScriptTokenHeaderSize;
        ScriptTokenStatus status;
        if (compact) {
            status = load_compact_script_token(rest.data(), rest.size(), &header, &header_size);
        } else if (rest.size() < std::size_t(kScriptTokenHeaderSize)) {
            status = ScriptTokenStatus::Truncated;
        } else {
            status = load_script_token(rest.data(), &header);
        }
        fuzz_check(script_token_status_text(status) != nullptr, "every refusal has a text");
        if (status != ScriptTokenStatus::Ok)
            return 0;
        fuzz_check(check_script_token(header) == ScriptTokenStatus::Ok,
                   "an accepted header passes the checks");
        if (!compact) {
            uint8_t again[kScriptTokenHeaderSize];
            store_script_token(header, again);
            fuzz_check(std::memcmp(again, rest.data(), sizeof again) == 0,
                       "a header stores back to its bytes");
        }
        const std::size_t payload_size = std::size_t(header.length) - kScriptTokenHeaderSize;
        if (rest.size() - header_size < payload_size)
            return 0;
        walk_payload(rest.subspan(header_size, payload_size));
        rest = rest.subspan(header_size + payload_size);
    }
    return 0;
}
