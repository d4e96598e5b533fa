// The size probes of BMP, PCX and Targa files, through the routing as the
// open dialog's preview calls them: the stored size, or nothing (the
// outputs untouched) for a file too short for its header or a size that is
// not a picture's.
#include "tests/fileio/bmp_pcx_targa_fixture.h"

namespace bmp_pcx_targa_probes_test {
namespace {

using RasterProbes = RasterFileTest;

std::vector<uint8_t> bmp_header(int32_t width, int32_t height)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(kBmpHeaderSize));
    bmp_header_store(bmp_header_for_write(width, height, 72.0), bytes.data());
    return bytes;
}
std::vector<uint8_t> pcx_header(int32_t width, int32_t height)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(kPcxHeaderSize));
    pcx_header_store(pcx_header_for_write(width, height, 72.0), bytes.data());
    return bytes;
}
std::vector<uint8_t> targa_header(int32_t width, int32_t height)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(kTargaHeaderSize));
    targa_header_store(targa_header_for_write(width, height, 0), bytes.data());
    return bytes;
}
std::vector<uint8_t> cut(std::vector<uint8_t> bytes)
{
    bytes.pop_back();
    return bytes;
}

TEST_F(RasterProbes, EachProbeGivesTheStoredSizeOrNothing)
{
    // A PCX whose xmax is below its xmin has no width.
    std::vector<uint8_t> no_width = pcx_header(9, 7);
    no_width[4] = 20;
    struct Case {
        const char* what;
        int16_t kind;
        std::vector<uint8_t> bytes;
        bool probed;
        int16_t height, width;
    } cases[] = {
        {"BMP", kFileKindBmp, bmp_header(9, 7), true, 7, 9},
        {"BMP of 2 x 3", kFileKindBmp, bmp_header(2, 3), true, 3, 2},
        {"PCX", kFileKindPcx, pcx_header(9, 7), true, 7, 9},
        {"Targa", kFileKindTarga, targa_header(9, 7), true, 7, 9},
        {"Targa of 32767 x 1", kFileKindTarga, targa_header(32767, 1), true, 1, 32767},
        {"short BMP", kFileKindBmp, cut(bmp_header(9, 7)), false, -5, -5},
        {"short PCX", kFileKindPcx, cut(pcx_header(9, 7)), false, -5, -5},
        {"short Targa", kFileKindTarga, cut(targa_header(9, 7)), false, -5, -5},
        {"BMP of width 0", kFileKindBmp, bmp_header(0, 7), false, -5, -5},
        {"BMP of height -7 (top-down)", kFileKindBmp, bmp_header(9, -7), true, 7, 9},
        {"BMP of width 40000", kFileKindBmp, bmp_header(40000, 7), false, -5, -5},
        {"PCX without a width", kFileKindPcx, no_width, false, -5, -5},
        {"Targa of height 0", kFileKindTarga, targa_header(9, 0), false, -5, -5},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(write_file_bytes(path("probe.bin"), c.bytes));
        const OktFileSpec file = spec_of("probe.bin");
        int16_t ref = 0;
        ASSERT_EQ(OktHOpen(file.volume, file.parID, file.name, kOktPermRead, &ref), kOktNoErr);
        int16_t height = -5, width = -5;
        EXPECT_EQ(probe_document_file(c.kind, ref, &height, &width), c.probed) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
        EXPECT_EQ(width, c.width) << c.what;
        OktFSClose(ref);
    }
}

} // namespace
} // namespace bmp_pcx_targa_probes_test
