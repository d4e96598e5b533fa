// The JPEG service functions and the brush library's JPEG files: colour and
// grey round trips within what quality 100 loses, the grey weighting worked
// from the decoded colours, the sides the readers and writers take, the
// writer's settings as another program reads them, the export options and
// presets, and damaged, foreign and absurd files refused without a crash.
// Files of other kinds (CMYK, progressive, many scans) are made here with
// the coding library itself.
#include "fileio/jpeg_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include "fileio/jpeg_file_internal.h"
#include "platform/okt_memory.h"
#include "platform/plat_atomic_write.h"
#include "shell/alerts.h"
#include "tests/fileio/jpeg_test_support.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"
#include "toolkit/qz_file.h"

namespace jpeg_file_test {

// A picture whose channels change slowly, so that the subsampled colour of
// quality 100 stays close; the top byte is set to show that it is dropped.
std::vector<uint32_t> gradient(int width, int height)
{
    // The sum of products below keeps every channel inside a byte at any size: red runs from 40 to
    // below 240, green from 200 down to above 50, blue from 90 to below 190. Nothing clips, so a
    // later difference is coding loss.
    std::vector<uint32_t> pixels(size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each product is taken before its integer division, or the fraction would be lost. At
            // 37 x 23 the last column has red 40 + 7200 / 37 = 234, and the last row has green 200
            // - 3300 / 23 = 57.
            const uint32_t red = uint32_t(40 + 200 * x / width), green = uint32_t(200 - 150 * y / height),
                           blue = uint32_t(90 + 100 * (x + y) / (width + height));
            pixels[size_t(y * width + x)] = 0xAB000000u | red << 16 | green << 8 | blue;
        }
    return pixels;
}

// The largest difference among the three low bytes; the top byte is ignored. 0x102030 against
// 0x122A2F differs by 2, 10 and 1, so the result is 10.
int channel_distance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

using jpeg_test::library_file;

// The alert log's message numbers.
std::vector<int16_t> messages()
{
    // Numbers are kept in log order with repeats, so a comparison checks how many alerts were
    // raised as well as which.
    std::vector<int16_t> found;
    for (const AlertLogEntry& entry : alert_log())
        found.push_back(entry.index);
    return found;
}

// Each test starts with an empty alert log and ends with the export options it found. Both are
// shared state outside the fixture, so without this the outcome of one test could depend on those
// run before it.
class JpegFiles : public TempFolderTest {
  protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        clear_alert_log();
        // This is a copy. The accessor hands out the live object, so holding a reference here
        // would save nothing.
        saved_options_ = jpeg_export_options();
    }
    // The writers keep their settings as the export options of later saves.
    void TearDown() override
    {
        jpeg_export_options() = saved_options_;
        TempFolderTest::TearDown();
    }

    // Reads a file as pixels; true, and the image, when it was read.
    bool read_pixels(const std::string& name, int32_t& width, int32_t& height, std::vector<uint32_t>& out,
                     bool report = true)
    {
        // Starts as null so that after a refused read the returned null and the untouched output
        // still compare equal.
        uint32_t* block = nullptr;
        // The service function takes the height before the width, the reverse of this helper's own
        // order. Both are int32_t pointers, so the compiler would not notice a swap.
        uint32_t* returned = jpeg_read_pixel_file(Path(name).c_str(), &height, &width, &block, report);
        EXPECT_EQ(returned, block);
        if (returned == nullptr)
            return false;
        // The sides are widened before they are multiplied. The pixels are copied out so that the
        // block can be released here and the tests need not own it.
        out.assign(block, block + size_t(width) * size_t(height));
        OktDisposePtr(block);
        return true;
    }
    // The grey counterpart of read_pixels: it checks the handle's size, copies the bytes and
    // disposes of the handle, so that a test only holds a vector.
    bool read_grey(const std::string& name, int32_t& width, int32_t& height, std::vector<uint8_t>& out)
    {
        OktHandle handle = nullptr;
        OktHandle returned = jpeg_read_grey_file(Path(name).c_str(), &height, &width, &handle);
        EXPECT_EQ(returned, handle);
        if (returned == nullptr)
            return false;
        // One byte a pixel with no padding at the row ends: a 9 x 5 picture must give exactly 45
        // bytes.
        EXPECT_EQ(OktGetHandleSize(handle), width * height);
        // The handle is a pointer to the block's pointer, hence the one dereference before the
        // cast.
        const auto* bytes = reinterpret_cast<const uint8_t*>(*handle);
        out.assign(bytes, bytes + size_t(width) * size_t(height));
        OktDisposeHandle(handle);
        return true;
    }

    // The options as SetUp found them; TearDown writes them back through the accessor's reference.
    JpegExportOptions saved_options_;
};

TEST_F(JpegFiles, ColourRoundTripKeepsSidesAndColoursAndClearsTheTopByte)
{
    // Sides that are not whole coding blocks, in both directions.
    for (const auto& [width, height] :
         {std::pair{37, 23}, std::pair{1, 1}, std::pair{30, 30}, std::pair{151, 24}}) {
        const std::vector<uint32_t> pixels = gradient(width, height);
        ASSERT_EQ(jpeg_write_pixel_file(Path("c.jpg").c_str(), width, height, pixels.data()), kJpegWriteDone);
        // Impossible sides to begin with, so a reader that reports success without setting them
        // fails the next checks.
        int32_t w = -1, h = -1;
        std::vector<uint32_t> back;
        ASSERT_TRUE(read_pixels("c.jpg", w, h, back));
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
        int worst = 0;
        for (size_t i = 0; i < back.size(); ++i) {
            // The source pixels carry 0xAB here, so a zero shows that the byte was not carried
            // through the file.
            EXPECT_EQ(back[i] >> 24, 0u) << i;
            worst = std::max(worst, channel_distance(back[i], pixels[i]));
        }
        EXPECT_LE(worst, 6) << width << " x " << height;
    }
    // Checked after all four sizes: neither a successful write nor a successful read may raise an
    // alert.
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(JpegFiles, GreyRoundTripIsNearlyExactAndReadsAsEqualChannels)
{
    const int width = 45, height = 17;
    std::vector<uint8_t> grey(size_t(width * height));
    // A ramp of 5 a column and 1 a row. Its largest value is 44 * 5 + 16 = 236, so the cast to a
    // byte never wraps and neighbours stay close.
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
    ASSERT_TRUE(read_pixels("g.jpg", w, h, pixels));
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Green is taken as the reference and multiplied by 0x010101 to copy it into all three
        // channels: 0x5A becomes 0x5A5A5A. A distance of at most 1 then means red and blue agree
        // with green.
        const uint32_t p = pixels[i];
        EXPECT_LE(channel_distance(p, ((p >> 8) & 0xFF) * 0x010101u), 1) << i;
    }
}

TEST_F(JpegFiles, AGreyFileReadsAsPixelsWithEqualChannels)
{
    Put("one.jpg", library_file(9, 5, 1, JCS_GRAYSCALE, 77, nullptr));
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(read_pixels("one.jpg", w, h, pixels));
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 5);
    for (uint32_t p : pixels)
        EXPECT_EQ(p, 77u * 0x010101u);
    std::vector<uint8_t> grey;
    ASSERT_TRUE(read_grey("one.jpg", w, h, grey));
    // The 45 values are 9 x 5 pixels. The weights 59, 30 and 11 add up to 100, so a grey of 77
    // stays 77 even if it goes through the weighted sum.
    EXPECT_EQ(grey, std::vector<uint8_t>(45, 77));
}

TEST_F(JpegFiles, ColourBecomesGreyByTheWeightedSum)
{
    // Flat colours come back exactly or within a step; the grey reader must
    // give (59 G + 30 R + 11 B) / 100 of what the colour reader gives.
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xC86432,
                                0x123456, 0xFFFFFF, 0x000000, 0x7F7F80};
    for (uint32_t colour : colours) {
        // One colour over the whole picture, so that subsampling has no edges to blur and any
        // pixel can stand for the rest.
        const std::vector<uint32_t> flat(16 * 16, colour);
        ASSERT_EQ(jpeg_write_pixel_file(Path("f.jpg").c_str(), 16, 16, flat.data()), kJpegWriteDone);
        int32_t w = 0, h = 0;
        std::vector<uint32_t> pixels;
        std::vector<uint8_t> grey;
        ASSERT_TRUE(read_pixels("f.jpg", w, h, pixels));
        ASSERT_TRUE(read_grey("f.jpg", w, h, grey));
        for (size_t i = 0; i < grey.size(); ++i) {
            const uint32_t p = pixels[i];
            const int red = int(p >> 16) & 0xFF, green = int(p >> 8) & 0xFF, blue = int(p) & 0xFF;
            // The division truncates, and the comparison is exact because both readers decode the
            // same file. For red 200, green 100 and blue 50 the sum is 5900 + 6000 + 550 = 12450,
            // which gives 124.
            ASSERT_EQ(grey[i], (59 * green + 30 * red + 11 * blue) / 100)
                << std::hex << colour << " at " << i;
        }
        // And against the written colour: pure green is 150, pure red 76, pure blue 28.
        const int red = int(colour >> 16) & 0xFF, green = int(colour >> 8) & 0xFF, blue = int(colour) & 0xFF;
        // Here the loss of the coding itself enters, so a tolerance of 2 is allowed where the
        // check above had none.
        EXPECT_NEAR(grey[0], (59 * green + 30 * red + 11 * blue) / 100, 2) << std::hex << colour;
    }
}

TEST_F(JpegFiles, WrittenFilesCarryTheWriterSettings)
{
    const std::vector<uint32_t> pixels = gradient(30, 30);
    ASSERT_EQ(jpeg_write_pixel_file(Path("s.jpg").c_str(), 30, 30, pixels.data()), kJpegWriteDone);
    // Another program's reading: quality, density, colour components, baseline.
    const std::string command =
        "identify -format '%Q %x %y %[channels] %[jpeg:sampling-factor] %[interlace]' '" + Path("s.jpg") +
        "' > '" + Path("s.txt") + "' 2>/dev/null";
    // The shell's status is non-zero both when the program is absent and when it rejects the
    // picture. FAIL leaves the test at once, so the text file is not read in either case.
    if (std::system(command.c_str()) != 0)
        FAIL() << "identify could not read the file, or is missing (the test command installs it)";
    const std::string seen = Get("s.txt");
    // The quality is the first field of the format, so it is compared at the start, with the space
    // that ends it. The other fields are only searched for anywhere in the line.
    EXPECT_EQ(seen.substr(0, 4), "100 ") << seen;
    EXPECT_NE(seen.find("72"), std::string::npos) << seen;
    EXPECT_NE(seen.find("srgb"), std::string::npos) << seen;
    EXPECT_NE(seen.find("None"), std::string::npos) << "not progressive: " << seen;
}

TEST_F(JpegFiles, WritersRefuseWhatTheyCannotWrite)
{
    // Four pixels are enough because every case below must be refused before the rows are read.
    // The 4097 x 4097 case would run far past this buffer if the writer looked at the pixels
    // before the sides.
    const std::vector<uint32_t> pixels(4, 0);
    const std::vector<uint8_t> grey(4, 0);
    struct Case {
        const char* name;
        std::string path;
        int32_t width, height;
        bool with_pixels;
    };
    // The cases cover bad sides, a null buffer and paths that cannot be opened for writing. The
    // missing folder must not be created on the way, and dir_ names the test's own folder instead
    // of a file.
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
        EXPECT_EQ(
            jpeg_write_pixel_file(c.path.c_str(), c.width, c.height, c.with_pixels ? pixels.data() : nullptr),
            kJpegWriteFailed)
            << c.name;
        EXPECT_EQ(
            jpeg_write_grey_file(c.path.c_str(), c.width, c.height, c.with_pixels ? grey.data() : nullptr),
            kJpegWriteFailed)
            << c.name;
        // One alert from each of the two writers, and no more: a refusal must be reported exactly
        // once.
        EXPECT_EQ(messages(), (std::vector<int16_t>{kJpegWriteMessage, kJpegWriteMessage})) << c.name;
        EXPECT_FALSE(std::filesystem::exists(Path("a.jpg"))) << c.name;
    }
    // The largest sides are written.
    const std::vector<uint8_t> row(size_t(kJpegMaxSide), 200);
    // The bound is inclusive: kJpegMaxSide passes here, while kJpegMaxSide + 1 was refused above.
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
    // The zero width must be found before the existing file is touched, as the next check shows.
    EXPECT_EQ(jpeg_write_pixel_file(Path("keep.jpg").c_str(), 0, 4, pixels.data()), kJpegWriteFailed);
    EXPECT_EQ(Get("keep.jpg"), "old bytes");
    // A good write replaces it whole, with no temporary file left beside it.
    EXPECT_EQ(jpeg_write_pixel_file(Path("keep.jpg").c_str(), 2, 2, pixels.data()), kJpegWriteDone);
    // FF D8 is the marker that starts every JPEG stream.
    EXPECT_EQ(Get("keep.jpg").substr(0, 2), "\xFF\xD8");
    // Counts the entries of the folder; the only one allowed is keep.jpg itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()),
              1);
}

// The offset of the frame header's height (two bytes, then the width) in a
// library file, found by its marker.
size_t frame_sides_at(const std::string& file)
{
    // The search starts behind the two-byte start marker. From the frame marker, two bytes of
    // marker, two of length and one of precision lead to the height at i + 5. The bound keeps all
    // four side bytes, up to i + 8, inside the file. C0 marks a baseline frame and C2 a
    // progressive one.
    for (size_t i = 2; i + 9 < file.size(); ++i)
        if (uint8_t(file[i]) == 0xFF && (uint8_t(file[i + 1]) == 0xC0 || uint8_t(file[i + 1]) == 0xC2))
            return i + 5;
    // Zero can stand for "not found" because a real offset is at least 7.
    return 0;
}

// Gives a copy of the file whose header claims other sides while the coded data stays as it was,
// so a reader's bounds can be tested without making a huge picture.
std::string with_sides(std::string file, int height, int width)
{
    const size_t at = frame_sides_at(file);
    EXPECT_NE(at, 0u);
    // JPEG stores its numbers high byte first: 4097 is 0x1001 and goes in as 0x10, then 0x01.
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
    // Exclusive or with a non-zero mask is certain to change the byte, whatever it held.
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x5A);
    // The cut files are taken from a good one. Without its last two bytes the file still holds all
    // its coded rows but lacks the end marker, and that too must count as damage.
    const std::string cases[][2] = {
        {"empty", ""},
        {"not a JPEG", "GIF89a and some more bytes of another format"},
        {"only the start marker", "\xFF\xD8"},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"end marker missing", good.substr(0, good.size() - 2)},
        {"wider than the bound", with_sides(good, 8, kJpegMaxSide + 1)},
        {"more pixels than the bound", with_sides(good, 4097, 4097)},
        {"no rows", with_sides(good, 0, 16)},
    };
    for (const auto& [name, bytes] : cases) {
        Put("bad.jpg", bytes);
        int32_t w = -7, h = -7;
        // A made-up address that is only compared, never followed. If it is unchanged afterwards,
        // the reader did not write its output before it was sure of the picture.
        uint32_t* block = reinterpret_cast<uint32_t*>(uintptr_t(0x1234));
        EXPECT_EQ(jpeg_read_pixel_file(Path("bad.jpg").c_str(), &h, &w, &block), nullptr) << name;
        EXPECT_EQ(w, -7) << name;
        EXPECT_EQ(block, reinterpret_cast<uint32_t*>(uintptr_t(0x1234))) << name;
        OktHandle handle = nullptr;
        EXPECT_EQ(jpeg_read_grey_file(Path("bad.jpg").c_str(), &h, &w, &handle), nullptr) << name;
        EXPECT_EQ(handle, nullptr) << name;
    }
    // A flipped byte in the coded data may still decode; it never crashes.
    Put("bad.jpg", flipped);
    // Only the absence of a crash matters for the flipped file, so its result is discarded; the
    // helper still releases the block if the read succeeds.
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    (void)read_pixels("bad.jpg", w, h, pixels);
    // Damage is refused in silence; a missing file too.
    EXPECT_FALSE(read_pixels("missing.jpg", w, h, pixels));
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(JpegFiles, ColourSpacesOtherThanGreyAndRgbGiveMessage453)
{
    Put("cmyk.jpg", library_file(8, 8, 4, JCS_CMYK, 60, nullptr));
    OktHandle handle = nullptr;
    int32_t w = 0, h = 0;
    EXPECT_EQ(jpeg_read_grey_file(Path("cmyk.jpg").c_str(), &h, &w, &handle), nullptr);
    EXPECT_EQ(messages(), std::vector<int16_t>{kJpegColorSpaceMessage});
    // Emptied between the two readers so that each one is shown to raise the message itself, and
    // only once.
    clear_alert_log();
    std::vector<uint32_t> pixels;
    EXPECT_FALSE(read_pixels("cmyk.jpg", w, h, pixels));
    EXPECT_EQ(messages(), std::vector<int16_t>{kJpegColorSpaceMessage});
    // The selectors read without alerts.
    clear_alert_log();
    EXPECT_FALSE(read_pixels("cmyk.jpg", w, h, pixels, false));
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(JpegFiles, ProgressiveFilesReadUnlessTheyHaveTooManyScans)
{
    // The lambda captures nothing, so it converts to the plain function pointer that library_file
    // takes for its settings.
    Put("p.jpg", library_file(24, 24, 3, JCS_RGB, 90,
                              [](jpeg_compress_struct& info) { jpeg_simple_progression(&info); }));
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(read_pixels("p.jpg", w, h, pixels));
    EXPECT_LE(channel_distance(pixels[0], 90u * 0x010101u), 2);

    // A grey file sent as its DC and then every AC coefficient alone: 64
    // scans pass; three colour components the same way, 190, do not.
    static jpeg_scan_info scans[190];
    // The scan table is static for two reasons: a lambda without captures can still reach it, and
    // it outlives the call. The library keeps only the pointer and reads the table later, when the
    // compression runs.
    const auto one_per_coefficient = [](jpeg_compress_struct& info) {
        int n = 0;
        for (int component = 0; component < info.num_components; ++component) {
            // Only the first component starts at coefficient 0, its DC. It gives 64 scans and each
            // further component gives 63, so three components make 64 + 63 + 63 = 190, the size of
            // the table.
            for (int k = component == 0 ? 0 : 1; k < 64; ++k)
                scans[n++] = {1, {component}, k, k, 0, 0};
        }
        // A progressive scan may hold several components only if it carries DC alone. The first
        // entry is therefore widened to all three, which puts each DC ahead of the AC scans that
        // need it.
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
    // Together with the grey file above, this places the reader's limit on scans at 64 or more and
    // below 190.
    EXPECT_FALSE(read_pixels("many.jpg", w, h, pixels));
}

// ---- the export options and presets ------------------------------------------

TEST(JpegOptions, LibraryQualityIsTheFractionTimes100Truncated)
{
    // 0.65f is stored as about 0.64999998, so its product is just under 65 and truncates to 64.
    // The product must be formed in more than float precision, since a float would round it up to
    // 65. Fractions outside 0 to 1 are clamped: 1.5 gives 100 and -0.2 gives 0.
    const std::pair<float, int32_t> cases[] = {
        {0.65f, 64}, {0.8f, 80}, {1.0f, 100}, {0.25f, 25}, {0.0f, 0}, {0.999f, 99}, {1.5f, 100}, {-0.2f, 0},
    };
    for (const auto& [fraction, quality] : cases)
        EXPECT_EQ(jpeg_library_quality(fraction), quality) << fraction;
}

TEST(JpegOptions, TheSmallestPresetNotBelowTheQualityIsSelected)
{
    // A quality equal to a preset selects that preset, and anything above it moves on to the next:
    // 0.65 stays at 65, while 0.66 passes 25 and 65 and lands on 80.
    const std::pair<float, int16_t> cases[] = {
        {0.7f, kJpegItemPreset80},  {0.65f, kJpegItemPreset65},  {0.66f, kJpegItemPreset80},
        {0.25f, kJpegItemPreset25}, {0.0f, kJpegItemPreset25},   {0.26f, kJpegItemPreset65},
        {0.8f, kJpegItemPreset80},  {0.81f, kJpegItemPreset100}, {1.0f, kJpegItemPreset100},
    };
    for (const auto& [quality, item] : cases)
        EXPECT_EQ(jpeg_preset_item(quality), item) << quality;
}

TEST_F(JpegFiles, OptionsStartAtTheirDefaultsAndTheBrushWritersSetMaximumQuality)
{
    // A reference to the live options, so the checks below see what the setter and the writer
    // change.
    JpegExportOptions& options = jpeg_export_options();
    const JpegExportOptions saved = options;
    EXPECT_FLOAT_EQ(JpegExportOptions{}.quality, 0.65f);
    EXPECT_FLOAT_EQ(JpegExportOptions{}.smoothing, 0.0f);
    // Set to 1 first, so that the later sum of zero proves that the setter cleared all three map
    // flags.
    options.ncsa_map = options.cern_map = options.client_side_map = 1;
    set_jpeg_export_options(0.5f, 0.25f, true);
    EXPECT_FLOAT_EQ(options.quality, 0.5f);
    EXPECT_FLOAT_EQ(options.smoothing, 0.25f);
    EXPECT_EQ(options.progressive, 1);
    EXPECT_EQ(options.ncsa_map + options.cern_map + options.client_side_map, 0);
    const std::vector<uint32_t> pixels(4, 0x808080);
    // The write takes no quality argument. Its effect on the shared options is what is tested: the
    // 0.5, 0.25 and progressive set above must be replaced.
    ASSERT_EQ(jpeg_write_pixel_file(Path("b.jpg").c_str(), 2, 2, pixels.data()), kJpegWriteDone);
    EXPECT_FLOAT_EQ(options.quality, 1.0f);
    EXPECT_FLOAT_EQ(options.smoothing, 0.0f);
    EXPECT_EQ(options.progressive, 0);
    EXPECT_EQ(jpeg_preset_item(options.quality), kJpegItemPreset100);
    options = saved;
}

// ---- the service functions -----------------------------------------------------

// The markers of a JPEG stream up to the scan: (marker, offset of its length).
std::vector<std::pair<uint8_t, size_t>> markers_of(const std::string& file)
{
    // Walks from segment to segment instead of searching for byte values, so bytes inside a
    // segment's data cannot be mistaken for markers. The walk ends at the scan, at a byte that is
    // not FF, or where fewer than four bytes remain.
    std::vector<std::pair<uint8_t, size_t>> found;
    size_t at = 2;
    while (at + 4 <= file.size() && uint8_t(file[at]) == 0xFF) {
        const uint8_t marker = uint8_t(file[at + 1]);
        found.push_back({marker, at + 2});
        // The entropy-coded data follows the scan header and has no length of its own to step
        // over.
        if (marker == 0xDA)
            break;
        // The stored length counts its own two bytes but not the marker's, hence the extra 2. A
        // JFIF segment at offset 2 with length 16 leads to offset 20.
        at += 2 + (size_t(uint8_t(file[at + 2])) << 8 | uint8_t(file[at + 3]));
    }
    return found;
}

bool has_marker(const std::string& file, uint8_t marker)
{
    for (const auto& [m, at] : markers_of(file))
        if (m == marker)
            return true;
    return false;
}

// Writes rows through the service functions into `path`: the warnings flag.
bool service_write(const std::string& path, int32_t width, int32_t height, int32_t components,
                   const void* rows, bool progressive, float quality, float smoothing, int32_t density)
{
    // The order matters: open the writer, wrap it in a file object, create the handle, send the
    // rows, destroy the handle, commit, release. The writer has to outlive the file object that
    // points to it.
    PlatAtomicWriter writer;
    EXPECT_EQ(writer.open(path), 0);
    IQZFile* file = jpeg_new_replacement_file_object(&writer);
    JpegWriteHandle* handle =
        JpegWriteCreate(file, width, height, components, components == 1 ? kJpegColorGrey : kJpegColorRGB,
                        progressive ? 1 : 0, quality, smoothing, density);
    EXPECT_EQ(jpeg_write_status(handle), kJpegStatusReady);
    // A colour row takes four bytes a pixel although the picture has three components; the fourth
    // is padding.
    const size_t row_bytes = size_t(width) * (components == 1 ? 1 : 4);
    for (int32_t y = 0; y < height; ++y)
        EXPECT_EQ(JpegWriteScanline(handle, static_cast<const uint8_t*>(rows) + row_bytes * size_t(y)), 0);
    // Every row is written: one more is refused.
    EXPECT_NE(JpegWriteScanline(handle, rows), 0);
    // Destroying the handle finishes the stream and writes its tail, so it must come before the
    // commit or the committed file would lack its end.
    const bool warned = JpegWriteDestroy(handle);
    EXPECT_EQ(writer.commit(), 0);
    file->Release();
    return warned;
}

TEST_F(JpegFiles, TheWriterSettingsShowInTheFile)
{
    const std::vector<uint32_t> pixels = gradient(20, 12);
    struct Case {
        bool progressive;
        int32_t density;
        uint8_t frame_marker;
    };
    // A density of 0 is included because it must be stored as 1, and the progressive case because
    // it changes the frame marker from C0 to C2.
    for (const Case c : {Case{false, 150, 0xC0}, Case{true, 300, 0xC2}, Case{false, 0, 0xC0}}) {
        EXPECT_FALSE(
            service_write(Path("s.jpg"), 20, 12, 3, pixels.data(), c.progressive, 0.65f, 0.1f, c.density));
        const std::string file = Get("s.jpg");
        // Guards the fixed offsets below, the highest of which is 17.
        ASSERT_GE(file.size(), 20u);
        EXPECT_TRUE(has_marker(file, c.frame_marker)) << c.progressive;
        // JFIF: "JFIF\0", version, unit 1, then both densities.
        ASSERT_EQ(file.substr(6, 5), std::string("JFIF\0", 5));
        const int32_t dots = std::max(c.density, 1);
        EXPECT_EQ(uint8_t(file[13]), 1);
        // High byte first: 300 is stored as 0x01 and 0x2C, and 1 << 8 | 0x2C gives 300 back. The
        // shift binds tighter than the or.
        EXPECT_EQ(uint8_t(file[14]) << 8 | uint8_t(file[15]), dots);
        EXPECT_EQ(uint8_t(file[16]) << 8 | uint8_t(file[17]), dots);
    }
}

TEST_F(JpegFiles, ColourRowsAreBlueGreenRedPadAndGreyRowsOneByteAPixel)
{
    // Flat colours survive within a step; the pad byte is ignored.
    const std::vector<uint32_t> red(64, 0x77FF0000u), blue(64, 0x000000FFu);
    // Red and blue sit at opposite ends of the pixel, so a swapped byte order would show as a
    // distance of about 255.
    for (const std::vector<uint32_t>* pixels : {&red, &blue}) {
        EXPECT_FALSE(service_write(Path("c.jpg"), 8, 8, 3, pixels->data(), false, 1.0f, 0.0f, 72));
        JpegReadHandle* handle = JpegReadCreate(Path("c.jpg").c_str());
        ASSERT_EQ(jpeg_read_status(handle), kJpegStatusReady);
        // The handle reports the space in which the file is coded, not the RGB of the rows that
        // were handed to the writer.
        EXPECT_EQ(jpeg_read_color_space(handle), kJpegColorYCbCr);
        EXPECT_EQ(jpeg_read_components(handle), 3);
        EXPECT_EQ(jpeg_read_row_bytes(handle), 32);
        std::vector<uint32_t> row(8);
        ASSERT_EQ(JpegReadScanline(handle, row.data()), 0);
        EXPECT_LE(channel_distance(row[3], (*pixels)[0]), 2) << std::hex << row[3];
        // Only one of the eight rows was read: a handle may be destroyed before the picture is
        // finished.
        JpegReadDestroy(handle);
    }
    const std::vector<uint8_t> grey(40, 99);
    EXPECT_FALSE(service_write(Path("g.jpg"), 8, 5, 1, grey.data(), false, 1.0f, 0.0f, 72));
    JpegReadHandle* handle = JpegReadCreate(Path("g.jpg").c_str());
    ASSERT_EQ(jpeg_read_status(handle), kJpegStatusReady);
    EXPECT_EQ(jpeg_read_color_space(handle), kJpegColorGrey);
    EXPECT_EQ(jpeg_read_row_bytes(handle), 8);
    std::vector<uint8_t> row(8);
    for (int y = 0; y < 5; ++y)
        ASSERT_EQ(JpegReadScanline(handle, row.data()), 0);
    EXPECT_EQ(row, std::vector<uint8_t>(8, 99));
    // All rows read: nothing more.
    EXPECT_EQ(JpegReadScanline(handle, row.data()), 1);
    JpegReadDestroy(handle);
}

TEST_F(JpegFiles, ReadHandlesReportTheirStatusAndAreAlwaysDestroyed)
{
    const std::vector<uint32_t> pixels = gradient(64, 64);
    ASSERT_EQ(jpeg_write_pixel_file(Path("big.jpg").c_str(), 64, 64, pixels.data()), kJpegWriteDone);
    const std::string good = Get("big.jpg");
    Put("cut.jpg", good.substr(0, good.size() / 2));
    Put("junk.jpg", "not a picture at all");
    const std::pair<std::string, int32_t> cases[] = {
        {Path("missing.jpg"), kJpegStatusNoFile},
        {dir_ + "/no/such/folder.jpg", kJpegStatusNoFile},
        {Path("junk.jpg"), kJpegStatusLibraryError},
    };
    for (const auto& [path, status] : cases) {
        // A failed open still gives a handle, which carries the reason as its status, refuses rows
        // and has to be destroyed like a good one.
        JpegReadHandle* handle = JpegReadCreate(path.c_str());
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(jpeg_read_status(handle), status) << path;
        std::vector<uint8_t> row(64);
        EXPECT_EQ(JpegReadScanline(handle, row.data()), 1) << path;
        JpegReadDestroy(handle);
    }
    // A file cut inside its data opens, then fails on a row, and the
    // handle still goes cleanly.
    JpegReadHandle* handle = JpegReadCreate(Path("cut.jpg").c_str());
    // The header lies in the first half of the file, so the cut is not noticed until the rows are
    // decoded.
    ASSERT_EQ(jpeg_read_status(handle), kJpegStatusReady);
    std::vector<uint32_t> row(64);
    int32_t failed_at = -1;
    // The loop ends at the first refused row, and -1 would mean that all 64 rows were read from
    // half a file.
    for (int32_t y = 0; y < 64 && failed_at < 0; ++y)
        if (JpegReadScanline(handle, row.data()) != 0)
            failed_at = y;
    EXPECT_GE(failed_at, 0);
    EXPECT_EQ(jpeg_read_status(handle), kJpegStatusLibraryError);
    JpegReadDestroy(handle);
    JpegReadDestroy(nullptr);
}

TEST_F(JpegFiles, AWriteTheFileRefusesStopsTheCompressionAndIsReported)
{
    // A writer that was never opened refuses every byte: the library stops
    // with its write error, and the destroy call says the file is not whole.
    PlatAtomicWriter closed;
    IQZFile* file = jpeg_new_replacement_file_object(&closed);
    const std::vector<uint32_t> pixels = gradient(64, 64);
    JpegWriteHandle* handle = JpegWriteCreate(file, 64, 64, 3, kJpegColorRGB, 0, 1.0f, 0.0f, 72);
    ASSERT_EQ(jpeg_write_status(handle), kJpegStatusReady);
    // The results are gathered with |= so that rows are still offered after a failure; those calls
    // must be harmless too.
    bool row_failed = false;
    for (int32_t y = 0; y < 64; ++y)
        row_failed |= JpegWriteScanline(handle, pixels.data() + 64 * y) != 0;
    // Either a full buffer failed during the rows or the tail fails at the finish.
    const bool reported = JpegWriteDestroy(handle);
    EXPECT_TRUE(row_failed || reported);
    file->Release();

    // Arguments the library cannot take give status 1, never a crash.
    PlatAtomicWriter writer;
    ASSERT_EQ(writer.open(Path("x.jpg")), 0);
    IQZFile* out = jpeg_new_replacement_file_object(&writer);
    // No width, a colour space the writer does not take, and three components declared as grey.
    // Each breaks a different argument while the file object itself is good.
    for (const auto& [width, components, space] :
         {std::tuple{0, 3, kJpegColorRGB}, std::tuple{8, 4, kJpegColorCMYK},
          std::tuple{8, 3, kJpegColorGrey}}) {
        JpegWriteHandle* bad = JpegWriteCreate(out, width, 8, components, space, 0, 0.5f, 0.0f, 72);
        EXPECT_EQ(jpeg_write_status(bad), kJpegStatusLibraryError) << width << " " << components;
        EXPECT_NE(JpegWriteScanline(bad, pixels.data()), 0);
        (void)JpegWriteDestroy(bad);
    }
    JpegWriteHandle* no_file = JpegWriteCreate(nullptr, 8, 8, 3, kJpegColorRGB, 0, 0.5f, 0.0f, 72);
    EXPECT_EQ(jpeg_write_status(no_file), kJpegStatusLibraryError);
    (void)JpegWriteDestroy(no_file);
    // A null handle is accepted and gives false, the same answer as for a file written without
    // warnings.
    EXPECT_FALSE(JpegWriteDestroy(nullptr));
    out->Release();
}

TEST_F(JpegFiles, TheProbeReadsOnlyTheSides)
{
    Put("p.jpg", library_file(37, 11, 3, JCS_RGB, 10, nullptr));
    int32_t h = -1, w = -1;
    // The height comes first here as well; the unequal sides 11 and 37 would expose a swap.
    ASSERT_TRUE(jpeg_probe_file(Path("p.jpg").c_str(), &h, &w));
    EXPECT_EQ(h, 11);
    EXPECT_EQ(w, 37);
    // An application marker whose next two bytes, the space and the n, read as a length of 0x206E
    // = 8302, far beyond the end of the file. No frame header is ever reached.
    Put("bad.jpg", "\xFF\xD8\xFF\xE0 nothing");
    h = w = -1;
    EXPECT_FALSE(jpeg_probe_file(Path("bad.jpg").c_str(), &h, &w));
    EXPECT_FALSE(jpeg_probe_file(Path("missing.jpg").c_str(), &h, &w));
    // Neither failed probe may have stored a side.
    EXPECT_EQ(h, -1);
    EXPECT_EQ(w, -1);
}

} // namespace jpeg_file_test
