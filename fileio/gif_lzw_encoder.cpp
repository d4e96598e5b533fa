// The GIF writer's LZW encoder: strings found through 1029 hash chains, kept
// packed at the minimum code size in a pool of 512,000 bytes.
#include "fileio/gif_writer.h"

#include <cstdint>
#include <memory>
#include <new>

#include "fileio/gif_reader.h"
#include "fileio/gif_symbols.h"

namespace {

struct GifEncodeEntry {
    uint16_t code = 0;
    uint16_t length = 0; // symbols
    int32_t offset = 0;  // of the packed symbols in the pool
    uint32_t hash = 0;
    int16_t next = -1; // the next entry of the same bucket
    // The string is the one of `prefix` followed by `last`. The table holds
    // every string once and the prefix of each of its strings, so an entry
    // equals the current string followed by a symbol exactly when it extends
    // the current string's entry by that symbol.
    int16_t prefix = -1;
    uint8_t last = 0;
};

struct GifEncoderState {
    std::unique_ptr<GifEncodeEntry[]> entries;
    std::unique_ptr<int16_t[]> buckets;
    std::unique_ptr<uint8_t[]> pool;
    int32_t pool_free = 0;
    int32_t pool_left = 0;
    int16_t symbol_bits = 8;
    int16_t width = 9;
    int32_t next_free = 0;
    uint32_t held = 0; // codes enter above the bits held; bytes leave from the bottom
    int32_t held_bits = 0;
    int32_t length = 0; // the current string: symbols, rolling hash, its code
    uint32_t hash = 0;
    int32_t prefix = -1;
};

GifEncoderState g_gif_encoder;

constexpr int32_t kGifResetAtCode = 4094;
constexpr int32_t kGifResetPoolLow = 2000;
constexpr int32_t kGifTrailingZeroCodes = 5;

uint32_t gif_rotate_hash(uint32_t hash, uint8_t symbol)
{
    return ((hash << 7) | (hash >> 25)) + symbol;
}

// Puts codes into the output a byte at a time.
class GifCodeWriter {
  public:
    GifCodeWriter(GifEncoderState& state, uint8_t* output, int32_t room)
        : state_(state), out_(output), start_(output), room_(room)
    {
    }
    void put(uint32_t code)
    {
        state_.held |= code << state_.held_bits;
        state_.held_bits += state_.width;
        while (state_.held_bits >= 8) {
            if (room_ <= 0) {
                overflow_ = true;
                return;
            }
            *out_++ = uint8_t(state_.held);
            state_.held >>= 8;
            state_.held_bits -= 8;
            --room_;
        }
    }
    bool overflow() const { return overflow_; }
    int32_t written() const { return int32_t(out_ - start_); }

  private:
    GifEncoderState& state_;
    uint8_t* out_;
    uint8_t* start_;
    int32_t room_;
    bool overflow_ = false;
};

void gif_encoder_restart(GifEncoderState& e, int16_t min_code_size)
{
    gif_encoder_reset(min_code_size);
    e.width = int16_t(min_code_size + 1);
    e.next_free = (1 << min_code_size) + 2;
    e.length = 0;
    e.hash = 0;
    e.prefix = -1;
}

// The bucket of the string that extends the entry `prefix` by `symbol`. The
// rolling hash alone would put every string of one repeated index 0 into one
// bucket (it stays 0), so the chains are keyed by the prefix and the symbol.
size_t gif_bucket_of(int32_t prefix, uint8_t symbol)
{
    const uint32_t mixed = (uint32_t(prefix) << 8 | symbol) * 0x9E3779B1u;
    return size_t((uint64_t(mixed) * uint64_t(kGifHashBuckets)) >> 32);
}

// The entry that extends the current string by `symbol`, or -1.
int32_t gif_find_extension(const GifEncoderState& e, uint32_t hash, int32_t length, uint8_t symbol)
{
    for (int32_t i = e.buckets[gif_bucket_of(e.prefix, symbol)]; i >= 0; i = e.entries[size_t(i)].next) {
        const GifEncodeEntry& entry = e.entries[size_t(i)];
        if (entry.hash == hash && entry.length == length && entry.prefix == e.prefix && entry.last == symbol)
            return entry.code;
    }
    return -1;
}

} // namespace

bool gif_encoder_alloc()
{
    GifEncoderState& e = g_gif_encoder;
    e.entries.reset(new (std::nothrow) GifEncodeEntry[kGifCodeCount]);
    e.buckets.reset(new (std::nothrow) int16_t[kGifHashBuckets]);
    e.pool.reset(new (std::nothrow) uint8_t[kGifStringPoolBytes]);
    if (!e.entries || !e.buckets || !e.pool) {
        gif_encoder_free();
        return false;
    }
    e.pool_left = 0;
    return true;
}

void gif_encoder_free()
{
    GifEncoderState& e = g_gif_encoder;
    e.entries.reset();
    e.buckets.reset();
    e.pool.reset();
    e.pool_left = 0;
    e.length = 0;
}

void gif_encoder_reset(int16_t min_code_size)
{
    GifEncoderState& e = g_gif_encoder;
    if (!e.entries || min_code_size < 1 || min_code_size > 8)
        return;
    const int32_t roots = 1 << min_code_size;
    for (int32_t b = 0; b < kGifHashBuckets; ++b)
        e.buckets[size_t(b)] = -1;
    for (int32_t i = 0; i < roots; ++i) {
        const uint8_t symbol = uint8_t(i);
        (void)pack_symbols(e.pool.get() + i, &symbol, min_code_size, 1);
        GifEncodeEntry& entry = e.entries[size_t(i)];
        entry = GifEncodeEntry{uint16_t(i), 1, i, uint32_t(i), e.buckets[size_t(i)], -1, symbol};
        e.buckets[size_t(i)] = int16_t(i);
    }
    e.symbol_bits = min_code_size;
    e.pool_free = roots;
    e.pool_left = kGifStringPoolBytes - roots;
}

int32_t gif_encoder_string_length()
{
    return g_gif_encoder.length;
}

int32_t gif_encoder_pool_left()
{
    return g_gif_encoder.pool_left;
}

bool gif_lzw_encode(const uint8_t* row, int32_t count, uint8_t* output, int32_t* room_and_written,
                    int16_t min_code_size, bool first_row, bool last_row)
{
    GifEncoderState& e = g_gif_encoder;
    if (!e.entries || min_code_size < 1 || min_code_size > 8 || count < 0)
        return false;
    const uint32_t clear = 1u << min_code_size;
    const uint32_t end = clear + 1;
    if (first_row) {
        gif_encoder_restart(e, min_code_size);
        e.held = clear;
        e.held_bits = e.width;
    }
    GifCodeWriter writer(e, output, *room_and_written);
    // The current string lies in the bytes before the row (carried over by
    // the caller) and then in the row itself.
    const uint8_t* start = row - e.length;
    const auto reset_when_full = [&](int32_t position) {
        if ((e.next_free == kGifResetAtCode || e.pool_left < kGifResetPoolLow) &&
            (position < count || !last_row)) {
            if (e.prefix >= 0)
                writer.put(uint32_t(e.prefix));
            writer.put(clear);
            gif_encoder_restart(e, min_code_size);
            start = row + position;
        }
    };
    reset_when_full(0);
    bool ok = true;
    for (int32_t i = 0; i < count && ok; ++i) {
        const uint8_t symbol = row[i];
        const uint32_t hash = gif_rotate_hash(e.hash, symbol);
        const int32_t length = e.length + 1;
        const int32_t found = length == 1 ? int32_t(symbol) : gif_find_extension(e, hash, length, symbol);
        if (found >= 0) {
            e.prefix = found;
            e.hash = hash;
            e.length = length;
            continue;
        }
        writer.put(uint32_t(e.prefix));
        if (length > kGifMaxStringSymbols) {
            ok = false;
            break;
        }
        if (e.pool_left <= length) {
            e.pool_left = 0; // tells the caller the pool was used up
            ok = false;
            break;
        }
        e.pool_left -= length;
        const int32_t bytes = pack_symbols(e.pool.get() + e.pool_free, start, e.symbol_bits, length);
        GifEncodeEntry& entry = e.entries[size_t(e.next_free)];
        const size_t bucket = gif_bucket_of(e.prefix, symbol);
        entry = GifEncodeEntry{uint16_t(e.next_free), uint16_t(length),  e.pool_free, hash,
                               e.buckets[bucket],     int16_t(e.prefix), symbol};
        e.buckets[bucket] = int16_t(e.next_free);
        e.pool_free += bytes;
        ++e.next_free;
        if (e.next_free == (1 << e.width) + 1 && e.width < kGifMaxCodeWidth)
            ++e.width;
        e.length = 1;
        e.hash = symbol;
        e.prefix = symbol;
        start = row + i;
        reset_when_full(i + 1);
    }
    if (ok && last_row) {
        if (e.prefix >= 0)
            writer.put(uint32_t(e.prefix));
        if (e.next_free == (1 << e.width) && e.width < kGifMaxCodeWidth)
            ++e.width;
        writer.put(end);
        for (int32_t i = 0; i < kGifTrailingZeroCodes; ++i)
            writer.put(0);
        e.length = 0;
    }
    *room_and_written = writer.written();
    return ok && !writer.overflow();
}
