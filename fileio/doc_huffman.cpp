#include "fileio/doc_huffman.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "fileio/doc_huffman_pack.h"
#include "platform/okt_memory.h"
#include "raster/vector_switch.h"
#include "toolkit/be_io.h"
#include "toolkit/buffered_file.h"

CodeNode* g_code_nodes = nullptr;
DecodeEntry* g_decode_table = nullptr;

bool init_row_codec_tables()
{
    if (g_code_nodes && g_decode_table)
        return true;
    if (!g_decode_table)
        g_decode_table = reinterpret_cast<DecodeEntry*>(OktNewPtrClear(kCodeNodeCount * sizeof(DecodeEntry)));
    if (!g_code_nodes) {
        char* block = OktNewPtr(kCodeNodeCount * sizeof(CodeNode));
        if (block)
            g_code_nodes = new (block) CodeNode[kCodeNodeCount];
    }
    return g_code_nodes && g_decode_table;
}

namespace {

constexpr int kDocLeafCount = 256;

// The unmerged node of the smallest weight, the first of equal weights; -1
// when none is left. Marks it merged.
int doc_take_lightest(int node_count)
{
    int best = -1;
    for (int i = 0; i < node_count; ++i) {
        const CodeNode& n = g_code_nodes[i];
        if (!(n.flags & kCodeMerged) && (best < 0 || n.weight < g_code_nodes[best].weight))
            best = i;
    }
    if (best >= 0)
        g_code_nodes[best].flags |= kCodeMerged;
    return best;
}

// Builds the tree once; returns the root and the depth of the deepest leaf.
int16_t doc_build_tree_once(const uint32_t counts[256], int* deepest)
{
    for (int i = 0; i < kDocLeafCount; ++i) {
        CodeNode& n = g_code_nodes[i];
        n = CodeNode{};
        n.symbol = uint8_t(i);
        n.weight = counts[i];
        n.flags = n.weight == 0 ? uint8_t(kCodeLeaf | kCodeMerged | kCodeAbsent) : kCodeLeaf;
    }
    int count = kDocLeafCount;
    int root = -1;
    for (;;) {
        const int a = doc_take_lightest(count);
        const int b = doc_take_lightest(count);
        if (b < 0) {
            root = a;
            break;
        }
        CodeNode& inner = g_code_nodes[count];
        inner = CodeNode{};
        inner.child0 = int16_t(a);
        inner.child1 = int16_t(b);
        inner.weight = g_code_nodes[a].weight + g_code_nodes[b].weight;
        ++count;
    }
    // Children always precede their parent, so one pass down from the root
    // gives every depth (kept in the code-length bits for the moment).
    std::vector<uint8_t> depth(size_t(count), 0);
    *deepest = 0;
    for (int i = root; i >= kDocLeafCount; --i) {
        const CodeNode& n = g_code_nodes[i];
        depth[size_t(n.child0)] = uint8_t(depth[size_t(i)] + 1);
        depth[size_t(n.child1)] = uint8_t(depth[size_t(i)] + 1);
        *deepest = std::max({*deepest, int(depth[size_t(n.child0)]), int(depth[size_t(n.child1)])});
    }
    return int16_t(root);
}

} // namespace

int16_t build_code_tree(const uint32_t counts[256])
{
    uint32_t work[256];
    std::copy(counts, counts + 256, work);
    work[0] = std::max<uint32_t>(work[0], 1);
    work[1] = std::max<uint32_t>(work[1], 1);
    for (;;) {
        int deepest = 0;
        const int16_t root = doc_build_tree_once(work, &deepest);
        if (deepest <= kMaxCodeLength)
            return root;
        // Flatter counts give a shallower tree; a counted byte keeps a code.
        for (uint32_t& c : work)
            if (c > 0)
                c = std::max<uint32_t>(c >> 1, 1);
    }
}

void assign_codes(int16_t root)
{
    struct Step {
        int16_t node;
        uint8_t depth;
        uint32_t code;
    };
    Step stack[2 * kMaxCodeLength + 2];
    int top = 0;
    stack[top++] = {root, 0, 0};
    while (top > 0) {
        const Step s = stack[--top];
        CodeNode& n = g_code_nodes[s.node];
        n.code = s.code;
        n.flags = uint8_t((n.flags & ~kCodeLengthMask) | (s.depth & kCodeLengthMask));
        if (n.child0 < 0)
            continue;
        // 1-bit child pushed first so that the 0-bit subtree is walked first.
        stack[top++] = {n.child1, uint8_t(s.depth + 1), s.code << 1 | 1};
        stack[top++] = {n.child0, uint8_t(s.depth + 1), s.code << 1};
    }
}

int16_t build_decode_table(int16_t root)
{
    if (g_code_nodes[root].child0 < 0) {
        g_decode_table[0] = {uint16_t(kDecodeLeaf | g_code_nodes[root].symbol),
                             uint16_t(kDecodeLeaf | g_code_nodes[root].symbol)};
        return 1;
    }
    // Pre-order numbers first, then the entries from them.
    int16_t stack[2 * kMaxCodeLength + 2];
    int top = 0;
    int16_t next = 0;
    stack[top++] = root;
    while (top > 0) {
        CodeNode& n = g_code_nodes[stack[--top]];
        n.preorder = next++;
        if (g_code_nodes[n.child1].child0 >= 0)
            stack[top++] = n.child1;
        if (g_code_nodes[n.child0].child0 >= 0)
            stack[top++] = n.child0;
    }
    const auto child_value = [](int16_t child) {
        const CodeNode& c = g_code_nodes[child];
        return c.child0 < 0 ? uint16_t(kDecodeLeaf | c.symbol) : uint16_t(c.preorder);
    };
    for (int i = kDocLeafCount; i <= root; ++i) {
        const CodeNode& n = g_code_nodes[i];
        g_decode_table[n.preorder] = {child_value(n.child0), child_value(n.child1)};
    }
    return next;
}

void write_decode_table(BufferedFile* file, int16_t n)
{
    if (n <= 0)
        return;
    std::vector<uint8_t> bytes(size_t(std::max<int16_t>(n, 0)) * 4);
    const auto stored = [](uint16_t child) { return child & kDecodeLeaf ? child : uint16_t(child * 4); };
    for (int16_t i = 0; i < n; ++i) {
        store_be16(&bytes[size_t(i) * 4], stored(g_decode_table[i].child0));
        store_be16(&bytes[size_t(i) * 4 + 2], stored(g_decode_table[i].child1));
    }
    file->Write(bytes.data(), int32_t(bytes.size()));
}

namespace {

bool doc_child_is_sound(uint16_t child, int16_t n)
{
    if (child & kDecodeLeaf)
        return child <= (kDecodeLeaf | 0xFF);
    return child < n;
}

// True when a walk from the root can come back to an entry it is still
// under: such a table decodes bits into nothing and opens another picture.
// The writer lists the entries depth first, but the order is not relied on
// (older tables name leaves by entries of their own); a node shared by two
// branches is no loop. Children are in range here.
bool doc_table_loops()
{
    enum : uint8_t { kUnseen, kOnPath, kDone };
    uint8_t state[kDecodeEntryMax] = {};
    // Each frame: an entry and how many of its two children were taken.
    struct Frame {
        uint16_t entry;
        uint8_t taken;
    };
    Frame stack[kDecodeEntryMax];
    int top = 0;
    stack[top++] = {0, 0};
    state[0] = kOnPath;
    while (top > 0) {
        Frame& frame = stack[top - 1];
        if (frame.taken == 2) {
            state[frame.entry] = kDone;
            --top;
            continue;
        }
        const DecodeEntry& e = g_decode_table[frame.entry];
        const uint16_t child = frame.taken++ == 0 ? e.child0 : e.child1;
        if (child & kDecodeLeaf)
            continue;
        if (state[child] == kOnPath)
            return true;
        if (state[child] == kUnseen) {
            state[child] = kOnPath;
            stack[top++] = {child, 0};
        }
    }
    return false;
}

bool doc_table_is_sound(int16_t n)
{
    for (int16_t i = 0; i < n; ++i)
        if (!doc_child_is_sound(g_decode_table[i].child0, n) ||
            !doc_child_is_sound(g_decode_table[i].child1, n))
            return false;
    return !doc_table_loops();
}

constexpr uint16_t kDocOldLeafMark = 0xFFFF;

} // namespace

bool load_decode_table(const uint8_t* bytes, int16_t n)
{
    if (n < 1 || n > kDecodeEntryMax)
        return false;
    const auto first = [&](int i) { return load_be16(bytes + size_t(i) * 4); };
    const auto second = [&](int i) { return load_be16(bytes + size_t(i) * 4 + 2); };
    if (first(0) == kDocOldLeafMark)
        return false; // a root that is a leaf codes nothing
    // A child names an entry by byte offset; one that names an entry of the
    // older leaf form becomes that leaf.
    const auto convert = [&](uint16_t child, uint16_t* out) {
        if (child & kDecodeLeaf) {
            *out = child;
            return true;
        }
        if (child % 4 != 0 || child / 4 >= n)
            return false;
        const int target = child / 4;
        *out = first(target) == kDocOldLeafMark ? uint16_t(kDecodeLeaf | second(target)) : uint16_t(target);
        return true;
    };
    for (int i = 0; i < n; ++i) {
        DecodeEntry& e = g_decode_table[i];
        if (first(i) == kDocOldLeafMark) {
            e = {kDecodeLeaf, kDecodeLeaf}; // never reached: references to it became leaves
            continue;
        }
        if (!convert(first(i), &e.child0) || !convert(second(i), &e.child1))
            return false;
    }
    return doc_table_is_sound(n);
}

bool load_decode_table_entries(const DecodeEntry* entries, int16_t n)
{
    if (n < 1 || n > kDecodeEntryMax)
        return false;
    std::copy(entries, entries + n, g_decode_table);
    return doc_table_is_sound(n);
}

void collect_row_codes(RowCodes* codes)
{
    for (int i = 0; i < kDocLeafCount; ++i) {
        const CodeNode& n = g_code_nodes[i];
        const bool coded = !(n.flags & kCodeAbsent) && (n.flags & kCodeLengthMask) > 0;
        codes->code[i] = coded ? n.code : 0;
        codes->length[i] = coded ? uint8_t(n.flags & kCodeLengthMask) : 0;
        codes->packed[i] = codes->code[i] | uint32_t(codes->length[i]) << 26;
    }
}

bool pack_huffman_uses_bmi2()
{
    static const bool has_bmi2 = __builtin_cpu_supports("bmi2") != 0;
    return has_bmi2 && kernels_use_avx2();
}

size_t pack_huffman(const uint8_t* bytes, size_t n, const RowCodes& codes, uint8_t* out, size_t limit)
{
    if (pack_huffman_uses_bmi2())
        return pack_huffman_bmi2(bytes, n, codes, out, limit);
    return doc_pack_codes(bytes, n, codes, out, limit);
}

namespace {

// Walks from `node` over the bits of `pattern` from bit `from` (counting
// from the most significant of kDecodeLookupBits); the leaf's symbol and the
// bits used, or false with the node reached when the bits run out first.
bool doc_walk_pattern(uint32_t pattern, int from, uint16_t* node, uint8_t* symbol, int* used)
{
    for (int k = from; k < kDecodeLookupBits; ++k) {
        const bool one = (pattern >> (kDecodeLookupBits - 1 - k)) & 1;
        const uint16_t child = one ? g_decode_table[*node].child1 : g_decode_table[*node].child0;
        if (child & kDecodeLeaf) {
            *symbol = uint8_t(child);
            *used = k + 1 - from;
            return true;
        }
        *node = child;
    }
    return false;
}

} // namespace

bool build_row_decoder(RowDecoder* decoder, int16_t entries)
{
    if (entries < 1 || entries > kDecodeEntryMax || !doc_table_is_sound(entries))
        return false;
    decoder->entries = entries;
    std::copy(g_decode_table, g_decode_table + entries, decoder->table);
    for (uint32_t pattern = 0; pattern < (1u << kDecodeLookupBits); ++pattern) {
        uint16_t node = 0;
        uint8_t symbol = 0;
        int length = 0;
        if (!doc_walk_pattern(pattern, 0, &node, &symbol, &length)) {
            decoder->lookup[pattern] = node;
            continue;
        }
        // As many whole codes as the pattern holds, up to kLookupSymbols.
        uint64_t entry = symbol | uint64_t(length) << kLookupFirstShift;
        int count = 1, bits = length;
        for (; count < kLookupSymbols; ++count) {
            node = 0;
            if (!doc_walk_pattern(pattern, bits, &node, &symbol, &length))
                break;
            entry |= uint64_t(symbol) << (8 * count);
            bits += length;
        }
        decoder->lookup[pattern] =
            entry | uint64_t(count) << kLookupCountShift | uint64_t(bits) << kLookupBitsShift;
    }
    return true;
}

namespace {

// The bits of a packed row, left-aligned in a 64-bit buffer; refills take 8
// bytes at a time, never from past 8 bytes beyond the packed ones, and once
// every packed bit is in the buffer shift in zeros.
struct DocBitReader {
    const uint8_t* packed;
    size_t size;
    size_t next = 0; // the first byte not yet in the buffer
    uint64_t bits = 0;
    unsigned held = 0;

    // At least 56 bits held afterwards.
    [[gnu::always_inline]] void refill()
    {
        if (next <= size) {
            uint64_t word;
            std::memcpy(&word, packed + next, 8);
            bits |= __builtin_bswap64(word) >> held;
        }
        next += (63 - held) >> 3;
        held |= 56;
    }
    [[gnu::always_inline]] void take(unsigned n)
    {
        bits <<= n;
        held -= n;
    }
    // Bits taken from the start of the row.
    uint64_t used() const { return uint64_t(next) * 8 - held; }
};

// A row being unpacked: its bits, where its bytes go and how far it is.
struct DocRowStream {
    DocBitReader in;
    uint8_t* out;
    size_t n;
    size_t i = 0;

    uint64_t total() const { return uint64_t(in.size) * 8; }
    // True while four lookups of four codes each fit the row.
    bool has_room_for_four() const { return n - i >= 4 * kLookupSymbols; }
};

// One lookup: stores its codes' symbols (all four bytes, the caller has the
// room) and moves on; false, taking nothing, for a code past the lookup.
[[gnu::always_inline]] inline bool doc_decode_step(const RowDecoder& decoder, DocRowStream& s)
{
    const uint64_t hit = decoder.lookup[s.in.bits >> (64 - kDecodeLookupBits)];
    const unsigned count = unsigned(hit >> kLookupCountShift) & 0xFF;
    if (count == 0)
        return false;
    const uint32_t symbols = uint32_t(hit);
    std::memcpy(s.out + s.i, &symbols, 4);
    s.i += count;
    s.in.take(unsigned(hit >> kLookupBitsShift) & 0xFF);
    return true;
}

// A code longer than the lookup: its first kDecodeLookupBits bits, then the
// table bit by bit. False when the walk passes the packed bits (which also
// ends a walk through a table that loops).
bool doc_decode_long(const RowDecoder& decoder, DocRowStream& s)
{
    DocBitReader& in = s.in;
    uint16_t node = uint16_t(decoder.lookup[in.bits >> (64 - kDecodeLookupBits)]);
    in.take(kDecodeLookupBits);
    for (;;) {
        if (in.used() >= s.total())
            return false;
        if (in.held == 0)
            in.refill();
        const bool one = in.bits >> 63;
        in.take(1);
        const uint16_t child = one ? decoder.table[node].child1 : decoder.table[node].child0;
        if (child & kDecodeLeaf) {
            s.out[s.i++] = uint8_t(child);
            return true;
        }
        node = child;
    }
}

// One refill and four lookups (44 of its 56 bits at most), or the code
// past the lookup that stops them; the row must have room for four.
[[gnu::always_inline]] inline bool doc_decode_four(const RowDecoder& decoder, DocRowStream& s)
{
    s.in.refill();
    if (doc_decode_step(decoder, s) && doc_decode_step(decoder, s) && doc_decode_step(decoder, s) &&
        doc_decode_step(decoder, s))
        return true;
    return doc_decode_long(decoder, s);
}

// The rest of the row: four lookups at a time while they fit, the last
// bytes one code at a time, so that nothing is stored past n. Codes that
// end past the packed bytes are refused by the bits used at the end: the
// bytes beyond are read (the caller's slack) or taken as zeros, never
// trusted.
bool doc_decode_rest(const RowDecoder& decoder, DocRowStream& s)
{
    while (s.has_room_for_four())
        if (!doc_decode_four(decoder, s))
            return false;
    while (s.i < s.n) {
        s.in.refill();
        const uint64_t hit = decoder.lookup[s.in.bits >> (64 - kDecodeLookupBits)];
        if (((hit >> kLookupCountShift) & 0xFF) == 0) {
            if (!doc_decode_long(decoder, s))
                return false;
        } else {
            s.out[s.i++] = uint8_t(hit);
            s.in.take(unsigned(hit >> kLookupFirstShift) & 0xFF);
        }
    }
    return s.in.used() <= s.total();
}

} // namespace

bool unpack_huffman(const RowDecoder& decoder, const uint8_t* packed, size_t size, uint8_t* out, size_t n)
{
    DocRowStream s{{packed, size}, out, n};
    return doc_decode_rest(decoder, s);
}

void unpack_huffman_pair(const RowDecoder& decoder, const HuffmanRow& first, const HuffmanRow& second,
                         bool ok[2])
{
    // Two rows' lookups interleaved: each waits on its own bits alone, so
    // the processor works on both at once. A row that fails goes no further.
    DocRowStream a{{first.packed, first.size}, first.out, first.n};
    DocRowStream b{{second.packed, second.size}, second.out, second.n};
    ok[0] = ok[1] = true;
    while (ok[0] && ok[1] && a.has_room_for_four() && b.has_room_for_four()) {
        ok[0] = doc_decode_four(decoder, a);
        ok[1] = doc_decode_four(decoder, b);
    }
    ok[0] = ok[0] && doc_decode_rest(decoder, a);
    ok[1] = ok[1] && doc_decode_rest(decoder, b);
}
