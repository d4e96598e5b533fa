// The about box, the Help menu and the image browser as a person uses them:
// About… in the first menu shows dialog 15 with the build's version and goes
// with its OK button; a Help topic and a web page reach the desktop's opener
// (the test's own, tests/app/fake_opener.h) as one argument each: the
// "file:///" address of a page shipped beside the program, with "%20" for
// each blank; Browse… in the Open dialog shows the folder's
// pictures as a grid of cells the screen's size gives, each with its
// thumbnail or the text that says there is none, its name and its size
// line, and hands the picked file to the Open command; with no file
// selected it shows the folder the Open dialog shows.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "tests/app/dialog_fixture.h"
#include "tests/app/fake_opener.h"

namespace help_about_app {
namespace {

using dialog_checks::offset;
using program_test::read_text;
using program_test::wait_until;

constexpr int16_t kAboutDialog = 15;
constexpr size_t kProgramMenuTitle = 0;
constexpr size_t kHelpMenuTitle = 10;
constexpr char kBuildVersion[] = "8.0.0.0";

class HelpAndAbout : public dialog_screen::DialogScreenTest {
  protected:
    void start_with_opener()
    {
        start_with(opener_.on_path(child_environment()), {}, home_.path(), home_.path() + "/program.log");
        frame_ = wait_for_ready_frame(20);
        ASSERT_NE(frame_, Window(0)) << read_text(home_.path() + "/program.log");
    }
    // Whether `text` shows exactly, in the dialogs' font, with its pen a few
    // pixels about the top-left of `r` (a static text's first line).
    bool text_in(const std::string& text, const OktRect& r)
    {
        const dialog_checks::Measuring measuring;
        OktFontInfo font{};
        OktGetFontInfo(&font);
        const dialog_screen::Shot s = shot();
        for (int dv = -2; dv <= 4; ++dv)
            for (int dh = 0; dh <= 4; ++dh)
                if (shows_exactly(s, text, OktPoint{int16_t(r.top + font.ascent + dv), int16_t(r.left + dh)}))
                    return true;
        return false;
    }
    // "%20" for each blank, as a person would type the address.
    static std::string escaped(const std::string& text)
    {
        std::string out;
        for (const char c : text)
            out += c == ' ' ? std::string("%20") : std::string(1, c);
        return out;
    }

    program_test::FakeOpener opener_{home_.path()};
};

TEST_F(HelpAndAbout, AboutShowsTheVersionAndGoesWithItsOkButton)
{
    start_program();
    ASSERT_TRUE(choose_menu_item(frame_, kProgramMenuTitle, 1, {}));
    const dialog_checks::Dialog& d = dialog(false, kAboutDialog);
    const std::optional<OktPoint> at = wait_for_dialog(d);
    ASSERT_TRUE(at) << "the about box never showed";
    expect_none(program_faults(d, *at));
    EXPECT_TRUE(text_in(kBuildVersion, offset(d.items[2].rect, *at))) << "item 3: the build's version";
    // Escape leaves it up: only its OK button closes it.
    key(frame_, XK_Escape);
    settled_pixels(frame_);
    EXPECT_TRUE(find_dialog(shot(), d).has_value()) << "Escape closed the about box";
    const OktRect ok = offset(d.items[0].rect, *at);
    click(frame_, (ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    EXPECT_TRUE(wait_until([&] { return !find_dialog(shot(), d); }, 5)) << "OK did not close it";
}

TEST_F(HelpAndAbout, EveryHelpItemHandsTheOpenerAPageShippedBesideTheProgram)
{
    start_with_opener();
    const char* const pages[] = {"Lumarti8 Help.html", "Lumarti8 Getting Started.html",
                                 "Lumarti8 on the Web.html", "Lumarti8 Support.html",
                                 "Lumarti8 Updates.html"};
    std::vector<std::string> expected;
    for (int item = 1; item <= 5; ++item) {
        ASSERT_TRUE(choose_menu_item(frame_, kHelpMenuTitle, item, {})) << item;
        ASSERT_TRUE(opener_.wait_for(size_t(item))) << "item " << item << "\n" << opener_.opened();
        // The resources folder's path starts with the slash that ends "file:///".
        std::string page = pages[item - 1];
        EXPECT_TRUE(std::filesystem::exists(resources() + "/" + page)) << page << " ships";
        for (size_t blank; (blank = page.find(' ')) != std::string::npos;)
            page.replace(blank, 1, "%20");
        expected.push_back("file://" + escaped(resources()) + "/" + page);
    }
    EXPECT_EQ(opener_.single_arguments(), expected) << opener_.opened();
}

// ---- The image browser

constexpr int16_t kBrowserDialog = 61;
constexpr int16_t kOpenDialog = 1620;
constexpr int16_t kOpenListItem = 5, kOpenBrowseItem = 12;
constexpr size_t kFileMenuTitle = 1;
constexpr int kOpenItem = 2;
constexpr int16_t kMessageAlert = 6;
constexpr int kCellWidth = 127, kCellHeight = 161;
// The cells' texts: the small dialog font.
const dialog_checks::Look kCellLook{3, 9};
constexpr OktRGBColor kCellGrey{0xC0C0, 0xC0C0, 0xC0C0};

class BrowserApp : public HelpAndAbout {
  protected:
    // A resource file of 'PICT' resources named by file, each a picture of
    // `frame` that paints its frame black.
    void write_thumbnails(const std::string& folder, const std::string& name,
                          const std::vector<std::pair<std::string, OktRect>>& pictures)
    {
        const int16_t saved = OktCurResFile();
        uint8_t counted_folder[256] = {uint8_t(folder.size())};
        std::memcpy(counted_folder + 1, folder.data(), folder.size());
        ASSERT_EQ(OktHSetVol(counted_folder, 0, 0), 0) << folder;
        OktFileSpec spec;
        ASSERT_EQ(OktHGetVol(nullptr, &spec.volume, &spec.parID), 0);
        spec.name[0] = uint8_t(name.size());
        std::memcpy(spec.name + 1, name.data(), name.size());
        OktFSpCreateResFile(&spec, 0, 0, 0);
        ASSERT_EQ(OktResError(), 0) << name;
        const int16_t file = OktFSpOpenResFile(&spec, kOktResReadWrite);
        ASSERT_GT(file, 0) << name;
        int16_t id = 128;
        for (const auto& [picture, frame] : pictures) {
            std::vector<uint8_t> pict;
            const auto word = [&](int16_t v) {
                pict.push_back(uint8_t(uint16_t(v) >> 8));
                pict.push_back(uint8_t(v));
            };
            word(22);
            for (const int16_t v : {frame.top, frame.left, frame.bottom, frame.right})
                word(v);
            pict.insert(pict.end(), {0x11, 0x01, 0x31});
            for (const int16_t v : {frame.top, frame.left, frame.bottom, frame.right})
                word(v);
            pict.push_back(0xFF);
            OktHandle h = OktNewHandle(int32_t(pict.size()));
            std::memcpy(*h, pict.data(), pict.size());
            std::vector<uint8_t> counted(1, uint8_t(picture.size()));
            counted.insert(counted.end(), picture.begin(), picture.end());
            OktAddResource(h, 0x50494354, id++, counted.data());
        }
        OktCloseResFile(file);
        OktUseResFile(saved);
    }
    // Whether `text` shows centred across the cell (within a pixel) on some
    // line from `top` to `bottom`.
    bool centred_in_cell(const dialog_screen::Shot& s, const std::string& text, const OktRect& cell, int top,
                         int bottom)
    {
        const int16_t width = dialog_checks::text_width(text, kCellLook);
        const int left = cell.left + (kCellWidth - width) / 2;
        for (int v = top; v < bottom; ++v)
            for (int h = left - 1; h <= left + 1; ++h)
                if (shows_exactly(s, text, OktPoint{int16_t(v), int16_t(h)}, 2, kCellLook, kCellGrey))
                    return true;
        return false;
    }
    // The program started, and File > Open… chosen: where the Open dialog
    // shows, if it does.
    std::optional<OktPoint> open_dialog_shown()
    {
        start_program();
        if (!choose_menu_item(frame_, kFileMenuTitle, kOpenItem, {6, 11, 16, 19, 23}))
            return std::nullopt;
        return wait_for_dialog(dialog(false, kOpenDialog));
    }
    static void write_pictures(const std::string& folder, std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            std::ofstream(folder + "/" + name) << "picture";
    }
    // Where `name` shows in the Open dialog's list (the pen of its first
    // character), if it does.
    std::optional<OktPoint> listed(const std::string& name, const OktPoint& open_at)
    {
        const OktRect list = offset(dialog(false, kOpenDialog).items[kOpenListItem - 1].rect, open_at);
        const dialog_screen::Shot s = shot();
        for (int v = list.top; v < list.bottom; ++v)
            for (int h = list.left; h < list.left + 40; ++h)
                if (shows_exactly(s, name, OktPoint{int16_t(v), int16_t(h)}))
                    return OktPoint{int16_t(v), int16_t(h)};
        return std::nullopt;
    }
    void press_browse(const OktPoint& open_at)
    {
        const OktRect browse = offset(dialog(false, kOpenDialog).items[kOpenBrowseItem - 1].rect, open_at);
        click(frame_, (browse.left + browse.right) / 2, (browse.top + browse.bottom) / 2);
    }
    // The browser's grid as the screen holds it: below the bar and 40 more
    // pixels, inset by 8; whole cells of 127 x 161 with 16 pixels for the
    // scroll bar and 30 for the buttons; the dialog centred in that area.
    struct Grid {
        dialog_checks::Dialog dialog;
        int area_top = 0, area_left = 0, area_width = 0, area_height = 0;
        int columns = 0, rows = 0;
    };
    Grid browser_grid()
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        Grid g{dialog(false, kBrowserDialog)};
        g.area_top = program_test::kMenuBarHeight + 40 + 8;
        g.area_left = 8;
        g.area_width = attributes.width - 16;
        g.area_height = attributes.height - 8 - g.area_top;
        g.columns = (g.area_width - 16) / kCellWidth;
        g.rows = (g.area_height - 30) / kCellHeight;
        g.dialog.bounds =
            OktRect{0, 0, int16_t(g.rows * kCellHeight + 32), int16_t(g.columns * kCellWidth + 18)};
        return g;
    }
    // The cell `index` of the grid whose dialog is at `at`, by rows.
    static OktRect cell_of(const Grid& g, const OktPoint& at, int index)
    {
        const int16_t left = int16_t(at.h + 1 + index % g.columns * kCellWidth);
        const int16_t top = int16_t(at.v + 1 + index / g.columns * kCellHeight);
        return OktRect{top, left, int16_t(top + kCellHeight), int16_t(left + kCellWidth)};
    }
};

TEST_F(BrowserApp, ShowsTheFoldersPicturesAndHandsThePickedFileToOpen)
{
    // The Open dialog and Browse… without a choice look at the folder the
    // program starts in.
    const std::string folder = home_.path();
    write_pictures(folder, {"sky.jpg", "red.tif"});
    write_thumbnails(folder, "Lumarti8 Previews.rsr", {{"SKY.JPG", OktRect{0, 0, 100, 200}}});
    const std::optional<OktPoint> open_at = open_dialog_shown();
    ASSERT_TRUE(open_at) << "no Open dialog\n" << read_text(home_.path() + "/program.log");
    // A file of the folder chosen in the list (found by its name on the
    // screen), then Browse…: the browser looks at the chosen file's folder.
    const std::optional<OktPoint> row = listed("red.tif", *open_at);
    ASSERT_TRUE(row) << "red.tif is not listed";
    click(frame_, row->h + 10, row->v - 4);
    settled_pixels(frame_);
    press_browse(*open_at);

    const Grid g = browser_grid();
    const dialog_checks::Dialog& grid = g.dialog;
    const std::optional<OktPoint> at = wait_for_dialog(grid);
    ASSERT_TRUE(at) << "no browser of " << g.columns << " x " << g.rows << " cells";
    EXPECT_EQ(at->h, g.area_left + (g.area_width - grid.width()) / 2);
    EXPECT_EQ(at->v, g.area_top + (g.area_height - grid.height()) / 2);

    // Cells by name: red.tif, then sky.jpg, then empty ones.
    const dialog_screen::Shot s = shot();
    const OktRect red = cell_of(g, *at, 0), sky = cell_of(g, *at, 1), empty = cell_of(g, *at, 2);
    EXPECT_EQ(s.at(red.left + 1, red.top + 1), 0xC0C0C0u) << "a cell with a file is light grey";
    EXPECT_EQ(s.at(empty.left + 1, empty.top + 1), 0xFFFFFFu) << "an empty cell is white";
    // The thumbnail: 200 x 100 fitted in the 120-pixel box at the top,
    // inset 3: 120 x 60 from row 33 to 93.
    EXPECT_EQ(s.at(sky.left + 63, sky.top + 34), 0u);
    EXPECT_EQ(s.at(sky.left + 63, sky.top + 92), 0u);
    EXPECT_EQ(s.at(sky.left + 63, sky.top + 31), 0xC0C0C0u);
    EXPECT_EQ(s.at(sky.left + 63, sky.top + 95), 0xC0C0C0u);
    EXPECT_TRUE(centred_in_cell(s, "No preview", red, red.top + 3, red.top + 123)) << "no thumbnail";
    EXPECT_FALSE(centred_in_cell(s, "No preview", sky, sky.top + 3, sky.top + 123));
    // Under the box: the name, and the size line (neither file holds a
    // picture the probes can size).
    EXPECT_TRUE(centred_in_cell(s, "red.tif", red, red.top + 123, red.bottom));
    EXPECT_TRUE(centred_in_cell(s, "0 x 0, TIFF", red, red.top + 123, red.bottom));
    EXPECT_TRUE(centred_in_cell(s, "sky.jpg", sky, sky.top + 123, sky.bottom));
    EXPECT_TRUE(centred_in_cell(s, "0 x 0, JPEG", sky, sky.top + 123, sky.bottom));

    // Return does nothing until a cell is chosen; then it opens that file,
    // which holds no JPEG picture: the JPEG reader says so (status 1, the
    // header could not be read, and the file's path).
    key(frame_, XK_Return);
    settled_pixels(frame_);
    ASSERT_TRUE(find_dialog(shot(), grid).has_value()) << "Return with no cell chosen closed the browser";
    click(frame_, sky.left + 60, sky.top + 60);
    settled_pixels(frame_);
    key(frame_, XK_Return);
    const std::optional<OktPoint> note = wait_for_dialog(dialog(true, kMessageAlert));
    ASSERT_TRUE(note) << "the picked file did not reach Open";
    expect_none(program_faults(dialog(true, kMessageAlert), *note,
                               {.param = "The JPEG file could not be read (1 " + folder + "/sky.jpg)."}));
    EXPECT_FALSE(find_dialog(shot(), grid).has_value());
    key(frame_, XK_Return);
}

TEST_F(BrowserApp, BrowseWithNothingSelectedShowsTheFolderTheOpenDialogShows)
{
    // A folder of pictures inside the one the program starts in, which holds
    // a picture of its own: the browser must show the inner folder's.
    const std::string folder = home_.path() + "/pictures";
    std::filesystem::create_directory(folder);
    write_pictures(home_.path(), {"sky.jpg"});
    write_pictures(folder, {"moon.jpg", "sea.tif"});
    const std::optional<OktPoint> open_at = open_dialog_shown();
    ASSERT_TRUE(open_at) << "no Open dialog\n" << read_text(home_.path() + "/program.log");
    // Into the folder by a double click on its name; it lists its pictures
    // and nothing is selected in it.
    const std::optional<OktPoint> row = listed("pictures", *open_at);
    ASSERT_TRUE(row) << "the folder is not listed";
    click(frame_, row->h + 10, row->v - 4, 2);
    ASSERT_TRUE(wait_until([&] { return listed("moon.jpg", *open_at).has_value(); }, 5))
        << "the double click did not show the folder";
    settled_pixels(frame_);
    EXPECT_FALSE(listed("sky.jpg", *open_at).has_value());
    press_browse(*open_at);

    const Grid g = browser_grid();
    const std::optional<OktPoint> at = wait_for_dialog(g.dialog);
    ASSERT_TRUE(at) << "no browser\n" << read_text(home_.path() + "/program.log");
    const dialog_screen::Shot s = shot();
    const OktRect moon = cell_of(g, *at, 0), sea = cell_of(g, *at, 1), empty = cell_of(g, *at, 2);
    EXPECT_TRUE(centred_in_cell(s, "moon.jpg", moon, moon.top + 123, moon.bottom));
    EXPECT_TRUE(centred_in_cell(s, "sea.tif", sea, sea.top + 123, sea.bottom));
    EXPECT_EQ(s.at(empty.left + 1, empty.top + 1), 0xFFFFFFu) << "the folder has two pictures, not three";
    for (int i = 0; i < 3; ++i) {
        const OktRect c = cell_of(g, *at, i);
        EXPECT_FALSE(centred_in_cell(s, "sky.jpg", c, c.top + 123, c.bottom)) << "the start folder's picture";
    }
    // Cancel goes back to the Open dialog, which Cancel closes.
    key(frame_, XK_Escape);
    ASSERT_TRUE(wait_until([&] { return !find_dialog(shot(), g.dialog); }, 5)) << "the browser stayed";
    ASSERT_TRUE(wait_for_dialog(dialog(false, kOpenDialog))) << "no Open dialog after the browser";
    key(frame_, XK_Escape);
}

} // namespace
} // namespace help_about_app
