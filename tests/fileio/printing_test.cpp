// Printing: the placement and scale of the picture, the printer resolution
// chosen, the PostScript paths of shapes, and whole jobs in every mode to a
// PostScript file, rendered by Ghostscript and compared with the canvas
// pixel by pixel.
#include "fileio/printing.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/print_dialog.h"
#include "fileio/print_settings.h"
#include "fileio/printing_internal.h"
#include "fileio/separations.h"
#include "layers/shape_floater.h"
#include "platform/okt_backend.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "platform/okt_print.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_stdfile.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/command_output.h"
#include "tests/support/front_picture.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/scoped_env.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"
#include "toolkit/circular_list.h"

namespace printing_test {
namespace {

using window_test::click_dialog_item;
using window_test::press_key;
using window_test::Script;

// Replaces the text of one dialog item. The text goes over as a counted string, a length byte
// followed by the characters, built in a 32-byte buffer, so it must be at most 31 characters long.
void set_text(OktDialogRecord* dialog, int16_t item, const char* text)
{
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, nullptr, &handle, nullptr);
    uint8_t counted[32] = {uint8_t(std::strlen(text))};
    std::memcpy(counted + 1, text, counted[0]);
    OktSetDialogItemText(handle, counted);
}

// ---- Placement

struct PlacementCase {
    // Shown with a failed expectation, to tell which row of the table it came from.
    const char* what;
    int16_t resolution;     // the printer's
    int16_t page_w, page_h; // printer pixels
    int32_t width, height;  // the picture
    // Picture pixels per inch. Without fitting, s is its reciprocal, the inches one picture pixel
    // takes.
    double ppi;
    int16_t mode;
    bool fit;
    double s;
    // The expected size and top-left corner in printer pixels.
    int32_t pw, ph, x0, y0;
};

TEST(PrintPlacement, ScaleSizeAndCornerByMode)
{
    // The corner comes from centring: in the first row (2400 - 600) / 2 = 900 and (3150 - 300) / 2
    // = 1425. Fitting takes the tighter side with half a percent to spare: 100 pixels on 8 inches
    // give 0.0796 inch a pixel, so 0.0796 * 72 * 100 = 573.12 becomes 573 wide, and 286.56 becomes
    // 287 high. In the fifth row centring would give x0 = 10, but mode 3 keeps 0.6 inch, 60
    // pixels, on the left. In the last row centring would give -50, and x0 becomes 1.
    const PlacementCase cases[] = {
        {"600 x 300 at 300 dpi, not fitted", 300, 2400, 3150, 600, 300, 300.0, 2, false, 1.0 / 300, 600, 300,
         900, 1425},
        {"fit on 8 x 10.5 in", 72, 576, 756, 100, 50, 72.0, 2, true, 0.995 * 8.0 / 100, 573, 287, 1, 234},
        {"fit, a tall picture", 72, 576, 756, 50, 100, 72.0, 4, true, 0.995 * 10.5 / 100, 376, 752, 100, 2},
        {"separations fit leaves 1.5 and 2 inches", 72, 576, 756, 100, 50, 72.0, 3, true, 6.5 / 100, 468, 234,
         54, 261},
        {"separations: 0.6 inch on the left", 100, 300, 1000, 280, 100, 100.0, 3, false, 0.01, 280, 100, 60,
         450},
        {"too wide: the left edge + 1", 72, 100, 100, 200, 10, 72.0, 2, false, 1.0 / 72, 200, 10, 1, 45},
    };
    for (const PlacementCase& c : cases) {
        // The rectangle is in the order top, left, bottom, right, so the height comes before the
        // width.
        const PrintPage page{OktRect{0, 0, c.page_h, c.page_w}, c.resolution, c.resolution};
        const PrintPlacement p = place_picture(page, c.width, c.height, c.ppi, c.mode, c.fit);
        EXPECT_NEAR(p.s, c.s, 1e-9) << c.what;
        // s is in inches per picture pixel and sy in printer pixels per picture pixel, hence the
        // factor of the resolution.
        EXPECT_NEAR(p.sy, c.s * c.resolution, 1e-9) << c.what;
        EXPECT_EQ(p.pw, c.pw) << c.what;
        EXPECT_EQ(p.ph, c.ph) << c.what;
        EXPECT_EQ(p.x0, c.x0) << c.what;
        EXPECT_EQ(p.y0, c.y0) << c.what;
    }
}

TEST(PrintPlacement, TheFitCheck)
{
    // 576 by 756 pixels at 72 dpi, a printable area of 8 by 10.5 inches.
    const PrintPage page{OktRect{0, 0, 756, 576}, 72, 72};
    // Fitted pictures fit, marks included in mode 3.
    EXPECT_EQ(check_print_fit(page, place_picture(page, 100, 50, 72, 2, true), 2), 0);
    // Fitting in mode 3 leaves 1.5 inches across and 2 down, so the marks find room and the answer
    // is 0 here too.
    EXPECT_EQ(check_print_fit(page, place_picture(page, 100, 50, 72, 3, true), 3), 0);
    // A picture as wide as the page: mode 3 has no room for the marks.
    const PrintPlacement wide = place_picture(page, 560, 100, 72, 3, false);
    // Centred, the picture would start at 8. The 0.6 inch for the marks moves it to about 43, and
    // 43 + 560 = 603 is past the page's 576.
    EXPECT_EQ(check_print_fit(page, wide, 3), 2) << "pushed right by the marks' room, it passes the edge";
    // Centring gives 38, the marks' room moves it to about 43, and 43 + 500 = 543 is still on the
    // page. The answer 1 tells this case apart from a picture that is itself too large.
    PrintPlacement tight = place_picture(page, 500, 100, 72, 3, false);
    EXPECT_EQ(check_print_fit(page, tight, 3), 1) << "the picture fits, its marks do not";
    EXPECT_EQ(check_print_fit(page, place_picture(page, 700, 100, 72, 2, false), 2), 2);
}

TEST(PrinterResolution, FirstSquareResolutionNotBelowTheDocumentsElseTheLast)
{
    // Both numbers of a pair are equal in this list, so the test exercises the comparison with the
    // document and the fallback to the last entry: 200 takes 300 as the first one not below it,
    // while 600 finds none and takes the last, also index 2.
    OktPrGeneralBlock reply;
    reply.resolution_count = 3;
    reply.resolutions[0] = {72, 72};
    reply.resolutions[1] = {150, 150};
    reply.resolutions[2] = {300, 300};
    EXPECT_EQ(find_printer_resolution(200.0, reply), 2);
    EXPECT_EQ(find_printer_resolution(600.0, reply), 2);
    EXPECT_EQ(find_printer_resolution(72.0, reply), 0);
    // The three entries stay in the array. The count alone makes the reply empty.
    reply.resolution_count = 0;
    EXPECT_EQ(find_printer_resolution(72.0, reply), -1) << "an empty reply";
}

// ---- Jobs to a file

// A PPM or PGM page: its size and samples.
struct Raster {
    // Three channels for colour and one for grey. Zero means that the page could not be
    // recognised.
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> samples;
    // Samples are interleaved, row after row: on a colour page 612 wide, pixel (2,1) starts at
    // (612 + 2) * 3 = 1842. The position is not checked, so callers must stay inside the page.
    const uint8_t* at(int x, int y) const { return &samples[(size_t(y) * width + x) * channels]; }
};

// Splits Ghostscript's output (one P6 or P5 image a page) into pages.
std::vector<Raster> parse_pages(const std::vector<uint8_t>& bytes)
{
    std::vector<Raster> pages;
    size_t at = 0;
    // Reads one word of the header, skipping white space and comments that run from # to the end
    // of the line. It stops on the white space after the word without consuming it, and gives an
    // empty string at the end of the data.
    const auto token = [&]() {
        while (at < bytes.size() && (isspace(bytes[at]) || bytes[at] == '#')) {
            if (bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            else
                ++at;
        }
        std::string t;
        while (at < bytes.size() && !isspace(bytes[at]))
            t.push_back(char(bytes[at++]));
        return t;
    };
    while (at + 2 < bytes.size()) {
        Raster r;
        const std::string magic = token();
        // An empty or unknown magic word gives 0 channels and ends the parse with the pages found
        // so far.
        r.channels = magic == "P6" ? 3 : magic == "P5" ? 1 : 0;
        if (r.channels == 0)
            break;
        r.width = std::stoi(token());
        r.height = std::stoi(token());
        (void)token();
        // Exactly one white-space byte separates the largest value from the samples. Skipping a
        // run of them would swallow samples that happen to have the value of a space or a line
        // feed.
        ++at;
        const size_t n = size_t(r.width) * r.height * r.channels;
        // A page cut short is dropped, so the tests see it as a wrong number of pages and do not
        // read past the samples.
        if (at + n > bytes.size())
            break;
        r.samples.assign(bytes.begin() + long(at), bytes.begin() + long(at + n));
        at += n;
        pages.push_back(std::move(r));
    }
    return pages;
}

// Runs the program once and reports whether that succeeded. Tests that need rendered pages skip
// themselves when it did not.
bool have_ghostscript()
{
    return run_command<std::string>("gs --version", nullptr);
}

// The job's pages at 72 dpi: in colour (ppmraw), or on Ghostscript's grey
// PNG device (its exact 8-bit grey; pgmraw dithers), read back as PGM.
std::vector<Raster> render(const std::string& file, const char* device)
{
    std::vector<uint8_t> out;
    if (std::string(device) == "ppmraw") {
        EXPECT_TRUE(run_command(
            "gs -q -dSAFER -dBATCH -dNOPAUSE -r72 -sDEVICE=ppmraw -sOutputFile=- '" + file + "'", &out));
        return parse_pages(out);
    }
    // Ghostscript puts the page number, counted from 1, in place of %d, so each page gets its own
    // file. The names are put between single quotes in the shell command and must not contain one.
    const std::string pattern = file + ".page%d.png";
    EXPECT_TRUE(run_command<std::string>(
        "gs -q -dSAFER -dBATCH -dNOPAUSE -r72 -sDEVICE=pnggray -sOutputFile='" + pattern + "' '" + file + "'",
        nullptr));
    std::vector<Raster> pages;
    // The number of pages is not known beforehand; the first missing file ends the loop.
    for (int page = 1;; ++page) {
        const std::string png = file + ".page" + std::to_string(page) + ".png";
        if (!std::filesystem::exists(png))
            break;
        EXPECT_TRUE(run_command("convert '" + png + "' pgm:-", &out));
        // A page left behind would be taken for one of the next rendering of the same file if that
        // had fewer pages.
        std::filesystem::remove(png);
        for (Raster& r : parse_pages(out))
            pages.push_back(std::move(r));
    }
    return pages;
}

// Binary mode keeps the carriage returns, which the tests on line ends compare. A file that cannot
// be opened gives an empty string.
std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts the places where the text occurs. The search goes on one character after each hit, so
// overlapping occurrences count too.
size_t count_of(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Sets up a headless screen, a small picture of known colours and a print destination that is a
// file in a temporary folder. A test then sets the mode and prints, and looks at the file, the
// alert log or the rendered pages. The print settings are globals, so they are set before and put
// back after each test.
class PrintJobs : public testing::Test {
  protected:
    static constexpr int16_t kW = 24, kH = 16;
    void SetUp() override
    {
        ASSERT_TRUE(folder_.made());
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        // No CUPS server: the job dialog offers the file only.
        cups_ = std::make_unique<ScopedEnv>("CUPS_SERVER", (folder_.path() + "/no-cups.sock").c_str());
        // The height comes first, then the width.
        picture_.open(kH, kW, 0xFFFFFFFF);
        // At 72 pixels per inch one picture pixel is one PostScript unit, and rendering at 72 dpi
        // makes it one rendered pixel. The pixel-by-pixel comparisons depend on this.
        picture_.document->resolution = 72.0f;
        for (int16_t y = 0; y < kH; ++y) {
            std::vector<uint32_t> row(kW);
            for (int16_t x = 0; x < kW; ++x)
                row[size_t(x)] = color_at(x, y);
            ASSERT_TRUE(tile_grid_put_row(&picture_.document->color_plane, y, 0, kW, row.data()));
        }
        // The print record is kept in a global from job to job. Without one, the job has to start
        // from the defaults and not from an earlier test's page setup.
        OktDisposeHandle(print_record);
        print_record = nullptr;
        output_ = folder_.path() + "/job.ps";
        OktPrSetDestination({true, output_});
        g_print_option = 0;
        g_print_mode1_option = 0;
        // Comes last, so that the log holds nothing but what the test itself causes.
        clear_alert_log();
    }
    void TearDown() override
    {
        g_print_mode = 1;
        g_print_option = 1;
        g_print_mode1_option = 0;
        OktDisposeHandle(print_record);
        print_record = nullptr;
        // Above 0 only in tests that called open_separations. The global is cleared with the file,
        // so that later code does not use a closed reference.
        if (separations_ > 0) {
            OktCloseResFile(separations_);
            separations_res_file = 0;
        }
        // The picture is closed while the backend is still in place; the backend goes further
        // down.
        picture_.close();
        OktHeadlessSetIdleHook(nullptr);
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
        cups_.reset();
        close_open_resource_files();
    }
    // Red tells the column and green the row, so a picture shifted or flipped by a pixel fails.
    // The largest values, 230, 225 and 236, stay within a byte for a 24 by 16 picture; a larger
    // one would need other factors. Pixel (1,2) is red 10, green 30, blue 17.
    static uint32_t color_at(int x, int y)
    {
        return 0xFF000000u | uint32_t(x * 10) << 16 | uint32_t(y * 15) << 8 |
               uint32_t((x * 7 + y * 5) & 0xFF);
    }
    // The picture's top-left pixel on a 72-dpi rendering: the page is a
    // quarter inch in, and the picture is centred on it.
    static int corner_x() { return 18 + (576 - kW) / 2; }
    // 18 + (756 - 16) / 2 = 388, and across the page 18 + (576 - 24) / 2 = 294. The 18 is the
    // quarter inch at 72 dpi.
    static int corner_y() { return 18 + (756 - kH) / 2; }
    // Prints without the job dialog, to the destination given in SetUp. Tests of the dialog call
    // print_document(true) themselves.
    void print(int16_t mode)
    {
        g_print_mode = mode;
        print_document(false);
    }
    void open_separations()
    {
        separations_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/Lumarti8 Separations.rsr", kOktResReadOnly);
        ASSERT_GT(separations_, 0);
        separations_res_file = separations_;
    }

    TempFolder folder_;
    std::unique_ptr<ScopedEnv> cups_;
    FrontPicture picture_;
    std::string output_;
    // 0 while no separations file is open, which TearDown checks before closing.
    int16_t separations_ = 0;
};

TEST_F(PrintJobs, ColourPostScriptRendersTheCanvasExactly)
{
    if (!have_ghostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    // Mode 2 is the colour PostScript job.
    print(2);
    ASSERT_TRUE(std::filesystem::exists(output_)) << "the job was written";
    EXPECT_TRUE(alert_log().empty());
    const std::vector<Raster> pages = render(output_, "ppmraw");
    ASSERT_EQ(pages.size(), 1u);
    // The printable 576 by 756 with 18 on either side gives 612 by 792, a whole US Letter sheet.
    ASSERT_EQ(pages[0].width, 612);
    ASSERT_EQ(pages[0].height, 792);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = pages[0].at(corner_x() + x, corner_y() + y);
            const uint32_t want = color_at(x, y);
            ASSERT_EQ(p[0], uint8_t(want >> 16)) << x << "," << y;
            ASSERT_EQ(p[1], uint8_t(want >> 8)) << x << "," << y;
            ASSERT_EQ(p[2], uint8_t(want)) << x << "," << y;
        }
    const uint8_t* outside = pages[0].at(corner_x() - 1, corner_y() - 1);
    // The bitwise and of the three samples is 255 only if each of them is, so one comparison
    // checks for white.
    EXPECT_EQ(outside[0] & outside[1] & outside[2], 255) << "paper around the picture";
}

TEST_F(PrintJobs, GreyPostScriptIsTheWeightedGrey)
{
    if (!have_ghostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    print(4);
    const std::vector<Raster> pages = render(output_, "pnggray");
    ASSERT_EQ(pages.size(), 1u);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t c = color_at(x, y);
            // The division drops the remainder: pixel (23,15) with 230, 225 and 236 gives 22771 /
            // 100 = 227. The comparison allows no tolerance, so the printing code has to round the
            // same way.
            const int want = (30 * int((c >> 16) & 255) + 59 * int((c >> 8) & 255) + 11 * int(c & 255)) / 100;
            ASSERT_EQ(*pages[0].at(corner_x() + x, corner_y() + y), want) << x << "," << y;
        }
}

TEST_F(PrintJobs, CompositeBandsRenderTheCanvasInColourAndInGrey)
{
    if (!have_ghostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    print(1);
    std::vector<Raster> pages = render(output_, "ppmraw");
    ASSERT_EQ(pages.size(), 1u);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = pages[0].at(corner_x() + x, corner_y() + y);
            const uint32_t want = color_at(x, y);
            ASSERT_EQ((p[0] << 16 | p[1] << 8 | p[2]), int(want & 0xFFFFFF)) << x << "," << y;
        }
    // The same mode prints in grey with this option set. The second job writes to the same file,
    // and the pages are rendered again from it.
    g_print_mode1_option = 1;
    print(1);
    pages = render(output_, "ppmraw");
    ASSERT_EQ(pages.size(), 1u);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t c = color_at(x, y);
            // These weights add up to 256 and the sum is shifted down by 8, unlike the hundredths
            // of mode 4: pixel (23,15) gives 58293 >> 8 = 227. The colour device is used, so the
            // grey has to come back equal in all three samples.
            const int grey = (77 * int((c >> 16) & 255) + 151 * int((c >> 8) & 255) + 28 * int(c & 255)) >> 8;
            const uint8_t* p = pages[0].at(corner_x() + x, corner_y() + y);
            ASSERT_EQ(p[0], grey) << x << "," << y;
            ASSERT_EQ(p[1], grey);
            ASSERT_EQ(p[2], grey);
        }
}

TEST_F(PrintJobs, SeparationsOfPagesTwoToThreeAreTheMagentaAndYellowPlates)
{
    if (!have_ghostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    open_separations();
    // Pages 2 to 3 of the job dialog, to the file the save dialog is given.
    OktStdFileQueueReply(output_);
    // The steps drive the job dialog while print_document waits in it: the first fills in the page
    // range and chooses it, the second accepts with Return.
    Script script({[] {
                       auto* dialog = static_cast<OktDialogRecord*>(OktFrontWindow());
                       set_text(dialog, OktPrDlgItemOf(dialog, kOktPdItemFrom), "2");
                       set_text(dialog, OktPrDlgItemOf(dialog, kOktPdItemTo), "3");
                       click_dialog_item(OktPrDlgItemOf(dialog, kOktPdItemPages));
                   },
                   [] { press_key(kOktKeyReturn, kOktCharReturn); }});
    // Mode 3 prints a page for each ink plate. It is checked again after the job, which must leave
    // the setting as it was.
    g_print_mode = 3;
    print_document(true);
    EXPECT_EQ(g_print_mode, 3);
    ASSERT_TRUE(std::filesystem::exists(output_));
    EXPECT_TRUE(alert_log().empty()) << "no fit check on a job that starts at page 2";
    const std::vector<Raster> pages = render(output_, "pnggray");
    // Two pages of the four, those asked for in the dialog.
    ASSERT_EQ(pages.size(), 2u);
    bool loaded = false;
    // The name is a counted string: the byte 8 and the eight letters of Standard. The flag tells
    // whether this call loaded the tables, and the release below acts on it.
    ASSERT_TRUE(ensure_separation_tables(reinterpret_cast<const uint8_t*>("\x08Standard"), &loaded));
    // Plates count from 0 and pages from 1, so page 2 is plate 1, magenta, and page 3 is plate 2,
    // yellow. The rendered pages start at index 0, hence plate - 1.
    for (int plate = 1; plate <= 2; ++plate)
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t c = color_at(x, y);
                uint8_t ink = 0;
                ASSERT_TRUE(internal_to_separations(&c, &ink, 1, int16_t(plate)));
                // Ink and grey run opposite ways: no ink is white paper, 255, and full ink is 0.
                ASSERT_EQ(*pages[size_t(plate - 1)].at(corner_x() + x, corner_y() + y), 255 - ink)
                    << "plate " << plate << " at " << x << "," << y;
            }
    release_separation_tables_if(loaded);
    const std::string text = file_text(output_);
    EXPECT_NE(text.find("Magenta"), std::string::npos) << "the plate bar names the plate";
    EXPECT_NE(text.find("setscreen"), std::string::npos);
}

TEST_F(PrintJobs, AShapeLayerIsPrintedAsAPathWhereItLies)
{
    if (!have_ghostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    // Rows 4 to 11 and columns 6 to 17, since bottom and right are exclusive.
    const OktRect rect{4, 6, 12, 18};
    ShapeRecord* shape = new_shape_floater(picture_.document, rect, kShapeKindRectangle, 4, kFloaterFillOn);
    ASSERT_NE(shape, nullptr);
    // Without a stroke the painted area is the rectangle itself, which the pixel test below relies
    // on.
    shape->flags &= ~uint32_t(kFloaterStrokeOn);
    shape->fill_color = 0x0000FF;
    shape->fill_opacity = shape->stroke_opacity = 0xFFFF;
    // Linked into the document's list of floaters, the shape is printed together with the canvas.
    list_insert_after(&picture_.document->floaters, shape);
    print(2);
    // Taken out of the list before it is freed, so the document holds no pointer to freed memory
    // when TearDown closes it.
    list_unlink(shape);
    free_shape_floater(shape);
    const std::string text = file_text(output_);
    // The line end tells a use of bs from its definition, which is followed by a brace and looked
    // for below.
    EXPECT_NE(text.find("bs\r\n"), std::string::npos) << "the shape went as a path";
    EXPECT_NE(text.find("/bs {"), std::string::npos) << "after the shape prolog";
    const std::vector<Raster> pages = render(output_, "ppmraw");
    ASSERT_EQ(pages.size(), 1u);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = pages[0].at(corner_x() + x, corner_y() + y);
            const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            const uint32_t want = inside ? 0x0000FF : color_at(x, y) & 0xFFFFFF;
            // The path's edge pixels are covered by halves: look inside and outside it.
            const bool near_x = x >= rect.left - 1 && x <= rect.right;
            const bool near_y = y >= rect.top - 1 && y <= rect.bottom;
            const bool on_x = x == rect.left || x == rect.right - 1 || x == rect.right;
            const bool on_y = y == rect.top || y == rect.bottom - 1 || y == rect.bottom;
            // Skips columns 6, 17 and 18 beside the shape and rows 4, 11 and 12 likewise. What is
            // left inside is columns 7 to 16 and rows 5 to 10, 60 pixels that must be pure blue;
            // outside, the canvas must show unchanged.
            if (!((on_x && near_y) || (on_y && near_x))) {
                ASSERT_EQ(uint32_t(p[0] << 16 | p[1] << 8 | p[2]), want) << x << "," << y;
            }
        }
}

TEST_F(PrintJobs, ACancelledFitLeavesNoFileAndAPictureTooLargeIsRefused)
{
    // 24 pixels at 0.01 ppi is 2400 inches: it does not fit.
    picture_.document->resolution = 0.01f;
    print(2);
    EXPECT_FALSE(std::filesystem::exists(output_)) << "an aborted job writes nothing";
    // Stops the test on an empty log, since the next line reads its last entry.
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kAlertPictureDoesNotFit);
}

TEST_F(PrintJobs, PostScriptModesNeedAPostScriptPrinter)
{
    OktPrTestPrinter printer;
    // This device kind stands for a printer that does not take PostScript, so mode 4 must be
    // refused.
    printer.defaults.device_kind = 1;
    printer.defaults.horizontal_resolution = printer.defaults.vertical_resolution = 72;
    printer.defaults.page = OktRect{0, 0, 756, 576};
    // The page widened by 18 on every side, which gives it negative top and left edges.
    printer.defaults.paper = OktRect{-18, -18, 774, 594};
    OktPrSetTestPrinter(&printer);
    print(4);
    // The printer is a local variable, so it is taken out again before the test can end.
    OktPrSetTestPrinter(nullptr);
    EXPECT_FALSE(std::filesystem::exists(output_)) << "nothing is printed";
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kAlertNotPostScript);
    EXPECT_EQ(printer.opens, printer.closes) << "the print manager is closed again";
}

TEST_F(PrintJobs, TheSlugNamesTheDocumentAsStringText)
{
    open_separations();
    // Ten bytes: the length 9 and the nine characters. The literal is split after the length
    // because the letter a is a hexadecimal digit and would otherwise be read as part of the
    // escape.
    std::memcpy(picture_.document->file_name,
                "\x09"
                "a(b)\\.rif",
                10);
    OktStdFileQueueReply(output_);
    // Return alone accepts the dialog as it opens, with no page range chosen.
    Script script({[] { press_key(kOktKeyReturn, kOktCharReturn); }});
    g_print_mode = 3;
    print_document(true);
    const std::string text = file_text(output_);
    // In PostScript a parenthesis or backslash inside a string needs a backslash before it; an
    // unescaped one could end the string early.
    EXPECT_NE(text.find("(a\\(b\\)\\\\.rif   "), std::string::npos) << "parentheses and backslash escaped";
    // The colon keeps a %%Pages: line out of the count.
    EXPECT_EQ(count_of(text, "%%Page:"), 4u) << "all four plates";
    // The registration marks, each a circle: five on each of the four plates.
    EXPECT_EQ(count_of(text, " arc closepath"), 20u);
}

TEST_F(PrintJobs, MemoryRunningOutForTheTextStopsTheJobNotTheProgram)
{
    // The print record is made before the limit is set, so the job's first failing allocation is
    // that of the text and not of the record.
    OktPrOpen();
    ASSERT_NE(ensure_print_record(), nullptr);
    OktPrClose();
    // Room for the text buffer's first 16 bytes, not for the prolog's lines.
    OktSetMemoryBudget(OktLiveBytes() + 64);
    print(2);
    // 0 lifts the limit again; the second job further down needs the memory.
    OktSetMemoryBudget(0);
    EXPECT_FALSE(std::filesystem::exists(output_)) << "the aborted job wrote nothing";
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().front().index, kAlertPrintNoMemory);
    EXPECT_EQ(alert_log().size(), 1u) << "told once";
    // The next job prints.
    clear_alert_log();
    print(2);
    EXPECT_TRUE(std::filesystem::exists(output_));
    EXPECT_TRUE(alert_log().empty());
}

// ---- PostScript text

class PostScriptText : public PrintJobs {
  protected:
    // Runs `write` inside a PostScript section of a one-page job; the text.
    template <typename F> std::string capture(F write)
    {
        // Goes through the printing calls directly, without print_document, so that the file holds
        // no picture and the text of `write` can be cut out.
        OktHandle record = OktNewHandleClear(kOktPrintRecordSize);
        OktPrintDefault(record);
        OktPort* port = OktPrOpenDoc(record, nullptr, nullptr);
        EXPECT_NE(port, nullptr);
        OktPrOpenPage(port, nullptr);
        EXPECT_TRUE(ps_begin());
        write();
        ps_end();
        OktPrClosePage(port);
        OktPrCloseDoc(port);
        OktDisposeHandle(record);
        const std::string text = file_text(output_);
        // The section's own gsave and grestore end in a bare line feed. Those that ps_write_paint
        // writes end in carriage return and line feed, so they do not match and stay in the
        // result.
        const size_t from = text.find("gsave\n"), to = text.rfind("\ngrestore\n");
        // An empty string if either mark is missing; otherwise the text after the 6 characters of
        // the opening mark.
        return from == std::string::npos || to == std::string::npos ? ""
                                                                    : text.substr(from + 6, to - from - 6);
    }
    ShapeRecord shape_;
    std::vector<ShapePoint> points_;
    // Builds a path whose numbers are easy to follow, in 16.16 fixed point: the anchors are (0,0),
    // (1,2) and (2,4).
    void make_shape(bool open)
    {
        points_.assign(4, ShapePoint{});
        // The fourth point repeats the first through i % 3, while point_count says 3. A closed
        // path therefore ends at (0,0) whether the last anchor is taken from the start or from the
        // extra point.
        for (int i = 0; i < 4; ++i) {
            points_[size_t(i)].anchor = {i % 3 << 16, (i % 3) * 2 << 16};
            points_[size_t(i)].first_control = {(i % 3) << 16, 1 << 16};
            points_[size_t(i)].second_control = {1 << 16, (i % 3) << 16};
        }
        shape_.points = OktNewHandle(int32_t(points_.size() * sizeof(ShapePoint)));
        std::memcpy(*shape_.points, points_.data(), points_.size() * sizeof(ShapePoint));
        shape_.point_count = 3;
        shape_.flags = open ? kShapeOpenPath : 0;
    }
    void TearDown() override
    {
        // The points are freed before the base class takes the backend away.
        OktDisposeHandle(shape_.points);
        shape_.points = nullptr;
        PrintJobs::TearDown();
    }
};

TEST_F(PostScriptText, AnOpenPathOfThreePointsIsMoveAndTwoCurves)
{
    make_shape(true);
    const std::string text = capture([&] { ps_write_path(&shape_, 2.0, 3.0); });
    // A segment uses both control points of the point it leaves and the anchor of the next. With
    // the factors 2 and 3 the first is (0,1), (1,0), (1,2), written as 0 3, 2 0, 2 6. Three points
    // of an open path make two segments.
    EXPECT_EQ(text, "  0.0000 0.0000 m\r\n  0.0000 3.0000 2.0000 0.0000"
                    " 2.0000 6.0000 c\r\n  2.0000 3.0000 2.0000 3.0000"
                    " 4.0000 12.0000 c\r\n");
    EXPECT_EQ(count_of(text, " c\r\n"), 2u);
    EXPECT_EQ(count_of(text, "cp"), 0u);
}

TEST_F(PostScriptText, AClosedPathOfThreePointsIsThreeCurvesAndClose)
{
    make_shape(false);
    const std::string text = capture([&] { ps_write_path(&shape_, 1.0, 1.0); });
    EXPECT_EQ(count_of(text, " m\r\n"), 1u);
    EXPECT_EQ(count_of(text, " c\r\n"), 3u);
    // The third segment leads from the last point to the first anchor, and cp follows it.
    EXPECT_NE(text.find(" 0.0000 0.0000 c\r\n  cp\r\n"), std::string::npos) << "back to the first anchor";
}

TEST_F(PostScriptText, HexLinesAndCarriageReturnsAndStrings)
{
    std::vector<uint8_t> bytes(70);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 37);
    const std::string text = capture([&] {
        // A carriage return in the text becomes a carriage return and line feed in the file, at
        // the end of the line as well as in the middle.
        ps_write_line("a\rb\r");
        ps_write_hex(bytes.data(), int32_t(bytes.size()));
    });
    ASSERT_EQ(text.substr(0, 6), "a\r\nb\r\n");
    const std::string hex = text.substr(6);
    EXPECT_EQ(count_of(hex, "\r\n"), 3u) << "70 bytes: 32, 32 and 6 a line";
    // 32 bytes of two digits each make 64 characters before the first line end.
    EXPECT_EQ(hex.find("\r\n"), 64u);
    // The bytes are multiples of 37: 0, 37, 74 and 111 are 00, 25, 4A and 6F.
    EXPECT_EQ(hex.substr(0, 8), "00254A6F");
    // 140 digits and three line ends of two characters, the short last line included.
    EXPECT_EQ(hex.size(), 140u + 6u);
    EXPECT_EQ(ps_string_text("a(b)\\c\n"), "a\\(b\\)\\\\c\\012");
}

TEST_F(PostScriptText, PaintByModeAndFlags)
{
    make_shape(false);
    shape_.fill_color = 0xFF0000;
    shape_.stroke_color = 0x0000FF;
    // The two hexadecimal digits come out as separate numbers, 1 and 2, before the width.
    shape_.stroke_ends = 0x12;
    shape_.stroke_width = 2 << 16;
    // The width 2.0 in fixed point times this scale gives the 3.000000 of the expected text.
    print_scale_y = 1.5;
    set_print_mode_for_postscript(2);
    shape_.flags = kFloaterFillOn | kFloaterStrokeOn | kShapeEvenOddFill;
    std::string text = capture([&] { ps_write_paint(&shape_, 0); });
    // Filling uses up the current path in PostScript. The gsave and grestore around it bring the
    // path back for the stroke; a fill alone, tested next, does without them.
    EXPECT_EQ(text, "  gsave\r\n    1.000000 0.000000 0.000000 rgb eofill\r\n  grestore\r\n"
                    "  0.000000 0.000000 1.000000 rgb 1 2 3.000000 s\r\n");
    shape_.flags = kFloaterFillOn;
    text = capture([&] { ps_write_paint(&shape_, 0); });
    EXPECT_EQ(text, "  1.000000 0.000000 0.000000 rgb fill\r\n");
}

TEST_F(PostScriptText, ScreensByModeInchesOrCentimetres)
{
    ScreenSettings settings;
    settings.type = 4;
    set_print_mode_for_postscript(2);
    std::string text = capture([&] { ps_write_screens(settings, ps_write_line, kPlateColor); });
    // In mode 2 one setcolorscreen takes the screens of all four inks.
    EXPECT_EQ(text, "58.834801 101.309898 {Cdot} 58.834801 168.690094 {Mdot}\r\n"
                    "60.000000 90.000000 {Ydot} 70.710701 45.000000 {dot} setcolorscreen\r\n");
    settings.flags = 1;
    set_print_mode_for_postscript(3);
    text = capture([&] { ps_write_screens(settings, ps_write_line, 1); });
    // The frequency is taken as lines per centimetre and turned into lines per inch: 58.834801 *
    // 2.54 = 149.4404. A single plate has one setscreen, with the angle and spot function of its
    // own ink.
    EXPECT_EQ(text, "149.440394 168.690094 {Mdot} setscreen\r\n") << "the magenta plate's, per centimetre";
    // Custom screens: the spot functions of the type's 'SCRE' resources.
    settings = ScreenSettings{};
    set_print_mode_for_postscript(4);
    text = capture([&] { ps_write_screens(settings, ps_write_line, kPlateGrey); });
    EXPECT_EQ(count_of(text, "/Cdot"), 1u);
    // The four spot functions are written out even for the grey plate, which then sets its screen
    // with {dot}.
    EXPECT_EQ(count_of(text, "dup mul exch dup mul add 1 exch sub"), 4u);
    EXPECT_NE(text.find("{dot} setscreen"), std::string::npos) << "unlettered lines for custom screens";
}

} // namespace
} // namespace printing_test
