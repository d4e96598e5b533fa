// The image browser: the grid a screen holds (one cell at least), the types
// it lists and their names, the order of names, the records, the size line,
// a folder's records, and the dialog itself on the headless screen: an empty folder with OK dimmed, a
// click and Return choosing a file, a double click, Escape, and the cells'
// drawing with and without a thumbnail.
#include "shell/image_browser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_screen.h"
#include "platform/okt_windows.h"
#include "tests/shell/alert_screen_fixture.h"
#include "tests/support/default_folder.h"
#include "tests/support/temp_folder.h"
#include "toolkit/be_io.h"

namespace image_browser_test {
namespace {

using window_test::Script;

// Packs four characters into a number with the first in the highest byte: "JPEG" gives 0x4A504547.
// The parameter type takes arrays of exactly five chars, so a literal of another length does not
// compile. The step through uint8_t keeps a character above 0x7F from spreading its sign into the
// higher bytes.
constexpr uint32_t code(const char (&c)[5])
{
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

// Builds a string with its length in the first byte and no terminator: "abc" becomes 3, 'a', 'b',
// 'c'. The text must not pass 255 bytes, since 256 would give a length byte of 0.
std::vector<uint8_t> counted(const std::string& text)
{
    std::vector<uint8_t> out(1, uint8_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

std::string text_of(const uint8_t* counted_text)
{
    return std::string(reinterpret_cast<const char*>(counted_text + 1), counted_text[0]);
}

// ---- The grid

struct LayoutCase {
    const char* name;
    // Rectangles are top, left, bottom, right, so {68, 8, 1024, 1272} is 956 high and 1264 wide.
    OktRect area;
    int16_t cell_height;
    int16_t columns, rows;
    OktRect dialog; // worked by hand: columns x 127 + 18 by rows x height + 32, centred
};
// Where the dialog is larger than the area, the halved margin is negative and rounds toward zero:
// in the small case (50 - 193) / 2 is -71, which puts the top at 29, and (100 - 145) / 2 is -22,
// which puts the left at 78. Rounding down would move both by one pixel. The dialog then hangs
// over the area on all sides.
const LayoutCase kLayoutCases[] = {
    // 1264 - 16 = 1248: 9 columns (1143); 956 - 30 = 926: 5 rows of 161 (805).
    {"Large",
     {68, 8, 1024, 1272},
     161,
     9,
     5,
     {68 + (956 - 837) / 2, 8 + (1264 - 1161) / 2, 68 + 59 + 837, 8 + 51 + 1161}},
    // 926 / 159 = 5 rows as well; a Japanese cell is 2 pixels lower.
    {"Japanese", {68, 8, 1024, 1272}, 159, 9, 5, {68 + (956 - 827) / 2, 59, 68 + 64 + 827, 59 + 1161}},
    // Too small for a cell: one column and one row all the same.
    {"TooSmall",
     {100, 100, 150, 200},
     161,
     1,
     1,
     {100 + (50 - 193) / 2, 100 + (100 - 145) / 2, 29 + 193, 78 + 145}},
    {"Empty", {68, 8, 68, 8}, 161, 1, 1, {68 - 96, 8 - 72, 68 - 96 + 193, 8 - 72 + 145}},
};

class BrowserLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(BrowserLayout, HoldsWholeCellsAndCentresTheDialog)
{
    const LayoutCase& c = GetParam();
    const ImageBrowserLayout layout = image_browser_layout(c.area, c.cell_height);
    EXPECT_EQ(layout.columns, c.columns);
    EXPECT_EQ(layout.rows, c.rows);
    EXPECT_EQ(layout.cell_height, c.cell_height);
    EXPECT_EQ(layout.dialog_bounds.top, c.dialog.top);
    EXPECT_EQ(layout.dialog_bounds.left, c.dialog.left);
    EXPECT_EQ(layout.dialog_bounds.bottom, c.dialog.bottom);
    EXPECT_EQ(layout.dialog_bounds.right, c.dialog.right);
}

INSTANTIATE_TEST_SUITE_P(Areas, BrowserLayout, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& area) {
                             return std::string(area.param.name);
                         });

TEST(BrowserGrid, RowsAndCells)
{
    // ceil(count / columns), never fewer than the rows in sight.
    EXPECT_EQ(image_browser_list_rows(0, 4, 2), 2);
    // Nine cells in four columns fill two rows and start a third. The empty list above still gets
    // the two rows in sight.
    EXPECT_EQ(image_browser_list_rows(9, 4, 2), 3);
    EXPECT_EQ(image_browser_list_rows(8, 4, 1), 2);
    EXPECT_EQ(image_browser_list_rows(5, 0, 1), 5) << "no columns counts as one";
    // Cell i: row i / columns, column i mod columns.
    const struct {
        int32_t index;
        int16_t columns, v, h;
    } cells[] = {{0, 4, 0, 0}, {3, 4, 0, 3}, {4, 4, 1, 0}, {9, 4, 2, 1}, {7, 1, 7, 0}, {2, 0, 2, 0}};
    // The last entry has no columns. It must count as one column, as in the row count above, or
    // the division would be by zero.
    for (const auto& c : cells) {
        const OktCell cell = image_browser_cell_of(c.index, c.columns);
        EXPECT_EQ(cell.v, c.v) << c.index << " of " << c.columns;
        EXPECT_EQ(cell.h, c.h) << c.index << " of " << c.columns;
    }
}

TEST(BrowserGrid, AreaIsTheScreenBelowTheBarInset)
{
    // The area is computed from the screen size, so the backend is set first: 400 high and 640
    // wide. The top lies 48 below the menu bar, whose height is asked for and not assumed, while
    // the other sides keep a margin of 8.
    OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
    const OktRect area = image_browser_screen_area();
    EXPECT_EQ(area.top, OktGetMBarHeight() + 40 + 8);
    EXPECT_EQ(area.left, 8);
    EXPECT_EQ(area.bottom, 400 - 8);
    EXPECT_EQ(area.right, 640 - 8);
    OktSetBackend(nullptr);
}

// ---- Types, names, order

TEST(BrowserTypes, ListsTheElevenTypesWithTheirNamesAndOnlyTheNativeOneWhenAsked)
{
    // The type is a five-char array so that it can be passed to code(), which would not accept a
    // plain pointer.
    const struct {
        const char type[5];
        int16_t name;
    } types[] = {{"8BPS", 208}, {"AVI ", 361}, {"BMP ", 109}, {"GIFf", 407}, {"JPEG", 414}, {"MooV", 304},
                 {"PCX ", 110}, {"PICT", 107}, {"RIFF", 105}, {"TIFF", 106}, {"TPIC", 111}};
    for (const auto& t : types) {
        EXPECT_TRUE(image_browser_accepts(code(t.type), false)) << t.type;
        // With the native-only flag the answer must be true for RIFF and false for the rest of the
        // table.
        EXPECT_EQ(image_browser_accepts(code(t.type), true), std::string(t.type) == "RIFF") << t.type;
        EXPECT_EQ(image_browser_type_name_index(code(t.type)), t.name) << t.type;
    }
    // Types outside the list are refused with either setting of the flag, and their name index is
    // 0, which stands for no name.
    for (const uint32_t other : {code("TEXT"), code("QWFS"), code("????"), 0u}) {
        EXPECT_FALSE(image_browser_accepts(other, false));
        EXPECT_FALSE(image_browser_accepts(other, true));
        EXPECT_EQ(image_browser_type_name_index(other), 0);
    }
}

TEST(BrowserNames, CompareAsSignedBytesShorterFirst)
{
    // Bytes are compared as signed values, so those from 0x80 up sort before the ASCII letters.
    // When one name is the start of the other, the shorter comes first, and equal names are not
    // less in either direction, as a sort needs.
    const struct {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"abc", "abcd", true}, {"abcd", "abc", false}, {"abc", "abc", false},
        {"B", "a", true},      {"\x80", "a", true}, // 0x80 is -128 as a signed byte
        {"a", "\xE9", false},                       // and 0xE9 -23
        {"", "a", true},       {"a", "", false},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> a = counted(c.a), b = counted(c.b);
        EXPECT_EQ(image_browser_name_less(a.data(), b.data()), c.less) << c.a << " < " << c.b;
    }
}

// ---- Records

TEST(BrowserRecords, KeepTypeSizeAndNameSortedByName)
{
    // The records go in out of order, so the checks after the sort show that type, size and length
    // move together with the name.
    ImageBrowserRecords records;
    const std::vector<uint8_t> abcd = counted("abcd.jpg"), abc = counted("abc.jpg"), b = counted("b.tif");
    ASSERT_TRUE(records.add(code("JPEG"), 640, 480, abcd.data()));
    EXPECT_EQ(records.block_capacity(), kImageBrowserRecordGrowth) << "the block grows by 500 bytes";
    ASSERT_TRUE(records.add(code("TIFF"), 0, 0, b.data()));
    ASSERT_TRUE(records.add(code("JPEG"), 32, 16, abc.data()));
    records.sort_by_name();
    ASSERT_EQ(records.count(), 3u);
    // "abc.jpg" comes before "abcd.jpg" because the first difference is '.' (0x2E) against 'd'
    // (0x64).
    const char* order[] = {"abc.jpg", "abcd.jpg", "b.tif"};
    const int16_t widths[] = {32, 640, 0}, heights[] = {16, 480, 0};
    for (size_t i = 0; i < 3; ++i) {
        ImageBrowserCell cell;
        ASSERT_TRUE(image_browser_read_record(records.record(i), records.record_length(i), &cell));
        EXPECT_EQ(text_of(cell.name), order[i]);
        // A record is 12 fixed bytes, the length byte and the name, so these three are 20, 21 and
        // 18 bytes long.
        EXPECT_EQ(records.record_length(i), int16_t(12 + 1 + std::strlen(order[i])));
        EXPECT_EQ(cell.width, widths[i]);
        EXPECT_EQ(cell.height, heights[i]);
        EXPECT_EQ(cell.file_type, i == 2 ? code("TIFF") : code("JPEG"));
    }
}

TEST(BrowserRecords, ARecordOfTwelveBytesOrFewerNamesNothing)
{
    ImageBrowserRecords records;
    const std::vector<uint8_t> name = counted("picture.tif");
    ASSERT_TRUE(records.add(code("TIFF"), 5, 6, name.data()));
    ImageBrowserCell cell;
    // Twelve bytes end just before the name's length byte, so nothing can be read as a name. The
    // reader must then return false and leave an empty name in the cell, not the one from an
    // earlier read.
    for (const int16_t length : {int16_t(0), int16_t(5), int16_t(12)}) {
        EXPECT_FALSE(image_browser_read_record(records.record(0), length, &cell)) << length;
        EXPECT_EQ(cell.name[0], 0);
    }
    // Cut short inside the name: only what the record holds.
    ASSERT_TRUE(image_browser_read_record(records.record(0), 12 + 1 + 3, &cell));
    EXPECT_EQ(text_of(cell.name), "pic");
    EXPECT_FALSE(image_browser_read_record(nullptr, 40, &cell));
}

// ---- Thumbnails and the size line

TEST(BrowserSizeLine, TakesHeightWidthAndTypeByOrderOrByNumber)
{
    const std::vector<uint8_t> jpeg = counted("JPEG");
    // The arguments are height 480, width 640 and the type name, in that order. Plain %d and %s
    // both take the next argument whatever its kind, while a form such as %2$d picks one by
    // number, which lets a localized format put the width first.
    const struct {
        const char* format;
        const char* want;
    } cases[] = {
        {"%2$d x %1$d, %3$s", "640 x 480, JPEG"},
        {"%d x %d %s", "480 x 640 JPEG"},
        {"%d%%", "480%"},
        {"%s %s %s %s", "480 640 JPEG %s"}, // a fourth stands as it is
        {"%x %4$d %", "%x %4$d %"},         // anything else stands as it is
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> format = counted(c.format);
        uint8_t line[256];
        image_browser_size_line(format.data(), 480, 640, jpeg.data(), line);
        EXPECT_EQ(text_of(line), c.want) << c.format;
    }
    // Uncut, the line would be 200 + 1 + 1 + 100 = 302 bytes, more than a length byte can count.
    // The output buffer of 256 bytes has room for the length and 255 characters, so the cut also
    // keeps the writing inside it.
    const std::vector<uint8_t> format = counted(std::string(200, 'x') + "%s%s%s");
    const std::vector<uint8_t> long_name = counted(std::string(100, 'n'));
    uint8_t line[256];
    image_browser_size_line(format.data(), 1, 2, long_name.data(), line);
    EXPECT_EQ(line[0], 255) << "cut to a counted string";
}

// ---- A folder

class BrowserFolder : public alert_screen::AlertScreen {
  protected:
    // Later steps name files by the volume and folder id from default_, so a test must not go on
    // if the temporary folder could not be made the default.
    void SetUp() override
    {
        AlertScreen::SetUp();
        ASSERT_TRUE(default_.ok());
    }
    // With no bytes given the file is still created, but empty. Tests use that for files whose
    // type has to come from the name.
    void write(const std::string& name, const std::vector<uint8_t>& bytes = {})
    {
        std::ofstream out(folder_.path() + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A native document's 64-byte header: height at 4, width at 6.
    static std::vector<uint8_t> native_header(uint16_t height, uint16_t width)
    {
        // Both numbers are stored with the high byte first, and the rest of the header stays zero.
        std::vector<uint8_t> header(64, 0);
        store_be16(header.data() + 4, height);
        store_be16(header.data() + 6, width);
        return header;
    }
    // The thumbnail file with one 'PICT' named `name`: a picture of
    // `frame` that paints `paint` (its frame unless given) black (a
    // version 1 picture).
    void write_thumbnail(const std::string& name, OktRect frame, std::optional<OktRect> paint = std::nullopt)
    {
        OktFileSpec spec;
        spec.volume = default_.volume();
        spec.parID = default_.dir();
        const std::vector<uint8_t> file = counted("Lumarti8 Previews.rsr");
        // The copy takes in the length byte, since the name in a file spec is a counted string
        // too.
        std::memcpy(spec.name, file.data(), file.size());
        // The result is not checked: for a second thumbnail in one test the file is already there,
        // and the open below decides whether the work can go on.
        OktFSpCreateResFile(&spec, code("QWV7"), code("rsrc"), 0);
        const int16_t ref = OktFSpOpenResFile(&spec, kOktResReadWrite);
        ASSERT_GE(ref, 0);
        // The 22 bytes are the size word, the frame, the version, the paint opcode, its rectangle
        // and the end opcode. The size word is skipped and stays zero.
        std::vector<uint8_t> pict(2 + 8 + 2 + 1 + 8 + 1);
        uint8_t* p = pict.data() + 2;
        for (const int16_t v : {frame.top, frame.left, frame.bottom, frame.right}) {
            store_be16(p, uint16_t(v));
            p += 2;
        }
        *p++ = 0x11; // version 1
        *p++ = 0x01;
        *p++ = 0x31; // paint rectangle
        const OktRect painted = paint.value_or(frame);
        for (const int16_t v : {painted.top, painted.left, painted.bottom, painted.right}) {
            store_be16(p, uint16_t(v));
            p += 2;
        }
        *p = 0xFF;
        OktHandle h = OktNewHandle(int32_t(pict.size()));
        std::memcpy(*h, pict.data(), pict.size());
        const std::vector<uint8_t> key = counted(name);
        // The thumbnails of one test all go in with id 128, so the name is what ties a picture to
        // its file.
        OktAddResource(h, code("PICT"), 128, key.data());
        OktUpdateResFile(ref);
        OktCloseResFile(ref);
    }
    std::vector<std::string> names(const ImageBrowserRecords& records)
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < records.count(); ++i) {
            ImageBrowserCell cell;
            EXPECT_TRUE(image_browser_read_record(records.record(i), records.record_length(i), &cell));
            out.push_back(text_of(cell.name));
        }
        return out;
    }
    // Checks the window's kind before the cast, as the front window need not be a dialog. Null
    // means that no dialog is in front, which the tests use to see that the browser has closed.
    static OktDialogRecord* front_dialog()
    {
        OktWindowRecord* window = OktFrontWindow();
        return window != nullptr && window->windowKind == kOktDialogKind
                   ? static_cast<OktDialogRecord*>(window)
                   : nullptr;
    }
    // The handle the dialog gives for a control item is the control itself, hence the cast. A
    // hilite of 255 marks a control as inactive. The browser must be open when this is called.
    static bool ok_dimmed()
    {
        OktControl* ok = nullptr;
        OktHandle handle = nullptr;
        OktGetDialogItem(front_dialog(), kImageBrowserOkItem, nullptr, &handle, nullptr);
        ok = reinterpret_cast<OktControl*>(handle);
        return ok != nullptr && ok->hilite == 255;
    }
    // The global point `dh`, `dv` into the cell (row, column) of the open browser.
    static OktPoint in_cell(int16_t row, int16_t column, int16_t dh = 60, int16_t dv = 60)
    {
        // Local (0, 0) in global coordinates.
        const OktPoint back = OktGlobalToLocalIn(OktGetDialogPort(front_dialog()), OktPoint{0, 0});
        // Converting global (0, 0) to local gives the dialog's origin negated. If the dialog's
        // corner is at (100, 50), back is (-100, -50), and the signs are turned round here. The 1
        // steps over the offset of the grid inside the dialog.
        return OktPoint{int16_t(-back.v + 1 + row * kImageBrowserCellHeight + dv),
                        int16_t(-back.h + 1 + column * kImageBrowserCellWidth + dh)};
    }
    // Takes a function and not a point, because the script is built before the dialog exists and
    // the place can be worked out only once the step runs. The returned step holds its own copy of
    // the function, as it outlives this call.
    static std::function<void()> click(std::function<OktPoint()> where)
    {
        return [where] {
            const OktPoint p = where();
            OktHeadlessPostMouse(p.h, p.v, 1, true);
            OktHeadlessPostMouse(p.h, p.v, 1, false);
        };
    }
    // Drops the top byte, so that a pixel can be compared with a plain 24-bit colour.
    static uint32_t screen_at(OktPoint p) { return OktHeadlessScreenPixels().at(p.h, p.v) & 0xFFFFFF; }
    // Does not return until the dialog closes, so a test sets up its script before calling this
    // and the script must end with a step that closes it.
    bool browse(uint8_t* name, bool native_only = false)
    {
        return run_image_browser(default_.volume(), default_.dir(), name, native_only);
    }

    // Must stay ahead of default_, whose initializer uses this path. Members are destroyed in
    // reverse order, so the default folder is also put back before the folder itself goes.
    TempFolder folder_;
    DefaultFolderScope default_{folder_.path()};
};

TEST_F(BrowserFolder, CollectsTheAcceptedFilesSortedWithTheirSizes)
{
    write("b.tif");
    write("abcd.jpg");
    write("abc.jpg");
    write("a.rif", native_header(300, 400));
    write("notes.txt");
    // The name has an accepted ending, so the entry can be left out just because it is a folder.
    // "notes.txt" is left out by its type.
    std::filesystem::create_directory(folder_.path() + "/folder.tif");
    ImageBrowserRecords records;
    ASSERT_TRUE(image_browser_collect(default_.volume(), default_.dir(), false, &records));
    EXPECT_EQ(names(records), (std::vector<std::string>{"a.rif", "abc.jpg", "abcd.jpg", "b.tif"}));
    ImageBrowserCell cell;
    ASSERT_TRUE(image_browser_read_record(records.record(0), records.record_length(0), &cell));
    EXPECT_EQ(cell.file_type, code("RIFF"));
    EXPECT_EQ(cell.width, 400);
    EXPECT_EQ(cell.height, 300);
    ASSERT_TRUE(image_browser_read_record(records.record(3), records.record_length(3), &cell));
    EXPECT_EQ(cell.file_type, code("TIFF"));
    EXPECT_EQ(cell.width, 0) << "no TIFF probe yet: 0 x 0";
    EXPECT_EQ(cell.height, 0);
}

TEST_F(BrowserFolder, NativeOnlyShowsNoTiffFiles)
{
    write("one.tif");
    write("two.tif");
    ImageBrowserRecords records;
    // A folder with nothing to list is not a failure: the call returns true with no records.
    ASSERT_TRUE(image_browser_collect(default_.volume(), default_.dir(), true, &records));
    EXPECT_EQ(records.count(), 0u);
    write("three.rif", native_header(1, 2));
    ASSERT_TRUE(image_browser_collect(default_.volume(), default_.dir(), true, &records));
    EXPECT_EQ(names(records), std::vector<std::string>{"three.rif"});
}

TEST_F(BrowserFolder, AShortNativeHeaderGivesNoSize)
{
    // The ten bytes do cover height and width, and reading them would give 32639 for both. The
    // expected zeros show that a header cut short is not used at all. The call still succeeds,
    // whereas a file that is not there makes it return false.
    write("short.rif", std::vector<uint8_t>(10, 0x7F));
    int16_t width = -1, height = -1;
    const std::vector<uint8_t> name = counted("short.rif");
    EXPECT_TRUE(image_browser_probe_size(default_.volume(), default_.dir(), name.data(), code("RIFF"), &width,
                                         &height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    const std::vector<uint8_t> missing = counted("missing.rif");
    EXPECT_FALSE(image_browser_probe_size(default_.volume(), default_.dir(), missing.data(), code("RIFF"),
                                          &width, &height));
}

TEST_F(BrowserFolder, AnEmptyFolderShowsAnEmptyGridWithOkDimmed)
{
    // This file's type is not accepted, so the browser treats the folder as empty.
    write("notes.txt");
    bool shown = false, dimmed = false, open_after_return = false;
    uint32_t cell_colour = 0;
    Script script({[&] {
                       shown = front_dialog() != nullptr;
                       dimmed = ok_dimmed();
                   },
                   [&] {
                       cell_colour = screen_at(in_cell(0, 0));
                       // press_return() makes a step, and the second pair of parentheses runs it
                       // at once inside this one.
                       press_return()();
                   },
                   [&] {
                       open_after_return = front_dialog() != nullptr;
                       press_escape()();
                   }});
    uint8_t name[256] = {3, 'x', 'y', 'z'};
    EXPECT_FALSE(browse(name));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dimmed) << "OK starts dimmed";
    EXPECT_EQ(cell_colour, 0xFFFFFFu) << "an empty cell is white";
    EXPECT_TRUE(open_after_return) << "Return does nothing while OK is dimmed";
    EXPECT_EQ(front_dialog(), nullptr);
}

TEST_F(BrowserFolder, AClickThenReturnChoosesTheFile)
{
    write("abcd.jpg");
    write("abc.jpg");
    bool dimmed_before = false, on_after = false;
    // The files were written in the opposite order, so the second column holds "abcd.jpg" only if
    // the cells follow the sorted names.
    Script script({[&] { dimmed_before = ok_dimmed(); }, click([] { return in_cell(0, 1); }),
                   [&] {
                       // OK has to be looked at before Return, which closes the dialog.
                       on_after = !ok_dimmed();
                       press_return()();
                   }});
    uint8_t name[256] = {};
    ASSERT_TRUE(browse(name));
    EXPECT_EQ(text_of(name), "abcd.jpg") << "cells run by name: abc.jpg first";
    EXPECT_TRUE(dimmed_before);
    EXPECT_TRUE(on_after) << "a selected cell turns OK on";
    EXPECT_EQ(front_dialog(), nullptr);
}

TEST_F(BrowserFolder, ADoubleClickChoosesAndOneOnAnEmptyCellDoesNot)
{
    write("only.rif", native_header(10, 20));
    bool open_after_empty = false;
    // Two clicks on the same spot make the double click. Only the first cell has a file, so the
    // pair in column 2 must leave the dialog open for the next step to see, and the pair in column
    // 0 ends it. The screen has to hold at least three columns for this.
    Script script({click([] { return in_cell(0, 2); }), click([] { return in_cell(0, 2); }),
                   [&] { open_after_empty = front_dialog() != nullptr; }, click([] { return in_cell(0, 0); }),
                   click([] { return in_cell(0, 0); })});
    uint8_t name[256] = {};
    ASSERT_TRUE(browse(name));
    EXPECT_EQ(text_of(name), "only.rif");
    EXPECT_TRUE(open_after_empty);
}

TEST_F(BrowserFolder, EscapeCancels)
{
    write("one.jpg");
    // The click selects a file first, so the empty name at the end shows that a selection alone
    // writes nothing to the caller's buffer.
    Script script({click([] { return in_cell(0, 0); }), press_escape()});
    uint8_t name[256] = {};
    EXPECT_FALSE(browse(name));
    EXPECT_EQ(name[0], 0);
}

TEST_F(BrowserFolder, CellsDrawTheirThumbnailInGreyOrSayThereIsNone)
{
    write("wide.rif", native_header(60, 120));
    write("bare.rif", native_header(1, 1));
    write("flat.rif", native_header(1, 1));
    // The thumbnail's name is in capitals and the file's is not, so the lookup must match them
    // whatever the case.
    write_thumbnail("WIDE.RIF", OktRect{0, 0, 60, 120});
    write_thumbnail("FLAT.RIF", OktRect{0, 0, 0, 50}); // no height: no picture, no division
    std::vector<uint32_t> bare, flat, wide;
    Script script({[] {},
                   [&] {
                       // Cells: bare (0), flat (1), wide (2); the box is 3 .. 123 in each.
                       for (int16_t column = 0; column < 3; ++column) {
                           // The columns follow the sorted names, not the order in which the files
                           // were written.
                           std::vector<uint32_t>& got = column == 0 ? bare : column == 1 ? flat : wide;
                           // Grey corner, the box's middle, above the picture, the picture's top row.
                           for (const OktPoint at :
                                {OktPoint{1, 1}, OktPoint{63, 63}, OktPoint{30, 63}, OktPoint{33, 63}})
                               got.push_back(screen_at(in_cell(0, column, at.h, at.v)));
                       }
                       press_escape()();
                   }});
    uint8_t name[256] = {};
    EXPECT_FALSE(browse(name));
    // The 120 by 60 frame already has the width of the box, so it keeps its size and is centred in
    // height: 3 + (120 - 60) / 2 = 33. Row 30 is therefore still cell, and row 33 is the picture's
    // first.
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(wide[0], kImageBrowserCellGrey);
    EXPECT_EQ(wide[1], 0u) << "the picture is painted black, 120 x 60 from 33 to 93";
    EXPECT_EQ(wide[2], kImageBrowserCellGrey) << "the cell shows above the fitted picture";
    EXPECT_EQ(wide[3], 0u);
    for (const std::vector<uint32_t>* none : {&bare, &flat}) {
        // The middle of the box is not checked here, since the centred text may cover that pixel.
        // Row 33 lies clear of it, where a drawn picture would have been black.
        ASSERT_EQ(none->size(), 4u);
        EXPECT_EQ((*none)[0], kImageBrowserCellGrey);
        EXPECT_EQ((*none)[3], kImageBrowserCellGrey) << "no picture, only the centred text";
    }
}

TEST_F(BrowserFolder, APictureDrawingPastItsFrameStaysInItsBox)
{
    write("big.rif", native_header(10, 10));
    // A 10 x 10 frame that paints far past itself.
    write_thumbnail("BIG.RIF", OktRect{0, 0, 10, 10}, OktRect{-50, -50, 100, 100});
    // The starting values are the opposite of what is expected, so the test fails if the step that
    // reads the pixels never runs.
    uint32_t in_box = 1, above = 0, below = 0, beside = 0;
    Script script({[] {},
                   [&] {
                       in_box = screen_at(in_cell(0, 0, 63, 63));
                       // The box covers 3 to 123 both ways. These points lie outside it at row 1,
                       // at column 125 and at row 140, where the last one keeps to the left edge.
                       above = screen_at(in_cell(0, 0, 63, 1));
                       beside = screen_at(in_cell(0, 0, 125, 63));
                       below = screen_at(in_cell(0, 0, 1, 140));
                       press_escape()();
                   }});
    uint8_t name[256] = {};
    EXPECT_FALSE(browse(name));
    EXPECT_EQ(in_box, 0u) << "the picture fills its box";
    EXPECT_EQ(above, kImageBrowserCellGrey);
    EXPECT_EQ(beside, kImageBrowserCellGrey);
    EXPECT_EQ(below, kImageBrowserCellGrey) << "the texts' rows are the cell's";
}

} // namespace
} // namespace image_browser_test
