/*
 * Computes MD5 digests of data supplied in pieces. The caller runs md5_init, then md5_update as
 * often as needed, then md5_final. The context carries the four state words, the message length in
 * bits and a buffer for an unfinished block; md5_update passes each completed 64-byte block to
 * md5_transform, which folds it into the state. md5_final feeds the padding and length through
 * md5_update as well, so the last block takes the same path.
 */
#include "toolkit/md5_digest.h"

#include <cstring>

namespace {

// Takes the bit of y where x is 1 and of z where x is 0; md5_g chooses between x and y by z in the
// same way.
constexpr uint32_t md5_f(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & y) | (~x & z);
}
constexpr uint32_t md5_g(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & z) | (y & ~z);
}
constexpr uint32_t md5_h(uint32_t x, uint32_t y, uint32_t z)
{
    return x ^ y ^ z;
}
constexpr uint32_t md5_i(uint32_t x, uint32_t y, uint32_t z)
{
    return y ^ (x | ~z);
}

// n must lie between 1 and 31, since a shift by 32 is undefined; the table's shifts run from 4 to
// 23.
constexpr uint32_t md5_rotate_left(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// One round: 16 steps of a = b + ((a + f(b, c, d) + x[k] + t) <<< s), the
// registers rotating by one each step. The message-word order, shifts and
// sines are RFC 1321's, listed once per round.
struct Md5Round {
    uint32_t (*f)(uint32_t, uint32_t, uint32_t);
    int first_word, word_step;
    int shifts[4];
};

constexpr Md5Round kMd5Rounds[4] = {
    {md5_f, 0, 1, {7, 12, 17, 22}},
    {md5_g, 1, 5, {5, 9, 14, 20}},
    {md5_h, 5, 3, {4, 11, 16, 23}},
    {md5_i, 0, 7, {6, 10, 15, 21}},
};

// T[i] = floor(2^32 · |sin(i + 1)|).
constexpr uint32_t kMd5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr uint8_t kMd5Padding[64] = {0x80};

} // namespace

void md5_encode(uint8_t* output, const uint32_t* input, uint32_t length)
{
    // length counts bytes and must be a multiple of 4. The low byte goes first whatever the
    // machine's own order.
    for (uint32_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = uint8_t(input[i]);
        output[j + 1] = uint8_t(input[i] >> 8);
        output[j + 2] = uint8_t(input[i] >> 16);
        output[j + 3] = uint8_t(input[i] >> 24);
    }
}

void md5_decode(uint32_t* output, const uint8_t* input, uint32_t length)
{
    for (uint32_t i = 0, j = 0; j < length; ++i, j += 4)
        output[i] = uint32_t(input[j]) | uint32_t(input[j + 1]) << 8 | uint32_t(input[j + 2]) << 16 |
                    uint32_t(input[j + 3]) << 24;
}

void md5_transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    md5_decode(x, block, 64);
    uint32_t reg[4] = {state[0], state[1], state[2], state[3]}; // a, b, c, d
    for (int round = 0; round < 4; ++round) {
        const Md5Round& r = kMd5Rounds[round];
        for (int step = 0; step < 16; ++step) {
            // The second round starts at word 1 and steps by 5, so it reads words 1, 6, 11, then
            // 16 & 15 = 0. Each step size is odd, so a round uses all 16 words once.
            const int word = (r.first_word + r.word_step * step) & 15;
            const uint32_t sum =
                reg[0] + r.f(reg[1], reg[2], reg[3]) + x[word] + kMd5Sines[round * 16 + step];
            const uint32_t next = reg[1] + md5_rotate_left(sum, r.shifts[step & 3]);
            reg[0] = reg[3], reg[3] = reg[2], reg[2] = reg[1], reg[1] = next;
        }
    }
    // The block's result is added to the previous state, not stored over it, which chains the
    // blocks together.
    for (int i = 0; i < 4; ++i)
        state[i] += reg[i];
    std::memset(x, 0, sizeof x); // the message words stay nowhere but in the context
}

void md5_init(MD5Context* context)
{
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void md5_update(MD5Context* context, const uint8_t* input, uint32_t length)
{
    // The count is in bits, so dropping three bits and keeping six gives the number of bytes
    // waiting in the buffer.
    uint32_t index = (context->count[0] >> 3) & 0x3F;
    // A sum smaller than what was added shows a carry into the high word. The three bits that
    // length << 3 loses are added there below.
    const uint32_t low = context->count[0] + (length << 3);
    if (low < (length << 3))
        ++context->count[1];
    context->count[0] = low;
    context->count[1] += length >> 29;

    const uint32_t room = 64 - index;
    uint32_t i = 0;
    // With 10 bytes waiting and 150 supplied, 54 fill the buffer, the next 64 are hashed straight
    // from the input and the last 32 are kept at the buffer's start.
    if (length >= room) {
        std::memcpy(&context->buffer[index], input, room);
        md5_transform(context->state, context->buffer);
        for (i = room; i + 63 < length; i += 64)
            md5_transform(context->state, &input[i]);
        index = 0;
    }
    if (length > i)
        std::memcpy(&context->buffer[index], &input[i], length - i);
}

void md5_final(uint8_t digest[16], MD5Context* context)
{
    uint8_t bits[8];
    // The length is saved before padding because md5_update also counts the padding bytes.
    md5_encode(bits, context->count, 8);
    const uint32_t index = (context->count[0] >> 3) & 0x3F;
    // Padding ends at byte 56 of a block, leaving 8 for the length: index 55 needs 1 byte, while
    // 56 needs 64 and spills into another block. It is never 0, so the 0x80 marker is always
    // written.
    const uint32_t pad_length = index < 56 ? 56 - index : 120 - index;
    md5_update(context, kMd5Padding, pad_length);
    md5_update(context, bits, 8);
    md5_encode(digest, context->state, 16);
    // Clearing also wipes the starting state, so the context needs md5_init before it is used
    // again.
    std::memset(context, 0, sizeof *context);
}
