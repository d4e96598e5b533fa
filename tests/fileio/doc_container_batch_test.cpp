// Blocks tall enough for several batches of rows, coded and decoded on the
// row threads.
#include "fileio/doc_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fileio/doc_container_threads.h"
#include "tests/fileio/doc_container_fixture.h"
#include "toolkit/be_io.h"

namespace {

constexpr int32_t kWidth = 37;
constexpr int32_t kRows = 600; // four batches of 150 rows

class DocBatches : public DocFiles {
  protected:
    void SetUp() override
    {
        DocFiles::SetUp();
        kept_threads_ = doc_row_threads();
    }
    void TearDown() override
    {
        set_doc_row_threads(kept_threads_);
        DocFiles::TearDown();
    }
    // Two colour planes and a mask plane, with rows that pick every packet
    // method: smooth rows, a row equal to the one above, and a row of noise.
    static DocTestBlock tall_block()
    {
        DocTestBlock block{kWidth, kRows, kDocKindColor, false, true, 4, {}, {}};
        block.planes = {doc_test_plane(0, kDocKindColor, kWidth, kRows, 1),
                        doc_test_plane(2, kDocKindColor, kWidth, kRows, 5000),
                        doc_test_plane(3, kDocKindMask8, kWidth, kRows, 9000)};
        DocTestPlane& first = block.planes[0];
        first.rows[300] = first.rows[299];
        for (size_t i = 0; i < first.rows[301].size(); ++i)
            first.rows[301][i] = uint8_t(i * 151 + i * i * 7);
        return block;
    }
    // The file offset of the packet of `row` of plane 0.
    static size_t packet_of(const DocBytes& file, int32_t row)
    {
        size_t at = load_doc_file_header(file.data()).plane_offset[0];
        for (int32_t r = 0; r < row; ++r)
            at += load_be16(&file[at + 2]);
        return at;
    }
    int kept_threads_ = 0;
};

TEST_F(DocBatches, TheFileIsTheSameWhateverTheThreadsAndReadsBack)
{
    const DocTestBlock block = tall_block();
    set_doc_row_threads(0);
    const DocBytes alone = write_blocks({block});
    set_doc_row_threads(4);
    const DocBytes threaded = write_blocks({block});
    ASSERT_EQ(threaded, alone);

    std::vector<uint8_t> methods;
    for (int32_t row : {0, 300, 301})
        methods.push_back(threaded[packet_of(threaded, row)]);
    EXPECT_EQ(methods, (std::vector<uint8_t>{kDocMethodHuffman, kDocMethodRuns, kDocMethodRaw}));

    auto reader = open(threaded);
    ASSERT_NE(reader, nullptr);
    // Plane 2 first: planes may be read in any order, each from its first row.
    for (size_t p : {1u, 0u, 2u}) {
        const DocTestPlane& plane = block.planes[p];
        ASSERT_TRUE(doc_file_select_plane(*reader, plane.index));
        for (int32_t r = 0; r < kRows; ++r) {
            DocBytes got(plane.rows[size_t(r)].size());
            ASSERT_EQ(doc_file_read_row(*reader, got.data()), kDocRowOk)
                << "plane " << plane.index << " row " << r;
            ASSERT_EQ(got, plane.rows[size_t(r)]) << "plane " << plane.index << " row " << r;
        }
        EXPECT_EQ(doc_file_read_row(*reader, nullptr), kDocRowPlaneDone);
    }
}

TEST_F(DocBatches, RowsBuiltInTheWritersBufferGiveTheSameFile)
{
    // As write_doc_test_block, but every row is built where
    // doc_file_row_buffer says, while earlier batches are still coded.
    const DocTestBlock block = tall_block();
    set_doc_row_threads(4);
    const auto put = [](DocBlockWriter& w, const DocBytes& row, uint32_t* counts) {
        void* buffer = doc_file_row_buffer(w);
        ASSERT_NE(buffer, nullptr);
        std::memcpy(buffer, row.data(), row.size());
        if (counts != nullptr)
            doc_file_count_row(w, buffer, counts);
        else
            doc_file_write_row(w, buffer);
    };
    const DocBytes in_place = write([&](BufferedFile& file) {
        auto w = doc_file_open_write(&file, kRows, kWidth, kDocKindColor, block.slot_count, false, -1);
        ASSERT_NE(w, nullptr);
        w->header.resolution = doc_resolution_fixed(150.0);
        doc_file_write_header(*w);
        doc_file_write_level_map(*w);
        uint32_t counts[256] = {};
        for (const DocBytes& row : block.planes[0].rows)
            put(*w, row, counts);
        const int16_t root = build_code_tree(counts);
        assign_codes(root);
        const int16_t n = build_decode_table(root);
        write_decode_table(&file, n);
        w->header.code_count = uint16_t(n);
        w->header.slot_table_offset = uint32_t(kDocHeaderSize + kDocLevelMapSize + 4 * n);
        doc_file_write_slot_table(*w);
        for (const DocTestPlane& p : block.planes) {
            doc_file_begin_plane(*w, p.kind, p.index);
            for (const DocBytes& row : p.rows)
                put(*w, row, nullptr);
        }
        doc_file_end_chunks(*w);
        doc_file_close_write(std::move(w), false);
    });
    EXPECT_EQ(in_place, write_blocks({block}));
}

TEST_F(DocBatches, AnotherPlaneSelectedHalfWayStartsAtItsFirstRow)
{
    const DocTestBlock block = tall_block();
    set_doc_row_threads(3);
    auto reader = open(write_blocks({block}));
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(doc_file_select_plane(*reader, 0));
    for (int32_t r = 0; r < 270; ++r)
        ASSERT_EQ(doc_file_read_row(*reader, nullptr), kDocRowOk);
    ASSERT_TRUE(doc_file_select_plane(*reader, 3));
    DocBytes got(kWidth);
    ASSERT_EQ(doc_file_read_row(*reader, got.data()), kDocRowOk);
    EXPECT_EQ(got, block.planes[2].rows[0]);
}

// Planes of more batches than the ring holds, so that batches are read
// ahead again while earlier ones are served, on every number of threads.
class DocBatchRing : public DocBatches, public testing::WithParamInterface<int> {};

TEST_P(DocBatchRing, PlanesLeftHalfWayEndAndEveryRowServedIsWhole)
{
    // 1100 pixels a row give batches of 238 rows: five batches of plane 0.
    constexpr int32_t kWide = 1100, kTall = 1000;
    DocTestBlock block{kWide, kTall, kDocKindColor, false, true, 4, {}, {}};
    block.planes = {doc_test_plane(0, kDocKindColor, kWide, kTall, 3),
                    doc_test_plane(3, kDocKindMask8, kWide, kTall, 700)};
    const DocBytes file = write_blocks({block});
    set_doc_row_threads(GetParam());
    auto reader = open(file);
    ASSERT_NE(reader, nullptr);
    const auto read_rows = [&](const DocTestPlane& plane, int32_t count) {
        for (int32_t r = 0; r < count; ++r) {
            DocBytes got(plane.rows[size_t(r)].size());
            ASSERT_EQ(doc_file_read_row(*reader, got.data()), kDocRowOk)
                << "plane " << plane.index << " row " << r;
            ASSERT_EQ(got, plane.rows[size_t(r)]) << "plane " << plane.index << " row " << r;
        }
    };
    // Left in its third batch, with the fifth read ahead into the first's place.
    ASSERT_TRUE(doc_file_select_plane(*reader, 0));
    read_rows(block.planes[0], 500);
    ASSERT_TRUE(doc_file_select_plane(*reader, 3));
    read_rows(block.planes[1], kTall);
    EXPECT_EQ(doc_file_read_row(*reader, nullptr), kDocRowPlaneDone);
    ASSERT_TRUE(doc_file_select_plane(*reader, 0));
    read_rows(block.planes[0], kTall);
    ASSERT_TRUE(doc_file_select_plane(*reader, 3));
    read_rows(block.planes[1], 700);
    doc_file_close_read(std::move(reader)); // half-way again, with rows in decoding
}

INSTANTIATE_TEST_SUITE_P(Threads, DocBatchRing, testing::Values(0, 1, 4),
                         [](const auto& c) { return std::to_string(c.param) + "_threads"; });

struct LateDamage {
    const char* name;
    size_t offset;    // from the start of row 400's packet
    int value;        // the byte written there, or -1 to cut the file there
    int16_t expected; // row 400's result
};

const LateDamage kLateDamage[] = {
    {"unknown_method", 0, 7, kDocRowUndecodable},
    {"length_below_a_packet", 3, 2, kDocRowBadLength},
    {"file_cut_inside_the_packet", 5, -1, int16_t(kOktEndOfFile)},
};

class DocLateDamage : public DocBatches, public testing::WithParamInterface<LateDamage> {};

TEST_P(DocLateDamage, RowsBeforeTheDamageReadAndTheDamagedOneFails)
{
    const LateDamage& c = GetParam();
    const DocTestBlock block = tall_block();
    set_doc_row_threads(4);
    DocBytes file = write_blocks({block});
    const size_t at = packet_of(file, 400) + c.offset;
    if (c.value < 0)
        file.resize(at);
    else
        file[at] = uint8_t(c.value);
    auto reader = open(file);
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(doc_file_select_plane(*reader, 0));
    for (int32_t r = 0; r < 400; ++r) {
        DocBytes got(block.planes[0].rows[size_t(r)].size());
        ASSERT_EQ(doc_file_read_row(*reader, got.data()), kDocRowOk) << r;
        ASSERT_EQ(got, block.planes[0].rows[size_t(r)]) << r;
    }
    EXPECT_EQ(doc_file_read_row(*reader, nullptr), c.expected);
    EXPECT_EQ(doc_file_read_row(*reader, nullptr), c.expected) << "the damaged row is never passed";
}

INSTANTIATE_TEST_SUITE_P(Cases, DocLateDamage, testing::ValuesIn(kLateDamage),
                         [](const auto& c) { return std::string(c.param.name); });

} // namespace
