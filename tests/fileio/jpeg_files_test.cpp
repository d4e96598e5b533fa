// The brush library's JPEG files: colour and grey round trips within what
// quality 100 loses, the grey weighting worked from the decoded colours,
// the sides the readers and writers take, the writer's settings as another
// program reads them, and damaged, foreign and absurd files refused without
// a crash. Files of other kinds (CMYK, progressive, many scans) are made
// here with the coding library itself.
#include "fileio/jpeg_files.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "shell/alerts.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"

namespace jpeg_files_test {

// A picture whose channels change slowly, so that the subsampled colour of
// quality 100 stays close; the top byte is set to show that it is dropped.
std::vector<uint32_t> gradient(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t red = uint32_t(40 + 200 * x / width), green = uint32_t(200 - 150 * y / height),
                           blue = uint32_t(90 + 100 * (x + y) / (width + height));
            pixels[size_t(y * width + x)] = 0xAB000000u | red << 16 | green << 8 | blue;
        }
    return pixels;
}

int channel_distance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

// A file made by the coding library with the settings `setup` gives, from
// rows of `components` bytes a pixel all holding `value`.
std::string library_file(int width, int height, int components, J_COLOR_SPACE space, uint8_t value,
                         void (*setup)(jpeg_compress_struct&))
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    if (setup != nullptr)
        setup(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width * components), value);
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string file(reinterpret_cast<const char*>(bytes), size);
    std::free(bytes);
    return file;
}

// The alert log's message numbers.
std::vector<int16_t> messages()
{
    std::vector<int16_t> found;
    for (const AlertLogEntry& entry : alert_log())
        found.push_back(entry.index);
    return found;
}

class JpegFiles : public TempFolderTest {
  protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        clear_alert_log();
    }

    // Reads a file as pixels; the result, and the image when it was read.
    int32_t read_pixels(const std::string& name, int32_t& width, int32_t& height, std::vector<uint32_t>& out,
                        int32_t flag = 1)
    {
        uint32_t* block = nullptr;
        const int32_t result = jpeg_read_file_image_2(Path(name).c_str(), &width, &height, &block, flag);
        if (result == kJpegReadDone) {
            out.assign(block, block + size_t(width) * size_t(height));
            OktDisposePtr(block);
        }
        return result;
    }
    bool read_grey(const std::string& name, int32_t& width, int32_t& height, std::vector<uint8_t>& out)
    {
        OktHandle handle = nullptr;
        if (!jpeg_read_file_image(Path(name).c_str(), &height, &width, &handle))
            return false;
        EXPECT_EQ(OktGetHandleSize(handle), width * height);
        const auto* bytes = reinterpret_cast<const uint8_t*>(*handle);
        out.assign(bytes, bytes + size_t(width) * size_t(height));
        OktDisposeHandle(handle);
        return true;
    }
};

TEST_F(JpegFiles, ColourRoundTripKeepsSidesAndColoursAndClearsTheTopByte)
{
    // Sides that are not whole coding blocks, in both directions.
    for (const auto& [width, height] :
         {std::pair{37, 23}, std::pair{1, 1}, std::pair{30, 30}, std::pair{151, 24}}) {
        const std::vector<uint32_t> pixels = gradient(width, height);
        ASSERT_EQ(jpeg_write_pixels_file(Path("c.jpg").c_str(), width, height, pixels.data()),
                  kJpegWriteDone);
        int32_t w = -1, h = -1;
        std::vector<uint32_t> back;
        ASSERT_EQ(read_pixels("c.jpg", w, h, back), kJpegReadDone);
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
        int worst = 0;
        for (size_t i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back[i] >> 24, 0u) << i;
            worst = std::max(worst, channel_distance(back[i], pixels[i]));
        }
        EXPECT_LE(worst, 6) << width << " x " << height;
    }
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(JpegFiles, GreyRoundTripIsNearlyExactAndReadsAsEqualChannels)
{
    const int width = 45, height = 17;
    std::vector<uint8_t> grey(size_t(width * height));
    for (int i = 0; i < width * height; ++i)
        grey[size_t(i)] = uint8_t((i % width) * 5 + (i / width));
    ASSERT_EQ(jpeg_write_grey_file(Path("g.jpg").c_str(), width, height, grey.data()), kJpegWriteDone);

    int32_t w = 0, h = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(read_grey("g.jpg", w, h, back));
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    for (size_t i = 0; i < grey.size(); ++i)
        EXPECT_NEAR(back[i], grey[i], 2) << i;

    // Written as colour with equal channels: as pixels the channels agree.
    std::vector<uint32_t> pixels;
    ASSERT_EQ(read_pixels("g.jpg", w, h, pixels), kJpegReadDone);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        EXPECT_LE(channel_distance(p, ((p >> 8) & 0xFF) * 0x010101u), 1) << i;
    }
}

TEST_F(JpegFiles, AGreyFileReadsAsPixelsWithEqualChannels)
{
    Put("one.jpg", library_file(9, 5, 1, JCS_GRAYSCALE, 77, nullptr));
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    ASSERT_EQ(read_pixels("one.jpg", w, h, pixels), kJpegReadDone);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 5);
    for (uint32_t p : pixels)
        EXPECT_EQ(p, 77u * 0x010101u);
    std::vector<uint8_t> grey;
    ASSERT_TRUE(read_grey("one.jpg", w, h, grey));
    EXPECT_EQ(grey, std::vector<uint8_t>(45, 77));
}

TEST_F(JpegFiles, ColourBecomesGreyByTheWeightedSum)
{
    // Flat colours come back exactly or within a step; the grey reader must
    // give (59 G + 30 R + 11 B) / 100 of what the colour reader gives.
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xC86432,
                                0x123456, 0xFFFFFF, 0x000000, 0x7F7F80};
    for (uint32_t colour : colours) {
        const std::vector<uint32_t> flat(16 * 16, colour);
        ASSERT_EQ(jpeg_write_pixels_file(Path("f.jpg").c_str(), 16, 16, flat.data()), kJpegWriteDone);
        int32_t w = 0, h = 0;
        std::vector<uint32_t> pixels;
        std::vector<uint8_t> grey;
        ASSERT_EQ(read_pixels("f.jpg", w, h, pixels), kJpegReadDone);
        ASSERT_TRUE(read_grey("f.jpg", w, h, grey));
        for (size_t i = 0; i < grey.size(); ++i) {
            const uint32_t p = pixels[i];
            const int red = int(p >> 16) & 0xFF, green = int(p >> 8) & 0xFF, blue = int(p) & 0xFF;
            ASSERT_EQ(grey[i], (59 * green + 30 * red + 11 * blue) / 100)
                << std::hex << colour << " at " << i;
        }
        // And against the written colour: pure green is 150, pure red 76, pure blue 28.
        const int red = int(colour >> 16) & 0xFF, green = int(colour >> 8) & 0xFF, blue = int(colour) & 0xFF;
        EXPECT_NEAR(grey[0], (59 * green + 30 * red + 11 * blue) / 100, 2) << std::hex << colour;
    }
}

TEST_F(JpegFiles, WrittenFilesCarryTheWriterSettings)
{
    const std::vector<uint32_t> pixels = gradient(30, 30);
    ASSERT_EQ(jpeg_write_pixels_file(Path("s.jpg").c_str(), 30, 30, pixels.data()), kJpegWriteDone);
    // Another program's reading: quality, density, colour components, baseline.
    const std::string command =
        "identify -format '%Q %x %y %[channels] %[jpeg:sampling-factor] %[interlace]' '" + Path("s.jpg") +
        "' > '" + Path("s.txt") + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "identify is not installed";
    const std::string seen = Get("s.txt");
    EXPECT_EQ(seen.substr(0, 4), "100 ") << seen;
    EXPECT_NE(seen.find("72"), std::string::npos) << seen;
    EXPECT_NE(seen.find("srgb"), std::string::npos) << seen;
    EXPECT_NE(seen.find("None"), std::string::npos) << "not progressive: " << seen;
}

TEST_F(JpegFiles, WritersRefuseWhatTheyCannotWrite)
{
    const std::vector<uint32_t> pixels(4, 0);
    const std::vector<uint8_t> grey(4, 0);
    struct Case {
        const char* name;
        std::string path;
        int32_t width, height;
        bool with_pixels;
    };
    const Case cases[] = {
        {"zero width", Path("a.jpg"), 0, 1, true},
        {"negative height", Path("a.jpg"), 2, -2, true},
        {"side too long", Path("a.jpg"), kJpegMaxSide + 1, 1, true},
        {"too many pixels", Path("a.jpg"), 4097, 4097, true},
        {"no pixels", Path("a.jpg"), 2, 2, false},
        {"folder missing", Path("none/a.jpg"), 2, 2, true},
        {"a folder in the way", dir_, 2, 2, true},
    };
    for (const Case& c : cases) {
        clear_alert_log();
        EXPECT_EQ(jpeg_write_pixels_file(c.path.c_str(), c.width, c.height,
                                         c.with_pixels ? pixels.data() : nullptr),
                  kJpegWriteFailed)
            << c.name;
        EXPECT_EQ(
            jpeg_write_grey_file(c.path.c_str(), c.width, c.height, c.with_pixels ? grey.data() : nullptr),
            kJpegWriteFailed)
            << c.name;
        EXPECT_EQ(messages(), (std::vector<int16_t>{kJpegWriteMessage, kJpegWriteMessage})) << c.name;
        EXPECT_FALSE(std::filesystem::exists(Path("a.jpg"))) << c.name;
    }
    // The largest sides are written.
    const std::vector<uint8_t> row(size_t(kJpegMaxSide), 200);
    EXPECT_EQ(jpeg_write_grey_file(Path("row.jpg").c_str(), kJpegMaxSide, 1, row.data()), kJpegWriteDone);
    int32_t w = 0, h = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(read_grey("row.jpg", w, h, back));
    EXPECT_EQ(w, kJpegMaxSide);
    EXPECT_EQ(h, 1);
}

TEST_F(JpegFiles, AFailedWriteLeavesTheOldFile)
{
    Put("keep.jpg", "old bytes");
    const std::vector<uint32_t> pixels(4, 0);
    EXPECT_EQ(jpeg_write_pixels_file(Path("keep.jpg").c_str(), 0, 4, pixels.data()), kJpegWriteFailed);
    EXPECT_EQ(Get("keep.jpg"), "old bytes");
    // A good write replaces it whole, with no temporary file left beside it.
    EXPECT_EQ(jpeg_write_pixels_file(Path("keep.jpg").c_str(), 2, 2, pixels.data()), kJpegWriteDone);
    EXPECT_EQ(Get("keep.jpg").substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()),
              1);
}

// The offset of the frame header's height (two bytes, then the width) in a
// library file, found by its marker.
size_t frame_sides_at(const std::string& file)
{
    for (size_t i = 2; i + 9 < file.size(); ++i)
        if (uint8_t(file[i]) == 0xFF && (uint8_t(file[i + 1]) == 0xC0 || uint8_t(file[i + 1]) == 0xC2))
            return i + 5;
    return 0;
}

std::string with_sides(std::string file, int height, int width)
{
    const size_t at = frame_sides_at(file);
    EXPECT_NE(at, 0u);
    file[at] = char(height >> 8);
    file[at + 1] = char(height);
    file[at + 2] = char(width >> 8);
    file[at + 3] = char(width);
    return file;
}

TEST_F(JpegFiles, DamagedAndAbsurdFilesAreRefusedAndLeaveTheOutputs)
{
    const std::string good = library_file(16, 8, 3, JCS_RGB, 128, nullptr);
    std::string flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x5A);
    struct Case {
        const char* name;
        std::string bytes;
        int32_t result;
    };
    const Case cases[] = {
        {"empty", "", kJpegReadDamaged},
        {"not a JPEG", "GIF89a and some more bytes of another format", kJpegReadDamaged},
        {"only the start marker", "\xFF\xD8", kJpegReadDamaged},
        {"cut in half", good.substr(0, good.size() / 2), kJpegReadDamaged},
        {"end marker missing", good.substr(0, good.size() - 2), kJpegReadDamaged},
        {"wider than the bound", with_sides(good, 8, kJpegMaxSide + 1), kJpegReadDamaged},
        {"more pixels than the bound", with_sides(good, 4097, 4097), kJpegReadDamaged},
        {"no rows", with_sides(good, 0, 16), kJpegReadDamaged},
    };
    for (const Case& c : cases) {
        Put("bad.jpg", c.bytes);
        int32_t w = -7, h = -7;
        uint32_t* block = reinterpret_cast<uint32_t*>(uintptr_t(0x1234));
        EXPECT_EQ(jpeg_read_file_image_2(Path("bad.jpg").c_str(), &w, &h, &block, 1), c.result) << c.name;
        EXPECT_EQ(w, -7) << c.name;
        EXPECT_EQ(block, reinterpret_cast<uint32_t*>(uintptr_t(0x1234))) << c.name;
        OktHandle handle = nullptr;
        EXPECT_FALSE(jpeg_read_file_image(Path("bad.jpg").c_str(), &h, &w, &handle)) << c.name;
        EXPECT_EQ(handle, nullptr) << c.name;
    }
    // A flipped byte in the coded data may still decode; it never crashes.
    Put("bad.jpg", flipped);
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    const int32_t flipped_result = read_pixels("bad.jpg", w, h, pixels);
    EXPECT_TRUE(flipped_result == kJpegReadDone || flipped_result == kJpegReadDamaged);
    // Damage is refused in silence; a missing file too.
    EXPECT_EQ(read_pixels("missing.jpg", w, h, pixels), kJpegReadNoFile);
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(JpegFiles, ColourSpacesOtherThanGreyAndRgbGiveMessage453)
{
    Put("cmyk.jpg", library_file(8, 8, 4, JCS_CMYK, 60, nullptr));
    OktHandle handle = nullptr;
    int32_t w = 0, h = 0;
    EXPECT_FALSE(jpeg_read_file_image(Path("cmyk.jpg").c_str(), &h, &w, &handle));
    EXPECT_EQ(messages(), std::vector<int16_t>{kJpegColorSpaceMessage});
    clear_alert_log();
    std::vector<uint32_t> pixels;
    EXPECT_EQ(read_pixels("cmyk.jpg", w, h, pixels), kJpegReadColorSpace);
    EXPECT_EQ(messages(), std::vector<int16_t>{kJpegColorSpaceMessage});
    // Flag 0 reads without alerts.
    clear_alert_log();
    EXPECT_EQ(read_pixels("cmyk.jpg", w, h, pixels, 0), kJpegReadColorSpace);
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(JpegFiles, ProgressiveFilesReadUnlessTheyHaveTooManyScans)
{
    Put("p.jpg", library_file(24, 24, 3, JCS_RGB, 90,
                              [](jpeg_compress_struct& info) { jpeg_simple_progression(&info); }));
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    ASSERT_EQ(read_pixels("p.jpg", w, h, pixels), kJpegReadDone);
    EXPECT_LE(channel_distance(pixels[0], 90u * 0x010101u), 2);

    // A grey file sent as its DC and then every AC coefficient alone: 64
    // scans pass; three colour components the same way, 190, do not.
    static jpeg_scan_info scans[190];
    const auto one_per_coefficient = [](jpeg_compress_struct& info) {
        int n = 0;
        for (int component = 0; component < info.num_components; ++component) {
            for (int k = component == 0 ? 0 : 1; k < 64; ++k)
                scans[n++] = {1, {component}, k, k, 0, 0};
        }
        if (info.num_components == 3) {
            // The colour components' DC travels in the first scan with the luminance's.
            scans[0] = {3, {0, 1, 2}, 0, 0, 0, 0};
        }
        info.scan_info = scans;
        info.num_scans = n;
    };
    Put("grey64.jpg", library_file(16, 16, 1, JCS_GRAYSCALE, 50, one_per_coefficient));
    std::vector<uint8_t> grey;
    ASSERT_TRUE(read_grey("grey64.jpg", w, h, grey));
    EXPECT_NEAR(grey[0], 50, 2);
    Put("many.jpg", library_file(16, 16, 3, JCS_RGB, 50, one_per_coefficient));
    EXPECT_EQ(read_pixels("many.jpg", w, h, pixels), kJpegReadDamaged);
}

} // namespace jpeg_files_test
