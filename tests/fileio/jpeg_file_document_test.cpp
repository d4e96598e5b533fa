// JPEG files as documents, both ways against other programs: what we write
// decodes in djpeg and ImageMagick to the pixels we read back, and what
// cjpeg and ImageMagick write opens here with the pixels djpeg gives. Also
// the quality, density and resolution rules, the top bytes of new and
// placed pictures, refused colour spaces, and failed saves.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/image_formats.h"
#include "fileio/jpeg_file.h"
#include "layers/row_compositor.h"
#include "shell/front_document.h"
#include "tests/fileio/jpeg_test_support.h"
#include "tests/fileio/picture_file_fixture.h"

namespace jpeg_file_document_test {

// A file that cannot be opened reads as an empty string. The stream buffer iterator skips no white
// space, which formatted reading would do.
std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// True only when the command ends with status 0. The shell gives another status for a program that
// is not installed, so a missing tool fails the test that needs it.
bool run(const std::string& command)
{
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// A binary PPM (P6) or PGM (P5) file as 0x00RRGGBB words; empty when it is not one.
struct Netpbm {
    // A failed read leaves the width at 0, which is why the tests check the width before they
    // compare pixels. The pixels run row by row from the top.
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

Netpbm read_netpbm(const std::string& path)
{
    const std::string bytes = read_bytes(path);
    Netpbm image;
    int maximum = 0;
    char kind = 0;
    int consumed = 0;
    // %n stores how many characters were read but does not count as a field, so a full header
    // gives 4. A maximum of 255 means one byte per sample, the only depth handled here.
    if (std::sscanf(bytes.c_str(), "P%c %d %d %d%n", &kind, &image.width, &image.height, &maximum,
                    &consumed) != 4 ||
        maximum != 255 || (kind != '5' && kind != '6'))
        return {};
    const size_t channels = kind == '6' ? 3 : 1;
    // One white space byte parts the header from the samples. For "P6\n45 29\n255\n" consumed is
    // 12 and the samples start at 13.
    const size_t start = size_t(consumed) + 1;
    // Checked before the loop, so a short file gives an empty image and is not read past its end.
    if (bytes.size() < start + size_t(image.width) * size_t(image.height) * channels)
        return {};
    for (size_t i = 0; i < size_t(image.width) * size_t(image.height); ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + start + i * channels);
        // A grey sample is copied into all three colours, 0x40 becoming 0x404040, so that grey
        // files compare with document pixels in the same way as colour ones.
        image.pixels.push_back(channels == 3 ? uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]
                                             : uint32_t(p[0]) * 0x010101u);
    }
    return image;
}

void write_ppm(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels)
{
    std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (uint32_t p : pixels) {
        // The cast to char keeps the low eight bits, so each line writes one colour and a set top
        // byte would be dropped.
        bytes += char(p >> 16);
        bytes += char(p >> 8);
        bytes += char(p);
    }
    // The unnamed stream is closed at the end of the statement, so the file is complete before
    // another program is started on it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A picture with edges and gradients, so that coding loses something.
std::vector<uint32_t> test_picture(int width, int height)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red rises from left to right and blue from top to bottom, while green jumps between
            // 30 and 220 in squares of 4 pixels. At width 40 the last column has red 39 * 255 / 40
            // = 248.
            const uint32_t red = uint32_t(x * 255 / width), green = uint32_t((x / 4 + y / 4) % 2 ? 220 : 30),
                           blue = uint32_t(y * 255 / height);
            pixels.push_back(red << 16 | green << 8 | blue);
        }
    return pixels;
}

using jpeg_test::library_file_with_density;

// Files go in through put() or an outside program and come back through open(), which also checks
// the probe. canvas() and low_bytes() turn a document into words that can be compared with a
// Netpbm image.
class JpegDocuments : public PictureFileTest {
  protected:
    std::string path(const std::string& name) const { return docs_.path() + "/" + name; }
    void put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    // The document holding `pixels` (0x00RRGGBB), named `name`.
    DocumentRecord* document_of(int width, int height, const std::vector<uint32_t>& pixels, const char* name)
    {
        // make_document takes the height first, the reverse of this helper's own order.
        DocumentRecord* document = make_document(int16_t(height), int16_t(width), name);
        for (int y = 0; y < height; ++y) {
            std::vector<uint32_t> row(pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
            // The picture words have a top byte of 0; here it becomes 255 before the row goes into
            // the colour plane.
            for (uint32_t& p : row)
                p |= 0xFF000000u;
            EXPECT_TRUE(tile_grid_put_row(&document->color_plane, int16_t(y), 0, int16_t(width), row.data()));
        }
        return document;
    }
    // Reads through an open file reference as a new document, or as a picture to be placed, and
    // returns null when the reader refuses the file.
    DocumentRecord* open(const std::string& name, bool placing = false)
    {
        const OktFileSpec spec = spec_of(name.c_str());
        int16_t ref = 0;
        EXPECT_EQ(OktHOpen(spec.volume, spec.parID, spec.name, kOktPermRead, &ref), kOktNoErr) << name;
        DocumentRecord* document = jpeg_read_document(ref, &spec, false, placing);
        // The probe runs on the same reference after the full read and has to agree with it. The
        // -1 values cannot pass for a real size if the probe sets nothing.
        int16_t probe_height = -1, probe_width = -1;
        const bool probed = jpeg_probe(ref, &probe_height, &probe_width);
        OktFSClose(ref);
        // For a refused file the probe's answer is not checked, since a header can be readable
        // when the picture is not.
        if (document != nullptr) {
            owned_.push_back(document);
            EXPECT_TRUE(probed);
            EXPECT_EQ(probe_height, document->height);
            EXPECT_EQ(probe_width, document->width);
        }
        return document;
    }
    std::vector<uint32_t> canvas(DocumentRecord* document) { return canvas_pixels(document); }
    // Takes off the top byte, which Netpbm words do not have, so that only the colours are
    // compared.
    static std::vector<uint32_t> low_bytes(std::vector<uint32_t> pixels)
    {
        for (uint32_t& p : pixels)
            p &= 0x00FFFFFFu;
        return pixels;
    }
    static int worst_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        // Lists of different length start at 256, more than two bytes can ever differ, so they
        // fail each limit the tests set.
        int worst = a.size() == b.size() ? 0 : 256;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
        return worst;
    }
    // The alert numbers in the order they were raised. Comparing the whole list shows a second,
    // unwanted alert as well as a missing one.
    std::vector<int16_t> messages() const
    {
        std::vector<int16_t> found;
        for (const AlertLogEntry& entry : alert_log())
            found.push_back(entry.index);
        return found;
    }
    void TearDown() override
    {
        // The export options are shared by the whole process. Without this reset the quality or
        // progressive setting of one test would carry over into the next, and the test of the
        // defaults would depend on the order of the run.
        jpeg_export_options() = JpegExportOptions{};
        PictureFileTest::TearDown();
    }
};

TEST_F(JpegDocuments, DefaultOptionsWriteQuality64BaselineAt72Dpi)
{
    DocumentRecord* document = document_of(40, 24, test_picture(40, 24), "d.jpg");
    document->resolution = 72.0f;
    ASSERT_EQ(jpeg_write_document(document, false), kJpegSaveDone);
    EXPECT_TRUE(messages().empty());
    // %Q is the quality ImageMagick works out from the quantization tables, and an interlace of
    // None means the file is not progressive.
    ASSERT_TRUE(
        run("identify -format '%Q %x %y %[interlace]' '" + path("d.jpg") + "' > '" + path("d.txt") + "'"));
    EXPECT_EQ(read_bytes(path("d.txt")), "64 72 72 None");
}

TEST_F(JpegDocuments, TheDensityIsTheResolutionTruncated)
{
    for (const auto& [resolution, density] :
         {std::pair{150.7f, 150}, std::pair{299.99f, 299}, std::pair{72.0f, 72}}) {
        DocumentRecord* document = document_of(16, 16, test_picture(16, 16), "r.jpg");
        document->resolution = resolution;
        ASSERT_EQ(jpeg_write_document(document, false), kJpegSaveDone);
        const std::string file = read_bytes(path("r.jpg"));
        // The JFIF header holds the density unit at byte 13, then the horizontal density at 14 and
        // the vertical one at 16, each two bytes with the high one first. Byte 17 is the last one
        // read, hence the 18.
        ASSERT_GE(file.size(), 18u);
        EXPECT_EQ(uint8_t(file[13]), 1) << "dots per inch";
        EXPECT_EQ(uint8_t(file[14]) << 8 | uint8_t(file[15]), density) << resolution;
        EXPECT_EQ(uint8_t(file[16]) << 8 | uint8_t(file[17]), density) << resolution;
    }
}

TEST_F(JpegDocuments, WhatWeWriteDecodesElsewhereToWhatWeReadBack)
{
    // Neither side divides by 8 or 16, so the blocks on the right and lower edges are only partly
    // picture and a mistake in cropping them would show.
    const int width = 53, height = 37; // not whole coding blocks
    DocumentRecord* document = document_of(width, height, test_picture(width, height), "ours.jpg");
    // The same document is saved twice over the same file, first baseline and then progressive.
    for (const bool progressive : {false, true}) {
        set_jpeg_export_options(0.8f, 0.0f, progressive);
        ASSERT_EQ(jpeg_write_document(document, false), kJpegSaveDone);
        DocumentRecord* back = open("ours.jpg");
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->width, width);
        ASSERT_EQ(back->height, height);
        // Coding loses detail, so the other decoders are held to what we read back and not to the
        // source picture.
        const std::vector<uint32_t> ours = low_bytes(canvas(back));
        // Coding at 80% stays near the picture.
        EXPECT_LE(worst_difference(ours, test_picture(width, height)), 80);
        ASSERT_TRUE(run("djpeg -pnm -outfile '" + path("d.ppm") + "' '" + path("ours.jpg") + "' 2>'" +
                        path("warnings") + "'"));
        EXPECT_EQ(file_bytes("warnings"), std::vector<uint8_t>{}) << "djpeg reads our file without a warning";
        const Netpbm djpeg = read_netpbm(path("d.ppm"));
        ASSERT_EQ(djpeg.width, width);
        // Pixel for pixel equality is asked of djpeg, while ImageMagick below may differ by one
        // step in a colour.
        EXPECT_EQ(djpeg.pixels, ours) << "djpeg decodes the same pixels, progressive " << progressive;
        ASSERT_TRUE(run("convert '" + path("ours.jpg") + "' ppm:'" + path("m.ppm") + "' 2>'" +
                        path("warnings") + "'"));
        EXPECT_EQ(file_bytes("warnings"), std::vector<uint8_t>{})
            << "ImageMagick reads our file without a warning";
        const Netpbm magick = read_netpbm(path("m.ppm"));
        ASSERT_EQ(magick.width, width);
        EXPECT_LE(worst_difference(magick.pixels, ours), 1) << "ImageMagick, progressive " << progressive;
    }
}

TEST_F(JpegDocuments, WhatOthersWriteOpensWithThePixelsTheyDecode)
{
    const int width = 45, height = 29;
    write_ppm(path("src.ppm"), width, height, test_picture(width, height));
    struct Case {
        const char* name;
        std::string make;
        bool grey;
    };
    // Baseline, progressive and grey files from cjpeg, and one from ImageMagick. The grey flag is
    // needed for the top byte rule further down.
    const Case cases[] = {
        {"cjpeg.jpg", "cjpeg -quality 90 -outfile '" + path("cjpeg.jpg") + "' '" + path("src.ppm") + "'",
         false},
        {"cjpeg-p.jpg", "cjpeg -progressive -outfile '" + path("cjpeg-p.jpg") + "' '" + path("src.ppm") + "'",
         false},
        {"cjpeg-g.jpg", "cjpeg -grayscale -outfile '" + path("cjpeg-g.jpg") + "' '" + path("src.ppm") + "'",
         true},
        {"magick.jpg", "convert '" + path("src.ppm") + "' -quality 85 '" + path("magick.jpg") + "'", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(run(c.make)) << c.name;
        // djpeg sets the reference for each file, because the source picture no longer matches
        // after coding. With -pnm a grey file comes out as P5, which read_netpbm widens to three
        // equal colours.
        ASSERT_TRUE(run("djpeg -pnm -outfile '" + path("ref.pnm") + "' '" + path(c.name) + "'")) << c.name;
        const Netpbm reference = read_netpbm(path("ref.pnm"));
        // Each file is opened as a new document and as a placed picture; the colours must be the
        // same and only the top byte may change.
        for (const bool placing : {false, true}) {
            DocumentRecord* document = open(c.name, placing);
            ASSERT_NE(document, nullptr) << c.name;
            const std::vector<uint32_t> pixels = canvas(document);
            EXPECT_EQ(low_bytes(pixels), reference.pixels) << c.name;
            // Grey and placed pictures give top byte 0; a new colour document 255.
            const uint32_t top = c.grey || placing ? 0u : 0xFFu;
            // Counting the wrong bytes gives one failure for a picture and not one for each pixel.
            size_t wrong_top = 0;
            for (uint32_t p : pixels)
                wrong_top += (p >> 24) != top;
            EXPECT_EQ(wrong_top, 0u) << c.name << " placing " << placing;
        }
    }
}

TEST_F(JpegDocuments, TheResolutionComesFromTheDensityUnit)
{
    struct Case {
        uint8_t unit;
        uint16_t density;
        float resolution;
    };
    // Unit 2 is dots per centimetre, so 118 * 2.54 = 299.72 and 100 * 2.54 = 254. Unit 1 is dots
    // per inch and is taken as it stands. Unit 0 gives no real size, and the resolution falls back
    // to 72.
    for (const Case c :
         {Case{2, 118, 299.72f}, Case{1, 300, 300.0f}, Case{2, 100, 254.0f}, Case{0, 1, 72.0f}}) {
        put("u.jpg", library_file_with_density(8, 8, 3, JCS_RGB, c.unit, c.density));
        DocumentRecord* document = open("u.jpg");
        ASSERT_NE(document, nullptr);
        EXPECT_FLOAT_EQ(document->resolution, c.resolution) << int(c.unit) << " " << c.density;
    }
}

TEST_F(JpegDocuments, ColourSpacesOtherThanGreyAndRgbGiveMessage453AndNoDocument)
{
    put("cmyk.jpg", library_file_with_density(8, 8, 4, JCS_CMYK, 1, 72));
    EXPECT_EQ(open("cmyk.jpg"), nullptr);
    // Exactly one alert: the refusal must not be followed by the general message for an unreadable
    // file.
    EXPECT_EQ(messages(), std::vector<int16_t>{kJpegColorSpaceMessage});
}

TEST_F(JpegDocuments, UnreadableFilesGiveMessage445AndNoDocument)
{
    const std::string good = library_file_with_density(16, 16, 3, JCS_RGB, 1, 72);
    // No JPEG at all, a real file without its last 60 bytes, and a file of no length. The cut file
    // has a good header, so it shows that a picture is refused as a whole when its data ends
    // early.
    const std::string cases[][2] = {
        {"junk.jpg", "no picture here"},
        {"cut.jpg", good.substr(0, good.size() - 60)},
        {"empty.jpg", ""},
    };
    for (const auto& [name, bytes] : cases) {
        // Each case must see only its own message, so the log is emptied before the file is
        // opened.
        clear_alert_log();
        put(name, bytes);
        EXPECT_EQ(open(name), nullptr) << name;
        EXPECT_EQ(messages(), std::vector<int16_t>{kJpegReadMessage}) << name;
    }
}

TEST_F(JpegDocuments, AFailedSaveWritesNothingAndKeepsTheOldFile)
{
    DocumentRecord* document = document_of(16, 16, test_picture(16, 16), "keep.jpg");
    // Plain text stands in for the earlier file, so any byte the save changes is noticed.
    put("keep.jpg", "the old file");
    // A folder that is not there: the file cannot be made.
    document->file_parent = 999999;
    // The early failure code tells this case, where no file could be made, from a save that stops
    // while writing, which gives kJpegSaveFailed.
    EXPECT_EQ(jpeg_write_document(document, false), kJpegSaveFailedEarly);
    EXPECT_FALSE(messages().empty());
    EXPECT_EQ(read_bytes(path("keep.jpg")), "the old file");
    // Back in its folder the save replaces the file whole, and nothing else
    // is left beside it.
    set_name(document, "keep.jpg");
    ASSERT_EQ(jpeg_write_document(document, false), kJpegSaveDone);
    // A JPEG file starts with FF D8, and the FF after it opens the next marker.
    EXPECT_EQ(read_bytes(path("keep.jpg")).substr(0, 3), "\xFF\xD8\xFF");
    // Counts every name that contains "keep", so a working file named after the document would be
    // found too.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(docs_.path()))
        files += entry.path().filename().string().find("keep") != std::string::npos;
    EXPECT_EQ(files, 1u);
}

// A save that a full disk or a file-size limit stops says that the file
// could not be written (message 20), never that it was written with
// warnings, whether the limit falls among its rows or on its last bytes,
// and the old file stays as it was with nothing beside it.
struct StoppedCase {
    // Becomes part of the test's name, where only letters, digits and underscores are allowed.
    const char* name;
    int side;
    rlim_t limit; // bytes the process may write to a file
};
// Adds the parameter to the same fixture, so the helpers and the reset of the options also hold
// for these tests.
class JpegStoppedSave : public JpegDocuments, public testing::WithParamInterface<StoppedCase> {};

// The small picture meets its 64 byte limit only when the coder empties its buffer at the end. The
// 700 pixel one fills the buffer while rows are still coming, and what follows the first 64 KB
// goes over the limit.
const StoppedCase kStoppedCases[] = {
    // The whole compressed picture waits in the coder's 64 KB until it ends.
    {"in_its_last_bytes", 16, 64},
    {"among_its_rows", 700, 64 * 1024},
};
INSTANTIATE_TEST_SUITE_P(Limits, JpegStoppedSave, testing::ValuesIn(kStoppedCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_P(JpegStoppedSave, SaysTheFileCouldNotBeWrittenAndKeepsTheOldOne)
{
    const int side = GetParam().side;
    DocumentRecord* document = document_of(side, side, test_picture(side, side), "keep.jpg");
    put("keep.jpg", "the old file");
    // Going over the file-size limit raises SIGXFSZ, which by default ends the process. When it is
    // ignored, the write fails with an error that the save can report.
    auto* previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Only the soft limit is lowered. A process without special rights can raise it again as far
    // as the hard limit, but could not raise a lowered hard limit.
    limited.rlim_cur = GetParam().limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked later, because the limit holds for the whole process and
    // would also stop a test report written to a file.
    const int16_t result = jpeg_write_document(document, false);
    // The limit is lifted before the signal handler comes back; in the other order a write in
    // between could end the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);

    EXPECT_EQ(result, kJpegSaveFailed);
    EXPECT_EQ(messages(), std::vector<int16_t>{kJpegWriteMessage});
    // The old text can only survive if the new picture is not written straight over it.
    EXPECT_EQ(read_bytes(path("keep.jpg")), "the old file");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(docs_.path()))
        files += entry.path().filename().string().find("keep") != std::string::npos;
    EXPECT_EQ(files, 1u);
}

TEST_F(JpegDocuments, RevertRebuildsTheFrontDocumentAndADamagedFileLeavesItWhole)
{
    // 10 high and 12 wide, unlike the 24 by 16 file, so the size alone shows whether the document
    // was rebuilt.
    DocumentRecord* front = make_document(10, 12, "front.jpg");
    g_front_document = front;
    write_ppm(path("src.ppm"), 24, 16, test_picture(24, 16));
    ASSERT_TRUE(run("cjpeg -outfile '" + path("new.jpg") + "' '" + path("src.ppm") + "'"));
    ASSERT_TRUE(run("djpeg -pnm -outfile '" + path("new.ppm") + "' '" + path("new.jpg") + "'"));

    // A damaged file is refused before the front document is touched.
    const std::string good = read_bytes(path("new.jpg"));
    // 20 bytes are the two of the start marker and the 18 of a plain JFIF header, so the file
    // begins like a JPEG but ends before any picture size.
    put("bad.jpg", good.substr(0, 20));
    const std::vector<uint32_t> before = canvas(front);
    // The true argument asks for a revert, which works on g_front_document and makes no new
    // document.
    EXPECT_EQ(jpeg_read_path_document(path("bad.jpg").c_str(), true, false), nullptr);
    EXPECT_EQ(front->width, 12);
    EXPECT_EQ(canvas(front), before);

    DocumentRecord* reverted = jpeg_read_path_document(path("new.jpg").c_str(), true, false);
    // Cleared before the ASSERT, which would leave the test at once and let the global go on
    // pointing at this test's document.
    g_front_document = nullptr;
    ASSERT_EQ(reverted, front) << "the front document itself is rebuilt";
    EXPECT_EQ(front->width, 24);
    EXPECT_EQ(front->height, 16);
    // The size and the pixels both have to come from the new file, with djpeg's decoding as the
    // reference.
    EXPECT_EQ(low_bytes(canvas(front)), read_netpbm(path("new.ppm")).pixels);
}

} // namespace jpeg_file_document_test
