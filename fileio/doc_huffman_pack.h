// fileio/doc_huffman_pack.h: the Huffman row packer's body, shared by the
// portable build in doc_huffman.cpp and the BMI2 build in
// doc_huffman_avx2.cpp (whose variable shifts take one instruction). Every
// function is inlined into its caller, so each build gets its own code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fileio/doc_huffman.h"

// pack_huffman on processors with AVX2 and BMI2 (the same bytes).
size_t pack_huffman_bmi2(const uint8_t* bytes, size_t n, const RowCodes& codes, uint8_t* out, size_t limit);
// True when pack_huffman takes pack_huffman_bmi2.
bool pack_huffman_uses_bmi2();

namespace {

constexpr uint32_t kDocCodeMask = 0x3FFFFFF; // the code bits of RowCodes::packed

[[gnu::always_inline]] inline void doc_store_be64(uint8_t* p, uint64_t v)
{
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

// Code bits waiting to be stored: the low `held` bits of `bits`, first bit
// highest. Between groups fewer than 8 are held.
struct DocCodeBits {
    uint64_t bits = 0;
    unsigned held = 0;

    [[gnu::always_inline]] inline void put(uint64_t code, unsigned length)
    {
        bits = bits << length | code;
        held += length;
    }
    // Stores all 8 bytes of the buffer (the bytes past the whole ones are
    // overwritten later) and moves on by the whole bytes; held is 1 to 64.
    [[gnu::always_inline]] inline size_t store(uint8_t* out)
    {
        doc_store_be64(out, bits << (64 - held));
        const size_t whole = held >> 3;
        held &= 7;
        return whole;
    }
};

// A run of codes joined into one: exact while its length is below 64.
struct DocCodeRun {
    uint64_t bits;
    unsigned length;
};

[[gnu::always_inline]] inline DocCodeRun doc_join(DocCodeRun a, DocCodeRun b)
{
    return {a.bits << (b.length & 63) | b.bits, a.length + b.length};
}

constexpr size_t kDocGroup = 8;

// The codes of bytes[0..8) joined as a tree, so that no code waits on more
// than three joins. `absent` gains its top bit when a byte has no code (a
// packed entry below 1 << 26 wraps when 1 << 26 is taken off).
[[gnu::always_inline]] inline DocCodeRun doc_join_group(const uint8_t* bytes, const RowCodes& codes,
                                                        uint32_t* absent)
{
    DocCodeRun c[kDocGroup];
#pragma GCC unroll 8
    for (size_t k = 0; k < kDocGroup; ++k) {
        const uint32_t e = codes.packed[bytes[k]];
        *absent |= e - (1u << 26);
        c[k] = {e & kDocCodeMask, e >> 26};
    }
    return doc_join(doc_join(doc_join(c[0], c[1]), doc_join(c[2], c[3])),
                    doc_join(doc_join(c[4], c[5]), doc_join(c[6], c[7])));
}

// The packer behind pack_huffman, inlined into each instruction set's build.
[[gnu::always_inline]] inline size_t doc_pack_codes(const uint8_t* bytes, size_t n, const RowCodes& codes,
                                                    uint8_t* out, size_t limit)
{
    // Eight codes per step, joined in a tree and stored as 8 bytes without a
    // branch on the lengths. Only a group too long for the 64-bit buffer
    // (rare codes) goes one code at a time. A byte without a code is noted,
    // not branched on, and refused at the end.
    DocCodeBits w;
    size_t o = 0;
    uint32_t absent = 0;
    // One code and its store; false once past the limit (every store
    // starts within it, so `out` needs only 8 bytes of slack).
    const auto put_one = [&](uint8_t byte) {
        const uint32_t entry = codes.packed[byte];
        absent |= entry - (1u << 26);
        w.put(entry & kDocCodeMask, entry >> 26);
        if (w.held > 0)
            o += w.store(out + o);
        return o <= limit;
    };
    size_t i = 0;
    for (; i + kDocGroup <= n; i += kDocGroup) {
        const DocCodeRun group = doc_join_group(bytes + i, codes, &absent);
        // 1 to 63 bits in all fit the buffer at once; 0 means only bytes
        // without a code, which the slow path leaves to the end's refusal.
        if (w.held + group.length - 1 < 63) {
            w.put(group.bits, group.length);
            o += w.store(out + o);
            if (o > limit)
                return SIZE_MAX;
            continue;
        }
        for (size_t k = 0; k < kDocGroup; ++k)
            if (!put_one(bytes[i + k]))
                return SIZE_MAX;
    }
    for (; i < n; ++i)
        if (!put_one(bytes[i]))
            return SIZE_MAX;
    if (w.held > 0)
        out[o++] = uint8_t(w.bits << (8 - w.held));
    return (absent >> 31) || o > limit ? SIZE_MAX : o;
}

} // namespace
