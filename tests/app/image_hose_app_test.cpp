// The image hose through the user's hands: a hose variant (sequential rank,
// its size the nozzle's cell) laid beside the shipped pens and picked in the
// Brushes palette; the first stroke asks for a nozzle, and "Use Picture"
// loads one through the Open dialog (Load Nozzle): a native picture of 12
// items in 3 x 4 cells whose note describes them. The next stroke paints the
// items in turn, one whole cell at each dab along the path the view puts
// under the pointer, nothing between them; and it looks as it did when a
// person last checked it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/brush_library_fixture.h"
#include "tests/app/canvas_fixture.h"
#include "tests/app/palette_fixture.h"
#include "tests/support/native_document_bytes.h"

namespace image_hose_app_test {
namespace {

using program_test::read_text;
using program_test::ScreenRect;
using program_test::Shot;
using program_test::wait_until;

// The nozzle: 3 columns x 4 rows of 40 x 50 cells, one flat colour an item.
constexpr int kCellWidth = 40, kCellHeight = 50, kColumns = 3, kRows = 4;
constexpr uint32_t kItemColours[12] = {0xE01010, 0x10A010, 0x1020E0, 0xE0C010, 0xC010C0, 0x10C0C0,
                                       0x804000, 0x408000, 0x004080, 0x800040, 0x606060, 0x202020};
constexpr char kNozzleFile[] = "twelve.rif";
constexpr char kDescription[] = "image hose 12 items (height 50, width 40)";
constexpr char kCategory[] = "Pens";
constexpr char kVariant[] = "Nozzle Hose";
// The document, and the stroke along its middle.
constexpr int kWidth = 480, kHeight = 160;
// Dabs 30 pixels apart: each cell laps over the one before, the last shows
// whole; 13 dabs go once through the items and back to the first.
constexpr int kPathY = 80, kFrom = 40, kSpacing = 30, kDabs = 13;
constexpr uint32_t kPaper = 0xFFFFFF;
const char kGolden[] = "image_hose_stroke.ppm";

uint32_t nozzle_pixel(int x, int y)
{
    return kItemColours[(y / kCellHeight) * kColumns + x / kCellWidth];
}

// The picture in the native format's plainest form with the description as
// its note: one 'NOTE' chunk (id 0, no name) of 256 bytes, a counted string.
std::vector<uint8_t> nozzle_document()
{
    std::vector<uint8_t> bytes =
        raw_native_document(kRows * kCellHeight, kColumns * kCellWidth, nozzle_pixel);
    const auto put = [&bytes](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes[at + size_t(i)] = uint8_t(v >> (8 * (n - 1 - i)));
    };
    const size_t chunks = bytes.size(); // even: 320 bytes and 4 a pixel
    put(52, uint32_t(chunks), 4);       // the header's chunk area offset
    bytes.resize(chunks + 18 + 256 + 4, 0);
    put(chunks, 18 + 256, 4);       // entry size
    put(chunks + 4, 0x4E4F5445, 4); // 'NOTE'
    put(chunks + 8, 0, 2);          // id
    put(chunks + 10, 18, 2);        // head size
    put(chunks + 12, 256, 4);       // data length
    put(chunks + 16, 0, 2);         // name field
    const std::string note = kDescription;
    bytes[chunks + 18] = uint8_t(note.size());
    std::copy(note.begin(), note.end(), bytes.begin() + long(chunks) + 19);
    return bytes; // the four zero bytes after the entry end the chunks
}

// The shipped Flat Marker made an image hose: the first rank sequential,
// radius 22.5 (the mean of the cell's sides halved, so items keep their
// size), a dab every 4/3 of the radius: 30 pixels.
void lay_hose_variant(const std::string& resources, const char* base_angle)
{
    brush_library_app::lay_variant_from(resources, kCategory, "Flat Marker", kVariant,
                                        {{"stroke-type", "ImageHose"},
                                         {"dab-type", "Circular"},
                                         {"radius", "22.5"},
                                         {"min-radius-fraction", "1.0"},
                                         {"base-angle", base_angle},
                                         {"advance", "1.3334"},
                                         {"rank1-animator", "Sequential"}});
}

bool near_colour(uint32_t seen, uint32_t want)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((seen >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

// The open dialog's content (540 by 300, centred across the frame a third
// of the way down below the menu bar), and in it the file list's first row.
constexpr int kOpenDialogWidth = 540, kOpenDialogHeight = 300;
constexpr int kFirstRowX = 60, kFirstRowY = 64, kRowPitch = 19;

class ImageHoseApp : public brush_library_app::BrushPicking<program_test::CanvasProgram> {
  protected:
    // The program started with a new white document, the nozzle alone in the
    // home's pictures folder.
    bool open_beside_nozzle(const std::vector<uint8_t>& nozzle, const char* base_angle = "0.0")
    {
        lay_hose_variant(resources(), base_angle);
        pictures_ = home_.path() + "/pictures";
        program_test::fs::create_directory(pictures_);
        program_test::write_bytes_at(pictures_ + "/" + kNozzleFile, nozzle);
        paper_ = kPaper;
        write_new_document_prefs(kWidth, kHeight, kPaper);
        log_ = home_.path() + "/program.log";
        pid_ = start({}, pictures_, log_);
        frame_ = wait_for_ready_frame(30);
        if (frame_ == 0 || !hide_palettes(frame_))
            return false;
        const Shot empty = shot(whole_frame());
        command_key(frame_, XK_n);
        if (!wait_until([&] { return shot(whole_frame()) != empty; }, 10))
            return false;
        key(frame_, XK_Return);
        return wait_until([&] { return find_content(); }, 10);
    }
    void stroke()
    {
        drag(canvas_.left + kFrom, canvas_.top + kPathY, canvas_.left + kFrom + (kDabs - 1) * kSpacing,
             canvas_.top + kPathY, 24);
    }
    // Waits for the frame to change from `before`.
    bool changes_from(const Shot& before)
    {
        return wait_until([&] { return shot(whole_frame()) != before; }, 20);
    }
    uint32_t canvas_at(const Shot& s, int x, int y) const { return s.at(canvas_.left + x, canvas_.top + y); }

    // The hose picked in the Brushes palette over the new document.
    void pick_hose()
    {
        canvas_ = expect_view(program_test::ViewPrediction{kWidth, kHeight, 1.0}, "opened");
        ASSERT_EQ(canvas_.width(), kWidth);
        ASSERT_TRUE(bring_palettes_back(frame_)) << "the palettes did not come back";
        ASSERT_NO_FATAL_FAILURE(choose(frame_, kCategory, kVariant));
        blank_ = settled();
    }
    // Without a nozzle the stroke asks for one; Use Picture (the default
    // button) runs Load Nozzle, whose Open dialog lists the home folder:
    // "pictures" is its second row, the nozzle the first row in it.
    void answer_with_the_nozzle()
    {
        Shot before = shot(whole_frame());
        stroke();
        ASSERT_TRUE(changes_from(before)) << "no question about the nozzle\n" << read_text(log_);
        before = shot(whole_frame());
        key(frame_, XK_Return);
        ASSERT_TRUE(changes_from(before)) << "no Open dialog\n" << read_text(log_);
        wait_idle(frame_);
        const ScreenRect frame = whole_frame();
        const int left = std::max(0, (frame.width() - kOpenDialogWidth) / 2);
        const int top = program_test::kMenuBarHeight +
                        std::max(0, (frame.height() - program_test::kMenuBarHeight - kOpenDialogHeight) / 3);
        before = shot(whole_frame());
        click(frame_, left + kFirstRowX, top + kFirstRowY + kRowPitch, 2);
        ASSERT_TRUE(changes_from(before)) << "the pictures folder did not open\n" << read_text(log_);
        wait_idle(frame_);
        click(frame_, left + kFirstRowX, top + kFirstRowY, 2);
    }
    // The stroke paints items 0, 1, ... 11 and 0 again, a cell centred on
    // each dab, the part of it the next dab leaves showing; the canvas as
    // it then shows into `seen`.
    void expect_items_in_turn(std::vector<unsigned long>* seen)
    {
        stroke();
        const int last = kFrom + (kDabs - 1) * kSpacing;
        const bool painted = wait_until(
            [&] {
                return near_colour(canvas_at(settled(), last + kCellWidth / 2 - 1, kPathY), kItemColours[0]);
            },
            20);
        ASSERT_TRUE(painted) << "the last dab never showed\n" << read_text(log_);
        const Shot s = settled();
        const int cell_top = kPathY - kCellHeight / 2, cell_bottom = cell_top + kCellHeight;
        for (int k = 0; k < kDabs; ++k) {
            const int cx = kFrom + k * kSpacing;
            const int right = k + 1 < kDabs ? cx + kSpacing - kCellWidth / 2 : cx + kCellWidth / 2;
            const uint32_t want = kItemColours[k % 12];
            int unlike = 0;
            for (int y = cell_top; y < cell_bottom; ++y)
                for (int x = cx - kCellWidth / 2; x < right; ++x)
                    unlike += !near_colour(canvas_at(s, x, y), want);
            EXPECT_EQ(unlike, 0) << "dab " << k << " at " << cx << " is not item " << k % 12 << "'s colour";
            EXPECT_EQ(canvas_at(s, cx, cell_top - 1), kPaper) << "above dab " << k;
            EXPECT_EQ(canvas_at(s, cx, cell_bottom), kPaper) << "below dab " << k;
        }
        EXPECT_EQ(canvas_at(s, kFrom - kCellWidth / 2 - 1, kPathY), kPaper) << "before the first dab";
        EXPECT_EQ(canvas_at(s, last + kCellWidth / 2, kPathY), kPaper) << "after the last dab";
        seen->clear();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                seen->push_back(canvas_at(s, x, y));
    }

    std::string pictures_;
    ScreenRect canvas_;
    Shot blank_;
};

TEST_F(ImageHoseApp, LoadedNozzlePaintsItsItemsInTurn)
{
    ASSERT_TRUE(open_beside_nozzle(nozzle_document())) << read_text(log_);
    ASSERT_NO_FATAL_FAILURE(pick_hose());
    ASSERT_NO_FATAL_FAILURE(answer_with_the_nozzle());
    ASSERT_TRUE(wait_until([&] { return settled() == blank_; }, 20))
        << "the asking stroke left the canvas as it was\n"
        << read_text(log_);
    std::vector<unsigned long> seen;
    ASSERT_NO_FATAL_FAILURE(expect_items_in_turn(&seen));
    palette_app::expect_golden(seen, palette_app::Box{canvas_.left, canvas_.top, kWidth, kHeight}, kGolden);
}

// A picture without a description: the nozzle dialog asks how it is cut
// (its width, height, 1 rank and 1 item at first), the description goes
// into its note and the picture is saved with it; the hose then paints.
TEST_F(ImageHoseApp, NozzleDialogDescribesAPlainPicture)
{
    const std::vector<uint8_t> plain =
        raw_native_document(kRows * kCellHeight, kColumns * kCellWidth, nozzle_pixel);
    ASSERT_TRUE(open_beside_nozzle(plain)) << read_text(log_);
    ASSERT_NO_FATAL_FAILURE(pick_hose());
    const Shot before = shot(whole_frame());
    ASSERT_NO_FATAL_FAILURE(answer_with_the_nozzle());
    ASSERT_TRUE(changes_from(before)) << "no nozzle dialog\n" << read_text(log_);
    wait_idle(frame_);
    // The cell width's text is selected: typing replaces it; Tab goes on.
    type_text(frame_, "40");
    key(frame_, XK_Tab);
    type_text(frame_, "50");
    key(frame_, XK_Tab);
    key(frame_, XK_Tab);
    type_text(frame_, "12");
    key(frame_, XK_Return);
    const std::string file = pictures_ + "/" + kNozzleFile;
    ASSERT_TRUE(wait_until([&] { return read_text(file).find(kDescription) != std::string::npos; }, 20))
        << "the picture was not saved with its description\n"
        << read_text(log_);
    ASSERT_TRUE(wait_until([&] { return settled() == blank_; }, 20)) << read_text(log_);
    std::vector<unsigned long> seen;
    ASSERT_NO_FATAL_FAILURE(expect_items_in_turn(&seen));
}

// A hose turned a quarter (base angle 90 degrees) lays each 40 x 50 item on
// its side: one dab covers 50 pixels across and 40 down about its centre.
TEST_F(ImageHoseApp, TurnedItemsPaintOnTheirSide)
{
    ASSERT_TRUE(open_beside_nozzle(nozzle_document(), "90.0")) << read_text(log_);
    ASSERT_NO_FATAL_FAILURE(pick_hose());
    ASSERT_NO_FATAL_FAILURE(answer_with_the_nozzle());
    ASSERT_TRUE(wait_until([&] { return settled() == blank_; }, 20)) << read_text(log_);
    const int cx = kWidth / 2, cy = kPathY;
    click(frame_, canvas_.left + cx, canvas_.top + cy, 1);
    ASSERT_TRUE(wait_until([&] { return near_colour(canvas_at(settled(), cx, cy), kItemColours[0]); }, 20))
        << "the turned dab never showed\n"
        << read_text(log_);
    const Shot s = settled();
    for (int x : {cx - 22, cx + 22})
        EXPECT_TRUE(near_colour(canvas_at(s, x, cy), kItemColours[0])) << "across, at " << x;
    for (int y : {cy - 17, cy + 17})
        EXPECT_TRUE(near_colour(canvas_at(s, cx, y), kItemColours[0])) << "down, at " << y;
    for (int y : {cy - 23, cy + 23})
        EXPECT_EQ(canvas_at(s, cx, y), kPaper) << "an unturned item would reach " << y;
    for (int x : {cx - 28, cx + 28})
        EXPECT_EQ(canvas_at(s, x, cy), kPaper) << "beyond the turned item at " << x;
}

} // namespace
} // namespace image_hose_app_test
