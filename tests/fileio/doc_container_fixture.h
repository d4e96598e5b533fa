// tests/fileio/doc_container_fixture.h: blocks written to and read from
// files in a temporary default folder, for the container's tests.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileio/doc_container.h"
#include "fileio/doc_row_codec.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "tests/support/default_folder.h"
#include "toolkit/be_io.h"
#include "toolkit/buffered_file.h"

using DocBytes = std::vector<uint8_t>;

// One plane of a test block: its index, kind and rows (each row `width`
// pixels: 4 bytes each, machine order, for 4-byte kinds).
struct DocTestPlane {
    // Planes 0 to 2 read back with the block's kind; from index 3 on the plane's own `kind`
    // counts.
    int16_t index = 0;
    int16_t kind = kDocKindColor;
    std::vector<DocBytes> rows;
};

// `name` is handed to the writer as a length byte and its characters in a 256-byte buffer, so it
// can be at most 255 bytes long.
struct DocTestChunk {
    uint32_t type = 0;
    int16_t id = 0;
    std::string name;
    DocBytes data;
};

// Tests fill this by position, width before rows, while doc_file_open_write takes rows first.
struct DocTestBlock {
    int32_t width = 0;
    int32_t rows = 0;
    int16_t kind = kDocKindColor;
    bool uncompressed = false;
    bool level_map = false;
    int16_t slot_count = 0;
    std::vector<DocTestPlane> planes;
    std::vector<DocTestChunk> chunks;
};

// A photographic-like row of `width` pixels of the kind's size.
inline DocBytes doc_test_row(int16_t kind, int32_t width, uint32_t seed)
{
    const size_t n = size_t(width) * size_t(doc_kind_bytes(kind));
    DocBytes b(n);
    uint32_t state = seed * 2654435761u + 7;
    for (size_t i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        // The value climbs by one every five bytes, with 0 to 3 of noise from the top bits of
        // `state`: for seed 1, byte 10 is 2 + 3 plus the noise, so 5 to 8. Neighbours stay close,
        // which lets Huffman packets beat raw ones.
        b[i] = uint8_t(i / 5 + seed * 3 + (state >> 30));
    }
    return b;
}

// Row r uses seed + r, so rows differ, yet the same arguments give the same plane again.
inline DocTestPlane doc_test_plane(int16_t index, int16_t kind, int32_t width, int32_t rows, uint32_t seed)
{
    DocTestPlane p{index, kind, {}};
    for (int32_t r = 0; r < rows; ++r)
        p.rows.push_back(doc_test_row(kind, width, seed + uint32_t(r)));
    return p;
}

// Writes one block in the documented order; `more` chains another after it.
inline void write_doc_test_block(BufferedFile& file, const DocTestBlock& b, bool more)
{
    std::unique_ptr<DocBlockWriter> w =
        doc_file_open_write(&file, b.rows, b.width, b.kind, b.slot_count, b.uncompressed, -1);
    ASSERT_NE(w, nullptr);
    if (!b.level_map)
        w->header.flags |= kDocFlagNoLevelMap;
    w->header.resolution = doc_resolution_fixed(150.0);
    doc_file_write_header(*w);
    const int32_t map = b.level_map ? kDocLevelMapSize : 0;
    if (b.level_map)
        doc_file_write_level_map(*w);
    int32_t tables = kDocHeaderSize + map;
    // Asks the writer, not `b`: the opening turns compression off for rows too long for a packet,
    // and such a block gets no decode table.
    if (!w->uncompressed && !b.planes.empty()) {
        uint32_t counts[256] = {};
        w->rows_written = 0;
        for (const DocBytes& row : b.planes[0].rows)
            doc_file_count_row(*w, row.data(), counts);
        // The codes are counted over the first plane alone, and the block's other planes share
        // this one table.
        const int16_t root = build_code_tree(counts);
        assign_codes(root);
        const int16_t n = build_decode_table(root);
        write_decode_table(&file, n);
        w->header.code_count = uint16_t(n);
        tables += 4 * n;
    }
    // Has to add up to what was written above: with no map and ten table entries, 64 + 4 * 10 =
    // 104.
    w->header.slot_table_offset = uint32_t(tables);
    doc_file_write_slot_table(*w);
    for (const DocTestPlane& p : b.planes) {
        doc_file_begin_plane(*w, p.kind, p.index);
        for (const DocBytes& row : p.rows)
            doc_file_write_row(*w, row.data());
    }
    for (const DocTestChunk& c : b.chunks) {
        OktHandle h = OktNewHandle(int32_t(c.data.size()));
        if (!c.data.empty())
            std::memcpy(*h, c.data.data(), c.data.size());
        uint8_t name[256] = {uint8_t(c.name.size())};
        std::memcpy(name + 1, c.name.data(), c.name.size());
        doc_file_write_chunk(*w, h, c.type, c.id, name);
        EXPECT_EQ(DocBytes(*h, *h + c.data.size()), c.data) << "the chunk's data are given back as they were";
        OktDisposeHandle(h);
    }
    // Called even without chunks; it then adds nothing, as the tests that expect the file to end
    // with its last row rely on.
    doc_file_end_chunks(*w);
    doc_file_close_write(std::move(w), more);
}

// A temporary default folder with an I/O pool and the row-codec tables.
class DocFiles : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that method alone, so the failure has to
        // be looked up here.
        if (HasFatalFailure())
            return;
        free_io_buffer_pool();
        ASSERT_TRUE(alloc_io_buffer_pool(-8192));
        ASSERT_TRUE(init_row_codec_tables());
    }
    void TearDown() override
    {
        close_input();
        free_io_buffer_pool();
    }

    // The bytes of a file written by `body`.
    DocBytes write(const std::function<void(BufferedFile&)>& body)
    {
        const Counted name("out");
        // The result is ignored because a test's first call finds no file to delete.
        OktHDelete(0, 0, name);
        EXPECT_EQ(OktHCreate(0, 0, name, 0, 0), kOktNoErr);
        BufferedFile f;
        EXPECT_EQ(OktHOpen(0, 0, name, kOktPermReadWrite, &f.pb.refNum), kOktNoErr);
        f.BeginWrite(0, 2);
        body(f);
        // Buffered bytes reach the file here, so stickyError is read afterwards to include this
        // last write.
        f.Flush();
        EXPECT_EQ(f.stickyError, 0);
        OktFSClose(f.pb.refNum);
        return read_file_bytes<DocBytes>(folder_ / "out");
    }
    DocBytes write_blocks(const std::vector<DocTestBlock>& blocks)
    {
        return write([&](BufferedFile& f) {
            for (size_t i = 0; i < blocks.size(); ++i)
                write_doc_test_block(f, blocks[i], i + 1 < blocks.size());
        });
    }

    // Makes `bytes` the input file, open for reading from its start.
    BufferedFile& input(const DocBytes& bytes)
    {
        close_input();
        EXPECT_TRUE(write_file_bytes(folder_ / "in", bytes));
        EXPECT_EQ(OktHOpen(0, 0, Counted("in"), kOktPermRead, &in_.pb.refNum), kOktNoErr);
        in_open_ = true;
        in_.BeginRead(1, 2, 0);
        return in_;
    }
    // Readers made here work on the one member `in_`, so a second call takes the file away from a
    // reader still held from the first.
    std::unique_ptr<DocBlockReader> open(const DocBytes& bytes, int32_t base = 0)
    {
        return doc_file_open_read(&input(bytes), 256, base);
    }
    void close_input()
    {
        // input() and TearDown() both call this, and the flag keeps a file from being closed
        // twice.
        if (in_open_)
            OktFSClose(in_.pb.refNum);
        in_open_ = false;
    }

    BufferedFile in_;
    bool in_open_ = false;
};
