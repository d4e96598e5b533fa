/*
 * Decodes the run lengths of T.4 fax data, one white or black run per call. Two code lists, plus
 * the codes both colours share, are built into two binary trees at compile time. A decode pulls
 * bits from a T4BitReader and steps down the tree of its colour until it meets a leaf. The trees
 * are constant, so everything that changes between calls lives in the reader, which
 * t4_reader_start must fill before anything else uses it.
 */
#include "fileio/ccitt_runs.h"

#include <array>
#include <cstddef>

namespace {

// A code as its bits written out, and the run length it stands for.
struct T4Code {
    // Kept as text because leading zeros count: among the white codes "0111" is 2 and "00111" is
    // 10, though both equal 7 as numbers. The first character is the first bit read.
    const char* bits;
    int16_t run;
};

// Terminating codes 0..63 and make-up codes 64..1728 of white runs.
constexpr T4Code kWhiteCodes[] = {
    {"00110101", 0},     {"000111", 1},       {"0111", 2},         {"1000", 3},         {"1011", 4},
    {"1100", 5},         {"1110", 6},         {"1111", 7},         {"10011", 8},        {"10100", 9},
    {"00111", 10},       {"01000", 11},       {"001000", 12},      {"000011", 13},      {"110100", 14},
    {"110101", 15},      {"101010", 16},      {"101011", 17},      {"0100111", 18},     {"0001100", 19},
    {"0001000", 20},     {"0010111", 21},     {"0000011", 22},     {"0000100", 23},     {"0101000", 24},
    {"0101011", 25},     {"0010011", 26},     {"0100100", 27},     {"0011000", 28},     {"00000010", 29},
    {"00000011", 30},    {"00011010", 31},    {"00011011", 32},    {"00010010", 33},    {"00010011", 34},
    {"00010100", 35},    {"00010101", 36},    {"00010110", 37},    {"00010111", 38},    {"00101000", 39},
    {"00101001", 40},    {"00101010", 41},    {"00101011", 42},    {"00101100", 43},    {"00101101", 44},
    {"00000100", 45},    {"00000101", 46},    {"00001010", 47},    {"00001011", 48},    {"01010010", 49},
    {"01010011", 50},    {"01010100", 51},    {"01010101", 52},    {"00100100", 53},    {"00100101", 54},
    {"01011000", 55},    {"01011001", 56},    {"01011010", 57},    {"01011011", 58},    {"01001010", 59},
    {"01001011", 60},    {"00110010", 61},    {"00110011", 62},    {"00110100", 63},    {"11011", 64},
    {"10010", 128},      {"010111", 192},     {"0110111", 256},    {"00110110", 320},   {"00110111", 384},
    {"01100100", 448},   {"01100101", 512},   {"01101000", 576},   {"01100111", 640},   {"011001100", 704},
    {"011001101", 768},  {"011010010", 832},  {"011010011", 896},  {"011010100", 960},  {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280}, {"011011010", 1344},
    {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600}, {"011000", 1664},
    {"010011011", 1728},
};

// Terminating codes 0..63 and make-up codes 64..1728 of black runs.
constexpr T4Code kBlackCodes[] = {
    {"0000110111", 0},
    {"010", 1},
    {"11", 2},
    {"10", 3},
    {"011", 4},
    {"0011", 5},
    {"0010", 6},
    {"00011", 7},
    {"000101", 8},
    {"000100", 9},
    {"0000100", 10},
    {"0000101", 11},
    {"0000111", 12},
    {"00000100", 13},
    {"00000111", 14},
    {"000011000", 15},
    {"0000010111", 16},
    {"0000011000", 17},
    {"0000001000", 18},
    {"00001100111", 19},
    {"00001101000", 20},
    {"00001101100", 21},
    {"00000110111", 22},
    {"00000101000", 23},
    {"00000010111", 24},
    {"00000011000", 25},
    {"000011001010", 26},
    {"000011001011", 27},
    {"000011001100", 28},
    {"000011001101", 29},
    {"000001101000", 30},
    {"000001101001", 31},
    {"000001101010", 32},
    {"000001101011", 33},
    {"000011010010", 34},
    {"000011010011", 35},
    {"000011010100", 36},
    {"000011010101", 37},
    {"000011010110", 38},
    {"000011010111", 39},
    {"000001101100", 40},
    {"000001101101", 41},
    {"000011011010", 42},
    {"000011011011", 43},
    {"000001010100", 44},
    {"000001010101", 45},
    {"000001010110", 46},
    {"000001010111", 47},
    {"000001100100", 48},
    {"000001100101", 49},
    {"000001010010", 50},
    {"000001010011", 51},
    {"000000100100", 52},
    {"000000110111", 53},
    {"000000111000", 54},
    {"000000100111", 55},
    {"000000101000", 56},
    {"000001011000", 57},
    {"000001011001", 58},
    {"000000101011", 59},
    {"000000101100", 60},
    {"000001011010", 61},
    {"000001100110", 62},
    {"000001100111", 63},
    {"0000001111", 64},
    {"000011001000", 128},
    {"000011001001", 192},
    {"000001011011", 256},
    {"000000110011", 320},
    {"000000110100", 384},
    {"000000110101", 448},
    {"0000001101100", 512},
    {"0000001101101", 576},
    {"0000001001010", 640},
    {"0000001001011", 704},
    {"0000001001100", 768},
    {"0000001001101", 832},
    {"0000001110010", 896},
    {"0000001110011", 960},
    {"0000001110100", 1024},
    {"0000001110101", 1088},
    {"0000001110110", 1152},
    {"0000001110111", 1216},
    {"0000001010010", 1280},
    {"0000001010011", 1344},
    {"0000001010100", 1408},
    {"0000001010101", 1472},
    {"0000001011010", 1536},
    {"0000001011011", 1600},
    {"0000001100100", 1664},
    {"0000001100101", 1728},
};

// The extended make-up codes both colours share, and the end of line.
constexpr T4Code kSharedCodes[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};
constexpr T4Code kEndOfLine = {"000000000001", -1};

// A node of a code tree: the child for each bit (0 = none), or at a leaf
// the run it ends in. The trees are laid out once, at compile time, from the
// code lists above, so the walk is a branch per bit.
struct T4Node {
    int16_t child[2] = {0, 0};
    // Means something only where leaf is true. Since 0 is also a real run length, it can't mark a
    // leaf by itself.
    int16_t run = 0;
    bool leaf = false;
};

// Must equal the run stored in kEndOfLine. walk_run compares against it before adding, and a
// mismatch would let the marker pass for a terminating code, being below 64.
constexpr int kEndOfLineRun = -1;
constexpr size_t kTreeNodes = 256;

struct T4Tree {
    std::array<T4Node, kTreeNodes> nodes{};
    // Also the index of the next free node. No child ever points back to the root, which is why 0
    // can mean "none".
    int16_t used = 1; // node 0 is the root
    bool sound = true;

    // Follows the code from the root and creates only the nodes not yet there. In the black tree
    // "0000110111" takes nodes 1 to 10; "010" then shares node 1 and adds 11 and 12, with 12 the
    // leaf for run 1.
    constexpr void add(const T4Code& code)
    {
        int16_t at = 0;
        for (const char* bit = code.bits; *bit != 0; ++bit) {
            if (nodes[size_t(at)].leaf)
                sound = false; // a code may not lie inside another
            const int b = *bit == '1' ? 1 : 0;
            if (nodes[size_t(at)].child[b] == 0) {
                if (size_t(used) >= kTreeNodes) {
                    sound = false;
                    return;
                }
                nodes[size_t(at)].child[b] = used++;
            }
            at = nodes[size_t(at)].child[b];
        }
        // Catches a duplicate code, or one that is the beginning of a longer code added earlier.
        // With the leaf test in the loop, which catches the opposite order, a clash is found
        // however the lists are sorted.
        if (nodes[size_t(at)].leaf || nodes[size_t(at)].child[0] != 0 || nodes[size_t(at)].child[1] != 0)
            sound = false;
        nodes[size_t(at)].leaf = true;
        nodes[size_t(at)].run = code.run;
    }
};

template <size_t N> constexpr T4Tree make_tree(const T4Code (&codes)[N])
{
    T4Tree tree;
    for (const T4Code& code : codes)
        tree.add(code);
    for (const T4Code& code : kSharedCodes)
        tree.add(code);
    tree.add(kEndOfLine);
    return tree;
}

constexpr T4Tree kWhiteTree = make_tree(kWhiteCodes);
constexpr T4Tree kBlackTree = make_tree(kBlackCodes);
// Stops the build if an edited list holds clashing codes or needs more than kTreeNodes nodes. A
// code left out of a list is not noticed.
static_assert(kWhiteTree.sound && kBlackTree.sound, "every code is a leaf of its own");

int32_t walk_run(const T4Tree& tree, T4BitReader* reader)
{
    int32_t run = 0;
    for (;;) {
        int16_t at = 0;
        for (;;) {
            const int32_t bit = t4_read_bit(reader);
            // Make-up lengths already added are kept, while a code cut off midway adds nothing.
            if (bit < 0)
                return run < 0 ? 0 : run; // nothing more to read
            at = tree.nodes[size_t(at)].child[bit];
            // Unlike the end of the data, this drops any make-up lengths already added, and the
            // bits read stay consumed. The caller gets the same 0 as for a true empty run.
            if (at == 0)
                return 0; // no code starts so: eight 0 bits that are not an end of line
            if (tree.nodes[size_t(at)].leaf)
                break;
        }
        const int32_t length = tree.nodes[size_t(at)].run;
        if (length == kEndOfLineRun) {
            --run;
            continue;
        }
        run += length;
        // Make-up codes are 64 or more, so a smaller length closes the run. White 200 is "010111"
        // (192) then "10011" (8); exactly 64 still needs the code for 0 after "11011".
        if (length < 64)
            return run < 0 ? 0 : run;
    }
}

} // namespace

// The reader keeps the pointer and copies nothing, so the bytes must outlive it. A null pointer or
// a size of 0 or less gives a reader that is empty from the start.
void t4_reader_start(T4BitReader* reader, const uint8_t* bytes, int32_t size)
{
    reader->start = bytes;
    reader->current = bytes;
    reader->byte = 0;
    reader->bits_left = 0;
    reader->bytes_left = size > 0 && bytes != nullptr ? size : 0;
}

// Returns 0 or 1, or -1 once the data is used up, and then keeps returning -1 without changing the
// reader. A new byte is loaded only when a bit of it is wanted.
int32_t t4_read_bit(T4BitReader* reader)
{
    if (reader->bits_left == 0) {
        if (reader->bytes_left <= 0)
            return -1;
        reader->byte = *reader->current++;
        --reader->bytes_left;
        reader->bits_left = 8;
    }
    // The highest bit goes out first and the rest shift up: 0xA0 yields 1, 0, 1 and then five 0
    // bits.
    const int32_t bit = int32_t((reader->byte >> 7) & 1u);
    reader->byte = (reader->byte << 1) & 0xFFu;
    --reader->bits_left;
    return bit;
}

// Drops what is left of the current byte, so the next read loads a fresh one. Right after a byte's
// eighth bit nothing is left to drop, and no byte is skipped.
void t4_align_to_byte(T4BitReader* reader)
{
    reader->bits_left = 0;
    reader->byte = 0;
}

bool t4_reader_empty(const T4BitReader* reader)
{
    // Unread padding bits in the last byte still count as data; align first if they should not.
    return reader->bits_left == 0 && reader->bytes_left <= 0;
}

// The caller must know which colour is due, since the same bits differ by colour: "000111" is a
// white run of 1, but in black "00011" is already a run of 7.
int32_t ccitt_white_run(T4BitReader* reader)
{
    return walk_run(kWhiteTree, reader);
}

int32_t ccitt_black_run(T4BitReader* reader)
{
    return walk_run(kBlackTree, reader);
}
