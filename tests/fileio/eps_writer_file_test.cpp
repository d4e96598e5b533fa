// The EPS and DCS writer's files: the main file's header and preview, the
// PostScript of every option, the plates, and the files as Ghostscript
// renders them (a CMYK device for the composite's inks, a grey device for
// the plates and the grey composite), and a failed save that leaves the old
// files whole.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/eps_options.h"
#include "fileio/eps_writer.h"
#include "fileio/eps_writer_internal.h"
#include "fileio/separations.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "tests/fileio/document_file_fixture.h"
#include "tests/support/command_output.h"

namespace {

// Reads the little-endian fields of the EPS header, the reverse of the fixture's be32_at. Bytes
// are widened before the shift, so a top byte of 0x80 or more does not land in a sign bit. There
// is no bounds check: the caller must know that four bytes exist at the offset.
uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A rendered picture: width x height samples of `depth` bytes.
struct Raster {
    int32_t width = 0, height = 0, depth = 0;
    std::vector<uint8_t> samples;
    // Samples are packed with no padding between rows. With width 20 and depth 4, pixel (3, 2)
    // starts at (2 x 20 + 3) x 4 = 172.
    const uint8_t* at(int32_t x, int32_t y) const { return &samples[size_t((y * width + x) * depth)]; }
};

class EpsFiles : public DocumentFileTest {
  protected:
    void SetUp() override
    {
        DocumentFileTest::SetUp();
        intl_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(intl_, 0);
        separations_res_file =
            OktOpenResFile(LUMARTI_RUNTIME_DIR "/Lumarti8 Separations.rsr", kOktResReadOnly);
        ASSERT_GT(separations_res_file, 0);
        // The options are shared by the whole process, so they are kept for TearDown to restore,
        // and the test starts from the defaults.
        saved_ = eps_options();
        eps_options() = EpsOptions{};
        // Emptied last, so that a later look at the log finds only alerts raised by the test body.
        clear_alert_log();
    }
    void TearDown() override
    {
        eps_options() = saved_;
        // As the tables come from the separations file, they are dropped before it closes. This
        // also makes the next test load its own, which the failed-save test depends on.
        release_separation_tables();
        OktCloseResFile(separations_res_file);
        separations_res_file = 0;
        OktCloseResFile(intl_);
        DocumentFileTest::TearDown();
    }

    // A 72-ppi picture of `height` x `width` with many colours, saved as pic.eps.
    DocumentRecord* picture(int16_t height, int16_t width)
    {
        DocumentRecord* document = make_document(height, width, "pic.eps");
        // At 72 ppi one pixel is one point, so page sizes in the PostScript and samples in a
        // rendering equal the pixel counts.
        document->resolution = 72.0f;
        return document;
    }
    std::string text_of(const std::string& name) const
    {
        const std::vector<uint8_t> bytes = file_bytes(name);
        return std::string(bytes.begin(), bytes.end());
    }
    // The main file's PostScript, between the header and the preview.
    std::string postscript(const std::string& name = "pic.eps") const
    {
        const std::vector<uint8_t> bytes = file_bytes(name);
        // A missing file reads as no bytes; empty text then fails the caller's expectations
        // without a read of header fields that are not there.
        if (bytes.size() < 32)
            return {};
        // The field at offset 8 is the PostScript's length and the text starts right after the
        // 32-byte header, so the binary preview behind it stays out of text searches.
        return std::string(bytes.begin() + 32, bytes.begin() + 32 + long(le32(bytes, 8)));
    }
    // Ghostscript's picture of an EPS file of width x height points at 72
    // dpi, as raw 8-bit samples: CMYK ("bitcmyk") or grey ("bit"). (Its PGM
    // device rounds odd grey values down; these raw devices do not.)
    bool render(const std::string& name, bool cmyk, int32_t width, int32_t height, Raster* out)
    {
        std::string bytes;
        // The samples arrive on standard output, so -q keeps messages out of them and the error
        // stream is discarded. -dEPSCrop cuts the page to the bounding box and -r72 gives one
        // sample per point, which together make the output comparable pixel by pixel.
        const std::string command =
            std::string("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -dGrayValues=256 ") +
            (cmyk ? "-sDEVICE=bitcmyk" : "-sDEVICE=bit") + " -sOutputFile=- '" + path(name) + "' 2>/dev/null";
        if (!run_command(command, &bytes))
            return false;
        out->width = width;
        out->height = height;
        out->depth = cmyk ? 4 : 1;
        // The raw devices write no header, so the byte count is the one check on the page size: a
        // 20 x 12 CMYK page must give exactly 960 bytes. A wrong bounding box or stray text fails
        // here.
        if (bytes.size() != size_t(width * height * out->depth))
            return false;
        out->samples.assign(bytes.begin(), bytes.end());
        return true;
    }
    static bool have_ghostscript()
    {
        // The template argument is spelled out because a null pointer gives the compiler nothing
        // to deduce it from. The exit status alone is the answer.
        return run_command<std::string>("gs --version >/dev/null 2>&1", nullptr);
    }

    std::vector<uint32_t> canvas(DocumentRecord* document) const
    {
        return plane_pixels(&document->color_plane, document->height, document->width);
    }

    int16_t intl_ = 0;
    EpsOptions saved_;
};

TEST_F(EpsFiles, TheMainFileHoldsItsHeaderPostScriptAndPreviewAndThePlatesLieBeside)
{
    DocumentRecord* document = picture(16, 24);
    ASSERT_EQ(write_eps_dcs_file(document, false), kEpsWritten);
    const std::vector<uint8_t> bytes = file_bytes("pic.eps");
    ASSERT_GT(bytes.size(), 32u);
    // Read little-endian, this is the byte sequence C5 D0 D3 C6 that marks an EPS file with a
    // binary header. The next two fields are the start and length of the PostScript.
    EXPECT_EQ(le32(bytes, 0), 0xC6D3D0C5u);
    EXPECT_EQ(le32(bytes, 4), 32u);
    const uint32_t ps_length = le32(bytes, 8), preview = le32(bytes, 20), preview_length = le32(bytes, 24);
    // The header's Windows metafile start and length are zero, since the preview is a TIFF and is
    // named by the fields at 20 and 24.
    EXPECT_EQ(le32(bytes, 12), 0u);
    EXPECT_EQ(le32(bytes, 16), 0u);
    // FFFF in the checksum field means that no checksum is given.
    EXPECT_EQ(bytes[28], 0xFF);
    EXPECT_EQ(bytes[29], 0xFF);
    // These two together prove that the parts lie end to end: the preview begins where the
    // PostScript stops and runs to the last byte of the file.
    EXPECT_EQ(ps_length, preview - 32);
    EXPECT_EQ(preview + preview_length, bytes.size());
    // The preview: the page (24 x 16 points) in one strip of RGB rows.
    EXPECT_EQ(preview_length, 158u + 24 * 16 * 3);
    // "II" is TIFF's mark for little-endian numbers.
    EXPECT_EQ(std::string(bytes.begin() + preview, bytes.begin() + preview + 2), "II");
    const std::vector<uint32_t> pixels = canvas(document);
    const size_t first = preview + 158;
    // A canvas pixel holds red, green and blue in its lower three bytes, written here in that
    // order; the top byte is not part of the preview.
    EXPECT_EQ(bytes[first], uint8_t(pixels[0] >> 16));
    EXPECT_EQ(bytes[first + 1], uint8_t(pixels[0] >> 8));
    EXPECT_EQ(bytes[first + 2], uint8_t(pixels[0]));

    const std::string ps = postscript();
    // A backward search from position 0 can match only at the start, so this tests the prefix
    // without scanning the text.
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u) << ps.substr(0, 1500);
    EXPECT_NE(ps.find("%%BoundingBox: 0 0 24 16\n"), std::string::npos) << ps.substr(0, 2000);
    EXPECT_NE(ps.find("%%Title: pic.eps\n"), std::string::npos);
    EXPECT_NE(ps.find("%%CyanPlate: pic.C.eps\n"), std::string::npos);
    EXPECT_NE(ps.find("%%LanguageLevel: 2\n"), std::string::npos);
    EXPECT_NE(ps.find("%%DocumentData: Binary\n"), std::string::npos);
    // Plates are plain PostScript with no binary header, so their text starts at byte 0. The line
    // naming the cyan plate belongs to the main file and must not appear in them.
    for (const char* plate : {"pic.K.eps", "pic.M.eps", "pic.Y.eps", "pic.C.eps"}) {
        const std::string text = text_of(plate);
        EXPECT_EQ(text.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u) << plate;
        EXPECT_NE(text.find("/picw 24 def\n/pich 16 def\n"), std::string::npos) << plate;
        EXPECT_EQ(text.find("%%CyanPlate"), std::string::npos) << plate;
    }
    EXPECT_NE(text_of("pic.K.eps").find("% the black plate"), std::string::npos);
    // Naming the five expected files makes a leftover temporary file show up as a stray.
    EXPECT_EQ(stray_files({"pic.eps", "pic.K.eps", "pic.M.eps", "pic.Y.eps", "pic.C.eps"}),
              std::vector<std::string>{});
}

// A name is text on a comment line: a line end in it would start a line of
// PostScript, so control characters are shown as '?'.
TEST_F(EpsFiles, ANameWithALineEndStaysOnItsCommentLine)
{
    DocumentRecord* document = picture(4, 4);
    // The file on disk keeps the raw name, line end included; the substitution touches the comment
    // text alone, which is why the files are looked up under the unchanged name.
    set_name(document, "a\nquit.eps");
    ASSERT_EQ(write_eps_dcs_file(document, false), kEpsWritten);
    const std::string ps = postscript("a\nquit.eps");
    EXPECT_NE(ps.find("%%Title: a?quit.eps\n"), std::string::npos);
    EXPECT_NE(ps.find("%%CyanPlate: a?quit.C.eps\n"), std::string::npos);
    EXPECT_EQ(ps.find("\nquit"), std::string::npos);
    // A plate's title is the main file's name, not its own.
    EXPECT_NE(text_of("a\nquit.C.eps").find("%%Title: a?quit.eps\n"), std::string::npos);
}

TEST_F(EpsFiles, HexDataLinesHold64DigitsAndTheOptionsChangeTheHead)
{
    DocumentRecord* document = picture(4, 70);
    eps_options().flags[kEpsHexEncoding] = 1;
    eps_options().flags[kEpsLeaveOutLine77] = 1;
    // Without a composite the main file is still written with its head and plate names, but it
    // draws nothing.
    eps_options().flags[kEpsComposite] = 0;
    ASSERT_EQ(write_eps_dcs_file(document, false), kEpsWritten);
    const std::string ps = postscript();
    EXPECT_EQ(ps.find("%%LanguageLevel"), std::string::npos);
    EXPECT_NE(ps.find("%%DocumentData: Clean7Bit\n"), std::string::npos);
    EXPECT_NE(ps.find("% no composite image\n"), std::string::npos);
    EXPECT_EQ(ps.find("drawpic"), std::string::npos);
    // A plate row of 70 bytes: lines of 32, 32 and 6 bytes.
    const std::string plate = text_of("pic.K.eps");
    // Skips the eight characters of the marker to the first data digit. If the marker is missing,
    // the sum wraps round, so the check below compares with the equally wrapped value rather than
    // with npos.
    const size_t data = plate.find("drawpic\n") + 8;
    ASSERT_NE(data, std::string::npos + 8);
    const size_t first = plate.find("\r\n", data), second = plate.find("\r\n", first + 2),
                 third = plate.find("\r\n", second + 2);
    // Two hex digits stand for a byte, so the 70-byte row gives lines of 64, 64 and 12 digits. The
    // 2 taken off the later lines is the carriage return and line feed of the line before.
    EXPECT_EQ(first - data, 64u);
    EXPECT_EQ(second - first - 2, 64u);
    EXPECT_EQ(third - second - 2, 12u);
    // The first character that is neither an upper-case hex digit nor a line end must be the start
    // of grestore, so lower-case digits or stray text anywhere in the data would fail.
    EXPECT_EQ(plate.find_first_not_of("0123456789ABCDEF\r\n", data), plate.find("grestore", data));
}

TEST_F(EpsFiles, At300PpiTheCompositeIsScaledAndThePageShrinks)
{
    DocumentRecord* document = picture(50, 100);
    document->resolution = 300.0f;
    ASSERT_EQ(write_eps_dcs_file(document, false), kEpsWritten);
    const std::string ps = postscript();
    // The page is 100 x 72 / 300 = 24 points wide and 50 x 72 / 300 = 12 high. The composite is
    // reduced to one sample per point, while the plates keep the full 100 x 50 pixels.
    EXPECT_NE(ps.find("%%BoundingBox: 0 0 24 12\n"), std::string::npos);
    EXPECT_NE(ps.find("/picw 24 def\n/pich 12 def\n"), std::string::npos); // the composite
    EXPECT_NE(text_of("pic.C.eps").find("/picw 100 def\n/pich 50 def\n"), std::string::npos);
}

// The composite's ink bytes through a CMYK device are the model's; every
// plate through a grey device shows its ink as darkness.
TEST_F(EpsFiles, GhostscriptRendersTheCompositeInksAndEveryPlate)
{
    if (!have_ghostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    // Both encodings must render alike; the second round saves over the files of the first.
    for (const bool hex : {false, true}) {
        DocumentRecord* document = picture(12, 20);
        eps_options().flags[kEpsHexEncoding] = hex ? 1 : 0;
        ASSERT_EQ(write_eps_dcs_file(document, false), kEpsWritten);
        const std::vector<uint32_t> pixels = canvas(document);
        bool loaded = false;
        // The name is a counted string: its first byte, 8, is the length of "Standard". The test
        // loads the tables itself because it works out the expected inks with the same conversion
        // that the writer uses.
        ASSERT_TRUE(ensure_separation_tables(reinterpret_cast<const uint8_t*>("\x08Standard"), &loaded));
        std::vector<uint32_t> inks(pixels.size());
        ASSERT_TRUE(rgb_to_cmyk_pixels(pixels.data(), inks.data(), int32_t(pixels.size())));
        Raster main;
        ASSERT_TRUE(render("pic.eps", true, 20, 12, &main)) << "hex " << hex;
        // Mismatches are counted, so a fault over the whole picture gives one failure and not 240.
        int wrong = 0;
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const uint32_t w = inks[size_t(y * 20 + x)];
                // An ink word holds cyan in its top byte, then magenta, yellow and black, which is
                // also the sample order of the CMYK device.
                const uint8_t want[4] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)};
                wrong += std::memcmp(main.at(x, y), want, 4) != 0;
            }
        EXPECT_EQ(wrong, 0) << "hex " << hex;
        const std::pair<const char*, int> plates[] = {
            {"pic.C.eps", 24}, {"pic.M.eps", 16}, {"pic.Y.eps", 8}, {"pic.K.eps", 0}};
        // The shift picks the plate's ink out of the word. A plate is grey with ink as darkness:
        // ink 0 must render as 255, ink 200 as 55.
        for (const auto& [name, shift] : plates) {
            Raster plate;
            ASSERT_TRUE(render(name, false, 20, 12, &plate)) << name;
            int off = 0;
            for (int32_t y = 0; y < 12; ++y)
                for (int32_t x = 0; x < 20; ++x)
                    off += *plate.at(x, y) != uint8_t(255 - uint8_t(inks[size_t(y * 20 + x)] >> shift));
            EXPECT_EQ(off, 0) << name << " hex " << hex;
        }
        // Dropped so that the save in the next round loads the tables anew instead of finding the
        // ones this test asked for.
        release_separation_tables();
    }
}

TEST_F(EpsFiles, GhostscriptRendersTheGreyComposite)
{
    if (!have_ghostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    DocumentRecord* document = picture(10, 30);
    eps_options().flags[kEpsColorComposite] = 0;
    ASSERT_EQ(write_eps_dcs_file(document, false), kEpsWritten);
    Raster grey;
    ASSERT_TRUE(render("pic.eps", false, 30, 10, &grey));
    const std::vector<uint32_t> pixels = canvas(document);
    int off = 0;
    for (int32_t i = 0; i < 300; ++i) {
        const uint32_t p = pixels[size_t(i)];
        // The grey is a weighted sum of green 59, red 30 and blue 11 over 100, cut down and not
        // rounded: pure red gives 7650 / 100 = 76. A rounded sum in the writer would fail for many
        // pixels.
        const int want = int((((p >> 8) & 0xFF) * 59 + ((p >> 16) & 0xFF) * 30 + (p & 0xFF) * 11) / 100);
        off += grey.samples[size_t(i)] != want;
    }
    EXPECT_EQ(off, 0);
}

// A composite of the picture's size is written in the plates' pass; the
// files must hold what the two sections written apart give.
TEST_F(EpsFiles, OnePassForPlatesAndCompositeWritesWhatTwoSectionsWrite)
{
    DocumentRecord* document = picture(9, 37);
    bool loaded = false;
    ASSERT_TRUE(ensure_separation_tables(reinterpret_cast<const uint8_t*>("\x08Standard"), &loaded));
    for (const bool grey : {false, true}) {
        std::string apart[kEpsStreamCount], together[kEpsStreamCount];
        for (std::string* out : {apart, together}) {
            EpsSave save;
            // Streams write into strings instead of files, so the two ways of writing can be
            // compared without a save or its temporary files.
            for (int i = 0; i < kEpsStreamCount; ++i)
                save.streams[i].attach_memory(&out[i]);
            // The section writers find their streams and options through this global. It is
            // cleared before the local save object goes out of scope.
            g_eps_save = &save;
            if (out == apart) {
                // The last argument chooses the plates or the composite, and the one before it
                // makes the composite grey. Written apart, the plates come first and the composite
                // second.
                ASSERT_EQ(eps_write_image_section(document, 9, 37, 9, 37, 37, 9, false, true), 0);
                ASSERT_EQ(eps_write_image_section(document, 9, 37, 9, 37, 37, 9, grey, false), 0);
            } else {
                ASSERT_EQ(eps_write_plates_and_composite(document, 9, 37, 37, 9, grey), 0);
            }
            g_eps_save = nullptr;
        }
        // The main stream and the plates are compared one by one. Each must also hold something,
        // since two empty streams would pass as equal.
        for (int i = 0; i <= kEpsCyanPlate; ++i) {
            EXPECT_FALSE(apart[i].empty());
            EXPECT_EQ(together[i], apart[i]) << "stream " << i << " grey " << grey;
        }
    }
}

// With the option on, a pixel's mask byte m mixes it toward white by m.
TEST_F(EpsFiles, MaskedPixelsMixTowardWhiteByTheirMaskByte)
{
    DocumentRecord* document = picture(1, 4);
    const uint32_t row[4] = {0x00000000, 0xFF000000, 0x80000000, 0x80FF0000};
    // Replaces the pattern with chosen pixels whose top byte is the mask: black unmasked, black
    // fully masked, black half masked and red half masked.
    ASSERT_TRUE(tile_grid_put_row(&document->color_plane, 0, 0, 4, row));
    for (const bool mix : {false, true}) {
        std::string out[kEpsStreamCount];
        EpsSave save;
        save.options.flags[kEpsMixMaskedToWhite] = mix ? 1 : 0;
        for (int i = 0; i < kEpsStreamCount; ++i)
            save.streams[i].attach_memory(&out[i]);
        g_eps_save = &save;
        // A grey composite is written directly, so a pixel becomes a single byte that can be
        // checked by hand.
        ASSERT_EQ(eps_write_image_section(document, 1, 4, 1, 4, 4, 1, true, false), 0);
        g_eps_save = nullptr;
        const size_t data = out[0].find("drawpic\n");
        ASSERT_NE(data, std::string::npos);
        // Grey of the mixed pixels: black, white, (255 x 128 + 127) / 255 =
        // 128, and red (255, 128, 128) giving (128 x 59 + 255 x 30 + 128 x 11) / 100.
        const std::string want =
            mix ? std::string("\x00\xFF\x80", 3) + char((128 * 59 + 255 * 30 + 128 * 11) / 100)
                : std::string("\x00\x00\x00", 3) + char(255 * 30 / 100);
        // The four bytes after the marker are the row itself, as the default encoding is binary.
        // The mixed red comes to 16610 / 100 = 166, and without mixing the mask is ignored and red
        // gives 76.
        EXPECT_EQ(out[0].substr(data + 8, 4), want) << "mix " << mix;
    }
}

TEST_F(EpsFiles, AFailedSaveLeavesTheOldFilesAndNothingElse)
{
    DocumentRecord* document = picture(8, 8);
    ASSERT_TRUE(write_file_bytes(path("pic.eps"), {'o', 'l', 'd'}));
    ASSERT_TRUE(write_file_bytes(path("pic.C.eps"), {'c'}));
    // No separation tables: alert 11, nothing written.
    OktCloseResFile(separations_res_file);
    // Zeroed so that TearDown does not hand the closed number over again. The save cannot fall
    // back on tables already in memory, since the tests before this one released theirs.
    separations_res_file = 0;
    EXPECT_EQ(write_eps_dcs_file(document, false), kEpsFailed);
    EXPECT_TRUE(alert_raised(11));
    EXPECT_EQ(file_bytes("pic.eps"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(file_bytes("pic.C.eps"), (std::vector<uint8_t>{'c'}));
    EXPECT_EQ(stray_files({"pic.eps", "pic.C.eps"}), std::vector<std::string>{});
}

TEST_F(EpsFiles, APlateThatCannotBeReplacedFailsTheSaveBeforeAnyFileIsReplaced)
{
    DocumentRecord* document = picture(8, 8);
    ASSERT_TRUE(write_file_bytes(path("pic.eps"), {'o', 'l', 'd'}));
    ASSERT_TRUE(write_file_bytes(path("pic.K.eps"), {'k'}));
    // A file cannot take the place of a folder, so this plate is bound to fail. The unchanged
    // black plate and main file then show that the targets are checked before the first
    // replacement.
    std::filesystem::create_directory(path("pic.M.eps"));
    EXPECT_EQ(write_eps_dcs_file(document, false), kEpsFailed);
    EXPECT_FALSE(alert_log().empty());
    EXPECT_EQ(file_bytes("pic.eps"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(file_bytes("pic.K.eps"), (std::vector<uint8_t>{'k'}));
    EXPECT_TRUE(std::filesystem::is_directory(path("pic.M.eps")));
    // The yellow and cyan plates had no old files, so finding either here would mean that part of
    // the new set was left behind.
    EXPECT_EQ(stray_files({"pic.eps", "pic.K.eps", "pic.M.eps"}), std::vector<std::string>{});
    // A folder in the main file's place: refused as well.
    std::filesystem::remove(path("pic.M.eps"));
    // The black plate is the old file still standing; it must survive when the obstacle is the
    // main file's place instead of a plate's.
    std::filesystem::remove(path("pic.eps"));
    std::filesystem::create_directory(path("pic.eps"));
    EXPECT_EQ(write_eps_dcs_file(document, false), kEpsFailed);
    EXPECT_EQ(file_bytes("pic.K.eps"), (std::vector<uint8_t>{'k'}));
    EXPECT_EQ(stray_files({"pic.eps", "pic.K.eps"}), std::vector<std::string>{});
}

} // namespace
