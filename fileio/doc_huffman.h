// fileio/doc_huffman.h: the byte codes of compressed document rows: the code
// tree built from byte counts, the decode table stored with a block, and the
// packing and unpacking of rows with them.
//
// The two code tables are allocated once by init_row_codec_tables and shared:
// building codes for a block overwrites the decode table, and each block
// reader loads its own table into the same place. Only one block is coded or
// decoded at a time, and the tables are built on the user-interface thread;
// the RowCodes and RowDecoder made from them are copies that the row
// threads use.
//
// The decode table in memory: entry 0 is the root; each entry holds the child
// taken on a 0 bit and on a 1 bit, an inner child as its entry index, a leaf
// as 0x8000 | symbol. In a file an inner child is its entry index x 4, and
// every value is big-endian.
#pragma once
#include <cstddef>
#include <cstdint>

struct BufferedFile;

constexpr int kCodeNodeCount = 512;
constexpr int kDecodeEntryMax = 511; // entries a block's table may hold
constexpr uint16_t kDecodeLeaf = 0x8000;
// The longest code the row packer writes correctly; build_code_tree keeps
// every code within it.
constexpr int kMaxCodeLength = 25;

// CodeNode flag bits; bits 0-4 hold the code length.
constexpr uint8_t kCodeMerged = 0x80;
constexpr uint8_t kCodeLeaf = 0x40;
constexpr uint8_t kCodeAbsent = 0x20;
constexpr uint8_t kCodeLengthMask = 0x1F;

struct CodeNode {
    uint8_t symbol = 0;
    uint8_t flags = 0;
    int16_t preorder = 0;
    int16_t child1 = -1; // taken on a 1 bit; -1 for a leaf
    int16_t child0 = -1; // taken on a 0 bit
    uint32_t code = 0;   // the path bits, first bit most significant
    uint64_t weight = 0;
};

struct DecodeEntry {
    uint16_t child0 = 0;
    uint16_t child1 = 0;
};

// The shared tables (null before init_row_codec_tables).
extern CodeNode* g_code_nodes;      // kCodeNodeCount nodes
extern DecodeEntry* g_decode_table; // kCodeNodeCount entries

// Allocates both tables once (later calls keep them); false when memory is
// short, which stops the start-up.
bool init_row_codec_tables();

// Builds the code tree of the 256 byte counts into g_code_nodes and returns
// the root's index. Counts of bytes 0 and 1 are raised to 1 when zero (the
// tree always has two leaves); a byte counted 0 gets no code. When the
// counts are so skewed that a code would pass kMaxCodeLength bits, the
// counts are halved (a counted byte keeps at least 1) and the tree rebuilt
// until every code fits.
int16_t build_code_tree(const uint32_t counts[256]);
// Gives every node of the tree its code and code length (its depth).
void assign_codes(int16_t root);
// Fills g_decode_table from the tree, inner nodes in pre-order (0-bit
// subtree first), and returns the entry count (coded symbols - 1).
int16_t build_decode_table(int16_t root);
// Writes the first n entries of g_decode_table in file form (n x 4 bytes);
// the in-memory table is left as it was.
void write_decode_table(BufferedFile* file, int16_t n);

// Turns n entries of a decode table in file form (big-endian, inner children
// as byte offsets, the older leaf form of an entry whose first value is
// 0xFFFF) into g_decode_table in memory form. False when n is outside 1 to
// kDecodeEntryMax, a child refers past the table or not to an entry start,
// or a walk from the root can come back to an entry it is under (nothing a
// walk could leave the table through or loop in).
bool load_decode_table(const uint8_t* bytes, int16_t n);
// Takes n entries already in memory form (the built-in table); false on the
// same checks.
bool load_decode_table_entries(const DecodeEntry* entries, int16_t n);

// The codes of the 256 byte values for packing: code bits right-aligned, and
// a length of 0 for a byte without a code; `packed` holds both as
// code | length << 26 for the packer's loop.
struct RowCodes {
    uint32_t code[256] = {};
    uint8_t length[256] = {};
    uint32_t packed[256] = {};
};
// The codes of the leaves of g_code_nodes (after assign_codes).
void collect_row_codes(RowCodes* codes);

// Packs n bytes as codes, first bit most significant, the last byte filled
// with zero bits. Returns the bytes written, or SIZE_MAX when a byte has no
// code or the result would pass `limit` bytes (out then holds rubbish).
// `out` must hold limit + 8 bytes.
size_t pack_huffman(const uint8_t* bytes, size_t n, const RowCodes& codes, uint8_t* out, size_t limit);

// A fast decoder made from the loaded decode table: a lookup of the next
// kDecodeLookupBits bits gives the codes they hold whole (up to
// kLookupSymbols), or the node where the walk goes on bit by bit for a
// longer code.
constexpr int kDecodeLookupBits = 11;
constexpr int kLookupSymbols = 4;
// A lookup entry: the symbols in bytes 0-3, first one lowest; their count,
// their bits together and the first one's bits in the bytes below. A count
// of 0 marks a longer code, the node reached in the low 16 bits.
constexpr int kLookupCountShift = 32;
constexpr int kLookupBitsShift = 40;
constexpr int kLookupFirstShift = 48;
struct RowDecoder {
    uint64_t lookup[1 << kDecodeLookupBits] = {};
    // A copy of the decode table for the codes past the lookup, so that a
    // decoder reads nothing shared and rows can be decoded on any thread.
    DecodeEntry table[kDecodeEntryMax] = {};
    int16_t entries = 0;
};
// Builds the decoder from the first `entries` entries of g_decode_table
// (checked as load_decode_table does).
bool build_row_decoder(RowDecoder* decoder, int16_t entries);
// Decodes exactly n bytes from `size` packed bytes into out; false when the
// codes run past the packed bytes. `packed` must have 8 readable bytes
// beyond `size`. Safe on any thread: it reads only its arguments.
bool unpack_huffman(const RowDecoder& decoder, const uint8_t* packed, size_t size, uint8_t* out, size_t n);
// Two rows decoded together (faster than one after the other), each exactly
// as unpack_huffman decodes it: ok[0] and ok[1] are its results.
struct HuffmanRow {
    const uint8_t* packed;
    size_t size;
    uint8_t* out;
    size_t n;
};
void unpack_huffman_pair(const RowDecoder& decoder, const HuffmanRow& first, const HuffmanRow& second,
                         bool ok[2]);
