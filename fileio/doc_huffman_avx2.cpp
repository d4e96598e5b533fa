// fileio/doc_huffman_avx2.cpp: the Huffman row packer built for processors
// with AVX2 and BMI2, whose shifts by a register count are single
// instructions; the code is the portable packer's, so are the bytes.
#include "fileio/doc_huffman_pack.h"

[[gnu::target("avx2,bmi2")]] size_t pack_huffman_bmi2(const uint8_t* bytes, size_t n, const RowCodes& codes,
                                                      uint8_t* out, size_t limit)
{
    return doc_pack_codes(bytes, n, codes, out, limit);
}
