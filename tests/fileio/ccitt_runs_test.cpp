// tests/fileio/ccitt_runs_test.cpp: run lengths of the modified Huffman
// code, from the code tables of the fax standard.
#include <gtest/gtest.h>

#include "fileio/ccitt_runs.h"
#include "tests/fileio/tiff_test_support.h"

namespace {

struct CcittRunCase {
    const char* name;
    bool black;
    const char* bits;
    int32_t run;
    int32_t bits_taken; // the bits the decoder must consume
};

const CcittRunCase kCcittRunCases[] = {
    {"white_0111_is_2", false, "0111", 2, 4},
    {"black_11_is_2", true, "11", 2, 2},
    {"white_terminating_0", false, "00110101", 0, 8},
    {"black_terminating_0", true, "0000110111", 0, 10},
    {"white_63", false, "00110100", 63, 8},
    {"black_63", true, "000001100111", 63, 12},
    {"white_makeup_64_then_2", false, "11011 0111", 66, 9},
    {"white_extended_1792_then_5", false, "00000001000 1100", 1797, 15},
    {"black_extended_1792_then_5", true, "00000001000 0011", 1797, 15},
    {"white_two_makeups_add", false, "010011011 010011011 00110101", 3456, 26},
    {"black_two_makeups_add", true, "0000001100101 0000001100101 0000110111", 3456, 36},
    {"white_2560_then_1", false, "000000011111 000111", 2561, 18},
    {"end_of_line_takes_one", false, "000000000001 1000", 2, 16},
    {"end_of_line_below_zero_counts_0", false, "000000000001 00110101", 0, 20},
    {"eight_zeros_then_1_is_0", false, "00000000 1", 0, 9},
    {"twelve_zeros_is_0", true, "000000000000", 0, 12},
};

class CcittRuns : public testing::TestWithParam<CcittRunCase> {};

TEST_P(CcittRuns, DecodeTheStandardCodes)
{
    const CcittRunCase& c = GetParam();
    // A trailing byte of ones shows how many bits the run took.
    std::vector<uint8_t> bytes = bits_of(c.bits);
    bytes.push_back(0xFF);
    T4BitReader reader;
    t4_reader_start(&reader, bytes.data(), int32_t(bytes.size()));
    EXPECT_EQ(c.black ? ccitt_black_run(&reader) : ccitt_white_run(&reader), c.run);
    const int32_t left = reader.bytes_left * 8 + reader.bits_left;
    EXPECT_EQ(int32_t(bytes.size()) * 8 - left, c.bits_taken);
}

INSTANTIATE_TEST_SUITE_P(Codes, CcittRuns, testing::ValuesIn(kCcittRunCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(CcittRunsEmpty, AnEmptyReaderEndsTheWalk)
{
    // Zero bits cannot loop on end-of-line codes: the walk stops, at 0 or at
    // what the make-up codes had reached.
    T4BitReader reader;
    t4_reader_start(&reader, nullptr, 0);
    EXPECT_EQ(ccitt_white_run(&reader), 0);
    EXPECT_EQ(ccitt_black_run(&reader), 0);
    const std::vector<uint8_t> makeup = bits_of("11011000"); // 64, then the reader runs out
    t4_reader_start(&reader, makeup.data(), int32_t(makeup.size()));
    EXPECT_EQ(ccitt_white_run(&reader), 64);
    EXPECT_TRUE(t4_reader_empty(&reader));
    const std::vector<uint8_t> lines = bits_of("000000000001 000000000001"); // two end-of-lines
    t4_reader_start(&reader, lines.data(), int32_t(lines.size()));
    EXPECT_EQ(ccitt_white_run(&reader), 0);
    EXPECT_TRUE(t4_reader_empty(&reader));
}

} // namespace
