// toolkit/md5_digest.h: the MD5 message digest (RFC 1321), as brush
// definitions are fingerprinted with it.
//
// The context is the caller's (usually on its stack): init, any number of
// updates, then final, which writes the 16 digest bytes and zeroes the
// context. No state outside the context; safe on any thread.
#pragma once
#include <cstdint>

struct MD5Context {
    uint32_t state[4];  // A, B, C, D
    uint32_t count[2];  // message length in bits, low word first
    uint8_t buffer[64]; // input not yet transformed
};
static_assert(sizeof(MD5Context) == 88);

void md5_init(MD5Context* context);
// Digests `length` more bytes of the message; the pending buffer keeps what
// does not fill a 64-byte block.
void md5_update(MD5Context* context, const uint8_t* input, uint32_t length);
// Pads to 56 modulo 64, appends the bit count, writes the digest and clears the context.
void md5_final(uint8_t digest[16], MD5Context* context);

// The compression function over one 64-byte block.
void md5_transform(uint32_t state[4], const uint8_t block[64]);
// Little-endian words to bytes and back; length counts bytes (a multiple of 4).
void md5_encode(uint8_t* output, const uint32_t* input, uint32_t length);
void md5_decode(uint32_t* output, const uint8_t* input, uint32_t length);
